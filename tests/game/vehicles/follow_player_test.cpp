// The chase camera: its views and eased switches, the sideways follow, slow motion, the
// pause, shakes, the widening with speed and nitro, and its enabling and disabling.

#include "game/vehicles/follow_player.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "game/core/finite_state_machine.hpp"
#include "game/core/time_manager.hpp"
#include "game/game.hpp"
#include "game/session/game_play.hpp"
#include "game/vehicles/player_movement.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;
using game::FollowPlayer;
using lanefire::test::Near;

/// How far along the way from `from` to `to` the point `at` is (0 to 1).
float Along(const Vector3& from, const Vector3& to, const Vector3& at) {
    const Vector3 way = to - from;
    return Vector3::Dot(at - from, way) / Vector3::Dot(way, way);
}

/// A car parked on the road, the race session that names it, and the camera object: a
/// camera, its state machine and the chase camera with three distinct views. The car's
/// body floats (no gravity, no ground) and keeps the velocity it is given.
class ChaseCameraTest : public lanefire::test::EngineTest {
protected:
    engine::PhysicsSystem physics{engine};
    game::TimeManager* clock = nullptr;
    game::PlayerMovement* car = nullptr;
    engine::RigidBody* body = nullptr;
    game::GamePlay* session = nullptr;
    engine::Camera* cam = nullptr;
    FollowPlayer* follow = nullptr;

    ChaseCameraTest() {
        game::Setup(engine);
        clock = &Make("TimeManager").AddComponent<game::TimeManager>();
        auto& carObject = Make("Player");
        body = &carObject.AddComponent<engine::RigidBody>();
        body->useGravity = false;
        car = &carObject.AddComponent<game::PlayerMovement>();
        carObject.GetTransform().SetPosition({0.0f, 0.0f, 40.0f});
        session = &Make("GamePlay").AddComponent<game::GamePlay>();

        auto& camObject = Make("MainCamera");
        camObject.SetTag(engine::Camera::kMainCameraTag);
        cam = &camObject.AddComponent<engine::Camera>();
        camObject.AddComponent<game::FiniteStateMachine>();
        follow = &camObject.AddComponent<FollowPlayer>();
        follow->camModes = {FollowPlayer::CamMode{{0, 6, -10}, {0, 1, 8}, 60},
                            FollowPlayer::CamMode{{1, 2.5f, -6}, {0, 1, 6}, 55},
                            FollowPlayer::CamMode{{-2, 4, -14}, {0, 0.5f, 10}, 45}};
        follow->camSlowMo = FollowPlayer::CamMode{{4, 2, -7}, {0, 1, 4}, 30};
        session->MainCamera = follow;
        Step(); // the camera starts, easing to view 2
    }

    const FollowPlayer::CamMode& View(int i) const {
        return follow->camModes[static_cast<std::size_t>(i)];
    }
    Vector3 CamPosition() const { return cam->Object().GetTransform().Position(); }
    Vector3 CarPosition() const { return car->Object().GetTransform().Position(); }
    void MoveCar(const Vector3& p) { car->Object().GetTransform().SetPosition(p); }
    /// Where the camera stands when a view's ease is over and nothing shakes.
    Vector3 Settled(int view) const {
        const Vector3 p = CarPosition();
        const float x = view == 0 ? 0.0f : 0.8f * p.x;
        return Vector3{x, 0.0f, p.z} + View(view).source;
    }
    /// Selects `view` and lets its ease finish.
    void SettleIn(int view) {
        follow->SetcameraIndex(view);
        follow->ChangeCamera();
        Step(60);
        ASSERT_FALSE(follow->Interpolating());
    }
};

TEST_F(ChaseCameraTest, StartsInTheCinematicViewAfterEasingToIt) {
    EXPECT_EQ(follow->cameraIndex(), 2);
    EXPECT_EQ(cam->fieldOfView, View(2).foV) << "the field of view changes at once";
    EXPECT_TRUE(follow->Interpolating());
    Step(60);
    EXPECT_FALSE(follow->Interpolating());
    EXPECT_TRUE(Near(CamPosition(), Settled(2), 1e-4f));
    // It looks at the view's target.
    const Vector3 target = Vector3{0.8f * CarPosition().x, 0.0f, CarPosition().z} + View(2).target;
    EXPECT_TRUE(
        Near(cam->Object().GetTransform().Forward(), (target - CamPosition()).Normalized(), 1e-4f));
    ExpectNoErrors();
}

TEST_F(ChaseCameraTest, ThreeSwitchesComeBackEachWithItsFieldOfViewAtOnceAndA07SecondEase) {
    SettleIn(0);
    const Vector3 first = CamPosition();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const int to = i % 3;
        const Vector3 start = CamPosition();
        follow->ChangeCameraMode();
        EXPECT_EQ(follow->cameraIndex(), to);
        EXPECT_EQ(cam->fieldOfView, View(to).foV);
        Step(); // the first frame barely moves...
        EXPECT_LT(Along(start, Settled(to), CamPosition()), 0.02f);
        Step(11); // ...by 0.2 s it is well on its way...
        const float along = Along(start, Settled(to), CamPosition());
        EXPECT_GT(along, 0.2f);
        EXPECT_LT(along, 0.9f);
        Step(24); // ...still easing at 0.6 s...
        EXPECT_TRUE(follow->Interpolating());
        Step(9); // ...and there after 0.7 s
        EXPECT_FALSE(follow->Interpolating());
        EXPECT_TRUE(Near(CamPosition(), Settled(to), 1e-4f));
        EXPECT_EQ(cam->fieldOfView, View(to).foV);
    }
    EXPECT_EQ(follow->cameraIndex(), 0);
    EXPECT_TRUE(Near(CamPosition(), first, 1e-4f));
}

TEST_F(ChaseCameraTest, TheHighViewHoldsTheRoadsMiddleWhileTheOthersFollowFourFifthsSideways) {
    for (int view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        MoveCar({0.0f, 0.0f, 40.0f});
        SettleIn(view);
        MoveCar({5.0f, 0.4f, 52.0f});
        Step();
        const float expectedX = (view == 0 ? 0.0f : 4.0f) + View(view).source.x;
        EXPECT_NEAR(CamPosition().x, expectedX, 1e-4f);
        EXPECT_NEAR(CamPosition().y, View(view).source.y, 1e-4f) << "the pivot stays at height 0";
        EXPECT_NEAR(CamPosition().z, 52.0f + View(view).source.z, 1e-4f);
    }
}

TEST_F(ChaseCameraTest, SlowMotionKeepsTheFieldOfViewAndLeavingItRestoresTheView) {
    SettleIn(1);
    session->SetSlowmoRatio(1.0f);
    session->Setslowmoed(true);
    EXPECT_EQ(cam->fieldOfView, View(1).foV);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.5f);
    EXPECT_EQ(engine.GetTime().FixedStep(), 0.01f);
    Step(60); // 1 s of the 1.2 s ease (the ease runs on the game clock, at real speed)
    EXPECT_TRUE(follow->Interpolating());
    Step(15);
    EXPECT_TRUE(Near(follow->LastSourceOffset(), follow->camSlowMo.source, 1e-4f));
    EXPECT_TRUE(Near(follow->LastTargetOffset(), follow->camSlowMo.target, 1e-4f));
    EXPECT_EQ(cam->fieldOfView, View(1).foV);

    session->Setslowmoed(false);
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(engine.GetTime().FixedStep(), 0.02f);
    EXPECT_EQ(cam->fieldOfView, View(1).foV);
    Step(36); // 0.6 s
    EXPECT_TRUE(follow->Interpolating()) << "back to the view over 0.7 s";
    Step(9);
    EXPECT_TRUE(Near(CamPosition(), Settled(1), 1e-4f));
}

TEST_F(ChaseCameraTest, WhilePausedTheCameraFollowsButNoShakeAdvances) {
    SettleIn(1);
    follow->StartShakeCamera(FollowPlayer::ShakeData(0.5f, 0.4f, 0.0f));
    Step(6);
    ASSERT_TRUE(follow->ShakeCameraActive());
    clock->PauseGame();
    Step(); // shows the shake's last step
    const Vector3 shaken = CamPosition() - Settled(1);
    EXPECT_GT(shaken.Magnitude(), 0.0f);

    MoveCar({3.0f, 0.0f, 60.0f});
    Step(120);
    EXPECT_TRUE(follow->ShakeCameraActive());
    // Followed, with the shake frozen.
    EXPECT_TRUE(Near(CamPosition() - Settled(1), shaken, 1e-4f));

    clock->ResumeGame();
    Step(40);
    EXPECT_FALSE(follow->ShakeCameraActive());
    EXPECT_TRUE(Near(CamPosition(), Settled(1), 1e-4f));
}

TEST_F(ChaseCameraTest, AShakeBuildsUpShakesAndStopsAtItsEnd) {
    SettleIn(2);
    follow->StartShakeCamera(FollowPlayer::ShakeData(0.4f, 0.5f, 0.1f));
    Step();
    const float early = follow->NoiseStrength();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f) << "a smoothing time builds the strength up";
    Step(12);
    EXPECT_GT(follow->NoiseStrength(), early);
    EXPECT_GT((CamPosition() - Settled(2)).Magnitude(), 0.0f);
    Step(12); // past 0.4 s
    EXPECT_FALSE(follow->ShakeCameraActive());
    EXPECT_EQ(follow->NoiseStrength(), 0.0f);
    EXPECT_EQ(follow->CurrentShakeData().duration, 0.0f);
    EXPECT_EQ(follow->CurrentShakeData().noise, 0.0f);
    Step();
    EXPECT_TRUE(Near(CamPosition(), Settled(2), 1e-4f));
}

TEST_F(ChaseCameraTest, AWeakerShakeWaitsForAStrongerOneButAnEqualOneStartsOver) {
    struct Case {
        float noise;
        bool replaces;
    };
    for (const Case& c : {Case{0.2f, false}, Case{0.6f, true}, Case{0.9f, true}}) {
        SCOPED_TRACE(c.noise);
        follow->StopShakeCamera();
        follow->StartShakeCamera(FollowPlayer::ShakeData(1.0f, 0.6f, 0.0f));
        Step(3);
        follow->StartShakeCamera(FollowPlayer::ShakeData(2.0f, c.noise, 0.0f));
        EXPECT_EQ(follow->CurrentShakeData().duration, c.replaces ? 2.0f : 1.0f);
    }
    // A finished shake lets any shake in.
    follow->StopShakeCamera();
    follow->StartShakeCamera(FollowPlayer::ShakeData(0.3f, 0.1f, 0.0f));
    EXPECT_TRUE(follow->ShakeCameraActive());
}

TEST_F(ChaseCameraTest, AHitShakesTheMainCameraByMessage) {
    FollowPlayer::RequestHitShake(engine);
    EXPECT_TRUE(follow->ShakeCameraActive());
    EXPECT_EQ(follow->CurrentShakeData().noise, follow->hitShake.noise);
    Step(30);
    EXPECT_FALSE(follow->ShakeCameraActive()) << "a hit's shake is short";
    // Without a camera that answers, a hit still goes by without an error line.
    cam->Object().SetActive(false);
    FollowPlayer::RequestHitShake(engine);
    ExpectNoErrors();
}

TEST_F(ChaseCameraTest, TheFieldOfViewWidensWithSpeedAndNitroOnTheGameClock) {
    SettleIn(1);
    struct Case {
        const char* name;
        float speed;
        bool nitro;
        float added;
    };
    // Widening as a fraction of the view's own field of view.
    const Case cases[] = {
        {"parked", 0.0f, false, 0.0f},     {"slow", 30.0f, false, 0.0f},
        {"halfway", 60.0f, false, 0.06f},  {"flat out", 120.0f, false, 0.12f},
        {"on nitro", 120.0f, true, 0.22f}, {"nitro, parked", 0.0f, true, 0.10f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->SetVelocity({0.0f, 0.0f, c.speed});
        // Nitro is the session's: on while its control is held with gauge left.
        session->SetNitroButtonPressed(false);
        session->SetNitroRatio(1.0f);
        session->SetNitroButtonPressed(c.nitro);
        Step(180);
        ASSERT_EQ(car->nitroActive, c.nitro);
        EXPECT_NEAR(cam->fieldOfView, View(1).foV * (1.0f + c.added), 0.05f);
        EXPECT_EQ(follow->ViewFov(), View(1).foV);
    }
    // Paused, it holds; a view change keeps the widening on top of the new view.
    const float wide = follow->FovWidening();
    clock->PauseGame();
    body->SetVelocity(Vector3::Zero());
    session->SetNitroButtonPressed(false);
    Step(60);
    EXPECT_EQ(follow->FovWidening(), wide);
    follow->ChangeCameraMode();
    EXPECT_FLOAT_EQ(cam->fieldOfView, View(2).foV * (1.0f + wide));
    clock->ResumeGame();
    Step(1);
    EXPECT_LT(follow->FovWidening(), wide) << "it eases, it does not jump";
    EXPECT_GT(follow->FovWidening(), 0.0f);
}

TEST_F(ChaseCameraTest, PuttingTheCameraAwayEndsSlowMotionButNotAPause) {
    SettleIn(0);
    follow->OnSlowMoActive(true);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.5f);
    clock->PauseGame();
    cam->Object().SetActive(false);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f) << "still paused";
    EXPECT_EQ(engine.GetTime().FixedStep(), 0.02f);
    clock->ResumeGame();
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);

    // Brought back, it is in its view again, not in slow motion's.
    cam->Object().SetActive(true);
    Step(60);
    EXPECT_TRUE(Near(CamPosition(), Settled(0), 1e-4f));
}

TEST_F(ChaseCameraTest, WithoutACarTheCameraStaysWhereItIs) {
    engine.Destroy(car->Object());
    Step();
    EXPECT_EQ(follow->pD(), nullptr);
    const Vector3 before = CamPosition();
    Step(30);
    EXPECT_TRUE(Near(CamPosition(), before, 1e-4f));
    ExpectNoErrors();
}

TEST_F(ChaseCameraTest, OutOfRangeViewIndicesSelectTheFirstView) {
    for (int index : {3, 7, -1}) {
        follow->SetcameraIndex(2);
        follow->SetcameraIndex(index);
        EXPECT_EQ(follow->cameraIndex(), 0) << index;
    }
}

} // namespace
