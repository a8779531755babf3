#pragma once
// Scenery that turns about a point of its own: wheels on a hub, pendulums, swinging arms.

#include "engine/core/behaviour.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/math/vector3.hpp"

#include <vector>

namespace game {

/// How RotationAround moves: round and round, or back and forth between two angles.
enum class RotationType { Loop = 0, ABClassic = 1 };

/// Every physics step turns its object about the point `Pivot` (an offset in the object's
/// own axes) by `speed` degrees a second about each selected axis of its own (x, y, z in
/// that order). `Loop` keeps turning. `ABClassic` swings: once the local angle of the
/// first selected axis (read in 0 … 360) passes `ABAngles[0]` on the way up from 0, or
/// `ABAngles[1]` on the way down from 360, it turns back towards 0. With (30, 330) it
/// swings between -30 and +30 degrees. A swing needs both angles; with fewer the object
/// stays still.
class RotationAround : public engine::Behaviour {
public:
    /// "rotationType" in scene files.
    RotationType type = RotationType::Loop;
    engine::Vector3 Pivot{};
    bool RotateX = true;
    bool RotateY = false;
    bool RotateZ = false;
    /// Degrees per second.
    float speed = 45.0f;
    std::vector<float> ABAngles;
    /// ABAngles as the scene gave them (kept on creation).
    std::vector<float> originalABAngles;
    float initAngle = 0.0f;
    /// 1 or -1.
    int rotationDir = 1;

    static void Describe(engine::TypeBuilder& b);

    /// The local angle of the first selected axis, in 0 … 360.
    float SwingAngle() const;

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    void Step(float seconds);
};

} // namespace game

template <>
struct engine::EnumNames<game::RotationType> {
    static constexpr engine::EnumName<game::RotationType> kNames[] = {
        {"Loop", game::RotationType::Loop}, {"ABClassic", game::RotationType::ABClassic}};
};
