// Searches by type (Engine::FindComponent, FindComponents) read the engine's index of
// components by class. Here they are held to what a plain walk of the hierarchy finds,
// after every step of a world changed in each way the engine allows, and from inside the
// life-cycle hooks those changes run.

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Component;
using engine::ComponentRegistry;
using engine::Engine;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::TypeBuilder;

class IndexProbe : public Component {
public:
    std::string label;
    static void Describe(TypeBuilder& t) { t.Field<&IndexProbe::label>("label"); }
};
class IndexSubProbe : public IndexProbe {};
// First listed in a world only after the searches for its base exist.
class IndexLateProbe : public IndexProbe {};
class IndexOther : public Component {};
// Never used before the step that adds it.
class IndexNewcomer : public IndexOther {};

// Runs the whole comparison from inside every hook, so the index is checked while an
// activation, a destruction or a scene load is half way through.
class IndexHookCheck : public Behaviour {
public:
    static inline std::function<void(const char*)> check;

protected:
    void OnCreate() override { Check("OnCreate"); }
    void OnEnable() override { Check("OnEnable"); }
    void OnDisable() override { Check("OnDisable"); }
    void OnDestroy() override { Check("OnDestroy"); }

private:
    static void Check(const char* hook) {
        if (check)
            check(hook);
    }
};

// As its object is destroyed, adds a probe to the parent, which the destruction has
// passed already (or to its own object at the top of a tree).
class IndexGhostMaker : public Behaviour {
protected:
    void OnDestroy() override {
        SceneObject* parent = Object().GetTransform().Parent();
        (parent ? *parent : Object()).AddComponent<IndexProbe>().label = "ghost";
    }
};

// As it is destroyed, makes an object in the active scene: when that scene is the one
// being unloaded, the new object goes with it, never destroyed on its own.
class IndexStraggler : public Behaviour {
protected:
    void OnDestroy() override {
        GetEngine().CreateObject("Straggler").AddComponent<IndexProbe>().label = "straggler";
    }
};

// Moves its object to the front of its siblings as it is enabled, changing hierarchy
// order in the middle of an activation.
class IndexJumper : public Behaviour {
protected:
    void OnEnable() override { Object().GetTransform().SetAsFirstSibling(); }
};

std::string Describe(const Component* c) {
    if (!c)
        return "null";
    std::string text = std::string(c->Type().Name()) + "@" + c->Object().Path();
    if (const auto* probe = dynamic_cast<const IndexProbe*>(c))
        text += "(" + probe->label + ")";
    return text;
}

std::string Describe(const std::vector<const Component*>& list) {
    std::string text;
    for (const Component* c : list)
        text += "\n    " + Describe(c);
    return text.empty() ? " none" : text;
}

// The answer searches must give: live scenes in order, each depth first, inactive
// subtrees skipped unless asked for, an object's components in order.
template <class T>
std::vector<const Component*> Walk(const Engine& engine, bool includeInactive) {
    std::vector<const Component*> found;
    auto visit = [&](auto&& self, const SceneObject& o) -> void {
        if (!includeInactive && !o.ActiveInHierarchy())
            return;
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            Component& c = o.ComponentAt(i);
            if (!c.IsDestroyed() && dynamic_cast<T*>(&c))
                found.push_back(&c);
        }
        for (std::size_t i = 0; i < o.GetTransform().ChildCount(); ++i)
            self(self, o.GetTransform().Child(i));
    };
    for (std::size_t s = 0; s < engine.SceneCount(); ++s) {
        const Scene& scene = engine.SceneAt(s);
        if (scene.IsLive())
            for (std::size_t r = 0; r < scene.RootCount(); ++r)
                visit(visit, scene.RootAt(r));
    }
    return found;
}

template <class T>
void ExpectSearchesMatchWalk(const Engine& engine, const char* typeName) {
    for (const bool includeInactive : {false, true}) {
        SCOPED_TRACE(std::string(typeName) + (includeInactive ? ", inactive too" : ", active"));
        const std::vector<const Component*> expected = Walk<T>(engine, includeInactive);

        const Component* first = engine.FindComponent<T>(includeInactive);
        const Component* expectedFirst = expected.empty() ? nullptr : expected.front();
        EXPECT_EQ(first, expectedFirst)
            << "found " << Describe(first) << ", expected " << Describe(expectedFirst);

        // FindComponents appends to what the list holds already.
        std::vector<T*> all{nullptr};
        engine.FindComponents(all, includeInactive);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front(), nullptr);
        const std::vector<const Component*> found(all.begin() + 1, all.end());
        EXPECT_EQ(found, expected)
            << "found:" << Describe(found) << "\n  expected:" << Describe(expected);
    }
}

class ComponentIndexTest : public lanefire::test::EngineTest {
protected:
    ComponentIndexTest() {
        ComponentRegistry::Register<IndexProbe>();
        ComponentRegistry::Register<IndexSubProbe>();
        ComponentRegistry::Register<IndexOther>();
        ComponentRegistry::Register<IndexHookCheck>();
        ComponentRegistry::Register<IndexGhostMaker>();
        ComponentRegistry::Register<IndexStraggler>();
        IndexHookCheck::check = [this](const char* hook) {
            SCOPED_TRACE(std::string("inside ") + hook);
            ExpectAll();
        };
    }
    ~ComponentIndexTest() override { IndexHookCheck::check = nullptr; }

    void ExpectAll() {
        ExpectSearchesMatchWalk<IndexProbe>(engine, "IndexProbe");
        ExpectSearchesMatchWalk<IndexSubProbe>(engine, "IndexSubProbe");
        ExpectSearchesMatchWalk<IndexOther>(engine, "IndexOther");
        ExpectSearchesMatchWalk<IndexNewcomer>(engine, "IndexNewcomer");
        ExpectSearchesMatchWalk<Component>(engine, "Component");
    }

    template <class T>
    T& Add(SceneObject& o, std::string label = {}) {
        T& c = o.AddComponent<T>();
        if constexpr (std::is_base_of_v<IndexProbe, T>)
            c.label = std::move(label);
        return c;
    }
};

constexpr const char* kExtraScene = R"({"objects": [
  {"name":"Gate","components":[{"type":"IndexProbe","label":"gate"},{"type":"IndexHookCheck"}],
   "children":[
     {"name":"Arch","active":false,"components":[{"type":"IndexSubProbe","label":"arch"}]},
     {"name":"Post","components":[{"type":"IndexOther"},{"type":"IndexGhostMaker"},
                                  {"type":"IndexSubProbe","label":"post"}]}
   ]},
  {"name":"Flag","components":[{"type":"IndexSubProbe","label":"flag"},{"type":"IndexStraggler"}]}
]})";

constexpr const char* kBackgroundScene = R"({"objects": [
  {"name":"Stand","components":[{"type":"IndexProbe","label":"stand"}]},
  {"name":"Crowd","children":[
     {"name":"Fan","components":[{"type":"IndexHookCheck"},{"type":"IndexProbe","label":"fan"}]},
     {"name":"Fan","components":[{"type":"IndexOther"}]}
   ]},
  {"name":"Banner","components":[{"type":"IndexSubProbe","label":"banner"}]}
]})";

TEST_F(ComponentIndexTest, SearchesFindWhatAWalkOfTheHierarchyFindsAfterEveryChange) {
    // The world: three roots in the active scene, templates in an assets scene.
    SceneObject& a = Make("A");
    Add<IndexProbe>(a, "a");
    SceneObject& a1 = Make("A1", &a);
    Add<IndexSubProbe>(a1, "a1");
    Add<IndexOther>(a1);
    SceneObject& a2 = Make("A2", &a);
    a2.SetActive(false);
    Add<IndexProbe>(a2, "a2");
    SceneObject& a2a = Make("A2a", &a2);
    Add<IndexSubProbe>(a2a, "a2a");
    SceneObject& b = Make("B");
    Add<IndexOther>(b);
    Add<IndexProbe>(b, "b").SetEnabled(false); // disabled components are found too
    SceneObject& b1 = Make("B1", &b);
    // A subclass ahead of its base on one object: order within an object counts.
    Add<IndexSubProbe>(b1, "b1s");
    Add<IndexHookCheck>(b1);
    Add<IndexProbe>(b1, "b1");
    SceneObject& c = Make("C");
    Add<IndexProbe>(c, "c");
    Add<IndexGhostMaker>(Make("C1", &c));
    // A class that had components and has none when the searches first run.
    engine.Destroy(Add<IndexLateProbe>(a, "late, gone"));

    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    SceneObject& car = engine.CreateObject("Car", nullptr, &assets);
    Add<IndexProbe>(car, "car");
    Add<IndexHookCheck>(car);
    SceneObject& body = engine.CreateObject("Body", &car);
    Add<IndexProbe>(body, "body");
    // Jumps ahead of the body in every copy as the copy comes to life.
    SceneObject& wheel = engine.CreateObject("Wheel", &car);
    Add<IndexSubProbe>(wheel, "wheel");
    Add<IndexJumper>(wheel);
    SceneObject& sign = engine.CreateObject("Sign", nullptr, &assets);
    sign.SetActive(false);
    Add<IndexOther>(sign);

    Scene* extra = nullptr;
    std::unique_ptr<engine::SceneDocument> background;
    std::unique_ptr<engine::SceneBuilder> builder;
    Ref<SceneObject> carCopy;
    Ref<SceneObject> bCopy;

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"the world as built", [] {}},
        {"a component added to an active object", [&] { Add<IndexProbe>(a1, "a1p"); }},
        {"a component added to an inactive object", [&] { Add<IndexProbe>(a2a, "a2ap"); }},
        {"a tree deactivated", [&] { a.SetActive(false); }},
        {"it and an inactive child activated",
         [&] {
             a.SetActive(true);
             a2.SetActive(true);
         }},
        {"a component disabled", [&] { a1.FindComponent<IndexSubProbe>()->SetEnabled(false); }},
        {"a component destroyed", [&] { engine.Destroy(*b.FindComponent<IndexProbe>()); }},
        {"the last root moved first", [&] { c.GetTransform().SetAsFirstSibling(); }},
        {"a child moved to another parent", [&] { a1.GetTransform().SetParent(&b); }},
        {"it moved to the front of its new siblings",
         [&] { a1.GetTransform().SetSiblingIndex(0); }},
        {"a root moved under an object", [&] { c.GetTransform().SetParent(&a2a); }},
        {"a template copied to the root", [&] { carCopy = &engine.Copy(car); }},
        {"a template copied under an inactive object",
         [&] {
             a2.SetActive(false);
             engine.Copy(car, &a2a);
         }},
        {"an inactive template copied under an active object", [&] { engine.Copy(sign, &b1); }},
        {"a live tree copied", [&] { bCopy = &engine.Copy(b); }},
        {"a subclass listed after the searches for its base",
         [&] { Add<IndexLateProbe>(b1, "late"); }},
        {"a class first used after the searches",
         [&] { engine.Copy(b1).AddComponent<IndexNewcomer>(); }},
        {"a template given a component", [&] { Add<IndexProbe>(car, "car2"); }},
        {"a live tree moved under a template", [&] { b.GetTransform().SetParent(&car); }},
        {"a template copied with that tree in it", [&] { engine.Copy(car, &a); }},
        {"the tree moved to the root of the templates' scene",
         [&] { b.GetTransform().SetParent(nullptr); }},
        {"the tree moved back under a live object", [&] { b.GetTransform().SetParent(&a); }},
        {"a tree kept across scenes", [&] { engine.KeepAcrossScenes(*bCopy); }},
        {"a copy of a template destroyed", [&] { engine.Destroy(*carCopy); }},
        {"an object destroyed that makes a ghost", [&] { engine.Destroy(c); }},
        {"a destruction put off to the end of the frame", [&] { engine.Destroy(a1, 0.001f); }},
        {"a scene loaded from a file",
         [&] {
             extra = &engine.CreateScene("Extra");
             ASSERT_TRUE(engine::LoadSceneText(engine, *extra, kExtraScene, "extra.json", nullptr));
         }},
        {"a scene half built in the background",
         [&] {
             background = engine::ReadSceneDocumentFromText(kBackgroundScene, "background.json");
             ASSERT_NE(background, nullptr);
             builder = std::make_unique<engine::SceneBuilder>(engine, *background, ActiveScene(),
                                                              nullptr);
             builder->Step(3);
         }},
        {"the background scene activated", [&] { builder->Activate(); }},
        {"the loaded scene unloaded while it is the active one",
         [&] {
             engine.SetActiveScene(*extra);
             engine.UnloadScene(*extra);
         }},
        {"the regular scenes replaced", [&] { engine.ReplaceScenes("Next"); }},
        {"objects made in the new scene",
         [&] {
             SceneObject& d = Make("D");
             Add<IndexSubProbe>(d, "d");
             engine.Copy(car, &d);
             engine.Copy(car).GetTransform().SetAsFirstSibling();
         }},
        {"the kept tree destroyed", [&] { engine.Destroy(*bCopy); }},
    };

    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        ExpectAll();
        // The frame frees what was destroyed: a search holding on to it would now read
        // freed memory (the sanitizer build reports that).
        Step();
        ExpectAll();
        if (HasFailure())
            break; // one change's report is enough to see what went wrong
    }
    ExpectNoErrors();
}

// Places among siblings are worked out once per change of a list of children and kept.
// Here an object moves between two parents whose lists have changed equally often (three
// times each, counting the move): the place it had in the old list must not pass for one
// in the new.
TEST_F(ComponentIndexTest, AnObjectMovedToAnotherParentTakesItsPlaceAmongItsNewSiblings) {
    SceneObject& q = Make("Q");
    SceneObject& x = Make("X", &q);
    SceneObject& q1 = Make("Q1", &q);
    Make("Q2", &q);
    SceneObject& p = Make("P");
    Make("Pa", &p);
    SceneObject& p0 = Make("P0", &p);
    Add<IndexProbe>(p0, "p0");
    Add<IndexProbe>(x, "x");
    IndexProbe& q1Probe = Add<IndexProbe>(q1, "q1");
    // X against Q1 fixes the places under Q: X first.
    ExpectSearchesMatchWalk<IndexProbe>(engine, "IndexProbe");
    engine.Destroy(q1Probe);
    x.GetTransform().SetParent(&p); // after P0 now

    ExpectSearchesMatchWalk<IndexProbe>(engine, "IndexProbe");
    EXPECT_EQ(engine.FindComponent<IndexProbe>(), p0.FindComponent<IndexProbe>());
}

// Every object of a scene, inactive ones included, depth first.
void CollectObjects(const Scene& scene, std::vector<SceneObject*>& out) {
    auto visit = [&](auto&& self, SceneObject& o) -> void {
        out.push_back(&o);
        for (std::size_t i = 0; i < o.GetTransform().ChildCount(); ++i)
            self(self, o.GetTransform().Child(i));
    };
    for (std::size_t r = 0; r < scene.RootCount(); ++r)
        visit(visit, scene.RootAt(r));
}

// A long seeded run of random changes, so that orders of events nobody thought to write
// down (a move to a parent whose list changed as often as the old one, a class emptied and
// refilled, a copy of a copy) come up too.
TEST_F(ComponentIndexTest, SearchesFindWhatAWalkFindsThroughAThousandRandomChanges) {
    constexpr int kChanges = 1000;
    constexpr std::size_t kMostObjects = 120;
    engine::Random rng(20240611);
    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    for (int i = 0; i < 6; ++i)
        Make("Root");
    for (int i = 0; i < 3; ++i)
        engine.CreateObject("Template", nullptr, &assets);

    auto pick = [&](const auto& list) {
        return list[static_cast<std::size_t>(rng.Range(0, static_cast<int>(list.size())))];
    };
    auto addRandom = [&](SceneObject& o) {
        switch (rng.Range(0, 5)) {
        case 0:
            Add<IndexProbe>(o, "p");
            break;
        case 1:
            Add<IndexSubProbe>(o, "s");
            break;
        case 2:
            Add<IndexLateProbe>(o, "l");
            break;
        case 3:
            Add<IndexOther>(o);
            break;
        default:
            Add<IndexNewcomer>(o);
            break;
        }
    };

    for (int n = 0; n < kChanges; ++n) {
        std::vector<SceneObject*> live;
        for (std::size_t s = 0; s < engine.SceneCount(); ++s)
            if (engine.SceneAt(s).IsLive())
                CollectObjects(engine.SceneAt(s), live);
        std::vector<SceneObject*> templates;
        CollectObjects(assets, templates);
        std::vector<SceneObject*> any = live;
        any.insert(any.end(), templates.begin(), templates.end());
        const bool crowded = any.size() > kMostObjects;

        std::string what;
        const int kind = rng.Range(0, 11);
        if (live.empty() || kind == 0) {
            SceneObject* parent = rng.Range(0, 3) == 0 ? nullptr : pick(any);
            what = "an object made";
            addRandom(engine.CreateObject("Made", parent, &ActiveScene()));
        } else if (kind == 1 || kind == 2) {
            SceneObject& o = *pick(any);
            what = "a component added to " + o.Path();
            addRandom(o);
        } else if (kind == 3) {
            SceneObject& o = *pick(any);
            if (o.ComponentCount() == 0)
                continue;
            what = "a component destroyed on " + o.Path();
            engine.Destroy(o.ComponentAt(
                static_cast<std::size_t>(rng.Range(0, static_cast<int>(o.ComponentCount())))));
        } else if (kind == 4 || (kind == 5 && crowded)) {
            SceneObject& o = *pick(live);
            what = "destroyed " + o.Path();
            engine.Destroy(o);
        } else if (kind == 5) {
            SceneObject& o = *pick(any);
            what = "a copy of " + o.Path();
            SceneObject* parent = rng.Range(0, 2) == 0 ? nullptr : pick(any);
            engine.Copy(o, parent);
        } else if (kind == 6) {
            SceneObject& o = *pick(any);
            what = std::string(o.ActiveSelf() ? "deactivated " : "activated ") + o.Path();
            o.SetActive(!o.ActiveSelf());
        } else if (kind == 7) {
            SceneObject& o = *pick(any);
            if (o.ComponentCount() == 0)
                continue;
            Component& c = o.ComponentAt(0);
            what = "the first component of " + o.Path() + " switched";
            c.SetEnabled(!c.Enabled());
        } else if (kind == 8) {
            SceneObject& o = *pick(any);
            SceneObject* parent = rng.Range(0, 4) == 0 ? nullptr : pick(any);
            if (parent && parent->GetTransform().IsChildOf(o))
                continue;
            what = o.Path() + " moved under " + (parent ? parent->Path() : "its scene's root");
            o.GetTransform().SetParent(parent);
        } else if (kind == 9) {
            SceneObject& o = *pick(any);
            const int siblings = static_cast<int>(
                o.GetTransform().Parent() ? o.GetTransform().Parent()->GetTransform().ChildCount()
                                          : o.GetScene().RootCount());
            const int index = rng.Range(0, siblings);
            what = o.Path() + " moved to place " + std::to_string(index);
            o.GetTransform().SetSiblingIndex(static_cast<std::size_t>(index));
        } else if (rng.Range(0, 4) == 0) {
            SceneObject& o = *pick(live);
            what = o.Path() + " kept across scenes";
            engine.KeepAcrossScenes(o);
        } else {
            what = "a frame";
            Step();
        }
        SCOPED_TRACE("change " + std::to_string(n) + ": " + what);
        ExpectAll();
        if (HasFailure())
            break;
    }
    ExpectNoErrors();
}

} // namespace
