#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"
#include "tests/game/track/track_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::EndlessBlock;
using game::EndlessObject;
using game::TrackBranch;
using lanefire::test::BlockKit;
using lanefire::test::TrackTest;

using BlockTest = TrackTest;

// A live instance of a prototype, as the track's pool makes them.
EndlessBlock& Instance(engine::Engine& engine, EndlessBlock& prototype) {
    return *engine.Copy(prototype.Object()).FindComponent<EndlessBlock>();
}

// ---------------------------------------------------------------------------------------
// AddToBranch: the road a block adds and where it ends.

struct AddCase {
    const char* name;
    std::function<EndlessBlock&(BlockKit&)> make;
    /// Segment names the running branch receives, in order.
    std::vector<std::string> running;
    /// First segment and length of each new branch, in order.
    std::vector<std::pair<std::string, float>> forks;
    /// End position per exit, for a running branch at 100 m holding 20 m already.
    std::vector<float> ends;
};

void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

class AddToBranch : public BlockTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddToBranch, ExtendsTheRunningBranchAndSplitsAtForks) {
    const AddCase& c = GetParam();
    EndlessBlock& block = Instance(engine, c.make(blocks));
    TrackBranch running;
    running.startLength = 100.0f;
    running.length = 20.0f; // another block's road before this one

    const std::vector<TrackBranch*>& forks = block.AddToBranch(running);

    std::vector<std::string> names;
    for (int i = 0; i < running.Count(); ++i)
        names.push_back(running[i]->Object().Name());
    EXPECT_EQ(names, c.running);
    ASSERT_EQ(forks.size(), c.forks.size());
    for (std::size_t k = 0; k < forks.size(); ++k) {
        ASSERT_GT(forks[k]->Count(), 0);
        EXPECT_EQ((*forks[k])[0]->Object().Name(), c.forks[k].first) << "branch " << k;
        EXPECT_FLOAT_EQ(forks[k]->length, c.forks[k].second) << "branch " << k;
        // Every new branch starts where the running one stops.
        EXPECT_FLOAT_EQ(forks[k]->startLength, running.startLength + running.length);
    }
    ASSERT_EQ(block.endTrackPositions.size(), c.ends.size());
    for (std::size_t e = 0; e < c.ends.size(); ++e)
        EXPECT_FLOAT_EQ(block.GetEndTrackPosition(static_cast<int>(e)), c.ends[e]) << "exit " << e;
    EXPECT_FLOAT_EQ(block.GetMaxEndTrackPosition(),
                    *std::max_element(c.ends.begin(), c.ends.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, AddToBranch,
    ::testing::Values(
        AddCase{"chain",
                [](BlockKit& k) -> EndlessBlock& { return k.Straight("S", 3, 10.0f); },
                {"Seg0", "Seg1", "Seg2"},
                {},
                {150.0f}},
        AddCase{"fork",
                [](BlockKit& k) -> EndlessBlock& { return k.Fork("F", 10.0f, 30.0f, 40.0f); },
                {"Stem"},
                {{"RoadA", 30.0f}, {"RoadB", 40.0f}},
                {160.0f, 170.0f}},
        // The segments list road B first: the branches come in that order, but each exit
        // still ends where its own road does.
        AddCase{"fork listing its roads out of exit order",
                [](BlockKit& k) -> EndlessBlock& {
                    return k.Fork("F", 10.0f, 30.0f, 40.0f, /*bFirst=*/true);
                },
                {"Stem"},
                {{"RoadB", 40.0f}, {"RoadA", 30.0f}},
                {160.0f, 170.0f}}),
    [](const auto& info) { return lanefire::test::ParamName(info.param.name); });

TEST_F(BlockTest, ARoadSplittingIntoMoreRoadsThanExitsKeepsOnlyTheExitsItHas) {
    // A fork's road B splits again: three roads leave a block with two exits.
    EndlessBlock& proto = blocks.Fork("F", 10.0f, 30.0f, 40.0f);
    engine::SceneObject& road = *proto.Object().GetTransform().Find("Road");
    auto& extra = engine.CreateObject("RoadC", &road, &blocks.Scene()).AddComponent<game::Mark>();
    extra.lengthOrRadius = 5.0f;
    game::Mark& roadB = *road.GetTransform().Find("RoadB")->FindComponent<game::Mark>();
    auto& roadB2 = engine.CreateObject("RoadB2", &road, &blocks.Scene()).AddComponent<game::Mark>();
    roadB2.lengthOrRadius = 7.0f;
    roadB.nextLinks = {&extra, &roadB2};

    EndlessBlock& block = Instance(engine, proto);
    TrackBranch running;
    const auto& forks = block.AddToBranch(running);

    // Depth first: A, B, then B's own two roads, which start after the stem and road B.
    ASSERT_EQ(forks.size(), 4u);
    EXPECT_EQ((*forks[2])[0]->Object().Name(), "RoadC");
    EXPECT_EQ((*forks[3])[0]->Object().Name(), "RoadB2");
    EXPECT_FLOAT_EQ(forks[3]->startLength, 50.0f);
    // The two exits still end where roads A and B do.
    EXPECT_EQ(block.endTrackPositions, (std::vector<float>{40.0f, 50.0f}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "4 roads leave it but it has 2 exits"), 1u);
}

// ---------------------------------------------------------------------------------------
// Difficulty.

struct DifficultyCase {
    const char* name;
    std::vector<EndlessBlock::Layer> layers;
    int min;
    int max;
    std::vector<std::pair<int, bool>> inRange;
};

void PrintTo(const DifficultyCase& c, std::ostream* os) {
    *os << c.name;
}

class Difficulty : public ::testing::TestWithParam<DifficultyCase> {};

TEST_P(Difficulty, RangesComeFromTheLayersAndRelaxLayersNeverCount) {
    const DifficultyCase& c = GetParam();
    EndlessBlock block;
    block.layers = c.layers;
    EXPECT_EQ(block.GetDifficultyMin(), c.min);
    EXPECT_EQ(block.GetDifficultyMax(), c.max);
    for (auto [difficulty, expected] : c.inRange)
        EXPECT_EQ(block.IsDifficultyInRange(difficulty), expected) << "difficulty " << difficulty;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, Difficulty,
    ::testing::Values(
        DifficultyCase{"none", {}, 0, 100, {{0, false}, {50, false}}},
        DifficultyCase{"only relax", {{"Relax", 0, 0, 100}}, 0, 100, {{50, false}}},
        DifficultyCase{
            "named with relax inside", {{"EasyRelaxed", 0, 0, 100}}, 0, 100, {{5, false}}},
        DifficultyCase{"two layers",
                       {{"Easy", 0, 10, 20}, {"Hard", 0, 40, 60}},
                       10,
                       60,
                       {{9, false}, {10, true}, {20, true}, {30, false}, {60, true}, {61, false}}},
        DifficultyCase{"relax beside a real layer",
                       {{"Relax", 0, 0, 100}, {"Mid", 0, 30, 50}},
                       0,
                       100,
                       {{10, false}, {40, true}}}),
    [](const auto& info) { return lanefire::test::ParamName(info.param.name); });

TEST(BlockLayers, LayerIndexOutsideTheListIsNeverInRange) {
    EndlessBlock block;
    block.layers = {{"Only", 0, 0, 100}};
    EXPECT_TRUE(block.IsDifficultyInRange(0, 50));
    EXPECT_FALSE(block.IsDifficultyInRange(1, 50));
    EXPECT_FALSE(block.IsDifficultyInRange(-1, 50));
}

// ---------------------------------------------------------------------------------------
// Objects shown by layer.

struct VisibilityCase {
    int mask;
    int activeLayer;
    bool shown;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) {
    *os << "mask " << c.mask << " layer " << c.activeLayer;
}

class ObjectVisibility : public BlockTest, public ::testing::WithParamInterface<VisibilityCase> {};

// Records what the object showed when each of its two notices came.
class MoveProbe : public engine::Behaviour {
public:
    std::vector<std::pair<std::string, bool>> seen;
    void Before() { seen.emplace_back("before", Renderer()); }
    void After() { seen.emplace_back("after", Renderer()); }
    bool Renderer() const { return Object().FindComponent<engine::MeshRenderer>()->Enabled(); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&MoveProbe::Before>("ObjectOnMoveBefore");
        b.Message<&MoveProbe::After>("ObjectOnMoveAfter");
    }
};

TEST_P(ObjectVisibility, RenderersAndCollidersFollowTheBlocksActiveLayer) {
    const VisibilityCase& c = GetParam();
    EndlessBlock& proto = blocks.Straight("S");
    blocks.AddObject(proto, c.mask, "Prop");
    EndlessBlock& block = Instance(engine, proto);
    engine::SceneObject& prop = *block.Object().GetTransform().Find("Prop");
    auto& probe = prop.AddComponent<MoveProbe>();
    auto* renderer = prop.FindComponent<engine::MeshRenderer>();
    auto* collider = prop.GetTransform().Find("Collider")->FindComponent<engine::BoxCollider>();
    // Start from the opposite so a missed switch shows.
    renderer->SetEnabled(!c.shown);
    collider->SetEnabled(!c.shown);
    block.activeLayer = c.activeLayer;

    block.Object().Broadcast("OnMove", engine::Receiver::Optional);

    EXPECT_EQ(renderer->Enabled(), c.shown);
    EXPECT_EQ(collider->Enabled(), c.shown);
    const std::vector<std::pair<std::string, bool>> expected{{"before", !c.shown},
                                                             {"after", c.shown}};
    EXPECT_EQ(probe.seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Masks, ObjectVisibility,
                         ::testing::Values(VisibilityCase{0, 0, false}, VisibilityCase{0, 3, false},
                                           VisibilityCase{-1, -1, false},
                                           VisibilityCase{-1, 0, true},
                                           VisibilityCase{-1, 31, true},
                                           VisibilityCase{0b10, 1, true},
                                           VisibilityCase{0b10, 0, false},
                                           // Layer numbers wrap at 32 bits.
                                           VisibilityCase{0b10, 33, true}));

TEST_F(BlockTest, PlacingClearsTheDeleteMarkAndRemovalForgetsTheExitsBranch) {
    EndlessBlock& block = Instance(engine, blocks.Straight("S"));
    game::BlocksBranch branch;
    block.toDelete = true;
    BlockKit::Link(block, 1).branch = &branch;

    block.Object().Broadcast("OnMove", engine::Receiver::Optional);
    EXPECT_FALSE(block.toDelete);
    EXPECT_EQ(BlockKit::Link(block, 1).branch, &branch);

    block.Object().Broadcast("OnPopFromTrack", engine::Receiver::Optional);
    EXPECT_EQ(BlockKit::Link(block, 1).branch, nullptr);
}

// ---------------------------------------------------------------------------------------
// Scenery variants.

struct SceneryCase {
    const char* name;
    std::optional<int> dayMode;
    std::array<bool, 3> expected; // Day, Night, Snow
};

void PrintTo(const SceneryCase& c, std::ostream* os) {
    *os << c.name;
}

class Scenery : public BlockTest, public ::testing::WithParamInterface<SceneryCase> {};

std::array<bool, 3> Variants(const EndlessBlock& block) {
    const engine::Transform& t = block.Object().GetTransform();
    return {t.Child(4).ActiveSelf(), t.Child(5).ActiveSelf(), t.Child(6).ActiveSelf()};
}

TEST_P(Scenery, DayModeShowsOneVariantOnCreationAndOnEveryEnable) {
    const SceneryCase& c = GetParam();
    EndlessBlock& proto = blocks.Straight("S");
    // The prototype's own pattern, which an unknown mode must keep.
    proto.Object().GetTransform().Child(4).SetActive(true);
    proto.Object().GetTransform().Child(5).SetActive(true);
    proto.Object().GetTransform().Child(6).SetActive(false);
    if (c.dayMode)
        prefs.SetInt("DayMode", *c.dayMode);

    EndlessBlock& block = Instance(engine, proto);
    EXPECT_EQ(Variants(block), c.expected);

    // The setting changes while the block waits in the pool: the next enable follows it.
    block.Object().SetActive(false);
    prefs.SetInt("DayMode", 2);
    block.Object().SetActive(true);
    EXPECT_EQ(Variants(block), (std::array<bool, 3>{false, false, true}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Scenery,
                         ::testing::Values(SceneryCase{"unset", std::nullopt, {false, true, false}},
                                           SceneryCase{"night", 0, {false, true, false}},
                                           SceneryCase{"day", 1, {true, false, false}},
                                           SceneryCase{"snow", 2, {false, false, true}},
                                           SceneryCase{"unknown", 3, {true, true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockTest, ABlockWithoutSceneryChildrenIsLeftAlone) {
    engine::SceneObject& root = engine.CreateObject("Bare", nullptr, &blocks.Scene());
    root.AddComponent<EndlessBlock>();
    for (int i = 0; i < 5; ++i)
        engine.CreateObject("Child", &root, &blocks.Scene());
    root.GetTransform().Child(4).SetActive(false);
    prefs.SetInt("DayMode", 1);

    engine::SceneObject& copy = engine.Copy(root);

    EXPECT_FALSE(copy.GetTransform().Child(4).ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "no scenery variants"), 1u);
}

} // namespace
