// The JSON side of data files: DataIn and DataOut (engine/core/data_value.hpp) on the
// parsed document, and the state of one read or write behind them.

#include "engine/scene/data_state.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/float_text.hpp"
#include "engine/core/json_pointer.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/template_library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

using detail::Json;
using detail::ReadState;
using detail::WriteState;

namespace {

using detail::JsonNode;
using JKind = JsonNode::Kind;

// DataIn holds its node as a void pointer, which ReadState::Root sets from a JsonNode. The cast is
// valid only while value_ points at a JsonNode.
const JsonNode& J(const void* value) {
    return *static_cast<const JsonNode*>(value);
}

// The engine given to the read wins over the current one. The result can still be null, so callers
// must check it.
Engine* EngineFor(const ReadState& state) {
    return state.GetEngine() ? state.GetEngine() : Engine::Current();
}

} // namespace

// ---------------------------------------------------------------------------
// DataIn

DataIn::Kind DataIn::GetKind() const {
    switch (J(value_).kind) {
    case JKind::Bool:
        return DataIn::Kind::Bool;
    // Both integer forms report as Integer, though GetInteger can still refuse one:
    // 9223372036854775808 (2^63) fits only GetUnsigned.
    case JKind::Integer:
    case JKind::Unsigned:
        return DataIn::Kind::Integer;
    case JKind::Float:
        return DataIn::Kind::Number;
    case JKind::String:
        return DataIn::Kind::String;
    case JKind::Array:
        return DataIn::Kind::Array;
    case JKind::Object:
        return DataIn::Kind::Object;
    case JKind::Null:
        break;
    }
    return DataIn::Kind::Null;
}

const char* DataIn::KindName() const {
    switch (GetKind()) {
    case DataIn::Kind::Null:
        return "null";
    case DataIn::Kind::Bool:
        return "a boolean";
    case DataIn::Kind::Integer:
    case DataIn::Kind::Number:
        return "a number";
    case DataIn::Kind::String:
        return "a string";
    case DataIn::Kind::Array:
        return "an array";
    case DataIn::Kind::Object:
        return "an object";
    }
    return "a value";
}

bool DataIn::IsNumber() const {
    return J(value_).IsNumber();
}

// False also stands for a value that is not a boolean, so a caller that must tell them apart
// checks the kind first.
bool DataIn::AsBool() const {
    const JsonNode& j = J(value_);
    return j.IsBool() && j.boolean;
}

// Succeeds only when the value fits exactly, and leaves `out` untouched otherwise. A float with a
// whole value is accepted, so 3.0 gives 3 while 3.5 is refused.
bool DataIn::GetInteger(std::int64_t& out) const {
    const JsonNode& j = J(value_);
    switch (j.kind) {
    case JKind::Integer:
        out = j.integer;
        return true;
    case JKind::Unsigned:
        if (j.unsignedInteger >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = static_cast<std::int64_t>(j.unsignedInteger);
        return true;
    case JKind::Float: {
        // NaN is caught by the first test, since it never equals itself, and infinities by the
        // range tests. This has to happen before the cast, which is undefined for values out of
        // range.
        const double d = j.number;
        // 2^63 is exact as a double; anything at or past it does not fit.
        if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    default:
        return false;
    }
}

bool DataIn::GetUnsigned(std::uint64_t& out) const {
    const JsonNode& j = J(value_);
    switch (j.kind) {
    case JKind::Unsigned:
        out = j.unsignedInteger;
        return true;
    case JKind::Integer:
        if (j.integer < 0)
            return false;
        out = static_cast<std::uint64_t>(j.integer);
        return true;
    case JKind::Float: {
        const double d = j.number;
        // 18446744073709551616 is 2^64, the first value past the range, hence >= and not >.
        if (std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0)
            return false;
        out = static_cast<std::uint64_t>(d);
        return true;
    }
    default:
        return false;
    }
}

// Accepts any numeric kind, but integers beyond 2^53 may be rounded: 9007199254740993 becomes
// 9007199254740992.
bool DataIn::GetNumber(double& out) const {
    const JsonNode& j = J(value_);
    switch (j.kind) {
    case JKind::Integer:
        out = static_cast<double>(j.integer);
        return true;
    case JKind::Unsigned:
        out = static_cast<double>(j.unsignedInteger);
        return true;
    case JKind::Float:
        out = j.number;
        return true;
    default:
        return false;
    }
}

std::string_view DataIn::AsString() const {
    return J(value_).String();
}

std::size_t DataIn::Size() const {
    const JsonNode& j = J(value_);
    // An object reports 0 here, although its node has a size too; ReadReference reads that one
    // directly to count members.
    return j.IsArray() ? j.size : 0;
}

// `index` is not checked here, so callers stay below Size().
DataIn DataIn::Element(std::size_t index) const {
    DataIn child;
    child.value_ = &J(value_)[index];
    child.state_ = state_;
    // The child links back to this DataIn by address. The parent must stay alive and in place as
    // long as the child is used, or Pointer() would follow a dangling link.
    child.parent_ = this;
    child.index_ = index;
    child.step_ = Step::Index;
    return child;
}

bool DataIn::Member(std::string_view key, DataIn& out) const {
    // The first member with the key wins if the file repeats it. When none matches, `out` is left
    // as it was.
    for (const detail::JsonMember& m : J(value_))
        if (m.key == key) {
            // Resetting first clears what an earlier use left in `out`, such as an element index.
            out = DataIn();
            out.value_ = &m.value;
            out.state_ = state_;
            out.parent_ = this;
            out.key_ = m.key;
            out.step_ = Step::Key;
            return true;
        }
    return false;
}

void DataIn::VisitMembers(MemberVisitor visit, void* context) const {
    for (const detail::JsonMember& m : J(value_)) {
        // Each child lives for one turn of the loop, so a visitor must not keep its address or any
        // DataIn derived from it.
        DataIn child;
        child.value_ = &m.value;
        child.state_ = state_;
        child.parent_ = this;
        child.key_ = m.key;
        child.step_ = Step::Key;
        visit(context, m.key, child);
    }
}

// Builds the JSON Pointer from the parent links only when it is asked for, so a value read without
// error pays for no path text. With base "/fields", member "worlds" and element 2 the result is
// "/fields/worlds/2".
std::string DataIn::Pointer() const {
    const DataIn* chain[256];
    std::size_t n = 0;
    const DataIn* root = this;
    for (const DataIn* d = this; d; d = d->parent_) {
        if (n < std::size(chain))
            chain[n++] = d;
        root = d;
    }
    // The outermost DataIn has no step of its own; its key_ holds the base pointer passed to
    // ReadState::Root, which prefixes the whole path.
    std::string out(root->step_ == Step::Root ? root->key_ : std::string_view());
    // The chain was gathered from the leaf upwards, so it is read backwards to put the outermost
    // step first.
    for (std::size_t i = n; i-- > 0;) {
        const DataIn* d = chain[i];
        if (d->step_ == Step::Key) {
            out += '/';
            // A key may itself contain '/' or '~', which JSON Pointer requires to be escaped
            // inside a token; an index never needs that.
            AppendPointerToken(out, d->key_);
        } else if (d->step_ == Step::Index) {
            out += '/';
            out += std::to_string(d->index_);
        }
    }
    return out;
}

// Scalars are described from the node itself, while null, arrays and objects are named by kind
// only.
void DataIn::Expected(std::string_view what) const {
    const JsonNode& j = J(value_);
    const std::string got =
        j.IsString() || j.IsNumber() || j.IsBool() ? detail::Describe(j) : KindName();
    state_->Error(Pointer(), fmt::format("expected {}, got {}", what, got));
}

void DataIn::Fail(std::string_view message) const {
    state_->Error(Pointer(), message);
}

// Checks the form of the reference and queues it; the target is looked up later by
// ReadState::ResolveRefs, because it may stand further on in the file. True therefore means well
// formed, not found.
bool DataIn::ReadReference(HandleId& slot, detail::ComponentTest test,
                           std::string_view className) const {
    const JsonNode& j = J(value_);
    // Null is a valid way to say "no object" and clears the slot at once, with nothing queued.
    if (j.IsNull()) {
        slot = {};
        return true;
    }
    const char* expected = test ? "a reference to an object with the component, {\"ref\": "
                                  "\"#id\"}, {\"ref\": \"Path/To/Object\"} or {\"template\": "
                                  "\"templates/Name\"}"
                                : "a reference: {\"ref\": \"#id\"}, {\"ref\": \"Path/To/Object\"} "
                                  "or {\"template\": \"templates/Name\"}";
    // Exactly one member is allowed, so an object with both "ref" and "template", or with an extra
    // key, is refused.
    if (!j.IsObject() || j.size != 1) {
        Expected(expected);
        return false;
    }
    const JsonNode* ref = j.Find("ref");
    const JsonNode* tmpl = j.Find("template");
    const bool isTemplate = tmpl != nullptr;
    const JsonNode* target = isTemplate ? tmpl : ref;
    if (!target || !target->IsString() || target->size == 0) {
        Expected(expected);
        return false;
    }
    // The queue keeps the slot's address, so the field must not move or be destroyed before
    // ResolveRefs runs. Names and path are copied as strings, since this DataIn will be gone by
    // then.
    state_->PendingRefs().push_back({&slot, test, std::string(className),
                                     std::string(target->String()), Pointer(), isTemplate});
    return true;
}

std::shared_ptr<Asset> DataIn::ResolveAsset(TypeKey type, std::string_view className) const {
    if (!IsString() || AsString().empty()) {
        Expected(fmt::format("the name of a {} asset", className));
        return nullptr;
    }
    AssetResolver* assets = state_->Assets();
    // Without a resolver the result is null and no error is logged, unlike a value of the wrong
    // form.
    if (!assets)
        return nullptr;
    return assets->Resolve(type, AsString());
}

// Returns the layer number, or -1 after logging one error. A name needs an engine to look it up,
// so without one every name fails, while numbers still work.
int DataIn::ReadLayer() const {
    Engine* engine = EngineFor(*state_);
    if (IsString()) {
        const int layer = engine ? engine->Layers().Find(AsString()) : -1;
        if (layer < 0)
            Expected("a layer name or a number from 0 to 31 (no layer has that name)");
        return layer;
    }
    std::int64_t n = 0;
    // The range is tested on the 64-bit value, before narrowing to int could turn a huge number
    // into a valid layer.
    if (!GetInteger(n) || n < 0 || n >= LayerTable::kCount) {
        Expected("a layer name or a number from 0 to 31");
        return -1;
    }
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// DataOut

void DataOut::Null() {
    state_->Put(Json());
}
void DataOut::Bool(bool value) {
    state_->Put(Json(value));
}
void DataOut::Integer(std::int64_t value) {
    state_->Put(Json(value));
}
void DataOut::Unsigned(std::uint64_t value) {
    state_->Put(Json(value));
}
void DataOut::Number(double value) {
    // JSON has no infinity or NaN: they are written as null and read back as an error.
    state_->Put(std::isfinite(value) ? Json(value) : Json());
}
void DataOut::Float(float value) {
    // Tested here so that the conversion below sees only finite values.
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    // Widening 0.1f directly would print as 0.10000000149011612, so the value is converted by
    // ShortestFloatAsDouble first.
    Number(ShortestFloatAsDouble(value));
}
void DataOut::String(std::string_view value) {
    state_->Put(Json(std::string(value)));
}
void DataOut::BeginArray() {
    // Put also makes the new container the current one, so the values that follow go inside it
    // until the matching End call.
    state_->Put(Json::array());
}
void DataOut::BeginObject() {
    state_->Put(Json::object());
}
void DataOut::EndArray() {
    if (!state_->stack_.empty())
        state_->stack_.pop_back();
}
void DataOut::EndObject() {
    // Closing is the same for both containers: the innermost open one is popped, whichever End
    // call is used.
    EndArray();
}
void DataOut::Key(std::string_view key) {
    // The key stays set until the next Key call. Inside an object each value needs its own Key
    // first, or it replaces the value stored before it.
    state_->key_ = std::string(key);
}

// Writes the forms ReadReference accepts. A local id is tried first, then a template name, and
// null is the last resort; a null handle or one that no longer resolves is null from the start.
void DataOut::Reference(HandleId id) {
    if (id.IsNull() || !HandleTable::Resolve(id)) {
        Null();
        return;
    }
    const std::string_view local = state_->LocalIdOf(id);
    if (!local.empty()) {
        // BeginObject takes its place under the current key before Key("ref") overwrites that key,
        // so this order matters.
        BeginObject();
        Key("ref");
        String(fmt::format("#{}", local));
        EndObject();
        return;
    }
    if (state_->templateName) {
        const std::string name = state_->templateName(id);
        if (!name.empty()) {
            BeginObject();
            Key("template");
            String(name);
            EndObject();
            return;
        }
    }
    // A target outside what is being saved (a kept object, say) cannot be named.
    Null();
}

std::string_view DataOut::LayerName(int layer) const {
    Engine* engine = state_->engine_ ? state_->engine_ : Engine::Current();
    // An empty name is also what callers get when there is no engine.
    return engine ? engine->Layers().Name(layer) : std::string_view();
}

namespace detail {

// ---------------------------------------------------------------------------
// ReadState, WriteState

void ReadState::Error(std::string_view pointer, std::string_view message) {
    ++errors_;
    log::Error("{} at \"{}\": {}", file_, pointer, message);
}

// Runs after the whole file is read, when the objects it names can be found. Each queued reference
// either fills its slot or logs an error.
void ReadState::ResolveRefs(const std::function<SceneObject*(std::string_view)>& findObject) {
    for (const PendingRef& ref : refs_) {
        if (ref.isTemplate) {
            std::string why;
            SceneObject* root = templates_ ? templates_->Get(ref.target, &why) : nullptr;
            if (!templates_)
                Error(ref.pointer, fmt::format("expected a template, but templates cannot be "
                                               "loaded here (no template library for \"{}\")",
                                               ref.target));
            else if (!root)
                Error(ref.pointer, fmt::format("expected a template that loads: {}", why));
            // Without a component test the reference means the root object itself, which is
            // handled after this block.
            if (root && ref.test) {
                // A component of a template: the first of the field's class on its root.
                const Component* found = nullptr;
                for (std::size_t i = 0; i < root->ComponentCount() && !found; ++i)
                    if (ref.test(root->ComponentAt(i)))
                        found = &root->ComponentAt(i);
                if (!found)
                    Error(ref.pointer,
                          fmt::format("dangling reference: expected a {} on the root of \"{}\"",
                                      ref.className, ref.target));
                *ref.slot = found ? found->Handle() : HandleId{};
                continue;
            }
            *ref.slot = root ? root->Handle() : HandleId{};
            continue;
        }
        SceneObject* object = findObject ? findObject(ref.target) : nullptr;
        // An empty `findObject` means this kind of file may not refer to objects at all, which
        // gets its own message instead of being called dangling.
        if (!findObject) {
            Error(ref.pointer, fmt::format("expected no reference to an object here (\"{}\"): "
                                           "only scene and template files hold them",
                                           ref.target));
            continue;
        }
        // A failed object reference skips the assignment, so the slot keeps the value it had.
        if (!object) {
            Error(ref.pointer,
                  fmt::format("dangling reference: expected an object at \"{}\", found none",
                              ref.target));
            continue;
        }
        if (!ref.test) {
            *ref.slot = object->Handle();
            continue;
        }
        // The file names only the object, so the component is the first one on it that passes the
        // field's test.
        const Component* found = nullptr;
        for (std::size_t i = 0; i < object->ComponentCount() && !found; ++i)
            if (ref.test(object->ComponentAt(i)))
                found = &object->ComponentAt(i);
        if (!found) {
            Error(ref.pointer,
                  fmt::format("dangling reference: expected a {} on \"{}\", it has none",
                              ref.className, ref.target));
            continue;
        }
        *ref.slot = found->Handle();
    }
    // Emptying the queue keeps a second call from writing through old slot addresses or logging
    // the same errors again.
    refs_.clear();
}

// Places one value where the write currently stands: as the root, at the end of the open array, or
// under key_ in the open object.
void WriteState::Put(Json value) {
    const bool container = value.is_array() || value.is_object();
    Json* placed = nullptr;
    if (stack_.empty()) {
        // A second top-level container is not pushed either, so its contents are dropped the same
        // way and its End call finds an empty stack.
        if (started_)
            return; // a second top-level value: ignored
        started_ = true;
        root_ = std::move(value);
        placed = &root_;
    } else if (stack_.back()->is_array()) {
        stack_.back()->push_back(std::move(value));
        placed = &stack_.back()->back();
    } else {
        // A key already present is overwritten in its old position, since operator[] finds it and
        // does not add another.
        Json& slot = (*stack_.back())[key_];
        slot = std::move(value);
        placed = &slot;
    }
    // The stack holds addresses inside the tree. They stay valid because values are added only to
    // the innermost container, so an open container's siblings never grow and move it.
    if (container)
        stack_.push_back(placed);
}

void WriteState::SetLocalId(HandleId object, std::string id) {
    ids_.emplace_back(object, std::move(id));
    // Adding only marks the lists as unsorted; the next lookup sorts them. Registering all ids and
    // owners before writing references therefore costs a single sort.
    sorted_ = false;
}

void WriteState::SetComponentOwner(HandleId component, HandleId object) {
    owners_.emplace_back(component, object);
    sorted_ = false;
}

// Maps a component to its object, then the object to its id. With owner C→O and id O→"7", looking
// up C gives "7", which Reference writes as "#7". The view points into ids_, so it holds only
// until another id is added.
std::string_view WriteState::LocalIdOf(HandleId id) const {
    auto less = [](HandleId a, HandleId b) {
        // Index and generation both count, so a stale handle that shares an index with a live one
        // is a different key.
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    };
    if (!sorted_) {
        auto& self = const_cast<WriteState&>(*this);
        std::sort(self.ids_.begin(), self.ids_.end(),
                  [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        std::sort(self.owners_.begin(), self.owners_.end(),
                  [&](const auto& a, const auto& b) { return less(a.first, b.first); });
        self.sorted_ = true;
    }
    auto find = [&](const auto& list, HandleId key) {
        return std::lower_bound(list.begin(), list.end(), key,
                                [&](const auto& e, HandleId k) { return less(e.first, k); });
    };
    const auto owner = find(owners_, id);
    // lower_bound gives the first entry not less than the key, which may be another handle, so
    // equality is checked. A handle with no owner entry is looked up as it is.
    if (owner != owners_.end() && owner->first == id)
        id = owner->second;
    const auto it = find(ids_, id);
    return it != ids_.end() && it->first == id ? std::string_view(it->second) : std::string_view();
}

} // namespace detail
} // namespace engine
