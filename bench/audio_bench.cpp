// Audio cost: rendering one second of the mix through the loopback renderer with N
// sources playing: looping 22050 Hz clips, half of them flat and half placed around a
// listener, one of the flat ones streamed (music). Each iteration is one engine frame
// (which brings the sources to the mixer) and one RenderLoopback of 44100 stereo frames;
// the allocations of both are reported.
//
// Target on one desktop core: BM_AudioMix/32 under 20 ms with 0 allocations.

#include "bench/bench_support.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/scene/audio_clip.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using lanefire::bench::ReportPerIteration;

using engine::AudioClip;
using engine::AudioSource;
using engine::Vector3;

// A mono 16-bit WAV of `seconds` of a tone with a few harmonics.
std::vector<unsigned char> ToneWav(double hz, double seconds) {
    constexpr int kRate = 22050;
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::vector<unsigned char> b;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double v =
            0.5 * std::sin(6.283185307 * hz * t) + 0.2 * std::sin(12.56637061 * hz * t);
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767.0)), 2);
    }
    return b;
}

std::shared_ptr<AudioClip> Clip(double hz, double seconds, bool stream) {
    std::string error;
    return AudioClip::FromWav(ToneWav(hz, seconds), stream, error);
}

void BM_AudioMix(benchmark::State& state) {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    auto audio = engine::AudioSystem::Create(engine, engine::AudioBackend::Loopback);
    if (!audio) {
        state.SkipWithError("no loopback renderer");
        return;
    }
    engine.CreateObject("Camera").AddComponent<engine::AudioListener>();
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 4; ++i)
        clips.push_back(Clip(110.0 * (i + 1), 1.0 + 0.25 * i, false));
    const auto music = Clip(220.0, 8.0, true);
    for (int i = 0; i < count; ++i) {
        auto& o = engine.CreateObject("Source");
        auto& s = o.AddComponent<AudioSource>();
        s.clip = i == 0 ? music : clips[static_cast<std::size_t>(i) % clips.size()];
        s.loop = true;
        s.volume = 0.5f;
        s.pitch = 0.75f + 0.05f * static_cast<float>(i % 10);
        if (i % 2 == 1) {
            s.spatial = true;
            s.maxDistance = 100.0f;
            const float angle = 0.4f * static_cast<float>(i);
            o.GetTransform().SetPosition(
                Vector3{10.0f * std::cos(angle), 0.0f, 10.0f * std::sin(angle)});
        }
        s.Play();
    }
    std::vector<float> second(2 * engine::AudioSystem::kLoopbackRate);
    // Warm up: buffers uploaded, streams primed.
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
    audio->RenderLoopback(second);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        allocations += lanefire::alloc::CountDuring([&] {
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
            audio->RenderLoopback(second);
        });
        benchmark::DoNotOptimize(second.data());
    }
    if (audio->ActiveVoiceCount() != count)
        state.SkipWithError("a source stopped playing");
    ReportPerIteration(state, "allocs_per_second_of_mix", allocations);
}
BENCHMARK(BM_AudioMix)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
