// The tween showcase (assets/scenes/TweenDemo.json): every box is animated by a helper
// component set up from scene data alone, so the file's easing and loop names must reach the
// tweens. Each box is checked where its curve puts it.

#include "engine/core/scene_object.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/game.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;

class TweenDemoTest : public lanefire::test::EngineTest {
protected:
    engine::TweenSystem tweens{engine};
    engine::Resources resources{lanefire::test::AssetsDir()};

    TweenDemoTest() {
        game::Setup(engine);
        engine.SetService(&resources);
    }
    ~TweenDemoTest() override { engine.SetService<engine::Resources>(nullptr); }

    engine::Transform& Of(const char* path) {
        engine::SceneObject* object = engine.Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object->GetTransform();
    }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 0.02f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(TweenDemoTest, EveryBoxFollowsTheCurveItsSceneDataNames) {
    ASSERT_TRUE(engine::LoadSceneFile(engine, engine.ActiveScene(),
                                      lanefire::test::AssetsDir() / "scenes/TweenDemo.json",
                                      &resources));
    ExpectNoErrors();
    EXPECT_EQ(tweens.Count(), 6);

    Step(24); // 0.4 s
    // Half way through a 0.8 s ease-out-back grow: past the straight line's 1.4.
    EXPECT_GT(Of("Pop/Pivot").LocalScale().x, 1.6f);
    // A linear rise of 2 m over 1.5 s from 1 m.
    EXPECT_NEAR(Of("Hover/Box").LocalPosition().y, 1.0f + 2.0f * 0.4f / 1.5f, 0.02f);

    Step(24); // 0.8 s
    ExpectNear(Of("Pop/Pivot").LocalScale(), {1.8f, 1.8f, 1.8f});

    Step(12); // 1 s: the pendulum has swung from -40 to +40 degrees
    EXPECT_NEAR(Of("Swing/Pendulum").EulerAngles().z, 40.0f, 0.5f);

    Step(27); // 1.45 s: the bouncing box has started again from its flat start
    EXPECT_LT(Of("Drop/Pivot").LocalScale().y, 0.35f);

    Step(3); // 1.5 s
    EXPECT_NEAR(Of("Turn/Box").EulerAngles().y, 90.0f, 0.5f);
    EXPECT_NEAR(Of("Hover/Box").LocalPosition().y, 3.0f, 0.02f);

    Step(6); // 1.6 s: the pop box is back where it began, the hovering box on its way down
    ExpectNear(Of("Pop/Pivot").LocalScale(), {1.0f, 1.0f, 1.0f});
    EXPECT_NEAR(Of("Hover/Box").LocalPosition().y, 3.0f - 2.0f * 0.1f / 1.5f, 0.02f);
    ExpectNoErrors();
}

} // namespace
