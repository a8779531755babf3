// The token search: which segments lie under a world point, found by walking the segment
// graph from a start segment, a branch or the spatial index.

#include "game/track/mark_manager.hpp"

#include "game/track/level_manager.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"
#include "tests/game/track/segment_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::Mark;
using game::MarkManager;
using game::TrackBranch;
using game::Vector3G;
using lanefire::test::Curve;
using lanefire::test::NearG;
using lanefire::test::SegmentTest;
using lanefire::test::Straight;

class MarkManagerTest : public SegmentTest {
protected:
    MarkManager& manager = *MarkManager::Instance();

    static std::vector<const Mark*> Tokens(const std::vector<MarkManager::TokenHit>& hits) {
        std::vector<const Mark*> out;
        for (const auto& hit : hits)
            out.push_back(hit.token.Get());
        return out;
    }
};

TEST_F(MarkManagerTest, HitCarriesTheSegmentCoordinatesAndItsRoadPoint) {
    Mark& road = MakeSegment(Straight(10, 8));
    MarkManager::TokenHit hit;
    ASSERT_TRUE(manager.GetToken({3, 7, 5}, &road, hit));
    EXPECT_EQ(hit.token.Get(), &road);
    EXPECT_NEAR(hit.longitudinal, 0.5f, 1e-5f);
    EXPECT_NEAR(hit.trasversal, 0.75f, 1e-5f);
    // The road point under it, on the surface.
    EXPECT_TRUE(NearG(hit.position, {3, 0, 5}));
    EXPECT_TRUE(NearG(hit.tangent, Vector3G::forward));
}

TEST_F(MarkManagerTest, TwoSegmentsInACycleAreEachTestedOnce) {
    // Two segments on the same stretch of road, each the other's successor and predecessor.
    Mark& a = MakeSegment(Straight(10));
    Mark& b = MakeSegment(Straight(10));
    Link(a, b);
    Link(b, a);
    EXPECT_EQ(Tokens(manager.GetTokens({0, 0, 5}, &a)), (std::vector<const Mark*>{&a, &b}));
    EXPECT_EQ(Tokens(manager.GetTokens({0, 0, 5}, &b)), (std::vector<const Mark*>{&b, &a}));
}

TEST_F(MarkManagerTest, WalkIsBreadthFirstWithNextLinksBeforePrevLinks) {
    // start -> x -> z, start -> y, p -> start; y, z and p all lie under the point, x does not.
    Mark& start = MakeSegment(Straight(10), {0, 0, -100});
    Mark& x = MakeSegment(Straight(10), {50, 0, 0});
    Mark& y = MakeSegment(Straight(10));
    Mark& z = MakeSegment(Straight(10));
    Mark& p = MakeSegment(Straight(10));
    Link(start, x);
    Link(start, y);
    Link(x, z);
    Link(p, start);
    const Vector3G point{0, 0, 5};
    EXPECT_EQ(Tokens(manager.GetTokens(point, &start)), (std::vector<const Mark*>{&y, &p, &z}));

    MarkManager::TokenHit hit;
    ASSERT_TRUE(manager.GetToken(point, &start, hit));
    EXPECT_EQ(hit.token.Get(), &y);
    EXPECT_EQ(manager.GetTokens(point, &start, nullptr, true, -1).size(), 1u);
}

TEST_F(MarkManagerTest, BranchAndMaskRestrictTheHits) {
    Mark& free = MakeSegment(Straight(10));
    Mark& one = MakeSegment(Straight(10));
    Mark& two = MakeSegment(Straight(10));
    Link(free, one);
    Link(one, two);
    TrackBranch branchOne, branchTwo;
    branchOne.mask = 1;
    branchTwo.mask = 2;
    branchOne.AddToken(one);
    branchTwo.AddToken(two);
    const Vector3G point{0, 0, 5};

    struct Case {
        const char* name;
        Mark* startToken;
        const TrackBranch* branch;
        int mask;
        std::vector<const Mark*> hits;
    } cases[] = {
        {"every mask", &free, nullptr, -1, {&free, &one, &two}},
        {"mask 2: segments on no branch still count", &free, nullptr, 2, {&free, &two}},
        {"mask 4", &free, nullptr, 4, {&free}},
        {"one branch only", &free, &branchTwo, -1, {&two}},
        {"a branch alone starts at its first segment", nullptr, &branchOne, -1, {&one}},
        {"a branch whose mask is excluded", nullptr, &branchOne, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tokens(manager.GetTokens(point, c.startToken, c.branch, false, c.mask)), c.hits);
    }
}

TEST_F(MarkManagerTest, ToleranceWidensTheSegmentRange) {
    Mark& road = MakeSegment(Straight(10, 8));
    manager.longitudinalExt = 0.1f;
    manager.trasversalExt = 0.25f;
    struct Case {
        Vector3G point;
        bool hit;
    } cases[] = {
        {{0, 0, 10.5f}, true},  {{0, 0, 11.5f}, false}, {{0, 0, -0.5f}, true},
        {{0, 0, -1.5f}, false}, {{4.9f, 0, 5}, true},   {{-5.1f, 0, 5}, false},
    };
    for (const Case& c : cases) {
        MarkManager::TokenHit hit;
        EXPECT_EQ(manager.GetToken(c.point, &road, hit), c.hit) << c.point.ToString();
    }
}

TEST_F(MarkManagerTest, NoIndexAndNoStartMeansNoHit) {
    MakeSegment(Straight(10));
    MarkManager::TokenHit hit;
    hit.token = &MakeSegment(Straight(10));
    hit.longitudinal = 3;
    EXPECT_FALSE(manager.GetToken({0, 0, 5}, hit));
    EXPECT_FALSE(hit.token);
    EXPECT_EQ(hit.longitudinal, 0.0f);
    EXPECT_TRUE(manager.GetTokens({0, 0, 5}).empty());
}

// A level with a chain of segments in the spatial index, away from the origin.
class MarkManagerIndexTest : public MarkManagerTest {
protected:
    game::LevelManager& level = MakeLevel();
    Mark& first = MakeSegment(Straight(20), {100, 0, 100}, 0, &level.Object());
    Mark& bend = MakeAfter(first, Curve(30, 90, -1), &level.Object());
    Mark& last = MakeAfter(bend, Straight(20), &level.Object());

    MarkManagerIndexTest() {
        for (Mark* m : {&first, &bend, &last})
            IndexAsToken(*m);
        level.Initialize();
    }
};

TEST_F(MarkManagerIndexTest, FirstSegmentComesFromTheIndex) {
    // On the ground the index finds the segment under the point; above it, any segment,
    // and the walk finds the right one.
    Vector3G onLast, tang;
    last.TokenToWorld(0.5f, 0.5f, onLast, tang);
    for (float height : {0.0f, 1.5f}) {
        SCOPED_TRACE(height);
        MarkManager::TokenHit hit;
        ASSERT_TRUE(manager.GetToken(onLast + Vector3G(0, height, 0), hit));
        EXPECT_EQ(hit.token.Get(), &last);
        EXPECT_NEAR(hit.longitudinal, 0.5f, 1e-4f);
        EXPECT_NEAR(hit.trasversal, 0.5f, 1e-4f);
    }
    MarkManager::TokenHit miss;
    EXPECT_FALSE(manager.GetToken({-500, 0, -500}, miss));
}

TEST_F(MarkManagerIndexTest, TokensAreTheSegmentsPresentAtCreation) {
    game::MarkManager& fresh = Make("Marks").AddComponent<MarkManager>();
    std::vector<const Mark*> tokens;
    for (const auto& t : fresh.Tokens())
        tokens.push_back(t.Get());
    EXPECT_EQ(tokens, (std::vector<const Mark*>{&first, &bend, &last}));
}

} // namespace
