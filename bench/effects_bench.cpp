// The cost of effects per frame: particle systems simulating and handing billboards to the
// list, and animators sampling and applying poses. Each reports the heap allocations it
// made per iteration beside its time (the steady state must not allocate).

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/billboards.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using lanefire::bench::ReportPerIteration;

using engine::AnimationCurve;
using engine::Animator;
using engine::AnimatorState;
using engine::Engine;
using engine::ManualClock;
using engine::ParticleSystem;

constexpr double kFrame = 1.0 / 60.0;

// Particles alive at once, spread over 10 systems, each emitting at the rate that keeps
// its pool full; the frame includes handing them all to the billboard list.
void BM_ParticleFrame(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    engine::BillboardList list;
    engine.SetService<engine::BillboardList>(&list);
    const int perSystem = static_cast<int>(state.range(0) / 10);
    for (int i = 0; i < 10; ++i) {
        auto& ps = engine.CreateObject("Fx").AddComponent<ParticleSystem>();
        ps.maxParticles = perSystem;
        ps.startLifetime = 1.0f;
        ps.rateOverTime = static_cast<float>(perSystem);
        ps.gravityModifier = 1.0f;
        ps.alphaOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
        ps.sizeOverLifetime = AnimationCurve::EaseInOut(0, 0.5f, 1, 2);
    }
    for (int i = 0; i < 90; ++i) {
        list.Clear();
        clock.Advance(kFrame);
        engine.RunFrame();
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        list.Clear();
        clock.Advance(kFrame);
        allocations += lanefire::alloc::CountDuring([&] { engine.RunFrame(); });
    }
    benchmark::DoNotOptimize(list.Billboards().size());
    state.counters["billboards"] = static_cast<double>(list.Billboards().size());
    ReportPerIteration(state, "allocs", allocations);
    engine.SetService<engine::BillboardList>(nullptr);
}
BENCHMARK(BM_ParticleFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Animators each looping a clip with all nine axes animated.
void BM_AnimatorFrame(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    AnimatorState spin;
    spin.name = "Spin";
    spin.length = 1.0f;
    spin.loop = true;
    for (AnimationCurve* c :
         {&spin.position.x, &spin.position.y, &spin.position.z, &spin.rotation.x, &spin.rotation.y,
          &spin.rotation.z, &spin.scale.x, &spin.scale.y, &spin.scale.z})
        *c = AnimationCurve({{0, 0, 0, 1}, {0.3f, 1, 0, 0}, {0.7f, -1, 0, 0}, {1, 0, 1, 0}});
    for (std::int64_t i = 0; i < state.range(0); ++i)
        engine.CreateObject("Rig").AddComponent<Animator>().states = {spin};
    for (int i = 0; i < 5; ++i) {
        clock.Advance(kFrame);
        engine.RunFrame();
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        clock.Advance(kFrame);
        allocations += lanefire::alloc::CountDuring([&] { engine.RunFrame(); });
    }
    ReportPerIteration(state, "allocs", allocations);
}
BENCHMARK(BM_AnimatorFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
