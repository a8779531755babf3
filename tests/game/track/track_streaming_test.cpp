// The whole road at play speed: a car driven at 100 m/s for 10 km through forks, bends
// and ambience changes, with the follower measuring it and the track streaming around it;
// and the engine's seed deciding which road that is.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "tests/game/track/track_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::EndlessBlock;
using game::EndlessTrack;
using lanefire::test::BlockKit;
using lanefire::test::OpenEndAhead;
using lanefire::test::RoadDriver;
using lanefire::test::TrackSet;
using lanefire::test::TrackTest;
using TrackID = EndlessTrack::TrackID;

constexpr float kSpeed = 100.0f;            // m/s
constexpr float kPerFrame = kSpeed / 60.0f; // the driver's fixed step
constexpr float kRunLength = 10000.0f;
constexpr float kAmbienceEvery = 1500.0f;

// Two sets, each with straight, bending and forking blocks and an opening and a closing
// block; the set's name prefixes its blocks'.
std::vector<TrackSet> TwoSets(BlockKit& kit) {
    std::vector<TrackSet> sets;
    for (int s = 0; s < 2; ++s) {
        const std::string p = s == 0 ? "One" : "Two";
        EndlessBlock& straight = kit.Straight(p + "Straight", 2, 25.0f);
        EndlessBlock& longStraight = kit.Straight(p + "Long", 3, 30.0f);
        EndlessBlock& bend = kit.Bend(p + "Bend", 60.0f, 20.0f, s == 0 ? 1.0f : -1.0f);
        EndlessBlock& fork = kit.Fork(p + "Fork", 10.0f, 40.0f, 40.0f);
        fork.frequency = EndlessBlock::Frequency::Lowest;
        straight.frequency = EndlessBlock::Frequency::High;
        sets.push_back(TrackSet{static_cast<TrackID>(s),
                                {&straight, &longStraight, &bend, &fork},
                                &kit.Straight(p + "Open", 1, 40.0f),
                                &kit.Straight(p + "Close", 1, 40.0f)});
    }
    return sets;
}

std::size_t UsedInstances(const EndlessTrack& track) {
    std::size_t used = 0;
    for (const auto& list : track.blocksCache)
        for (const auto& instance : list)
            used += instance->used;
    for (const auto* cache : {&track.firstAmbientBlocksCache, &track.lastAmbientBlocksCache})
        for (const auto& instance : *cache)
            used += instance && instance->used;
    return used;
}

std::size_t BlocksOnRoad(const EndlessTrack& track) {
    std::size_t n = track.lastblock ? 1 : 0;
    n += track.firstblock ? 1 : 0;
    for (const game::BlocksBranch* b : track.branches)
        for (const game::BlockNode* node = b->head; node; node = node->next)
            ++n;
    return n;
}

TEST_F(TrackTest, TenKilometresAtFullSpeedKeepTheRoadAheadAndClearItBehind) {
    game::EndlessPlayer& follower = MakeFollower();
    auto& driver = follower.Object().AddComponent<RoadDriver>();
    driver.follower = &follower;
    driver.speed = kSpeed;
    EndlessTrack& track = MakeTrack(TwoSets(blocks));
    track.OnStartGame();

    std::vector<std::size_t> poolSizes;
    for (const auto& list : track.blocksCache)
        poolSizes.push_back(list.size());
    float nextAmbience = kAmbienceEvery;
    int ambience = 0;
    int changes = 0;
    int frames = 0;
    float shortestAhead = 1e9f;
    std::string lastHead;
    int setOfHeadChanges = 0;
    while (follower.sessionMeters < kRunLength) {
        ASSERT_LT(++frames, static_cast<int>(kRunLength / kPerFrame) + 600) << "the car stalled";
        if (follower.trackPos > nextAmbience) {
            ambience = 1 - ambience;
            track.Object().Send("ChangeAmbient", static_cast<TrackID>(ambience));
            nextAmbience += kAmbienceEvery;
            ++changes;
        }
        const float seen = follower.trackPos; // what the track streams against this frame
        Step(1);
        // The follower stays on the road: its position follows the car's.
        ASSERT_NEAR(follower.trackPos, driver.distance, 0.5f) << "at frame " << frames;
        // Every instance in use is on the road or held for the ambience change: none leaks.
        ASSERT_EQ(UsedInstances(track), BlocksOnRoad(track)) << "at " << follower.trackPos;
        // The pool grows only for a block whose every instance is in use.
        for (std::size_t id = 0; id < track.blocksCache.size(); ++id) {
            const auto& list = track.blocksCache[id];
            if (list.size() > poolSizes[id]) {
                for (const auto& instance : list)
                    ASSERT_TRUE(instance->used) << "block " << id << " grew with a free instance";
                poolSizes[id] = list.size();
            }
        }
        if (follower.trackPos < 300.0f)
            continue; // the first frames grow the road to its full length

        const game::OpenBranch* end = OpenEndAhead(track, follower);
        ASSERT_NE(end, nullptr) << "no open road ahead at " << follower.trackPos;
        const float ahead = end->lastBlock->GetMaxEndTrackPosition() - seen;
        shortestAhead = std::min(shortestAhead, ahead);
        ASSERT_GE(ahead, track.minDistance) << "at " << follower.trackPos;

        // Behind: nothing older than the block the car left distForDeletion ago.
        const game::BlockNode* head = track.FirstBranch()->head;
        ASSERT_NE(head, nullptr);
        ASSERT_GE(head->component->GetMaxEndTrackPosition() + track.distForDeletion, seen)
            << "a block lingers behind at " << follower.trackPos;

        // The ambience reaches the road: the set of the block under the car changes.
        const std::string name = head->block->Name().substr(0, 3);
        if (!lastHead.empty() && name != lastHead)
            ++setOfHeadChanges;
        lastHead = name;
    }

    EXPECT_GE(follower.sessionMeters, kRunLength);
    EXPECT_GE(changes, 6);
    EXPECT_GE(setOfHeadChanges, changes - 1);
    // Forks were taken on the way, and the exits not taken were cleared.
    EXPECT_GT(log.Count(engine::LogLevel::Info, "Choosed link #0"), 5u);
    EXPECT_GT(log.Count(engine::LogLevel::Info, "Clearing branch #"), 5u);
    EXPECT_LE(track.branches.size(), 8u);
    // No error of the road's own (the controller beside it has no stages in this world).
    for (const std::string& line : log.Errors())
        EXPECT_NE(line.find("TrackController"), std::string::npos) << line;
    RecordProperty("shortest_road_ahead_m", std::to_string(shortestAhead));
}

// What a run lays on a fresh engine seeded with `seed`, as the game makes one for --seed:
// every block placed while the car drives 5 km (the arms it does not take too), as its name
// and layer, in road order, and how far the car got.
struct LaidRoad {
    std::vector<std::string> blocks;
    float metres = 0.0f;
};

LaidRoad RoadLaidWithSeed(std::uint64_t seed) {
    constexpr float kLength = 5000.0f;
    engine::ManualClock clock;
    engine::Engine engine{clock, seed};
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    engine::PreferenceSystem prefsSystem{prefs};
    prefsSystem.Attach(engine);
    BlockKit kit(engine);
    std::vector<TrackSet> sets = TwoSets(kit);
    // Two layers for every difficulty: the layer drawn at placement is part of the road.
    for (TrackSet& set : sets)
        for (EndlessBlock* block : set.blocks)
            block->layers = {{"Calm", 0.0f, 0, 100}, {"Busy", 0.0f, 0, 100}};
    game::EndlessPlayer& follower = lanefire::test::MakeFollowerOn(engine);
    auto& driver = follower.Object().AddComponent<RoadDriver>();
    driver.follower = &follower;
    driver.speed = kSpeed;
    EndlessTrack& track = lanefire::test::MakeTrackOn(engine, sets);
    track.OnStartGame();

    // Keyed by place (decimetres along and across): the road only ever grows forward.
    std::map<std::pair<long, long>, std::string> laid;
    float nextAmbience = kAmbienceEvery;
    int ambience = 0;
    const int frames = static_cast<int>(kLength / kPerFrame) + 600;
    for (int frame = 0; frame < frames && follower.sessionMeters < kLength; ++frame) {
        if (follower.trackPos > nextAmbience) {
            ambience = 1 - ambience;
            track.Object().Send("ChangeAmbient", static_cast<TrackID>(ambience));
            nextAmbience += kAmbienceEvery;
        }
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
        for (const game::BlocksBranch* b : track.branches)
            for (const game::BlockNode* n = b->head; n; n = n->next) {
                const engine::Vector3 at = n->transform()->Position();
                laid.emplace(std::pair{std::lround(at.z * 10.0f), std::lround(at.x * 10.0f)},
                             n->block->Name() + "/" + std::to_string(n->component->activeLayer));
            }
    }
    LaidRoad road;
    road.metres = follower.sessionMeters;
    for (auto& [place, block] : laid)
        road.blocks.push_back(std::move(block));
    prefsSystem.Detach(engine);
    return road;
}

TEST(TrackSeed, TheEnginesSeedDecidesTheBlocksAndLayersOfTheRoad) {
    engine::LogCapture log;
    const LaidRoad first = RoadLaidWithSeed(7);
    const LaidRoad again = RoadLaidWithSeed(7);
    const LaidRoad other = RoadLaidWithSeed(8);

    ASSERT_GE(first.metres, 5000.0f);
    ASSERT_GE(other.metres, 5000.0f);
    // 5 km of 40 to 90 m blocks, with the arms of the forks beside them.
    ASSERT_GT(first.blocks.size(), 60u);
    EXPECT_EQ(first.blocks, again.blocks);
    EXPECT_NE(first.blocks, other.blocks);
}

} // namespace
