// The renderer's frame cost: an offscreen 1280 x 720 frame of 2,000 visible boxes in 8
// materials on GL ES 3 (software rendering on a machine without a GPU), with glFinish
// each iteration so the time includes the drawing, not just the command submission.
// Counters: draw calls and heap allocations per frame. BM_CullAndBatch is the same scene
// on the null back end: the renderer's own CPU work (culling, sorting, grouping, instance
// data) without the driver.
//
// Target: BM_RenderFrame/2000 under 16 ms on two cores of llvmpipe
// (LP_NUM_THREADS=2 taskset -c 0,1 lanefire-bench --benchmark_filter=BM_RenderFrame),
// with 8 mesh draws (+1 sky) and 0 allocations.

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/engine/render/gl_test_context.hpp"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using lanefire::bench::ReportPerIteration;

// A stretch of road seen from a chase camera: boxes in 10 lanes, 200 rows deep.
void BuildRoad(engine::Engine& engine, int count) {
    auto& cam = engine.CreateObject("Camera");
    cam.GetTransform().SetPositionAndRotation({0, 12, -20}, engine::Quaternion::Euler(20, 0, 0));
    cam.AddComponent<engine::Camera>().farClipPlane = 1000.0f;
    auto& sun = engine.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<engine::Light>();
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<engine::Material>();
        m->color = engine::Color{(i & 1) ? 0.9f : 0.3f, (i & 2) ? 0.9f : 0.3f,
                                 (i & 4) ? 0.9f : 0.3f, 1.0f};
        materials.push_back(m);
    }
    auto box = engine::Mesh::Box({1.8f, 1.4f, 4.0f});
    for (int i = 0; i < count; ++i) {
        auto& o = engine.CreateObject("Car");
        o.GetTransform().SetPosition(
            {static_cast<float>(i % 10) * 2.5f - 11.25f, 0.7f, static_cast<float>(i / 10) * 4.5f});
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.mesh = box;
        r.materials.push_back(materials[i % 8]);
    }
}

void BM_RenderFrame(benchmark::State& state) {
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    lanefire::test::GlTestContext gl(kWidth, kHeight);
    if (!gl.Ok()) {
        state.SkipWithError(gl.Problem().c_str());
        return;
    }
    engine::ManualClock clock;
    engine::Engine engine(clock);
    {
        std::unique_ptr<engine::Renderer> renderer =
            engine::Renderer::Create(engine, {kWidth, kHeight, 3});
        if (!renderer) {
            state.SkipWithError("no GL renderer");
            return;
        }
        BuildRoad(engine, static_cast<int>(state.range(0)));
        // Warm up: uploads and buffer growth happen in the first frames.
        for (int i = 0; i < 3; ++i) {
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
        }
        glFinish();
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            clock.Advance(1.0 / 60.0);
            allocations += lanefire::alloc::CountDuring([&] { engine.RunFrame(); });
            glFinish();
        }
        const engine::RenderStats stats = renderer->LastFrameStats();
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["drawn"] = stats.objectsDrawn;
        ReportPerIteration(state, "allocs", allocations);
        engine.Shutdown();
    }
}
BENCHMARK(BM_RenderFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CullAndBatch(benchmark::State& state) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    {
        std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateNull(engine);
        BuildRoad(engine, static_cast<int>(state.range(0)));
        for (int i = 0; i < 3; ++i) {
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
        }
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            clock.Advance(1.0 / 60.0);
            allocations += lanefire::alloc::CountDuring([&] { engine.RunFrame(); });
        }
        state.counters["draw_calls"] = renderer->LastFrameStats().drawCalls;
        ReportPerIteration(state, "allocs", allocations);
        engine.Shutdown();
    }
}
BENCHMARK(BM_CullAndBatch)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
