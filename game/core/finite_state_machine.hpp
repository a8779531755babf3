#pragma once
// A scene component running a one-state machine whose steps are messages to its object.

#include "engine/core/behaviour.hpp"
#include "game/core/fsm.hpp"

#include <memory>
#include <string>

namespace game {

/// Runs a state machine with a single state on the master clock; entering, each step
/// (after every frame step of the scene) and leaving are delivered as messages, with the
/// clock's total time as the argument, to the components of its own object.
class FiniteStateMachine : public engine::Behaviour {
public:
    class FSMObject;

    /// The messages of the one state.
    struct StateType {
        int id = 0;
        std::string onEnterMessage;
        std::string onExecMessage;
        std::string onExitMessage;

        void onEnter(FSMObject& self, float time) const;
        void onExec(FSMObject& self, float time) const;
        void onExit(FSMObject& self, float time) const;
        static void Describe(engine::TypeBuilder& b);
    };

    /// The machine, bound to the scene object that receives the messages.
    class FSMObject : public FSM::Object<FSMObject, int> {
    public:
        explicit FSMObject(engine::SceneObject& owner)
            : go(&owner) {}
        engine::Ref<engine::SceneObject> go;
    };

    StateType state{0, "OnFollowCharaEnter", "OnFollowCharaExec", "OnFollowCharaExit"};
    /// The state entered at start; a key with no state leaves the machine idle.
    int startState = 0;
    std::unique_ptr<FSMObject> fsmObject;

    /// The current key, or empty (also before start).
    std::optional<int> State() const;
    void SetState(int key);
    std::optional<int> PrevState() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnAfterFrame() override;
};

} // namespace game
