// Branches of segments: the running length, track positions and evaluating a track position.

#include "game/track/track_branch.hpp"

#include "game/track/mark.hpp"
#include "tests/game/track/segment_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using game::Mark;
using game::TrackBranch;
using game::Vector3G;
using lanefire::test::NearG;
using lanefire::test::SegmentTest;
using lanefire::test::Straight;

// Straights of 10, 20 and 30 m end to end along +z, on a branch starting at 100.
class TrackBranchTest : public SegmentTest {
protected:
    // Members initialise in declaration order, and MakeAfter reads the end of the segment before
    // it, so a, b and c must stay declared in this order.
    Mark& a = MakeSegment(Straight(10));
    Mark& b = MakeAfter(a, Straight(20));
    Mark& c = MakeAfter(b, Straight(30));
    TrackBranch branch;

    TrackBranchTest() {
        branch.startLength = 100;
        // The order of adding sets each segment's index and its start, the sum of the lengths
        // before it: 0, 10, then 30.
        for (Mark* m : {&a, &b, &c})
            branch.AddToken(*m);
    }
};

TEST_F(TrackBranchTest, AddTokenLinksSegmentsAndRunsTheLength) {
    EXPECT_EQ(branch.Count(), 3);
    EXPECT_FLOAT_EQ(branch.Length(), 60.0f);
    const float starts[] = {0, 10, 30};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(branch[i]->TrackBranch(), &branch);
        EXPECT_EQ(branch[i]->TrackBranchIndex(), i);
        EXPECT_TRUE(branch[i]->IsTrackToken());
        EXPECT_FLOAT_EQ(branch.branchTokens[static_cast<std::size_t>(i)].startLength, starts[i]);
    }
    // An index past either end gives null rather than wrapping or clamping.
    EXPECT_EQ(branch[3], nullptr);
    EXPECT_EQ(branch[-1], nullptr);
}

TEST_F(TrackBranchTest, TrackPositionAddsTheScaledDistanceToTheBranchStart) {
    branch.SetLengthScale(2);
    EXPECT_FLOAT_EQ(branch.invLenScale, 0.5f);
    // The scale stretches the distance along the branch but not its start: half-way along b is 10
    // + 0.5 * 20 = 20 m, so 100 + 20 * 2 = 140.
    struct Case {
        const Mark* token;
        float longitudinal;
        float expected;
    } cases[] = {{&a, 0, 100}, {&a, 1, 120}, {&b, 0.5f, 140}, {&c, 1, 220}};
    for (const Case& k : cases)
        EXPECT_FLOAT_EQ(branch.GetTrackPosition(*k.token, k.longitudinal), k.expected);
}

TEST_F(TrackBranchTest, TrackPositionOfASegmentElsewhereIsRefused) {
    Mark& stranger = MakeSegment(Straight(10));
    // A refused segment yields the branch's own start, 100, and logs an error, so the result alone
    // looks like a valid position.
    EXPECT_FLOAT_EQ(branch.GetTrackPosition(stranger, 0.5f), 100.0f);
    TrackBranch other;
    other.AddToken(stranger); // index 0 here, but a's slot on `branch`
    EXPECT_FLOAT_EQ(branch.GetTrackPosition(stranger, 0.5f), 100.0f);
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(TrackBranchTest, EvaluateAtFindsTheSegmentHoldingAnOffset) {
    // Offsets count from the branch start of 100 and are divided by the scale: 150 at scale 2 is
    // 25 m along, which is 15 m into b. A trasversal of 1 is half the 8 m width, hence x = 4.
    struct Case {
        const char* name;
        float lenScale;
        float offset;
        float trasversal;
        const Mark* token;
        Vector3G pos;
    } cases[] = {
        {"branch start", 1, 100, 0, &a, {0, 0, 0}},
        {"inside the first", 1, 105, 1, &a, {4, 0, 5}},
        {"a segment start is the end of the one before", 1, 110, 0, &a, {0, 0, 10}},
        {"inside the second", 1, 125, -1, &b, {-4, 0, 25}},
        {"beyond the end: the last at 1", 1, 500, 0, &c, {0, 0, 60}},
        {"before the start: the first at 0", 1, 20, 0, &a, {0, 0, 0}},
        {"stretched branch", 2, 150, 0, &b, {0, 0, 25}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The rows share one branch, so each sets its own scale or it would inherit the last one.
        branch.SetLengthScale(k.lenScale);
        Vector3G pos, tang;
        EXPECT_EQ(branch.EvaluateAt(k.offset, k.trasversal, pos, tang), k.token);
        EXPECT_TRUE(NearG(pos, k.pos));
        EXPECT_TRUE(NearG(tang, Vector3G::forward));
    }
}

TEST_F(TrackBranchTest, EmptyBranchEvaluatesToNothing) {
    branch.Clear();
    EXPECT_EQ(branch.Count(), 0);
    EXPECT_EQ(branch.Length(), 0.0f);
    // The segments keep pointing at the branch they were on.
    EXPECT_EQ(a.TrackBranch(), &branch);

    // Non-zero values show that the call itself clears both outputs when it finds no segment.
    Vector3G pos{1, 2, 3}, tang{1, 2, 3};
    EXPECT_EQ(branch.EvaluateAt(100, 0, pos, tang), nullptr);
    EXPECT_EQ(pos, Vector3G::zero);
    EXPECT_EQ(tang, Vector3G::zero);
}

TEST_F(TrackBranchTest, ZeroLengthSegmentEvaluatesAtItsStart) {
    Mark& stub = MakeAfter(c, Straight(0));
    branch.AddToken(stub);
    Vector3G pos, tang;
    // Offset 200 lies beyond the 60 m of road, so the last segment is chosen. Dividing by its zero
    // length could give NaN, which NearG would reject.
    EXPECT_EQ(branch.EvaluateAt(200, 0, pos, tang), &stub);
    EXPECT_TRUE(NearG(pos, {0, 0, 60}));
}

TEST_F(TrackBranchTest, ZeroLengthScaleIsRefused) {
    // A scale other than 1 shows that the refused zero keeps the previous pair, 4 and 0.25,
    // instead of resetting it.
    branch.SetLengthScale(4);
    branch.SetLengthScale(0);
    EXPECT_FLOAT_EQ(branch.LengthScale(), 4.0f);
    EXPECT_FLOAT_EQ(branch.invLenScale, 0.25f);
    EXPECT_EQ(log.Errors().size(), 1u);
}

} // namespace
