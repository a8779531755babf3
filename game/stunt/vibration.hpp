#pragma once
// A small idle shake for a vehicle part.

#include "engine/core/behaviour.hpp"

namespace game {

/// On start: a punch of 0.01 m up and down and a shake of 0.2 degrees about z, each looping
/// back and forth with a random cycle (0.8 to 1.2 s and 0.6 to 0.9 s). The punch works in
/// the parent's space, so a part of a moving vehicle shakes where the vehicle is.
class vibration : public engine::Behaviour {
protected:
    void OnStart() override;
};

} // namespace game
