#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lanefire::test::Near;
using lanefire::test::SameRotation;

using engine::Quaternion;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::Vector3;
using lanefire::test::EventLog;

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

// The hook log the copy tests read; set by the fixture for the length of one test.
EventLog* g_events = nullptr;

// A turret with registered fields of every kind a copy must carry, one field that is not
// registered, and hooks that record what they saw.
class CopyTurret : public engine::Behaviour {
public:
    float range = 10.0f;
    int ammo = 5;
    std::string label = "turret";
    Ref<SceneObject> aim;
    Ref<CopyTurret> partner;
    std::vector<Ref<SceneObject>> waypoints;
    int shotsFired = 0; // not registered: a copy starts from the constructor's value

    // What the hooks saw, for the pose tests (not registered either).
    Vector3 positionAtCreate{-1, -1, -1};
    Vector3 positionAtEnable{-1, -1, -1};
    Quaternion rotationAtEnable{};

    static void Describe(engine::TypeBuilder& t) {
        t.Field<&CopyTurret::range>("range")
            .Field<&CopyTurret::ammo>("ammo")
            .Field<&CopyTurret::label>("label")
            .Field<&CopyTurret::aim>("aim")
            .Field<&CopyTurret::partner>("partner")
            .Field<&CopyTurret::waypoints>("waypoints");
    }

protected:
    void OnCreate() override {
        positionAtCreate = Object().GetTransform().Position();
        Record("create");
    }
    void OnEnable() override {
        positionAtEnable = Object().GetTransform().Position();
        rotationAtEnable = Object().GetTransform().Rotation();
        Record("enable");
    }
    void OnStart() override { Record("start"); }
    void OnDisable() override { Record("disable"); }

private:
    void Record(const char* what) {
        if (g_events)
            g_events->Add(Object().Name(), what);
    }
};

class ObjectCopyTest : public lanefire::test::EngineTest {
protected:
    void SetUp() override {
        g_events = &events;
        engine.Tags().Add("Vehicle");
        engine.Tags().Add("Wheel");
        engine.Layers().SetName(8, "Traffic");
        assets = &engine.CreateScene("Templates", Scene::Kind::Assets);
    }
    void TearDown() override { g_events = nullptr; }

    SceneObject& Template(std::string_view name, SceneObject* parent = nullptr) {
        return engine.CreateObject(name, parent, parent ? nullptr : assets);
    }
    CopyTurret& Turret(SceneObject& o) {
        if (CopyTurret* t = o.FindComponent<CopyTurret>())
            return *t;
        ADD_FAILURE() << o.Path() << " has no turret";
        static CopyTurret detached;
        return detached;
    }

    EventLog events;
    Scene* assets = nullptr;
};

TEST_F(ObjectCopyTest, RegisteredFieldsAreCopiedAndOthersStartAtTheirDefaults) {
    SceneObject& source = Make("Source");
    CopyTurret& original = source.AddComponent<CopyTurret>();
    original.range = 42.5f;
    original.ammo = -3;
    original.label = "heavy";
    original.shotsFired = 99;

    SceneObject& copy = engine.Copy(source);

    ASSERT_NE(&copy, &source);
    CopyTurret& clone = Turret(copy);
    ASSERT_NE(&clone, &original);
    EXPECT_EQ(clone.range, 42.5f);
    EXPECT_EQ(clone.ammo, -3);
    EXPECT_EQ(clone.label, "heavy");
    EXPECT_EQ(clone.shotsFired, 0);
    // The copy is independent of its source.
    clone.label = "light";
    EXPECT_EQ(original.label, "heavy");
    ExpectNoErrors();
}

TEST_F(ObjectCopyTest, HandlesInsideTheTreeFollowTheCopyAndHandlesOutsideStay) {
    //   Bike (template)            Track (in the scene, outside the template)
    //     Body   turret: aim -> Wheel, partner -> Wheel's turret,
    //                    waypoints -> [Bike, Track, Wheel, (empty)]
    //     Wheel  turret: aim -> Track, partner -> none
    SceneObject& track = Make("Track");
    SceneObject& bike = Template("Bike");
    SceneObject& body = Template("Body", &bike);
    SceneObject& wheel = Template("Wheel", &bike);
    CopyTurret& bodyTurret = body.AddComponent<CopyTurret>();
    CopyTurret& wheelTurret = wheel.AddComponent<CopyTurret>();
    bodyTurret.aim = &wheel;
    bodyTurret.partner = &wheelTurret;
    bodyTurret.waypoints = {Ref<SceneObject>(&bike), Ref<SceneObject>(&track),
                            Ref<SceneObject>(&wheel), Ref<SceneObject>()};
    wheelTurret.aim = &track;

    SceneObject& copy = engine.Copy(bike);

    SceneObject* copyBody = copy.GetTransform().Find("Body");
    SceneObject* copyWheel = copy.GetTransform().Find("Wheel");
    ASSERT_NE(copyBody, nullptr);
    ASSERT_NE(copyWheel, nullptr);
    CopyTurret& cb = Turret(*copyBody);
    CopyTurret& cw = Turret(*copyWheel);
    EXPECT_EQ(cb.aim.Get(), copyWheel);
    EXPECT_EQ(cb.partner.Get(), &cw);
    ASSERT_EQ(cb.waypoints.size(), 4u);
    EXPECT_EQ(cb.waypoints[0].Get(), &copy);
    EXPECT_EQ(cb.waypoints[1].Get(), &track);
    EXPECT_EQ(cb.waypoints[2].Get(), copyWheel);
    EXPECT_FALSE(cb.waypoints[3].WasSet());
    EXPECT_EQ(cw.aim.Get(), &track);
    EXPECT_FALSE(cw.partner.WasSet());

    // The template's own handles are untouched.
    EXPECT_EQ(bodyTurret.aim.Get(), &wheel);
    EXPECT_EQ(bodyTurret.partner.Get(), &wheelTurret);
    EXPECT_EQ(bodyTurret.waypoints[0].Get(), &bike);
    EXPECT_EQ(bodyTurret.waypoints[2].Get(), &wheel);
}

TEST_F(ObjectCopyTest, HandlesToTheSourceTreeFromASceneObjectAreRemappedToo) {
    // Copying a live scene object, not a template: a handle to the source root itself, and
    // one to a sibling of the source (outside the copied tree).
    SceneObject& lane = Make("Lane");
    SceneObject& car = Make("Car", &lane);
    SceneObject& neighbour = Make("Neighbour", &lane);
    CopyTurret& t = car.AddComponent<CopyTurret>();
    t.aim = &car;
    t.waypoints = {Ref<SceneObject>(&neighbour), Ref<SceneObject>(&car)};

    SceneObject& copy = engine.Copy(car, &lane);
    CopyTurret& ct = Turret(copy);
    EXPECT_EQ(ct.aim.Get(), &copy);
    ASSERT_EQ(ct.waypoints.size(), 2u);
    EXPECT_EQ(ct.waypoints[0].Get(), &neighbour);
    EXPECT_EQ(ct.waypoints[1].Get(), &copy);
    EXPECT_EQ(t.aim.Get(), &car);
}

TEST_F(ObjectCopyTest, CopyKeepsNamesTagsLayersFlagsLocalPosesAndChildOrder) {
    SceneObject& truck = Template("Truck");
    truck.SetTag("Vehicle");
    truck.SetLayer(8);
    // Children in an order that is neither alphabetical nor creation order.
    SceneObject& cab = Template("Cab", &truck);
    SceneObject& trailer = Template("Trailer", &truck);
    SceneObject& axle = Template("Axle", &truck);
    axle.GetTransform().SetAsFirstSibling();
    SceneObject& wheel = Template("Wheel", &axle);
    wheel.SetTag("Wheel");
    wheel.SetLayer(31);
    trailer.SetActive(false);
    cab.GetTransform().SetLocalPose({0, 1, 2}, Yaw(15), {1, 2, 3});
    wheel.GetTransform().SetLocalPose({-1, 0, 0}, Quaternion::Euler(0, 0, 90), {0.5f, 0.5f, 0.5f});
    CopyTurret& disabled = cab.AddComponent<CopyTurret>();
    disabled.SetEnabled(false);
    cab.AddComponent<CopyTurret>();

    SceneObject& copy = engine.Copy(truck);

    EXPECT_EQ(copy.Name(), "Truck");
    EXPECT_EQ(copy.Tag(), "Vehicle");
    EXPECT_EQ(copy.Layer(), 8);
    ASSERT_EQ(copy.GetTransform().ChildCount(), 3u);
    const std::vector<std::string> expectedOrder = {"Axle", "Cab", "Trailer"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(copy.GetTransform().Child(i).Name(), expectedOrder[i]);

    SceneObject& copyAxle = copy.GetTransform().Child(0);
    SceneObject& copyCab = copy.GetTransform().Child(1);
    SceneObject& copyTrailer = copy.GetTransform().Child(2);
    ASSERT_EQ(copyAxle.GetTransform().ChildCount(), 1u);
    SceneObject& copyWheel = copyAxle.GetTransform().Child(0);
    EXPECT_EQ(copyWheel.Name(), "Wheel");
    EXPECT_EQ(copyWheel.Tag(), "Wheel");
    EXPECT_EQ(copyWheel.Layer(), 31);
    EXPECT_EQ(copyCab.Tag(), "Untagged");
    EXPECT_EQ(copyCab.Layer(), 0);

    EXPECT_FALSE(copyTrailer.ActiveSelf());
    EXPECT_FALSE(copyTrailer.ActiveInHierarchy());
    EXPECT_TRUE(copyCab.ActiveInHierarchy());
    EXPECT_TRUE(copy.ActiveInHierarchy());

    EXPECT_TRUE(Near(copyCab.GetTransform().LocalPosition(), {0, 1, 2}));
    EXPECT_TRUE(SameRotation(copyCab.GetTransform().LocalRotation(), Yaw(15)));
    EXPECT_TRUE(Near(copyCab.GetTransform().LocalScale(), {1, 2, 3}));
    EXPECT_TRUE(Near(copyWheel.GetTransform().LocalPosition(), {-1, 0, 0}));
    EXPECT_TRUE(
        SameRotation(copyWheel.GetTransform().LocalRotation(), Quaternion::Euler(0, 0, 90)));
    EXPECT_TRUE(Near(copyWheel.GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f}));

    ASSERT_EQ(copyCab.ComponentCount(), 2u);
    std::vector<CopyTurret*> turrets;
    copyCab.FindComponents(turrets);
    ASSERT_EQ(turrets.size(), 2u);
    EXPECT_FALSE(turrets[0]->Enabled());
    EXPECT_FALSE(turrets[0]->IsLive());
    EXPECT_TRUE(turrets[1]->Enabled());
    EXPECT_TRUE(turrets[1]->IsLive());

    // The template stays in its scene, untouched.
    EXPECT_EQ(&truck.GetScene(), assets);
    EXPECT_EQ(&copy.GetScene(), &ActiveScene());
    EXPECT_EQ(&copyWheel.GetScene(), &ActiveScene());
    EXPECT_EQ(truck.GetTransform().ChildCount(), 3u);
    ExpectNoErrors();
}

TEST_F(ObjectCopyTest, HooksRunOnTheCopyOnlyAndStartWaitsForAStep) {
    SceneObject& bike = Template("Bike");
    bike.AddComponent<CopyTurret>();
    SceneObject& rider = Template("Rider", &bike);
    rider.AddComponent<CopyTurret>();
    SceneObject& spare = Template("Spare", &bike);
    spare.AddComponent<CopyTurret>();
    spare.SetActive(false);
    EXPECT_TRUE(events.events.empty()) << "a template ran " << events.events.front();

    engine.Copy(bike);

    EXPECT_EQ(events.events, (std::vector<std::string>{"Bike.create", "Bike.enable", "Rider.create",
                                                       "Rider.enable"}));
    events.Clear();
    Step(1);
    EXPECT_EQ(events.events, (std::vector<std::string>{"Bike.start", "Rider.start"}));
}

TEST_F(ObjectCopyTest, ACopyOfAnInactiveTemplateStaysInactiveAndRunsNoHooks) {
    SceneObject& car = Template("Car");
    car.AddComponent<CopyTurret>();
    SceneObject& wheel = Template("Wheel", &car);
    wheel.AddComponent<CopyTurret>();
    car.SetActive(false);

    SceneObject& copy = engine.Copy(car);
    Step(2);

    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_FALSE(copy.ActiveInHierarchy());
    EXPECT_TRUE(copy.GetTransform().Child(0).ActiveSelf());
    EXPECT_FALSE(copy.GetTransform().Child(0).ActiveInHierarchy());
    EXPECT_TRUE(events.events.empty()) << events.events.front();
    EXPECT_EQ(engine.Find("Car"), nullptr);

    // Switching it on later runs the hooks as for any object.
    copy.SetActive(true);
    EXPECT_EQ(events.events, (std::vector<std::string>{"Car.create", "Car.enable", "Wheel.create",
                                                       "Wheel.enable"}));
    EXPECT_EQ(engine.Find("Car"), &copy);
}

class ObjectCopyPoseTest : public ObjectCopyTest {
protected:
    // A source nested under a parent that is translated, turned and scaled:
    //   Parent at (1, 2, 3), yaw 90, scale 2; Source at local (1, 0, 0), yaw 30, scale 1.5,
    //   so Source's world pose is (1, 2, 1), yaw 120, scale 3.
    void SetUp() override {
        ObjectCopyTest::SetUp();
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetLocalPose({1, 2, 3}, Yaw(90), {2, 2, 2});
        source = &Make("Source", &parent);
        source->GetTransform().SetLocalPose({1, 0, 0}, Yaw(30), {1.5f, 1.5f, 1.5f});
        source->AddComponent<CopyTurret>();
        holder = &Make("Holder");
        holder->GetTransform().SetLocalPose({0, 10, 0}, Yaw(-90), {1, 1, 1});
        events.Clear();
    }
    SceneObject* source = nullptr;
    SceneObject* holder = nullptr;
};

TEST_F(ObjectCopyPoseTest, WithoutAParentTheCopyLandsAtTheSourcesWorldPose) {
    SceneObject& copy = engine.Copy(*source);
    const engine::Transform& t = copy.GetTransform();
    EXPECT_EQ(t.Parent(), nullptr);
    EXPECT_TRUE(Near(t.Position(), {1, 2, 1}));
    EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(120)));
    // What the hooks saw is where the copy is.
    EXPECT_TRUE(Near(Turret(copy).positionAtEnable, {1, 2, 1}));
}

// A copy taken out of a scaled parent must look the same size as its source, as it does
// after SetParent(nullptr) with the world pose kept.
TEST_F(ObjectCopyPoseTest, WithoutAParentTheCopyKeepsTheSourcesWorldScale) {
    SceneObject& copy = engine.Copy(*source);
    EXPECT_TRUE(Near(copy.GetTransform().LossyScale(), source->GetTransform().LossyScale()));
    EXPECT_TRUE(Near(copy.GetTransform().LossyScale(), {3, 3, 3}));
}

TEST_F(ObjectCopyPoseTest, WithAParentTheCopyKeepsTheSourcesLocalPose) {
    SceneObject& copy = engine.Copy(*source, holder);
    const engine::Transform& t = copy.GetTransform();
    EXPECT_EQ(t.Parent(), holder);
    EXPECT_EQ(&holder->GetTransform().Child(0), &copy);
    EXPECT_TRUE(Near(t.LocalPosition(), {1, 0, 0}));
    EXPECT_TRUE(SameRotation(t.LocalRotation(), Yaw(30)));
    EXPECT_TRUE(Near(t.LocalScale(), {1.5f, 1.5f, 1.5f}));
    // Holder at (0, 10, 0) turned -90: local +x is world +z.
    EXPECT_TRUE(Near(t.Position(), {0, 10, 1}));
    EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(-60)));
}

TEST_F(ObjectCopyPoseTest, CopyAtAPoseSetsTheWorldPoseWithOrWithoutAParent) {
    struct Case {
        const char* name;
        bool underHolder;
        Vector3 expectedLocal;
    };
    const std::vector<Case> cases = {
        {"at the root", false, {5, 0, 5}},
        // Holder at (0, 10, 0) turned -90: world offset (5, -10, 5) is local (5, -10, -5).
        {"under a turned parent", true, {5, -10, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = c.underHolder ? holder : nullptr;
        SceneObject& copy = engine.Copy(*source, {5, 0, 5}, Yaw(45), parent);
        const engine::Transform& t = copy.GetTransform();
        EXPECT_EQ(t.Parent(), parent);
        EXPECT_TRUE(Near(t.Position(), {5, 0, 5}));
        EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(45)));
        EXPECT_TRUE(Near(t.LocalPosition(), c.expectedLocal));
    }
}

// Behaviours commonly remember where they were spawned (a lane start, a respawn point) in
// their creation or enable hook, so those hooks must already see the requested pose.
TEST_F(ObjectCopyPoseTest, HooksOfACopyPlacedAtAPoseSeeThatPose) {
    SceneObject& copy = engine.Copy(*source, {5, 0, 5}, Yaw(45));
    const CopyTurret& t = Turret(copy);
    EXPECT_TRUE(Near(t.positionAtCreate, {5, 0, 5}));
    EXPECT_TRUE(Near(t.positionAtEnable, {5, 0, 5}));
    EXPECT_TRUE(SameRotation(t.rotationAtEnable, Yaw(45)));
}

} // namespace
