// The stunt cameras and readouts: the chase camera's switch to the rider's body and back,
// its place behind the bike; the orbit camera's pitch and zoom limits; the menu camera's
// idle spin and fling; the telemetry captions and the frame-time readout.

#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/ui/text.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/stunt_cameras.hpp"
#include "game/stunt/stunt_readouts.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lanefire::test {
namespace {

using engine::Vector3;

// Builds small scenes in code, steps them and checks what the cameras and readouts make of them.
// MakeBike supplies a bike that no key drives; a test writes its state (`fallen`, velocity,
// angles) directly and runs frames for the component under test to react. Touches and the wheel go
// through `drive`, which feeds `input`, so `input` has to be declared first. `hips` carries the
// rider's hips from MakeBike to the test.
class StuntCameraTest : public EngineTest {
protected:
    engine::Input input{engine};
    engine::PhysicsSystem physics{engine};
    engine::InputDriver drive{input};

    // A bike (body and controller, no wheels) standing at `at`, and optionally the rider's
    // ragdoll with its hips.
    game::MotorbikeController& MakeBike(const Vector3& at, bool ragdoll) {
        engine.Tags().Add("Ragdoll");
        auto& bike = Make("MotorcycleWRider");
        bike.GetTransform().SetPosition(at);
        auto& body = bike.AddComponent<engine::RigidBody>();
        // There is no ground and there are no wheels to hold the bike up; without gravity it stays
        // at the place from which the expected camera positions are worked out.
        body.useGravity = false;
        auto& controller = bike.AddComponent<game::MotorbikeController>();
        controller.readKeys = false;
        if (ragdoll) {
            auto& rider = Make("Rider", &bike);
            rider.SetTag("Ragdoll");
            auto& armature = Make("Armature", &rider);
            // Left as it was when no ragdoll is asked for, so it is null until the first one is
            // made. The pointer does not own the object and is of no use once the bike above it is
            // destroyed.
            hips = &Make("Hips", &armature);
            hips->GetTransform().SetLocalPosition({0, 1, 0});
        }
        return controller;
    }
    engine::SceneObject* hips = nullptr;
};

TEST_F(StuntCameraTest, TheChaseCameraFollowsTheHipsWhileTheRiderIsDownAndTheBikeOtherwise) {
    game::MotorbikeController& bike = MakeBike({0, 0, 50}, true);
    auto& cam = Make("Chase").AddComponent<game::HelicopterCamera>();
    Step();
    EXPECT_EQ(cam.target.Get(), &bike.Object()) << "the spawned bike, with no primary target set";
    bike.fallen = true;
    Step();
    EXPECT_EQ(cam.target.Get(), hips) << "on the frame of the fall";
    cam.target = &bike.Object(); // moved by hand: no new switch while the flag stays set
    Step(5);
    EXPECT_EQ(cam.target.Get(), &bike.Object());
    bike.fallen = false;
    Step();
    EXPECT_EQ(cam.target.Get(), &bike.Object());
    bike.fallen = true;
    Step();
    EXPECT_EQ(cam.target.Get(), hips);
    ExpectNoErrors();
}

TEST_F(StuntCameraTest, WithoutARagdollOrWithASecondaryTargetTheCameraStaysOnTheBike) {
    for (const bool secondary : {false, true}) {
        SCOPED_TRACE(secondary ? "secondary target set" : "no ragdoll");
        // `secondary` also decides on the ragdoll: the first pass has neither hips nor a secondary
        // target, the second has both. The second shows that existing hips are not followed while
        // a secondary target is set.
        game::MotorbikeController& bike = MakeBike({0, 0, 50}, secondary);
        auto& cam = Make("Chase").AddComponent<game::HelicopterCamera>();
        cam.PrimaryTarget = &bike.Object();
        if (secondary)
            cam.SecondaryTarget = &Make("Elsewhere");
        Step();
        bike.fallen = true;
        Step(3);
        EXPECT_EQ(cam.target.Get(), &bike.Object());
        // Both passes share one engine, so the first bike and camera are removed, with a frame for
        // that to take effect, before the next pass makes its own.
        engine.Destroy(bike.Object());
        engine.Destroy(cam.Object());
        Step();
    }
}

TEST_F(StuntCameraTest, TheChaseCameraSettlesBehindAndAboveTheBikeLookingAtIt) {
    game::MotorbikeController& bike = MakeBike({3, 2, 50}, false);
    auto& object = Make("Chase");
    object.GetTransform().SetPosition({40, 30, -20});
    object.GetTransform().SetEulerAngles({0, 120, 0});
    auto& cam = object.AddComponent<game::HelicopterCamera>();
    cam.distance = 8;
    cam.height = 3;
    Step(60 * 6);
    const Vector3 p = object.GetTransform().Position();
    // The bike stands at (3, 2, 50) unturned, so behind it is 50 - 8 = 42 along z, and above it 2
    // + 3 = 5 along y.
    EXPECT_NEAR(p.x, 3, 0.05);
    EXPECT_NEAR(p.y, 5, 0.05);
    EXPECT_NEAR(p.z, 42, 0.05);
    // The camera aims one unit above the bike's position. Aiming at the position itself would be
    // about 6.5 degrees off, and 0.999 allows about 2.6.
    const Vector3 toBike = (Vector3{3, 3, 50} - p).Normalized();
    EXPECT_GT(Vector3::Dot(object.GetTransform().Forward(), toBike), 0.999f);
    (void)bike;
}

TEST_F(StuntCameraTest, TheOrbitCameraHoldsItsPitchAndZoomWithinTheirLimits) {
    auto& pivot = Make("Pivot");
    pivot.GetTransform().SetPosition({0, 1, 0});
    auto& object = Make("Orbit");
    auto& orbit = object.AddComponent<game::CameraOrbit>();
    orbit.target = &pivot;
    orbit.distance = 10;
    orbit.Init();
    // A long upward drag would pitch far beyond the limit.
    drive.TouchDown(1, {100, 100});
    Step();
    for (int i = 0; i < 60; ++i) {
        // Moves 40 pixels a frame, from y = 60 down to 100 - 2400 = -2300, the height at which the
        // finger is lifted, so the release adds no movement of its own.
        drive.TouchMove(1, {100, 100 - 40.0f * static_cast<float>(i + 1)});
        Step();
    }
    drive.TouchUp(1, {100, -2300});
    Step(60);
    EXPECT_NEAR(orbit.y, orbit.yMaxLimit, 1e-3);
    EXPECT_NEAR(object.GetTransform().EulerAngles().x, 60, 0.1);
    // Zoomed out by the wheel far beyond the largest distance.
    drive.MouseWheel(-40);
    Step(60);
    EXPECT_FLOAT_EQ(orbit.targetDistance, orbit.maxDistance);
    EXPECT_NEAR(orbit.distance, orbit.maxDistance, 1e-3);
    EXPECT_NEAR((object.GetTransform().Position() - Vector3{0, 1, 0}).Magnitude(), 15, 1e-2);
    ExpectNoErrors();
}

TEST_F(StuntCameraTest, TheMenuCameraSpinsByItselfUntilTouchedAndFlingsAfterADrag) {
    auto& car = Make("Car");
    auto& object = Make("Menu");
    object.GetTransform().SetPosition({0, 2, -6});
    auto& spin = object.AddComponent<game::TouchCameraRotation>();
    spin.target = &car;
    Step(60);
    EXPECT_NEAR(object.GetTransform().EulerAngles().y, 5, 0.2) << "5 degrees a second";
    // A drag to the right: the spin stops, the camera turns against the drag.
    drive.TouchDown(1, {100, 100});
    Step();
    EXPECT_FALSE(spin.AutoRotate2);
    drive.TouchMove(1, {160, 100});
    Step();
    EXPECT_TRUE(spin.isMoving);
    EXPECT_FLOAT_EQ(spin.x, 60);
    drive.TouchUp(1, {160, 100});
    // Taken before the frame that handles the release, so the turn measured below covers 1 + 40 =
    // 41 frames, the fling's first included.
    const float beforeFling = object.GetTransform().EulerAngles().y;
    Step();
    EXPECT_TRUE(spin.AutoRotate && spin.AutoRotate2);
    Step(40);
    EXPECT_FALSE(spin.AutoRotate) << "the fling lasts 30 frames";
    // 30 frames of -5 degrees, and the idle spin of about 0.7 s.
    const float turned =
        engine::scalar::DeltaAngle(beforeFling, object.GetTransform().EulerAngles().y);
    // -150 + 3.4 is about -146.6 degrees. DeltaAngle gives the shortest turn, within 180 degrees
    // either way, so a much longer fling would wrap round and come out positive.
    EXPECT_NEAR(turned, -150 + 41 * 5.0f / 60.0f, 0.5);
    EXPECT_NEAR((object.GetTransform().Position() - Vector3{0, 2, 0}).Magnitude(), 6, 1e-3)
        << "it turns around the target";
}

// --- readouts ---

TEST_F(StuntCameraTest, TheTelemetryCaptionsReadTheBikeAndTurnRedBeyondTheirLimits) {
    game::MotorbikeController& bike = MakeBike({0, 5, 0}, false);
    auto caption = [&](const char* name) { return &Make(name).AddComponent<engine::Text>(); };
    engine::Text* velocity = caption("Velocity");
    engine::Text* lean = caption("Lean");
    engine::Text* omega = caption("Omega");
    caption("Steer");
    caption("Rear");
    Make("Telemetry").AddComponent<game::MotorDetails>();
    Step();
    bike.Body()->SetVelocity({0, 0, 30}); // 108 km/h
    bike.Object().GetTransform().SetEulerAngles({0, 0, -50});
    Step();
    EXPECT_EQ(velocity->text.rfind("Velocity [Km/h] : 108.0", 0), 0u) << velocity->text;
    EXPECT_EQ(velocity->color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(lean->text, "Lean Angle [deg] : -50.0");
    EXPECT_EQ(lean->color, engine::Color(1, 0, 0, 1));
    // The caption has to end in 25.0: its first occurrence must begin four characters before the
    // end.
    EXPECT_EQ(omega->text.find("25.0"), omega->text.size() - 4) << omega->text;
    // Back within both limits, the colours have to return to white, so red must not stick once it
    // was set. The red lean of -50 above shows that the limit counts for negative angles too.
    bike.Body()->SetVelocity({0, 0, 20}); // 72 km/h
    bike.Object().GetTransform().SetEulerAngles({0, 0, 10});
    Step();
    EXPECT_EQ(velocity->color, engine::Color::White());
    EXPECT_EQ(lean->text, "Lean Angle [deg] : 10.0");
    EXPECT_EQ(lean->color, engine::Color::White());
    ExpectNoErrors();
}

TEST_F(StuntCameraTest, TheFrameTimeReadoutShowsWholeFramesPerSecond) {
    EXPECT_EQ(game::FPSDisplay::Format(1.0f / 60.0f), "16.7 ms (60 fps)");
    EXPECT_EQ(game::FPSDisplay::Format(0.040f), "40.0 ms (25 fps)");
    // A frame time of zero has no rate; it has to read as 0 fps and not as the result of a
    // division by zero.
    EXPECT_EQ(game::FPSDisplay::Format(0.0f), "0.0 ms (0 fps)");
    auto& object = Make("Fps");
    engine::Text& text = object.AddComponent<engine::Text>();
    object.AddComponent<game::FPSDisplay>();
    Step(200, 1.0 / 30.0); // smoothed towards 33.3 ms
    EXPECT_EQ(text.text, "33.3 ms (30 fps)");
}

} // namespace
} // namespace lanefire::test
