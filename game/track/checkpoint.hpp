#pragma once
// A checkpoint gate on the road.

#include "engine/core/behaviour.hpp"

namespace game {

/// A trigger volume across the road (a pooled object the spawner places). The player's
/// first pass tells the screen manager, which extends the run or ends an online race; the
/// rival car's first pass marks it as arrived. Each pass counts once per use: the flags
/// clear whenever the gate is enabled, so a gate reused from the pool counts again.
class Checkpoint : public engine::Behaviour {
public:
    bool entered = false;
    bool rivalEntered = false;

protected:
    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
