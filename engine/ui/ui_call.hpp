#pragma once
// The handlers a widget calls when it is clicked or its value changes: calls wired in
// scene data (a target object and the name of a method one of its components registers
// with TypeBuilder::Message) and callbacks added in code.
//
// In a scene file a handler list is an array of calls:
//
//   "onClick": [{"target": {"ref": "Menu"}, "method": "OpenGarage"},
//               {"target": {"ref": "Menu"}, "method": "PlaySound", "argument": "String",
//                "string": "click"}],
//   "onValueChanged": [{"target": {"ref": "Options"}, "method": "SetVolume",
//                       "argument": "Value"}]
//
// "argument" is None (the default), Bool, Int, Float or String with the value under
// "bool", "int", "float" or "string"; or Value: the widget's own new value (a toggle's
// state, a slider's value, a drop-down's index). A call is sent as a message that needs a
// receiver, so a method no component of the target answers gives one error line naming
// the method and the object each time it is called.

#include "engine/core/component_type.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/message.hpp"
#include "engine/math/vector2.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SceneObject;

/// What a wired call passes to its method.
enum class UiCallArgument : std::uint8_t { None, Bool, Int, Float, String, Value };

template <>
struct EnumNames<UiCallArgument> {
    static constexpr EnumName<UiCallArgument> kNames[] = {
        {"None", UiCallArgument::None},     {"Bool", UiCallArgument::Bool},
        {"Int", UiCallArgument::Int},       {"Float", UiCallArgument::Float},
        {"String", UiCallArgument::String}, {"Value", UiCallArgument::Value}};
};

/// One call wired in data: a method by name on a target object.
struct UiCall {
    Ref<SceneObject> target;
    std::string method;
    UiCallArgument argument = UiCallArgument::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;

    static void Describe(TypeBuilder& b);
};

namespace detail {
// Sends one wired call; the value (when the event carries one) is what
// UiCallArgument::Value passes.
void SendUiCall(UiCall& call, MessageId& id);
void SendUiCall(UiCall& call, MessageId& id, bool value);
void SendUiCall(UiCall& call, MessageId& id, int value);
void SendUiCall(UiCall& call, MessageId& id, float value);
void SendUiCall(UiCall& call, MessageId& id, Vector2 value);
} // namespace detail

/// The handlers of one widget event: wired calls, then code callbacks, in the order they
/// were added. `A` is the type of the event's value (none, bool for a toggle, float for a
/// slider, int for a drop-down). Copying a list (as Engine::Copy does) copies the wired
/// calls only: code callbacks belong to whoever added them.
template <class... A>
class UiCallList {
    static_assert(sizeof...(A) <= 1, "a widget event carries at most one value");

public:
    using Callback = std::function<void(A...)>;

    UiCallList() = default;
    UiCallList(const UiCallList& other)
        : calls(other.calls) {}
    UiCallList& operator=(const UiCallList& other) {
        if (this != &other) {
            calls = other.calls;
            ids_.clear();
        }
        return *this;
    }

    /// Adds a code callback; the returned id removes it again. One added by a handler
    /// while the list runs is first called the next time.
    int AddListener(Callback callback) {
        (invoking_ > 0 ? added_ : listeners_).emplace_back(++lastId_, std::move(callback));
        return lastId_;
    }
    void RemoveListener(int id) {
        for (auto* list : {&listeners_, &added_})
            for (std::size_t i = 0; i < list->size(); ++i)
                if ((*list)[i].first == id) {
                    // While the list runs the entry only goes quiet: the callback may be
                    // the one running, so it is destroyed once the list has finished.
                    if (invoking_ > 0)
                        (*list)[i].first = 0;
                    else
                        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                    return;
                }
    }
    void RemoveAllListeners() {
        for (auto& entry : listeners_)
            entry.first = 0;
        added_.clear();
        if (invoking_ == 0)
            listeners_.clear();
    }
    /// Wired calls plus code callbacks.
    std::size_t Count() const {
        std::size_t n = calls.size() + added_.size();
        for (const auto& entry : listeners_)
            n += entry.first != 0 ? 1 : 0;
        return n;
    }

    /// Calls every handler. A handler may destroy the widget: the list is then left alone
    /// (callers return at once when their component is destroyed).
    void Invoke(const A&... value) {
        if (ids_.size() != calls.size())
            ids_.assign(calls.size(), MessageId());
        // Index loops: a handler may add or remove handlers while we go.
        for (std::size_t i = 0; i < calls.size() && i < ids_.size(); ++i)
            detail::SendUiCall(calls[i], ids_[i], value...);
        ++invoking_;
        for (std::size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].first != 0 && listeners_[i].second)
                listeners_[i].second(value...);
        if (--invoking_ == 0) {
            std::erase_if(listeners_, [](const auto& entry) { return entry.first == 0; });
            for (auto& entry : added_)
                listeners_.push_back(std::move(entry));
            added_.clear();
        }
    }

    void VisitRefs(RefVisitor& r) {
        for (UiCall& c : calls)
            r.Visit(c.target.MutableId());
    }

    /// The wired calls (scene data).
    std::vector<UiCall> calls;

private:
    std::vector<MessageId> ids_; // interned names of `calls`, filled on first use
    std::vector<std::pair<int, Callback>> listeners_;
    std::vector<std::pair<int, Callback>> added_; // added while the list runs
    int invoking_ = 0;
    int lastId_ = 0;
};

template <class... A>
struct DataCodec<UiCallList<A...>, void> {
    static constexpr bool kSupported = true;
    static bool Read(UiCallList<A...>& v, const DataIn& in) {
        return DataCodec<std::vector<UiCall>>::Read(v.calls, in);
    }
    static void Write(const UiCallList<A...>& v, DataOut& out) {
        DataCodec<std::vector<UiCall>>::Write(v.calls, out);
    }
};

} // namespace engine
