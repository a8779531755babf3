#pragma once
// Interface panels and screens that arrive instead of popping up: each time the object
// shows, it grows from a little smaller to its size with a small overshoot.

#include "engine/core/behaviour.hpp"

namespace game {

class ArriveOnShow final : public engine::Behaviour {
public:
    /// The scale it starts from, on every axis.
    float startScale = 0.92f;
    /// Seconds of real time to arrive.
    float time = 0.22f;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    /// Hidden mid-way, it stops and is left at its full size.
    void OnDisable() override;
};

} // namespace game
