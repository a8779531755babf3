// Audio sources heard through the loopback renderer: pitch, volume, pause, position,
// loops, distance, Doppler and the mix of many sources.

#include "tests/engine/audio/audio_test_support.hpp"

#include "engine/audio/audio_mixer_group.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/scene/resources.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace lanefire::test {
namespace {

using engine::AudioSource;
using engine::Vector3;

constexpr double kTone = 441.0;

// --- pitch and volume ---------------------------------------------------------------

struct PitchCase {
    const char* name;
    float pitch;
    double expectedHz;
};
void PrintTo(const PitchCase& c, std::ostream* os) {
    *os << c.name;
}

class PitchTest : public AudioTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, ScalesTheFrequency) {
    AudioSource& s = Source(ToneClip(kTone, 1.0));
    s.pitch = GetParam().pitch;
    s.Play();
    EXPECT_NEAR(Render(0.5).Frequency(), GetParam().expectedHz, GetParam().expectedHz * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PitchTest,
                         ::testing::Values(PitchCase{"unchanged", 1.0f, kTone},
                                           PitchCase{"doubled", 2.0f, 2 * kTone},
                                           PitchCase{"halved", 0.5f, kTone / 2},
                                           // Out of range: held at the top of the range.
                                           PitchCase{"held_at_most", 9.0f, 4 * kTone}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GainCase {
    const char* name;
    float volume;
    float groupVolume; // < 0: no group
    float master;
    bool mute;
    float expectedRatio; // of the peak at full volume
};
void PrintTo(const GainCase& c, std::ostream* os) {
    *os << c.name;
}

class GainTest : public AudioTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(GainTest, ScalesTheAmplitude) {
    const GainCase& c = GetParam();
    auto clip = ToneClip(kTone, 1.0, false, 0.5);
    AudioSource& s = Source(clip);
    s.Play();
    const float full = Render(0.2).Peak();
    ASSERT_GT(full, 0.1f);

    s.volume = c.volume;
    s.mute = c.mute;
    if (c.groupVolume >= 0.0f) {
        s.output = std::make_shared<engine::AudioMixerGroup>();
        s.output->volume = c.groupVolume;
    }
    audio->SetMasterVolume(c.master);
    Render(0.1); // the mixer fades gain changes in over a few milliseconds
    EXPECT_NEAR(Render(0.2).Peak(), full * c.expectedRatio, full * 0.01f);
    // A muted source still runs.
    EXPECT_TRUE(s.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Gains, GainTest,
    ::testing::Values(GainCase{"volume_half", 0.5f, -1.0f, 1.0f, false, 0.5f},
                      GainCase{"group_half", 1.0f, 0.5f, 1.0f, false, 0.5f},
                      GainCase{"master_half", 1.0f, -1.0f, 0.5f, false, 0.5f},
                      GainCase{"volume_and_group_multiply", 0.5f, 0.5f, 1.0f, false, 0.25f},
                      GainCase{"volume_above_one_is_one", 10.0f, -1.0f, 1.0f, false, 1.0f},
                      GainCase{"master_above_one_is_one", 1.0f, -1.0f, 3.0f, false, 1.0f},
                      GainCase{"muted", 1.0f, -1.0f, 1.0f, true, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- pause, position, loops (decoded and streamed clips alike) ----------------------

class PlaybackTest : public AudioTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Streamed() const { return GetParam(); }
};

TEST_P(PlaybackTest, PausedSourceIsSilentAndResumesWhereItWas) {
    AudioSource& s = Source(ToneClip(kTone, 2.0, Streamed()));
    s.Play();
    Render(0.3);
    s.Pause();
    const double at = s.Time();
    EXPECT_NEAR(at, 0.3, 0.01);
    EXPECT_TRUE(s.IsPaused());
    EXPECT_FALSE(s.IsPlaying());

    Settle();
    EXPECT_EQ(Render(0.5).Peak(), 0.0f);
    Step(5);
    EXPECT_DOUBLE_EQ(s.Time(), at);

    s.Resume();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_GT(Render(0.2).Peak(), 0.3f);
    EXPECT_NEAR(s.Time(), at + 0.2, 0.01);
}

TEST_P(PlaybackTest, PositionIsReadAndWrittenBeforeAndDuringPlay) {
    AudioSource& s = Source(ToneClip(kTone, 2.0, Streamed()), false);
    s.SetTime(1.5);
    EXPECT_DOUBLE_EQ(s.Time(), 1.5);
    s.Play();
    Render(0.25);
    EXPECT_NEAR(s.Time(), 1.75, 0.01);

    s.SetTime(0.5);
    Render(0.25);
    EXPECT_NEAR(s.Time(), 0.75, 0.01);

    // Set while paused: the source continues from there.
    s.Pause();
    s.SetTime(1.0);
    s.Resume();
    Render(0.1);
    EXPECT_NEAR(s.Time(), 1.1, 0.01);

    // Stop goes back to the start; Play starts there again.
    s.Stop();
    EXPECT_EQ(s.Time(), 0.0);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    Render(0.1);
    EXPECT_NEAR(s.Time(), 0.1, 0.01);
}

TEST_P(PlaybackTest, LoopingClipKeepsPlayingAndOthersEnd) {
    auto clip = ToneClip(kTone, 0.1, Streamed());
    AudioSource& looping = Source(clip, true);
    looping.Play();
    Rendered r = Render(1.0);
    EXPECT_TRUE(looping.IsPlaying());
    Rendered tail = Render(0.1);
    EXPECT_GT(tail.Peak(), 0.3f);
    EXPECT_NEAR(tail.Frequency(), kTone, kTone * 0.02);
    EXPECT_LT(looping.Time(), 0.1);
    looping.Stop();

    AudioSource& once = Source(clip, false);
    once.Play();
    EXPECT_TRUE(once.IsPlaying());
    Render(0.15);
    Step(); // streams end once their queue is through
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(Render(0.1).Peak(), 0.0f);
}

TEST_P(PlaybackTest, ApplicationPausePausesEverySourceUntilItReturns) {
    auto clip = ToneClip(kTone, 2.0, Streamed());
    AudioSource& a = Source(clip);
    AudioSource& b = Source(clip);
    a.Play();
    b.Play();
    Render(0.2);
    b.Pause(); // paused by the game: stays paused when the application returns

    engine.NotifyAppPause(true);
    Settle();
    EXPECT_EQ(Render(0.3).Peak(), 0.0f);
    EXPECT_TRUE(a.IsPlaying());
    const double at = a.Time();

    engine.NotifyAppPause(false);
    EXPECT_GT(Render(0.1).Peak(), 0.2f);
    EXPECT_NEAR(a.Time(), at + 0.1, 0.01);
    EXPECT_TRUE(b.IsPaused());
    EXPECT_NEAR(b.Time(), 0.2, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Clips, PlaybackTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "streamed" : "decoded"; });

// A streamed clip longer than the queue plays to its end and loops back to its start.
TEST_F(AudioTest, StreamedClipLongerThanItsQueuePlaysThrough) {
    AudioSource& s = Source(ToneClip(kTone, 1.5, true), true);
    s.Play();
    Rendered r = Render(1.25);
    EXPECT_GT(r.Peak(), 0.3f);
    EXPECT_NEAR(r.Frequency(), kTone, kTone * 0.01);
    EXPECT_NEAR(s.Time(), 1.25, 0.01);
    Render(0.5);
    EXPECT_NEAR(s.Time(), 0.25, 0.01);
    EXPECT_TRUE(s.IsPlaying());
}

// The stream's decoder and queue give the same samples as the whole clip decoded at once,
// from the start, after a jump and round the loop.
struct StreamCase {
    const char* name;
    std::function<engine::AssetRef<engine::AudioClip>(bool stream)> clip;
};
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamTest : public AudioTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamTest, StreamedClipSoundsTheSameAsDecoded) {
    Rendered heard[2];
    for (int streamed = 0; streamed < 2; ++streamed) {
        auto clip = GetParam().clip(streamed == 1);
        ASSERT_TRUE(clip);
        ASSERT_EQ(clip->Streamed(), streamed == 1);
        AudioSource& s = Source(clip, true);
        s.SetTime(clip->Length() * 0.5);
        s.Play();
        heard[streamed] = Render(clip->Length() * 1.8);
        s.Stop();
        Settle();
    }
    ASSERT_GT(heard[0].Peak(), 0.05f);
    ASSERT_EQ(heard[0].samples.size(), heard[1].samples.size());
    // The mixer fades in a decoded clip started in mid-clip over about 25 ms; from there
    // on the two must agree sample for sample.
    float worst = 0.0f;
    for (std::size_t i = 2 * 2048; i < heard[0].samples.size(); ++i)
        worst = std::max(worst, std::fabs(heard[0].samples[i] - heard[1].samples[i]));
    EXPECT_LT(worst, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, StreamTest,
    ::testing::Values(
        StreamCase{"wav", [](bool stream) { return ToneClip(kTone, 0.3, stream, 0.5); }},
        StreamCase{"ogg_vorbis",
                   [](bool stream) {
                       std::vector<unsigned char> bytes;
                       std::string error;
                       engine::ReadWholeFile(engine::FindAssetsFolder("lanefire") /
                                                 "../tests/data/resources/audio/music.ogg",
                                             bytes, error);
                       return engine::AudioClip::FromOgg(std::move(bytes), stream, error);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- space --------------------------------------------------------------------------

struct DistanceCase {
    const char* name;
    float distance;
    float expectedRatio; // of the peak within the minimum distance
};
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.name;
}

class DistanceTest : public AudioTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(DistanceTest, VolumeFallsLinearlyToSilenceAtTheMaximumDistance) {
    auto clip = ToneClip(kTone, 1.0, false, 0.5);
    AudioSource& s = Source(clip, true, Vector3{0, 0, 0.5f});
    s.spatial = true;
    s.minDistance = 1.0f;
    s.maxDistance = 11.0f;
    s.Play();
    const float near = Render(0.2).Peak();
    ASSERT_GT(near, 0.1f);

    s.Object().GetTransform().SetPosition(Vector3{0, 0, GetParam().distance});
    Render(0.1);
    EXPECT_NEAR(Render(0.2).Peak(), near * GetParam().expectedRatio, near * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Distances, DistanceTest,
                         ::testing::Values(DistanceCase{"at_minimum", 1.0f, 1.0f},
                                           DistanceCase{"halfway", 6.0f, 0.5f},
                                           DistanceCase{"at_maximum", 11.0f, 0.0f},
                                           DistanceCase{"beyond_maximum", 40.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, FlatSourceIgnoresDistance) {
    AudioSource& s = Source(ToneClip(kTone, 1.0, false, 0.5), true, Vector3{0, 0, 1000});
    s.maxDistance = 10.0f;
    s.Play();
    EXPECT_GT(Render(0.2).Peak(), 0.1f);
}

struct SideCase {
    const char* name;
    float listenerYaw; // degrees about +y
    int louder;        // channel: 0 left, 1 right
};
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.name;
}

class SideTest : public AudioTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideTest, ListenerHearsFromItsOwnPose) {
    engine::SceneObject& ears = Make("Camera");
    ears.GetTransform().SetPosition(Vector3{0, 0, 10});
    ears.GetTransform().SetEulerAngles(Vector3{0, GetParam().listenerYaw, 0});
    ears.AddComponent<engine::AudioListener>();
    // To the listener's right when it faces +z (x is right, y up, z forward).
    AudioSource& s = Source(ToneClip(kTone, 1.0, false, 0.5), true, Vector3{5, 0, 10});
    s.spatial = true;
    s.maxDistance = 100.0f;
    s.Play();
    Rendered r = Render(0.2);
    const float louder = r.Peak(GetParam().louder);
    const float quieter = r.Peak(1 - GetParam().louder);
    EXPECT_GT(louder, 2.0f * quieter);
}

INSTANTIATE_TEST_SUITE_P(Poses, SideTest,
                         ::testing::Values(SideCase{"facing_forward", 0.0f, 1},
                                           SideCase{"turned_round", 180.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Moves its object by a fixed velocity each physics step.
class Mover : public engine::Behaviour {
public:
    Vector3 velocity{};
    void OnPhysicsStep() override {
        engine::Transform& t = Object().GetTransform();
        t.SetPosition(t.Position() + velocity * GetEngine().GetTime().DeltaTime());
    }
};

struct DopplerCase {
    const char* name;
    float speedTowardListener; // m/s
};
void PrintTo(const DopplerCase& c, std::ostream* os) {
    *os << c.name;
}

class DopplerTest : public AudioTest, public ::testing::WithParamInterface<DopplerCase> {};

TEST_P(DopplerTest, ShiftComesFromTheMotionBetweenPhysicsSteps) {
    constexpr double kSpeedOfSound = 343.3;
    const float v = GetParam().speedTowardListener;
    AudioSource& s = Source(ToneClip(kTone, 1.0), true, Vector3{0, 0, 50});
    s.spatial = true;
    s.maxDistance = 1000.0f;
    s.Object().AddComponent<Mover>().velocity = Vector3{0, 0, -v};
    s.Play();
    Step(10);
    EXPECT_NEAR(s.Velocity().z, -v, 0.01f);
    const double expected = kTone * kSpeedOfSound / (kSpeedOfSound - v);
    EXPECT_NEAR(Render(0.5).Frequency(), expected, kTone * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Motions, DopplerTest,
                         ::testing::Values(DopplerCase{"approaching", 34.33f},
                                           DopplerCase{"still", 0.0f},
                                           DopplerCase{"receding", -34.33f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- many sources ---------------------------------------------------------------------

TEST_F(AudioTest, ThirtyTwoFullVolumeSourcesAreLimitedNotClipped) {
    auto clip = ToneClip(kTone, 1.0);
    AudioSource& first = Source(clip);
    first.Play();
    Rendered one = Render(1.0);
    const float onePeak = one.Peak();
    ASSERT_GT(onePeak, 0.3f);
    first.Stop();

    for (int i = 0; i < 32; ++i)
        Source(clip).Play();
    Rendered all = Render(1.0);
    // 32 in phase would reach 32 × onePeak; the limiter keeps the sum at full scale (to a
    // thousandth)...
    EXPECT_LE(all.Peak(), 1.001f);
    EXPECT_GT(all.Peak(), 0.9f);
    // ...and turns it down smoothly: once settled, the mix is the same sine, not one with
    // flattened tops.
    double dot = 0, a2 = 0, b2 = 0;
    for (std::size_t f = one.Frames() / 2; f < one.Frames(); ++f) {
        const double a = one.Sample(f, 0);
        const double b = all.Sample(f, 0);
        dot += a * b;
        a2 += a * a;
        b2 += b * b;
    }
    EXPECT_GT(dot / std::sqrt(a2 * b2), 0.999);
    EXPECT_EQ(audio->ActiveVoiceCount(), 32);
}

// --- one-shots, clips at points, enabling -----------------------------------------------

TEST_F(AudioTest, OneShotsPlayOverTheSourceAndEndWithIt) {
    auto tone = ToneClip(kTone, 2.0, false, 0.25);
    auto blip = ToneClip(2 * kTone, 0.1, false, 0.25);
    AudioSource& s = Source(tone);
    s.Play();
    const float alone = Render(0.2).Peak();
    s.PlayOneShot(blip);
    s.PlayOneShot(blip);
    EXPECT_EQ(audio->ActiveVoiceCount(), 3);
    EXPECT_GT(Render(0.05).Peak(), alone * 1.5f);
    Render(0.1);
    Step();
    EXPECT_EQ(audio->ActiveVoiceCount(), 1); // finished one-shots give their voices back
    EXPECT_TRUE(s.IsPlaying());

    s.PlayOneShot(blip);
    s.Stop();
    Settle();
    EXPECT_EQ(Render(0.05).Peak(), 0.0f);

    s.PlayOneShot(ToneClip(kTone, 1.0, true));
    EXPECT_EQ(log.Errors().size(), 1u); // streamed clips cannot play as one-shots
}

TEST_F(AudioTest, ClipAtPointPlaysOnceThere) {
    auto blip = ToneClip(kTone, 0.1, false, 0.5);
    audio->PlayClipAtPoint(blip, Vector3{0, 0, 0.5f});
    EXPECT_GT(Render(0.05).Peak(), 0.1f);
    Render(0.1);
    Step();
    EXPECT_EQ(audio->ActiveVoiceCount(), 0);

    audio->PlayClipAtPoint(blip, Vector3{0, 0, 600}); // beyond its 500 m of range
    EXPECT_EQ(Render(0.05).Peak(), 0.0f);

    audio->PlayClipAtPoint(nullptr, Vector3{});
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(AudioTest, PlaysWhenEnabledAndStopsWhenDisabled) {
    engine::SceneObject& o = Make("Jingle");
    o.SetActive(false);
    auto& s = o.AddComponent<AudioSource>();
    s.clip = ToneClip(kTone, 1.0);
    s.loop = true;
    EXPECT_FALSE(s.IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_GT(Render(0.1).Peak(), 0.3f);

    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    Settle();
    EXPECT_EQ(Render(0.1).Peak(), 0.0f);

    s.playOnEnable = false;
    s.SetEnabled(true);
    EXPECT_FALSE(s.IsPlaying());
    engine.Destroy(o);
    EXPECT_EQ(audio->ActiveVoiceCount(), 0);
}

TEST_F(AudioTest, SourcesEnabledBeforeTheSystemJoinIt) {
    audio.reset();
    AudioSource& s = Source(ToneClip(kTone, 1.0));
    s.Play(); // no system: nothing to play on
    EXPECT_FALSE(s.IsPlaying());
    audio = engine::AudioSystem::Create(engine, engine::AudioBackend::Loopback);
    ASSERT_TRUE(audio);
    s.Play();
    EXPECT_GT(Render(0.1).Peak(), 0.3f);
    audio.reset(); // sources forget a system that goes
    EXPECT_FALSE(s.IsPlaying());
}

} // namespace
} // namespace lanefire::test
