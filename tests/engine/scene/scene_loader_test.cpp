// Scene and template files: what lands, references, templates with overrides, the life
// cycle of a loaded scene, building in steps, saving, and one error line per bad value.

#include "engine/scene/scene_loader.hpp"

#include "engine/core/engine.hpp"
#include "engine/scene/template_library.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scene_test {

enum class Lane { Left, Middle, Right };

lanefire::test::EventLog* g_events = nullptr;

// A behaviour with fields of several kinds and references, recording what its hooks saw.
class Mover : public engine::Behaviour {
public:
    float speed = 1.0f;
    int lane = 0;
    Lane side = Lane::Middle;
    std::string label;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Mover> partner;
    std::vector<engine::Ref<engine::SceneObject>> path;

    float speedAtCreate = -1;
    bool targetAtCreate = false;
    bool lastActiveAtCreate = false;

    static void Describe(engine::TypeBuilder& t) {
        t.Field<&Mover::speed>("speed")
            .Field<&Mover::lane>("lane")
            .Field<&Mover::side>("side")
            .Field<&Mover::label>("label")
            .Field<&Mover::target>("target")
            .Field<&Mover::partner>("partner")
            .Field<&Mover::path>("path");
    }

protected:
    void OnCreate() override {
        speedAtCreate = speed;
        targetAtCreate = target.Get() != nullptr;
        lastActiveAtCreate = GetEngine().Find("Last") != nullptr;
        Record("create");
    }
    void OnEnable() override { Record("enable"); }
    void OnStart() override { Record("start"); }
    void OnDestroy() override { Record("destroy"); }

private:
    void Record(const char* what) {
        if (g_events)
            g_events->Add(Object().Name(), what);
    }
};

class Paint : public engine::Component {
public:
    int value = 0;
    engine::Color tint = engine::Color::White();
    static void Describe(engine::TypeBuilder& t) {
        t.Field<&Paint::value>("value").Field<&Paint::tint>("tint");
    }
};

// A record holding a reference, in a list: copies remap it through the record's fields.
struct Waypoint {
    engine::Ref<engine::SceneObject> at;
    float wait = 0;
    static void Describe(engine::TypeBuilder& t) {
        t.Field<&Waypoint::at>("at").Field<&Waypoint::wait>("wait");
    }
};

class Patrol : public engine::Component {
public:
    std::vector<Waypoint> stops;
    static void Describe(engine::TypeBuilder& t) { t.Field<&Patrol::stops>("stops"); }
};

// Holds a template to copy at run time.
class CarSpawner : public engine::Component {
public:
    engine::Ref<engine::SceneObject> spawnTemplate;
    static void Describe(engine::TypeBuilder& t) {
        t.Field<&CarSpawner::spawnTemplate>("spawnTemplate");
    }
};

} // namespace scene_test

template <>
struct engine::EnumNames<scene_test::Lane> {
    static constexpr engine::EnumName<scene_test::Lane> kNames[] = {
        {"Left", scene_test::Lane::Left},
        {"Middle", scene_test::Lane::Middle},
        {"Right", scene_test::Lane::Right}};
};

namespace {

using engine::SceneObject;
using engine::Vector3;
using scene_test::CarSpawner;
using scene_test::Mover;
using scene_test::Paint;

constexpr const char* kCar = R"({"objects": [{
    "name": "Car", "tag": "Vehicle",
    "components": [{"type": "Mover", "speed": 5, "target": {"ref": "Car/Body"}}],
    "children": [
        {"name": "Body", "id": "body", "components": [{"type": "Paint", "value": 1}]},
        {"name": "Wheel", "position": [1, 0, 0]}
    ]
}]})";

class SceneFileTest : public lanefire::test::EngineTest {
protected:
    void SetUp() override {
        scene_test::g_events = &events;
        engine::ComponentRegistry::Register<Mover>();
        engine::ComponentRegistry::Register<Paint>();
        engine::ComponentRegistry::Register<CarSpawner>();
        engine::ComponentRegistry::Register<scene_test::Patrol>();
        engine.Tags().Add("Vehicle");
        engine.Layers().SetName(8, "Cars");
        templates.AddSource("templates/Car", kCar);
    }
    void TearDown() override { scene_test::g_events = nullptr; }

    bool Load(const std::string& text) {
        return engine::LoadSceneText(engine, engine.ActiveScene(), text, "scenes/Test.json",
                                     nullptr);
    }
    SceneObject& Get(std::string_view path) {
        SceneObject* o = engine.ActiveScene().Find(path, true);
        EXPECT_NE(o, nullptr) << path;
        static SceneObject* none = nullptr;
        return o ? *o : *none;
    }
    template <class T>
    T& Comp(std::string_view path) {
        T* c = Get(path).FindComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    lanefire::test::EventLog events;
    engine::TemplateLibrary templates{engine, "/nonexistent-assets"};
};

TEST_F(SceneFileTest, ObjectsTransformsAndFieldsLand) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Player", "tag": "Vehicle", "layer": "Cars",
         "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [
            {"type": "Mover", "speed": 7.5, "lane": 2, "side": "Right", "label": "me"},
            {"type": "Paint", "enabled": false, "value": 4, "tint": "#00ff00"}
         ],
         "children": [
            {"name": "Hidden", "active": false, "layer": 3},
            {"name": "Shown", "children": [{"name": "Deep"}]}
         ]},
        {"name": "Second"}
    ]})"));
    ExpectNoErrors();
    ASSERT_EQ(ActiveScene().RootCount(), 2u);
    SceneObject& player = ActiveScene().RootAt(0);
    EXPECT_EQ(player.Name(), "Player");
    EXPECT_EQ(player.Tag(), "Vehicle");
    EXPECT_EQ(player.Layer(), 8);
    EXPECT_EQ(player.GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(lanefire::test::SameRotation(player.GetTransform().LocalRotation(),
                                             engine::Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(player.GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    ASSERT_EQ(player.ComponentCount(), 2u);
    auto& mover = Comp<Mover>("Player");
    EXPECT_EQ(mover.speed, 7.5f);
    EXPECT_EQ(mover.lane, 2);
    EXPECT_EQ(mover.side, scene_test::Lane::Right);
    EXPECT_EQ(mover.label, "me");
    EXPECT_TRUE(mover.IsLive());
    auto& marker = Comp<Paint>("Player");
    EXPECT_FALSE(marker.Enabled());
    EXPECT_EQ(marker.value, 4);
    EXPECT_EQ(marker.tint, engine::Color::Green());
    EXPECT_FALSE(Get("Player/Hidden").ActiveSelf());
    EXPECT_EQ(Get("Player/Hidden").Layer(), 3);
    EXPECT_TRUE(Get("Player/Shown/Deep").ActiveInHierarchy());
    EXPECT_EQ(ActiveScene().RootAt(1).Name(), "Second");
}

TEST_F(SceneFileTest, ReferencesByIdAndByPathResolveAfterTheWholeFile) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Mover",
            "target": {"ref": "#later"},
            "partner": {"ref": "B/Inner"},
            "path": [{"ref": "B"}, null, {"ref": "/B/Inner"}, {"ref": "#car-body"}]}]},
        {"name": "B", "id": "later", "children": [
            {"name": "Inner", "components": [{"type": "Paint"}, {"type": "Mover", "label": "inner"}]}]},
        {"template": "templates/Car", "name": "Car1", "id": "car"},
        {"name": "C", "id": "car-body-holder", "components": [{"type": "Mover",
            "target": {"ref": "Car1/Body"}}]},
        {"name": "D", "id": "car-body", "components": [{"type": "Mover", "partner": {"ref": "#car"}}]}
    ]})"));
    ExpectNoErrors();
    auto& a = Comp<Mover>("A");
    EXPECT_EQ(a.target.Get(), &Get("/B"));
    EXPECT_EQ(a.partner.Get(), &Comp<Mover>("B/Inner"));
    ASSERT_EQ(a.path.size(), 4u);
    EXPECT_EQ(a.path[0].Get(), &Get("/B"));
    EXPECT_FALSE(a.path[1].WasSet());
    EXPECT_EQ(a.path[2].Get(), &Get("B/Inner"));
    EXPECT_EQ(a.path[3].Get(), &Get("/D"));
    // A path into a template use finds the copy's object.
    EXPECT_EQ(Comp<Mover>("C").target.Get(), &Get("Car1/Body"));
    EXPECT_EQ(Comp<Mover>("D").partner.Get(), &Comp<Mover>("Car1"));
}

TEST_F(SceneFileTest, TemplateUsesCopyTheTemplateWithTheirOverrides) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"template": "templates/Car", "name": "Car1", "position": [0, 0, 10], "layer": "Cars",
         "components": [{"type": "Mover", "speed": 9}],
         "overrides": {
            "Body": {"active": false, "components": [{"type": "Paint", "value": 7}]},
            "Wheel": {"name": "FrontWheel", "scale": [3, 3, 3]}
         },
         "children": [{"name": "Roof"}]},
        {"template": "templates/Car"}
    ]})"));
    ExpectNoErrors();
    EXPECT_EQ(Get("/Car1").GetTransform().LocalPosition(), (Vector3{0, 0, 10}));
    EXPECT_EQ(Get("/Car1").Layer(), 8);
    EXPECT_EQ(Get("/Car1").Tag(), "Vehicle"); // from the template
    EXPECT_EQ(Comp<Mover>("/Car1").speed, 9.0f);
    EXPECT_FALSE(Get("Car1/Body").ActiveSelf());
    EXPECT_EQ(Comp<Paint>("Car1/Body").value, 7);
    EXPECT_EQ(Get("Car1/FrontWheel").GetTransform().LocalScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(Get("Car1/FrontWheel").GetTransform().LocalPosition(), (Vector3{1, 0, 0}));
    EXPECT_NE(engine.ActiveScene().Find("Car1/Roof"), nullptr);
    // The second use keeps the template's own values and name, and the template is
    // untouched by the first use's overrides.
    EXPECT_EQ(Comp<Mover>("/Car").speed, 5.0f);
    EXPECT_EQ(Comp<Paint>("Car/Body").value, 1);
    SceneObject* root = templates.Get("templates/Car");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->FindComponent<Mover>()->speed, 5.0f);
    EXPECT_EQ(root->GetTransform().ChildCount(), 2u);
}

TEST_F(SceneFileTest, TemplatesInsideTemplatesWithOverrides) {
    templates.AddSource("templates/Truck", R"({"objects": [{
        "template": "templates/Car", "name": "Truck",
        "components": [{"type": "Mover", "speed": 3, "label": "truck"}],
        "overrides": {"Body": {"components": [{"type": "Paint", "value": 20}]}},
        "children": [{"template": "templates/Car", "name": "Trailer", "position": [0, 0, -5]}]
    }]})");
    ASSERT_TRUE(Load(R"({"objects": [
        {"template": "templates/Truck", "name": "Big",
         "overrides": {"Trailer/Body": {"components": [{"type": "Paint", "value": 30}]}}}
    ]})"));
    ExpectNoErrors();
    EXPECT_EQ(Comp<Mover>("/Big").speed, 3.0f);
    EXPECT_EQ(Comp<Mover>("/Big").label, "truck");
    EXPECT_EQ(Comp<Paint>("Big/Body").value, 20);
    EXPECT_EQ(Comp<Mover>("Big/Trailer").speed, 5.0f);
    EXPECT_EQ(Comp<Paint>("Big/Trailer/Body").value, 30);
    EXPECT_EQ(Get("Big/Trailer").GetTransform().LocalPosition(), (Vector3{0, 0, -5}));
}

TEST_F(SceneFileTest, ReferencesInsideATemplatePointAtEachCopy) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"template": "templates/Car", "name": "One"},
        {"template": "templates/Car", "name": "Two"}
    ]})"));
    ExpectNoErrors();
    SceneObject* one = Comp<Mover>("/One").target.Get();
    SceneObject* two = Comp<Mover>("/Two").target.Get();
    EXPECT_EQ(one, &Get("One/Body"));
    EXPECT_EQ(two, &Get("Two/Body"));
    // And a run-time copy gets its own as well.
    SceneObject* three =
        engine::CopyTemplate(engine, "templates/Car", {5, 0, 0}, engine::Quaternion::Identity());
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->FindComponent<Mover>()->target.Get(), three->GetTransform().Find("Body"));
    EXPECT_EQ(three->GetTransform().Position(), (Vector3{5, 0, 0}));
    EXPECT_TRUE(three->ActiveInHierarchy());
}

TEST_F(SceneFileTest, ReferencesInRecordsPointAtEachCopyToo) {
    templates.AddSource("templates/Guard", R"({"objects": [{"name": "Guard",
        "components": [{"type": "Patrol", "stops": [
            {"at": {"ref": "Guard/Post"}, "wait": 2}, {"at": {"ref": "#gate"}}]}],
        "children": [{"name": "Post"}, {"name": "Gate", "id": "gate"}]}]})");
    ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/Guard", "name": "G1"},
                                     {"template": "templates/Guard", "name": "G2"}]})"));
    ExpectNoErrors();
    for (const char* name : {"G1", "G2"}) {
        const auto& stops = Comp<scene_test::Patrol>(name).stops;
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0].at.Get(), &Get(std::string(name) + "/Post"));
        EXPECT_EQ(stops[0].wait, 2.0f);
        EXPECT_EQ(stops[1].at.Get(), &Get(std::string(name) + "/Gate"));
    }
}

TEST_F(SceneFileTest, ATemplateReferenceHoldsTheTemplateRootWhichNeverRuns) {
    templates.AddSource("templates/Self", R"({"objects": [{"name": "Self",
        "components": [{"type": "CarSpawner", "spawnTemplate": {"template": "templates/Self"}}]}]})");
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Factory", "components": [{"type": "CarSpawner", "spawnTemplate": {"template": "templates/Car"}}]},
        {"template": "templates/Self"}
    ]})"));
    ExpectNoErrors();
    SceneObject* spawnTemplate = Comp<CarSpawner>("Factory").spawnTemplate.Get();
    ASSERT_NE(spawnTemplate, nullptr);
    EXPECT_EQ(spawnTemplate, templates.Get("templates/Car"));
    EXPECT_EQ(&spawnTemplate->GetScene(), &templates.GetScene());
    EXPECT_FALSE(spawnTemplate->ActiveInHierarchy());
    EXPECT_EQ(events.Of("Car"), std::vector<std::string>{}); // the template never ran
    // Found by no search, though it is active itself.
    EXPECT_EQ(engine.Find("Car"), nullptr);
    EXPECT_EQ(engine.FindComponent<Mover>(true), nullptr);
    // A template may refer to itself; as in any copy, a copy's handle to its own root
    // then points at the copy.
    SceneObject* self = templates.Get("templates/Self");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->FindComponent<CarSpawner>()->spawnTemplate.Get(), self);
    EXPECT_EQ(Comp<CarSpawner>("/Self").spawnTemplate.Get(), &Get("/Self"));
    SceneObject& copy = engine.Copy(*spawnTemplate);
    EXPECT_EQ(copy.FindComponent<Mover>()->speed, 5.0f);
    EXPECT_EQ(events.Of("Car"), (std::vector<std::string>{"Car.create", "Car.enable"}));
}

TEST_F(SceneFileTest, FieldsAndReferencesAreSetBeforeCreationAndStartsWaitForAll) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "First", "components": [{"type": "Mover", "speed": 4, "target": {"ref": "Last"}}],
         "children": [{"name": "Child", "components": [{"type": "Mover"}]}]},
        {"name": "Last", "components": [{"type": "Mover", "speed": 8}]}
    ]})"));
    ExpectNoErrors();
    auto& first = Comp<Mover>("First");
    EXPECT_EQ(first.speedAtCreate, 4.0f);
    EXPECT_TRUE(first.targetAtCreate);
    // Every object of the file is active before the first creation hook runs.
    EXPECT_TRUE(first.lastActiveAtCreate);
    EXPECT_EQ(Comp<Mover>("Last").speedAtCreate, 8.0f);
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"First.create", "First.enable", "Child.create",
                                        "Child.enable", "Last.create", "Last.enable"}));
    Step();
    ASSERT_EQ(events.events.size(), 9u);
    for (std::size_t i = 6; i < 9; ++i)
        EXPECT_NE(events.events[i].find(".start"), std::string::npos) << events.events[i];
}

TEST_F(SceneFileTest, BuildingInStepsStaysOutOfSightUntilActivated) {
    const auto doc = engine::ReadSceneDocumentFromText(R"({"objects": [
        {"name": "A", "components": [{"type": "Mover", "target": {"ref": "C"}}]},
        {"name": "B", "children": [{"name": "B1"}, {"name": "B2"}]},
        {"template": "templates/Car", "name": "C"}
    ]})",
                                                       "scenes/Steps.json");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ObjectCount(), 5u);
    engine::Scene& target = engine.CreateScene("Steps");
    engine::SceneBuilder builder(engine, *doc, target, nullptr);
    float last = builder.Progress();
    EXPECT_EQ(last, 0.0f);
    int steps = 0;
    while (!builder.Step(1)) {
        ++steps;
        EXPECT_GT(builder.Progress(), last);
        last = builder.Progress();
        EXPECT_EQ(engine.Find("A"), nullptr);
        EXPECT_EQ(engine.FindComponent<Mover>(true), nullptr);
        EXPECT_EQ(target.RootCount(), 0u);
        Step(); // frames go on while it builds
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(builder.Progress(), 1.0f);
    EXPECT_TRUE(events.events.empty());
    builder.Activate();
    ExpectNoErrors();
    EXPECT_EQ(target.RootCount(), 3u);
    EXPECT_EQ(engine.Find("A")->FindComponent<Mover>()->target.Get(), engine.Find("C"));
    EXPECT_TRUE(engine.Find("A")->FindComponent<Mover>()->targetAtCreate);
    EXPECT_EQ(events.Of("A"), (std::vector<std::string>{"A.create", "A.enable"}));
}

TEST_F(SceneFileTest, ABuildNeverActivatedLeavesNothingAndRunsNothing) {
    const std::size_t before = engine.SceneCount();
    {
        const auto doc = engine::ReadSceneDocumentFromText(
            R"({"objects": [{"name": "A", "components": [{"type": "Mover"}]}]})", "x.json");
        ASSERT_NE(doc, nullptr);
        engine::SceneBuilder builder(engine, *doc, engine.ActiveScene(), nullptr);
        EXPECT_TRUE(builder.Step(10));
    }
    Step();
    EXPECT_EQ(engine.SceneCount(), before);
    EXPECT_EQ(engine.ObjectCount(), 0u);
    EXPECT_TRUE(events.events.empty()); // no destroy either: nothing was ever created
}

TEST_F(SceneFileTest, ASavedSceneLoadsBackTheSame) {
    const std::string text = R"({"objects": [
        {"name": "A", "tag": "Vehicle", "layer": "Cars", "position": [1.5, 0.1, -3],
         "rotation": [10, 20, 30], "scale": [1, 2, 3],
         "components": [{"type": "Mover", "speed": 0.3, "side": "Left", "label": "a",
                         "target": {"ref": "B/Inner"}, "partner": {"ref": "C"},
                         "path": [{"ref": "A"}, {"ref": "B"}]},
                        {"type": "Paint", "enabled": false, "tint": [0.1, 0.2, 0.3, 0.4]}]},
        {"name": "B", "active": false, "layer": 30, "children": [{"name": "Inner"}]},
        {"template": "templates/Car", "name": "C"},
        {"name": "F", "components": [{"type": "CarSpawner", "spawnTemplate": {"template": "templates/Car"}}]},
        {"name": "R", "rotation": [0, 80, 0]}
    ]})";
    ASSERT_TRUE(Load(text));
    // Normalising this rotation in floats flips it between two neighbours: the save must
    // still bring back exactly the one the object holds.
    const engine::Quaternion rotation = Get("/R").GetTransform().LocalRotation();
    const std::string saved = engine::WriteSceneText(engine.ActiveScene());
    engine::Scene& again = engine.ReplaceScenes("Again");
    ASSERT_TRUE(engine::LoadSceneText(engine, again, saved, "saved.json", nullptr));
    ExpectNoErrors();
    EXPECT_EQ(engine::WriteSceneText(again), saved);
    auto& a = Comp<Mover>("/A");
    EXPECT_EQ(a.speed, 0.3f);
    EXPECT_EQ(a.target.Get(), &Get("B/Inner"));
    EXPECT_EQ(a.partner.Get(), &Comp<Mover>("/C"));
    EXPECT_EQ(a.path[0].Get(), &Get("/A"));
    EXPECT_EQ(Comp<Mover>("/C").target.Get(), &Get("C/Body"));
    EXPECT_EQ(Comp<CarSpawner>("/F").spawnTemplate.Get(), templates.Get("templates/Car"));
    EXPECT_FALSE(Comp<Paint>("/A").Enabled());
    EXPECT_EQ(Get("/A").GetTransform().LocalPosition(), (Vector3{1.5f, 0.1f, -3}));
    EXPECT_EQ(Get("/B").Layer(), 30);
    EXPECT_EQ(Get("/R").GetTransform().LocalRotation(), rotation);
}

TEST_F(SceneFileTest, SaveSceneFileWritesAFileThatLoads) {
    Make("Solo").AddComponent<Paint>().value = 12;
    const auto file = std::filesystem::path(::testing::TempDir()) / "saved_scene.json";
    ASSERT_TRUE(engine::SaveSceneFile(engine.ActiveScene(), file));
    engine::Scene& again = engine.ReplaceScenes("Again");
    ASSERT_TRUE(engine::LoadSceneFile(engine, again, file, nullptr));
    EXPECT_EQ(Comp<Paint>("Solo").value, 12);
    EXPECT_FALSE(engine::SaveSceneFile(engine.ActiveScene(), "/nonexistent-dir/x.json"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

// --- bad files ------------------------------------------------------------------------

std::string Nested(int depth) {
    std::string text = R"({"name": "N"})";
    for (int i = 0; i < depth; ++i)
        text = R"({"name": "N", "children": [)" + text + "]}";
    return text;
}

std::string DeepPointer(int depth) {
    std::string pointer = "/objects/0";
    for (int i = 0; i < depth; ++i)
        pointer += "/children/0";
    return pointer;
}

// Each file has one bad value: one error line with the file, the pointer and what was
// expected; the object "Good" next to it still loads with its field.
TEST_F(SceneFileTest, EachBadValueGivesOneErrorLineAndTheRestLoads) {
    templates.AddSource(
        "templates/A",
        R"({"objects": [{"name": "A", "children": [{"template": "templates/B"}]}]})");
    templates.AddSource(
        "templates/B",
        R"({"objects": [{"name": "B", "children": [{"template": "templates/A"}]}]})");
    templates.AddSource("templates/Broken", R"({"objects": [{"name": )");
    struct Case {
        std::string object; // the first object of the file
        const char* file;   // where the error is reported
        std::string pointer;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"name": "X", "components": [{"type": "Rocket"}]})", "scenes/Test.json",
         "/objects/0/components/0/type", "expected a registered component type, got \"Rocket\""},
        {R"({"name": "X", "components": [{"speed": 3}]})", "scenes/Test.json",
         "/objects/0/components/0", "expected a \"type\""},
        {R"({"name": "X", "components": [{"type": "Mover", "sped": 3}]})", "scenes/Test.json",
         "/objects/0/components/0/sped",
         "unknown field \"sped\"; expected enabled or a field of Mover"},
        {R"({"name": "X", "components": [{"type": "Paint"}, {"type": "Mover", "speed": "fast"}]})",
         "scenes/Test.json", "/objects/0/components/1/speed", "expected a number, got \"fast\""},
        {R"({"name": "X", "components": [{"type": "Mover", "lane": 1e12}]})", "scenes/Test.json",
         "/objects/0/components/0/lane", "an integer from -2147483648 to 2147483647"},
        {R"({"name": "X", "components": [{"type": "Mover", "side": "Up"}]})", "scenes/Test.json",
         "/objects/0/components/0/side", "one of Left, Middle, Right"},
        {R"({"name": "X", "layer": "Water"})", "scenes/Test.json", "/objects/0/layer",
         "no layer has that name"},
        {R"({"name": "X", "layer": 40})", "scenes/Test.json", "/objects/0/layer",
         "a number from 0 to 31"},
        {R"({"name": "X", "tag": "Boss"})", "scenes/Test.json", "/objects/0/tag",
         "a tag the game defines (the object stays Untagged), got \"Boss\""},
        {R"({"name": "X", "position": [1, 2]})", "scenes/Test.json", "/objects/0/position",
         "expected [x, y, z]"},
        {R"({"name": "X", "colour": "red"})", "scenes/Test.json", "/objects/0/colour",
         "unknown key \"colour\""},
        {R"({"name": 5})", "scenes/Test.json", "/objects/0/name", "expected a name"},
        {R"(7)", "scenes/Test.json", "/objects/0", "expected an object"},
        {R"({"name": "X", "children": {"name": "Y"}})", "scenes/Test.json", "/objects/0/children",
         "expected an array of objects"},
        {R"({"name": "X", "id": "good"})", "scenes/Test.json", "/objects/1/id",
         "an id used once in the file (the first object keeps it)"},
        {R"({"name": "X", "components": [{"type": "Mover", "target": {"ref": "#nobody"}}]})",
         "scenes/Test.json", "/objects/0/components/0/target",
         "dangling reference: expected an object at \"#nobody\""},
        {R"({"name": "X", "components": [{"type": "Mover", "target": {"ref": "Good/Missing"}}]})",
         "scenes/Test.json", "/objects/0/components/0/target", "dangling reference"},
        {R"({"name": "X", "components": [{"type": "Mover", "partner": {"ref": "#good"}}]})",
         "scenes/Test.json", "/objects/0/components/0/partner",
         "expected a Mover on \"#good\", it has none"},
        {R"({"name": "X", "components": [{"type": "Mover", "target": "Good"}]})",
         "scenes/Test.json", "/objects/0/components/0/target", "expected a reference"},
        {R"({"name": "X", "components": [{"type": "Mover", "path": [{"ref": "Good"}, {"ref": "Nope"}]}]})",
         "scenes/Test.json", "/objects/0/components/0/path/1", "dangling reference"},
        {R"({"template": "templates/Missing", "name": "X"})", "scenes/Test.json",
         "/objects/0/template",
         "expected a template that loads: /nonexistent-assets/templates/Missing.json"},
        {R"({"template": "templates/Broken", "name": "X"})", "scenes/Test.json",
         "/objects/0/template", "expected valid JSON: parse error at line 1"},
        {R"({"template": "../secrets", "name": "X"})", "scenes/Test.json", "/objects/0/template",
         "is not a template name"},
        {R"({"template": "templates/A", "name": "X"})", "templates/B.json",
         "/objects/0/children/0/template",
         "template cycle: templates/A uses templates/B uses templates/A"},
        {R"({"template": "templates/Car", "name": "X", "components": [{"type": "CarSpawner"}]})",
         "scenes/Test.json", "/objects/0/components/0/type",
         "expected a component the object has: \"X\" has no CarSpawner number 0"},
        {R"({"template": "templates/Car", "name": "X", "overrides": {"Roof": {"active": false}}})",
         "scenes/Test.json", "/objects/0/overrides/Roof", "expected a child of \"X\" at \"Roof\""},
        {R"({"template": "templates/Car", "name": "X", "overrides": {"Body": {"id": "b"}}})",
         "scenes/Test.json", "/objects/0/overrides/Body/id", "unknown key \"id\""},
        {R"({"name": "X", "components": [{"type": "CarSpawner", "spawnTemplate": {"template": "templates/Nope"}}]})",
         "scenes/Test.json", "/objects/0/components/0/spawnTemplate",
         "expected a template that loads"},
        {Nested(70), "scenes/Test.json", DeepPointer(65),
         "expected objects nested at most 64 deep"},
    };
    for (const Case& c : cases) {
        log.Clear();
        engine::Scene& scene = engine.ReplaceScenes("Bad");
        const std::string text =
            R"({"objects": [)" + c.object +
            R"(, {"name": "Good", "id": "good", "components": [{"type": "Paint", "value": 3}]}]})";
        EXPECT_TRUE(engine::LoadSceneText(engine, scene, text, "scenes/Test.json", nullptr))
            << c.object;
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u)
            << c.object << "\nfirst: " << (errors.empty() ? "" : errors[0]);
        const std::string where = std::string(c.file) + " at \"" + c.pointer + "\"";
        EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0] << "\nwanted " << where;
        EXPECT_NE(errors[0].find(c.expected), std::string::npos)
            << errors[0] << "\nwanted " << c.expected;
        SceneObject* good = scene.Find("Good");
        ASSERT_NE(good, nullptr) << c.object;
        ASSERT_NE(good->FindComponent<Paint>(), nullptr);
        EXPECT_EQ(good->FindComponent<Paint>()->value, 3);
        Step();
    }
}

TEST_F(SceneFileTest, AnUnknownTagLeavesTheObjectUntaggedAndABadFieldItsDefault) {
    Load(R"({"objects": [{"name": "X", "tag": "Boss",
        "components": [{"type": "Mover", "speed": "fast", "lane": 2}]}]})");
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(Get("X").Tag(), "Untagged");
    EXPECT_EQ(Comp<Mover>("X").speed, 1.0f);
    EXPECT_EQ(Comp<Mover>("X").lane, 2);
}

TEST_F(SceneFileTest, AFileThatCannotBeReadLoadsNothing) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "scene_loader_test";
    std::filesystem::create_directories(dir);
    auto file = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    struct Case {
        std::filesystem::path path;
        const char* pointer;
        const char* expected;
    };
    const Case cases[] = {
        {dir / "absent.json", "", "missing"},
        {file("bad.json", "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\" \"B\"}\n]}"), "",
         "parse error at line 3, column"},
        {file("array.json", "[]"), "", "expected a scene file"},
        {file("objects.json", R"({"objects": {"name": "A"}})"), "/objects",
         "expected a scene file"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(engine::LoadSceneFile(engine, engine.ActiveScene(), c.path, nullptr));
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u) << c.path;
        const std::string where = c.path.string() + " at \"" + c.pointer + "\"";
        EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        EXPECT_EQ(engine.ActiveScene().RootCount(), 0u);
    }
}

TEST_F(SceneFileTest, TemplatesLoadFromTheAssetsFolderOnce) {
    const auto root = std::filesystem::path(::testing::TempDir()) / "scene_loader_assets";
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "templates" / "Cone.json")
        << R"({"objects": [{"name": "Cone", "components": [{"type": "Paint", "value": 2}]}]})";
    engine::TemplateLibrary library(engine, root);
    SceneObject* first = library.Get("templates/Cone");
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(root / "templates" / "Cone.json");
    EXPECT_EQ(library.Get("templates/Cone"), first); // cached, not read again
    EXPECT_EQ(library.NameOf(first->Handle()), "templates/Cone");
    SceneObject* copy = engine::CopyTemplate(engine, "templates/Cone");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FindComponent<Paint>()->value, 2);
    EXPECT_EQ(&copy->GetScene(), &engine.ActiveScene());
    ExpectNoErrors();
    EXPECT_EQ(engine::CopyTemplate(engine, "templates/Gone"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Gone.json"), 1u);
}

// The example files under tests/data/scene/assets (the ones docs/scene-format.md shows).
TEST_F(SceneFileTest, TheExampleSceneLoadsFromTheAssetsFolder) {
    const char* source = std::getenv("LANEFIRE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto assets = std::filesystem::path(source) / "tests/data/scene/assets";
    engine::TemplateLibrary library(engine, assets);
    ASSERT_TRUE(engine::LoadSceneFile(engine, engine.ActiveScene(), assets / "scenes/Garage.json",
                                      nullptr));
    ExpectNoErrors();
    auto& player = Comp<Mover>("Player");
    EXPECT_EQ(player.speed, 12.5f);
    EXPECT_EQ(player.target.Get(), &Get("Camera"));
    ASSERT_EQ(player.path.size(), 2u);
    EXPECT_EQ(player.path[1].Get(), &Get("Track/Finish"));
    EXPECT_EQ(Comp<Mover>("Camera").partner.Get(), &player);
    EXPECT_EQ(Comp<Mover>("Rival").speed, 11.0f);
    EXPECT_EQ(Comp<Mover>("Rival").target.Get(), &Get("Rival/Body"));
    EXPECT_EQ(Comp<Paint>("Rival/Body").tint, (engine::Color{1, 0.2f, 0.2f, 1}));
    EXPECT_EQ(Get("Rival").Layer(), 8);
    EXPECT_FALSE(Get("/Truck").ActiveSelf());
    EXPECT_EQ(Comp<Mover>("/Truck/Trailer").speed, 5.0f);
    EXPECT_EQ(Comp<CarSpawner>("CarSpawner").spawnTemplate.Get(), library.Get("templates/Car"));
}

} // namespace

namespace {

// Scenes going away under a loader: a build whose target is unloaded, and a shutdown
// that unloads the template and build scenes while their owners still live.
TEST_F(SceneFileTest, ABuildSurvivesItsScenesBeingUnloaded) {
    const auto doc = engine::ReadSceneDocumentFromText(
        R"({"objects": [{"name": "A", "components": [{"type": "Mover"}]}, {"name": "B"}]})",
        "x.json");
    ASSERT_NE(doc, nullptr);
    engine::Scene& target = engine.CreateScene("Doomed");
    engine::SceneBuilder builder(engine, *doc, target, nullptr);
    builder.Step(1);
    engine.UnloadScene(target);
    builder.Activate();
    Step();
    EXPECT_EQ(engine.Find("A"), nullptr);
    EXPECT_TRUE(events.events.empty());

    engine::SceneBuilder pending(engine, *doc, engine.ActiveScene(), nullptr);
    pending.Step(1);
    ASSERT_NE(templates.Get("templates/Car"), nullptr);
    engine.Shutdown();
    EXPECT_TRUE(pending.Step(10));
    pending.Activate();
    EXPECT_EQ(engine.ObjectCount(), 0u);
    // The library makes its scene again when asked once more.
    EXPECT_NE(templates.Get("templates/Car"), nullptr);
    ExpectNoErrors();
}

} // namespace
