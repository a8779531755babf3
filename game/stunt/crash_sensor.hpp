#pragma once
// The rider's head and back: touching the ground is a fall.

#include "engine/core/behaviour.hpp"

namespace game {

/// On a trigger collider of the rider (head, back). When it touches solid level geometry
/// (a collider that is no trigger and has no body), the rider has fallen: the motorbike
/// controller stops taking controls and the level fails.
class CrashSensor : public engine::Behaviour {
public:
    /// The rider is down.
    bool crashed = false;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
