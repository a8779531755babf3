// The level's spatial index: the quadtree, registration, counts and queries.

#include "game/track/level_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/track/level_cell.hpp"
#include "game/track/level_object.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::BoundsG;
using game::LevelCell;
using game::LevelManager;
using game::LevelObject;
using game::MovingLevelObject;
using game::Vector3G;
using lanefire::test::EngineTest;

BoundsG Box(Vector3G min, Vector3G max) {
    return BoundsG::MinMax(min, max);
}

BoundsG Point(Vector3G p) {
    return BoundsG::MinMax(p, p);
}

int Depth(const LevelCell* cell) {
    int depth = 1;
    for (; cell->Parent(); cell = cell->Parent())
        ++depth;
    return depth;
}

int CountCells(const LevelCell* cell, int* leaves) {
    int n = 1;
    if (cell->Children().empty())
        ++*leaves;
    for (const LevelCell* child : cell->Children())
        n += CountCells(child, leaves);
    return n;
}

/// Records the messages the index sends, with whether the object was registered then.
class InitProbe : public engine::Behaviour {
public:
    static inline std::vector<std::string>* journal = nullptr;
    std::function<void(InitProbe&)> onInit;
    void OnInit() {
        auto* obj = Object().FindComponent<LevelObject>();
        if (journal)
            journal->push_back("init " + Object().Name() + (obj->Cell() ? " in" : " out"));
        if (onInit)
            onInit(*this);
    }
    void OnPostInit() {
        if (journal)
            journal->push_back("post " + Object().Name());
    }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&InitProbe::OnInit>("OnInit");
        b.Message<&InitProbe::OnPostInit>("OnPostInit");
    }
};

// A 256 m square world, 10 m high: the leaves are 16 m squares.
class LevelIndexTest : public EngineTest {
protected:
    engine::SceneObject& levelObject = Make("Level");
    LevelManager& level = levelObject.AddComponent<LevelManager>();
    std::vector<std::string> journal;

    LevelIndexTest() {
        level.worldBoundsMin = {0, 0, 0};
        level.worldBoundsMax = {256, 10, 256};
        InitProbe::journal = &journal;
    }
    ~LevelIndexTest() override { InitProbe::journal = nullptr; }

    /// A level object below the level at `position`, not yet registered.
    LevelObject& Add(const std::string& name, Vector3G position, std::string category = "",
                     int mask = 0) {
        auto& o = Make(name, &levelObject);
        o.GetTransform().SetPosition(position);
        auto& obj = o.AddComponent<LevelObject>();
        obj.category = std::move(category);
        obj.layersMask = mask;
        return obj;
    }
    /// A registered level object holding `box`.
    LevelObject& Place(const std::string& name, const BoundsG& box, std::string category = "",
                       int mask = 0) {
        LevelObject& obj = Add(name, box.center(), std::move(category), mask);
        if (!level.RootCell())
            level.Initialize();
        else
            obj.Initialize();
        obj.SetBounds(box);
        return obj;
    }
    static std::vector<std::string> NamesOf(const std::vector<LevelObject*>& found) {
        std::vector<std::string> names;
        for (const LevelObject* obj : found)
            names.push_back(obj->Object().Name());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(LevelIndexTest, TheTreeHasFiveLevelsOverTheGroundPlane) {
    level.Initialize();
    const LevelCell* root = level.RootCell();
    ASSERT_NE(root, nullptr);
    int leaves = 0;
    EXPECT_EQ(CountCells(root, &leaves), 341);
    EXPECT_EQ(leaves, 256);
    EXPECT_EQ(root->Bounds(), Box({0, 0, 0}, {256, 10, 256}));
    ASSERT_EQ(root->Children().size(), 4u);
    // Children in the order (low x, low z), (high x, low z), (high x, high z), (low x, high z).
    const BoundsG expected[] = {Box({0, 0, 0}, {128, 10, 128}), Box({128, 0, 0}, {256, 10, 128}),
                                Box({128, 0, 128}, {256, 10, 256}),
                                Box({0, 0, 128}, {128, 10, 256})};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(root->Children()[i]->Bounds(), expected[i]) << i;
        EXPECT_EQ(root->Children()[i]->Parent(), root) << i;
    }
    const LevelCell* leaf = root;
    while (!leaf->Children().empty())
        leaf = leaf->Children()[0];
    EXPECT_EQ(Depth(leaf), 5);
    EXPECT_EQ(leaf->Bounds(), Box({0, 0, 0}, {16, 10, 16}));
}

TEST_F(LevelIndexTest, AnUprightTreeSplitsInXAndY) {
    const LevelCell* root = level.BuildQuadTree(Box({0, 0, 0}, {4, 8, 2}), 2, false);
    ASSERT_EQ(root->Children().size(), 4u);
    EXPECT_EQ(root->Children()[1]->Bounds(), Box({2, 0, 0}, {4, 4, 2}));
    EXPECT_EQ(root->Children()[3]->Bounds(), Box({0, 4, 0}, {2, 8, 2}));
    EXPECT_TRUE(root->Children()[0]->Children().empty());
    EXPECT_TRUE(level.BuildQuadTree(Box({0, 0, 0}, {1, 1, 1}), 1, true)->Children().empty());
}

TEST_F(LevelIndexTest, SettingACellsParentMovesItBetweenChildLists) {
    LevelCell a(Box({0, 0, 0}, {1, 1, 1})), b(Box({0, 0, 0}, {1, 1, 1}));
    LevelCell child(Box({0, 0, 0}, {1, 1, 1}));
    child.SetParent(&a);
    child.SetParent(&b);
    EXPECT_TRUE(a.Children().empty());
    ASSERT_EQ(b.Children().size(), 1u);
    EXPECT_EQ(child.Parent(), &b);
    child.SetParent(nullptr);
    EXPECT_TRUE(b.Children().empty());
}

TEST_F(LevelIndexTest, ObjectsGoToTheSmallestCellThatHoldsThemStrictlyOnTheMinSide) {
    level.Initialize();
    struct Case {
        BoundsG box;
        BoundsG cell;
    };
    const Case cases[] = {
        {Box({1, 1, 1}, {2, 2, 2}), Box({0, 0, 0}, {16, 10, 16})},
        {Box({15, 1, 1}, {16, 2, 2}), Box({0, 0, 0}, {16, 10, 16})}, // max face: inside
        // On the min face of the leaf at x 16: too far for that leaf, so a larger cell.
        {Box({16, 1, 1}, {17, 2, 2}), Box({0, 0, 0}, {32, 10, 32})},
        {Box({32, 1, 1}, {33, 2, 2}), Box({0, 0, 0}, {64, 10, 64})},
        {Box({127, 1, 127}, {129, 2, 129}), Box({0, 0, 0}, {256, 10, 256})},
        {Box({0, 1, 1}, {1, 2, 2}), Box({0, 0, 0}, {256, 10, 256})},     // the world's min face
        {Box({300, 1, 1}, {310, 2, 2}), Box({0, 0, 0}, {256, 10, 256})}, // outside the world
        {Point({200, 5, 40}), Box({192, 0, 32}, {208, 10, 48})},
    };
    int i = 0;
    for (const Case& c : cases) {
        LevelObject& obj = Place("Object" + std::to_string(i++), c.box);
        ASSERT_NE(obj.Cell(), nullptr);
        EXPECT_EQ(obj.Cell()->Bounds(), c.cell) << c.box.ToString();
        const auto& held = obj.Cell()->Objects();
        EXPECT_NE(std::find(held.begin(), held.end(), &obj), held.end()) << c.box.ToString();
    }
}

TEST_F(LevelIndexTest, SettingBoundsMovesTheObjectBetweenCellsAndKeepsCountsRight) {
    LevelObject& obj = Place("Car", Point({8, 1, 8}), "cars", 0b101);
    LevelCell* first = obj.Cell();
    obj.SetBounds(Point({250, 1, 250}));
    LevelCell* second = obj.Cell();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->Objects().empty());
    EXPECT_EQ(first->GetNumObjectsOfCategory("cars"), 0);
    EXPECT_EQ(first->GetNumObjectsWithMask(-1), 0);
    EXPECT_EQ(second->GetNumObjectsOfCategory("cars"), 1);
    EXPECT_EQ(second->GetNumObjectsWithMask(0b100), 1);
    EXPECT_EQ(level.RootCell()->GetNumObjectsOfCategory("cars"), 1);
    // Two matching bits count twice.
    EXPECT_EQ(level.RootCell()->GetNumObjectsWithMask(-1), 2);
    EXPECT_EQ(NamesOf(level.Query(Point({250, 1, 250}))), Names{"Car"});
    EXPECT_TRUE(level.Query(Point({8, 1, 8})).empty());
}

TEST_F(LevelIndexTest, InitializingARegisteredObjectAgainOnlyMovesIt) {
    LevelObject& block = Add("Block", {8, 1, 8}, "tokens", 1);
    level.Initialize();
    block.Transform().SetPosition({200, 1, 200}); // the block placed further on
    block.Initialize();
    EXPECT_EQ(block.Cell()->Bounds(), Box({192, 0, 192}, {208, 10, 208}));
    EXPECT_EQ(level.RootCell()->GetNumObjectsOfCategory("tokens"), 1);
    EXPECT_EQ(NamesOf(level.Query("tokens")), Names{"Block"});
}

TEST_F(LevelIndexTest, CategoryAndMaskChangesMoveTheCounts) {
    LevelObject& obj = Place("Sign", Point({8, 1, 8}), "signs", 1);
    LevelCell* root = level.RootCell();
    obj.SetCategory("tokens");
    obj.SetLayersMask(4);
    EXPECT_EQ(root->GetNumObjectsOfCategory("signs"), 0);
    EXPECT_EQ(root->GetNumObjectsOfCategory("tokens"), 1);
    EXPECT_EQ(obj.Cell()->GetNumObjectsOfCategory("tokens"), 1);
    EXPECT_EQ(root->GetNumObjectsWithMask(1), 0);
    EXPECT_EQ(root->GetNumObjectsWithMask(4), 1);
    EXPECT_TRUE(level.Query("signs").empty());
    EXPECT_EQ(NamesOf(level.Query("tokens")), Names{"Sign"});
    EXPECT_EQ(NamesOf(level.Query(4)), Names{"Sign"});

    // No category and no mask are not counted, yet the object stays in the tree.
    obj.SetCategory("");
    obj.SetLayersMask(0);
    EXPECT_EQ(root->GetNumObjectsOfCategory("tokens"), 0);
    EXPECT_EQ(root->GetNumObjectsWithMask(-1), 0);
    EXPECT_EQ(NamesOf(level.Query(Point({8, 1, 8}))), Names{"Sign"});
}

TEST_F(LevelIndexTest, QueriesFilterByBoxCategoryAndMask) {
    Place("Road", Box({10, 1, 10}, {20, 2, 20}), "tokens", 1);
    Place("Coin", Box({12, 1, 12}, {13, 2, 13}), "bonus", 2);
    Place("Both", Box({14, 1, 14}, {15, 2, 15}), "tokens", 3);
    Place("Plain", Box({16, 1, 16}, {17, 2, 17}));
    const BoundsG all = Box({5, 0, 5}, {25, 10, 25});
    struct Case {
        const char* what;
        std::vector<LevelObject*> found;
        Names expected;
    };
    const Case cases[] = {
        // Road and Plain reach the leaf at x 16 or past it: they sit in its parent, which
        // comes before its leaves.
        {"box", level.Query(all), {"Road", "Plain", "Coin", "Both"}},
        {"category", level.Query(all, "tokens"), {"Road", "Both"}},
        {"mask", level.Query(all, 2), {"Coin", "Both"}},
        {"category and mask", level.Query(all, "tokens", 2), {"Both"}},
        {"unknown category", level.Query(all, "trees"), {}},
        {"mask 0", level.Query(0), {}},
        {"mask 0 in a box", level.Query(all, 0), {}},
        {"any mask", level.Query(-1), {"Road", "Plain", "Coin", "Both"}},
        {"whole tree by category", level.Query("bonus"), {"Coin"}},
        {"box meeting only Road", level.Query(Box({18, 1, 18}, {30, 2, 30})), {"Road"}},
        {"box past everything", level.Query(Box({21, 0, 21}, {30, 10, 30})), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesOf(c.found), c.expected) << c.what;
}

TEST_F(LevelIndexTest, APointQueryFindsBoxesThroughTheirFaces) {
    Place("Road", Box({10, 1, 10}, {20, 2, 20}));
    struct Case {
        Vector3G point;
        bool found;
    };
    const Case cases[] = {
        {{15, 1.5f, 15}, true}, {{10, 1.5f, 15}, true},     {{20, 2, 20}, true},
        {{10, 1, 10}, true},    {{9.99f, 1.5f, 15}, false}, {{15, 2.01f, 15}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level.Query(Point(c.point)).size(), c.found ? 1u : 0u) << c.point.ToString();
}

TEST_F(LevelIndexTest, ObjectsOutsideTheWorldAreHeldAtTheRootButNotFoundByCategory) {
    LevelObject& far = Place("Far", Box({300, 1, 300}, {310, 2, 310}), "tokens", 1);
    Place("Near", Box({1, 1, 1}, {2, 2, 2}), "tokens", 1);
    EXPECT_EQ(far.Cell(), level.RootCell());
    EXPECT_EQ(NamesOf(level.Query("tokens")), Names{"Near"});
    EXPECT_EQ(NamesOf(level.Query(1)), Names{"Near"});
    // A box meeting the world and it finds it; one meeting only it does not even look at
    // the root; one wholly holding the world takes everything.
    EXPECT_EQ(NamesOf(level.Query(Box({250, 0, 250}, {306, 5, 306}))), Names{"Far"});
    EXPECT_TRUE(level.Query(Box({305, 0, 305}, {306, 5, 306})).empty());
    EXPECT_EQ(NamesOf(level.Query(Box({-1, -1, -1}, {1000, 20, 1000}), "tokens")),
              (Names{"Far", "Near"}));
}

TEST_F(LevelIndexTest, ResultsComeDepthFirstInAttachOrder) {
    // Made out of order: the results follow the tree, not creation.
    Place("LowXHighZ", Point({10, 1, 200}));
    Place("HighXHighZ", Point({200, 1, 200}));
    Place("Centre1", Box({100, 1, 100}, {150, 2, 150}));
    Place("HighXLowZ", Point({200, 1, 10}));
    Place("LowXLowZ", Point({10, 1, 10}));
    Place("Centre2", Box({120, 1, 120}, {130, 2, 130}));
    Place("LowXLowZ2", Point({100, 1, 100})); // same first child, a deeper cell
    EXPECT_EQ(NamesOf(level.Query(Box({0, 0, 0}, {256, 10, 256}))),
              (Names{"Centre1", "Centre2", "LowXLowZ", "LowXLowZ2", "HighXLowZ", "HighXHighZ",
                     "LowXHighZ"}));
}

TEST_F(LevelIndexTest, AQueryBeforeTheTreeIsBuiltIsEmpty) {
    Add("Loose", {1, 1, 1}, "tokens", 1);
    EXPECT_TRUE(level.Query(Box({0, 0, 0}, {256, 10, 256})).empty());
    EXPECT_TRUE(level.Query("tokens").empty());
    EXPECT_TRUE(level.Query(-1).empty());
    std::vector<LevelObject*> into{nullptr};
    level.Query(Point({1, 1, 1}), "", -1, into);
    EXPECT_TRUE(into.empty());
}

TEST_F(LevelIndexTest, InitializeRegistersEveryObjectBelowAndThenPostsToThem) {
    LevelObject& a = Add("A", {8, 1, 8});
    a.Object().AddComponent<InitProbe>();
    auto& sleeping = Make("Sleeping", &levelObject);
    sleeping.SetActive(false);
    auto& inner = Make("Inner", &sleeping);
    inner.GetTransform().SetPosition({40, 1, 40});
    LevelObject& hidden = inner.AddComponent<LevelObject>();
    LevelObject& b = Add("B", {200, 1, 200});
    b.Object().AddComponent<InitProbe>();
    LevelObject& quiet = Add("Quiet", {100, 1, 100}); // answers neither message
    LevelObject& elsewhere = Make("Elsewhere").AddComponent<LevelObject>();

    level.Initialize();

    // Every OnInit comes after its own registration and before any OnPostInit.
    EXPECT_EQ(journal, (std::vector<std::string>{"init A in", "init B in", "post A", "post B"}));
    EXPECT_NE(hidden.Cell(), nullptr); // inactive ones are registered too
    EXPECT_NE(quiet.Cell(), nullptr);
    EXPECT_EQ(elsewhere.Cell(), nullptr); // not below the level
    EXPECT_EQ(NamesOf(level.Query(Box({0, 0, 0}, {256, 10, 256}))),
              (Names{"A", "Inner", "Quiet", "B"}));
    ExpectNoErrors(); // the messages need no receiver

    level.Initialize(); // the tree is never rebuilt
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Initialize called again"), 1u);
    EXPECT_EQ(level.Query(Box({0, 0, 0}, {256, 10, 256})).size(), 4u);
}

TEST_F(LevelIndexTest, ObjectsJoinTheTreeOfTheLevelAboveThem) {
    level.Initialize();
    ASSERT_EQ(LevelManager::FindInstance(), &level);
    auto& otherObject = Make("OtherLevel");
    auto& other = otherObject.AddComponent<LevelManager>();
    other.worldBoundsMin = {0, 0, 0};
    other.worldBoundsMax = {64, 10, 64};
    Make("Sign", &otherObject).AddComponent<LevelObject>().category = "signs";
    other.Initialize();
    EXPECT_EQ(NamesOf(other.Query("signs")), Names{"Sign"});
    EXPECT_TRUE(level.Query("signs").empty());
}

TEST_F(LevelIndexTest, AnOnInitHandlerCanSetTheBox) {
    LevelObject& road = Add("Road", {8, 1, 8});
    road.Object().AddComponent<InitProbe>().onInit = [](InitProbe& p) {
        p.Object().FindComponent<LevelObject>()->SetBounds(Box({100, 0, 100}, {140, 1, 140}));
    };
    level.Initialize();
    EXPECT_EQ(road.Cell()->Bounds(), Box({0, 0, 0}, {256, 10, 256}));
    EXPECT_EQ(NamesOf(level.Query(Point({120, 0.5f, 120}))), Names{"Road"});
    EXPECT_TRUE(level.Query(Point({8, 1, 8})).empty());
}

TEST_F(LevelIndexTest, TheBoxComesFromTheRendererElseTheNodesPosition) {
    LevelObject& bare = Add("Bare", {8, 1, 8});
    LevelObject& drawn = Add("Drawn", {40, 2, 40});
    drawn.Transform().SetLocalScale({4, 2, 6});
    drawn.Object().AddComponent<engine::MeshRenderer>().mesh = engine::Mesh::Box();
    level.Initialize();
    EXPECT_EQ(bare.Bounds(), Point({8, 1, 8}));
    EXPECT_TRUE(lanefire::test::Near<engine::Bounds>(
        drawn.Bounds(), engine::Bounds::FromMinMax({38, 1, 37}, {42, 3, 43})));
    EXPECT_EQ(drawn.LocalToWorld().position(), Vector3G(40, 2, 40));
    EXPECT_TRUE(lanefire::test::Near<engine::Vector3>(
        drawn.WorldToLocal().MultiplyPoint3x4({42, 3, 43}), {0.5f, 0.5f, 0.5f}));
}

class LevelIndexPhysicsTest : public LevelIndexTest {
protected:
    engine::PhysicsSystem physics{engine};
};

TEST_F(LevelIndexPhysicsTest, WithoutARendererTheBoxComesFromTheCollider) {
    LevelObject& walled = Add("Walled", {40, 2, 40});
    walled.Object().AddComponent<engine::BoxCollider>().size = {4, 2, 6};
    // A renderer wins over a collider.
    LevelObject& both = Add("Both", {100, 2, 100});
    both.Object().AddComponent<engine::BoxCollider>().size = {10, 10, 10};
    both.Object().AddComponent<engine::MeshRenderer>().mesh = engine::Mesh::Box();
    Step(1, 0.02); // the physics world takes the sizes set after adding at its next step
    level.Initialize();
    // The physics world may pad its boxes by a few centimetres.
    EXPECT_TRUE(lanefire::test::Near<engine::Bounds>(
        walled.Bounds(), engine::Bounds::FromMinMax({38, 1, 37}, {42, 3, 43}), 0.1f));
    EXPECT_TRUE(lanefire::test::Near<engine::Bounds>(
        both.Bounds(), engine::Bounds::FromMinMax({99.5f, 1.5f, 99.5f}, {100.5f, 2.5f, 100.5f})));
}

TEST_F(LevelIndexTest, DestroyedObjectsLeaveTheTreeAndItsCounts) {
    LevelObject& keep = Place("Keep", Point({8, 1, 8}), "tokens", 1);
    LevelObject& gone = Place("Gone", Point({9, 1, 9}), "tokens", 1);
    LevelCell* cell = gone.Cell();
    engine.Destroy(gone.Object());
    EXPECT_EQ(NamesOf(level.Query("tokens")), Names{"Keep"});
    EXPECT_EQ(cell->GetNumObjectsOfCategory("tokens"), 1);
    EXPECT_EQ(level.RootCell()->GetNumObjectsWithMask(1), 1);
    engine.Destroy(keep.Object());
    // The last one of the category gone: the subtree is skipped.
    EXPECT_EQ(level.RootCell()->GetNumObjectsOfCategory("tokens"), 0);
    EXPECT_TRUE(level.Query("tokens").empty());
    Step(); // frees them: nothing in the tree may point at them any more
    EXPECT_TRUE(level.Query(Point({9, 1, 9})).empty());
}

TEST_F(LevelIndexTest, AnObjectThatWasNeverActiveLeavesTheTreeToo) {
    auto& sleeping = Make("Sleeping", &levelObject);
    sleeping.SetActive(false);
    sleeping.GetTransform().SetPosition({8, 1, 8});
    sleeping.AddComponent<LevelObject>().category = "tokens";
    level.Initialize();
    ASSERT_EQ(level.Query("tokens").size(), 1u);
    engine.Destroy(sleeping);
    EXPECT_TRUE(level.Query("tokens").empty());
    Step();
    EXPECT_EQ(level.RootCell()->GetNumObjectsOfCategory("tokens"), 0);
}

TEST_F(LevelIndexTest, ObjectsOutliveADestroyedManagerSafely) {
    LevelObject& obj = Place("Car", Point({8, 1, 8}), "cars", 1);
    engine.Destroy(level);
    EXPECT_EQ(obj.Cell(), nullptr);
    obj.SetBounds(Point({20, 1, 20})); // no tree: only stored
    obj.SetCategory("other");
    EXPECT_EQ(obj.Bounds(), Point({20, 1, 20}));
    Step();
    engine.Destroy(obj.Object());
    Step();
}

class MovingLevelObjectTest : public LevelIndexTest {};

TEST_F(MovingLevelObjectTest, FollowsItsNodeEveryFrameAndKeepsThePreviousMatrices) {
    level.Initialize();
    auto& car = Make("Car", &levelObject);
    car.GetTransform().SetPosition({8, 1, 8});
    auto& moving = car.AddComponent<MovingLevelObject>();
    moving.category = "cars";
    EXPECT_TRUE(moving.IsMovable());
    EXPECT_EQ(moving.Cell(), nullptr);

    Step(); // made after the tree: registers itself on its first frame
    ASSERT_NE(moving.Cell(), nullptr);
    EXPECT_EQ(moving.Cell()->Bounds(), Box({0, 0, 0}, {16, 10, 16}));
    EXPECT_EQ(NamesOf(level.Query(Point({8, 1, 8}), "cars")), Names{"Car"});

    car.GetTransform().SetPosition({200, 1, 100});
    Step();
    EXPECT_EQ(moving.Cell()->Bounds(), Box({192, 0, 96}, {208, 10, 112}));
    EXPECT_TRUE(level.Query(Point({8, 1, 8}), "cars").empty());
    EXPECT_EQ(NamesOf(level.Query(Point({200, 1, 100}), "cars")), Names{"Car"});
    EXPECT_EQ(moving.LocalToWorld().position(), Vector3G(200, 1, 100));
    EXPECT_EQ(moving.PrevLocalToWorld().position(), Vector3G(8, 1, 8));
    EXPECT_EQ(moving.PrevWorldToLocal().MultiplyPoint3x4({8, 1, 8}), Vector3G(0, 0, 0));
    EXPECT_EQ(level.RootCell()->GetNumObjectsOfCategory("cars"), 1);

    Step(); // standing still: previous catches up
    EXPECT_EQ(moving.PrevLocalToWorld().position(), Vector3G(200, 1, 100));
}

TEST_F(MovingLevelObjectTest, InitializeStartsThePreviousMatricesAtTheCurrentOnes) {
    auto& car = Make("Car", &levelObject);
    car.GetTransform().SetPosition({30, 1, 30});
    auto& moving = car.AddComponent<MovingLevelObject>();
    level.Initialize();
    EXPECT_EQ(moving.PrevLocalToWorld().position(), Vector3G(30, 1, 30));
    EXPECT_EQ(moving.PrevWorldToLocal().MultiplyPoint3x4({30, 1, 30}), Vector3G(0, 0, 0));
    EXPECT_NE(moving.Cell(), nullptr);
}

TEST_F(MovingLevelObjectTest, WithoutATreeItWaitsAndRetriesEveryFrame) {
    auto& car = Make("Car");
    car.GetTransform().SetPosition({8, 1, 8});
    auto& moving = car.AddComponent<MovingLevelObject>();
    Step(3); // the level has no tree yet
    EXPECT_EQ(moving.Cell(), nullptr);
    level.Initialize();
    Step();
    ASSERT_NE(moving.Cell(), nullptr);
    EXPECT_EQ(moving.Cell()->Bounds(), Box({0, 0, 0}, {16, 10, 16}));
    ExpectNoErrors();
}

} // namespace
