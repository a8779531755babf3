#pragma once
// A driver of our own: it looks at the lanes ahead and presses the controls a player
// presses, for `--autopilot`, tests and benchmarks.

#include "engine/core/behaviour.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collision.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace game {

class PlayerMovement;
class SpawnManager;

/// Drives the race session's current car (whichever car the session has swapped in): it
/// changes lanes to pass traffic, steers into coins when the way there is clear, brakes
/// when boxed in, and holds nitro on an empty road. It sets the car's own input flags and
/// the session's nitro control, as the keyboard or the on-screen buttons do; while it
/// drives, the car's player controls are off.
class Autopilot : public engine::Behaviour {
public:
    /// How far ahead it looks, in seconds at the car's speed (at least kMinLook metres).
    static constexpr float kLookSeconds = 2.6f;
    static constexpr float kMinLook = 70.0f;
    /// Half the width of a traffic lane as the autopilot sees it, metres.
    static constexpr float kLaneHalfWidth = 2.4f;
    /// Nitro only with this much clear road ahead, metres.
    static constexpr float kNitroClear = 160.0f;
    /// Rays for road works start this far behind the car, m.
    static constexpr float kSideLook = 8.0f;
    /// Road works closer ahead than this (or beside the car) block moving into their lane, m.
    static constexpr float kWorksBeside = 4.0f;
    /// Clear road ends this far before whatever is in the lane, m.
    static constexpr float kStopMargin = 6.0f;
    /// Half the player's car's width, and a little to spare, m.
    static constexpr float kCarHalfWidth = 1.0f;
    /// Rays for road works run this high over the road, m.
    static constexpr float kRoadWorksRayHeight = 0.5f;

    /// The traffic lane it is heading for (0..4).
    std::int32_t TargetLane() const { return target_; }

protected:
    void OnPhysicsStep() override;
    void OnDisable() override;

private:
    struct LaneView {
        float clear = 0.0f;       // metres of free road ahead
        int coins = 0;            // coins ahead within reach
        bool sideBlocked = false; // a car beside the player in this lane
    };
    void Look(const PlayerMovement& car, const SpawnManager& spawner);
    void LookForRoadWorks(const engine::Vector3& at, float look);
    std::int32_t Choose(std::int32_t current) const;
    void Press(PlayerMovement& car, std::int32_t current);
    void ReleaseControls();

    std::array<LaneView, 5> lanes_{};
    std::vector<engine::RaycastHit> hits_;
    std::int32_t target_ = 2;
    bool nitroHeld_ = false;
};

} // namespace game
