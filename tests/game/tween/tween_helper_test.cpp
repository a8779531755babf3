#include "game/tween/move_helper_gen.hpp"
#include "game/tween/rotate_helper.hpp"
#include "game/tween/scale_helper2.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/game.hpp"
#include "game/tween/method_extensions.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenHelperTest : public lanefire::test::EngineTest {
protected:
    engine::TweenSystem tweens{engine};

    // The component is set up while its object is hidden, as a scene file sets its fields
    // before the object first shows.
    template <class T>
    T& AddHelper(SceneObject& obj, const Vector3& target, engine::EaseType ease, float seconds) {
        const bool wasActive = obj.ActiveSelf();
        obj.SetActive(false);
        T& helper = obj.AddComponent<T>();
        helper.FinalScale = target;
        helper.easeType = ease;
        helper.time = seconds;
        obj.SetActive(wasActive);
        return helper;
    }
};

TEST_F(TweenHelperTest, ScaleHelperScalesWithItsEaseWhenShown) {
    SceneObject& button = Make("Button");
    AddHelper<game::ScaleHelper2>(button, {3.0f, 3.0f, 3.0f}, engine::EaseType::EaseInQuad, 1.0f);
    Step(30);
    // Half way in time, a quarter of the way with ease-in quad: 1 + 2 * 0.25.
    ExpectNear(button.GetTransform().LocalScale(), {1.5f, 1.5f, 1.5f});
    Step(40);
    ExpectNear(button.GetTransform().LocalScale(), {3.0f, 3.0f, 3.0f});
}

TEST_F(TweenHelperTest, ShowingAgainStartsANewTweenTowardsTheTarget) {
    SceneObject& button = Make("Button");
    AddHelper<game::ScaleHelper2>(button, {3.0f, 3.0f, 3.0f}, engine::EaseType::Linear, 1.0f);
    Step(30);
    ExpectNear(button.GetTransform().LocalScale(), {2.0f, 2.0f, 2.0f});

    button.SetActive(false);
    EXPECT_EQ(tweens.CountOn(button), 1); // paused, not stopped
    Step(30);
    button.SetActive(true);
    Step(30);
    // A fresh one-second run from 2 to 3, half done; the old run would have finished.
    ExpectNear(button.GetTransform().LocalScale(), {2.5f, 2.5f, 2.5f});
}

TEST_F(TweenHelperTest, DisablingPausesEveryTweenOnTheObjectAndEnablingResumesThem) {
    SceneObject& button = Make("Button");
    auto& helper =
        AddHelper<game::ScaleHelper2>(button, {3.0f, 3.0f, 3.0f}, engine::EaseType::Linear, 1.0f);
    engine::TweenOptions slide;
    slide.ease = engine::EaseType::Linear;
    tweens.MoveTo(button, {10.0f, 0.0f, 0.0f}, slide);
    Step(30);
    ASSERT_NEAR(button.GetTransform().Position().x, 5.0f, 1e-3f);

    helper.SetEnabled(false);
    Step(30);
    EXPECT_NEAR(button.GetTransform().Position().x, 5.0f, 1e-3f);
    ExpectNear(button.GetTransform().LocalScale(), {2.0f, 2.0f, 2.0f});

    helper.SetEnabled(true);
    Step(15);
    EXPECT_NEAR(button.GetTransform().Position().x, 7.5f, 1e-3f);
}

TEST_F(TweenHelperTest, MoveHelperMovesInItsParentsCoordinatesAtAnEvenPace) {
    SceneObject& panel = Make("Panel");
    panel.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    SceneObject& card = Make("Card", &panel);
    // The ease a scene gives it is not used: slides run at an even pace.
    AddHelper<game::MoveHelperGen>(card, {4.0f, 2.0f, 0.0f}, engine::EaseType::EaseInQuad, 1.0f);
    Step(30);
    ExpectNear(card.GetTransform().LocalPosition(), {2.0f, 1.0f, 0.0f});
    Step(40);
    ExpectNear(card.GetTransform().Position(), {14.0f, 2.0f, 0.0f});
}

TEST_F(TweenHelperTest, RotateHelperTurnsToItsAnglesWithItsEase) {
    SceneObject& wheel = Make("Wheel");
    auto& helper = AddHelper<game::RotateHelper>(wheel, {0.0f, 0.0f, 80.0f},
                                                 engine::EaseType::EaseInQuad, 1.0f);
    helper.loopType = engine::LoopType::None;
    Step(30);
    EXPECT_NEAR(wheel.GetTransform().EulerAngles().z, 20.0f, 1e-2f);
    Step(40);
    EXPECT_NEAR(wheel.GetTransform().EulerAngles().z, 80.0f, 1e-2f);
}

TEST_F(TweenHelperTest, LoopTypeIsPassedToTheTween) {
    SceneObject& arrow = Make("Arrow");
    arrow.SetActive(false);
    auto& helper = arrow.AddComponent<game::ScaleHelper2>();
    helper.FinalScale = {2.0f, 2.0f, 2.0f};
    helper.loopType = engine::LoopType::PingPong;
    helper.time = 0.5f;
    arrow.SetActive(true);
    Step(60); // there and back again
    ExpectNear(arrow.GetTransform().LocalScale(), {1.0f, 1.0f, 1.0f}, 1e-2f);
    EXPECT_EQ(tweens.CountOn(arrow), 1);
}

TEST_F(TweenHelperTest, SceneFilesSetTheHelpersByName) {
    game::RegisterComponents();
    constexpr const char* kScene = R"({"objects": [
      {"name": "Badge", "components": [{"type": "ScaleHelper2", "FinalScale": [2, 2, 2],
        "easeType": "EaseInQuad", "loopType": "PingPong", "time": 0.5}]},
      {"name": "Slide", "components": [{"type": "MoveHelperGen", "FinalScale": [0, 3, 0]}]},
      {"name": "Dial", "components": [{"type": "RotateHelper", "FinalScale": [0, 0, 30]}]}
    ]})";
    ASSERT_TRUE(
        engine::LoadSceneText(engine, engine.ActiveScene(), kScene, "scenes/Badges.json", nullptr));
    ExpectNoErrors();
    SceneObject* badge = engine.Find("Badge");
    ASSERT_NE(badge, nullptr);
    auto* scaler = badge->FindComponent<game::ScaleHelper2>();
    ASSERT_NE(scaler, nullptr);
    ExpectNear(scaler->FinalScale, {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(scaler->easeType, engine::EaseType::EaseInQuad);
    EXPECT_EQ(scaler->loopType, engine::LoopType::PingPong);
    EXPECT_FLOAT_EQ(scaler->time, 0.5f);
    ASSERT_NE(engine.Find("Slide"), nullptr);
    ASSERT_NE(engine.Find("Dial"), nullptr);
    // Defaults: linear, no loop, one second.
    Step(30);
    ExpectNear(engine.Find("Slide")->GetTransform().LocalPosition(), {0.0f, 1.5f, 0.0f});
    Step(35);
    ExpectNear(engine.Find("Slide")->GetTransform().LocalPosition(), {0.0f, 3.0f, 0.0f});
    EXPECT_NEAR(engine.Find("Dial")->GetTransform().EulerAngles().z, 30.0f, 1e-2f);
    EXPECT_EQ(tweens.CountOn(*engine.Find("Slide")), 0);
}

TEST_F(TweenHelperTest, GetOrAddComponentAddsOnlyWhenMissing) {
    SceneObject& obj = Make("Obj");
    auto& scaler = obj.AddComponent<game::ScaleHelper2>();
    auto& mover = game::MethodExtensions::GetOrAddComponent<game::MoveHelperGen>(scaler);
    EXPECT_EQ(&mover.Object(), &obj);
    EXPECT_EQ(&game::MethodExtensions::GetOrAddComponent<game::MoveHelperGen>(scaler), &mover);
    EXPECT_EQ(&game::MethodExtensions::GetOrAddComponent<game::ScaleHelper2>(mover), &scaler);
    EXPECT_EQ(obj.ComponentCount(), 2u);
}

TEST_F(TweenHelperTest, SetActiveRecursivelyLTouchesOnlyTheObjectItself) {
    SceneObject& parent = Make("Parent");
    SceneObject& child = Make("Child", &parent);
    child.SetActive(false);
    game::MethodExtensions::SetActiveRecursivelyL(parent, false);
    game::MethodExtensions::SetActiveRecursivelyL(parent, true);
    EXPECT_TRUE(parent.ActiveSelf());
    EXPECT_FALSE(child.ActiveSelf());
}

} // namespace
