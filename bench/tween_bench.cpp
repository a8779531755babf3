// The cost of tweens in a frame: 1,000 running tweens on 1,000 objects, of every kind
// (moves in world and parent coordinates, scales, rotations, value tweens feeding a
// receiver, punches and shakes), all looping so the count stays put. Each iteration is a
// whole engine frame with the tween system as its only system (no renderer), so it is the
// tweens' pass plus the bare frame loop; heap allocations per frame are counted beside
// the time (the warm-up frames run before the measurement).
//
// Target: BM_Tweens/1000 under 100 µs with 0 allocations.

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/tween_system.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <benchmark/benchmark.h>

namespace {

using lanefire::bench::ReportPerIteration;

using engine::LoopType;
using engine::SceneObject;
using engine::TweenCall;
using engine::TweenOptions;

// Takes a value tween's updates, as a gauge on a screen would.
class Gauge : public engine::Component {
public:
    float level = 0;
    static void Describe(engine::TypeBuilder& t) { t.Message<&Gauge::Set>("Set"); }
    void Set(float v) { level = v; }
};

void BM_Tweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::TweenSystem tweens(engine);

    for (int i = 0; i < count; ++i) {
        SceneObject& parent = engine.CreateObject("Holder");
        parent.GetTransform().SetPosition({static_cast<float>(i % 40), 0, 0});
        SceneObject& o = engine.CreateObject("Moved", &parent);
        TweenOptions loop;
        loop.duration = 0.5f + 0.25f * static_cast<float>(i % 4);
        loop.loop = i % 2 == 0 ? LoopType::PingPong : LoopType::Restart;
        loop.ease = static_cast<engine::EaseType>(i % 33);
        switch (i % 8) {
        case 0:
            tweens.MoveTo(o, {1, 2, 3}, loop);
            break;
        case 1:
            loop.local = true;
            tweens.MoveTo(o, {0, 5, 0}, loop);
            break;
        case 2:
            tweens.ScaleTo(o, {2, 2, 2}, loop);
            break;
        case 3:
            loop.local = i % 16 == 3;
            tweens.RotateTo(o, {10, 180, 45}, loop);
            break;
        case 4:
            o.AddComponent<Gauge>();
            tweens.ValueTo(o, 0, 100, TweenCall(&o, "Set"), loop);
            break;
        case 5:
            tweens.PunchScale(o, {0.3f, 0.3f, 1}, loop);
            break;
        case 6:
            tweens.PunchPosition(o, {0, 0.01f, 0}, loop);
            break;
        default:
            tweens.ShakeRotation(o, {0, 0, 0.2f}, loop);
            break;
        }
    }
    auto oneFrame = [&] {
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    };
    for (int i = 0; i < 120; ++i)
        oneFrame();

    std::uint64_t allocations = 0;
    for (auto _ : state)
        allocations += lanefire::alloc::CountDuring(oneFrame);
    ReportPerIteration(state, "allocs_per_frame", allocations);
    state.counters["tweens"] = static_cast<double>(tweens.Count());
}
BENCHMARK(BM_Tweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
