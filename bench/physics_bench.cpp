// Physics costs: one 0.02 s step of a busy world, and a batch of ray casts against it. The
// world: a triangle-mesh ground, N boxes that never sleep, 40 static triggers (some with a
// box inside) and one car driving in circles on four wheel colliders. Each benchmark
// reports the heap allocations it made per iteration.
//
// Targets on one desktop core: BM_PhysicsStep/60 under 150 us with 0 allocations,
// BM_Raycast/100 under 20 us, BM_PhysicsStepParked/2000 a parked_over_empty ratio of 1.

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/engine/physics/vehicle_builder.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

namespace {

using lanefire::bench::ReportPerIteration;

using engine::Engine;
using engine::ManualClock;
using engine::PhysicsSystem;
using engine::Vector3;

constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 300;

struct PhysicsScene {
    ManualClock clock;
    Engine engine{clock};
    PhysicsSystem physics{engine};

    explicit PhysicsScene(int boxes) {
        // 160 m square of 4 m cells, gently rolling.
        std::vector<Vector3> vertices;
        std::vector<std::uint32_t> indices;
        constexpr int kCells = 40;
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
                vertices.push_back(
                    {x * 4.0f - 80.0f, 0.2f * std::sin(x * 0.9f + z * 0.4f), z * 4.0f - 80.0f});
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const auto at = [](int i, int k) { return std::uint32_t(k * (kCells + 1) + i); };
                indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z),
                                               at(x + 1, z + 1), at(x + 1, z)});
            }
        engine.CreateObject("Ground").AddComponent<engine::MeshCollider>().SetMesh(vertices,
                                                                                   indices);
        for (int i = 0; i < boxes; ++i) {
            auto& box = engine.CreateObject("Box");
            box.GetTransform().SetPosition(
                {-30.0f + (i % 10) * 3.0f, 1.0f, 30.0f + (i / 10) * 3.0f});
            box.AddComponent<engine::BoxCollider>();
            auto& body = box.AddComponent<engine::RigidBody>();
            body.sleepThreshold = 0.0f; // awake for the whole run
        }
        for (int i = 0; i < 40; ++i) {
            auto& trigger = engine.CreateObject("Trigger");
            // Every fourth one sits over a box; the rest line the car's circle.
            const Vector3 at = i % 4 == 0 ? Vector3{-30.0f + (i / 4 % 10) * 3.0f, 1.0f, 30.0f}
                                          : Vector3{-40.0f + i * 2.0f, 1.0f, -40.0f};
            trigger.GetTransform().SetPosition(at);
            auto& box = trigger.AddComponent<engine::BoxCollider>();
            box.size = {2, 2, 2};
            box.isTrigger = true;
        }
        lanefire::test::Vehicle car =
            lanefire::test::BuildVehicle(engine, lanefire::test::CarParams(), {0, 0.9f, 0});
        car.SetMotor(250.0f);
        car.SetSteer(10.0f);
        for (int i = 0; i < kWarmUpSteps; ++i)
            Frame();
    }

    void Frame() {
        clock.Advance(kStep);
        engine.RunFrame();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    PhysicsScene scene(static_cast<int>(state.range(0)));
    const std::uint64_t before = scene.engine.GetTime().FixedStepCount();
    std::uint64_t allocations = 0;
    for (auto _ : state)
        allocations += lanefire::alloc::CountDuring([&] { scene.Frame(); });
    if (scene.engine.GetTime().FixedStepCount() - before !=
        static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not run exactly one physics step");
    ReportPerIteration(state, "allocs_per_step", allocations);
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(60);

void BM_Raycast(benchmark::State& state) {
    PhysicsScene scene(60);
    // Rays down onto the ground and boxes, and level ones across the box field, as the
    // wheels, lane checks and near-miss probes cast them.
    std::vector<std::pair<Vector3, Vector3>> rays;
    engine::Random rng(7);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const Vector3 from{rng.Range(-40.0f, 40.0f), 3.0f, rng.Range(-40.0f, 60.0f)};
        rays.push_back(i % 2 == 0 ? std::pair{from, Vector3::Down()}
                                  : std::pair{Vector3{from.x, 1.0f, from.z}, Vector3::Forward()});
    }
    std::uint64_t allocations = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        allocations += lanefire::alloc::CountDuring([&] {
            for (const auto& [from, dir] : rays) {
                engine::RaycastHit hit;
                hits += scene.physics.Raycast(from, dir, hit, 20.0f) ? 1 : 0;
            }
        });
    }
    benchmark::DoNotOptimize(hits);
    ReportPerIteration(state, "hits_per_batch", hits);
    ReportPerIteration(state, "allocs_per_batch", allocations);
}
BENCHMARK(BM_Raycast)->Arg(100);

// One pooled car out of play and another back in at a new place, then a step: N pooled
// boxes with trigger sensors cycling through a trigger zone, as traffic recycles cars.
void BM_PhysicsPoolCycle(benchmark::State& state) {
    PhysicsScene scene(0);
    auto& zone = scene.engine.CreateObject("Zone").AddComponent<engine::BoxCollider>();
    zone.size = {6, 4, 6};
    zone.isTrigger = true;
    std::vector<engine::SceneObject*> cars;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        auto& car = scene.engine.CreateObject("Car");
        car.GetTransform().SetPosition({20.0f + 4.0f * static_cast<float>(i), 1, 0});
        car.AddComponent<engine::RigidBody>().useGravity = false;
        car.AddComponent<engine::BoxCollider>().size = {1, 1, 2};
        auto& sensor =
            scene.engine.CreateObject("Sensor", &car).AddComponent<engine::BoxCollider>();
        sensor.size = {1.5f, 1.5f, 2.5f};
        sensor.isTrigger = true;
        cars.push_back(&car);
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    std::size_t turn = 0;
    auto cycle = [&] {
        engine::SceneObject& out = *cars[turn % count];
        engine::SceneObject& in = *cars[(turn + count / 2) % count];
        out.SetActive(false);
        const float x = turn % 3 == 0 ? 0.0f : 20.0f + static_cast<float>(turn % 5);
        in.GetTransform().SetPosition({x, 1, -1.0f + static_cast<float>(turn % 2)});
        in.SetActive(true);
        in.FindComponent<engine::RigidBody>()->SetVelocity({0, 0, 3});
        ++turn;
        scene.Frame();
    };
    for (std::size_t i = 0; i < 4 * count; ++i)
        cycle();
    std::uint64_t allocations = 0;
    for (auto _ : state)
        allocations += lanefire::alloc::CountDuring(cycle);
    ReportPerIteration(state, "allocs_per_cycle", allocations);
}
BENCHMARK(BM_PhysicsPoolCycle)->Arg(16);

// A step of the busy world while N pooled objects wait out of play, their physics kept for
// when they come back: half of them traffic cars (a body and a box), half pick-ups (a
// static trigger box), N colliders in all, parked where they last were, along the road.
// Parked ones must cost the step nothing: the same world without them steps in turns with
// this one in the same run, each timed in this thread's processor time, so
// parked_over_empty stays readable on a busy machine.
void BM_PhysicsStepParked(benchmark::State& state) {
    PhysicsScene empty(60);
    PhysicsScene parked(60);
    std::vector<engine::SceneObject*> pooled;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        auto& o = parked.engine.CreateObject(i % 2 == 0 ? "Car" : "Pickup");
        o.GetTransform().SetPosition({-40.0f + static_cast<float>(i % 40) * 2.0f, 1.0f,
                                      -40.0f + static_cast<float>(i / 40)});
        auto& box = o.AddComponent<engine::BoxCollider>();
        if (i % 2 == 0) {
            o.AddComponent<engine::RigidBody>().useGravity = false;
            box.size = {1, 1, 2};
        } else {
            box.isTrigger = true;
        }
        pooled.push_back(&o);
    }
    parked.Frame(); // in play once, so what they leave behind is what pooling keeps
    for (engine::SceneObject* o : pooled)
        o->SetActive(false);
    for (int i = 0; i < 10; ++i)
        parked.Frame();

    auto micros = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
    };
    auto time = [&](PhysicsScene& scene) {
        const double start = micros();
        scene.Frame();
        return micros() - start;
    };
    double emptyUs = 0.0;
    double parkedUs = 0.0;
    bool emptyFirst = true;
    for (auto _ : state) {
        // Each goes first every other time, so neither always finds the caches warm.
        if (emptyFirst) {
            emptyUs += time(empty);
            parkedUs += time(parked);
        } else {
            parkedUs += time(parked);
            emptyUs += time(empty);
        }
        emptyFirst = !emptyFirst;
    }
    state.counters["empty_us"] = benchmark::Counter(emptyUs, benchmark::Counter::kAvgIterations);
    state.counters["parked_us"] = benchmark::Counter(parkedUs, benchmark::Counter::kAvgIterations);
    state.counters["parked_over_empty"] = emptyUs > 0.0 ? parkedUs / emptyUs : 0.0;
}
BENCHMARK(BM_PhysicsStepParked)->Arg(2000);

} // namespace
