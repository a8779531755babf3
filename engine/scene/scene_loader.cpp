#include "engine/scene/scene_loader.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/scene/data_state.hpp"
#include "engine/scene/json_file.hpp"
#include "engine/scene/template_library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <unordered_map>

namespace engine {

using detail::JsonDocument;
using detail::JsonNode;

namespace {

// Children nest at most this deep; deeper ones are an error, never a stack overflow.
constexpr int kMaxDepth = 64;

constexpr std::string_view kObjectKeys =
    "name, id, tag, layer, active, position, rotation, scale, components, children";
constexpr std::string_view kTemplateUseKeys =
    "template, name, id, tag, layer, active, position, rotation, scale, components, "
    "overrides, children";
constexpr std::string_view kOverrideKeys =
    "name, tag, layer, active, position, rotation, scale, components";

std::size_t CountObjects(const JsonNode& objects) {
    // An explicit stack: a deep file costs memory, not the call stack.
    std::size_t count = 0;
    std::vector<std::pair<const JsonNode*, int>> stack{{&objects, 0}};
    while (!stack.empty()) {
        const auto [list, depth] = stack.back();
        stack.pop_back();
        if (!list->IsArray() || depth > kMaxDepth)
            continue;
        for (std::size_t i = 0; i < list->size; ++i) {
            const JsonNode& node = (*list)[i];
            if (!node.IsObject())
                continue;
            ++count;
            if (const JsonNode* children = node.Find("children"))
                stack.emplace_back(children, depth + 1);
        }
    }
    return count;
}

} // namespace

// ---------------------------------------------------------------------------
// SceneDocument

struct SceneDocument::Impl {
    std::string name;
    JsonDocument document;
    const JsonNode* objects = nullptr;
    std::size_t objectCount = 0;
};

SceneDocument::SceneDocument(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}
SceneDocument::~SceneDocument() = default;

const std::string& SceneDocument::Name() const {
    return impl_->name;
}
std::size_t SceneDocument::ObjectCount() const {
    return impl_->objectCount;
}
std::size_t SceneDocument::RootCount() const {
    return impl_->objects->size;
}

std::unique_ptr<SceneDocument> ReadSceneDocumentFromText(std::string_view text,
                                                         std::string_view name) {
    return SceneDocument::Parse(text, name, nullptr);
}

std::unique_ptr<SceneDocument> SceneDocument::Parse(std::string_view text, std::string_view name,
                                                    std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::string(name);
    if (!detail::ParseJson(text, name, impl->document, error))
        return nullptr;
    const JsonNode& root = impl->document.Root();
    const JsonNode* objects = root.Find("objects");
    if (!objects || !objects->IsArray()) {
        detail::FileError(name, objects ? "/objects" : "",
                          "expected a scene file: an object with an \"objects\" array", error);
        return nullptr;
    }
    for (const detail::JsonMember& m : root)
        if (m.key != "objects")
            detail::FileError(name, fmt::format("/{}", m.key),
                              "unknown key; expected only \"objects\" at the top of the file");
    impl->objects = objects;
    impl->objectCount = CountObjects(*objects);
    return std::unique_ptr<SceneDocument>(new SceneDocument(std::move(impl)));
}

std::unique_ptr<SceneDocument> ReadSceneDocument(const std::filesystem::path& file) {
    const auto text = detail::ReadTextFile(file);
    if (!text)
        return nullptr;
    return ReadSceneDocumentFromText(*text, file.string());
}

// ---------------------------------------------------------------------------
// SceneBuilder

struct SceneBuilder::State {
    struct Work {
        const JsonNode* node;
        HandleId parent; // null: a root of the file
        std::string pointer;
        int depth;
    };

    State(Engine& e, const SceneDocument& d, Scene* t, AssetResolver* a)
        : engine(e)
        , doc(*d.impl_)
        , target(t)
        , read(d.impl_->name, &e, a) {}

    Engine& engine;
    const SceneDocument::Impl& doc;
    Scene* target;          // null for a template build
    Scene* build = nullptr; // where objects are made: a hidden scene, or the library's
    bool ownsBuild = false;
    HandleId holder; // in `build`: root-level template copies are made under it
    TemplateLibrary* templates = nullptr;
    std::string templateName; // set for a template build
    detail::ReadState read;
    std::vector<Work> work;
    std::vector<HandleId> roots;
    std::unordered_map<std::string, HandleId> ids;
    std::size_t built = 0;

    // A scene manager may unload the target, or shutdown every scene, mid-build. The
    // holder of a scene build lives exactly as long as its hidden scene does.
    bool BuildAlive() const { return ownsBuild ? ObjectOf(holder) != nullptr : build != nullptr; }
    bool TargetAlive() const {
        for (std::size_t i = 0; i < engine.SceneCount(); ++i)
            if (&engine.SceneAt(i) == target)
                return true;
        return false;
    }

    static SceneObject* ObjectOf(HandleId id) {
        return static_cast<SceneObject*>(HandleTable::Resolve(id));
    }

    void QueueRoots(bool single) {
        const JsonNode& objects = *doc.objects;
        std::size_t count = objects.size;
        if (single) {
            if (count == 0)
                read.Error("/objects", "expected one root object in a template, found none");
            for (std::size_t i = 1; i < count; ++i)
                read.Error("/objects/" + std::to_string(i),
                           "expected one root object in a template; this one is ignored");
            count = std::min<std::size_t>(count, 1);
        }
        for (std::size_t i = count; i-- > 0;)
            work.push_back({&objects[i], {}, "/objects/" + std::to_string(i), 0});
    }

    SceneObject& Holder() {
        if (SceneObject* h = ObjectOf(holder))
            return *h;
        SceneObject& h = engine.CreateObject("(building)", nullptr, build);
        holder = h.Handle();
        return h;
    }

    // --- one object ---

    void BuildNext() {
        Work w = std::move(work.back());
        work.pop_back();
        const DataIn in = read.Root(*w.node, w.pointer);
        if (!w.node->IsObject()) {
            in.Expected("an object (a scene object)");
            return;
        }
        SceneObject* parent = nullptr;
        if (!w.parent.IsNull()) {
            parent = ObjectOf(w.parent);
            if (!parent)
                return;
        }
        if (w.depth > kMaxDepth) {
            in.Fail(fmt::format("expected objects nested at most {} deep; this one and "
                                "everything below it are left out",
                                kMaxDepth));
            return;
        }
        ++built;
        DataIn templateValue;
        SceneObject* object = in.Member("template", templateValue)
                                  ? BuildTemplateUse(in, templateValue, parent)
                                  : BuildPlain(in, parent);
        if (!parent)
            roots.push_back(object->Handle());
        DataIn children;
        if (in.Member("children", children)) {
            if (!children.IsArray()) {
                children.Expected("an array of objects");
            } else {
                for (std::size_t i = children.Size(); i-- > 0;)
                    work.push_back({&(*w.node->Find("children"))[i], object->Handle(),
                                    w.pointer + "/children/" + std::to_string(i), w.depth + 1});
            }
        }
    }

    std::string NameOf(const DataIn& in, std::string_view fallback) {
        DataIn name;
        if (!in.Member("name", name))
            return std::string(fallback);
        if (!name.IsString()) {
            name.Expected("a name (a string)");
            return std::string(fallback);
        }
        return std::string(name.AsString());
    }

    SceneObject& MakeObject(std::string_view name, SceneObject* parent) {
        return parent ? engine.CreateObject(name, parent)
                      : engine.CreateObject(name, nullptr, build);
    }

    SceneObject* BuildPlain(const DataIn& in, SceneObject* parent) {
        SceneObject& object = MakeObject(NameOf(in, "Object"), parent);
        in.ForEachMember([&](std::string_view key, const DataIn& value) {
            if (key == "name" || key == "children")
                return;
            if (ApplyCommon(object, key, value))
                return;
            if (key == "id") {
                SetId(object, value);
            } else if (key == "components") {
                AddComponents(object, value);
            } else {
                value.Fail(
                    fmt::format("unknown key \"{}\"; expected one of: {}", key, kObjectKeys));
            }
        });
        return &object;
    }

    SceneObject* BuildTemplateUse(const DataIn& in, const DataIn& templateValue,
                                  SceneObject* parent) {
        SceneObject* source = nullptr;
        if (!templateValue.IsString() || templateValue.AsString().empty()) {
            templateValue.Expected("a template name (\"templates/Car\")");
        } else if (!templates) {
            templateValue.Fail(fmt::format("expected a template library to load \"{}\" from; "
                                           "the engine has none",
                                           templateValue.AsString()));
        } else {
            std::string why;
            source = templates->Get(templateValue.AsString(), &why);
            if (!source)
                templateValue.Fail(fmt::format("expected a template that loads: {}", why));
        }
        // A template that cannot be loaded leaves an empty object in its place, so the
        // rest of the file (children, references to it) still finds it.
        SceneObject* object = nullptr;
        if (source) {
            object = &engine.Copy(*source, parent ? parent : &Holder());
            if (!parent)
                object->GetTransform().SetParent(nullptr, false);
            DataIn name;
            if (in.Member("name", name))
                object->SetName(NameOf(in, object->Name()));
        } else {
            std::string_view fallback =
                templateValue.IsString() ? templateValue.AsString() : std::string_view("Object");
            fallback = fallback.substr(fallback.rfind('/') + 1);
            object = &MakeObject(NameOf(in, fallback), parent);
        }
        in.ForEachMember([&](std::string_view key, const DataIn& value) {
            if (key == "name" || key == "children" || key == "template")
                return;
            if (ApplyCommon(*object, key, value))
                return;
            if (key == "id") {
                SetId(*object, value);
            } else if (key == "components") {
                if (source)
                    OverrideComponents(*object, value);
            } else if (key == "overrides") {
                if (source)
                    ApplyOverrides(*object, value);
            } else {
                value.Fail(
                    fmt::format("unknown key \"{}\"; expected one of: {}", key, kTemplateUseKeys));
            }
        });
        return object;
    }

    // Keys every object, template use and child override has. False for other keys.
    bool ApplyCommon(SceneObject& object, std::string_view key, const DataIn& value) {
        Transform& t = object.GetTransform();
        if (key == "tag") {
            if (!value.IsString()) {
                value.Expected("a tag name (a string)");
                return true;
            }
            if (const auto tag = engine.Tags().Find(value.AsString()))
                object.SetTag(value.AsString());
            else
                value.Expected("a tag the game defines (the object stays Untagged)");
        } else if (key == "layer") {
            const int layer = value.ReadLayer();
            if (layer >= 0)
                object.SetLayer(layer);
        } else if (key == "active") {
            bool active = true;
            if (DataCodec<bool>::Read(active, value))
                object.SetActive(active);
        } else if (key == "position") {
            Vector3 p;
            if (DataCodec<Vector3>::Read(p, value))
                t.SetLocalPosition(p);
        } else if (key == "rotation") {
            Quaternion r;
            if (DataCodec<Quaternion>::Read(r, value))
                t.SetLocalRotation(r);
        } else if (key == "scale") {
            Vector3 s;
            if (DataCodec<Vector3>::Read(s, value))
                t.SetLocalScale(s);
        } else {
            return false;
        }
        return true;
    }

    void SetId(SceneObject& object, const DataIn& value) {
        if (!value.IsString() || value.AsString().empty()) {
            value.Expected("a local id (a non-empty string)");
            return;
        }
        const auto [it, inserted] = ids.emplace(std::string(value.AsString()), object.Handle());
        if (!inserted)
            value.Expected("an id used once in the file (the first object keeps it)");
    }

    // --- components ---

    void ReadComponentFields(Component& component, const DataIn& entry, bool isOverride) {
        const ComponentType& type = component.Type();
        entry.ForEachMember([&](std::string_view key, const DataIn& value) {
            if (key == "type" || (isOverride && key == "index"))
                return;
            if (key == "enabled") {
                bool enabled = true;
                if (DataCodec<bool>::Read(enabled, value))
                    component.SetEnabled(enabled);
                return;
            }
            const FieldInfo* field = type.FindField(key);
            if (!field || !field->read) {
                std::string names;
                for (const FieldInfo& f : type.Fields())
                    if (f.read)
                        names += (names.empty() ? "" : ", ") + f.name;
                value.Fail(fmt::format(
                    "unknown field \"{}\"; expected enabled or a field of {}{}{}", key, type.Name(),
                    names.empty() ? "" : " (", names.empty() ? "" : names + ")"));
                return;
            }
            field->read(static_cast<void*>(&component), value);
        });
    }

    const ComponentType* TypeOfEntry(const DataIn& entry) {
        if (!entry.IsObject()) {
            entry.Expected("a component: {\"type\": \"Name\", field: value, ...}");
            return nullptr;
        }
        DataIn type;
        if (!entry.Member("type", type)) {
            entry.Fail("expected a \"type\" naming the component class, found none");
            return nullptr;
        }
        if (!type.IsString()) {
            type.Expected("a component type name (a string)");
            return nullptr;
        }
        const ComponentType* found = ComponentRegistry::Find(type.AsString());
        if (!found) {
            type.Expected("a registered component type");
            return nullptr;
        }
        if (!found->CanCreate()) {
            type.Expected(fmt::format("a component type that can be created ({} is abstract or "
                                      "has no default constructor)",
                                      found->Name()));
            return nullptr;
        }
        return found;
    }

    // Calls `visit(entry, type)` for each entry of a component list whose "type" names a
    // component class that can be made; a bad list or entry gives its error and is passed.
    template <class Visit>
    void ForEachComponentEntry(const DataIn& list, const char* expected, Visit&& visit) {
        if (!list.IsArray()) {
            list.Expected(expected);
            return;
        }
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const DataIn entry = list.Element(i);
            if (const ComponentType* type = TypeOfEntry(entry))
                visit(entry, *type);
        }
    }

    void AddComponents(SceneObject& object, const DataIn& list) {
        ForEachComponentEntry(list, "an array of components",
                              [&](const DataIn& entry, const ComponentType& type) {
                                  if (Component* c = object.AddComponent(type))
                                      ReadComponentFields(*c, entry, false);
                              });
    }

    void OverrideComponents(SceneObject& object, const DataIn& list) {
        ForEachComponentEntry(
            list, "an array of component overrides",
            [&](const DataIn& entry, const ComponentType& t) {
                const ComponentType* type = &t;
                std::int64_t index = 0;
                DataIn indexValue;
                if (entry.Member("index", indexValue) &&
                    (!indexValue.GetInteger(index) || index < 0)) {
                    indexValue.Expected(
                        "the index of the component among those of its type (0, 1...)");
                    return;
                }
                Component* target = nullptr;
                std::int64_t seen = 0;
                for (std::size_t k = 0; k < object.ComponentCount() && !target; ++k)
                    if (&object.ComponentAt(k).Type() == type && seen++ == index)
                        target = &object.ComponentAt(k);
                if (!target) {
                    DataIn typeValue;
                    entry.Member("type", typeValue);
                    typeValue.Fail(fmt::format("expected a component the object has: \"{}\" has no "
                                               "{} number {}",
                                               object.Name(), type->Name(), index));
                    return;
                }
                ReadComponentFields(*target, entry, true);
            });
    }

    void ApplyOverrides(SceneObject& instance, const DataIn& overrides) {
        if (!overrides.IsObject()) {
            overrides.Expected("an object of child paths to overrides");
            return;
        }
        overrides.ForEachMember([&](std::string_view path, const DataIn& value) {
            SceneObject* object = instance.GetTransform().Find(path);
            if (!object) {
                value.Fail(fmt::format("expected a child of \"{}\" at \"{}\", found none",
                                       instance.Name(), path));
                return;
            }
            if (!value.IsObject()) {
                value.Expected("an object of overrides");
                return;
            }
            value.ForEachMember([&](std::string_view key, const DataIn& v) {
                if (key == "name") {
                    if (v.IsString())
                        object->SetName(v.AsString());
                    else
                        v.Expected("a name (a string)");
                } else if (key == "components") {
                    OverrideComponents(*object, v);
                } else if (!ApplyCommon(*object, key, v)) {
                    v.Fail(
                        fmt::format("unknown key \"{}\"; expected one of: {}", key, kOverrideKeys));
                }
            });
        });
    }

    // --- references ---

    SceneObject* FindTarget(std::string_view target) {
        if (target.front() == '#') {
            const auto it = ids.find(std::string(target.substr(1)));
            return it == ids.end() ? nullptr : ObjectOf(it->second);
        }
        if (target.front() == '/')
            target.remove_prefix(1);
        const std::size_t slash = target.find('/');
        const std::string_view first = target.substr(0, slash);
        for (HandleId id : roots) {
            SceneObject* root = ObjectOf(id);
            if (!root || root->Name() != first)
                continue;
            if (slash == std::string_view::npos)
                return root;
            return root->GetTransform().Find(target.substr(slash + 1));
        }
        return nullptr;
    }

    void Finish() {
        if (!templateName.empty() && !roots.empty())
            if (SceneObject* root = ObjectOf(roots.front()))
                templates->Publish(templateName, *root);
        read.ResolveRefs([this](std::string_view target) { return FindTarget(target); });
        // A scene build keeps its holder until Activate: it tells that the scene lives.
        if (!ownsBuild)
            if (SceneObject* h = ObjectOf(holder))
                engine.Destroy(*h);
    }
};

SceneBuilder::SceneBuilder(Engine& engine, const SceneDocument& document, Scene& target,
                           AssetResolver* assets)
    : state_(std::make_unique<State>(engine, document, &target, assets)) {
    State& s = *state_;
    s.build = &engine.CreateScene("(loading " + document.Name() + ")", Scene::Kind::Assets);
    s.ownsBuild = true;
    s.Holder();
    s.templates = engine.GetService<TemplateLibrary>();
    s.read.SetTemplates(s.templates);
    s.QueueRoots(false);
}

SceneBuilder::SceneBuilder(Engine& engine, const SceneDocument& document, TemplateLibrary& library,
                           std::string_view templateName)
    : state_(std::make_unique<State>(engine, document, nullptr, library.Assets())) {
    State& s = *state_;
    s.build = &library.GetScene();
    s.templates = &library;
    s.templateName = std::string(templateName);
    s.read.SetTemplates(&library);
    s.QueueRoots(true);
}

SceneBuilder::~SceneBuilder() {
    State& s = *state_;
    // Never activated: the objects go without ever having run.
    if (s.ownsBuild && s.BuildAlive())
        s.engine.UnloadScene(*s.build);
}

bool SceneBuilder::Step(std::size_t maxObjects) {
    if (done_)
        return true;
    State& s = *state_;
    if (!s.BuildAlive())
        s.work.clear(); // the scene being built was unloaded: nothing is left to build
    for (std::size_t n = std::max<std::size_t>(maxObjects, 1); n > 0 && !s.work.empty(); --n)
        s.BuildNext();
    if (!s.work.empty())
        return false;
    s.Finish();
    done_ = true;
    return true;
}

float SceneBuilder::Progress() const {
    if (done_)
        return 1.0f;
    const std::size_t total = state_->doc.objectCount;
    if (total == 0)
        return 0.0f;
    return std::min(0.99f, static_cast<float>(state_->built) / static_cast<float>(total));
}

void SceneBuilder::Activate() {
    Step(std::numeric_limits<std::size_t>::max());
    State& s = *state_;
    if (activated_ || !s.ownsBuild || !s.BuildAlive())
        return;
    activated_ = true;
    s.engine.Destroy(*State::ObjectOf(s.holder));
    if (s.TargetAlive())
        s.engine.MoveRoots(*s.build, *s.target);
    s.engine.UnloadScene(*s.build); // empty now, unless the target went away
    s.ownsBuild = false;
}

std::size_t SceneBuilder::ErrorCount() const {
    return state_->read.ErrorCount();
}

SceneObject* SceneBuilder::TemplateRoot() const {
    return state_->roots.empty() ? nullptr : State::ObjectOf(state_->roots.front());
}

// ---------------------------------------------------------------------------
// Loading and instantiating

bool LoadSceneText(Engine& engine, Scene& target, std::string_view text, std::string_view name,
                   AssetResolver* assets) {
    const auto document = ReadSceneDocumentFromText(text, name);
    if (!document)
        return false;
    SceneBuilder builder(engine, *document, target, assets);
    builder.Activate();
    return true;
}

bool LoadSceneFile(Engine& engine, Scene& target, const std::filesystem::path& file,
                   AssetResolver* assets) {
    const auto document = ReadSceneDocument(file);
    if (!document)
        return false;
    SceneBuilder builder(engine, *document, target, assets);
    builder.Activate();
    return true;
}

namespace {
SceneObject* TemplateSource(Engine& engine, std::string_view name) {
    TemplateLibrary* library = engine.GetService<TemplateLibrary>();
    if (!library) {
        log::Error("CopyTemplate: no template library to load \"{}\" from", name);
        return nullptr;
    }
    return library->Get(name);
}
} // namespace

SceneObject* CopyTemplate(Engine& engine, std::string_view templateName, SceneObject* parent) {
    SceneObject* source = TemplateSource(engine, templateName);
    return source ? &engine.Copy(*source, parent) : nullptr;
}

SceneObject* CopyTemplate(Engine& engine, std::string_view templateName, const Vector3& position,
                          const Quaternion& rotation, SceneObject* parent) {
    SceneObject* source = TemplateSource(engine, templateName);
    return source ? &engine.Copy(*source, position, rotation, parent) : nullptr;
}

// ---------------------------------------------------------------------------
// Saving

namespace {

class RefCollector final : public RefVisitor {
public:
    explicit RefCollector(std::vector<HandleId>& out)
        : out_(out) {}
    void Visit(HandleId& id) override {
        if (!id.IsNull())
            out_.push_back(id);
    }

private:
    std::vector<HandleId>& out_;
};

// Transforms normalise every rotation they are given, and normalising a unit quaternion
// in floats may move it by an ulp (even back and forth between two neighbours). So the
// rotation written is one that normalising turns into the stored one: the saved scene
// then reads back to exactly the rotation it had.
Quaternion RotationToWrite(const Quaternion& stored) {
    Quaternion candidate = stored;
    for (int i = 0; i < 4; ++i) {
        if (candidate.Normalized() == stored)
            return candidate;
        candidate = candidate.Normalized();
    }
    return stored;
}

bool HandleLess(HandleId a, HandleId b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}

class SceneWriter {
public:
    explicit SceneWriter(Engine& engine)
        : state_(&engine) {
        if (auto* library = engine.GetService<TemplateLibrary>())
            state_.templateName = [library](HandleId id) { return library->NameOf(id); };
    }

    // Gives an id to every saved object that something saved refers to.
    void Prepare(const std::vector<const SceneObject*>& roots) {
        std::vector<HandleId> referenced;
        RefCollector collect(referenced);
        std::vector<const SceneObject*> stack(roots.rbegin(), roots.rend());
        while (!stack.empty()) {
            const SceneObject& o = *stack.back();
            stack.pop_back();
            order_.push_back(&o);
            for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
                Component& c = o.ComponentAt(i);
                if (c.IsDestroyed())
                    continue;
                ownerOf_.emplace_back(c.Handle(), o.Handle());
                for (const FieldInfo& f : c.Type().Fields())
                    if (f.visitRefs && f.write)
                        f.visitRefs(static_cast<void*>(&c), collect);
            }
            const Transform& t = o.GetTransform();
            for (std::size_t i = t.ChildCount(); i-- > 0;)
                stack.push_back(&t.Child(i));
        }
        std::sort(ownerOf_.begin(), ownerOf_.end(),
                  [](const auto& a, const auto& b) { return HandleLess(a.first, b.first); });
        for (HandleId& id : referenced) {
            const auto it =
                std::lower_bound(ownerOf_.begin(), ownerOf_.end(), id,
                                 [](const auto& e, HandleId k) { return HandleLess(e.first, k); });
            if (it != ownerOf_.end() && it->first == id)
                id = it->second;
        }
        std::sort(referenced.begin(), referenced.end(), HandleLess);
        idByIndex_.resize(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const HandleId h = order_[i]->Handle();
            if (std::binary_search(referenced.begin(), referenced.end(), h, HandleLess)) {
                idByIndex_[i] = fmt::format("o{}", i);
                state_.SetLocalId(h, idByIndex_[i]);
            }
        }
        for (const auto& [component, object] : ownerOf_)
            state_.SetComponentOwner(component, object);
    }

    std::string Write(const std::vector<const SceneObject*>& roots) {
        Prepare(roots);
        DataOut out = state_.Out();
        out.BeginObject();
        out.Key("objects");
        out.BeginArray();
        for (const SceneObject* root : roots)
            WriteObject(*root, out);
        out.EndArray();
        out.EndObject();
        return state_.Result().dump(2) + "\n";
    }

private:
    void WriteObject(const SceneObject& o, DataOut& out) {
        out.BeginObject();
        out.Key("name");
        out.String(o.Name());
        // Objects are written in the order Prepare numbered them.
        if (const std::string& id = idByIndex_[writeIndex_++]; !id.empty()) {
            out.Key("id");
            out.String(id);
        }
        if (o.TagIndex() != TagTable::kUntagged) {
            out.Key("tag");
            out.String(o.Tag());
        }
        if (o.Layer() != 0) {
            out.Key("layer");
            const std::string_view name = out.LayerName(o.Layer());
            if (name.empty())
                out.Integer(o.Layer());
            else
                out.String(name);
        }
        if (!o.ActiveSelf()) {
            out.Key("active");
            out.Bool(false);
        }
        const Transform& t = o.GetTransform();
        if (t.LocalPosition() != Vector3::Zero()) {
            out.Key("position");
            DataCodec<Vector3>::Write(t.LocalPosition(), out);
        }
        const Quaternion r = RotationToWrite(t.LocalRotation());
        if (r.x != 0 || r.y != 0 || r.z != 0 || r.w != 1) {
            out.Key("rotation");
            DataCodec<Quaternion>::Write(r, out);
        }
        if (t.LocalScale() != Vector3::One()) {
            out.Key("scale");
            DataCodec<Vector3>::Write(t.LocalScale(), out);
        }
        bool anyComponent = false;
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            const Component& c = o.ComponentAt(i);
            if (c.IsDestroyed())
                continue;
            if (!anyComponent) {
                out.Key("components");
                out.BeginArray();
                anyComponent = true;
            }
            out.BeginObject();
            out.Key("type");
            out.String(c.Type().Name());
            if (!c.Enabled()) {
                out.Key("enabled");
                out.Bool(false);
            }
            for (const FieldInfo& f : c.Type().Fields())
                if (f.write) {
                    out.Key(f.name);
                    f.write(static_cast<const void*>(&c), out);
                }
            out.EndObject();
        }
        if (anyComponent)
            out.EndArray();
        if (t.ChildCount() > 0) {
            out.Key("children");
            out.BeginArray();
            for (std::size_t i = 0; i < t.ChildCount(); ++i)
                WriteObject(t.Child(i), out);
            out.EndArray();
        }
        out.EndObject();
    }

    detail::WriteState state_;
    std::vector<const SceneObject*> order_;
    std::vector<std::pair<HandleId, HandleId>> ownerOf_;
    std::vector<std::string> idByIndex_;
    std::size_t writeIndex_ = 0;
};

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        log::Error("{}: cannot be written", file.string());
        return false;
    }
    return true;
}

} // namespace

std::string WriteSceneText(const Scene& scene) {
    std::vector<const SceneObject*> roots;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        if (!scene.RootAt(i).IsDestroyed())
            roots.push_back(&scene.RootAt(i));
    return SceneWriter(scene.GetEngine()).Write(roots);
}

std::string WriteTemplateText(const SceneObject& root) {
    return SceneWriter(root.GetEngine()).Write({&root});
}

bool SaveSceneFile(const Scene& scene, const std::filesystem::path& file) {
    return WriteFile(file, WriteSceneText(scene));
}

bool SaveTemplateFile(const SceneObject& root, const std::filesystem::path& file) {
    return WriteFile(file, WriteTemplateText(root));
}

} // namespace engine
