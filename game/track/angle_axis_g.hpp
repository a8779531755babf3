#pragma once
// A rotation as an angle in degrees about an axis.

#include "game/track/vector3_g.hpp"

#include <string>

namespace game {

/// `angle` degrees about `axis`.
struct AngleAxisG {
    float angle = 0.0f;
    Vector3G axis;

    constexpr AngleAxisG() = default;
    constexpr AngleAxisG(float angle_, float ax, float ay, float az)
        : angle(angle_)
        , axis(ax, ay, az) {}
    constexpr AngleAxisG(float angle_, const Vector3G& axis_)
        : angle(angle_)
        , axis(axis_) {}

    /// "(ax, ay, az, angle)".
    std::string ToString() const;
};

} // namespace game
