#include "game/core/finite_state_machine.hpp"

#include "engine/core/scene_object.hpp"

namespace game {

namespace {
void Deliver(FiniteStateMachine::FSMObject& self, const std::string& message, float time) {
    // Receiver required: a camera object lacking the handler is a set-up fault worth a line.
    if (engine::SceneObject* go = self.go.Get())
        go->Send(engine::MessageId(message), time);
}
} // namespace

void FiniteStateMachine::StateType::onEnter(FSMObject& self, float time) const {
    Deliver(self, onEnterMessage, time);
}
void FiniteStateMachine::StateType::onExec(FSMObject& self, float time) const {
    Deliver(self, onExecMessage, time);
}
void FiniteStateMachine::StateType::onExit(FSMObject& self, float time) const {
    Deliver(self, onExitMessage, time);
}

void FiniteStateMachine::StateType::Describe(engine::TypeBuilder& b) {
    b.Field<&StateType::id>("id");
    b.Field<&StateType::onEnterMessage>("onEnterMessage");
    b.Field<&StateType::onExecMessage>("onExecMessage");
    b.Field<&StateType::onExitMessage>("onExitMessage");
}

void FiniteStateMachine::Describe(engine::TypeBuilder& b) {
    b.Field<&FiniteStateMachine::state>("state");
    b.Field<&FiniteStateMachine::startState>("startState");
}

void FiniteStateMachine::OnStart() {
    fsmObject = std::make_unique<FSMObject>(Object());
    const StateType* s = &state;
    fsmObject->AddState(
        state.id, [s](FSMObject& m, float t) { s->onEnter(m, t); },
        [s](FSMObject& m, float t) { s->onExec(m, t); },
        [s](FSMObject& m, float t) { s->onExit(m, t); });
    fsmObject->SetState(startState);
}

void FiniteStateMachine::OnAfterFrame() {
    if (fsmObject)
        fsmObject->Update();
}

std::optional<int> FiniteStateMachine::State() const {
    return fsmObject ? fsmObject->State() : std::nullopt;
}

void FiniteStateMachine::SetState(int key) {
    if (fsmObject)
        fsmObject->SetState(key);
}

std::optional<int> FiniteStateMachine::PrevState() const {
    return fsmObject ? fsmObject->PrevState() : std::nullopt;
}

} // namespace game
