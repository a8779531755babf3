#include "engine/ui/ui_call.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

void UiCall::Describe(TypeBuilder& b) {
    b.Field<&UiCall::target>("target")
        .Field<&UiCall::method>("method")
        .Field<&UiCall::argument>("argument")
        .Field<&UiCall::boolValue>("bool")
        .Field<&UiCall::intValue>("int")
        .Field<&UiCall::floatValue>("float")
        .Field<&UiCall::stringValue>("string");
}

namespace {

// The target when the call can go out; otherwise why not, in one error line.
SceneObject* Prepare(UiCall& call, MessageId& id) {
    if (call.method.empty()) {
        log::Error("interface call without a method name");
        return nullptr;
    }
    if (id.IsNull())
        id = MessageId(call.method);
    SceneObject* target = call.target.Get();
    if (!target)
        log::Error("interface call \"{}\" has no target object", call.method);
    return target;
}

template <class V>
void SendWithValue(UiCall& call, MessageId& id, const V* value) {
    SceneObject* target = Prepare(call, id);
    if (!target)
        return;
    switch (call.argument) {
    case UiCallArgument::None:
        target->Send(id);
        break;
    case UiCallArgument::Bool:
        target->Send(id, call.boolValue);
        break;
    case UiCallArgument::Int:
        target->Send(id, call.intValue);
        break;
    case UiCallArgument::Float:
        target->Send(id, call.floatValue);
        break;
    case UiCallArgument::String:
        target->Send(id, call.stringValue);
        break;
    case UiCallArgument::Value:
        if (value) {
            target->Send(id, *value);
        } else {
            log::Error("interface call \"{}\" on {} asks for the widget's value, and this event "
                       "has none",
                       call.method, target->Name());
        }
        break;
    }
}

} // namespace

namespace detail {
void SendUiCall(UiCall& call, MessageId& id) {
    SendWithValue<int>(call, id, nullptr);
}
void SendUiCall(UiCall& call, MessageId& id, bool value) {
    SendWithValue(call, id, &value);
}
void SendUiCall(UiCall& call, MessageId& id, int value) {
    SendWithValue(call, id, &value);
}
void SendUiCall(UiCall& call, MessageId& id, float value) {
    SendWithValue(call, id, &value);
}
void SendUiCall(UiCall& call, MessageId& id, Vector2 value) {
    SendWithValue(call, id, &value);
}
} // namespace detail

} // namespace engine
