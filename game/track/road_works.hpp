#pragma once
// A lane closure of the road works: cones and a board. A car that runs into it knocks the
// pieces flying off the road and drives on, slowed by the hit; when its block is placed
// again further on, the closure stands as it was made.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

#include <vector>

namespace game {

class RoadWorks : public engine::Behaviour {
public:
    /// How long knocked pieces fly before they are gone, s of game time.
    static constexpr float kFlightSeconds = 0.9f;
    /// Pull on a flying piece, m/s².
    static constexpr float kGravity = 20.0f;
    /// A piece keeps this share of the car's forward speed.
    static constexpr float kCarSpeedShare = 0.7f;

    /// "OnKnocked", from the car that ran into the closure, with the car's velocity: the
    /// pieces stop colliding at once and fly away from the car towards the nearer verge.
    void OnKnocked(const engine::Vector3& carVelocity);
    /// "ObjectOnMoveBefore": the block is being placed again; every piece stands where it was
    /// made, before the block shows or hides it for its layer.
    void ObjectOnMoveBefore();

    bool Knocked() const { return knocked_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Piece {
        engine::Ref<engine::SceneObject> object;
        engine::Vector3 restPosition;
        engine::Quaternion restRotation;
        engine::Vector3 velocity;
        engine::Vector3 spin; // degrees per second about each axis
    };
    void Remember();
    static void SetCollidersEnabled(engine::SceneObject& object, bool enabled);
    static void SetRenderersEnabled(engine::SceneObject& object, bool enabled);

    std::vector<Piece> pieces_;
    float flightLeft_ = 0.0f;
    bool knocked_ = false;
};

} // namespace game
