// The audio system's back ends, its master volume and mixer groups.

#include "tests/engine/audio/audio_test_support.hpp"

#include "engine/audio/audio_mixer_group.hpp"
#include "engine/scene/resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lanefire::test {
namespace {

using engine::AudioBackend;
using engine::AudioSystem;

TEST_F(EngineTest, DeviceBackendFallsBackToLoopbackWithOneLineOfOurOwn) {
    // The sound libraries print straight to the process's streams when they probe for a
    // device; none of it may reach the console.
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto audio = AudioSystem::Create(engine, AudioBackend::Device);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(audio);
    EXPECT_EQ(engine.GetService<AudioSystem>(), audio.get());
    int lines = 0;
    for (const std::string& line : log.Infos())
        lines += line.find("loopback") != std::string::npos;
    // Machines with a sound card play on it; without one the loopback renderer takes over.
    EXPECT_EQ(lines, audio->IsLoopback() ? 1 : 0);
    std::vector<float> buffer(64, 7.0f);
    EXPECT_EQ(audio->RenderLoopback(buffer), audio->IsLoopback());
    EXPECT_GT(audio->SampleRate(), 0);
    ExpectNoErrors();
}

TEST_F(AudioTest, LoopbackRendersSilenceWithNothingPlaying) {
    EXPECT_TRUE(audio->IsLoopback());
    EXPECT_EQ(audio->SampleRate(), AudioSystem::kLoopbackRate);
    std::vector<float> buffer(2 * 4096, 7.0f);
    ASSERT_TRUE(audio->RenderLoopback(buffer));
    for (float v : buffer)
        ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(log.Infos().empty());
}

TEST(AudioMixerGroupTest, NamedParametersAreStoredAndReadBack) {
    engine::LogCapture log;
    engine::AudioMixerGroup group;
    float value = -1.0f;
    EXPECT_FALSE(group.GetFloat("Distortion", value));
    EXPECT_EQ(value, -1.0f);

    EXPECT_TRUE(group.SetFloat("VolumeCompensation", 0.75f));
    EXPECT_TRUE(group.SetFloat("Distortion", 0.4f));
    EXPECT_TRUE(group.SetFloat("VolumeCompensation", 0.5f));
    EXPECT_EQ(group.parameters.size(), 2u);
    ASSERT_TRUE(group.GetFloat("VolumeCompensation", value));
    EXPECT_EQ(value, 0.5f);
    ASSERT_TRUE(group.GetFloat("Distortion", value));
    EXPECT_EQ(value, 0.4f);

    EXPECT_FALSE(group.SetFloat("", 1.0f));
    EXPECT_FALSE(group.SetFloat("Distortion", std::nanf("")));
    EXPECT_EQ(log.Errors().size(), 2u);
    ASSERT_TRUE(group.GetFloat("Distortion", value));
    EXPECT_EQ(value, 0.4f);
}

TEST(AudioMixerGroupTest, LoadsFromADataFile) {
    engine::LogCapture log;
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("lanefire-mixer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder / "audio");
    std::ofstream(folder / "audio/Engine.json")
        << R"({"type": "AudioMixerGroup", "fields": {"volume": 0.8,
              "parameters": [{"name": "Distortion", "value": 0.4}]}})";
    engine::Resources resources(folder);
    auto group = resources.Load<engine::AudioMixerGroup>("audio/Engine");
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->volume, 0.8f);
    float value = 0.0f;
    ASSERT_TRUE(group->GetFloat("Distortion", value));
    EXPECT_FLOAT_EQ(value, 0.4f);
    EXPECT_TRUE(log.Errors().empty());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace lanefire::test
