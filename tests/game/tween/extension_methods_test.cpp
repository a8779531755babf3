#include "game/tween/extension_methods.hpp"

#include "engine/core/behaviour.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::Vector3;
using game::ExtensionMethods;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Records the method calls tweens make on its object.
class CallProbe : public engine::Behaviour {
public:
    int finished = 0;
    std::vector<int> finishedWith;
    std::vector<float> values;

    void Finished() { ++finished; }
    void FinishedWith(int value) { finishedWith.push_back(value); }
    void Value(float value) { values.push_back(value); }

    static void Describe(engine::TypeBuilder& b) {
        b.Message<&CallProbe::Finished>("Finished");
        b.Message<&CallProbe::FinishedWith>("FinishedWith");
        b.Message<&CallProbe::Value>("Value");
    }
};

class TweenShortcutsTest : public lanefire::test::EngineTest {
protected:
    engine::TweenSystem tweens{engine};

    SceneObject& MakeAt(std::string_view name, const Vector3& position) {
        SceneObject& obj = Make(name);
        obj.GetTransform().SetPosition(position);
        return obj;
    }
};

TEST_F(TweenShortcutsTest, DreamShowGrowsBackToTheXScaleOnEveryAxis) {
    SceneObject& panel = Make("Panel");
    panel.GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
    panel.SetActive(false);

    ExtensionMethods::DreamShow(panel);
    EXPECT_TRUE(panel.ActiveSelf());
    ExpectNear(panel.GetTransform().LocalScale(), Vector3::Zero());
    Step(70);
    ExpectNear(panel.GetTransform().LocalScale(), {2.0f, 2.0f, 2.0f});
}

TEST_F(TweenShortcutsTest, MoveByOffsetsEndsOnTheFlatPlane) {
    for (float startZ : {5.0f, -3.0f, 0.0f}) {
        SCOPED_TRACE(startZ);
        SceneObject& start = MakeAt("Start", {1.0f, 2.0f, startZ});
        SceneObject& hand = MakeAt("Hand", {50.0f, 50.0f, 50.0f});

        ExtensionMethods::moveTo(hand, start, 3.0f, 4.0f, 0.5f);
        ExpectNear(hand.GetTransform().Position(), {1.0f, 2.0f, startZ});
        Step(40);
        ExpectNear(hand.GetTransform().Position(), {4.0f, 6.0f, 0.0f});
        engine.Destroy(start);
        engine.Destroy(hand);
    }
}

TEST_F(TweenShortcutsTest, MovesRunAtAnEvenPaceFromTheStartObject) {
    SceneObject& start = MakeAt("Start", {0.0f, 0.0f, 0.0f});
    SceneObject& end = MakeAt("End", {12.0f, 0.0f, 0.0f});
    SceneObject& hand = MakeAt("Hand", {-40.0f, 0.0f, 0.0f});
    hand.SetActive(false);

    ExtensionMethods::moveTo(hand, start, end, 1.0f);
    EXPECT_TRUE(hand.ActiveSelf());
    Step(15); // a quarter of the way
    EXPECT_NEAR(hand.GetTransform().Position().x, 3.0f, 1e-3f);
    Step(50);
    EXPECT_NEAR(hand.GetTransform().Position().x, 12.0f, 1e-3f);
}

TEST_F(TweenShortcutsTest, MoveFromEffectComesBackToWhereTheObjectStood) {
    SceneObject& from = MakeAt("From", {0.0f, 10.0f, 0.0f});
    SceneObject& coin = MakeAt("Coin", {4.0f, 0.0f, 0.0f});

    ExtensionMethods::moveFromEffect(coin, from, engine::EaseType::Linear, 1.0f);
    ExpectNear(coin.GetTransform().Position(), {0.0f, 10.0f, 0.0f});
    Step(30);
    ExpectNear(coin.GetTransform().Position(), {2.0f, 5.0f, 0.0f});
    Step(40);
    ExpectNear(coin.GetTransform().Position(), {4.0f, 0.0f, 0.0f});
}

TEST_F(TweenShortcutsTest, CompletionCallsReachTheScriptWithAndWithoutAnArgument) {
    SceneObject& script = Make("Script");
    auto& probe = script.AddComponent<CallProbe>();
    SceneObject& start = MakeAt("Start", Vector3::Zero());
    SceneObject& end = MakeAt("End", {1.0f, 0.0f, 0.0f});
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    SceneObject& c = Make("C");

    ExtensionMethods::moveTo(a, start, end, 0.25f, &script, "Finished");
    ExtensionMethods::moveToEffect(b, start, end, engine::EaseType::EaseOutBack, 0.25f, &script,
                                   "FinishedWith", 7);
    ExtensionMethods::scaleTo(c, 2.0f, 2.0f, 2.0f, 0.25f, &script, "FinishedWith", 9);
    Step(5);
    EXPECT_EQ(probe.finished, 0);
    EXPECT_TRUE(probe.finishedWith.empty());
    Step(20);
    EXPECT_EQ(probe.finished, 1);
    EXPECT_EQ(probe.finishedWith, (std::vector<int>{7, 9}));
    ExpectNoErrors();
}

TEST_F(TweenShortcutsTest, NoScriptOrNoMethodNameCallsNothing) {
    SceneObject& script = Make("Script");
    auto& probe = script.AddComponent<CallProbe>();
    SceneObject& start = Make("Start");
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");

    ExtensionMethods::moveTo(a, start, Vector3{1.0f, 0.0f, 0.0f}, 0.1f, nullptr, "Finished");
    ExtensionMethods::moveTo(b, start, Vector3{1.0f, 0.0f, 0.0f}, 0.1f, &script, "");
    Step(20);
    EXPECT_EQ(probe.finished, 0);
    ExpectNear(b.GetTransform().Position(), {1.0f, 0.0f, 0.0f});
    ExpectNoErrors();
}

TEST_F(TweenShortcutsTest, ValueUpdateSendsEveryValueThenCompletes) {
    SceneObject& script = Make("Script");
    auto& probe = script.AddComponent<CallProbe>();
    SceneObject& counter = Make("Counter");

    ExtensionMethods::ValueUpdate(counter, 0.0f, 10.0f, 0.5f, &script, "Value", "Finished");
    Step(40);
    ASSERT_GE(probe.values.size(), 29u);
    // An even pace: the first frame covers 1/30 of the way.
    EXPECT_NEAR(probe.values.front(), 10.0f / 30.0f, 1e-3f);
    EXPECT_TRUE(std::is_sorted(probe.values.begin(), probe.values.end()));
    EXPECT_FLOAT_EQ(probe.values.back(), 10.0f);
    EXPECT_EQ(probe.finished, 1);

    // The short form updates without a completion call.
    probe.values.clear();
    ExtensionMethods::ValueUpdate(counter, 5.0f, 1.0f, 0.1f, &script, "Value");
    Step(20);
    ASSERT_FALSE(probe.values.empty());
    EXPECT_FLOAT_EQ(probe.values.back(), 1.0f);
    EXPECT_EQ(probe.finished, 1);
}

TEST_F(TweenShortcutsTest, RotationsStartFromTheStartObjectAndEndOnTheTarget) {
    SceneObject& from = Make("From");
    from.GetTransform().SetEulerAngles({10.0f, 20.0f, 0.0f});
    SceneObject& to = Make("To");
    to.GetTransform().SetEulerAngles({0.0f, 0.0f, 80.0f});
    SceneObject& needle = Make("Needle");
    SceneObject& dial = Make("Dial");

    ExtensionMethods::RotateTo(needle, from, to, 0.5f);
    ExtensionMethods::RotateToZ(dial, from, 45.0f, 0.5f);
    ExpectNear(needle.GetTransform().EulerAngles(), {10.0f, 20.0f, 0.0f}, 1e-2f);
    ExpectNear(dial.GetTransform().EulerAngles(), {10.0f, 20.0f, 0.0f}, 1e-2f);
    Step(40);
    ExpectNear(needle.GetTransform().EulerAngles(), {0.0f, 0.0f, 80.0f}, 1e-2f);
    ExpectNear(dial.GetTransform().EulerAngles(), {10.0f, 20.0f, 45.0f}, 1e-2f);
}

TEST_F(TweenShortcutsTest, HideHandStopsItsTweensAndHidesIt) {
    SceneObject& start = Make("Start");
    SceneObject& end = MakeAt("End", {5.0f, 0.0f, 0.0f});
    SceneObject& hand = Make("Hand");
    ExtensionMethods::arrowhandAnim(hand, start, end, 1.0f);
    Step(10);
    ASSERT_EQ(tweens.CountOn(hand), 1);

    ExtensionMethods::HideHand(hand);
    EXPECT_FALSE(hand.ActiveSelf());
    EXPECT_EQ(tweens.CountOn(hand), 0);
}

TEST_F(TweenShortcutsTest, FadeRunsOnRealTime) {
    SceneObject& banner = Make("Banner");
    auto& image = banner.AddComponent<engine::Image>();
    banner.SetActive(false);

    ExtensionMethods::FadeTo(banner, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(banner.ActiveSelf());
    EXPECT_FLOAT_EQ(image.FadeColor().a, 1.0f);
    // Half a second of real time while the game's clock stands still (paused).
    image.StepFade(0.0f, 0.5f);
    EXPECT_NEAR(image.FadeColor().a, 0.5f, 1e-3f);
}

class NoTweenSystemTest : public lanefire::test::EngineTest {};

TEST_F(NoTweenSystemTest, AShortcutLogsOneLineAndDoesNothing) {
    SceneObject& start = Make("Start");
    start.GetTransform().SetPosition({3.0f, 0.0f, 0.0f});
    SceneObject& hand = Make("Hand");
    hand.SetActive(false);

    ExtensionMethods::moveTo(hand, start, start, 1.0f);
    EXPECT_FALSE(hand.ActiveSelf());
    ExpectNear(hand.GetTransform().Position(), Vector3::Zero());
    EXPECT_EQ(log.Errors().size(), 1u);
}

// --- immediate helpers ---

using ImmediateHelpersTest = lanefire::test::EngineTest;

TEST(ExtensionMethodsNumbers, SetRangeMapsBetweenRanges) {
    struct Case {
        float value, start, end, expected;
    };
    for (const Case& c : std::initializer_list<Case>{{5.0f, 0.0f, 10.0f, 0.5f},
                                                     {15.0f, 10.0f, 20.0f, 0.5f},
                                                     {25.0f, 10.0f, 20.0f, 1.5f},
                                                     {2.0f, 10.0f, 0.0f, 0.8f}}) {
        EXPECT_FLOAT_EQ(ExtensionMethods::SetRange(c.value, c.start, c.end), c.expected);
    }
    struct MapCase {
        float value, start, end, newStart, newEnd, expected;
    };
    for (const MapCase& c :
         std::initializer_list<MapCase>{{5.0f, 0.0f, 10.0f, 100.0f, 200.0f, 150.0f},
                                        {0.0f, 0.0f, 10.0f, -1.0f, 1.0f, -1.0f},
                                        {7.5f, 5.0f, 10.0f, 1.0f, 0.0f, 0.5f}}) {
        EXPECT_FLOAT_EQ(ExtensionMethods::SetRange(c.value, c.start, c.end, c.newStart, c.newEnd),
                        c.expected);
    }
}

TEST(ExtensionMethodsNumbers, AnEmptyRangeIsReportedAndGivesItsStart) {
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(ExtensionMethods::SetRange(3.0f, 2.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::SetRange(3.0f, 2.0f, 2.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(ExtensionMethodsFlags, CheckLevelsReadsEachCharacterAndGrowsTheList) {
    std::vector<bool> flags(2, false);
    ExtensionMethods::CheckLevels(flags, "1a0 0");
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, true, false}));

    // A longer list keeps the entries past the string.
    std::vector<bool> longer(4, true);
    ExtensionMethods::CheckLevels(longer, "00");
    EXPECT_EQ(longer, (std::vector<bool>{false, false, true, true}));
}

TEST_F(ImmediateHelpersTest, NameCheckAcceptsWholeNumbersOnly) {
    struct Case {
        const char* name;
        bool number;
    };
    for (const Case& c : {Case{"12", true}, Case{"-3", true}, Case{"+5", true}, Case{" 7 ", true},
                          Case{"2147483647", true}, Case{"2147483648", false}, Case{"", false},
                          Case{"Level", false}, Case{"1a", false}, Case{"3.5", false},
                          Case{"+-4", false}, Case{"-", false}}) {
        SceneObject& obj = Make(c.name);
        EXPECT_EQ(ExtensionMethods::NameCheck(obj), c.number) << '"' << c.name << '"';
    }
}

TEST_F(ImmediateHelpersTest, DistanceAndHitsIgnoreDepth) {
    SceneObject& a = Make("A");
    a.GetTransform().SetPosition({1.0f, 1.0f, -20.0f});
    SceneObject& b = Make("B");
    struct Case {
        Vector3 at;
        float maxX, maxY;
        float distance;
        bool hit;
    };
    for (const Case& c : {Case{{4.0f, 5.0f, 90.0f}, 4.0f, 5.0f, 5.0f, true},
                          Case{{4.0f, 5.0f, 0.0f}, 3.0f, 5.0f, 5.0f, false},  // x on the limit
                          Case{{-2.0f, 5.0f, 0.0f}, 4.0f, 4.0f, 5.0f, false}, // y on the limit
                          Case{{1.0f, 1.0f, 7.0f}, 0.1f, 0.1f, 0.0f, true}}) {
        b.GetTransform().SetPosition(c.at);
        EXPECT_NEAR(ExtensionMethods::getDistance(a, b), c.distance, 1e-5f);
        EXPECT_EQ(ExtensionMethods::CheckHit(a, b, c.maxX, c.maxY), c.hit);
    }
}

TEST_F(ImmediateHelpersTest, VisibleObjAndEnableDragSetTheGroup) {
    SceneObject& panel = Make("Panel");
    ExtensionMethods::VisibleObj(panel, false);
    auto* group = panel.FindComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FALSE(group->ignoreParentGroups);

    ExtensionMethods::VisibleObj(panel, true);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(group->ignoreParentGroups);

    // The list forms skip empty entries, reuse a group already there and leave the
    // parent-group switch alone.
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    auto& existing = b.AddComponent<engine::CanvasGroup>();
    existing.alpha = 0.3f;
    std::vector<SceneObject*> list{&a, nullptr, &b};
    ExtensionMethods::VisibleObj(list, true);
    std::vector<engine::CanvasGroup*> groups;
    b.FindComponents(groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(existing.alpha, 1.0f);
    EXPECT_FALSE(existing.ignoreParentGroups);
    ASSERT_NE(a.FindComponent<engine::CanvasGroup>(), nullptr);
    EXPECT_EQ(a.FindComponent<engine::CanvasGroup>()->alpha, 1.0f);

    ExtensionMethods::EnableDrag(list, false);
    EXPECT_FALSE(existing.interactable);
    EXPECT_FALSE(existing.blocksRaycasts);
    EXPECT_EQ(existing.alpha, 1.0f); // dragging does not touch the opacity
}

TEST_F(ImmediateHelpersTest, SetSpriteSizesTheRectangleToThePicturesWorldSize) {
    // 64 x 32 pixels at 100 pixels a metre: 0.64 x 0.32 m.
    const auto badge =
        std::make_shared<engine::Sprite>(nullptr, engine::Rect{0.0f, 0.0f, 64.0f, 32.0f},
                                         engine::Vector2{0.5f, 0.5f}, engine::Vector4{}, 100.0f);
    SceneObject& icon = Make("Icon");
    auto& image = icon.AddComponent<engine::Image>();
    auto* rect = icon.FindComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);

    ExtensionMethods::SetSprite(icon, badge, 50.0f, false);
    EXPECT_EQ(image.sprite, badge);
    EXPECT_FLOAT_EQ(rect->Size().x, 32.0f);
    EXPECT_FLOAT_EQ(rect->Size().y, 16.0f);
    EXPECT_FALSE(icon.ActiveSelf());

    // ChangSprite: 100 canvas units a metre, and the object stays hidden.
    ExtensionMethods::ChangSprite(icon, badge);
    EXPECT_FLOAT_EQ(rect->Size().x, 64.0f);
    EXPECT_FLOAT_EQ(rect->Size().y, 32.0f);
    EXPECT_FALSE(icon.ActiveSelf());

    // An object without an image only changes its visibility.
    SceneObject& bare = Make("Bare");
    std::vector<SceneObject*> list{&bare, nullptr};
    ExtensionMethods::SetSprite(list, badge, 1.0f, false);
    EXPECT_FALSE(bare.ActiveSelf());
    EXPECT_EQ(ExtensionMethods::GetSprite(bare), nullptr);
}

TEST_F(ImmediateHelpersTest, AlphaListsSumAndSetEveryGroup) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    SceneObject& bare = Make("Bare");
    a.AddComponent<engine::CanvasGroup>().alpha = 0.25f;
    b.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    std::vector<SceneObject*> list{&a, nullptr, &b, &bare};

    // An object without a group is drawn at full opacity.
    EXPECT_FLOAT_EQ(ExtensionMethods::getAlpha(list), 0.25f + 0.5f + 1.0f);
    ExtensionMethods::setAlpha(list, 0.1f);
    EXPECT_FLOAT_EQ(ExtensionMethods::getAlpha(a), 0.1f);
    EXPECT_FLOAT_EQ(ExtensionMethods::getAlpha(b), 0.1f);
    EXPECT_EQ(bare.FindComponent<engine::CanvasGroup>(), nullptr);
}

TEST_F(ImmediateHelpersTest, ObjectsFromGroupComeInChildOrder) {
    SceneObject& group = Make("Group");
    SceneObject& first = Make("First", &group);
    SceneObject& second = Make("Second", &group);
    SceneObject& third = Make("Third", &group);
    third.GetTransform().SetAsFirstSibling();
    SceneObject& other = Make("Other");

    std::vector<SceneObject*> shorter{&other};
    ExtensionMethods::getObjectsFromGroup(group, shorter);
    EXPECT_EQ(shorter, (std::vector<SceneObject*>{&third, &first, &second}));

    std::vector<SceneObject*> longer(5, &other);
    ExtensionMethods::getObjectsFromGroup(group, longer);
    EXPECT_EQ(longer, (std::vector<SceneObject*>{&third, &first, &second, &other, &other}));
}

TEST_F(ImmediateHelpersTest, GenerateRandArrayPermutesTheWholeListWhenGivenNoCount) {
    std::array<std::array<int, 4>, 4> landed{}; // landed[slot][value]
    std::set<std::vector<int>> orders;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        engine.Rng().Seed(seed);
        std::vector<int> ary(4, -1);
        ExtensionMethods::GenerateRandArray(ary, 0);
        std::vector<int> sorted = ary;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "seed " << seed;
        for (int slot = 0; slot < 4; ++slot)
            ++landed[slot][ary[slot]];
        orders.insert(ary);
    }
    for (int slot = 0; slot < 4; ++slot)
        for (int value = 0; value < 4; ++value)
            EXPECT_GT(landed[slot][value], 0) << "value " << value << " never in slot " << slot;
    EXPECT_EQ(orders.size(), 24u);
}

TEST_F(ImmediateHelpersTest, GenerateRandArrayFillsOnlyTheFirstNAndGrowsTheList) {
    std::vector<int> longer(6, -1);
    ExtensionMethods::GenerateRandArray(longer, 3);
    std::vector<int> head(longer.begin(), longer.begin() + 3);
    std::sort(head.begin(), head.end());
    EXPECT_EQ(head, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::count(longer.begin() + 3, longer.end(), -1), 3);

    std::vector<int> shorter(2, -1);
    ExtensionMethods::GenerateRandArray(shorter, 5);
    std::sort(shorter.begin(), shorter.end());
    EXPECT_EQ(shorter, (std::vector<int>{0, 1, 2, 3, 4}));

    std::vector<int> untouched{7, 8};
    ExtensionMethods::GenerateRandArray(untouched, -1);
    EXPECT_EQ(untouched, (std::vector<int>{7, 8}));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ImmediateHelpersTest, ShuffleKeepsTheEntriesAndReachesEveryOrder) {
    std::set<std::vector<int>> orders;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        engine.Rng().Seed(seed);
        std::vector<int> ary{5, 5, 9, -2};
        ExtensionMethods::ShuffleArray(ary);
        std::vector<int> sorted = ary;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{-2, 5, 5, 9}));
        orders.insert(ary);
    }
    EXPECT_EQ(orders.size(), 12u); // 4! / 2! distinct orders with the repeated 5
}

} // namespace
