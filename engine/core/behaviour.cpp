#include "engine/core/behaviour.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (IsDestroyed() || !Object().ActiveInHierarchy()) {
        log::Error("StartRoutine: \"{}\" is inactive, so {} cannot start a routine",
                   Object().Name(), Type().Name());
        return {};
    }
    return GetEngine().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    GetEngine().Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    GetEngine().Routines().StopAll(*this);
}

bool Behaviour::IsRoutineRunning(RoutineHandle handle) const {
    return GetEngine().Routines().IsRunning(handle);
}

void Behaviour::CallLater(MessageId method, float delay) {
    GetEngine().ScheduleCall(*this, method, delay, 0, false);
}

void Behaviour::CallRepeating(MessageId method, float delay, float interval) {
    GetEngine().ScheduleCall(*this, method, delay, interval, true);
}

void Behaviour::CancelCalls(MessageId method) {
    GetEngine().CancelCalls(*this, method);
}

bool Behaviour::IsCallPending(MessageId method) const {
    return GetEngine().IsCallPending(*this, method);
}

} // namespace engine
