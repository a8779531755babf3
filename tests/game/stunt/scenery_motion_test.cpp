// The stunt levels' camera and scenery motion: the side camera frames its target at its
// viewport point, the rider's animation states follow speed and lean, turning scenery
// turns a fixed amount per physics step, and the idle vibration starts its two tweens.

#include "engine/math/quaternion.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/stunt/anim_controller.hpp"
#include "game/stunt/rotation.hpp"
#include "game/stunt/smooth_follow_2d.hpp"
#include "game/stunt/vibration.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/math_assertions.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lanefire::test {
namespace {

using engine::Vector3;
using SceneryMotionTest = EngineTest;

TEST_F(SceneryMotionTest, TheSideCameraFramesThePlayerAtItsViewportPoint) {
    engine.Tags().Add("Player");
    auto& bike = Make("Bike");
    bike.SetTag("Player");
    bike.GetTransform().SetPosition({0, 2, 40});
    auto& cameraObject = Make("Camera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    auto& follow = cameraObject.AddComponent<game::SmoothFollow2D>();
    follow.position = {0.3f, 0.45f, 12.0f};
    EXPECT_EQ(game::SmoothFollow2D::Instance(), &follow);
    Step(3); // before 0.1 s: no target yet
    EXPECT_FALSE(follow.target);
    Step(6);
    ASSERT_EQ(follow.target.Get(), &bike);
    // Turned to look along -x, slightly down, and placed so the bike sits at the point.
    EXPECT_TRUE(Near(cameraObject.GetTransform().Forward(),
                     engine::Quaternion::Euler(9, -90, 0) * Vector3::Forward(), 1e-4f));
    for (const Vector3 at : {Vector3{0, 2, 40}, Vector3{0, 7, 95}}) {
        bike.GetTransform().SetPosition(at);
        Step();
        const Vector3 seen = camera.WorldToViewportPoint(at);
        EXPECT_NEAR(seen.x, 0.3f, 1e-3f);
        EXPECT_NEAR(seen.y, 0.45f, 1e-3f);
        EXPECT_NEAR(seen.z, 12.0f, 1e-3f);
    }
    // Not following: the camera stays.
    follow.isFollow = false;
    const Vector3 stays = cameraObject.GetTransform().Position();
    bike.GetTransform().SetPosition({0, 2, 200});
    Step();
    EXPECT_TRUE(Near(cameraObject.GetTransform().Position(), stays, 1e-5f));
}

// --- the rider ---

struct RiderCase {
    const char* name;
    float speed; // m/s
    float roll;  // degrees, 0 … 360
    const char* state;
};
void PrintTo(const RiderCase& c, std::ostream* os) {
    *os << c.name;
}
const RiderCase kRider[] = {
    {"Standing", 0.0f, 0.0f, "Idle"},
    {"Moving", 3.0f, 0.0f, "acc"},
    {"Riding", 7.0f, 0.0f, "InSpeed"},
    {"FastUpright", 15.0f, 0.5f, "InSpeedCont"},
    {"LeaningRight", 15.0f, 340.0f, "RightTurn"},
    {"LeaningLeft", 3.0f, 20.0f, "LeftTurn"},
};

class RiderAnimationTest : public EngineTest, public ::testing::WithParamInterface<RiderCase> {
protected:
    engine::PhysicsSystem physics{engine};
};

TEST_P(RiderAnimationTest, TheStateFollowsSpeedAndLean) {
    const RiderCase& c = GetParam();
    auto& bike = Make("Bike");
    bike.GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, c.roll));
    auto& body = bike.AddComponent<engine::RigidBody>();
    body.useGravity = false;
    body.drag = 0.0f;
    auto& rider = Make("Rider", &bike);
    auto& animator = rider.AddComponent<engine::Animator>();
    for (const char* name : {"Idle", "acc", "InSpeed", "InSpeedCont", "LeftTurn", "RightTurn"}) {
        engine::AnimatorState s;
        s.name = name;
        s.length = 1.0f;
        s.rotation.z = engine::AnimationCurve::Linear(0, 0, 1, 40);
        animator.states.push_back(s);
    }
    rider.AddComponent<game::animController>();
    body.SetVelocity({0, 0, c.speed});
    Step(3);
    EXPECT_EQ(animator.CurrentState(), c.state);
    ExpectNoErrors();
    if (std::string(c.state) == "RightTurn") {
        // The lean picks the pose along the clip: (359 - 340) / 40 of the way.
        EXPECT_NEAR(animator.StateTime(), 19.0f / 40.0f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RiderAnimationTest, ::testing::ValuesIn(kRider),
                         [](const auto& info) { return ParamName(info.param.name); });

// --- scenery ---

TEST_F(SceneryMotionTest, TurningSceneryTurnsItsSpeedEveryPhysicsStep) {
    auto& wheel = Make("Wheel");
    wheel.AddComponent<game::Rotation>().speed = {0, 2, 0};
    auto& still = Make("Still");
    auto& rotate = still.AddComponent<game::Rotate>();
    // Three physics steps of 0.02 s in one frame: 6 degrees, whatever the frame's length.
    Step(1, 0.06);
    EXPECT_NEAR(wheel.GetTransform().EulerAngles().y, 6.0f, 1e-3f);
    EXPECT_TRUE(Near(still.GetTransform().EulerAngles(), Vector3{}, 1e-5f)) << "starts still";
    rotate.speed = {1, 0, 0};
    Step(1, 0.04);
    EXPECT_NEAR(still.GetTransform().EulerAngles().x, 2.0f, 1e-3f);
}

TEST_F(SceneryMotionTest, VibrationShakesAPartWhereItIs) {
    engine::TweenSystem tweens(engine);
    auto& bike = Make("Bike");
    bike.GetTransform().SetPosition({0, 0, 100});
    auto& part = Make("Frame", &bike);
    part.AddComponent<game::vibration>();
    Step();
    EXPECT_EQ(tweens.CountOn(part), 2);
    // The vehicle moves on; the part shakes about its place on it.
    bike.GetTransform().SetPosition({0, 0, 300});
    Step(20);
    EXPECT_LT(Vector3::Distance(part.GetTransform().Position(), {0, 0, 300}), 0.05f);
}

} // namespace
} // namespace lanefire::test
