#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::LayerMask;
using engine::LayerTable;
using engine::LogLevel;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;

// Lookup classes: a plain component hierarchy (base and derived) and an unrelated behaviour.
// Names are unusual on purpose: component classes share one registry by short name.
class LookupPart : public engine::Component {
public:
    std::string label;
};
class LookupWheelPart : public LookupPart {};
class LookupMotor : public engine::Behaviour {};

std::vector<std::string> Paths(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> paths;
    for (const SceneObject* o : objects)
        paths.push_back(o->Path());
    return paths;
}

template <class T>
std::vector<std::string> Labels(const std::vector<T*>& parts) {
    std::vector<std::string> labels;
    for (const T* p : parts)
        labels.push_back(p->label);
    return labels;
}

// --- Engine::Find -----------------------------------------------------------------------

class SceneSearchTest : public lanefire::test::EngineTest {
protected:
    // Two bikes: one parked inside the garage, one at the scene root.
    //   /Garage/MotorcycleWRider/WheelHolderForward/WCollider
    //   /MotorcycleWRider/WheelHolderForward/WCollider
    //   /MotorcycleWRider/WheelHolderBack/WCollider
    //   /MotorcycleWRider/Rider
    void SetUp() override {
        garage = &Make("Garage");
        parkedBike = &Make("MotorcycleWRider", garage);
        parkedFront = &Make("WheelHolderForward", parkedBike);
        parkedFrontCollider = &Make("WCollider", parkedFront);
        bike = &Make("MotorcycleWRider");
        front = &Make("WheelHolderForward", bike);
        frontCollider = &Make("WCollider", front);
        back = &Make("WheelHolderBack", bike);
        backCollider = &Make("WCollider", back);
        rider = &Make("Rider", bike);
    }
    SceneObject* garage = nullptr;
    SceneObject* parkedBike = nullptr;
    SceneObject* parkedFront = nullptr;
    SceneObject* parkedFrontCollider = nullptr;
    SceneObject* bike = nullptr;
    SceneObject* front = nullptr;
    SceneObject* frontCollider = nullptr;
    SceneObject* back = nullptr;
    SceneObject* backCollider = nullptr;
    SceneObject* rider = nullptr;
};

TEST_F(SceneSearchTest, FindsByNameAndByPathAnywhereOrFromASceneRoot) {
    struct Case {
        const char* query;
        SceneObject* expected;
    };
    const std::vector<Case> cases = {
        {"WCollider", parkedFrontCollider}, // the first in hierarchy order
        {"Rider", rider},
        {"MotorcycleWRider", parkedBike},
        {"MotorcycleWRider/WheelHolderForward/WCollider", parkedFrontCollider},
        {"/MotorcycleWRider/WheelHolderForward/WCollider", frontCollider},
        {"/MotorcycleWRider/WheelHolderBack/WCollider", backCollider},
        {"WheelHolderBack/WCollider", backCollider},
        {"/MotorcycleWRider", bike},
        {"/Garage/MotorcycleWRider", parkedBike},
        {"Garage/MotorcycleWRider/WheelHolderForward", parkedFront},
        {"/WheelHolderForward/WCollider", nullptr}, // not a root
        {"/Rider", nullptr},
        {"Garage/WheelHolderForward", nullptr}, // skips a level
        {"/Garage/WheelHolderForward/WCollider", nullptr},
        {"MotorcycleWRider/WCollider", nullptr},
        {"WheelHolderBack/Rider", nullptr},
        {"Nope", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(engine.Find(c.query), c.expected);
    }
    ExpectNoErrors();
}

TEST_F(SceneSearchTest, InactiveObjectsAndTheirDescendantsAreNotFound) {
    struct Case {
        const char* query;
        SceneObject* whenActive;
        SceneObject* whenHidden;
    };
    const std::vector<Case> cases = {
        {"WheelHolderBack", back, nullptr},
        {"WheelHolderBack/WCollider", backCollider, nullptr},
        {"/MotorcycleWRider/WheelHolderBack/WCollider", backCollider, nullptr},
        {"MotorcycleWRider/WheelHolderForward/WCollider", parkedFrontCollider, frontCollider},
        {"WCollider", parkedFrontCollider, frontCollider},
        {"MotorcycleWRider", parkedBike, bike},
        {"Garage", garage, garage},
    };
    // Hide the back wheel holder and the parked bike: their subtrees drop out, and the
    // searches move on to the next match.
    back->SetActive(false);
    parkedBike->SetActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(engine.Find(c.query), c.whenHidden);
    }
    back->SetActive(true);
    parkedBike->SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(engine.Find(c.query), c.whenActive);
    }
}

TEST_F(SceneSearchTest, TemplatesInAnAssetsSceneAreNeverFound) {
    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    SceneObject& spare = engine.CreateObject("SpareWheel", nullptr, &assets);
    engine.CreateObject("WCollider", &spare);
    EXPECT_EQ(engine.Find("SpareWheel"), nullptr);
    EXPECT_EQ(engine.Find("/SpareWheel/WCollider"), nullptr);
    EXPECT_EQ(engine.Find("SpareWheel/WCollider"), nullptr);
    EXPECT_EQ(engine.FindComponent<LookupPart>(true), nullptr);
    // The scene's own search is the way to reach a template.
    EXPECT_EQ(assets.Find("SpareWheel", true), &spare);
}

// --- tags ---------------------------------------------------------------------------------

class TagSearchTest : public lanefire::test::EngineTest {
protected:
    void SetUp() override {
        engine.Tags().Add("Player");
        engine.Tags().Add("Traffic");
    }
};

TEST_F(TagSearchTest, FindWithTagReturnsTheFirstActiveObjectInHierarchyOrder) {
    // Depth first: /A/A1 comes before the root /B.
    SceneObject& hidden = Make("Hidden");
    hidden.SetTag("Player");
    hidden.SetActive(false);
    SceneObject& a = Make("A");
    SceneObject& a1 = Make("A1", &a);
    a1.SetTag("Player");
    SceneObject& b = Make("B");
    b.SetTag("Player");
    SceneObject& underHidden = Make("UnderHidden", &hidden);
    underHidden.SetTag("Traffic");

    EXPECT_EQ(engine.FindWithTag("Player"), &a1);
    a1.SetActive(false);
    EXPECT_EQ(engine.FindWithTag("Player"), &b);
    a.SetActive(false);
    a1.SetActive(true); // active itself, but under an inactive parent
    EXPECT_EQ(engine.FindWithTag("Player"), &b);
    EXPECT_EQ(engine.FindWithTag("Traffic"), nullptr);
    ExpectNoErrors();
}

TEST_F(TagSearchTest, TaggedTemplatesAreNeverFound) {
    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    SceneObject& car = engine.CreateObject("TrafficCar", nullptr, &assets);
    car.SetTag("Traffic");
    EXPECT_EQ(engine.FindWithTag("Traffic"), nullptr);
    std::vector<SceneObject*> all;
    engine.FindAllWithTag("Traffic", all);
    EXPECT_TRUE(all.empty());

    SceneObject& live = Make("LiveCar");
    live.SetTag("Traffic");
    EXPECT_EQ(engine.FindWithTag("Traffic"), &live);
    engine.FindAllWithTag("Traffic", all);
    EXPECT_EQ(Paths(all), std::vector<std::string>{"/LiveCar"});
    ExpectNoErrors();
}

TEST_F(TagSearchTest, FindAllWithTagListsActiveObjectsInHierarchyOrder) {
    SceneObject& lane1 = Make("Lane1");
    SceneObject& car1 = Make("Car1", &lane1);
    SceneObject& car2 = Make("Car2", &lane1);
    SceneObject& lane2 = Make("Lane2");
    SceneObject& car3 = Make("Car3", &lane2);
    SceneObject& parked = Make("Parked", &lane2);
    SceneObject& truck = Make("Truck", &car3);
    for (SceneObject* o : {&car1, &car2, &car3, &parked, &truck, &lane2})
        o->SetTag("Traffic");
    car2.SetActive(false);
    parked.SetActive(false);

    std::vector<SceneObject*> found{&lane1}; // appended to, not replaced
    engine.FindAllWithTag("Traffic", found);
    EXPECT_EQ(Paths(found), (std::vector<std::string>{"/Lane1", "/Lane1/Car1", "/Lane2",
                                                      "/Lane2/Car3", "/Lane2/Car3/Truck"}));
    ExpectNoErrors();
}

TEST_F(TagSearchTest, AnUnknownTagLogsOneErrorAndFindsNothing) {
    Make("Anything").SetTag("Player");
    EXPECT_EQ(engine.FindWithTag("Plyer"), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Plyer"), 1u);

    log.Clear();
    std::vector<SceneObject*> all;
    engine.FindAllWithTag("Plyer", all);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Plyer"), 1u);
}

TEST_F(TagSearchTest, SetTagRefusesAnUnknownTagAndKeepsTheOldOne) {
    SceneObject& bike = Make("Bike");
    EXPECT_EQ(bike.Tag(), "Untagged");
    EXPECT_TRUE(bike.CompareTag("Untagged"));

    bike.SetTag("Player");
    EXPECT_EQ(bike.Tag(), "Player");
    EXPECT_EQ(bike.TagIndex(), *engine.Tags().Find("Player"));
    ExpectNoErrors();

    bike.SetTag("Playr");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "Playr"), 1u);
    EXPECT_EQ(bike.Tag(), "Player");

    struct Case {
        const char* tag;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"Player", true}, {"Untagged", false}, {"Traffic", false},
        {"Playr", false}, {"player", false},   {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(bike.CompareTag(c.tag), c.matches);
    }
    EXPECT_EQ(log.Errors().size(), 1u); // comparing is never an error
}

TEST(TagTableTest, AddIsIdempotentAndUntaggedIsIndexZero) {
    engine::TagTable tags;
    EXPECT_EQ(tags.Find("Untagged"), engine::TagTable::kUntagged);
    const auto player = tags.Add("Player");
    EXPECT_NE(player, engine::TagTable::kUntagged);
    EXPECT_EQ(tags.Add("Player"), player);
    EXPECT_EQ(tags.Count(), 2u);
    EXPECT_EQ(tags.Name(player), "Player");
    EXPECT_EQ(tags.Find("Nope"), std::nullopt);
    EXPECT_EQ(tags.Name(999), "");
}

// --- layers -------------------------------------------------------------------------------

class LayerTest : public lanefire::test::EngineTest {};

TEST_F(LayerTest, SetLayerRefusesLayersOutOfRange) {
    struct Case {
        int layer;
        bool accepted;
    };
    const std::vector<Case> cases = {{0, true},   {5, true},    {31, true},  {32, false},
                                     {-1, false}, {255, false}, {256, false}};
    SceneObject& car = Make("Car");
    car.SetLayer(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        log.Clear();
        const int before = car.Layer();
        car.SetLayer(c.layer);
        EXPECT_EQ(car.Layer(), c.accepted ? c.layer : before);
        EXPECT_EQ(log.Errors().size(), c.accepted ? 0u : 1u);
    }
}

TEST(LayerTableTest, NamesFindAndMasks) {
    LayerTable layers;
    struct Named {
        int layer;
        const char* name;
    };
    for (const Named& n : std::vector<Named>{{0, "Default"}, {2, "Ignore Raycast"}, {5, "UI"}}) {
        EXPECT_EQ(layers.Name(n.layer), n.name);
        EXPECT_EQ(layers.Find(n.name), n.layer);
    }
    EXPECT_EQ(layers.Name(1), "");
    EXPECT_EQ(layers.Find(""), -1); // unnamed layers are not found by an empty name
    EXPECT_EQ(layers.Find("Traffic"), -1);

    EXPECT_TRUE(layers.SetName(8, "Traffic"));
    EXPECT_TRUE(layers.SetName(31, "Last"));
    EXPECT_FALSE(layers.SetName(32, "TooFar"));
    EXPECT_FALSE(layers.SetName(-1, "TooNear"));
    EXPECT_EQ(layers.Find("Traffic"), 8);
    EXPECT_EQ(layers.Find("TooFar"), -1);
    EXPECT_EQ(layers.Name(32), "");
    EXPECT_EQ(layers.Name(-1), "");

    EXPECT_EQ(layers.Mask({"Default"}).bits, 1u);
    EXPECT_EQ(layers.Mask({"Default", "Traffic"}).bits, 1u | (1u << 8));
    EXPECT_EQ(layers.Mask({"Traffic", "Nope"}).bits, 1u << 8); // unknown names add nothing
    EXPECT_EQ(layers.Mask({"Last", "UI"}).bits, (1u << 31) | (1u << 5));
    EXPECT_EQ(layers.Mask({"Nope", ""}).bits, 0u);
    EXPECT_EQ(layers.Mask({}).bits, 0u);
}

TEST(LayerMaskTest, OfContainsAndSetOperations) {
    EXPECT_EQ(LayerMask::Of(0).bits, 1u);
    EXPECT_EQ(LayerMask::Of(31).bits, 1u << 31);
    EXPECT_EQ(LayerMask::Of(32), LayerMask::Nothing());
    EXPECT_EQ(LayerMask::Of(-1), LayerMask::Nothing());
    const LayerMask m = LayerMask::Of(3) | LayerMask::Of(9);
    EXPECT_TRUE(m.Contains(3));
    EXPECT_TRUE(m.Contains(9));
    EXPECT_FALSE(m.Contains(4));
    EXPECT_FALSE(m.Contains(32));
    EXPECT_FALSE(m.Contains(-1));
    EXPECT_FALSE(LayerMask::Everything().Contains(32));
    EXPECT_TRUE(LayerMask::Everything().Contains(31));
    EXPECT_EQ((m & LayerMask::Of(9)), LayerMask::Of(9));
    EXPECT_FALSE((~m).Contains(3));
    EXPECT_TRUE((~m).Contains(4));
}

// --- component lookup ---------------------------------------------------------------------

class ComponentLookupTest : public lanefire::test::EngineTest {
protected:
    template <class T>
    T& Add(SceneObject& o, const std::string& label) {
        T& part = o.AddComponent<T>();
        part.label = label;
        return part;
    }
};

TEST_F(ComponentLookupTest, FindComponentMatchesTheExactTypeOrABase) {
    SceneObject& bike = Make("Bike");
    bike.AddComponent<LookupMotor>();
    LookupWheelPart& wheel = Add<LookupWheelPart>(bike, "wheel");
    LookupPart& seat = Add<LookupPart>(bike, "seat");

    EXPECT_EQ(bike.FindComponent<LookupWheelPart>(), &wheel);
    EXPECT_EQ(bike.FindComponent<LookupPart>(), &wheel); // the first that is a LookupPart
    EXPECT_NE(bike.FindComponent<LookupMotor>(), nullptr);
    EXPECT_EQ(bike.FindComponent<engine::Behaviour>(), bike.FindComponent<LookupMotor>());
    EXPECT_EQ(bike.FindComponent<engine::Component>(), &bike.ComponentAt(0));

    std::vector<LookupPart*> parts;
    bike.FindComponents(parts);
    EXPECT_EQ(Labels(parts), (std::vector<std::string>{"wheel", "seat"}));
    std::vector<LookupWheelPart*> wheels;
    bike.FindComponents(wheels);
    EXPECT_EQ(Labels(wheels), std::vector<std::string>{"wheel"});
    std::vector<engine::Component*> all;
    bike.FindComponents(all);
    EXPECT_EQ(all.size(), 3u);

    SceneObject& empty = Make("Empty");
    EXPECT_EQ(empty.FindComponent<LookupPart>(), nullptr);
    (void)seat;
}

TEST_F(ComponentLookupTest, FindComponentAboveClimbsPastInactiveAncestorsOnlyWhenAsked) {
    SceneObject& car = Make("Car");
    Add<LookupPart>(car, "car");
    SceneObject& body = Make("Body", &car);
    LookupPart& bodyPart = Add<LookupPart>(body, "body");
    SceneObject& door = Make("Door", &body);
    SceneObject& handle = Make("Handle", &door);

    EXPECT_EQ(handle.FindComponentAbove<LookupPart>(), &bodyPart);
    LookupPart& own = Add<LookupPart>(handle, "handle");
    EXPECT_EQ(handle.FindComponentAbove<LookupPart>(), &own); // itself first
    EXPECT_EQ(door.FindComponentAbove<LookupPart>(), &bodyPart);
    EXPECT_EQ(door.FindComponentAbove<LookupMotor>(), nullptr);

    // Inactive objects (the body, and the door with it) are passed over unless asked for;
    // the climb goes on to the active car above them.
    body.SetActive(false);
    ASSERT_NE(door.FindComponentAbove<LookupPart>(), nullptr);
    EXPECT_EQ(door.FindComponentAbove<LookupPart>()->label, "car");
    EXPECT_EQ(door.FindComponentAbove<LookupPart>(true), &bodyPart);
    car.SetActive(false);
    EXPECT_EQ(door.FindComponentAbove<LookupPart>(), nullptr);
    EXPECT_EQ(handle.FindComponentAbove<LookupPart>(true), &own);
    EXPECT_EQ(Make("Loose").FindComponentAbove<LookupPart>(true), nullptr);
}

TEST_F(ComponentLookupTest, ChildrenAreSearchedDepthFirstWithAndWithoutInactiveObjects) {
    //   Root
    //     A           (no part)
    //       A1        part "a1"
    //         A1x     part "a1x"
    //     B           part "b"
    //       B1        part "b1"
    SceneObject& root = Make("Root");
    SceneObject& a = Make("A", &root);
    SceneObject& a1 = Make("A1", &a);
    Add<LookupPart>(a1, "a1");
    SceneObject& a1x = Make("A1x", &a1);
    Add<LookupWheelPart>(a1x, "a1x");
    SceneObject& b = Make("B", &root);
    Add<LookupPart>(b, "b");
    SceneObject& b1 = Make("B1", &b);
    Add<LookupWheelPart>(b1, "b1");

    struct Case {
        const char* name;
        SceneObject* inactive;
        std::vector<std::string> activeOnly;
        std::vector<std::string> withInactive;
    };
    const std::vector<Case> cases = {
        {"all active", nullptr, {"a1", "a1x", "b", "b1"}, {"a1", "a1x", "b", "b1"}},
        {"A inactive", &a, {"b", "b1"}, {"a1", "a1x", "b", "b1"}},
        {"A1x inactive", &a1x, {"a1", "b", "b1"}, {"a1", "a1x", "b", "b1"}},
        {"B inactive", &b, {"a1", "a1x"}, {"a1", "a1x", "b", "b1"}},
        {"Root inactive", &root, {}, {"a1", "a1x", "b", "b1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inactive)
            c.inactive->SetActive(false);
        std::vector<LookupPart*> parts;
        root.FindComponentsBelow(parts);
        EXPECT_EQ(Labels(parts), c.activeOnly);
        parts.clear();
        root.FindComponentsBelow(parts, true);
        EXPECT_EQ(Labels(parts), c.withInactive);

        LookupPart* first = root.FindComponentBelow<LookupPart>();
        EXPECT_EQ(first ? first->label : "", c.activeOnly.empty() ? "" : c.activeOnly.front());
        first = root.FindComponentBelow<LookupPart>(true);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->label, "a1");
        if (c.inactive)
            c.inactive->SetActive(true);
    }

    std::vector<LookupWheelPart*> wheels;
    root.FindComponentsBelow(wheels);
    EXPECT_EQ(Labels(wheels), (std::vector<std::string>{"a1x", "b1"}));
    // The object's own components come first.
    Add<LookupPart>(root, "root");
    EXPECT_EQ(root.FindComponentBelow<LookupPart>()->label, "root");
    EXPECT_EQ(b.FindComponentBelow<LookupWheelPart>()->label, "b1");
}

TEST_F(ComponentLookupTest, EngineFindComponentWalksLiveScenesInHierarchyOrder) {
    SceneObject& first = Make("First");
    SceneObject& hiddenChild = Make("HiddenChild", &first);
    Add<LookupPart>(hiddenChild, "hidden");
    hiddenChild.SetActive(false);
    SceneObject& second = Make("Second");
    LookupPart& disabled = Add<LookupPart>(second, "disabled");
    disabled.SetEnabled(false); // a disabled component on an active object still counts
    SceneObject& third = Make("Third", &second);
    Add<LookupWheelPart>(third, "third");

    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    SceneObject& tmpl = engine.CreateObject("Template", nullptr, &assets);
    Add<LookupPart>(tmpl, "template");

    ASSERT_NE(engine.FindComponent<LookupPart>(), nullptr);
    EXPECT_EQ(engine.FindComponent<LookupPart>()->label, "disabled");
    EXPECT_EQ(engine.FindComponent<LookupPart>(true)->label, "hidden");
    EXPECT_EQ(engine.FindComponent<LookupWheelPart>()->label, "third");
    EXPECT_EQ(engine.FindComponent<LookupMotor>(true), nullptr);

    std::vector<LookupPart*> parts;
    engine.FindComponents(parts);
    EXPECT_EQ(Labels(parts), (std::vector<std::string>{"disabled", "third"}));
    parts.clear();
    engine.FindComponents(parts, true);
    EXPECT_EQ(Labels(parts), (std::vector<std::string>{"hidden", "disabled", "third"}));
}

// --- scene changes ------------------------------------------------------------------------

class KeepAcrossScenesTest : public lanefire::test::EngineTest {};

TEST_F(KeepAcrossScenesTest, KeptTreesSurviveReplaceScenesWhileTheRestIsDestroyed) {
    SceneObject& music = Make("Music");
    SceneObject& track = Make("Track", &music);
    SceneObject& services = Make("Services");
    SceneObject& ads = Make("Ads", &services);
    SceneObject& level = Make("Level");
    SceneObject& road = Make("Road", &level);
    track.GetTransform().SetLocalPosition({0, 2, 0});
    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    const Ref<SceneObject> templateRef(&engine.CreateObject("TrafficCar", nullptr, &assets));
    engine.KeepAcrossScenes(music);
    engine.KeepAcrossScenes(ads); // keeping a child keeps its whole tree
    Scene& old = ActiveScene();
    EXPECT_EQ(old.RootCount(), 1u);
    const Ref<SceneObject> musicRef(&music), trackRef(&track), servicesRef(&services), adsRef(&ads),
        levelRef(&level), roadRef(&road);

    Scene& fresh = engine.ReplaceScenes("Garage");

    EXPECT_EQ(&engine.ActiveScene(), &fresh);
    EXPECT_EQ(fresh.RootCount(), 0u);
    EXPECT_EQ(levelRef.Get(), nullptr);
    EXPECT_EQ(roadRef.Get(), nullptr);
    EXPECT_EQ(engine.Find("Level"), nullptr);
    EXPECT_EQ(engine.Find("Road"), nullptr);

    for (const Ref<SceneObject>& kept : {musicRef, trackRef, servicesRef, adsRef}) {
        ASSERT_NE(kept.Get(), nullptr);
        EXPECT_TRUE(kept->ActiveInHierarchy());
        EXPECT_EQ(&kept->GetScene(), &engine.PersistentScene());
    }
    EXPECT_EQ(engine.Find("/Music/Track"), &track);
    EXPECT_EQ(engine.Find("Services/Ads"), &ads);
    EXPECT_EQ(track.GetTransform().Parent(), &music);
    EXPECT_EQ(track.GetTransform().Position().y, 2.0f);
    EXPECT_EQ(engine.PersistentScene().RootCount(), 2u);
    // Templates are not part of any regular scene and stay loaded.
    EXPECT_NE(templateRef.Get(), nullptr);
    EXPECT_EQ(assets.RootCount(), 1u);

    Step(1);
    EXPECT_EQ(engine.ObjectCount(), 4u);
    // A second change keeps them again.
    Make("Menu");
    engine.ReplaceScenes("Race");
    Step(1);
    EXPECT_EQ(engine.ObjectCount(), 4u);
    EXPECT_EQ(engine.Find("Menu"), nullptr);
    EXPECT_EQ(engine.Find("Music/Track"), &track);
    ExpectNoErrors();
}

TEST_F(KeepAcrossScenesTest, AKeptTreeMovedIntoALevelGoesWithTheLevel) {
    SceneObject& car = Make("Car");
    Make("Wheel", &car);
    engine.KeepAcrossScenes(car);
    Scene& level = engine.ReplaceScenes("Level");
    engine.MoveToScene(car, level);
    EXPECT_EQ(&car.GetScene(), &level);
    EXPECT_EQ(&car.GetTransform().Child(0).GetScene(), &level);
    EXPECT_TRUE(car.ActiveInHierarchy());
    engine.MoveToScene(car.GetTransform().Child(0), engine.PersistentScene()); // its root goes
    EXPECT_EQ(&car.GetScene(), &engine.PersistentScene());
    engine.MoveToScene(car, level);
    const Ref<SceneObject> carRef(&car);
    engine.ReplaceScenes("Menu");
    Step(1);
    EXPECT_EQ(carRef.Get(), nullptr);
    ExpectNoErrors();
}

TEST_F(KeepAcrossScenesTest, AKeptTreeTakenFromAnAssetsSceneComesToLife) {
    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    SceneObject& panel = engine.CreateObject("ExitPanel", nullptr, &assets);
    ASSERT_FALSE(panel.ActiveInHierarchy());
    engine.KeepAcrossScenes(panel);
    EXPECT_TRUE(panel.ActiveInHierarchy());
    EXPECT_EQ(engine.Find("ExitPanel"), &panel);
}

} // namespace
