#pragma once
// Shared by the audio tests: an engine with the loopback mixer, clips made in memory, and
// measurements of rendered sound.

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/scene/audio_clip.hpp"

#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lanefire::test {

/// A mono 16-bit WAV file of a sine tone: `amplitude` of full scale, `hz`, `seconds` long.
inline std::vector<unsigned char> ToneWav(double hz, double seconds, double amplitude = 1.0,
                                          int rate = 22050) {
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
    std::vector<unsigned char> b;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint32_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    const auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = amplitude * 32767.0 * std::sin(2.0 * 3.14159265358979 * hz * i / rate);
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    return b;
}

inline engine::AssetRef<engine::AudioClip> ToneClip(double hz, double seconds, bool stream = false,
                                                    double amplitude = 1.0) {
    std::string error;
    auto clip = engine::AudioClip::FromWav(ToneWav(hz, seconds, amplitude), stream, error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

/// Interleaved stereo samples and what can be measured on them.
struct Rendered {
    std::vector<float> samples;
    int rate = engine::AudioSystem::kLoopbackRate;

    std::size_t Frames() const { return samples.size() / 2; }
    float Sample(std::size_t frame, int channel) const { return samples[2 * frame + channel]; }
    /// The largest magnitude on one channel (0 left, 1 right) or both (-1).
    float Peak(int channel = -1) const {
        float peak = 0.0f;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (channel < 0 || int(i % 2) == channel)
                peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    /// Hz, from the rising zero crossings of the left channel.
    double Frequency() const {
        int first = -1;
        int last = -1;
        int count = 0;
        for (std::size_t f = 1; f < Frames(); ++f)
            if (Sample(f - 1, 0) < 0.0f && Sample(f, 0) >= 0.0f) {
                if (first < 0)
                    first = static_cast<int>(f);
                last = static_cast<int>(f);
                ++count;
            }
        if (count < 2)
            return 0.0;
        return double(count - 1) * rate / double(last - first);
    }
};

/// An engine whose AudioSystem mixes to the loopback renderer.
class AudioTest : public EngineTest {
protected:
    std::unique_ptr<engine::AudioSystem> audio =
        engine::AudioSystem::Create(engine, engine::AudioBackend::Loopback);

    void SetUp() override { ASSERT_TRUE(audio); }

    /// Renders `seconds` of the mix.
    Rendered Render(double seconds) {
        Rendered r;
        r.samples.resize(2 * static_cast<std::size_t>(std::lround(seconds * r.rate)));
        EXPECT_TRUE(audio->RenderLoopback(r.samples));
        return r;
    }

    /// Renders past the millisecond over which the mixer fades out a voice that was just
    /// paused or stopped.
    void Settle() { Render(0.005); }

    /// A flat source playing `clip` on a new object.
    engine::AudioSource& Source(const engine::AssetRef<engine::AudioClip>& clip, bool loop = true,
                                engine::Vector3 at = {}) {
        engine::SceneObject& o = Make("Source");
        o.GetTransform().SetPosition(at);
        auto& s = o.AddComponent<engine::AudioSource>();
        s.clip = clip;
        s.loop = loop;
        return s;
    }
};

} // namespace lanefire::test
