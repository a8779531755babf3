// The engine core's costs: one frame of a busy scene, a broadcast over a subtree,
// spawning a template, and finding components by type in a big world. Each reports the heap
// allocations it made per iteration beside its time, because the steady state of a frame must not
// allocate at all.
//
// Targets on one desktop core: BM_EngineFrame/1000 under 100 us, BM_Broadcast/100 under
// 5 us, both with 0 allocations.

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/math/vector3.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using lanefire::bench::ReportPerIteration;

using engine::Behaviour;
using engine::Engine;
using engine::ManualClock;
using engine::MessageId;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::Transform;
using engine::TypeBuilder;
using engine::Vector3;

// Three classes, so a frame calls through several vtables as a real scene does. Every hook
// writes to the behaviour or its transform, so none of the work can be optimised away.
template <int Kind>
class Worker : public Behaviour {
public:
    Vector3 velocity{1.0f + Kind, 0.5f, -0.25f * Kind};
    float distance = 0;
    float checksum = 0;

protected:
    void OnPhysicsStep() override {
        Transform& t = Object().GetTransform();
        t.SetLocalPosition(t.LocalPosition() + velocity * GetEngine().GetTime().DeltaTime());
    }
    void OnFrame() override {
        distance += velocity.Magnitude() * GetEngine().GetTime().DeltaTime();
    }
    void OnAfterFrame() override { checksum += Object().GetTransform().LocalPosition().x; }
};

constexpr int kWarmUpFrames = 5;

void BM_EngineFrame(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        SceneObject& car = engine.CreateObject("Car");
        car.AddComponent<Worker<0>>();
        car.AddComponent<Worker<1>>();
        car.AddComponent<Worker<2>>();
    }
    // Exactly one fixed step of real time per frame, so every frame runs one physics step.
    const double frame = engine.GetTime().FixedStep();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        clock.Advance(frame);
        engine.RunFrame();
    }
    const std::uint64_t stepsBefore = engine.GetTime().FixedStepCount();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        clock.Advance(frame);
        allocations += lanefire::alloc::CountDuring([&] { engine.RunFrame(); });
    }
    const std::uint64_t steps = engine.GetTime().FixedStepCount() - stepsBefore;
    if (steps != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the frames did not run exactly one physics step each");
    ReportPerIteration(state, "allocs_per_frame", allocations);
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

class BoostListener : public Behaviour {
public:
    std::int64_t total = 0;
    static void Describe(TypeBuilder& t) { t.Message<&BoostListener::Boost>("Boost"); }
    void Boost(int amount) { total += amount; }
};

// A root and count - 1 descendants, four children to an object, filled level by level
// (100 objects make five levels).
std::vector<SceneObject*> BuildTree(Engine& engine, std::int64_t count) {
    std::vector<SceneObject*> objects{&engine.CreateObject("Root")};
    for (std::size_t parent = 0; static_cast<std::int64_t>(objects.size()) < count; ++parent)
        for (int c = 0; c < 4 && static_cast<std::int64_t>(objects.size()) < count; ++c)
            objects.push_back(&engine.CreateObject("Node", objects[parent]));
    return objects;
}

void BM_Broadcast(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    const std::vector<SceneObject*> tree = BuildTree(engine, state.range(0));
    std::vector<BoostListener*> listeners;
    for (SceneObject* o : tree)
        listeners.push_back(&o->AddComponent<BoostListener>());
    SceneObject& root = *tree.front();
    const MessageId boost("Boost");
    root.Broadcast(boost, 1);
    std::uint64_t allocations = 0;
    for (auto _ : state)
        allocations += lanefire::alloc::CountDuring([&] { root.Broadcast(boost, 1); });
    for (const BoostListener* l : listeners)
        if (l->total != state.iterations() + 1) {
            state.SkipWithError("a listener missed a broadcast");
            break;
        }
    ReportPerIteration(state, "allocs_per_iteration", allocations);
}
BENCHMARK(BM_Broadcast)->Arg(100);

// A part of a template, holding a handle into its own tree that a copy must remap.
class Part : public Behaviour {
public:
    float mass = 1;
    Ref<SceneObject> vehicle;
    static void Describe(TypeBuilder& t) {
        t.Field<&Part::mass>("mass").Field<&Part::vehicle>("vehicle");
    }
};

// One iteration spawns a copy of the template and despawns it, including the free at the
// end of the frame: what the traffic spawner pays per car. allocs_per_copy counts only
// Engine::Copy.
void BM_CopyTemplate(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    Scene& assets = engine.CreateScene("templates", Scene::Kind::Assets);
    SceneObject& vehicle = engine.CreateObject("TrafficCar", nullptr, &assets);
    vehicle.AddComponent<Part>().vehicle = &vehicle;
    for (std::int64_t i = 1; i < state.range(0); ++i) {
        SceneObject& piece = engine.CreateObject("Piece", &vehicle);
        piece.GetTransform().SetLocalPosition({0.5f * static_cast<float>(i), 0, 0});
        Part& part = piece.AddComponent<Part>();
        part.mass = static_cast<float>(i);
        part.vehicle = &vehicle;
    }

    SceneObject& probe = engine.Copy(vehicle);
    if (probe.GetTransform().ChildCount() == 0 ||
        probe.GetTransform().Child(0).FindComponent<Part>()->vehicle.Get() != &probe) {
        state.SkipWithError("a copy's handles do not point into the copy");
        return;
    }
    engine.Destroy(probe);
    engine.RunFrame();

    std::uint64_t allocations = 0;
    for (auto _ : state) {
        SceneObject* copy = nullptr;
        allocations += lanefire::alloc::CountDuring([&] { copy = &engine.Copy(vehicle); });
        engine.Destroy(*copy);
        engine.RunFrame();
    }
    ReportPerIteration(state, "allocs_per_copy", allocations);
}
BENCHMARK(BM_CopyTemplate)->Arg(10)->Unit(benchmark::kMicrosecond);

// Searches by type in a world the size of a streamed track: blocks of 100 objects (a
// root, 9 groups of 10 leaves), each object holding two of three filler classes.
template <int Kind>
class Filler : public engine::Component {
public:
    int value = Kind;
};
class Beacon : public engine::Component {};
class Absent : public engine::Component {};

enum class FindCase : std::int64_t {
    Missing,   // no object has one: what a lookup of an absent manager pays every frame
    FoundLast, // one, in the last block
    Many,      // one on every block's root, all but the last block's inactive
};

constexpr std::int64_t kBlockSize = 100;

// Builds `objects` objects in blocks and places the beacons for `findCase`; returns the
// beacon a search must find (null when missing).
Beacon* BuildWorld(Engine& engine, std::int64_t objects, FindCase findCase) {
    const std::int64_t blocks = objects / kBlockSize;
    Beacon* expected = nullptr;
    int kind = 0;
    auto fill = [&](SceneObject& o) {
        switch (kind++ % 3) {
        case 0:
            o.AddComponent<Filler<0>>();
            o.AddComponent<Filler<1>>();
            break;
        case 1:
            o.AddComponent<Filler<1>>();
            o.AddComponent<Filler<2>>();
            break;
        default:
            o.AddComponent<Filler<2>>();
            o.AddComponent<Filler<0>>();
            break;
        }
    };
    for (std::int64_t b = 0; b < blocks; ++b) {
        SceneObject& root = engine.CreateObject("Block");
        fill(root);
        SceneObject* leaf = nullptr;
        for (int g = 0; g < 9; ++g) {
            SceneObject& group = engine.CreateObject("Group", &root);
            fill(group);
            for (int l = 0; l < 10; ++l) {
                leaf = &engine.CreateObject("Leaf", &group);
                fill(*leaf);
            }
        }
        const bool last = b == blocks - 1;
        if (findCase == FindCase::FoundLast && last)
            expected = &leaf->AddComponent<Beacon>();
        if (findCase == FindCase::Many) {
            Beacon& beacon = root.AddComponent<Beacon>();
            if (last)
                expected = &beacon;
            else
                root.SetActive(false);
        }
    }
    return expected;
}

const char* FindCaseName(FindCase c) {
    switch (c) {
    case FindCase::Missing:
        return "missing";
    case FindCase::FoundLast:
        return "found_last";
    case FindCase::Many:
        return "many_inactive";
    }
    return "?";
}

void BM_FindComponent(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    const auto findCase = static_cast<FindCase>(state.range(1));
    Beacon* expected = BuildWorld(engine, state.range(0), findCase);
    state.SetLabel(FindCaseName(findCase));
    // The absent class is the one searched when nothing is to be found.
    auto find = [&]() -> const engine::Component* {
        if (findCase == FindCase::Missing)
            return engine.FindComponent<Absent>();
        return engine.FindComponent<Beacon>();
    };
    if (find() != expected) {
        state.SkipWithError("the search did not find the expected component");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const engine::Component* found = nullptr;
        allocations += lanefire::alloc::CountDuring([&] { found = find(); });
        benchmark::DoNotOptimize(found);
    }
    ReportPerIteration(state, "allocs_per_find", allocations);
}
BENCHMARK(BM_FindComponent)
    ->ArgNames({"objects", "case"})
    ->Args({20000, static_cast<std::int64_t>(FindCase::Missing)})
    ->Args({20000, static_cast<std::int64_t>(FindCase::FoundLast)})
    ->Args({20000, static_cast<std::int64_t>(FindCase::Many)})
    ->Unit(benchmark::kMicrosecond);

// Every beacon of the world, inactive ones too, in hierarchy order: one per block.
void BM_FindComponents(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    BuildWorld(engine, state.range(0), FindCase::Many);
    std::vector<Beacon*> found;
    found.reserve(static_cast<std::size_t>(state.range(0) / kBlockSize));
    engine.FindComponents(found, true);
    if (static_cast<std::int64_t>(found.size()) != state.range(0) / kBlockSize) {
        state.SkipWithError("the search missed beacons");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        found.clear();
        allocations += lanefire::alloc::CountDuring([&] { engine.FindComponents(found, true); });
        benchmark::DoNotOptimize(found.data());
    }
    ReportPerIteration(state, "allocs_per_find", allocations);
}
BENCHMARK(BM_FindComponents)->ArgName("objects")->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
