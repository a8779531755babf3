#pragma once
// A trigger of a stunt level that calls the level controller.

#include "engine/core/behaviour.hpp"

#include <string>

namespace game {

/// On an object with a trigger collider in a stunt level: when the vehicle (anything on a
/// body with a MotorbikeController) enters it, `method` is called on the level controller
/// (StuntManager), once per entry: "LevelFailed" under a gap or off the edge of the
/// world, for instance.
class StuntTrigger : public engine::Behaviour {
public:
    std::string method = "LevelFailed";

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
