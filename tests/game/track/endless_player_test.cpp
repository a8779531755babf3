// The track follower on small hand-built roads along +z: where a car stands at the start of a
// run, walking several segments and blocks in one frame, taking a fork, waiting where the
// road runs out or was destroyed, the run's messages, and the difficulty steps.

#include "game/track/endless_player.hpp"

#include "engine/render/camera.hpp"
#include "game/game.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::BlockNode;
using game::BlocksBranch;
using game::TrackBranch;

/// Writes down the follower's messages as "message:active block" (or just the message).
class FollowerEars : public engine::Behaviour {
public:
    game::EndlessPlayer* follower = nullptr;
    std::vector<std::string> heard;

    void OnStartRunning() { Note("OnStartRunning"); }
    void OnBlockChanged() { Note("OnBlockChanged"); }
    void OnBranchChanged() { Note("OnBranchChanged"); }
    void OnEndRunning() { Note("OnEndRunning"); }

    std::vector<std::string> Heard(std::string_view message) const {
        std::vector<std::string> out;
        for (const std::string& h : heard)
            if (h.starts_with(message))
                out.push_back(h);
        return out;
    }

    static void Describe(engine::TypeBuilder& b) {
        b.Message<&FollowerEars::OnStartRunning>("OnStartRunning");
        b.Message<&FollowerEars::OnBlockChanged>("OnBlockChanged");
        b.Message<&FollowerEars::OnBranchChanged>("OnBranchChanged");
        b.Message<&FollowerEars::OnEndRunning>("OnEndRunning");
    }

private:
    void Note(const char* message) {
        std::string line = message;
        if (follower && follower->ActiveBlock() && follower->ActiveBlock()->block)
            line += ":" + follower->ActiveBlock()->block->Name();
        heard.push_back(line);
    }
};

/// Leaves every fork through its second exit.
class SecondExitFollower : public game::EndlessPlayer {
public:
    bool SelectBranch(BlockNode*, int linkIndex) override { return linkIndex == 2; }
};

/// Straight 10 m wide road pieces laid along +z; the test owns the road structure the
/// track would own.
class FollowerTest : public lanefire::test::EngineTest {
protected:
    std::vector<std::unique_ptr<TrackBranch>> trackBranches;
    std::vector<std::unique_ptr<BlocksBranch>> branches;
    std::vector<std::unique_ptr<BlockNode>> nodes;
    engine::SceneObject* car = nullptr;
    game::EndlessPlayer* follower = nullptr;
    FollowerEars* carEars = nullptr;
    FollowerEars* cameraEars = nullptr;

    FollowerTest() {
        game::Setup(engine);
        auto& camera = Make("Camera");
        camera.SetTag(engine::Camera::kMainCameraTag);
        camera.AddComponent<engine::Camera>();
        cameraEars = &camera.AddComponent<FollowerEars>();
    }

    template <class Follower = game::EndlessPlayer>
    void MakeCar(float z) {
        car = &Make("Player");
        car->GetTransform().SetPosition({0, 0, z});
        follower = &car->AddComponent<Follower>();
        carEars = &car->AddComponent<FollowerEars>();
        carEars->follower = follower;
        cameraEars->follower = follower;
    }

    BlocksBranch& NewBranch(float startLength, BlocksBranch* parent = nullptr) {
        trackBranches.push_back(std::make_unique<TrackBranch>());
        trackBranches.back()->startLength = startLength;
        branches.push_back(std::make_unique<BlocksBranch>());
        BlocksBranch& b = *branches.back();
        b.trackBranch = trackBranches.back().get();
        b.prev = parent;
        return b;
    }

    /// A straight segment of `length` metres starting at z under `block`, appended to `to`.
    game::Mark& AddSegment(engine::SceneObject& block, float z, float length, TrackBranch& to) {
        auto& o = Make(block.Name() + "." + std::to_string(to.Count()), &block);
        o.GetTransform().SetPosition({0, 0, z});
        auto& mark = o.AddComponent<game::Mark>();
        mark.lengthOrRadius = length;
        mark.RefreshMatrices();
        to.AddToken(mark);
        return mark;
    }

    /// A block at z whose segments (lengths in order) extend `branch`; it has an entry and
    /// `exits` exit links. Appended after the branch's tail.
    BlockNode& AddBlock(const std::string& name, BlocksBranch& branch, float z,
                        const std::vector<float>& lengths, int exits = 1) {
        auto& o = Make(name);
        o.GetTransform().SetPosition({0, 0, z});
        auto& block = o.AddComponent<game::EndlessBlock>();
        for (int i = 0; i <= exits; ++i)
            block.links.push_back(&Make(name + ".link" + std::to_string(i), &o)
                                       .AddComponent<game::EndlessBlockLink>());
        float at = z;
        for (float length : lengths) {
            game::Mark& mark = AddSegment(o, at, length, *branch.trackBranch);
            if (!block.firstToken)
                block.firstToken = &mark;
            at += length;
        }
        nodes.push_back(std::make_unique<BlockNode>());
        BlockNode& node = *nodes.back();
        node.block = &o;
        node.component = &block;
        node.prev = branch.tail;
        if (branch.tail)
            branch.tail->next = &node;
        else
            branch.head = &node;
        branch.tail = &node;
        return node;
    }

    /// Root branch: block A (two 10 m segments from z 0), B (three of 10 m from z 20), C (one
    /// of 20 m from z 50). The track position is the car's z.
    BlocksBranch& StraightRoad() {
        BlocksBranch& root = NewBranch(0.0f);
        AddBlock("A", root, 0.0f, {10, 10});
        AddBlock("B", root, 20.0f, {10, 10, 10});
        AddBlock("C", root, 50.0f, {20});
        return root;
    }

    void MoveCarTo(float z) { car->GetTransform().SetPosition({0, 0, z}); }
};

struct StartCase {
    const char* name;
    float carZ;
    int lastTokenIndex;
    float meters;
    std::vector<std::string> blocks; // "OnBlockChanged" on the car, in order
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowerStartTest : public FollowerTest, public ::testing::WithParamInterface<StartCase> {};

// The first frame of a run finds the segment under the car wherever it stands: before the
// road (negative coordinate, metres held at 0 while the session distance goes negative), on
// the first segment, or blocks ahead, walking each segment once and entering each block once.
TEST_P(FollowerStartTest, TheFirstFrameFindsTheSegmentUnderTheCar) {
    const StartCase& c = GetParam();
    BlocksBranch& road = StraightRoad();
    MakeCar(c.carZ);
    follower->StartRunning(&road);
    Step();
    EXPECT_EQ(follower->LastTokenIndex(), c.lastTokenIndex);
    EXPECT_NEAR(follower->TrackPos(), c.carZ, 1e-4f);
    EXPECT_NEAR(follower->SessionMeters(), c.carZ, 1e-4f);
    EXPECT_NEAR(follower->Meters(), c.meters, 1e-4f);
    EXPECT_EQ(carEars->Heard("OnBlockChanged"), c.blocks);
    ASSERT_NE(follower->ActiveBlock(), nullptr);
    EXPECT_EQ(follower->BlockWorld().position().z,
              follower->ActiveBlock()->block->GetTransform().Position().z);
    EXPECT_NEAR(follower->tokenPos.z, c.carZ, 1e-4f);
    EXPECT_NEAR(follower->TokenTangent().z, 1.0f, 1e-6f);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FollowerStartTest,
    ::testing::Values(
        StartCase{"BehindTheStart", -5.0f, 0, 0.0f, {"OnBlockChanged:A"}},
        StartCase{"OnTheFirstSegment", 3.0f, 0, 3.0f, {"OnBlockChanged:A"}},
        StartCase{"InTheSecondBlock", 25.0f, 2, 25.0f, {"OnBlockChanged:A", "OnBlockChanged:B"}},
        StartCase{"ThreeBlocksInOneFrame",
                  61.0f,
                  5,
                  61.0f,
                  {"OnBlockChanged:A", "OnBlockChanged:B", "OnBlockChanged:C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowerTest, BehindTheStartTheCoordinateOnTheFirstSegmentIsNegative) {
    BlocksBranch& road = StraightRoad();
    MakeCar(-5.0f);
    follower->StartRunning(&road);
    EXPECT_FLOAT_EQ(follower->TokenLongitudinal(), -0.5f); // before any frame: from StartRunning
    Step();
    EXPECT_FLOAT_EQ(follower->TokenLongitudinal(), -0.5f);
    EXPECT_EQ(follower->lastToken.Get(), (*road.trackBranch)[0]);
}

struct ForkCase {
    const char* name;
    bool secondExit;
    float metresPerFrame; // 0: the whole way in one frame
    std::string exitName;
};
void PrintTo(const ForkCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowerForkTest : public FollowerTest, public ::testing::WithParamInterface<ForkCase> {};

// A: 0-20 m. Fork block F from z 20: one segment before the fork on the root branch, then one
// 10 m segment per exit (starting both exit branches), each followed by its own block (G
// behind exit 1, H behind exit 2) from z 40.
TEST_P(FollowerForkTest, AtTheEndOfAForkTheChosenExitsBranchIsFollowed) {
    const ForkCase& c = GetParam();
    BlocksBranch& trunk = NewBranch(0.0f);
    AddBlock("A", trunk, 0.0f, {10, 10});
    BlockNode& fork = AddBlock("F", trunk, 20.0f, {10}, 2);
    BlocksBranch& exit1 = NewBranch(30.0f, &trunk);
    BlocksBranch& exit2 = NewBranch(30.0f, &trunk);
    trunk.links = {&exit1, &exit2};
    engine::SceneObject& forkObject = *fork.block;
    AddSegment(forkObject, 30.0f, 10.0f, *exit1.trackBranch).Object().SetName("F.exit1");
    AddSegment(forkObject, 30.0f, 10.0f, *exit2.trackBranch).Object().SetName("F.exit2");
    fork.component->links[1]->branch = &exit1;
    fork.component->links[2]->branch = &exit2;
    BlockNode& g = AddBlock("G", exit1, 40.0f, {10});
    BlockNode& h = AddBlock("H", exit2, 40.0f, {10});

    if (c.secondExit)
        MakeCar<SecondExitFollower>(5.0f);
    else
        MakeCar(5.0f);
    follower->StartRunning(&trunk);
    Step();
    if (c.metresPerFrame > 0.0f) {
        for (float z = 5.0f; z < 45.0f; z += c.metresPerFrame) {
            MoveCarTo(z);
            Step();
        }
    }
    MoveCarTo(45.0f);
    Step();

    BlocksBranch& taken = c.secondExit ? exit2 : exit1;
    BlockNode& behind = c.secondExit ? h : g;
    EXPECT_EQ(follower->ActiveBranch(), &taken);
    EXPECT_EQ(follower->ActiveBlock(), &behind);
    EXPECT_EQ(follower->LastTokenIndex(), 1);
    EXPECT_NEAR(follower->TrackPos(), 45.0f, 1e-4f);
    EXPECT_EQ(carEars->Heard("OnBranchChanged").size(), 1u);
    // The fork block stays the active block until the car reaches the new branch's own block.
    const std::string last = "OnBlockChanged:" + behind.block->Name();
    EXPECT_EQ(carEars->Heard("OnBlockChanged"),
              (std::vector<std::string>{"OnBlockChanged:A", "OnBlockChanged:F", last}));
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Choosed link #" +
                                                    std::string(c.secondExit ? "1" : "0") +
                                                    ", Token " + c.exitName),
              1u);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Forks, FollowerForkTest,
    ::testing::Values(ForkCase{"FirstExitInOneFrame", false, 0.0f, "F.exit1"},
                      ForkCase{"FirstExitMetreByMetre", false, 1.0f, "F.exit1"},
                      ForkCase{"SecondExitWhenTheFirstIsRefused", true, 3.0f, "F.exit2"}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Spoil {
    NotStreamedYet,      // A's one exit has no branch: the track has not placed more road
    ForkWithoutBranches, // A forks, but the track has not made the exit branches yet
    BlockAheadDestroyed, // the block after A was placed, then destroyed with its segments
};

struct DeadEndCase {
    const char* name;
    Spoil spoil;
    bool roadComesBack; // a block placed later lets the follower go on
};
void PrintTo(const DeadEndCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowerDeadEndTest : public FollowerTest,
                            public ::testing::WithParamInterface<DeadEndCase> {};

// Where the road ahead is missing the follower neither spins nor crashes: it stays on the last
// segment it can measure (the car's coordinate on it goes past 1, the track position keeps
// growing) and carries on once there is road again.
TEST_P(FollowerDeadEndTest, TheWalkWaitsWhereTheRoadAheadIsMissing) {
    const DeadEndCase& c = GetParam();
    BlocksBranch& road = NewBranch(0.0f);
    BlockNode& a =
        AddBlock("A", road, 0.0f, {10, 10}, c.spoil == Spoil::ForkWithoutBranches ? 2 : 1);
    if (c.spoil == Spoil::BlockAheadDestroyed)
        engine.Destroy(*AddBlock("Gone", road, 20.0f, {10}).block);
    MakeCar(15.0f);
    follower->StartRunning(&road);
    Step();
    MoveCarTo(35.0f);
    Step(3);
    EXPECT_EQ(follower->LastTokenIndex(), 1);
    EXPECT_EQ(follower->ActiveBlock(), &a);
    EXPECT_NEAR(follower->TrackPos(), 35.0f, 1e-4f);
    EXPECT_GT(follower->TokenLongitudinal(), 1.0f);
    EXPECT_TRUE(carEars->Heard("OnBranchChanged").empty());
    EXPECT_EQ(follower->ActiveBranch(), &road);
    ExpectNoErrors();
    if (!c.roadComesBack)
        return;

    // The track places the next block at last: the follower reaches it on the next frame.
    AddBlock("Late", road, 20.0f, {10, 10});
    MoveCarTo(36.0f);
    Step();
    EXPECT_EQ(follower->LastTokenIndex(), 3);
    EXPECT_NEAR(follower->TrackPos(), 36.0f, 1e-4f);
    EXPECT_EQ(carEars->Heard("OnBlockChanged").back(), "OnBlockChanged:Late");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FollowerDeadEndTest,
    ::testing::Values(DeadEndCase{"NotStreamedYet", Spoil::NotStreamedYet, true},
                      DeadEndCase{"ForkWithoutBranches", Spoil::ForkWithoutBranches, true},
                      DeadEndCase{"BlockAheadDestroyed", Spoil::BlockAheadDestroyed, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowerTest, ADestroyedCurrentSegmentFreezesTheFollowerWithoutACrash) {
    BlocksBranch& road = StraightRoad();
    MakeCar(15.0f);
    follower->StartRunning(&road);
    Step();
    engine.Destroy((*road.trackBranch)[1]->Object());
    MoveCarTo(18.0f);
    Step(2);
    EXPECT_EQ(follower->LastTokenIndex(), 1);
    EXPECT_NEAR(follower->TrackPos(), 15.0f, 1e-4f); // the last value it could measure
    ExpectNoErrors();
}

// The run's life: StartRunning tells the car and the camera (start, then block), the
// distance counts from OnTutorialEnd and stops on OnDie while the following goes on, and
// EndRunning tells both, clears the run and switches the car off.
TEST_F(FollowerTest, ARunStartsCountsAndEndsWithItsMessages) {
    BlocksBranch& road = StraightRoad();
    MakeCar(5.0f);
    follower->StartRunning(nullptr); // no road yet: idle, and no error
    Step();
    EXPECT_EQ(follower->ActiveBranch(), nullptr);
    EXPECT_TRUE(carEars->heard.empty());

    follower->StartRunning(&road);
    const std::vector<std::string> started{"OnStartRunning:A", "OnBlockChanged:A"};
    EXPECT_EQ(carEars->heard, started);
    EXPECT_EQ(cameraEars->heard, started);

    MoveCarTo(12.0f);
    Step();
    follower->Object().Send("OnTutorialEnd");
    MoveCarTo(30.0f);
    Step();
    EXPECT_NEAR(follower->StartTrackPos(), 12.0f, 1e-4f);
    EXPECT_NEAR(follower->SessionMeters(), 18.0f, 1e-4f);
    EXPECT_NEAR(follower->Meters(), 18.0f, 1e-4f);

    follower->Object().Send("OnDie");
    MoveCarTo(55.0f);
    Step();
    EXPECT_TRUE(follower->IsDied());
    EXPECT_NEAR(follower->TrackPos(), 55.0f, 1e-4f);
    EXPECT_NEAR(follower->SessionMeters(), 18.0f, 1e-4f);

    carEars->heard.clear();
    cameraEars->heard.clear();
    follower->EndRunning();
    EXPECT_EQ(carEars->Heard("OnEndRunning").size(), 1u);
    EXPECT_EQ(cameraEars->Heard("OnEndRunning").size(), 1u);
    EXPECT_FALSE(car->ActiveSelf());
    EXPECT_EQ(follower->ActiveBranch(), nullptr);
    EXPECT_EQ(follower->ActiveBlock(), nullptr);
    EXPECT_EQ(follower->LastTokenIndex(), 0);
    EXPECT_EQ(follower->TrackPos(), 0.0f);
    EXPECT_EQ(follower->StartTrackPos(), 0.0f);
    EXPECT_EQ(follower->SessionMeters(), 0.0f);

    // A new run on the same car starts afresh, alive.
    follower->StartRunning(&road);
    EXPECT_TRUE(car->ActiveSelf());
    EXPECT_FALSE(follower->IsDied());
    MoveCarTo(8.0f);
    Step();
    EXPECT_NEAR(follower->SessionMeters(), 8.0f, 1e-4f);
    ExpectNoErrors();
}

TEST(EndlessPlayerDifficulty, OneStepEveryTwentyMetresHalvesToEvenCappedAt100) {
    struct Case {
        float metres;
        int difficulty;
    };
    const Case cases[] = {{0, 0},     {10, 0},     {11, 1},     {30, 2},   {50, 2}, {70, 4},
                          {1989, 99}, {1990, 100}, {1e6f, 100}, {-30, -2}, {-10, 0}};
    for (const Case& c : cases) {
        game::EndlessPlayer follower;
        follower.sessionMeters = c.metres;
        EXPECT_EQ(follower.GetDifficultyValue(), c.difficulty) << c.metres << " m";
    }
}

} // namespace
