/*
 * Drives an endless road track through a real scene and checks what it places, chooses and
 * releases. A test builds prototype blocks, sets their exit lists, layers, frequency and cache
 * size, and then has MakeTrack number them and fill the instance pool. That order matters because
 * the track works with instances made from the prototypes at set-up. OnStartGame then lays the
 * first two blocks when the set has some, and the road grows either by direct PushBlock calls,
 * which isolate one decision, or by Step, which runs whole frames with a follower. Parameterised
 * suites hold their rules as tables, so a new rule is usually a new row.
 */
#include "engine/render/environment.hpp"
#include "engine/render/renderer.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/mark.hpp"
#include "game/track/track_branch.hpp"
#include "tests/game/track/track_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using game::BlocksBranch;
using game::EndlessBlock;
using game::EndlessTrack;
using game::OpenBranch;
using lanefire::test::BlockKit;
using lanefire::test::RoadDriver;
using lanefire::test::TrackSet;
using lanefire::test::TrackTest;
using TrackID = EndlessTrack::TrackID;
using Frequency = EndlessBlock::Frequency;
using CacheSize = EndlessBlock::CacheSize;

using lanefire::test::ParamName;

// World position of a block's entry or exit. Joints are compared through this, since two links of
// different blocks share no parent and their local positions would not be comparable.
engine::Vector3 WorldOf(const game::EndlessBlockLink& link) {
    return link.Object().GetTransform().Position();
}

// Compares per axis with an absolute tolerance of a thousandth, because the positions come out of
// chained float transforms and exact equality would fail on rounding.
void ExpectNear(const engine::Vector3& a, const engine::Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// ---------------------------------------------------------------------------------------
// Set-up.

TEST_F(TrackTest, SetUpNumbersTheBlocksAndFillsThePoolByFrequencyAndCacheSize) {
    // Three blocks with three different frequencies and cache sizes, so that a mix-up between
    // blocks, or between the two settings, changes at least one of the counts checked below.
    EndlessBlock& a = blocks.Straight("A");
    a.frequency = Frequency::Lowest;
    a.cacheSize = CacheSize::Small;
    EndlessBlock& b = blocks.Straight("B");
    b.frequency = Frequency::Highest;
    b.cacheSize = CacheSize::Big;
    EndlessBlock& c = blocks.Straight("C");
    c.frequency = Frequency::Medium;
    c.cacheSize = CacheSize::Medium;
    EndlessBlock& open = blocks.Straight("Open");
    EndlessBlock& close = blocks.Straight("Close");

    EndlessTrack& track = MakeTrack(
        {{TrackID::WORLD_CHUNK_1, {&a, &b}, &open, &close}, {TrackID::WORLD_CHUNK_2, {&c}}});

    // Ids run on across the sets in list order: set 0 holds 0 and 1, and set 1 continues with 2.
    // The opening and closing blocks take no id from this sequence.
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(c.id, 2);
    ASSERT_EQ(track.ambientsBlockListIndexes.size(), 2u);
    // Both bounds are inclusive, so a set with a single block has equal bounds, as set 1 has with
    // 2 and 2.
    EXPECT_EQ(track.ambientsBlockListIndexes[0].minIndex, 0);
    EXPECT_EQ(track.ambientsBlockListIndexes[0].maxIndex, 1);
    EXPECT_EQ(track.ambientsBlockListIndexes[1].minIndex, 2);
    EXPECT_EQ(track.ambientsBlockListIndexes[1].maxIndex, 2);
    EXPECT_EQ(track.blocksData[2].ambient, static_cast<int>(TrackID::WORLD_CHUNK_2));

    // Frequency is stored as repetition: a block's id stands in the list once for Lowest, five
    // times for Medium and nine times for Highest, so a more frequent block comes up more often
    // without any weighting at draw time.
    const std::list<int>& lru = track.blockIdsLRU;
    EXPECT_EQ(std::count(lru.begin(), lru.end(), 0), 1);
    EXPECT_EQ(std::count(lru.begin(), lru.end(), 1), 9);
    EXPECT_EQ(std::count(lru.begin(), lru.end(), 2), 5);

    // Pool sizes by id: Small gives A one instance, Big gives B three and Medium gives C two.
    const std::vector<std::size_t> instances{1, 3, 2};
    for (std::size_t id = 0; id < 3; ++id) {
        // An assertion that stops the test, with the id in its message, since a wrong size makes
        // the checks on the instances pointless.
        ASSERT_EQ(track.blocksCache[id].size(), instances[id]) << "block " << id;
        for (const auto& instance : track.blocksCache[id]) {
            EXPECT_EQ(instance->id, static_cast<int>(id));
            EXPECT_FALSE(instance->used);
            EXPECT_FALSE(instance->Object().ActiveSelf());
        }
    }
    // These two stop the test on failure because the opening instance is dereferenced just below.
    // Slots are kept per set, so set 1, which has no opening block, holds an empty reference at
    // index 1.
    ASSERT_TRUE(track.firstAmbientBlocksCache[0]);
    ASSERT_TRUE(track.lastAmbientBlocksCache[0]);
    EXPECT_FALSE(track.firstAmbientBlocksCache[1]);
    EXPECT_FALSE(track.firstAmbientBlocksCache[0]->Object().ActiveSelf());
    // The six pooled instances (1 + 3 + 2) plus one opening and one closing instance make 8.
    EXPECT_EQ(track.InstanceCount(), 8u);
}

TEST_F(TrackTest, AnEmptyFirstSlotTakesTheCoresDefaultBlock) {
    EndlessBlock& fallback = blocks.Straight("Default");
    auto config = std::make_shared<game::Configurations>();
    game::Configurations::WorldInfo world;
    world.trackInfo = game::Configurations::FillDefaultValues(); // one set, one empty slot
    config->worldInfo.push_back(world);
    // The configuration is reached through a static instance, so it has to be in place before the
    // track is set up, and it is reset at the end of the test so that later tests in the same
    // process do not inherit it.
    game::Configurations::SetInstance(config);
    auto& core = Make("Core").AddComponent<game::GameCore>();
    core.defaultEndlessBlock = &fallback;

    EndlessTrack& track = MakeTrack({});

    ASSERT_EQ(track.blocks.size(), 1u);
    EXPECT_EQ(track.blocks[0].Get(), &fallback);
    EXPECT_EQ(track.blocksCache[0].size(), 1u);
    game::Configurations::SetInstance(nullptr);
}

// Setting the track up puts the world's one-colour sky material over the road as a
// gradient (and the ambient light follows it).
TEST_F(TrackTest, TheWorldsSkyMaterialBecomesTheSkyOverItsRoad) {
    // The renderer has to exist before the track is set up, since the sky and ambient light are
    // written into its settings. The ambient colour is read first, to have something to compare
    // the change with.
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateNull(engine);
    const engine::Color ambientBefore = renderer->Settings().ambientColor;
    EndlessBlock& fallback = blocks.Straight("Default");
    auto dusk = std::make_shared<engine::Material>();
    dusk->shader = "Skybox";
    // No colour channel is at 0 or 1, which leaves room on both sides for the strict comparisons
    // below: a channel already at 1 could not get lighter at the horizon if colours are held to
    // that range.
    dusk->color = {0.95f, 0.55f, 0.35f, 1.0f};
    auto config = std::make_shared<game::Configurations>();
    game::Configurations::WorldInfo world;
    world.trackInfo = game::Configurations::FillDefaultValues();
    world.skyboxMat = dusk;
    config->worldInfo.push_back(world);
    game::Configurations::SetInstance(config);
    Make("Core").AddComponent<game::GameCore>().defaultEndlessBlock = &fallback;

    MakeTrack({});

    const engine::Sky& sky = renderer->Settings().sky;
    EXPECT_EQ(sky.topColor, dusk->color);
    // Walks the three colour channels through pointers to members. The material's own colour stays
    // at the top, the horizon must be lighter and the bottom darker in each channel; alpha is left
    // out.
    for (float engine::Color::*channel :
         {&engine::Color::r, &engine::Color::g, &engine::Color::b}) {
        EXPECT_GT(sky.horizonColor.*channel, sky.topColor.*channel);
        EXPECT_LT(sky.bottomColor.*channel, sky.topColor.*channel);
    }
    EXPECT_NE(renderer->Settings().ambientColor, ambientBefore);
    game::Configurations::SetInstance(nullptr);
}

// Set-up reports the empty set once and carries on. The run then still creates its first branch,
// but every push finds nothing to place and is skipped with a logged error, so the branch's head
// stays null and code reading it has to allow for that.
TEST_F(TrackTest, AnEmptySetIsReportedAndARunOnItPlacesNothing) {
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {}}});
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "track set WORLD_CHUNK_1 has no blocks"), 1u);

    track.OnStartGame();
    Step(3);

    ASSERT_NE(track.FirstBranch(), nullptr);
    EXPECT_EQ(track.FirstBranch()->head, nullptr);
    EXPECT_GE(log.Count(engine::LogLevel::Error, "skipping this push"), 2u);
}

// ---------------------------------------------------------------------------------------
// Placing blocks.

TEST_F(TrackTest, BlocksWithOneExitChainOnOneBranchEachEntryOnThePreviousExit) {
    // Blocks of different lengths and one bend, so that an entry matches the previous exit only if
    // the real link positions are used and not a fixed spacing.
    EndlessBlock& a = blocks.Straight("A", 2, 25.0f);
    EndlessBlock& b = blocks.Bend("B", 40.0f, 30.0f, 1.0f);
    EndlessBlock& c = blocks.Straight("C", 1, 40.0f);
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a, &b, &c}}});
    track.OnStartGame();
    for (int i = 0; i < 10; ++i)
        track.PushBlock(0, track.openBranches[0].lastBlockLinkIndex);

    // A block with one exit continues the branch it stands on. Twelve blocks therefore leave a
    // single branch, a single open end and no links to further branches.
    ASSERT_EQ(track.branches.size(), 1u);
    ASSERT_EQ(track.openBranches.size(), 1u);
    const BlocksBranch* branch = track.FirstBranch();
    EXPECT_TRUE(branch->links.empty());
    int count = 0;
    float length = 0.0f;
    // Walks the doubly linked list from the head. In a block, links[0] is the entry and links[1]
    // the first exit.
    for (const game::BlockNode* n = branch->head; n; n = n->next, ++count) {
        const EndlessBlock& block = *n->component;
        // Blocks are moved to meet the road but not turned: the rotation stays identity even
        // behind the bend.
        EXPECT_EQ(n->transform()->Rotation(), engine::Quaternion::Identity());
        if (n->prev) {
            const EndlessBlock& prev = *n->prev->component;
            ExpectNear(WorldOf(*block.links[0]), WorldOf(*prev.links[1]));
            EXPECT_EQ(n->prev->next, n);
        }
        // End positions are measured along the whole road, not within the block, so the value left
        // after the last pass is the branch's total length.
        length = block.GetEndTrackPosition(0);
    }
    // OnStartGame lays two blocks and the loop adds ten.
    EXPECT_EQ(count, 12);
    EXPECT_FLOAT_EQ(branch->trackBranch->length, length);
    EXPECT_EQ(track.openBranches[0].lastBlock, branch->tail->component.Get());
}

TEST_F(TrackTest, AForkOpensOneBranchPerExitMatchedByItsFirstSegment) {
    // Two segments of 25 m put the fork's entry at 50 m, which the track positions below are built
    // on.
    EndlessBlock& open = blocks.Straight("Open", 2, 25.0f);
    // Its segments list road B first, so branch #0 is exit 1's.
    EndlessBlock& fork = blocks.Fork("Fork", 10.0f, 30.0f, 40.0f, /*bFirst=*/true);
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&fork}, &open}});

    track.OnStartGame(); // the opening block, then the fork

    ASSERT_EQ(track.branches.size(), 3u);
    const BlocksBranch* root = track.branches[0];
    ASSERT_EQ(root->links.size(), 2u);
    // The root's links are ordered by the block's exits, not by the order in which its segments
    // list the branches. Exit A is therefore at index 0 although its branch is number 1 in the log
    // lines.
    const BlocksBranch* exitA = root->links[0];
    const BlocksBranch* exitB = root->links[1];
    EXPECT_EQ((*exitA->trackBranch)[0]->Object().Name(), "RoadA");
    EXPECT_EQ((*exitB->trackBranch)[0]->Object().Name(), "RoadB");
    EXPECT_EQ(exitA->prev, root);
    EXPECT_EQ(exitB->prev, root);
    // Placing a fork creates the exit branches with their lane segments at once, but no block
    // belongs to them until something is pushed behind that exit.
    EXPECT_EQ(exitA->head, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Link #1 got branch #0"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Link #0 got branch #1"), 1u);

    const EndlessBlock& placed = *root->tail->component;
    // Exit numbers count from 0 while the block's links begin with the entry, so exit e is links[e
    // + 1].
    EXPECT_EQ(placed.links[1]->branch, exitA);
    EXPECT_EQ(placed.links[2]->branch, exitB);
    EXPECT_FLOAT_EQ(placed.GetEndTrackPosition(0), 90.0f); // 50 + stem 10 + road A 30
    // The same sum for the other road: 50 + stem 10 + road B 40.
    EXPECT_FLOAT_EQ(placed.GetEndTrackPosition(1), 100.0f);
    // An exit's branch starts where the stem ends, at 50 + 10, not at the end of the fork block.
    EXPECT_FLOAT_EQ(exitA->trackBranch->startLength, 60.0f);

    // The fork's own open end is gone; each exit has one, continuing through its exit.
    ASSERT_EQ(track.openBranches.size(), 2u);
    // Both open ends name the same last block and differ in the exit index, which also serves as
    // the index into the root's links.
    for (const OpenBranch& ob : track.openBranches) {
        EXPECT_EQ(ob.lastBlock, &placed);
        EXPECT_EQ(root->links[static_cast<std::size_t>(ob.lastBlockLinkIndex)], ob.branch);
    }

    // The first block behind exit B starts at exit B.
    const int b = track.FindOpenBranchIndex(exitB);
    track.PushBlock(b, track.openBranches[static_cast<std::size_t>(b)].lastBlockLinkIndex);
    ASSERT_NE(exitB->head, nullptr);
    ExpectNear(WorldOf(*exitB->head->component->links[0]), WorldOf(*placed.links[2]));
}

TEST_F(TrackTest, ABranchThatLeavesThroughNoExitIsSkipped) {
    EndlessBlock& open = blocks.Straight("Open");
    EndlessBlock& fork = blocks.Fork("Fork");
    // The token ties an exit to the segment its road begins with. Without it the branch cannot be
    // matched to an exit.
    BlockKit::Link(fork, 2).firstBranchToken = nullptr; // exit B does not say where it starts
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&fork}, &open}});

    track.OnStartGame();

    const BlocksBranch* root = track.branches[0];
    // The list keeps one slot per exit and leaves the unmatched one null, so exit indexes stay
    // valid. Anything that walks the links has to test for null.
    ASSERT_EQ(root->links.size(), 2u);
    EXPECT_NE(root->links[0], nullptr);
    EXPECT_EQ(root->links[1], nullptr);
    EXPECT_EQ(track.openBranches.size(), 1u);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Error, "branch #1 of block \"Fork\" leaves through no exit"),
        1u);
}

// What each exit of a fork starts with, whatever the set's opening and closing blocks are
// doing at the time: the opening block free again once the car has left it behind, a
// closing block waiting after an ambience change.
struct ExitCase {
    const char* name;
    bool openingBehind;
    bool ambienceChanged;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints a
// parameter; otherwise it would dump the bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class ForkExits : public TrackTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ForkExits, EveryExitStartsWithABlockItsListsAllow) {
    const ExitCase& c = GetParam();
    EndlessBlock& open = blocks.Straight("Open");
    EndlessBlock& close = blocks.Straight("Close");
    EndlessBlock& fork = blocks.Fork("Fork");
    EndlessBlock& after = blocks.Straight("After");
    // The white lists force one road: Open must be followed by Fork, and both exits of Fork by
    // After. Any other block behind an exit means that its lists were bypassed.
    BlockKit::Link(open, 1).whiteList = {&fork};
    BlockKit::Link(fork, 1).whiteList = {&after};
    BlockKit::Link(fork, 2).whiteList = {&after};
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&fork, &after}, &open, &close}});
    track.OnStartGame();
    const BlocksBranch* root = track.FirstBranch();
    ASSERT_EQ(Names(root), (std::vector<std::string>{"Open", "Fork"}));
    ASSERT_EQ(root->links.size(), 2u);
    if (c.openingBehind) {
        // Releases the head of the root branch, which is the opening block. Its instance becomes
        // available again, so a choice that looked merely for a free opening block would wrongly
        // put it behind an exit.
        track.PopBlock(track.FirstBranch()); // the car is past it: back in the cache, free
        ASSERT_FALSE(track.firstAmbientBlocksCache[0]->used);
    }
    if (c.ambienceChanged)
        track.ChangeAmbient(TrackID::WORLD_CHUNK_1); // the same set: its lists still hold

    // The exits grow as a frame grows them, the last open end first.
    for (int i = static_cast<int>(track.openBranches.size()) - 1; i >= 0; --i)
        track.PushBlock(i, track.openBranches[static_cast<std::size_t>(i)].lastBlockLinkIndex);

    // Both exits must hold After and nothing else. A waiting closing block may not take the place
    // either, because it is not on the exits' white lists.
    for (std::size_t e = 0; e < root->links.size(); ++e)
        EXPECT_EQ(Names(root->links[e]), std::vector<std::string>{"After"}) << "exit " << e;
    if (c.ambienceChanged) {
        // The change is not lost: the closing block is the next one on the road.
        const BlocksBranch* grownFirst = track.openBranches.back().branch;
        // The last open end was grown first. It now ends in After, whose single exit has index 0
        // and no lists, so the waiting closing block fits here.
        track.PushBlock(static_cast<int>(track.openBranches.size()) - 1, 0);
        EXPECT_EQ(Names(grownFirst), (std::vector<std::string>{"After", "Close"}));
    }
}

// The four combinations of the two flags. The names contain spaces, which GoogleTest does not
// accept in test names, so ParamName converts them.
INSTANTIATE_TEST_SUITE_P(Transitions, ForkExits,
                         ::testing::Values(ExitCase{"opening block on the road", false, false},
                                           ExitCase{"opening block behind the car", true, false},
                                           ExitCase{"closing block waiting", false, true},
                                           ExitCase{"opening behind and closing waiting", true,
                                                    true}),
                         [](const auto& info) { return ParamName(info.param.name); });

// ---------------------------------------------------------------------------------------
// Block choice.

TEST_F(TrackTest, WithFewerCandidatesThanSlotsTheLeastRecentlyUsedWinsMostDraws) {
    EndlessBlock& x = blocks.Straight("X");
    EndlessBlock& y = blocks.Straight("Y");
    x.frequency = y.frequency = Frequency::Lowest; // one list entry each
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&x, &y}}});
    // Five slots for two list entries, so a draw can point past the end of the candidates.
    track.randomSetSize = 5;

    // With the five draws equally likely, four of them land on the front entry, so about 400 of
    // 500 are expected. The bounds of 350 and 450 lie more than five standard deviations (about 9
    // each) away, which keeps the test steady without a fixed seed.
    constexpr int kDraws = 500;
    int front = 0;
    for (int i = 0; i < kDraws; ++i) {
        // Has to be read before the draw, since the draw itself reorders the list.
        const int lru = track.blockIdsLRU.front();
        const int id = track.GetRandomBlockId(0, 0);
        front += id == lru;
        // The drawn entry goes to the back.
        EXPECT_EQ(track.blockIdsLRU.back(), id);
    }
    // Slot 1 only for a draw of 1; 0, 2, 3 and 4 all land on slot 0.
    EXPECT_GT(front, kDraws * 7 / 10);
    EXPECT_LT(front, kDraws * 9 / 10);
}

// One row of the choice table. The names refer to three plain blocks L, W and Z, and the white and
// black lists go on the exit of L, the block that the road is taken to end with.
struct ListCase {
    const char* name;
    std::vector<const char*> white;
    std::vector<const char*> black;
    /// Layers every block gets; empty keeps the fixture's all-difficulty layer.
    std::vector<EndlessBlock::Layer> layers;
    std::set<std::string> allowed;
    // Part of the log line expected when a rule had to be dropped to find a block. Null means that
    // the choice must succeed without dropping one.
    const char* line;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockChoice : public TrackTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(BlockChoice, TheExitsListsAndTheDifficultyDecideWhatMayFollow) {
    const ListCase& c = GetParam();
    std::map<std::string, EndlessBlock*> byName{
        {"L", &blocks.Straight("L")}, {"W", &blocks.Straight("W")}, {"Z", &blocks.Straight("Z")}};
    // The lists and layers are filled in on the prototypes before MakeTrack, because the block at
    // the open end is an instance made from them.
    game::EndlessBlockLink& exit = BlockKit::Link(*byName["L"], 1);
    for (const char* n : c.white)
        exit.whiteList.emplace_back(byName[n]);
    for (const char* n : c.black)
        exit.blackList.emplace_back(byName[n]);
    if (!c.layers.empty())
        for (auto& [name, block] : byName)
            block->layers = c.layers;
    EndlessTrack& track =
        MakeTrack({{TrackID::WORLD_CHUNK_1, {byName["L"], byName["W"], byName["Z"]}}});
    EndlessBlock* last = track.blocksCache[static_cast<std::size_t>(byName["L"]->id)][0].Get();
    // A hand-made open end without a branch: the choice needs just the last block and its exit
    // index, here exit 0 of L, which is the link the lists were put on.
    track.openBranches.push_back(OpenBranch{nullptr, last, 0});

    // Sixty draws collected as a set. Comparing for equality checks both sides: no forbidden block
    // turns up, and each allowed one does.
    std::set<std::string> drawn;
    for (int i = 0; i < 60; ++i)
        drawn.insert(
            track.blocks[static_cast<std::size_t>(track.GetRandomBlockId(0, 0))]->Object().Name());

    EXPECT_EQ(drawn, c.allowed);
    // For rows without an expected line this looks for the general wording instead, so an
    // unexpected relaxation fails the test even when the drawn blocks happen to be right.
    const std::size_t relaxed =
        log.Count(engine::LogLevel::Info, c.line ? c.line : "no block fits");
    if (c.line) {
        EXPECT_GT(relaxed, 0u);
    } else {
        EXPECT_EQ(relaxed, 0u);
    }
}

// A white list decides alone when present, so W is allowed although it is also black listed. The
// last two rows leave no candidate at all; the choice then gives up the rule in question and says
// so, rather than leaving the road without a block.
INSTANTIATE_TEST_SUITE_P(
    Lists, BlockChoice,
    ::testing::Values(ListCase{"no lists", {}, {}, {}, {"L", "W", "Z"}, nullptr},
                      ListCase{"black list", {}, {"W", "Z"}, {}, {"L"}, nullptr},
                      ListCase{"white list", {"W", "Z"}, {}, {}, {"W", "Z"}, nullptr},
                      ListCase{"white list beats black list", {"W"}, {"W"}, {}, {"W"}, nullptr},
                      ListCase{"everything black listed",
                               {},
                               {"L", "W", "Z"},
                               {},
                               {"L", "W", "Z"},
                               "ignoring the exit's lists"},
                      // Difficulty 0 with no follower: no layer admits it.
                      ListCase{"nothing in range",
                               {},
                               {},
                               {{"Hard", 0.0f, 50, 60}},
                               {"L", "W", "Z"},
                               "ignoring the difficulty"}),
    [](const auto& info) { return ParamName(info.param.name); });

// ---------------------------------------------------------------------------------------
// Layers chosen at placement.

struct LayerCase {
    const char* name;
    std::vector<EndlessBlock::Layer> layers;
    bool relax;
    // Indexes into the layers that placement may pick; -1 stands for no layer.
    std::set<int> allowed;
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerChoice : public TrackTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerChoice, PlacementPicksALayerForTheDifficultyOrTheRelaxLayer) {
    const LayerCase& c = GetParam();
    EndlessBlock& proto = blocks.Straight("A");
    proto.layers = c.layers;
    blocks.AddObject(proto, -1, "Everywhere");
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&proto}}});
    // One instance is placed again and again without being released, which is enough here because
    // just its chosen layer is looked at.
    EndlessBlock& block = *track.GetFreeBlock(0, true);

    std::set<int> chosen;
    for (int i = 0; i < 40; ++i) {
        // Set anew in each round because placing a block takes its length off the remaining relax
        // stretch. A negative value means that the mode is off.
        track.relaxRailsLength = c.relax ? 1000.0f : -1.0f;
        // A fresh open end and branch per round make every placement start as on an empty road,
        // with difficulty 0 as there is no follower.
        OpenBranch ob;
        game::TrackBranch branch;
        track.PlaceBlock(ob, branch, nullptr, block.Object());
        chosen.insert(block.activeLayer);
    }

    EXPECT_EQ(chosen, c.allowed);
    // An object for every layer shows unless no layer was chosen.
    const auto* renderer =
        block.Object().GetTransform().Find("Everywhere")->FindComponent<engine::MeshRenderer>();
    // Reads the state left by the last placement: with -1 the object is hidden even though it
    // belongs to all layers.
    EXPECT_EQ(renderer->Enabled(), block.activeLayer >= 0);
}

// Outside relax mode a relax layer is skipped even when its range fits, so index 1 wins over index
// 0. In relax mode the name need just contain the word, as MyRelax shows, and without such a layer
// the result is -1 although Easy covers difficulty 0. When neither 50 to 60 nor 70 to 80 contains
// 0, either layer may come up.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerChoice,
    ::testing::Values(
        LayerCase{"no layers", {}, false, {-1}},
        LayerCase{"no layers in relax mode", {}, true, {-1}},
        LayerCase{"in range", {{"Hard", 0.0f, 50, 60}, {"Easy", 0.0f, 0, 10}}, false, {1}},
        LayerCase{"relax layer passed over",
                  {{"Relax", 0.0f, 0, 100}, {"Easy", 0.0f, 0, 10}},
                  false,
                  {1}},
        LayerCase{"none in range takes the random start",
                  {{"Hard", 0.0f, 50, 60}, {"Harder", 0.0f, 70, 80}},
                  false,
                  {0, 1}},
        LayerCase{"relax mode", {{"Easy", 0.0f, 0, 10}, {"MyRelax", 0.0f, 0, 100}}, true, {1}},
        LayerCase{"relax mode without a relax layer", {{"Easy", 0.0f, 0, 10}}, true, {-1}}),
    [](const auto& info) { return ParamName(info.param.name); });

TEST_F(TrackTest, RelaxModeLastsForItsLengthOfRoad) {
    EndlessBlock& a = blocks.Straight("A", 2, 25.0f);
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a}}});
    track.OnStartGame(); // two blocks of 50 m before relax mode starts
    track.relaxRailsLength = 70.0f;

    track.PushBlock(0, 0);
    // 70 m less one block of 50 m.
    EXPECT_FLOAT_EQ(track.relaxRailsLength, 20.0f);
    track.PushBlock(0, 0);
    // The second block is still laid in full though 20 m were left. The remainder of -30 is stored
    // as -1, the value for no stretch.
    EXPECT_FLOAT_EQ(track.relaxRailsLength, -1.0f); // used up: the mode ends
}

// ---------------------------------------------------------------------------------------
// Ambience changes.

struct AmbienceCase {
    const char* name;
    bool newSetOpens;
    bool oldSetCloses;
    // The names on the road from the start, including the two blocks laid before the change.
    std::vector<std::string> road;
};

void PrintTo(const AmbienceCase& c, std::ostream* os) {
    *os << c.name;
}

class AmbienceChange : public TrackTest, public ::testing::WithParamInterface<AmbienceCase> {};

TEST_P(AmbienceChange, TheOldSetClosesThenTheNewOneOpensThenOnlyItsBlocksFollow) {
    const AmbienceCase& c = GetParam();
    EndlessBlock& a1 = blocks.Straight("A1");
    EndlessBlock& open1 = blocks.Straight("Open1");
    EndlessBlock& close1 = blocks.Straight("Close1");
    EndlessBlock& a2 = blocks.Straight("A2");
    EndlessBlock& open2 = blocks.Straight("Open2");
    EndlessTrack& track =
        MakeTrack({{TrackID::WORLD_CHUNK_1, {&a1}, &open1, c.oldSetCloses ? &close1 : nullptr},
                   {TrackID::WORLD_CHUNK_2, {&a2}, c.newSetOpens ? &open2 : nullptr}});
    // Lays Open1 and A1. The change is asked for after that, so the four pushes that follow show
    // the whole transition.
    track.OnStartGame();

    track.ChangeAmbient(TrackID::WORLD_CHUNK_2);
    for (int i = 0; i < 4; ++i)
        track.PushBlock(0, 0);

    EXPECT_EQ(Names(track.FirstBranch()), c.road);
    // This is the index of the current set, not the ambience value passed to ChangeAmbient.
    EXPECT_EQ(track.worldBlockID, 1);
}

// A set without an opening or closing block costs no push: the next step of the transition moves
// up at once. With both present the pushes give Close1, Open2, A2, A2; with neither they give four
// times A2.
INSTANTIATE_TEST_SUITE_P(
    Sets, AmbienceChange,
    ::testing::Values(
        AmbienceCase{
            "closing and opening", true, true, {"Open1", "A1", "Close1", "Open2", "A2", "A2"}},
        AmbienceCase{"no opening block", false, true, {"Open1", "A1", "Close1", "A2", "A2", "A2"}},
        AmbienceCase{"no closing block", true, false, {"Open1", "A1", "Open2", "A2", "A2", "A2"}},
        AmbienceCase{"neither", false, false, {"Open1", "A1", "A2", "A2", "A2", "A2"}}),
    [](const auto& info) { return ParamName(info.param.name); });

TEST_F(TrackTest, AmbienceValuesMapOntoSets) {
    EndlessBlock& a = blocks.Straight("A");
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a}},
                                     {TrackID::WORLD_CHUNK_2, {&a}},
                                     {TrackID::WORLD_CHUNK_3, {&a}},
                                     {TrackID::WORLD_CHUNK_4, {&a}}});
    // Pairs of ambience value and expected set. With four sets, values 0 to 3 name them directly,
    // 4 and 5 give the first two again and 6 has none. 12, 15, 17 and 18 give the same results as
    // 0, 3, 5 and 6. -1 as a result means no set.
    const std::vector<std::pair<int, int>> cases{{0, 0},  {3, 3},  {4, 0},  {5, 1},   {6, -1},
                                                 {12, 0}, {15, 3}, {17, 1}, {18, -1}, {-1, -1}};
    for (auto [value, set] : cases)
        EXPECT_EQ(track.AmbientSetIndex(static_cast<TrackID>(value)), set) << "ambience " << value;
}

TEST_F(TrackTest, AnAmbienceWithoutASetKeepsTheCurrentOneAndStartsNoTransition) {
    EndlessBlock& a1 = blocks.Straight("A1");
    EndlessBlock& close1 = blocks.Straight("Close1");
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a1}, nullptr, &close1}});
    track.OnStartGame();

    // The request is refused as a whole: the closing block of the current set must not appear
    // either, or the road would close a set that then simply goes on.
    track.ChangeAmbient(TrackID::WORLD_CHUNK_2); // no second set
    track.PushBlock(0, 0);

    EXPECT_EQ(track.worldBlockID, 0);
    EXPECT_EQ(Names(track.FirstBranch()), (std::vector<std::string>{"A1", "A1", "A1"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "ambience 1 has no track set; keeping set 0"), 1u);
}

TEST_F(TrackTest, TheEndOfARunReleasesEveryBlockAndDropsAPendingTransition) {
    EndlessBlock& a1 = blocks.Straight("A1");
    EndlessBlock& open1 = blocks.Straight("Open1");
    EndlessBlock& close1 = blocks.Straight("Close1");
    EndlessBlock& a2 = blocks.Straight("A2");
    EndlessBlock& open2 = blocks.Straight("Open2");
    game::EndlessPlayer& follower = MakeFollower();
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a1}, &open1, &close1},
                                     {TrackID::WORLD_CHUNK_2, {&a2}, &open2}});
    track.OnStartGame();
    track.ChangeAmbient(TrackID::WORLD_CHUNK_2);
    // Stops the transition halfway, so that the end of the run has both a used closing block and a
    // pending opening block to clean up.
    track.PushBlock(0, 0); // the closing block; the opening one is still to come

    track.OnGameover();

    EXPECT_FALSE(track.gameStarted);
    // The follower must drop its branch along with the track, since the branches are gone after
    // this call.
    EXPECT_EQ(follower.activeBranch, nullptr);
    EXPECT_TRUE(track.branches.empty());
    EXPECT_EQ(track.worldBlockID, 0);
    EXPECT_FALSE(track.spawnFirstAmbientBlock);
    EXPECT_FALSE(track.firstblock);
    for (const auto& list : track.blocksCache)
        for (const auto& instance : list) {
            EXPECT_FALSE(instance->used);
            EXPECT_FALSE(instance->Object().ActiveSelf());
        }
    for (const auto* cache : {&track.firstAmbientBlocksCache, &track.lastAmbientBlocksCache})
        for (const auto& instance : *cache) {
            // A set without such a block has an empty slot, as the second set has here for its
            // closing block.
            if (instance) {
                EXPECT_FALSE(instance->used);
            }
        }

    // The next run starts on the first set with nothing of the old transition in it.
    track.OnStartGame();
    EXPECT_EQ(Names(track.FirstBranch()), (std::vector<std::string>{"Open1", "A1"}));
    // One more push, as the leftovers of a transition would show on the next block and not among
    // the two that a start lays.
    track.PushBlock(0, 0);
    EXPECT_EQ(Names(track.FirstBranch()), (std::vector<std::string>{"Open1", "A1", "A1"}));
}

TEST_F(TrackTest, AClosingBlockStillOnTheRoadIsNotHandedOutTwice) {
    EndlessBlock& a1 = blocks.Straight("A1");
    EndlessBlock& close1 = blocks.Straight("Close1");
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a1}, nullptr, &close1}});
    track.OnStartGame();
    track.ChangeAmbient(TrackID::WORLD_CHUNK_1);
    track.PushBlock(0, 0); // Close1 is on the road

    // There is one instance of a closing block per set. While it is in use a second request gets
    // null instead of a block that is already part of the road, and it adds no second log line.
    EXPECT_EQ(track.GetAmbientLastBlock(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Loaded Last Block WORLD_CHUNK_1"), 1u);
}

// ---------------------------------------------------------------------------------------
// Release behind the follower.

struct PopCase {
    float carZ;
    /// Blocks released after each of three frames.
    std::vector<int> released;
};

// This suite has no name generator, so this text is what tells one distance from another in the
// output.
void PrintTo(const PopCase& c, std::ostream* os) {
    *os << "car at " << c.carZ;
}

class Release : public TrackTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(Release, ABlockGoesOnTheFrameTheFollowerIsTenMetresPastItsEndOnePerFrame) {
    const PopCase& c = GetParam();
    EndlessBlock& a = blocks.Straight("A", 2, 25.0f); // 50 m blocks
    game::EndlessPlayer& follower = MakeFollower();
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a}}});
    track.OnStartGame();
    // Enough road must lie ahead before the car is moved by hand, so that the furthest case, 170.5
    // m, still has blocks beneath and beyond it.
    Step(10); // the road grows ahead; the car stands at the start
    follower.Object().GetTransform().SetPosition({0.0f, 0.0f, c.carZ});
    std::vector<int> released;
    for (int frame = 0; frame < 3; ++frame) {
        Step(1);
        // Blocks are 50 m long and the first stands at 0, so the position of the head divided by
        // 50 is the number of blocks already released.
        released.push_back(
            static_cast<int>(track.FirstBranch()->head->transform()->Position().z / 50.0f));
    }

    EXPECT_EQ(released, c.released);
}

// The first block ends at 50 m and becomes due at 60 m, which 59.5 and 60.5 enclose. The first
// frame after the move still shows 0. At 170.5 m three blocks are due (60, 110 and 160 m), yet the
// third frame shows two, as just one goes per frame.
INSTANTIATE_TEST_SUITE_P(Distances, Release,
                         ::testing::Values(PopCase{59.5f, {0, 0, 0}}, PopCase{60.5f, {0, 1, 1}},
                                           PopCase{110.5f, {0, 1, 2}}, PopCase{170.5f, {0, 1, 2}}));

TEST_F(TrackTest, TheExitNotTakenIsClearedOnceTheForkIsBehind) {
    EndlessBlock& open = blocks.Straight("Open");
    EndlessBlock& fork = blocks.Fork("Fork");
    EndlessBlock& plain = blocks.Straight("Plain");
    // Open leads into the fork, the fork's exits into plain road, plain road into more.
    BlockKit::Link(open, 1).whiteList = {&fork};
    BlockKit::Link(fork, 1).whiteList = {&plain};
    BlockKit::Link(fork, 2).whiteList = {&plain};
    BlockKit::Link(plain, 1).whiteList = {&plain};
    game::EndlessPlayer& follower = MakeFollower();
    auto& driver = follower.Object().AddComponent<RoadDriver>();
    driver.follower = &follower;
    // At 60 m/s a frame moves the car by 1 m, so frame counts can be read as metres.
    driver.speed = 60.0f;
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&fork, &plain}, &open}});
    track.OnStartGame();
    Step(5);
    ASSERT_EQ(track.branches.size(), 3u);
    // Kept as a pointer for later comparison. That works because the branch being driven survives
    // the clearing, while the root and the other exit do not.
    const BlocksBranch* taken = track.branches[0]->links[0];
    ASSERT_NE(track.branches[0]->links[1]->head, nullptr); // exit B's road is there too

    Step(180); // 185 m in all: the open block and the fork (to 90 m) are well behind

    ASSERT_EQ(track.branches.size(), 1u);
    EXPECT_EQ(track.FirstBranch(), taken);
    EXPECT_EQ(follower.activeBranch, taken);
    // The link back to the root has to be cut when the root is cleared, otherwise it would point
    // to a branch that no longer exists.
    EXPECT_EQ(taken->prev, nullptr);
    EXPECT_EQ(track.openBranches.size(), 1u);
    // The branch up to the fork goes once the follower is into exit A's first block; then
    // exit B, a root now, goes too.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Clearing branch #0"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Clearing branch #1"), 1u);
}

TEST_F(TrackTest, ARelaxStretchStartsWhenItsTimerRunsOut) {
    EndlessBlock& a = blocks.Straight("A", 2, 25.0f);
    // Both layers cover every difficulty from 0 to 100, so it is the mode and not the range that
    // decides for index 1.
    a.layers = {{"Base", 0.0f, 0, 100}, {"Relax", 0.0f, 0, 100}};
    EndlessBlock& b = blocks.Straight("B", 2, 25.0f);
    b.excludeFromRelax = true;
    game::EndlessPlayer& follower = MakeFollower();
    auto& driver = follower.Object().AddComponent<RoadDriver>();
    driver.follower = &follower;
    driver.speed = 60.0f;
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a, &b}}});
    track.noRelaxAfterMeters = 5000.0f; // worlds switch it off; here it runs
    // Equal bounds turn the random delay into an exact one.
    track.relaxDeltaTimeMin = track.relaxDeltaTimeMax = 1.0f;
    track.OnStartGame(); // the first stretch is due one second into the run
    // Changed after the first due time has been drawn. The next draw then lies 100 s away, so a
    // second stretch cannot start within the test and blur the count.
    track.relaxDeltaTimeMin = track.relaxDeltaTimeMax = 100.0f;
    // Half a second into the run, with the timer still going: no stretch may have begun.
    Step(30);
    EXPECT_LT(track.relaxRailsLength, 0.0f);

    Step(130); // past one second, and 130 m more: pushes come every 50 m

    // 100 m of road on the relax layer: two of A's 50 m blocks, B being kept out of it.
    int relaxed = 0;
    for (const game::BlockNode* n = track.FirstBranch()->head; n; n = n->next)
        relaxed += n->component->activeLayer == 1;
    EXPECT_EQ(relaxed, 2);
    // Two blocks of 50 m use up the 100 m exactly. A remainder of zero is left as it is, unlike a
    // negative one, which is stored as -1.
    EXPECT_FLOAT_EQ(track.relaxRailsLength, 0.0f);
    // The next due time is counted from the moment this stretch began, which was after the first
    // second, hence more than 100.
    EXPECT_GT(track.nextRelaxTime, 100.0f);
}

TEST_F(TrackTest, TheSingleListTrackStreamsWithoutSets) {
    EndlessBlock& a = blocks.Straight("A", 2, 25.0f);
    EndlessBlock& fork = blocks.Fork("Fork");
    fork.frequency = Frequency::Lowest;
    game::EndlessPlayer& follower = MakeFollower();
    auto& driver = follower.Object().AddComponent<RoadDriver>();
    driver.follower = &follower;
    driver.speed = 100.0f;
    engine::SceneObject& env = Make("Internal");
    auto& track = env.AddComponent<game::EndlessTrackInternal>();
    track.blocks = {&a, &fork};
    track.controller = &follower;
    track.minDistance = 250.0f;
    // This variant fills its pool when the scene first runs, so a frame has to pass before the
    // instances can be counted or a run started.
    Step(1); // the pool is made before the first frame
    EXPECT_EQ(track.InstanceCount(), 2u);

    track.OnStartGame();
    // At 100 m/s the car needs about 480 frames for 800 m. The limit of 600 makes a follower that
    // stalls fail the next check instead of looping for ever.
    for (int i = 0; i < 600 && follower.trackPos < 800.0f; ++i)
        Step(1);

    EXPECT_GE(follower.trackPos, 800.0f);
    const game::BlocksBranch* b = follower.activeBranch;
    // Follows exit 0 from the current branch to the last one grown so far, whose open end is the
    // furthest point of the road in that direction. An exit may have a null branch, hence the last
    // condition.
    while (b && !b->links.empty() && b->links[0])
        b = b->links[0];
    const int open = track.FindOpenBranchIndex(b);
    ASSERT_GE(open, 0);
    // The road must reach the 250 m of minDistance ahead. The 10 m of slack cover the travel
    // between frames, about 1.7 m each.
    EXPECT_GE(
        track.openBranches[static_cast<std::size_t>(open)].lastBlock->GetMaxEndTrackPosition() -
            follower.trackPos,
        240.0f);
    EXPECT_GT(log.Count(engine::LogLevel::Info, "New block #"), 0u);
    // Nothing lingers behind: the oldest block is the one the car left last.
    EXPECT_GE(track.FirstBranch()->head->component->GetMaxEndTrackPosition() +
                  track.distForDeletion + 2.0f,
              follower.trackPos);

    track.OnGameover();
    EXPECT_FALSE(track.gameStarted);
    EXPECT_EQ(follower.activeBranch, nullptr);
    for (const auto& list : track.blocksCache)
        for (const auto& instance : list)
            EXPECT_FALSE(instance->used);
}

TEST_F(TrackTest, AFollowerOutlivingItsTrackLetsGoOfTheRoad) {
    EndlessBlock& a = blocks.Straight("A");
    game::EndlessPlayer& follower = MakeFollower();
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a}}});
    track.OnStartGame();
    Step(2);
    // Makes sure that the follower was really on the road; without this the checks at the end
    // would pass for one that never attached.
    ASSERT_NE(follower.activeBranch, nullptr);

    engine.Destroy(track.Object()); // the world goes, the car stays
    Step(3);                        // the road's memory is gone now; the follower must not read it

    EXPECT_EQ(follower.activeBranch, nullptr);
    EXPECT_EQ(follower.activeBlock, nullptr);
}

TEST_F(TrackTest, DestroyAllFromSceneDestroysEveryInstance) {
    EndlessBlock& a = blocks.Straight("A");
    EndlessBlock& open = blocks.Straight("Open");
    EndlessBlock& close = blocks.Straight("Close");
    EndlessTrack& track = MakeTrack({{TrackID::WORLD_CHUNK_1, {&a}, &open, &close}});
    track.OnStartGame();
    // References are copied out because the call below empties the caches. A Ref turns false once
    // its object is destroyed, which a raw pointer could not show.
    std::vector<engine::Ref<EndlessBlock>> made;
    for (const auto& list : track.blocksCache)
        made.insert(made.end(), list.begin(), list.end());
    made.push_back(track.firstAmbientBlocksCache[0]);
    made.push_back(track.lastAmbientBlocksCache[0]);

    track.DestroyAllFromScene();
    // Called a second time on purpose: with the caches already empty it must do nothing.
    track.DestroyAllFromScene();

    for (const auto& instance : made)
        EXPECT_FALSE(instance);
    EXPECT_EQ(track.InstanceCount(), 0u);
    EXPECT_EQ(track.FirstBranch(), nullptr);
}

} // namespace
