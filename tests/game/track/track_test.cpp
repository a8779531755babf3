// The fixed track: branch nodes assembled from linked segments, the track measured from its
// start point, and track positions evaluated through the branches a mask allows.

#include "game/track/track.hpp"

#include "engine/scene/scene_loader.hpp"
#include "game/game.hpp"
#include "game/track/branch_node.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"
#include "tests/game/track/segment_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using game::BranchNode;
using game::Mark;
using game::Track;
using game::TrackBranch;
using game::Vector3G;
using lanefire::test::NearG;
using lanefire::test::SegmentTest;
using lanefire::test::Straight;

class FixedTrackTest : public SegmentTest {
protected:
    game::LevelManager& level = MakeLevel();
    engine::SceneObject& trackObject = Make("Track", &level.Object());

    FixedTrackTest() { trackObject.SetActive(false); }

    Mark& Segment(float length, engine::Vector3 position) {
        Mark& m = MakeSegment(Straight(length), position, 0, &level.Object());
        IndexAsToken(m);
        return m;
    }

    /// A node under the (still inactive) track object, its fields set before its creation.
    BranchNode& Node(Mark& start, Mark& end, int mask) {
        engine::SceneObject& object = Make("Node", &trackObject);
        BranchNode& node = object.AddComponent<BranchNode>();
        node.startToken = &start;
        node.endToken = &end;
        node.mask = mask;
        return node;
    }

    /// Brings the track to life (its nodes assemble), indexes the segments and builds it
    /// with one start point at `start`.
    Track& Build(engine::Vector3 start) {
        engine::SceneObject& startPoint = Make("Start", &level.Object());
        startPoint.GetTransform().SetPosition(start);
        Track& track = trackObject.AddComponent<Track>();
        track.startTransforms.emplace_back(&startPoint);
        trackObject.SetActive(true);
        level.Initialize();
        track.Build();
        return track;
    }
};

// A 20 m start that forks into a 30 m way (mask 1) and a 15 m way (mask 2, off to the side),
// which join again into a 10 m finish.
class ForkTrackTest : public FixedTrackTest {
protected:
    Mark& s0 = Segment(20, {0, 0, 0});
    Mark& a = Segment(30, {0, 0, 20});
    Mark& b = Segment(15, {50, 0, 20});
    Mark& j = Segment(10, {0, 0, 50});
    BranchNode& start = Node(s0, s0, -1);
    BranchNode& wayA = Node(a, a, 1);
    BranchNode& wayB = Node(b, b, 2);
    BranchNode& finish = Node(j, j, -1);

    ForkTrackTest() {
        Link(s0, a);
        Link(s0, b);
        Link(a, j);
        Link(b, j);
    }
};

TEST_F(ForkTrackTest, BuildStretchesTheShortWayAndLaysBranchesEndToEnd) {
    Track& track = Build({0, 0, 5});

    EXPECT_EQ(track.GetRootBranch(), start.Branch());
    EXPECT_EQ(track.startTokens.front().Get(), &s0);
    EXPECT_FLOAT_EQ(track.GetStartOffset(), 5.0f);
    EXPECT_EQ(track.GetNodeFromBranch(wayB.Branch()), &wayB);

    EXPECT_FLOAT_EQ(wayA.Branch()->startLength, 20.0f);
    EXPECT_FLOAT_EQ(wayB.Branch()->startLength, 20.0f);
    EXPECT_FLOAT_EQ(wayA.Branch()->LengthScale(), 1.0f);
    EXPECT_FLOAT_EQ(wayB.Branch()->LengthScale(), 2.0f);
    // The finish starts where both ways end, however the walk reached it.
    EXPECT_FLOAT_EQ(finish.Branch()->startLength, 50.0f);
    EXPECT_FLOAT_EQ(track.Length(), 60.0f);

    EXPECT_EQ(log.Count(engine::LogLevel::Info, "startOffsets[0] = 5"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Track length: 60"), 1u);
    ExpectNoErrors();
}

TEST_F(ForkTrackTest, NodesLinkThroughTheirEndSegments) {
    Build({0, 0, 5});
    auto nodes = [](const std::vector<engine::Ref<BranchNode>>& links) {
        std::vector<const BranchNode*> out;
        for (const auto& l : links)
            out.push_back(l.Get());
        return out;
    };
    EXPECT_EQ(nodes(start.NextLinks()), (std::vector<const BranchNode*>{&wayA, &wayB}));
    EXPECT_TRUE(start.PrevLinks().empty());
    EXPECT_EQ(nodes(finish.PrevLinks()), (std::vector<const BranchNode*>{&wayA, &wayB}));
    EXPECT_EQ(nodes(wayB.NextLinks()), (std::vector<const BranchNode*>{&finish}));
    EXPECT_TRUE(finish.NoThrough());
    EXPECT_FALSE(start.NoThrough());
    EXPECT_FALSE(start.Loop());
    EXPECT_EQ(wayB.Branch()->mask, 2);
}

TEST_F(ForkTrackTest, EvaluateAtFollowsTheBranchesTheMaskAllows) {
    Track& track = Build({0, 0, 5});
    struct Case {
        const char* name;
        float trackPos;
        int mask;
        const Mark* token;
        Vector3G pos;
    } cases[] = {
        {"at the start point", 0, -1, &s0, {0, 0, 5}},
        {"on the long way", 25, 1, &a, {0, 0, 30}},
        {"on the stretched way, halfway", 30, 2, &b, {50, 0, 27.5f}},
        {"on the finish through the long way", 50, 1, &j, {0, 0, 55}},
        {"past the end wraps to the start", 60, -1, &s0, {0, 0, 5}},
        {"before the start wraps to the finish", -10, -1, &j, {0, 0, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3G pos, tang;
        EXPECT_EQ(track.EvaluateAt(track.GetRootBranch(), c.trackPos, 0, c.mask, pos, tang),
                  c.token);
        EXPECT_TRUE(NearG(pos, c.pos));
    }

    // No branch the mask allows holds the position.
    Vector3G pos{1, 1, 1}, tang{1, 1, 1};
    EXPECT_EQ(track.EvaluateAt(track.GetRootBranch(), 25, 0, 4, pos, tang), nullptr);
    EXPECT_EQ(pos, Vector3G::zero);
    EXPECT_EQ(tang, Vector3G::zero);
}

TEST_F(FixedTrackTest, ALoopClosesOnItself) {
    Mark& first = Segment(40, {0, 0, 0});
    Mark& second = Segment(60, {0, 0, 40});
    Link(first, second);
    Link(second, first);
    BranchNode& ring = Node(first, second, -1);
    Track& track = Build({0, 0, 10});

    EXPECT_TRUE(ring.Loop());
    EXPECT_FALSE(ring.NoThrough());
    EXPECT_EQ(ring.Branch()->Count(), 2);
    EXPECT_FLOAT_EQ(track.Length(), 100.0f);
    Vector3G pos, tang;
    EXPECT_EQ(track.EvaluateAt(track.GetRootBranch(), 95, 0, -1, pos, tang), &first);
    EXPECT_TRUE(NearG(pos, {0, 0, 5}));
    ExpectNoErrors();
}

TEST_F(FixedTrackTest, StartPointOffTheRoadIsReported) {
    Mark& only = Segment(40, {0, 0, 0});
    Node(only, only, -1);
    Track& track = Build({300, 0, 300});
    EXPECT_EQ(track.GetRootBranch(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "start point 0 lies on no segment"), 1u);
    Vector3G pos, tang;
    EXPECT_EQ(track.EvaluateAt(track.GetRootBranch(), 0, 0, -1, pos, tang), nullptr);
}

TEST_F(FixedTrackTest, NodeWhoseSegmentsNeverReachTheEndSaysSo) {
    Mark& first = Segment(40, {0, 0, 0});
    Mark& elsewhere = Segment(40, {100, 0, 0});
    Node(first, elsewhere, -1);
    trackObject.SetActive(true);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "never reach"), 1u);
}

using TrackSceneTest = SegmentTest;

TEST_F(TrackSceneTest, AFixedTrackLoadsFromASceneFile) {
    // A straight, a left curve and a right curve linked in a ring: every field a scene sets.
    constexpr const char* kScene = R"({"objects": [
      {"name": "Level", "components": [{"type": "LevelManager",
         "worldBoundsMin": [-500, -50, -500], "worldBoundsMax": [500, 50, 500]}],
       "children": [
        {"name": "Straight", "id": "s", "components": [
           {"type": "Mark", "markType": "Rect", "lengthOrRadius": 30, "width": 8,
            "nextLinks": [{"ref": "#l"}], "prevLinks": [{"ref": "#r"}]},
           {"type": "LevelObject", "category": "tokens", "layersMask": -1}]},
        {"name": "Left", "id": "l", "position": [0, 0, 30], "components": [
           {"type": "Mark", "markType": "Curve", "lengthOrRadius": 20, "width": 8,
            "arcAngle": 90, "curveDir": 1, "prevLinks": [{"ref": "#s"}],
            "nextLinks": [{"ref": "#r"}]},
           {"type": "LevelObject", "category": "tokens", "layersMask": -1}]},
        {"name": "Right", "id": "r", "position": [-20, 0, 50], "rotation": [0, -90, 0],
         "components": [
           {"type": "Mark", "markType": "Curve", "lengthOrRadius": 20, "width": 8,
            "arcAngle": 45, "curveDir": -1, "prevLinks": [{"ref": "#l"}],
            "nextLinks": [{"ref": "#s"}]},
           {"type": "LevelObject", "category": "tokens", "layersMask": -1}]},
        {"name": "Start", "id": "start", "position": [0, 0, 10]},
        {"name": "Track", "components": [{"type": "Track", "startTransforms": [{"ref": "#start"}]}],
         "children": [
          {"name": "Main", "components": [{"type": "BranchNode", "mask": 5,
             "startToken": {"ref": "#s"}, "endToken": {"ref": "#r"}}]}]}
       ]}
    ]})";
    game::RegisterComponents();
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), kScene, "fixed-track", nullptr));
    ExpectNoErrors();
    auto* level = engine.FindComponent<game::LevelManager>();
    auto* track = engine.FindComponent<Track>();
    auto* node = engine.FindComponent<BranchNode>();
    ASSERT_TRUE(level && track && node);
    level->Initialize();
    track->Build();

    EXPECT_EQ(node->Branch()->Count(), 3);
    EXPECT_EQ(node->Branch()->mask, 5);
    EXPECT_TRUE(node->Loop());
    const float length = 30 + 10 * std::numbers::pi_v<float> + 5 * std::numbers::pi_v<float>;
    EXPECT_NEAR(track->Length(), length, 1e-3f);
    EXPECT_FLOAT_EQ(track->GetStartOffset(), 10.0f);
    // Halfway round the left curve.
    Vector3G pos, tang;
    const Mark* at = track->EvaluateAt(track->GetRootBranch(), 20 + 5 * std::numbers::pi_v<float>,
                                       0, 1, pos, tang);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->Object().Name(), "Left");
    EXPECT_TRUE(NearG(pos, {-20 + 20 * std::sqrt(0.5f), 0, 30 + 20 * std::sqrt(0.5f)}));
    ExpectNoErrors();
}

} // namespace
