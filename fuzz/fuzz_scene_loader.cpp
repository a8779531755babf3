// Fuzz entry point for the scene loader: any bytes, read as a scene file into a fresh
// engine (null asset resolver, a few templates in memory), built in small steps, brought
// to life, run for a frame, saved and loaded again. Nothing may crash or hang, and a
// saved scene must load back to the same text.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer under clang, and with corpus_main.cpp
// in every build, where ctest runs it over fuzz/corpus/scene_loader.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/renderer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/scene/data_reader.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template_library.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_scene {

using SceneObject = engine::SceneObject;

enum class Gear { Reverse, Neutral, Drive };

struct Tyre {
    float grip = 1;
    std::array<int, 2> wear{0, 0};
    static void Describe(engine::TypeBuilder& b) {
        b.Field<&Tyre::grip>("grip").Field<&Tyre::wear>("wear");
    }
};

// Every kind of field a file can hold, so every codec meets the fuzzer.
class Rig : public engine::Behaviour {
public:
    bool on = false;
    int count = 0;
    std::uint8_t small = 0;
    std::int64_t big = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    Gear gear = Gear::Neutral;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Vector4 v4;
    engine::Quaternion rotation = engine::Quaternion::Identity();
    engine::Color tint;
    engine::Rect area;
    engine::Bounds box;
    engine::LayerMask mask;
    std::vector<float> curve;
    std::vector<bool> flags;
    Tyre tyre;
    std::vector<Tyre> spares;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Rig> partner;
    std::vector<engine::Ref<engine::SceneObject>> route;
    engine::AssetRef<engine::Asset> sticker;

    static void Describe(engine::TypeBuilder& t) {
        t.Field<&Rig::on>("on")
            .Field<&Rig::count>("count")
            .Field<&Rig::small>("small")
            .Field<&Rig::big>("big")
            .Field<&Rig::speed>("speed")
            .Field<&Rig::precise>("precise")
            .Field<&Rig::label>("label")
            .Field<&Rig::gear>("gear")
            .Field<&Rig::v2>("v2")
            .Field<&Rig::v3>("v3")
            .Field<&Rig::v4>("v4")
            .Field<&Rig::rotation>("rotation")
            .Field<&Rig::tint>("tint")
            .Field<&Rig::area>("area")
            .Field<&Rig::box>("box")
            .Field<&Rig::mask>("mask")
            .Field<&Rig::curve>("curve")
            .Field<&Rig::flags>("flags")
            .Field<&Rig::tyre>("tyre")
            .Field<&Rig::spares>("spares")
            .Field<&Rig::target>("target")
            .Field<&Rig::partner>("partner")
            .Field<&Rig::route>("route")
            .Field<&Rig::sticker>("sticker");
    }

protected:
    // Hooks that touch what the file set up, as game code would.
    void OnEnable() override {
        if (SceneObject* t = target.Get())
            t->GetTransform().LocalPosition();
        if (Rig* p = partner.Get())
            p->count += 0;
    }
};

class Spawner : public engine::Component {
public:
    engine::Ref<engine::SceneObject> spawnTemplate;
    static void Describe(engine::TypeBuilder& t) { t.Field<&Spawner::spawnTemplate>("spawnTemplate"); }
};

constexpr const char* kCar = R"({"objects": [{"name": "Car", "tag": "Vehicle",
    "components": [{"type": "Rig", "speed": 5, "target": {"ref": "Car/Body"}},
                   {"type": "Spawner", "spawnTemplate": {"template": "templates/Car"}}],
    "children": [{"name": "Body", "id": "body"}, {"name": "Wheel"}]}]})";
constexpr const char* kTruck = R"({"objects": [{"template": "templates/Car", "name": "Truck",
    "overrides": {"Body": {"active": false}},
    "children": [{"template": "templates/Car", "name": "Trailer"}]}]})";
constexpr const char* kLoopA =
    R"({"objects": [{"name": "A", "children": [{"template": "templates/LoopB"}]}]})";
constexpr const char* kLoopB =
    R"({"objects": [{"name": "B", "children": [{"template": "templates/LoopA"}]}]})";

void RegisterOnce() {
    static const bool done = [] {
        engine::ComponentRegistry::Register<Rig>();
        engine::ComponentRegistry::Register<Spawner>();
        return true;
    }();
    (void)done;
}

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "fuzz_scene_loader: %s\n--- first ---\n%s\n--- second ---\n%s\n", what,
                 a.c_str(), b.c_str());
    std::abort();
}

} // namespace fuzz_scene

template <>
struct engine::EnumNames<fuzz_scene::Gear> {
    static constexpr engine::EnumName<fuzz_scene::Gear> kNames[] = {
        {"Reverse", fuzz_scene::Gear::Reverse},
        {"Neutral", fuzz_scene::Gear::Neutral},
        {"Drive", fuzz_scene::Gear::Drive}};
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_scene;
    RegisterOnce();
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine.Tags().Add("Vehicle");
    // The engine's own components too: their fields (curves, animator states, particle
    // ranges, cameras) are read and written by the same codecs.
    engine::RegisterRenderTypes(engine);
    engine::RegisterAudioTypes();
    engine.Layers().SetName(8, "Cars");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        engine::TemplateLibrary templates(engine, "/nonexistent-lanefire-assets");
        templates.AddSource("templates/Car", kCar);
        templates.AddSource("templates/Truck", kTruck);
        templates.AddSource("templates/LoopA", kLoopA);
        templates.AddSource("templates/LoopB", kLoopB);
        // The same bytes as a template, so template files meet the fuzzer too.
        templates.AddSource("templates/Input", std::string(text));

        if (auto document = engine::ReadSceneDocumentFromText(text, "fuzz.json")) {
            engine::SceneBuilder builder(engine, *document, engine.ActiveScene(), nullptr);
            while (!builder.Step(3)) {
                clock.Advance(1.0 / 60.0);
                engine.RunFrame();
            }
            builder.Activate();
            clock.Advance(1.0 / 60.0);
            engine.RunFrame();

            // A saved scene loads back without error, and saves to the same text.
            const std::string saved = engine::WriteSceneText(engine.ActiveScene());
            quiet.Clear();
            engine::Scene& again = engine.ReplaceScenes("Again");
            if (!engine::LoadSceneText(engine, again, saved, "saved.json", nullptr))
                Fail("a saved scene does not parse", saved, "");
            if (!quiet.Errors().empty())
                Fail("a saved scene loads with errors", saved, quiet.Errors().front());
            const std::string resaved = engine::WriteSceneText(again);
            if (resaved != saved)
                Fail("a saved scene does not load back the same", saved, resaved);
        }
        if (SceneObject* input = templates.Get("templates/Input"))
            engine.Copy(*input);
        engine::CopyTemplate(engine, "templates/Truck");
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    }
    // The bytes as a configuration object: the codecs on their own.
    Rig rig;
    engine::ReadObjectFromText(engine::DataTypeOf<Rig>(), static_cast<engine::Component*>(&rig),
                               text, "fuzz-config.json", "", nullptr);
    (void)engine::WriteObjectToText(engine::DataTypeOf<Rig>(),
                                    static_cast<const engine::Component*>(&rig));
    return 0;
}
