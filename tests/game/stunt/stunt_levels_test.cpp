// The generated stunt levels: each has what a level needs and is ridden to its end by a
// rider who holds the throttle and keeps the bike level in the air; and a recorded ride
// played back in a fresh engine ends in the same state.

#include "engine/input/input_recording.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/stunt/stunt_prefs.hpp"
#include "tests/game/stunt/stunt_fixture.hpp"
#include "tests/support/param_name.hpp"
#include "tests/support/scene_hash.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

// The level indices whose scenes are generated.
std::vector<int> GeneratedLevels() {
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    const engine::SceneManager list(engine, AssetsDir() / "scenes/scenes.json");
    std::vector<int> levels;
    for (int i = 0; i < game::stunt_prefs::kLevelCount; ++i)
        if (std::filesystem::is_regular_file(list.SceneFile(game::stunt_prefs::LevelScene(i))))
            levels.push_back(i);
    return levels;
}

class GeneratedLevelTest : public StuntLevelTest, public ::testing::WithParamInterface<int> {
protected:
    std::string Scene() const { return game::stunt_prefs::LevelScene(GetParam()); }
    int StarsInLevel() {
        return static_cast<int>(engine.Find("Stars")->GetTransform().ChildCount());
    }
};

TEST_P(GeneratedLevelTest, HasAStartStarsARefillAFailZoneAndAnEnd) {
    prefs.SetInt("LevelNumber", GetParam());
    ASSERT_TRUE(Load(Scene()));
    ASSERT_NE(Level(), nullptr);
    ASSERT_TRUE(Level()->StartingPoint);
    ASSERT_TRUE(Level()->EndPoint);
    EXPECT_GT(Level()->EndPoint->GetTransform().Position().z, 150.0f);
    EXPECT_GE(StarsInLevel(), 10);
    const engine::SceneObject* end = engine.Find("EndCollider");
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->CompareTag("EndCollider"));
    std::vector<engine::SceneObject*> refills;
    engine.FindAllWithTag("Bonus", refills);
    EXPECT_GE(refills.size(), 1u);
    const engine::SceneObject* fall = engine.Find("FallZone");
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(fall->FindComponent<engine::BoxCollider>()->isTrigger);
    ExpectNoErrors();
}

TEST_P(GeneratedLevelTest, ARiderHoldingTheThrottleAndKeepingLevelFinishes) {
    prefs.SetInt("LevelNumber", GetParam());
    ASSERT_TRUE(Load(Scene()));
    const int stars = StarsInLevel();
    WaitForControls();
    LevelRider rider(drive);
    float highest = 0.0f;
    for (int i = 0; i < 60 * 120 && !Level()->isEnd && !Level()->Failed(); ++i) {
        rider.Ride(*Bike(), world.Grounded());
        Step();
        highest = std::max(highest, Body()->Position().y);
    }
    EXPECT_TRUE(Level()->isEnd) << "stopped at z = " << Body()->Position().z;
    EXPECT_FALSE(Level()->Failed()) << "fell at z = " << Body()->Position().z;
    EXPECT_LT(highest, game::StuntManager::kHeightCap) << "never thrown to the height cap";
    // The stars lie on the line this rider takes: nearly all of them are his.
    EXPECT_GE(prefs.GetInt("TotalStar"), stars * 3 / 4) << "of " << stars;
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Levels, GeneratedLevelTest, ::testing::ValuesIn(GeneratedLevels()),
                         [](const auto& info) {
                             return ParamName("Stunt_" + std::to_string(info.param));
                         });

// --- the moving decks ---

// The decks over the breaks in Stunt 22's run-ups: one swings on chains across the course,
// one turns on its pillar. Both move, both keep their top level with the ridge's where the
// bike crosses (x = 0), and both carry the bike (a kinematic body moves what rides it).
TEST_F(StuntLevelTest, TheMovingDecksMoveAndStayLevelWithTheRidge) {
    prefs.SetInt("LevelNumber", 22);
    ASSERT_TRUE(Load("Stunt 22"));
    for (const char* name : {"SwingingDeck0/Deck", "TurningDeck1/Deck"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* deck = engine.Find(name);
        ASSERT_NE(deck, nullptr);
        const auto* body = deck->FindComponent<engine::RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic);
        engine::Transform& t = deck->GetTransform();
        const float top = t.Position().y;
        const engine::Quaternion start = t.Rotation();
        float farthest = 0.0f, turned = 0.0f, off = 0.0f;
        for (int i = 0; i < 60 * 6; ++i) {
            Step();
            // The height of the deck's top plane over the line the bike rides (x = 0).
            const engine::Vector3 p = t.Position();
            const engine::Vector3 up = t.Rotation() * engine::Vector3::Up();
            off = std::max(off, std::abs(p.y + p.x * up.x / std::max(up.y, 0.1f) - top));
            farthest = std::max(farthest, std::abs(p.x));
            turned = std::max(turned, engine::Quaternion::Angle(start, t.Rotation()));
        }
        EXPECT_GT(farthest + turned, 1.0f) << "it moves (m, or degrees)";
        EXPECT_LT(off, 0.15f) << "its top stays with the ridge's";
    }
    ExpectNoErrors();
}

// --- the same input, the same end ---

struct EndState {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 velocity;
    std::uint64_t hash = 0;
    int stars = 0;
    bool ended = false;
};

constexpr int kRideFrames = 60 * 16;

EndState Ride(StuntWorld& w, const std::string& scene, engine::InputRecording* record,
              const engine::InputRecording* replay) {
    EXPECT_TRUE(w.Load(scene));
    LevelRider rider(w.drive);
    for (int frame = 0; frame < kRideFrames; ++frame) {
        if (replay) {
            if (static_cast<std::size_t>(frame) < replay->frames.size())
                for (const engine::InputEvent& e : replay->EventsOf(replay->frames[frame]))
                    w.input.Queue(e);
        } else if (w.Display() && w.Display()->isStarted) {
            rider.Ride(*w.Bike(), w.Grounded());
            if (frame % 120 == 60)
                w.drive.Tap(engine::KeyCode::Space); // a nitro shot now and then
        }
        if (record)
            record->AddFrame(StuntWorld::kFrame, w.input.Pending());
        w.Step();
    }
    EndState s;
    s.position = w.Body()->Position();
    s.rotation = w.Body()->Rotation();
    s.velocity = w.Body()->Velocity();
    s.hash = SceneStateHash(w.engine);
    s.stars = w.prefs.GetInt("TotalStar");
    s.ended = w.Level()->isEnd;
    return s;
}

TEST(StuntDeterminismTest, TheSameRecordedRideEndsInTheSameState) {
    engine::LogCapture log;
    engine::InputRecording recording;
    EndState first;
    {
        StuntWorld w;
        first = Ride(w, "Stunt 2", &recording, nullptr);
    }
    // Through the file format, as --replay reads it.
    std::string error;
    const auto parsed = engine::ParseInputRecording(engine::FormatInputRecording(recording), error);
    ASSERT_TRUE(parsed) << error;
    EndState second;
    {
        StuntWorld w;
        second = Ride(w, "Stunt 2", nullptr, &*parsed);
    }
    EXPECT_GT(first.position.z, 150.0f) << "the ride went somewhere";
    EXPECT_GT(first.stars, 0);
    EXPECT_EQ(std::memcmp(&first.position, &second.position, sizeof first.position), 0);
    EXPECT_EQ(std::memcmp(&first.rotation, &second.rotation, sizeof first.rotation), 0);
    EXPECT_EQ(std::memcmp(&first.velocity, &second.velocity, sizeof first.velocity), 0);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.stars, second.stars);
    EXPECT_EQ(first.ended, second.ended);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

} // namespace
} // namespace lanefire::test
