// The stunt levels' moving props and display helpers: scenery turning about a pivot or
// swinging between two angles, the stone dropper, the sliding texture, the draw order of
// see-through objects, and objects that hide themselves.

#include "engine/math/quaternion.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/stunt/change_sorting_order.hpp"
#include "game/stunt/disable_anim.hpp"
#include "game/stunt/offset_scroller.hpp"
#include "game/stunt/rotation_around.hpp"
#include "game/stunt/sticker_set.hpp"
#include "game/stunt/stone_creator.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace lanefire::test {
namespace {

using engine::Vector3;
using SceneryPropsTest = EngineTest;

// The signed angle of a swing read in 0 … 360.
float Signed(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

TEST_F(SceneryPropsTest, ALoopTurnsAboutItsPivotAtItsSpeed) {
    auto& arm = Make("Arm");
    arm.GetTransform().SetPosition({0, 10, 0});
    auto& turn = arm.AddComponent<game::RotationAround>();
    turn.Pivot = {0, 4, 0}; // the hub, 4 m above the arm
    const Vector3 hub{0, 14, 0};
    Step(30); // 0.5 s: 22.5 degrees at 45 a second
    const engine::Transform& t = arm.GetTransform();
    EXPECT_NEAR(t.LocalEulerAngles().x, 22.5f, 0.8f);
    EXPECT_TRUE(Near(t.Position() + t.Rotation() * turn.Pivot, hub, 1e-3f)) << "the hub stays";
    EXPECT_NEAR(Vector3::Distance(t.Position(), hub), 4.0f, 1e-3f);
    // A positive turn about x takes what hangs below the hub backwards: round the hub, not
    // about the arm's own centre.
    EXPECT_LT(t.Position().z, -1.0f);
}

TEST_F(SceneryPropsTest, ASwingGoesBackAndForthBetweenItsTwoAngles) {
    auto& pendulum = Make("Pendulum");
    auto& swing = pendulum.AddComponent<game::RotationAround>();
    swing.type = game::RotationType::ABClassic;
    swing.ABAngles = {30.0f, 330.0f};
    swing.speed = 90.0f;
    float low = 0.0f, high = 0.0f;
    int turns = 0, lastDir = swing.rotationDir;
    for (int i = 0; i < 60 * 8; ++i) {
        Step();
        const float a = Signed(swing.SwingAngle());
        low = std::min(low, a);
        high = std::max(high, a);
        turns += swing.rotationDir != lastDir ? 1 : 0;
        lastDir = swing.rotationDir;
    }
    // 90 degrees a second over a 60 degree arc: a turn every 2/3 s, about 12 in 8 s. A swing
    // that flipped back and forth at one end would turn every step instead.
    EXPECT_NEAR(high, 30.0f, 2.0f);
    EXPECT_NEAR(low, -30.0f, 2.0f);
    EXPECT_GE(turns, 10);
    EXPECT_LE(turns, 14);
}

TEST_F(SceneryPropsTest, ASwingWithoutBothAnglesStaysStill) {
    for (const std::vector<float>& angles : {std::vector<float>{}, std::vector<float>{30.0f}}) {
        auto& pendulum = Make("Pendulum");
        auto& swing = pendulum.AddComponent<game::RotationAround>();
        swing.type = game::RotationType::ABClassic;
        swing.ABAngles = angles;
        Step(30);
        EXPECT_TRUE(Near(pendulum.GetTransform().EulerAngles(), Vector3{}, 1e-5f))
            << angles.size() << " angles";
    }
    ExpectNoErrors();
}

TEST_F(SceneryPropsTest, TheStoneCreatorDropsAStoneEveryFiveSecondsEachLivingThirty) {
    engine.Tags().Add("Obstacle");
    auto& stone = Make("Stone");
    stone.SetTag("Obstacle");
    stone.SetActive(false); // a template-like original, out of play
    auto& creator = Make("Creator");
    creator.GetTransform().SetPosition({0, 25, 140});
    creator.GetTransform().SetRotation(engine::Quaternion::Euler(0, 40, 0));
    creator.AddComponent<game::StoneCreator>().stoneTemplate = &stone;
    auto liveStones = [&] {
        std::vector<engine::SceneObject*> found;
        engine.FindAllWithTag("Obstacle", found);
        return static_cast<int>(std::count_if(
            found.begin(), found.end(), [&](auto* s) { return s != &stone && s->ActiveSelf(); }));
    };
    Step(60 + 50); // 1.83 s
    EXPECT_EQ(liveStones(), 0);
    Step(20); // 2.17 s
    ASSERT_EQ(liveStones(), 1);
    std::vector<engine::SceneObject*> found;
    engine.FindAllWithTag("Obstacle", found);
    for (const engine::SceneObject* s : found)
        if (s != &stone) {
            EXPECT_TRUE(Near(s->GetTransform().Position(), {0, 25, 140}, 1e-4f));
            EXPECT_TRUE(Near(s->GetTransform().EulerAngles(), Vector3{}, 1e-4f)) << "unturned";
        }
    int most = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        Step();
        most = std::max(most, liveStones());
    }
    // One every 5 s, each for 30 s: six about, a seventh for the frame the oldest goes.
    EXPECT_GE(most, 6);
    EXPECT_LE(most, 7);
    EXPECT_EQ(liveStones(), 6);
    ExpectNoErrors();
}

TEST_F(SceneryPropsTest, TheStoneCreatorWithoutATemplateMakesNothing) {
    Make("Creator").AddComponent<game::StoneCreator>();
    const std::size_t before = engine.ObjectCount();
    Step(60 * 8);
    EXPECT_EQ(engine.ObjectCount(), before);
    ExpectNoErrors();
}

TEST_F(SceneryPropsTest, TheTextureSlidesWithTimeAndGoesBackWhenDisabled) {
    auto material = std::make_shared<engine::Material>();
    material->textureOffset = {0.25f, 0.1f};
    auto& water = Make("Water");
    water.AddComponent<engine::MeshRenderer>().materials.push_back(material);
    auto& other = Make("MoreWater");
    other.AddComponent<engine::MeshRenderer>().materials.push_back(material);
    auto& scroll = water.AddComponent<game::OffsetScroller>();
    scroll.scrollSpeed = 0.4f;
    Step(60 * 3); // 3 s: 1.2 texture lengths, so 0.2 along
    const double now = engine.GetTime().ScaledNow();
    const double along = now * 0.4 - static_cast<int>(now * 0.4);
    EXPECT_NEAR(material->textureOffset.x, 0.25f, 1e-6f) << "across stays";
    EXPECT_NEAR(material->textureOffset.y, along, 1e-4f);
    EXPECT_GT(material->textureOffset.y, 0.15f);
    EXPECT_LT(material->textureOffset.y, 0.25f);
    EXPECT_EQ(scroll.savedOffset.y, 0.1f);
    // A slide backwards stays within one texture length too.
    scroll.scrollSpeed = -0.4f;
    Step();
    EXPECT_GE(material->textureOffset.y, 0.0f);
    EXPECT_LT(material->textureOffset.y, 1.0f);
    scroll.SetEnabled(false);
    EXPECT_EQ(material->textureOffset.x, 0.25f);
    EXPECT_EQ(material->textureOffset.y, 0.1f);
    ExpectNoErrors();
}

TEST_F(SceneryPropsTest, TheDrawOrderGoesToTheSpriteElseTheMeshAndComesBackOnEnable) {
    auto& glow = Make("Glow");
    auto& sprite = glow.AddComponent<engine::SpriteRenderer>();
    auto& glowMesh = glow.AddComponent<engine::MeshRenderer>();
    glow.AddComponent<game::ChangeSortingOrder>();
    auto& haze = Make("Haze");
    auto& hazeMesh = haze.AddComponent<engine::MeshRenderer>();
    auto& order = haze.AddComponent<game::ChangeSortingOrder>();
    order.sortingOrder = 3;
    Step();
    EXPECT_EQ(sprite.sortingOrder, 8);
    EXPECT_EQ(glowMesh.sortingOrder, 0);
    EXPECT_EQ(hazeMesh.sortingOrder, 3);
    hazeMesh.sortingOrder = 0;
    haze.SetActive(false);
    haze.SetActive(true);
    EXPECT_EQ(hazeMesh.sortingOrder, 3);
}

TEST_F(SceneryPropsTest, ObjectsHideThemselvesAtTheEndOfTheirAnimationAndOnRequest) {
    auto& banner = Make("Banner");
    auto& animator = banner.AddComponent<engine::Animator>();
    engine::AnimatorState pop;
    pop.name = "Pop";
    pop.length = 0.5f;
    engine::AnimationEvent end;
    end.time = 0.5f;
    end.method = "EndAnim";
    pop.events.push_back(end);
    animator.states.push_back(pop);
    animator.defaultState = "Pop";
    banner.AddComponent<game::DisableAnim>();
    Step(20);
    EXPECT_TRUE(banner.ActiveSelf()) << "still playing";
    Step(20);
    EXPECT_FALSE(banner.ActiveSelf());

    auto& sticker = Make("Sticker");
    sticker.AddComponent<game::StickerSet>();
    sticker.Send(engine::MessageId("SetActive"), false);
    EXPECT_FALSE(sticker.ActiveSelf());
    ExpectNoErrors();
}

} // namespace
} // namespace lanefire::test
