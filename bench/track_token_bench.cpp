// The token search from a world point with no start segment: the spatial index supplies a
// first segment and the walk of the segment graph finds the one under the point.
//
// BM_TokenQuery/N: N connected segments (straights and curves), the point half a metre
// above the road (as a car's position is), so the zero-size box meets no flat segment box,
// the whole-world query supplies any segment and the walk does the work.
// BM_TokenQueryOnGround/N: the same points at y = 0, where the index finds the segment at
// once.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/quaternion.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/level_object.hpp"
#include "game/track/mark.hpp"
#include "game/track/mark_manager.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using game::Mark;
using game::Vector3G;

// A winding road of `count` segments along +z: straights between gentle curves that turn
// left and right in turn, all in the spatial index.
struct TokenWorld {
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    std::vector<Mark*> segments;
    game::MarkManager* marks = nullptr;

    explicit TokenWorld(int count) {
        engine::SceneObject& levelObject = engine.CreateObject("Level");
        auto& level = levelObject.AddComponent<game::LevelManager>();
        level.worldBoundsMin = {-6000.0f, -10.0f, -100.0f};
        level.worldBoundsMax = {6000.0f, 10.0f, 12000.0f};
        Vector3G pos = Vector3G::zero;
        Vector3G tang = Vector3G::forward;
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& object = engine.CreateObject("Segment", &levelObject);
            object.GetTransform().SetPositionAndRotation(pos,
                                                         engine::Quaternion::LookRotation(tang));
            Mark& mark = object.AddComponent<Mark>();
            mark.width = 18.0f;
            if (i % 2 == 0) {
                mark.type = game::MarkType::Rect;
                mark.lengthOrRadius = 20.0f;
            } else {
                mark.type = game::MarkType::Curve;
                mark.lengthOrRadius = 60.0f;
                mark.arcAngle = 30.0f;
                mark.curveDir = (i / 2) % 2 == 0 ? 1.0f : -1.0f;
            }
            auto& indexed = object.AddComponent<game::LevelObject>();
            indexed.category = "tokens";
            indexed.layersMask = -1;
            if (!segments.empty()) {
                segments.back()->nextLinks.emplace_back(&mark);
                mark.prevLinks.emplace_back(segments.back());
            }
            segments.push_back(&mark);
            mark.TokenToWorld(1.0f, 0.0f, pos, tang);
        }
        level.Initialize();
        marks = game::MarkManager::Instance();
    }

    // Points on segments spread along the road, a little off the centre line.
    std::vector<Vector3G> Points(float height) const {
        std::vector<Vector3G> points;
        for (std::size_t i = 3; i < segments.size(); i += segments.size() / 16 + 1) {
            Vector3G pos, tang;
            segments[i]->TokenToWorld(0.4f, 0.3f, pos, tang);
            points.push_back(pos + Vector3G(0.0f, height, 0.0f));
        }
        return points;
    }
};

void RunQueries(benchmark::State& state, float height) {
    TokenWorld world(static_cast<int>(state.range(0)));
    const std::vector<Vector3G> points = world.Points(height);
    std::size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        game::MarkManager::TokenHit hit;
        found += world.marks->GetToken(points[next], hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
        next = (next + 1) % points.size();
    }
    if (found != static_cast<int>(state.iterations()))
        state.SkipWithError("a query point found no segment");
}

void BM_TokenQuery(benchmark::State& state) {
    RunQueries(state, 0.5f);
}
BENCHMARK(BM_TokenQuery)->Arg(200);

void BM_TokenQueryOnGround(benchmark::State& state) {
    RunQueries(state, 0.0f);
}
BENCHMARK(BM_TokenQueryOnGround)->Arg(200);

} // namespace
