// Loading data: a scene file of 2,000 objects with three components each, and copying a
// 50-object template read from a template file.
//
// Targets (Release, one desktop core): BM_SceneLoad/2000 under 20 ms, BM_TemplateCopy/50
// under 50 us.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template_library.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Engine;
using engine::ManualClock;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::TypeBuilder;

// Three components a traffic scene might hold: motion, looks, and a link to another object.
class BenchMotion : public engine::Behaviour {
public:
    float speed = 0;
    int lane = 0;
    engine::Vector3 offset;
    static void Describe(TypeBuilder& t) {
        t.Field<&BenchMotion::speed>("speed")
            .Field<&BenchMotion::lane>("lane")
            .Field<&BenchMotion::offset>("offset");
    }
};

class BenchLook : public engine::Component {
public:
    engine::Color tint;
    std::string label;
    static void Describe(TypeBuilder& t) {
        t.Field<&BenchLook::tint>("tint").Field<&BenchLook::label>("label");
    }
};

class BenchLink : public engine::Component {
public:
    Ref<SceneObject> next;
    std::vector<float> weights;
    static void Describe(TypeBuilder& t) {
        t.Field<&BenchLink::next>("next").Field<&BenchLink::weights>("weights");
    }
};

void RegisterBenchComponents() {
    engine::ComponentRegistry::Register<BenchMotion>();
    engine::ComponentRegistry::Register<BenchLook>();
    engine::ComponentRegistry::Register<BenchLink>();
}

// `count` objects, ten roots with the rest as their children, every object with the
// three components; each link points at the next object by id.
std::string SceneText(int count) {
    std::string text = "{\"objects\": [\n";
    const int roots = 10;
    const int perRoot = count / roots;
    int n = 0;
    auto object = [&](int i, bool last) {
        text += "{\"name\": \"Object" + std::to_string(i) + "\", \"id\": \"o" + std::to_string(i) +
                "\", \"position\": [" + std::to_string(i % 7) + ", 0, " + std::to_string(i) +
                "], \"rotation\": [0, " + std::to_string(i % 360) +
                ", 0], \"components\": ["
                "{\"type\": \"BenchMotion\", \"speed\": " +
                std::to_string(10 + i % 5) + ".5, \"lane\": " + std::to_string(i % 3) +
                ", \"offset\": [0.5, 1, 2]}, "
                "{\"type\": \"BenchLook\", \"tint\": \"#ff8800\", \"label\": \"car " +
                std::to_string(i) +
                "\"}, "
                "{\"type\": \"BenchLink\", \"next\": {\"ref\": \"#o" +
                std::to_string((i + 1) % count) + "\"}, \"weights\": [0.25, 0.5, 0.25]}]";
        (void)last;
    };
    for (int r = 0; r < roots; ++r) {
        object(n++, false);
        text += ", \"children\": [\n";
        for (int c = 1; c < perRoot; ++c) {
            object(n++, false);
            text += c + 1 < perRoot ? "},\n" : "}\n";
        }
        text += r + 1 < roots ? "]},\n" : "]}\n";
    }
    text += "]}\n";
    return text;
}

void BM_SceneLoad(benchmark::State& state) {
    RegisterBenchComponents();
    const int count = static_cast<int>(state.range(0));
    const auto file = std::filesystem::temp_directory_path() /
                      ("lanefire_bench_scene_" + std::to_string(count) + ".json");
    std::ofstream(file) << SceneText(count);

    ManualClock clock;
    Engine engine(clock);
    engine::LogCapture quiet;
    for (auto _ : state) {
        Scene& scene = engine.CreateScene("Bench");
        engine::LoadSceneFile(engine, scene, file, nullptr);
        state.PauseTiming();
        const std::size_t loaded = engine.ObjectCount();
        if (loaded != static_cast<std::size_t>(count) || !quiet.Errors().empty()) {
            state.SkipWithError("the scene did not load whole");
            break;
        }
        engine.UnloadScene(scene);
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(count);
    std::filesystem::remove(file);
}
BENCHMARK(BM_SceneLoad)->Arg(2000)->Unit(benchmark::kMillisecond);

// A template of `count` objects: a root, and the rest in a two-level tree below it.
std::string TemplateText(int count) {
    std::string text = "{\"objects\": [{\"name\": \"Truck\", \"components\": ["
                       "{\"type\": \"BenchMotion\", \"speed\": 20}, "
                       "{\"type\": \"BenchLink\", \"next\": {\"ref\": \"Truck/Part1\"}}], "
                       "\"children\": [";
    for (int i = 1; i < count; ++i) {
        text += std::string(i > 1 ? ", " : "") + "{\"name\": \"Part" + std::to_string(i) +
                "\", \"position\": [" + std::to_string(i) +
                ", 0, 0], \"components\": [{\"type\": \"BenchLook\", \"label\": \"part\"}, "
                "{\"type\": \"BenchLink\", \"next\": {\"ref\": \"Truck\"}}]}";
    }
    text += "]}]}";
    return text;
}

// Copies only are timed; the copies are destroyed and freed in untimed batches.
void BM_TemplateCopy(benchmark::State& state) {
    RegisterBenchComponents();
    ManualClock clock;
    Engine engine(clock);
    engine::TemplateLibrary library(engine, std::filesystem::temp_directory_path());
    library.AddSource("templates/Truck", TemplateText(static_cast<int>(state.range(0))));
    SceneObject* source = library.Get("templates/Truck");
    if (!source) {
        state.SkipWithError("the template did not load");
        return;
    }
    std::vector<SceneObject*> copies;
    copies.reserve(256);
    for (auto _ : state) {
        copies.push_back(&engine.Copy(*source));
        if (copies.size() == 256) {
            state.PauseTiming();
            for (SceneObject* copy : copies)
                engine.Destroy(*copy);
            copies.clear();
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TemplateCopy)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
