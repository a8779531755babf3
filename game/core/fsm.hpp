#pragma once
// A keyed state machine driven by a game clock.

#include "game/core/time_manager.hpp"
#include "game/core/time_source.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace game {

/// Holder of the state-machine kit: FSM::Object<T, K> and FSM::State<T, K>.
class FSM {
public:
    template <class T, class K>
    class Object;

    /// One state: its key and the three steps run on entering, each step and leaving.
    template <class T, class K>
    struct State {
        using Function = std::function<void(T& self, float time)>;
        K key{};
        Function onEnter;
        Function onExec;
        Function onExit;
    };

    /// A state machine whose states are identified by keys of type K. T is the concrete
    /// machine class (it derives from Object<T, K>), so callbacks receive it typed. Each
    /// callback gets the machine and its clock's total time.
    template <class T, class K>
    class Object {
    public:
        using StateRecord = FSM::State<T, K>;
        using Function = typename StateRecord::Function;

        /// On the TimeManager's master clock.
        Object()
            : timeSource(TimeManager::Instance()->SharedMasterSource()) {}
        explicit Object(std::shared_ptr<TimeSource> source)
            : timeSource(std::move(source)) {}
        virtual ~Object() = default;

        /// Adds a state under `key`; false (and nothing added) when the key is taken.
        bool AddState(K key, Function onEnter, Function onExec, Function onExit) {
            return states
                .try_emplace(
                    key, StateRecord{key, std::move(onEnter), std::move(onExec), std::move(onExit)})
                .second;
        }

        /// The key of the current state; empty while there is none.
        std::optional<K> State() const {
            return state ? std::optional<K>(state->key) : std::nullopt;
        }
        /// The key of the state current before the last transition; empty when there was none.
        std::optional<K> PrevState() const {
            return prevState ? std::optional<K>(prevState->key) : std::nullopt;
        }
        /// Leaves the current state (even for the same key) and enters the state `key`;
        /// an unknown key leaves the machine without a state.
        void SetState(K key) {
            prevState = state;
            if (state && state->onExit)
                state->onExit(Self(), Time());
            auto it = states.find(key);
            if (it == states.end()) {
                state = nullptr;
                return;
            }
            state = &it->second;
            if (state->onEnter)
                state->onEnter(Self(), Time());
        }

        TimeSource& GetTimeSource() const { return *timeSource; }
        void SetTimeSource(std::shared_ptr<TimeSource> source) {
            if (source)
                timeSource = std::move(source);
        }

        /// One step: the current state's onExec.
        void Update() {
            if (state && state->onExec)
                state->onExec(Self(), Time());
        }

    private:
        T& Self() { return static_cast<T&>(*this); }
        float Time() const { return timeSource->TotalTime(); }

        // Shared, so the machine's clock outlives a manager torn down before it.
        std::shared_ptr<TimeSource> timeSource;
        // std::map keeps the records where they are, so state and prevState stay valid.
        std::map<K, StateRecord> states;
        const StateRecord* state = nullptr;
        const StateRecord* prevState = nullptr;
    };
};

} // namespace game
