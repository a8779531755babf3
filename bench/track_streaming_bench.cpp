// The endless road at play speed: one frame of streaming blocks ahead, releasing them
// behind and following the car, at 100 m/s through forks, bends and ambience changes.
//
// Target (Release, one desktop core): BM_TrackStreaming under 20 us a frame, averaged over
// 10 km runs.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "tests/game/track/block_kit.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using game::EndlessBlock;
using game::EndlessTrack;
using lanefire::test::BlockKit;
using lanefire::test::RoadDriver;
using lanefire::test::TrackSet;
using TrackID = EndlessTrack::TrackID;

constexpr float kRunLength = 10000.0f;
constexpr float kAmbienceEvery = 1500.0f;

void BM_TrackStreaming(benchmark::State& state) {
    engine::LogSink previous = engine::log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        engine::ManualClock clock;
        engine::Engine engine{clock, 1234};
        engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
        engine::PreferenceSystem prefsSystem{prefs};
        prefsSystem.Attach(engine);

        BlockKit kit(engine);
        std::vector<TrackSet> sets;
        for (int s = 0; s < 2; ++s) {
            const std::string p = s == 0 ? "One" : "Two";
            EndlessBlock& fork = kit.Fork(p + "Fork", 10.0f, 40.0f, 40.0f);
            fork.frequency = EndlessBlock::Frequency::Lowest;
            sets.push_back(TrackSet{static_cast<TrackID>(s),
                                    {&kit.Straight(p + "Straight", 2, 25.0f),
                                     &kit.Straight(p + "Long", 3, 30.0f),
                                     &kit.Bend(p + "Bend", 60.0f, 20.0f), &fork},
                                    &kit.Straight(p + "Open", 1, 40.0f),
                                    &kit.Straight(p + "Close", 1, 40.0f)});
        }
        game::EndlessPlayer& follower = lanefire::test::MakeFollowerOn(engine);
        auto& driver = follower.Object().AddComponent<RoadDriver>();
        driver.follower = &follower;
        driver.speed = 100.0f;
        EndlessTrack& track = lanefire::test::MakeTrackOn(engine, sets);
        const engine::MessageId changeAmbient("ChangeAmbient");

        float nextAmbience = 0.0f;
        int ambience = 0;
        auto startRun = [&] {
            track.OnGameover();
            track.OnStartGame();
            driver.distance = 0.0f;
            follower.Object().GetTransform().SetPosition({});
            nextAmbience = kAmbienceEvery;
        };
        startRun();

        std::int64_t frames = 0;
        for (auto _ : state) {
            if (follower.trackPos > nextAmbience) {
                ambience = 1 - ambience;
                track.Object().Send(changeAmbient, static_cast<TrackID>(ambience));
                nextAmbience += kAmbienceEvery;
            }
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
            ++frames;
            if (follower.sessionMeters >= kRunLength) {
                state.PauseTiming();
                startRun();
                state.ResumeTiming();
            }
        }
        state.SetItemsProcessed(frames);
        state.counters["pool"] = static_cast<double>(track.InstanceCount());
        prefsSystem.Detach(engine);
    }
    engine::log::SetSink(std::move(previous));
}
BENCHMARK(BM_TrackStreaming)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
