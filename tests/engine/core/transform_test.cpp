#include "engine/core/engine.hpp"
#include "engine/math/scalar.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lanefire::test::Near;
using lanefire::test::SameRotation;

using engine::LogLevel;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::SceneObject;
using engine::Space;
using engine::Transform;
using engine::Vector3;

// Euler read-backs must be wrapped into [0, 360) and match as angles (so 359.99999 may
// stand for 0, but -90 may not stand for 270).
testing::AssertionResult SameEuler(const Vector3& actual, const Vector3& expected) {
    for (int i = 0; i < 3; ++i) {
        if (!(actual[i] >= 0.0f && actual[i] < 360.0f))
            return testing::AssertionFailure() << actual << " has a component outside [0, 360)";
        if (engine::scalar::Abs(engine::scalar::DeltaAngle(actual[i], expected[i])) > 1e-2f)
            return testing::AssertionFailure() << actual << " is not " << expected;
    }
    return testing::AssertionSuccess();
}

Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

class TransformPoseTest : public lanefire::test::EngineTest {
protected:
    // The parent every pose test goes through: translated, turned a quarter about Up
    // (Forward goes to Right) and scaled up twice, so each of the three shows in a result.
    SceneObject& MakeParent() {
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetLocalPose({1, 2, 3}, Yaw(90), {2, 2, 2});
        return parent;
    }
};

TEST_F(TransformPoseTest, LocalAndWorldPointsMapThroughATranslatedRotatedScaledParent) {
    struct Case {
        Vector3 local;
        Vector3 world;
    };
    // Worked by hand: scale by 2, then (x, y, z) -> (z, y, -x), then add (1, 2, 3).
    const std::vector<Case> cases = {
        {{0, 0, 0}, {1, 2, 3}}, {{1, 0, 0}, {1, 2, 1}},  {{0, 1, 0}, {1, 4, 3}},
        {{0, 0, 1}, {3, 2, 3}}, {{1, -1, 2}, {5, 0, 1}}, {{-0.5f, 3, 0.25f}, {1.5f, 8, 4}},
    };
    SceneObject& parent = MakeParent();
    const Transform& pt = parent.GetTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "local " << c.local);
        EXPECT_TRUE(Near(pt.TransformPoint(c.local), c.world));
        EXPECT_TRUE(Near(pt.InverseTransformPoint(c.world), c.local));
        EXPECT_TRUE(Near(pt.LocalToWorld().MultiplyPointAffine(c.local), c.world));
        EXPECT_TRUE(Near(pt.WorldToLocal().MultiplyPointAffine(c.world), c.local));

        SceneObject& byLocal = Make("ByLocal", &parent);
        byLocal.GetTransform().SetLocalPosition(c.local);
        EXPECT_TRUE(Near(byLocal.GetTransform().Position(), c.world));

        SceneObject& byWorld = Make("ByWorld", &parent);
        byWorld.GetTransform().SetPosition(c.world);
        EXPECT_TRUE(Near(byWorld.GetTransform().LocalPosition(), c.local));
        EXPECT_TRUE(Near(byWorld.GetTransform().Position(), c.world));
    }
    EXPECT_TRUE(ApproxEqual(pt.LocalToWorld() * pt.WorldToLocal(), Matrix4x4::Identity(), 1e-5f));
    ExpectNoErrors();
}

TEST_F(TransformPoseTest, WorldRotationAndScaleComposeWithTheParent) {
    SceneObject& parent = MakeParent();
    SceneObject& child = Make("Child", &parent);
    Transform& t = child.GetTransform();

    t.SetRotation(Yaw(30));
    EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(30)));
    EXPECT_TRUE(SameRotation(t.LocalRotation(), Yaw(-60)));
    EXPECT_TRUE(SameEuler(t.LocalEulerAngles(), {0, 300, 0}));

    t.SetLocalRotation(Quaternion::Euler(90, 0, 0));
    EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(90) * Quaternion::Euler(90, 0, 0)));

    t.SetLocalScale({1, 3, 0.5f});
    EXPECT_TRUE(Near(t.LossyScale(), {2, 6, 1}));
    // A vector goes through scale and rotation but not translation; a direction only turns.
    t.SetLocalRotation(Quaternion::Identity());
    EXPECT_TRUE(Near(t.TransformVector({1, 1, 1}), {1, 6, -2}));
    EXPECT_TRUE(Near(t.InverseTransformVector({1, 6, -2}), {1, 1, 1}));
    EXPECT_TRUE(Near(t.TransformDirection(Vector3::Forward()), Vector3::Right()));
}

TEST_F(TransformPoseTest, EulerAnglesAreDegreesReadBackInZeroTo360) {
    struct Case {
        Vector3 set;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 450, 0}, {0, 90, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{10, 200, -45}, {10, 200, 315}},
        {{0, 360, 0}, {0, 0, 0}},
        {{-10, -10, -10}, {350, 350, 350}},
    };
    SceneObject& root = Make("Root");
    // A turned parent: the world read-back must not just echo the local angles.
    SceneObject& parent = Make("TurnedParent");
    parent.GetTransform().SetLocalEulerAngles({0, 30, 0});
    SceneObject& child = Make("Child", &parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set);
        root.GetTransform().SetLocalEulerAngles(c.set);
        EXPECT_TRUE(SameEuler(root.GetTransform().LocalEulerAngles(), c.expected));
        EXPECT_TRUE(SameEuler(root.GetTransform().EulerAngles(), c.expected));
        EXPECT_TRUE(SameRotation(root.GetTransform().Rotation(), Quaternion::Euler(c.set)));

        child.GetTransform().SetEulerAngles(c.set);
        EXPECT_TRUE(SameEuler(child.GetTransform().EulerAngles(), c.expected));
        EXPECT_TRUE(SameRotation(child.GetTransform().Rotation(), Quaternion::Euler(c.set)));
    }
    // Yaw composes with the parent's yaw, so the child's local yaw is 30 less than its world yaw.
    child.GetTransform().SetEulerAngles({10, 200, 0});
    EXPECT_TRUE(SameEuler(child.GetTransform().LocalEulerAngles(), {10, 170, 0}));
}

TEST_F(TransformPoseTest, AxesFollowRotatedParents) {
    struct Case {
        const char* name;
        Vector3 parentEuler;
        Vector3 childEuler;
        Vector3 right, up, forward;
    };
    // Left-handed: a positive turn about Up takes Forward to Right, about Right takes Up to
    // Forward, about Forward takes Right to Up.
    const std::vector<Case> cases = {
        {"parent yaw", {0, 90, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"parent yaw, child pitch", {0, 90, 0}, {90, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
        {"parent roll, child yaw", {0, 0, 90}, {0, 90, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {"parent and child yaw add", {0, 45, 0}, {0, 45, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"child undoes parent", {0, 90, 0}, {0, -90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetLocalPosition({4, 5, 6}); // translation must not leak into axes
        parent.GetTransform().SetLocalEulerAngles(c.parentEuler);
        SceneObject& child = Make("Child", &parent);
        child.GetTransform().SetLocalEulerAngles(c.childEuler);
        const Transform& t = child.GetTransform();
        EXPECT_TRUE(Near(t.Right(), c.right));
        EXPECT_TRUE(Near(t.Up(), c.up));
        EXPECT_TRUE(Near(t.Forward(), c.forward));
    }
}

TEST_F(TransformPoseTest, GrandchildPointsRoundTripThroughTheWholeChain) {
    SceneObject& parent = MakeParent();
    SceneObject& child = Make("Child", &parent);
    child.GetTransform().SetLocalPose({1, 0, 0}, Yaw(90), {1, 0.5f, 1});
    SceneObject& grandchild = Make("Grandchild", &child);
    grandchild.GetTransform().SetLocalPosition({0, 0, 1});

    // Child sits at (1, 2, 1) turned 180 degrees; its forward (0, 0, 1) is two metres of -z.
    EXPECT_TRUE(Near(grandchild.GetTransform().Position(), {1, 2, -1}));
    EXPECT_TRUE(SameRotation(grandchild.GetTransform().Rotation(), Yaw(180)));
    EXPECT_TRUE(Near(grandchild.GetTransform().LossyScale(), {2, 1, 2}));

    const Transform& g = grandchild.GetTransform();
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-7, 0.5f, 11}}) {
        EXPECT_TRUE(Near(g.InverseTransformPoint(g.TransformPoint(p)), p));
        EXPECT_TRUE(Near(g.TransformPoint(g.InverseTransformPoint(p)), p));
    }
    EXPECT_TRUE(ApproxEqual(g.WorldToLocal() * g.LocalToWorld(), Matrix4x4::Identity(), 1e-5f));
}

// --- hierarchy ---------------------------------------------------------------------------

class TransformHierarchyTest : public lanefire::test::EngineTest {};

TEST_F(TransformHierarchyTest, SetParentKeepsTheWorldPoseOrTheLocalPose) {
    struct Case {
        bool keepWorldPose;
        Vector3 localPosition, worldPosition;
        Quaternion localRotation, worldRotation;
        Vector3 localScale, worldScale;
    };
    // The object starts at the root at (5, 0, 0), yaw 45, scale 2; the new parent is at
    // (1, 2, 3), yaw 90, scale 2.
    const std::vector<Case> cases = {
        {true, {1.5f, -1, 2}, {5, 0, 0}, Yaw(-45), Yaw(45), {1, 1, 1}, {2, 2, 2}},
        {false, {5, 0, 0}, {1, 2, -7}, Yaw(45), Yaw(135), {2, 2, 2}, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepWorldPose ? "keep world pose" : "keep local pose");
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetLocalPose({1, 2, 3}, Yaw(90), {2, 2, 2});
        SceneObject& object = Make("Object");
        object.GetTransform().SetLocalPose({5, 0, 0}, Yaw(45), {2, 2, 2});
        (void)object.GetTransform().Position(); // a cached world pose must not survive the move

        object.GetTransform().SetParent(&parent, c.keepWorldPose);

        const Transform& t = object.GetTransform();
        EXPECT_EQ(t.Parent(), &parent);
        EXPECT_TRUE(Near(t.LocalPosition(), c.localPosition));
        EXPECT_TRUE(Near(t.Position(), c.worldPosition));
        EXPECT_TRUE(SameRotation(t.LocalRotation(), c.localRotation));
        EXPECT_TRUE(SameRotation(t.Rotation(), c.worldRotation));
        EXPECT_TRUE(Near(t.LocalScale(), c.localScale));
        EXPECT_TRUE(Near(t.LossyScale(), c.worldScale));
    }
    ExpectNoErrors();
}

TEST_F(TransformHierarchyTest, SetParentNullReturnsTheObjectToTheSceneRoot) {
    for (const bool keepWorldPose : {true, false}) {
        SCOPED_TRACE(keepWorldPose ? "keep world pose" : "keep local pose");
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetLocalPose({10, 0, 0}, Yaw(90), {3, 3, 3});
        SceneObject& child = Make("Child", &parent);
        child.GetTransform().SetLocalPose({0, 0, 1}, Quaternion::Identity(), {1, 1, 1});
        const Vector3 worldBefore = child.GetTransform().Position();
        const std::size_t rootsBefore = ActiveScene().RootCount();

        child.GetTransform().SetParent(nullptr, keepWorldPose);

        const Transform& t = child.GetTransform();
        EXPECT_EQ(t.Parent(), nullptr);
        EXPECT_EQ(parent.GetTransform().ChildCount(), 0u);
        ASSERT_EQ(ActiveScene().RootCount(), rootsBefore + 1);
        EXPECT_EQ(&ActiveScene().RootAt(rootsBefore), &child);
        EXPECT_EQ(t.SiblingIndex(), rootsBefore);
        EXPECT_EQ(&t.Root(), &child);
        EXPECT_EQ(child.Path(), "/Child");
        if (keepWorldPose) {
            EXPECT_TRUE(Near(t.Position(), worldBefore));
            EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(90)));
            EXPECT_TRUE(Near(t.LocalScale(), {3, 3, 3}));
        } else {
            EXPECT_TRUE(Near(t.Position(), {0, 0, 1}));
            EXPECT_TRUE(SameRotation(t.Rotation(), Quaternion::Identity()));
        }
        // At the root, local and world agree.
        EXPECT_TRUE(Near(t.LocalPosition(), t.Position()));
    }
    ExpectNoErrors();
}

TEST_F(TransformHierarchyTest, ParentingUnderItselfOrADescendantIsRefused) {
    struct Case {
        const char* name;
        int target; // 0: itself, 1: child, 2: grandchild
    };
    const std::vector<Case> cases = {{"itself", 0}, {"its child", 1}, {"its grandchild", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        SceneObject& a = Make("A");
        a.GetTransform().SetLocalPosition({1, 2, 3});
        SceneObject& b = Make("B", &a);
        SceneObject& g = Make("G", &b);
        SceneObject* targets[] = {&a, &b, &g};
        const std::size_t rootIndex = a.GetTransform().SiblingIndex();

        a.GetTransform().SetParent(targets[c.target]);

        EXPECT_EQ(log.Count(LogLevel::Error, "SetParent"), 1u);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(a.GetTransform().Parent(), nullptr);
        EXPECT_EQ(a.GetTransform().SiblingIndex(), rootIndex);
        EXPECT_EQ(&ActiveScene().RootAt(rootIndex), &a);
        EXPECT_EQ(b.GetTransform().Parent(), &a);
        EXPECT_EQ(g.GetTransform().Parent(), &b);
        EXPECT_EQ(a.GetTransform().ChildCount(), 1u);
        EXPECT_EQ(b.GetTransform().ChildCount(), 1u);
        EXPECT_EQ(g.GetTransform().ChildCount(), 0u);
        EXPECT_TRUE(Near(a.GetTransform().Position(), {1, 2, 3}));
        EXPECT_TRUE(a.ActiveInHierarchy());
        EXPECT_TRUE(g.ActiveInHierarchy());
    }
}

TEST_F(TransformHierarchyTest, SiblingOrderCanBeRearranged) {
    struct Case {
        const char* name;
        const char* mover;
        std::function<void(Transform&)> move;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"to index 2", "a", [](Transform& t) { t.SetSiblingIndex(2); }, {"b", "c", "a", "d"}},
        {"to index 0", "c", [](Transform& t) { t.SetSiblingIndex(0); }, {"c", "a", "b", "d"}},
        {"past the end clamps",
         "b",
         [](Transform& t) { t.SetSiblingIndex(99); },
         {"a", "c", "d", "b"}},
        {"to its own index", "b", [](Transform& t) { t.SetSiblingIndex(1); }, {"a", "b", "c", "d"}},
        {"first", "d", [](Transform& t) { t.SetAsFirstSibling(); }, {"d", "a", "b", "c"}},
        {"last", "a", [](Transform& t) { t.SetAsLastSibling(); }, {"b", "c", "d", "a"}},
        {"last when last already",
         "d",
         [](Transform& t) { t.SetAsLastSibling(); },
         {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool atRoot : {false, true}) {
            SCOPED_TRACE(atRoot ? "scene roots" : "children");
            engine::Scene& scene = engine.ReplaceScenes("Siblings");
            SceneObject* parent = atRoot ? nullptr : &Make("Parent");
            SceneObject* mover = nullptr;
            for (const char* name : {"a", "b", "c", "d"}) {
                SceneObject& o = Make(name, parent);
                if (std::string(name) == c.mover)
                    mover = &o;
            }
            ASSERT_NE(mover, nullptr);
            c.move(mover->GetTransform());

            std::vector<std::string> order;
            const std::size_t count =
                parent ? parent->GetTransform().ChildCount() : scene.RootCount();
            for (std::size_t i = 0; i < count; ++i) {
                SceneObject& o = parent ? parent->GetTransform().Child(i) : scene.RootAt(i);
                order.push_back(o.Name());
                EXPECT_EQ(o.GetTransform().SiblingIndex(), i);
            }
            EXPECT_EQ(order, c.expected);
        }
    }
}

TEST_F(TransformHierarchyTest, FindFollowsRelativePathsIncludingInactiveChildren) {
    SceneObject& rider = Make("Rider");
    SceneObject& armature = Make("Armature", &rider);
    SceneObject& hips = Make("Hips", &armature);
    SceneObject& spine = Make("Spine", &hips);
    SceneObject& lights = Make("Lights", &rider);
    armature.SetActive(false); // a hidden rig is still found by a relative path
    struct Case {
        const char* path;
        SceneObject* expected;
    };
    const std::vector<Case> cases = {
        {"Armature", &armature},
        {"Armature/Hips", &hips},
        {"Armature/Hips/Spine", &spine},
        {"Lights", &lights},
        {"Hips", nullptr},           // not a direct child
        {"Armature/Spine", nullptr}, // skips a level
        {"Armature/Hips/Nope", nullptr},
        {"Rider", nullptr}, // the object itself is not below itself
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(rider.GetTransform().Find(c.path), c.expected);
    }
    EXPECT_EQ(armature.GetTransform().Find("Hips/Spine"), &spine);
    EXPECT_FALSE(spine.ActiveInHierarchy());
}

TEST_F(TransformHierarchyTest, ChildrenKeepCreationOrderAndKnowTheirRoot) {
    SceneObject& bike = Make("Bike");
    SceneObject& front = Make("WheelFront", &bike);
    SceneObject& back = Make("WheelBack", &bike);
    SceneObject& spoke = Make("Spoke", &back);
    ASSERT_EQ(bike.GetTransform().ChildCount(), 2u);
    EXPECT_EQ(&bike.GetTransform().Child(0), &front);
    EXPECT_EQ(&bike.GetTransform().Child(1), &back);
    EXPECT_EQ(back.GetTransform().SiblingIndex(), 1u);
    EXPECT_EQ(&spoke.GetTransform().Root(), &bike);
    EXPECT_TRUE(spoke.GetTransform().IsChildOf(bike));
    EXPECT_TRUE(spoke.GetTransform().IsChildOf(spoke));
    EXPECT_FALSE(spoke.GetTransform().IsChildOf(front));
    EXPECT_FALSE(bike.GetTransform().IsChildOf(spoke));
    EXPECT_EQ(spoke.Path(), "/Bike/WheelBack/Spoke");
}

// --- change flags and the cached world pose -------------------------------------------------

class TransformCacheTest : public lanefire::test::EngineTest {
protected:
    // Parent at the origin; Child one metre forward of it; Grandchild one more; Sibling
    // beside Child. Built per case in a fresh scene.
    void Build() {
        engine.ReplaceScenes("Cache");
        parent = &Make("Parent");
        child = &Make("Child", parent);
        child->GetTransform().SetLocalPosition({0, 0, 1});
        grandchild = &Make("Grandchild", child);
        grandchild->GetTransform().SetLocalPosition({0, 0, 1});
        sibling = &Make("Sibling", parent);
    }
    void ClearAllFlags() {
        for (SceneObject* o : {parent, child, grandchild, sibling})
            o->GetTransform().SetHasChanged(false);
    }
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    SceneObject* grandchild = nullptr;
    SceneObject* sibling = nullptr;
};

TEST_F(TransformCacheTest, WorldPoseIsRecomputedAfterAnAncestorChanges) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Vector3 grandchildPosition;
        Vector3 grandchildForward;
        bool siblingChanges;
    };
    const std::vector<Case> cases = {
        {"parent moved",
         [this] {
             parent->GetTransform().SetPosition({10, 0, 0});
         },
         {10, 0, 2},
         {0, 0, 1},
         true},
        {"parent turned",
         [this] {
             parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
         },
         {2, 0, 0},
         {1, 0, 0},
         true},
        {"parent scaled",
         [this] {
             parent->GetTransform().SetLocalScale({3, 3, 3});
         },
         {0, 0, 6},
         {0, 0, 1},
         true},
        {"parent translated",
         [this] {
             parent->GetTransform().Translate({0, 5, 0}, Space::World);
         },
         {0, 5, 2},
         {0, 0, 1},
         true},
        {"parent rotated around a point",
         [this] {
             parent->GetTransform().RotateAround({0, 0, 4}, Vector3::Up(), 180);
         },
         {0, 0, 6},
         {0, 0, -1},
         true},
        {"middle moved",
         [this] {
             child->GetTransform().SetLocalPosition({0, 1, 1});
         },
         {0, 1, 2},
         {0, 0, 1},
         false},
        {"parent given a moved parent",
         [this] {
             SceneObject& mover = Make("Mover");
             mover.GetTransform().SetPosition({0, 0, 10});
             parent->GetTransform().SetParent(&mover, false);
         },
         {0, 0, 12},
         {0, 0, 1},
         true},
        {"the new parent turns later",
         [this] {
             SceneObject& mover = Make("Mover");
             parent->GetTransform().SetParent(&mover, false);
             (void)grandchild->GetTransform().Position();
             mover.GetTransform().SetLocalEulerAngles({0, -90, 0});
         },
         {-2, 0, 0},
         {-1, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // Fill every cache first: a stale one only shows after it has been read.
        const Transform& g = grandchild->GetTransform();
        ASSERT_TRUE(Near(g.Position(), {0, 0, 2}));
        (void)g.LocalToWorld();
        (void)child->GetTransform().Rotation();
        (void)sibling->GetTransform().Position();
        ClearAllFlags();

        c.change();

        EXPECT_TRUE(Near(g.Position(), c.grandchildPosition));
        EXPECT_TRUE(Near(g.Forward(), c.grandchildForward));
        EXPECT_TRUE(Near(g.LocalToWorld().GetPosition(), c.grandchildPosition));
        EXPECT_TRUE(Near(g.TransformPoint({0, 0, 0}), c.grandchildPosition));
        EXPECT_TRUE(Near(g.InverseTransformPoint(c.grandchildPosition), {0, 0, 0}));
        EXPECT_TRUE(g.HasChanged());
        EXPECT_EQ(sibling->GetTransform().HasChanged(), c.siblingChanges);
    }
}

// HasChanged is how physics and rendering learn that a pose moved under them. Each of them
// clears only the flags of the objects it mirrors, whether or not it read their poses.
TEST_F(TransformCacheTest, HasChangedIsSetOnEveryDescendantWhenAnAncestorMoves) {
    struct Case {
        const char* name;
        bool readPosesFirst;
        bool clearParentFlag;
    };
    const std::vector<Case> cases = {
        {"poses read, all flags cleared", true, true},
        {"poses read, only descendants cleared", true, false},
        {"poses unread, all flags cleared", false, true},
        {"poses unread, only descendants cleared", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        if (c.readPosesFirst) {
            (void)grandchild->GetTransform().Position();
            (void)sibling->GetTransform().Position();
        }
        if (c.clearParentFlag)
            parent->GetTransform().SetHasChanged(false);
        for (SceneObject* o : {child, grandchild, sibling})
            o->GetTransform().SetHasChanged(false);

        parent->GetTransform().SetPosition({0, 3, 0});

        EXPECT_TRUE(parent->GetTransform().HasChanged());
        EXPECT_TRUE(child->GetTransform().HasChanged());
        EXPECT_TRUE(grandchild->GetTransform().HasChanged());
        EXPECT_TRUE(sibling->GetTransform().HasChanged());
        EXPECT_TRUE(Near(grandchild->GetTransform().Position(), {0, 3, 2}));
    }
}

TEST_F(TransformCacheTest, MovingAChildLeavesItsParentAndSiblingsUnchanged) {
    Build();
    (void)grandchild->GetTransform().Position();
    ClearAllFlags();
    child->GetTransform().SetLocalPosition({1, 0, 1});
    EXPECT_TRUE(child->GetTransform().HasChanged());
    EXPECT_TRUE(grandchild->GetTransform().HasChanged());
    EXPECT_FALSE(parent->GetTransform().HasChanged());
    EXPECT_FALSE(sibling->GetTransform().HasChanged());
    EXPECT_TRUE(Near(grandchild->GetTransform().Position(), {1, 0, 2}));
}

} // namespace
