// The player's car: stats from the profile, the top speed and its boosts, the forward push,
// lane changes and their rules, the road's edges, hits, nitro and protection, the stop at
// the end of a run, and the run's start.

#include "game/vehicles/player_movement.hpp"

#include "engine/physics/collider.hpp"
#include "game/core/lane_layout.hpp"
#include "tests/game/vehicles/car_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::GameMode;
using game::InputMode;
using game::LaneLayout;
using game::PlayerDataType;
using game::PlayerMovement;
using lanefire::test::CarEars;
using lanefire::test::CarTest;

// The expected stats lie on a straight line between level 0 and level 10, so level 1 is a tenth of
// the way up: 15 + 10 × 0.1 = 16 for the acceleration, 180 + 120 × 0.1 = 192 km/h for the top
// speed and 120 + 280 × 0.1 = 148 km/h for nitro.
TEST_F(CarTest, StatsComeFromTheProfileRecordOfTheCar) {
    struct Case {
        const char* name;
        int level;
        float forwardAcc, topSpeed, nitroSpeed;
    };
    const Case cases[] = {
        // A car about to drive has every stat at level 1 at least.
        {"level 0 drives as level 1", 0, 16.0f, 192.0f, 148.0f},
        {"level 10", 10, 25.0f, 300.0f, 400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The levels go into the profile before the car is made, because the checks read the stats
        // straight after MakeCar.
        ProfileLevels(c.level);
        PlayerMovement& car = MakeCar();
        EXPECT_FLOAT_EQ(car.forwardAcc, c.forwardAcc);
        EXPECT_FLOAT_EQ(car.initialMaxSpeed, c.topSpeed);
        EXPECT_FLOAT_EQ(car.maxSpeed, c.topSpeed);
        EXPECT_FLOAT_EQ(car.nitroSpeed, c.nitroSpeed);
        engine.Destroy(car.Object());
    }

    // The bounds of every stat at level 0 and 10; levels outside are clamped.
    struct Level {
        PlayerDataType type;
        int level;
        float value;
    };
    // The lookup takes the level as an argument, so the car's own record plays no part. Level 0
    // gives the bare minimum here, 15 and not 16: the raise to level 1 belongs to the car's own
    // stats, not to GetDataFromIndex. MaxGrip yields 0 even at level 7.
    const PlayerMovement& car = MakeCar();
    const Level levels[] = {
        {PlayerDataType::MaxAcceleration, 0, 15.0f}, {PlayerDataType::MaxAcceleration, 10, 25.0f},
        {PlayerDataType::MaxSpeed, 0, 180.0f},       {PlayerDataType::MaxSpeed, 10, 300.0f},
        {PlayerDataType::MaxNitroSpeed, 0, 120.0f},  {PlayerDataType::MaxNitroSpeed, 10, 400.0f},
        {PlayerDataType::MaxResistance, 0, 0.5f},    {PlayerDataType::MaxResistance, 10, 0.75f},
        {PlayerDataType::MaxSpeed, -3, 180.0f},      {PlayerDataType::MaxSpeed, 99, 300.0f},
        {PlayerDataType::MaxGrip, 7, 0.0f},
    };
    for (const Level& l : levels)
        EXPECT_FLOAT_EQ(car.GetDataFromIndex(l.type, l.level), l.value)
            << static_cast<int>(l.type) << " at level " << l.level;
}

TEST_F(CarTest, ACarThatTheProfileDoesNotListDrivesOnItsOwnRecord) {
    // Car1's catalogue record starts every stat at level 1 (its stored name is "None").
    const PlayerMovement& car = MakeCar();
    // The same 16 and 192 as a profile record at level 1 gives, so a missing record costs the car
    // nothing.
    EXPECT_FLOAT_EQ(car.forwardAcc, 16.0f);
    EXPECT_FLOAT_EQ(car.maxSpeed, 192.0f);
    // A missing record is an ordinary case: it is noted once at Info level and must not show up as
    // an error.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "the profile has no record of car"), 1u);
    ExpectNoErrors();
}

// The boosted top comes from the nitro speed, not from the normal top speed, and the limit of a
// quarter is inclusive: a gauge of 0.25 still boosts and 0.2 does not. The backwash raises the top
// speed by the same amount as nitro.
TEST_F(CarTest, TheTopSpeedRisesUnderABoostWithAQuarterOfGaugeLeft) {
    ProfileLevels(10);
    PlayerMovement& car = MakeCar();
    struct Case {
        const char* name;
        bool nitro;
        bool backwash;
        float gauge;
        float top; // m/s
    };
    const float normal = 300.0f / PlayerMovement::kKmhPerMs;
    const float boosted = 540.0f / PlayerMovement::kKmhPerMs; // 400 km/h × 1.35
    const Case cases[] = {
        {"no boost", false, false, 0.0f, normal},
        {"nitro", true, false, 1.0f, boosted},
        {"nitro on a quarter of gauge", true, false, 0.25f, boosted},
        {"nitro on less", true, false, 0.2f, normal},
        {"backwash", false, true, 1.0f, boosted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are set directly instead of through OnNitroActive and OnBackwashActive, so
        // that each case can have a gauge of its own choosing.
        car.nitroActive = c.nitro;
        car.backwashOn = c.backwash;
        car.nitroRatio = c.gauge;
        // The car starts 3 m/s short of the expected top. At level 10 a step adds 25 × 0.02 = 0.5
        // m/s, so about six steps close the gap, and the rest of the 30 show that the speed holds
        // there.
        Place(car, 0.0f, 100.0f, {0.0f, 0.0f, c.top - 3.0f});
        Frame(30);
        // Pushed while at or below the top speed: it ends at most one step's push above.
        EXPECT_GT(Body(car).Velocity().z, c.top - 1e-3f);
        // The push is withheld only once the speed is above the top, so the last push may
        // overshoot by one step's worth, 0.5 m/s here.
        EXPECT_LE(Body(car).Velocity().z, c.top + kStep * car.forwardAcc + 1e-3f);
    }
}

// One step of plain push is 15 × 0.02 = 0.3 m/s. Slowing from far above the top and catching up
// after a continue both use five times that, 1.5 m/s, and a recent hit cuts the push to a tenth,
// 0.03 m/s. At 55 m/s, a little above the top of 50, the car is neither pushed nor slowed.
TEST_F(CarTest, TheForwardPushFollowsThePedalsTheTopSpeedAndTheTimers) {
    struct Case {
        const char* name;
        InputMode mode;
        bool up, down;
        bool keepSpeed, hit;
        float speed;
        float change; // m/s in one step
    };
    // Top speed 180 km/h (50 m/s), acceleration 15, in steps of 0.02 s.
    const Case cases[] = {
        {"auto, below the top", InputMode::AutoAccelerate, false, false, false, false, 40, 0.3f},
        {"auto, a little above", InputMode::AutoAccelerate, false, false, false, false, 55, 0},
        {"auto, far above", InputMode::AutoAccelerate, false, false, false, false, 60, -1.5f},
        {"pedal", InputMode::Buttons, true, false, false, false, 40, 0.3f},
        {"no pedal", InputMode::Buttons, false, false, false, false, 40, 0},
        {"pedal above the top", InputMode::Buttons, true, false, false, false, 52, 0},
        {"brake withholds the push", InputMode::AutoAccelerate, false, true, false, false, 40, 0},
        {"brake keeps the slowing", InputMode::AutoAccelerate, false, true, false, false, 60,
         -1.5f},
        {"far above without the pedal", InputMode::Buttons, false, false, false, false, 60, -1.5f},
        {"pushed back up after a continue", InputMode::Buttons, false, false, true, false, 40,
         1.5f},
        {"slowed after a hit", InputMode::AutoAccelerate, false, false, false, true, 40, 0.03f},
        {"tilt needs the pedal", InputMode::Tilt, false, false, false, false, 40, 0},
    };
    PlayerMovement& car = MakeCar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetInputMode(c.mode);
        // One car serves all the cases, so every input to the push is set again each time and
        // nothing carries over from the case before. A timer at -1 is not running.
        car.maxSpeed = 180.0f;
        car.forwardAcc = 15.0f;
        car.inputUp = c.up;
        car.inputDown = c.down;
        car.keepSpeedTimer = c.keepSpeed ? 1.0f : -1.0f;
        car.timeLostForHit = c.hit ? 0.5f : -1.0f;
        Place(car, 0.0f, 100.0f, {0.0f, 0.0f, c.speed});
        Frame();
        EXPECT_NEAR(Body(car).Velocity().z - c.speed, c.change, 1e-4f);
        EXPECT_FLOAT_EQ(Body(car).Velocity().x, 0.0f); // on its lane: no sideways push
    }
}

// Player lanes run from 0 to 14, with lane 7 at x = 0. An order moves the car by one lane and is
// ignored at either end; opposite orders cancel out. While the car is still crossing, an order
// onwards does not add another lane, but an order back returns it to prevLane.
TEST_F(CarTest, LaneOrdersFollowTheLaneRules) {
    struct Case {
        const char* name;
        int lane, prevLane;
        float x;
        bool left, right;
        int expected;
    };
    const float lane14 = LaneLayout::PlayerLaneX(14);
    const Case cases[] = {
        {"right on its lane", 7, 7, 0.0f, false, true, 8},
        {"left on its lane", 7, 7, 0.0f, true, false, 6},
        {"both at once", 7, 7, 0.0f, true, true, 7},
        {"right in the rightmost lane", 14, 14, lane14, false, true, 14},
        {"left in the leftmost lane", 0, 0, LaneLayout::PlayerLaneX(0), true, false, 0},
        // Heading from 7 to 8 and still over a metre from lane 8's centre.
        {"between lanes, turning back", 8, 7, -0.1f, true, false, 7},
        {"between lanes, going on", 8, 7, -0.1f, false, true, 8},
    };
    SetInputMode(InputMode::Buttons);
    PlayerMovement& car = MakeCar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // currentLane is where the car is heading and prevLane where it came from. Equal values
        // mean a car settled in its lane, so both have to be set together with a matching
        // position.
        car.currentLane = c.lane;
        car.prevLane = c.prevLane;
        car.inputLeft = c.left;
        car.inputRight = c.right;
        Place(car, c.x, 100.0f, {0.0f, 0.0f, 40.0f});
        Frame();
        EXPECT_EQ(car.currentLane, c.expected);
    }

    // Held right, the car crosses to the rightmost lane and stays there, on the road.
    car.inputLeft = false;
    car.inputRight = true;
    car.currentLane = car.prevLane = 7;
    Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
    // 150 steps are 3 s of holding the control. The order has to be taken up again after each
    // lane, since one crossing accepts only one lane at a time.
    Frame(150);
    EXPECT_EQ(car.currentLane, 14);
    // The tolerance leaves room for the dead zone: close to the lane's centre there is no sideways
    // push to bring the car exactly onto it.
    EXPECT_NEAR(car.Object().GetTransform().Position().x, lane14, 0.5f);
}

// Half way up the ramp the strength is 0.5 + 0.5 × 0.5 = 0.75, so a step adds 120 × 0.02 × 0.75 =
// 1.8 m/s. At x = 1.8 the car is 0.84 m right of lane 8 and is pushed back left; at x = 0.6 it is
// 0.36 m short of it, which is inside the dead zone.
TEST_F(CarTest, TheSidewaysPushRampsAlongTheRoadOutsideTheLanesDeadZone) {
    struct Case {
        const char* name;
        float x, z;
        float change; // sideways m/s in one step
    };
    // Lane 8's centre is 0.96 m right of lane 7's; half strength before z 200, full after
    // z 300: 120 m/s² × 0.02 s × 0.5 … 1.
    const Case cases[] = {
        {"before the ramp", 0.0f, 100.0f, 1.2f},
        {"half way up it", 0.0f, 250.0f, 1.8f},
        {"after it", 0.0f, 400.0f, 2.4f},
        {"to the left", 1.8f, 400.0f, -2.4f},
        {"inside the dead zone", 0.6f, 400.0f, 0.0f},
    };
    // With Buttons and no pedal there is no forward push at 40 m/s, so the sideways one acts
    // alone.
    SetInputMode(InputMode::Buttons);
    PlayerMovement& car = MakeCar();
    car.minSideAccRatio = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car.currentLane = car.prevLane = 8;
        Place(car, c.x, c.z, {0.0f, 0.0f, 40.0f});
        Frame();
        // The car starts the step with no sideways speed, so its velocity afterwards is the whole
        // change.
        EXPECT_NEAR(Body(car).Velocity().x, c.change, 1e-4f);
    }
}

TEST_F(CarTest, TheCarLeansIntoItsLaneChange) {
    SetInputMode(InputMode::Buttons);
    PlayerMovement& car = MakeCar();
    car.currentLane = car.prevLane = 10; // 2.9 m to the right of the car
    Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
    Frame(3);
    const float vx = Body(car).Velocity().x;
    // Without real sideways speed the expected lean would be close to none, and the comparison
    // below would pass for a car that does not lean at all.
    ASSERT_GT(vx, 1.0f);
    // The lean is worked out from the measured sideways speed and not from fixed angles, so the
    // check holds whatever the strength of the sideways push: at 2 m/s the angles are 1, 1.6 and
    // -1.6 degrees.
    const engine::Vector3 expected =
        engine::Quaternion::Euler(vx * 0.5f, vx * 0.8f, vx * -0.8f) * engine::Vector3::Forward();
    const engine::Vector3 forward = car.Object().GetTransform().Forward();
    EXPECT_NEAR(forward.x, expected.x, 1e-3f);
    EXPECT_NEAR(forward.y, expected.y, 1e-3f);
    EXPECT_GT(car.Object().GetTransform().Position().x, 0.0f);
}

// The road ends 8 m to either side, and the limit holds for a dead car and for one without a road
// too. The car thrown outwards would cover 40 × 0.02 = 0.8 m in a step and reach 8.7 m if nothing
// held it back.
TEST_F(CarTest, TheCarStaysOnTheRoadAndStandsStillOffIt) {
    PlayerMovement& car = MakeCar();
    struct Case {
        const char* name;
        float x;
        float vx;
        bool onTrack;
        bool dead;
    };
    const Case cases[] = {
        {"right of the road", 9.5f, 0.0f, true, false},
        {"left of the road", -12.0f, 0.0f, true, false},
        {"thrown outwards at the edge", 7.9f, 40.0f, true, false},
        {"dead", 9.5f, 0.0f, true, true},
        {"before the follower found the road", 9.5f, 0.0f, false, false},
    };
    auto* follower = car.Object().FindComponent<game::EndlessPlayer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Having no last token stands for a car whose follower has not found the road yet.
        follower->lastToken = c.onTrack ? road : nullptr;
        car.isDead = c.dead;
        car.currentLane = car.prevLane = 14;
        Place(car, c.x, 100.0f, {c.vx, 0.0f, 30.0f});
        for (int i = 0; i < 3; ++i) {
            Frame();
            EXPECT_LE(std::abs(car.Object().GetTransform().Position().x), 8.0f + 1e-4f);
        }
        // The edge still applies off the track, so the car is brought in from 9.5 to 8. It then
        // stays there although it is ordered to lane 14, and its forward speed is left at 30,
        // neither raised nor zeroed.
        if (!c.onTrack) { // neither steered nor pushed
            EXPECT_FLOAT_EQ(car.Object().GetTransform().Position().x, 8.0f);
            EXPECT_FLOAT_EQ(Body(car).Velocity().z, 30.0f);
        }
    }
}

/// A traffic car standing in the road: tagged on its root, its box on a child, as the
/// traffic templates are.
class HitTest : public CarTest {
protected:
    // Both pointers are borrowed from the engine and replaced by each MakeCarWithObstacle, so a
    // test that makes several cars destroys the car and the obstacle before the next round.
    engine::SceneObject* obstacle = nullptr;
    CarEars* ears = nullptr;

    // The obstacle is parked far off before the car exists, so the two cannot touch until a test
    // brings them together. With no gravity and its height frozen it stays where it is put, its
    // box reaching from 0.15 to 1.45 m above its root.
    PlayerMovement& MakeCarWithObstacle(const char* tag = "Traffic") {
        obstacle = &Make("Obstacle");
        obstacle->SetTag(tag);
        auto& body = obstacle->AddComponent<engine::RigidBody>();
        body.mass = 1000.0f;
        body.useGravity = false;
        body.constraints =
            engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation;
        auto& box = Make("Collider", obstacle).AddComponent<engine::BoxCollider>();
        box.size = {1.8f, 1.3f, 4.0f};
        box.center = {0.0f, 0.8f, 0.0f};
        Away();
        PlayerMovement& car = MakeCar();
        ears = &car.Object().AddComponent<CarEars>();
        return car;
    }
    void Away() { obstacle->GetTransform().SetPosition({0.0f, 0.0f, 5000.0f}); }

    /// Drives the car into the obstacle in its lane; false when no hit came.
    bool Hit(PlayerMovement& car) {
        // The box is 4 m long, so its near end is 2.5 m ahead of the car's origin. At 40 m/s the
        // car covers 0.8 m a step, and five steps are enough to bring them into contact.
        const engine::Vector3 p = car.Object().GetTransform().Position();
        obstacle->GetTransform().SetPosition({p.x, 0.0f, p.z + 4.5f});
        // The two times differ in meaning: lastCollisionTime moves at any contact,
        // avoidFrequentCollisionTime only when the contact counts as a hit. The loop waits for the
        // first and the result reports the second, so a contact too soon after a hit returns
        // false.
        const float before = car.avoidFrequentCollisionTime;
        const float contact = car.lastCollisionTime;
        for (int i = 0; i < 5 && car.lastCollisionTime == contact; ++i)
            Frame();
        Away();
        // This extra step runs after the contact, so timers have already counted down by one step
        // when the caller reads them.
        Frame();
        return car.avoidFrequentCollisionTime != before;
    }
};

// Health drops only for traffic, in Single and TimeTrial, with the car unprotected. The blink is a
// separate matter: it comes with any traffic hit, even when no health is lost. A wall still counts
// as a hit and ends the draft, but the car does not blink.
TEST_F(HitTest, AHitCostsHealthWhereTheModeCountsHitsAndTheCarIsNotProtected) {
    struct Case {
        const char* name;
        GameMode mode;
        const char* tag;
        bool protectedCar;
        int health;
        bool blinks;
    };
    const Case cases[] = {
        {"single", GameMode::Single, "Traffic", false, 1, true},
        {"time trial", GameMode::TimeTrial, "Traffic", false, 1, true},
        {"free ride", GameMode::FreeRide, "Traffic", false, 2, true},
        {"online", GameMode::Multi, "Traffic", false, 2, true},
        {"protected", GameMode::Single, "Traffic", true, 2, true},
        {"not traffic", GameMode::Single, "Wall", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.mode = c.mode;
        session.health = 2;
        PlayerMovement& car = MakeCarWithObstacle(c.tag);
        if (c.protectedCar)
            car.OnCollisionProtectionActivation(true);
        Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
        ASSERT_TRUE(Hit(car));
        EXPECT_EQ(session.health, c.health);
        // The order matters as well as the content: the draft ends first, then the blink if there
        // is one, then the sound.
        std::vector<std::string> heard{"EndDraft", "PlayPlayerSound Hit"};
        if (c.blinks)
            heard.insert(heard.begin() + 1, "BlinkCar");
        EXPECT_EQ(ears->heard, heard);
        engine.Destroy(car.Object());
        engine.Destroy(*obstacle);
    }
    ExpectNoErrors(); // the effects and sounds need no receiver
}

// The road's surface touches the car from below wherever a new piece of it comes under the
// wheels: that is driving, not a hit, while a static wall ahead is one.
TEST_F(HitTest, TheRoadUnderTheCarIsNoHitAStaticWallIs) {
    // The ground's top is at -0.2 + 0.5 = 0.3 m, above the height of the car's origin, and it
    // spans z 50 to 250, so the car is in contact with it for the whole drive.
    PlayerMovement& car = MakeCarWithObstacle("Untagged");
    Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
    engine::SceneObject& ground = Make("Ground");
    ground.GetTransform().SetPosition({0.0f, -0.2f, 150.0f});
    ground.AddComponent<engine::BoxCollider>().size = {20.0f, 1.0f, 200.0f};
    for (int i = 0; i < 30; ++i)
        Frame();
    // Proves that the contact really took place; otherwise the next check would pass simply
    // because nothing was touched.
    EXPECT_NE(car.lastCollisionTime, -1.0f) << "the car never touched the road";
    EXPECT_EQ(car.avoidFrequentCollisionTime, -1.0f);
    EXPECT_GT(Body(car).Velocity().z, 35.0f) << "the road slowed the car";

    engine::SceneObject& wall = Make("Wall");
    const engine::Vector3 p = car.Object().GetTransform().Position();
    wall.GetTransform().SetPosition({p.x, 1.0f, p.z + 6.0f});
    // With no rigid body of its own the wall is static. Its near face is 5.5 m ahead, and ten
    // steps at 40 m/s cover up to 8 m.
    wall.AddComponent<engine::BoxCollider>().size = {4.0f, 2.0f, 1.0f};
    for (int i = 0; i < 10 && car.avoidFrequentCollisionTime == -1.0f; ++i)
        Frame();
    EXPECT_NE(car.avoidFrequentCollisionTime, -1.0f) << "the wall was not a hit";
}

// The kick and the lane order oppose each other. In the outermost lanes the kick always goes
// outwards, so the order always goes inwards and stays within 0 to 14: from lane 0 the car is sent
// to lane 1, from lane 14 to lane 13.
TEST_F(HitTest, AHitHalvesTheSpeedSlowsThePushAndKicksTheCarAside) {
    struct Case {
        const char* name;
        int lane;
        int kick; // sign of the sideways kick; the lane order goes the other way
    };
    const Case cases[] = {
        {"middle lane", 7, 0}, // either way
        {"leftmost lane", 0, -1},
        {"rightmost lane", 14, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.health = 2;
        PlayerMovement& car = MakeCarWithObstacle();
        car.currentLane = car.prevLane = c.lane;
        Place(car, LaneLayout::PlayerLaneX(c.lane), 100.0f, {0.0f, 0.0f, 40.0f});
        // The approach is written out here instead of calling Hit, because Hit runs one more step
        // after the contact, and the speed, the kick and the timer have to be read in the very
        // step of the hit.
        const engine::Vector3 p = car.Object().GetTransform().Position();
        obstacle->GetTransform().SetPosition({p.x, 0.0f, p.z + 4.5f});
        const float contact = car.lastCollisionTime;
        int frames = 0;
        while (car.lastCollisionTime == contact && frames++ < 5)
            Frame();
        ASSERT_NE(car.lastCollisionTime, contact);
        // Half the velocity going into the step, plus a kick of 2500 N s on 250 kg.
        EXPECT_NEAR(Body(car).Velocity().z, car.prevVel.z * 0.5f, 0.05f);
        const float vx = Body(car).Velocity().x;
        EXPECT_NEAR(std::abs(vx), 10.0f, 0.01f);
        if (c.kick != 0) {
            EXPECT_EQ(vx > 0.0f ? 1 : -1, c.kick);
        }
        // Car1 starts at resistance level 1: 0.5 + 0.75 − 0.525 s of cut push.
        EXPECT_NEAR(car.timeLostForHit, 0.725f, 1e-4f);
        EXPECT_TRUE(car.IsOnCollisionEffect());
        Away();
        Frame();
        // The lane order shows only after the next step. The middle lane may be kicked either way,
        // so the expected lane is taken from the measured direction: 6 after a kick to the right,
        // 8 after one to the left.
        EXPECT_EQ(car.currentLane, c.lane - (vx > 0.0f ? 1 : -1));
        engine.Destroy(car.Object());
        engine.Destroy(*obstacle);
    }
}

TEST_F(HitTest, TheMoreResistantCarLosesLessTimeForAHit) {
    ProfileLevels(10);
    PlayerMovement& car = MakeCarWithObstacle();
    Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
    ASSERT_TRUE(Hit(car));
    // At level 10 the resistance is 0.75, which leaves 0.5 + 0.75 − 0.75 = 0.5 s.
    EXPECT_NEAR(car.timeLostForHit + kStep, 0.5f, 1e-4f); // one step has counted down
}

TEST_F(HitTest, HitsCountAtMostOncePerSecondOfGameTime) {
    struct Case {
        float gap; // s after the first hit
        bool counts;
    };
    for (const Case& c : {Case{0.5f, false}, Case{1.1f, true}}) {
        SCOPED_TRACE(c.gap);
        session.health = 2;
        PlayerMovement& car = MakeCarWithObstacle();
        Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
        ASSERT_TRUE(Hit(car));
        const float first = car.avoidFrequentCollisionTime;
        // Stops a step short of the gap, because the second Hit needs some steps of its own to
        // reach the obstacle. Those are at most 0.1 s, so the 0.5 s case still stays well below
        // the limit of one second.
        while (time->MasterSource().TotalTime() - first < c.gap - kStep)
            Frame();
        // The car has driven on and lost speed since the first hit, so it is put back for an equal
        // second run.
        Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
        EXPECT_EQ(Hit(car), c.counts);
        EXPECT_EQ(session.health, c.counts ? 0 : 1);
        EXPECT_GT(car.lastCollisionTime, first); // the second contact was there either way
        engine.Destroy(car.Object());
        engine.Destroy(*obstacle);
    }
}

// Nitro takes over from the backwash and protects the car while it is on. Switching it off empties
// the gauge and starts the protection timer, which keeps the car protected for about another
// second.
TEST_F(CarTest, NitroOnAndOffAndTheProtectionAfterIt) {
    PlayerMovement& car = MakeCar();
    auto& ears = car.Object().AddComponent<CarEars>();
    car.OnBackwashActive(true);
    EXPECT_FLOAT_EQ(car.nitroRatio, 1.0f);
    car.OnNitroActive(true);
    EXPECT_FALSE(car.backwashOn);
    EXPECT_TRUE(car.nitroActive);
    EXPECT_FLOAT_EQ(car.nitroRatio, 1.0f);
    EXPECT_TRUE(car.IsCollisionProtected());

    car.OnNitroActive(false);
    EXPECT_FLOAT_EQ(car.nitroRatio, 0.0f);
    EXPECT_EQ(session.endExtend, 1);
    EXPECT_FLOAT_EQ(car.collisionProtectionTimer, session.protectionTime);
    // The session says "off" every frame the control is not held: that changes nothing.
    car.OnNitroActive(false);
    EXPECT_EQ(session.endExtend, 1);
    // One message for each real change: the second "off" must not reach the effects, nor call
    // endExtend again.
    EXPECT_EQ(ears.heard, (std::vector<std::string>{"ActivateNitroFx on", "ActivateNitroFx off"}));

    Frame(45); // 0.9 s of game time
    EXPECT_TRUE(car.IsCollisionProtected());
    Frame(10);
    EXPECT_FALSE(car.IsCollisionProtected());
    EXPECT_FLOAT_EQ(car.collisionProtectionTimer, -1.0f);
}

// A car at or below 100 m/s when time runs out stops within one step; a faster one goes on with
// isStopping set and stops once it has slowed down. Time running out also switches nitro off and
// empties the gauges. Losing the last health point needs no message: the next step finds the
// health at 0.
TEST_F(CarTest, TheEndOfTimeStopsTheCarForGoodBelowAHundredMetresASecond) {
    struct Case {
        const char* name;
        InputMode mode;
        float speed;
        bool nitro;
        bool outOfHealth; // no time end: the last hit
        bool stopsAtOnce;
    };
    const Case cases[] = {
        {"at 60 m/s", InputMode::AutoAccelerate, 60.0f, false, false, true},
        {"at 120 m/s", InputMode::AutoAccelerate, 120.0f, false, false, false},
        {"at 120 m/s without auto-acceleration", InputMode::Buttons, 120.0f, false, false, false},
        {"under nitro", InputMode::AutoAccelerate, 140.0f, true, false, false},
        {"out of health", InputMode::AutoAccelerate, 60.0f, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetInputMode(c.mode);
        // The fake session outlives each car, so its counters go back to zero here; the checks for
        // exactly one call depend on that.
        session = {};
        PlayerMovement& car = MakeCar();
        auto& ears = car.Object().AddComponent<CarEars>();
        auto& levelEars = Make("LevelEars", &level->Object()).AddComponent<CarEars>();
        // Starting 250.7 m down the road gives the run a distance to save.
        Place(car, 0.0f, 250.7f, {0.0f, 0.0f, c.speed});
        if (c.nitro)
            car.OnNitroActive(true);
        Frame(); // the distance counts
        if (c.outOfHealth) {
            session.health = 0;
        } else {
            car.Object().Send(engine::MessageId("OnTimeEnded"));
            EXPECT_TRUE(car.isStopping);
            EXPECT_FALSE(car.nitroActive);
            EXPECT_EQ(session.gaugesEmptied, 1);
        }
        Frame();
        EXPECT_EQ(car.isDead, c.stopsAtOnce);
        for (int i = 0; i < 60 && !car.isDead; ++i) {
            // The stop may not come early: the car has to be at about 100 m/s until it stops, with
            // 1 m/s of leeway for the last step. The loop ends after 60 steps so that a car which
            // never stops fails the assertion below instead of hanging the test.
            EXPECT_GE(car.Speed(), 99.0f) << "still driving below 100 m/s";
            Frame();
        }
        ASSERT_TRUE(car.isDead);
        EXPECT_FALSE(car.isStopping);
        EXPECT_EQ(Body(car).Velocity(), engine::Vector3::Zero());
        EXPECT_EQ(Body(car).constraints, engine::BodyConstraints::FreezeAll);
        EXPECT_EQ(session.backToDefaultCar, 1);
        EXPECT_EQ(ears.heard.back(), "OnDead");
        EXPECT_EQ(levelEars.heard.back(), "PlayerIsDead");
        // The record is kept in whole metres, so the fraction of the distance is dropped before
        // comparing.
        EXPECT_EQ(game::PlayerDataPersistant::Instance().BestMeters(),
                  static_cast<int>(car.distance));
        EXPECT_GT(car.distance, 250.0f);
        Frame(5); // dead: nothing more
        EXPECT_EQ(session.backToDefaultCar, 1);
        EXPECT_EQ(Body(car).Velocity(), engine::Vector3::Zero());
        engine.Destroy(car.Object());
        // These ears hang under the level and not under the car, so they would survive the car and
        // pile up from case to case.
        engine.Destroy(levelEars.Object());
    }
}

TEST_F(CarTest, ARunStartsAtTheOriginAndSetsOffAtSixtyMetresASecond) {
    PlayerMovement& car = MakeCar();
    car.currentLane = 3;
    car.isDead = true;
    Place(car, 4.0f, 900.0f, {1.0f, 0.0f, 10.0f});
    // Starting a game undoes whatever the last run left, here lane 3, a dead car and a position
    // 900 m down the road, and holds the car frozen at the origin.
    car.Object().Send(engine::MessageId("OnStartGame"));
    EXPECT_FALSE(car.isDead);
    EXPECT_EQ(car.currentLane, 7);
    EXPECT_EQ(car.Object().GetTransform().Position(), engine::Vector3::Zero());
    EXPECT_EQ(Body(car).constraints, engine::BodyConstraints::FreezeAll);
    // The three calls take the car from waiting to racing: it is moved to its starting offset,
    // from which the distance is then measured, and its body is released to move along and across
    // the road.
    car.ShiftPlayerForward();
    car.OnStartPlayerRun();
    car.RaceStarted();
    EXPECT_EQ(car.startDistance, (engine::Vector3{0.0f, 0.0f, PlayerMovement::kStartOffset}));
    EXPECT_EQ(Body(car).constraints,
              engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation);
    Frame(50);
    // 50 steps are one second; the tolerance is a little over one step's travel at 60 m/s, which
    // is 1.2 m.
    EXPECT_NEAR(car.distance, 60.0f, 1.5f); // a second at 60 m/s, less than the top speed
    EXPECT_NEAR(car.Object().GetTransform().Position().x, 0.0f, 1e-4f);
}

TEST_F(CarTest, ACarSwappedInTakesUpTheOldCarsStopAndNitro) {
    session.scale = 1.25f;
    // The callback fills in what the old car hands over. By the time MakeCar returns the new car
    // has used it: the nitro flag and the old speed are cleared, so they cannot be applied a
    // second time.
    PlayerMovement& car = MakeCar([](PlayerMovement& fresh) {
        fresh.isStopping = true;
        fresh.playerOldSpeed = 130.0f;
        fresh._stateInNitro = true;
    });
    EXPECT_EQ(car.Object().GetTransform().LocalScale(), (engine::Vector3{1.25f, 1.25f, 1.25f}));
    EXPECT_EQ(session.activateNitro, 1);
    EXPECT_FALSE(car._stateInNitro);
    EXPECT_FLOAT_EQ(car.playerOldSpeed, 0.0f);
    // A negative acceleration is how the stop brakes the car; the checkpoint has to make it
    // positive again as well as clear isStopping.
    EXPECT_LT(car.forwardAcc, 0.0f);
    EXPECT_GT(car.Speed(), 100.0f); // from the old car's speed, now slowing to its stop
    car.OnCheckpointEnter();        // a checkpoint lets it drive on
    EXPECT_FALSE(car.isStopping);
    EXPECT_GT(car.forwardAcc, 0.0f);
}

TEST_F(CarTest, TheWrongLaneSignFollowsTheLanesOfOncomingTraffic) {
    session.mode = GameMode::Double;
    SetInputMode(InputMode::Buttons);
    PlayerMovement& car = MakeCar();
    for (int lane : {7, 8, 9, 12, 8}) { // traffic lanes 2, 2, 3, 4, 2
        car.currentLane = car.prevLane = lane;
        Place(car, LaneLayout::PlayerLaneX(lane), 100.0f, {0.0f, 0.0f, 40.0f});
        Frame();
    }
    // The sign is sent only on a change: on at traffic lane 3, nothing new at lane 4, off on
    // returning to lane 2. Five steps therefore give two calls.
    EXPECT_EQ(session.wrongLaneSigns, (std::vector<bool>{true, false}));
    EXPECT_FALSE(car.WrongDirection());
}

TEST_F(CarTest, TheDistanceCountsOnlyWhileTheRunsClockRuns) {
    PlayerMovement& car = MakeCar();
    car.startDistance = {0.0f, 0.0f, 100.0f};
    Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
    Frame(10);
    // Ten steps at 40 m/s are 40 × 0.2 = 8 m, counted from startDistance and not from the origin,
    // or the result would be near 108.
    EXPECT_NEAR(car.distance, 8.0f, 0.5f);
    session.started = false;
    const float counted = car.distance;
    Frame(10);
    // The car itself keeps rolling with the session stopped, so an exact match shows that the
    // count is held and not merely slowed.
    EXPECT_EQ(car.distance, counted);
}

} // namespace
