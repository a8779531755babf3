#pragma once
// The stunt levels' side camera.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"

#include <string>

namespace game {

/// A camera that watches the vehicle from the side: turned to (9, -90, 0) degrees (looking
/// along -x, slightly down, so a ride along +z runs left to right), it moves every frame so
/// that its target is seen at the viewport point `position` (x and y fractions of the
/// view, z the distance in front of the camera). The target is the object tagged
/// `targetTag`, looked up 0.1 s after the start (the vehicle is spawned by then).
class SmoothFollow2D : public engine::Behaviour {
public:
    /// The camera's turn, Euler degrees.
    static constexpr engine::Vector3 kViewAngles{9.0f, -90.0f, 0.0f};

    engine::Ref<engine::SceneObject> target;
    std::string targetTag = "Player";
    engine::Vector3 position{0.3f, 0.5f, 0.5f};
    bool isFollow = true;
    /// The smooth-damp's state (its smoothing time is 0: the camera lands at once).
    engine::Vector3 velocity{};

    /// The level's side camera, or null.
    static SmoothFollow2D* Instance();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    engine::Routine FindTarget();
    void Follow();

    static inline engine::Ref<SmoothFollow2D> instance_;
};

} // namespace game
