// The racer's sound in a whole run from the real files: each world's race music takes
// over from the menu piece, the car's engine runs with its pitch above idle, and the mix
// is not silent; no clip is missing.

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/audio/player_sounds.hpp"
#include "game/audio/sound_manager.hpp"
#include "tests/support/racer_harness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

TEST(RacerAudio, EachWorldRacesToItsOwnMusicAndTheEngineRisesWithSpeed) {
    const char* music[] = {"audio/music_race", "audio/music_race_desert", "audio/music_race_city"};
    for (int world = 0; world < 3; ++world) {
        SCOPED_TRACE(world);
        engine::LogCapture log;
        RacerHarness racer;
        auto audio = engine::AudioSystem::Create(racer.Engine(), engine::AudioBackend::Loopback);
        ASSERT_TRUE(audio);
        game::RaceRequest request;
        request.world = world;
        request.autopilot = true;
        std::string error;
        ASSERT_TRUE(racer.Start(request, error, /*bought=*/true)) << error;
        ASSERT_TRUE(racer.StepUntilRacing());
        racer.Step(120);

        game::SoundManager* sound = game::SoundManager::FindInstance();
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->IsInGameMusicPlaying());
        ASSERT_TRUE(sound->bgSource->clip);
        EXPECT_EQ(sound->bgSource->clip->Name(), music[world]);
        EXPECT_FALSE(sound->musicSource->IsPlaying());

        engine::SceneObject* player = racer.Engine().FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        const game::PlayerSounds* car = player->FindComponent<game::PlayerSounds>();
        ASSERT_NE(car, nullptr);
        ASSERT_TRUE(car->engineSource->IsPlaying());
        EXPECT_GT(car->engineSource->pitch, car->minEnginePitch);
        EXPECT_FLOAT_EQ(car->engineSource->volume, 1.0f);

        std::vector<float> mix(2 * 4410);
        ASSERT_TRUE(audio->RenderLoopback(mix));
        float peak = 0.0f;
        for (float v : mix)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.02f);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        audio.reset();
    }
}

} // namespace
} // namespace lanefire::test
