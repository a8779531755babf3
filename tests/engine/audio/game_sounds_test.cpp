// The game's own sounds load as the audio system expects them: short effects decoded,
// the music streamed, and every one of them plays.

#include "tests/engine/audio/audio_test_support.hpp"

#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanefire::test {
namespace {

using engine::AssetRef;
using engine::AudioClip;
using engine::AudioSource;

TEST_F(AudioTest, GameSoundsLoadAndPlay) {
    engine::Resources resources(engine::FindAssetsFolder("lanefire"));
    std::vector<AssetRef<AudioClip>> clips;
    resources.LoadAll<AudioClip>("audio", clips);
    ASSERT_FALSE(clips.empty());
    int streamed = 0;
    for (const AssetRef<AudioClip>& clip : clips) {
        SCOPED_TRACE(clip->Name());
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 22050);
        const bool music = clip->Name().rfind("audio/music_", 0) == 0;
        EXPECT_EQ(clip->Streamed(), music);
        streamed += clip->Streamed();

        AudioSource& s = Source(clip, false);
        s.Play();
        EXPECT_GT(Render(std::min(0.5, clip->Length())).Peak(), 0.05f);
        s.Stop();
    }
    EXPECT_EQ(streamed, 4); // the menu piece and one race piece per world
    ExpectNoErrors();
}

TEST_F(AudioTest, SceneFilesSetUpSourcesWithTheirClipsAndGroups) {
    engine::Resources resources(engine::FindAssetsFolder("lanefire"));
    constexpr const char* kScene = R"({"objects": [
      {"name": "Bike", "position": [0, 0, 2],
       "components": [{"type": "AudioSource", "clip": "audio/bike_engine",
                       "output": "audio/bike_engine_mixer", "loop": true, "pitch": 1.5,
                       "volume": 0.5, "spatial": true, "minDistance": 5, "maxDistance": 60}]},
      {"name": "Camera", "components": [{"type": "AudioListener"}]}
    ]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), kScene, "bike.json", &resources));
    ExpectNoErrors();
    auto* s = engine.Find("Bike")->FindComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->clip);
    EXPECT_EQ(s->clip->Name(), "audio/bike_engine");
    EXPECT_TRUE(s->spatial);
    EXPECT_EQ(s->maxDistance, 60.0f);
    ASSERT_TRUE(s->output);
    float distortion = 0.0f;
    ASSERT_TRUE(s->output->GetFloat("Distortion", distortion));
    EXPECT_FLOAT_EQ(distortion, 0.4f);
    // Played on enabling, and heard.
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_GT(Render(0.2).Peak(), 0.05f);
}

} // namespace
} // namespace lanefire::test
