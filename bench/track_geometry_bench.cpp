// The level's spatial index answering point queries, as the track asks it for a first
// segment under a car.
//
// BM_LevelQuery/N: N road-segment boxes (18 m wide, 1.9 m long, nine in ten of category
// "tokens") laid end to end along a winding road in a 4 km world, queried at points on the
// road through the buffer form of Query (no allocation once warm). Only the cells on the way
// down to the point are visited; the counters skip subtrees without tokens.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/level_object.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using game::BoundsG;
using game::Vector3G;

struct IndexWorld {
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    game::LevelManager* level = nullptr;
    std::vector<Vector3G> centres;

    explicit IndexWorld(int count) {
        engine::SceneObject& levelObject = engine.CreateObject("Level");
        level = &levelObject.AddComponent<game::LevelManager>();
        level->worldBoundsMin = {-2000.0f, -10.0f, -100.0f};
        level->worldBoundsMax = {2000.0f, 10.0f, 3900.0f};
        std::vector<game::LevelObject*> objects;
        for (int i = 0; i < count; ++i) {
            // Along +z, weaving a few hundred metres left and right.
            const float z = static_cast<float>(i) * (3800.0f / static_cast<float>(count));
            const Vector3G centre{300.0f * std::sin(z * 0.004f), 0.0f, z};
            engine::SceneObject& object = engine.CreateObject("Segment", &levelObject);
            object.GetTransform().SetPosition(centre);
            auto& indexed = object.AddComponent<game::LevelObject>();
            indexed.category = i % 10 == 0 ? "scenery" : "tokens";
            indexed.layersMask = 1;
            objects.push_back(&indexed);
            centres.push_back(centre);
        }
        level->Initialize();
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->SetBounds(BoundsG(centres[i], {18.0f, 0.2f, 1.9f}));
    }
};

void BM_LevelQuery(benchmark::State& state) {
    IndexWorld world(static_cast<int>(state.range(0)));
    std::vector<Vector3G> points;
    for (std::size_t i = 0; i < world.centres.size(); i += world.centres.size() / 64 + 1)
        points.push_back(world.centres[i] + Vector3G(2.0f, 0.0f, 0.5f));
    std::vector<game::LevelObject*> found;
    found.reserve(64);
    std::size_t next = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        const Vector3G& p = points[next];
        next = next + 1 == points.size() ? 0 : next + 1;
        world.level->Query(BoundsG(p, Vector3G::zero), "tokens", -1, found);
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits/query"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LevelQuery)->Arg(2000);

} // namespace
