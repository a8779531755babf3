// The streamed road at play speed allocates nothing in a frame once warm, except when the
// pool meets a new peak of one block and makes an instance for it.

#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/game/track/track_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::EndlessBlock;
using game::EndlessTrack;
using lanefire::alloc::CountDuring;
using lanefire::test::RoadDriver;
using lanefire::test::TrackSet;
using lanefire::test::TrackTest;
using TrackID = EndlessTrack::TrackID;

TEST_F(TrackTest, StreamingAndFollowingAllocateNothingOnceWarm) {
    std::vector<TrackSet> sets;
    for (int s = 0; s < 2; ++s) {
        const std::string p = s == 0 ? "One" : "Two";
        EndlessBlock& fork = blocks.Fork(p + "Fork", 10.0f, 40.0f, 40.0f);
        fork.frequency = EndlessBlock::Frequency::Lowest;
        sets.push_back(TrackSet{static_cast<TrackID>(s),
                                {&blocks.Straight(p + "Straight", 2, 25.0f),
                                 &blocks.Bend(p + "Bend", 60.0f, 20.0f), &fork},
                                &blocks.Straight(p + "Open", 1, 40.0f),
                                &blocks.Straight(p + "Close", 1, 40.0f)});
    }
    game::EndlessPlayer& follower = MakeFollower();
    auto& driver = follower.Object().AddComponent<RoadDriver>();
    driver.follower = &follower;
    driver.speed = 100.0f;
    EndlessTrack& track = MakeTrack(sets);
    const engine::MessageId changeAmbient("ChangeAmbient");
    track.OnStartGame();

    // The log's lines are kept as strings by the test's capture: a sink of our own keeps
    // the streaming's own lines in view without allocating for them.
    int lines = 0;
    engine::LogSink previous =
        engine::log::SetSink([&lines](engine::LogLevel, std::string_view) { ++lines; });

    float nextAmbience = 1000.0f;
    int ambience = 0;
    auto frame = [&] {
        if (follower.trackPos > nextAmbience) {
            ambience = 1 - ambience;
            track.Object().Send(changeAmbient, static_cast<TrackID>(ambience));
            nextAmbience += 1000.0f;
        }
        Step(1);
    };
    while (follower.trackPos < 1500.0f) // both sets seen, every block placed a few times
        frame();

    int growthFrames = 0;
    int measured = 0;
    const int linesBefore = lines;
    std::vector<std::string> faults;
    while (follower.trackPos < 10000.0f && faults.size() < 5) {
        const std::size_t poolBefore = track.InstanceCount();
        const std::uint64_t allocations = CountDuring(frame);
        ++measured;
        if (track.InstanceCount() != poolBefore) {
            ++growthFrames;
            continue;
        }
        if (allocations != 0)
            faults.push_back(std::to_string(allocations) + " allocations at " +
                             std::to_string(follower.trackPos) + " m");
    }
    engine::log::SetSink(std::move(previous));

    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    EXPECT_GT(measured, 4500);
    // Forks and ambience changes happened while measuring, so the zero covers them.
    EXPECT_GT(lines - linesBefore, 10);
    RecordProperty("pool_growth_frames", growthFrames);
}

} // namespace
