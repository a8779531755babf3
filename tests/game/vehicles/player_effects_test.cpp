// The player's car's effects on a physics road: near misses and the slipstream, the drift
// smoke the car asks for, the nitro flames, the damage blink, the shield bubble, the crash
// explosion and the crash asset that sets it off.

#include "game/vehicles/player_effects.hpp"

#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/data/car_customizations.hpp"
#include "game/vehicles/explosion_actuate.hpp"
#include "tests/game/vehicles/road_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using game::PlayerEffects;
using game::PlayerMovement;

const engine::MessageId kShowDrift("ShowDrift");
const engine::MessageId kBlinkCar("BlinkCar");
const engine::MessageId kEndDraft("EndDraft");
const engine::MessageId kActivateNitroFx("ActivateNitroFx");
const engine::MessageId kOnDead("OnDead");
const engine::MessageId kOnStartRunning("OnStartRunning");

class PlayerEffectsTest : public lanefire::test::RoadTest {
protected:
    engine::SceneObject& car = player->Object();
    engine::SceneObject& dressing = Make("Body", &car);
    engine::SceneObject& driftL = Make("DriftL", &car);
    engine::SceneObject& driftR = Make("DriftR", &car);
    engine::SceneObject& shield = Make("Shield", &car);
    engine::ParticleSystem& flame = Emitter("Flame");
    engine::ParticleSystem& boom = Emitter("Explosion");
    PlayerEffects* fx = nullptr;

    PlayerEffectsTest() {
        dressing.AddComponent<game::CarCustomizations>();
        fx = &car.AddComponent<PlayerEffects>();
        fx->rearNitro.emplace_back(&flame);
        fx->leftDrift = &driftL;
        fx->rightDrift = &driftR;
        fx->shieldBubble = &shield;
        fx->explosion = &boom;
        PlaceCar(0.0f);
        Tick();
    }

    engine::ParticleSystem& Emitter(const char* name) {
        auto& p = Make(name, &car).AddComponent<engine::ParticleSystem>();
        p.playOnEnable = false;
        p.looping = true;
        return p;
    }

    /// A standing car whose tail is `ahead` metres in front of the player's car.
    engine::SceneObject& CarAhead(float ahead, float x = 0.0f) {
        auto& other = MakeBox("Traffic", {x, 0.7f, ahead + 2.1f}, {1.8f, 1.4f, 4.2f});
        other.SetTag("Traffic");
        return other;
    }

    /// What the car tells its effects in one physics step.
    void CarStep(bool inputLeft, bool inputRight, bool betweenLanes) {
        car.Send(kShowDrift, PlayerMovement::DriftState{inputLeft, betweenLanes});
        car.Send(kShowDrift, PlayerMovement::DriftState{inputRight, betweenLanes});
    }
};

// --- near misses ---

struct NearMissCase {
    const char* name;
    float ahead;   // m from the car to the tail of the car ahead
    float x;       // the car ahead's sideways position (the player's car is at 0)
    bool wrongWay; // the player drives in a lane of oncoming traffic
    float wait;    // waitForDraftDuration
    int frames;    // physics steps with the car ahead
    int nearMisses;
};
void PrintTo(const NearMissCase& c, std::ostream* os) {
    *os << c.name;
}

class NearMissTest : public PlayerEffectsTest,
                     public ::testing::WithParamInterface<NearMissCase> {};

TEST_P(NearMissTest, ACarCloseAheadCountsOnce) {
    const NearMissCase& c = GetParam();
    fx->waitForDraftDuration = c.wait;
    fx->waitForDraftTimer = c.wait;
    if (c.wrongWay) {
        session.mode = game::GameMode::Double; // traffic lanes 3 and 4 come the other way
        PlaceCar(0.0f, 13);
        Tick(2);
        ASSERT_TRUE(player->WrongDirection());
    }
    CarAhead(c.ahead, c.x);
    Tick(c.frames);
    EXPECT_EQ(session.nearMisses, c.nearMisses);
    EXPECT_EQ(fx->InDraft(), c.nearMisses > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NearMissTest,
    ::testing::Values(NearMissCase{"FourMetresAheadAtOnce", 4.0f, 0.0f, false, 0.0f, 1, 1},
                      NearMissCase{"TwelveMetresAheadAtOnce", 12.5f, 0.0f, false, 0.0f, 1, 1},
                      NearMissCase{"FourteenMetresAheadIsTooFar", 14.0f, 0.0f, false, 0.0f, 30, 0},
                      NearMissCase{"TheNextLaneIsNoNearMiss", 6.0f, 3.0f, false, 0.0f, 30, 0},
                      NearMissCase{"OncomingLaneLooksThirtyMetresFurther", 35.0f, 0.0f, true, 0.0f,
                                   1, 1},
                      NearMissCase{"OncomingLaneMissesWhatIsClose", 8.0f, 0.0f, true, 0.0f, 30, 0},
                      NearMissCase{"TooShortBehindToCount", 6.0f, 0.0f, false, 0.5f, 15, 0},
                      NearMissCase{"LongEnoughBehindToCount", 6.0f, 0.0f, false, 0.5f, 30, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct DetectorOffCase {
    const char* name;
    std::function<void(PlayerMovement&, lanefire::test::FakeSession&)> set;
};
void PrintTo(const DetectorOffCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectorOffTest : public PlayerEffectsTest,
                        public ::testing::WithParamInterface<DetectorOffCase> {};

// Nitro, a hit's slow-down, a car stopped for good and a run not started count nothing.
TEST_P(DetectorOffTest, NothingCounts) {
    GetParam().set(*player, session);
    CarAhead(5.0f);
    Tick(30);
    EXPECT_EQ(session.nearMisses, 0);
    EXPECT_FALSE(fx->InDraft());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DetectorOffTest,
    ::testing::Values(
        DetectorOffCase{"OnNitro", [](PlayerMovement& p, auto&) { p.nitroActive = true; }},
        DetectorOffCase{"SlowedByAHit", [](PlayerMovement& p, auto&) { p.timeLostForHit = 5.0f; }},
        DetectorOffCase{"Dead", [](PlayerMovement& p, auto&) { p.isDead = true; }},
        DetectorOffCase{"RunNotStarted",
                        [](auto&, lanefire::test::FakeSession& s) { s.started = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Behind one car the slipstream runs out 1.7 s after the car first counted, and only then
// does the same car count again.
TEST_F(PlayerEffectsTest, TheSameCarCountsAgainOnlyAfterItsSlipstreamEnds) {
    CarAhead(6.0f);
    Tick();
    EXPECT_EQ(session.nearMisses, 1);
    Tick(80); // 1.6 s more
    EXPECT_EQ(session.nearMisses, 1);
    EXPECT_TRUE(fx->InDraft());
    Tick(20);
    EXPECT_EQ(session.nearMisses, 2);
}

// A car lost from the ray leaves the slipstream running for 1.7 s; another car counts as
// soon as it is ahead, even while the last one's slipstream runs.
TEST_F(PlayerEffectsTest, ASlipstreamOutlastsTheCarByItsDurationAndANewCarCountsAtOnce) {
    engine::SceneObject& first = CarAhead(6.0f);
    Tick();
    EXPECT_EQ(session.nearMisses, 1);
    engine.Destroy(first);
    Tick(80);
    EXPECT_TRUE(fx->InDraft());
    Tick(10);
    EXPECT_FALSE(fx->InDraft());

    engine::SceneObject& second = CarAhead(6.0f);
    Tick();
    EXPECT_EQ(session.nearMisses, 2);
    engine.Destroy(second);
    Tick(10);
    ASSERT_TRUE(fx->InDraft());
    CarAhead(9.0f);
    Tick();
    EXPECT_EQ(session.nearMisses, 3);
}

// A hit ends the slipstream at once; the car it was behind does not count again until a new
// run starts.
TEST_F(PlayerEffectsTest, AHitEndsTheSlipstreamAndTheCarAheadIsNotCountedTwice) {
    CarAhead(6.0f);
    Tick();
    ASSERT_TRUE(fx->InDraft());
    car.Send(kEndDraft);
    EXPECT_FALSE(fx->InDraft());
    EXPECT_EQ(fx->endDraftTimer, -1.0f);
    Tick(150);
    EXPECT_EQ(session.nearMisses, 1);
    EXPECT_FALSE(fx->InDraft());

    car.Send(kOnStartRunning);
    Tick();
    EXPECT_EQ(session.nearMisses, 2);
}

// --- what the car asks for ---

struct DriftCase {
    const char* name;
    bool inputLeft, inputRight, betweenLanes;
    bool leftSmoke, rightSmoke;
};
void PrintTo(const DriftCase& c, std::ostream* os) {
    *os << c.name;
}

class DriftTest : public PlayerEffectsTest, public ::testing::WithParamInterface<DriftCase> {};

// The car tells the left control's state and then the right's: the second call decides.
TEST_P(DriftTest, TheRightControlDecidesWhichSmokeShows) {
    const DriftCase& c = GetParam();
    CarStep(c.inputLeft, c.inputRight, c.betweenLanes);
    Tick();
    EXPECT_EQ(driftL.ActiveSelf(), c.leftSmoke);
    EXPECT_EQ(driftR.ActiveSelf(), c.rightSmoke);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriftTest,
    ::testing::Values(DriftCase{"OnTheLane", true, false, false, false, false},
                      DriftCase{"SteeringLeftBetweenLanes", true, false, true, false, true},
                      DriftCase{"SteeringRightBetweenLanes", false, true, true, true, false},
                      DriftCase{"KickedBetweenLanes", false, false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerEffectsTest, NitroLightsAndPutsOutTheFlames) {
    EXPECT_FALSE(flame.IsPlaying());
    car.Send(kActivateNitroFx, true);
    EXPECT_TRUE(flame.IsPlaying());
    car.Send(kActivateNitroFx, false);
    EXPECT_FALSE(flame.IsPlaying());
}

// The dressing goes off at the hit, flickers every 0.08 s and is back on after 2 s; a second
// hit during the blink does not make it longer.
TEST_F(PlayerEffectsTest, TheDamageBlinkFlickersForTwoSecondsAndIsNotRestarted) {
    car.Send(kBlinkCar);
    EXPECT_FALSE(dressing.ActiveSelf());
    int flips = 0;
    bool was = dressing.ActiveSelf();
    for (int frame = 1; frame <= 105; ++frame) {
        if (frame == 50)
            car.Send(kBlinkCar);
        Tick();
        flips += dressing.ActiveSelf() != was ? 1 : 0;
        was = dressing.ActiveSelf();
    }
    // 2 s / 0.08 s = 25 flips, the last one back on.
    EXPECT_GE(flips, 23);
    EXPECT_LE(flips, 26);
    EXPECT_TRUE(dressing.ActiveSelf());
    EXPECT_FALSE(fx->alreadyBlinking);
    EXPECT_FALSE(fx->blink);
    Tick(60);
    EXPECT_TRUE(dressing.ActiveSelf());
}

// A blink cut short, by the car stopping for good or by the car being switched off and on
// (the session parks it), leaves the car shown, not hidden for ever, and the next hit
// blinks again.
TEST_F(PlayerEffectsTest, ABlinkCutShortLeavesTheCarShown) {
    for (const bool switchOff : {false, true}) {
        SCOPED_TRACE(switchOff ? "switched off" : "OnDead");
        car.Send(kBlinkCar);
        ASSERT_FALSE(dressing.ActiveSelf());
        if (switchOff) {
            car.SetActive(false);
            car.SetActive(true);
        } else {
            car.Send(kOnDead, engine::Receiver::Optional);
        }
        EXPECT_TRUE(dressing.ActiveSelf());
        EXPECT_FALSE(fx->alreadyBlinking);
        Tick(30);
        EXPECT_TRUE(dressing.ActiveSelf());
        car.Send(kBlinkCar);
        EXPECT_FALSE(dressing.ActiveSelf());
        Tick(110);
        ASSERT_TRUE(dressing.ActiveSelf());
    }
}

// Without a dressing component, the blink hides the car's renderers (not its effects').
TEST_F(PlayerEffectsTest, ACarWithoutDressingBlinksItsRenderers) {
    engine::SceneObject& other = Make("OtherCar");
    auto& paint = Make("Paint", &other).AddComponent<engine::MeshRenderer>();
    engine::SceneObject& bubble = Make("Bubble", &other);
    auto& bubbleSurface = bubble.AddComponent<engine::MeshRenderer>();
    auto& effects = other.AddComponent<PlayerEffects>();
    effects.shieldBubble = &bubble;
    Tick();
    other.Send(kBlinkCar);
    EXPECT_FALSE(paint.Enabled());
    EXPECT_TRUE(bubbleSurface.Enabled());
    Tick(110);
    EXPECT_TRUE(paint.Enabled());
}

struct ShieldCase {
    const char* name;
    bool nitro;
    float protection; // collisionProtectionTimer
    bool shown;
};
void PrintTo(const ShieldCase& c, std::ostream* os) {
    *os << c.name;
}

class ShieldTest : public PlayerEffectsTest, public ::testing::WithParamInterface<ShieldCase> {};

TEST_P(ShieldTest, TheBubbleShowsWhileTheCarIsProtectedAfterNitro) {
    const ShieldCase& c = GetParam();
    player->nitroActive = c.nitro;
    player->collisionProtectionTimer = c.protection;
    Tick();
    EXPECT_EQ(shield.ActiveSelf(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ShieldTest,
                         ::testing::Values(ShieldCase{"Unprotected", false, -1.0f, false},
                                           ShieldCase{"ProtectedAfterNitro", false, 1.0f, true},
                                           ShieldCase{"OnNitroTheFlamesShow", true, 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- crashes ---

TEST_F(PlayerEffectsTest, TheHitThatTakesTheLastHealthPointBlowsTheCarUp) {
    session.health = 1;
    car.Send(kBlinkCar);
    EXPECT_FALSE(boom.IsPlaying());
    Tick(110);
    session.health = 0;
    car.Send(kBlinkCar);
    EXPECT_TRUE(boom.IsPlaying());
}

// Driving into a crash asset blows the car up, whichever of its colliders touches it;
// traffic passing through does nothing.
TEST_F(PlayerEffectsTest, ACrashAssetBlowsUpThePlayersCarOnly) {
    auto& asset = MakeBox("Wreck", {0, 0.7f, 30}, {3, 2, 3});
    asset.FindComponent<engine::Collider>()->isTrigger = true;
    asset.AddComponent<game::ExplosionActuate>();
    auto& traffic = MakeBox("Traffic", {0, 0.7f, 20}, {1.8f, 1.4f, 4.0f}, 1000.0f);
    Body(traffic).useGravity = false;
    Body(traffic).SetVelocity({0, 0, 30});
    Tick(40);
    EXPECT_FALSE(boom.IsPlaying());
    engine.Destroy(traffic);

    auto& body = car.AddComponent<engine::RigidBody>();
    body.useGravity = false;
    Make("Collider", &car).AddComponent<engine::BoxCollider>().size = {1.8f, 1.3f, 3.9f};
    PlaceCar(20.0f);
    Tick();
    for (int i = 0; i < 30 && !boom.IsPlaying(); ++i) {
        body.SetVelocity({0, 0, 20});
        Tick();
    }
    EXPECT_TRUE(boom.IsPlaying());
}

} // namespace
