// The racer scene from its files: the run's car carries its effects, nitro lights its
// flames, and a car the run's driver comes up close behind counts as an overtake.

#include "engine/physics/collider.hpp"
#include "engine/render/particle_system.hpp"
#include "game/session/game_initializer.hpp"
#include "game/session/game_play.hpp"
#include "game/vehicles/player_effects.hpp"
#include "tests/game/session/racer_fixture.hpp"

#include <gtest/gtest.h>

namespace {

class PlayerEffectsRunTest : public lanefire::test::RacerSceneTest {
protected:
    game::GamePlay* session = nullptr;

    void StartRun() {
        ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
        Step();
        auto* starter = engine.FindComponent<game::GameInitializer>(true);
        ASSERT_NE(starter, nullptr);
        starter->Object().SetActive(true);
        Step(13);
        session = game::GamePlay::FindInstance();
        ASSERT_TRUE(session->GamePlayStarted());
    }
};

TEST_F(PlayerEffectsRunTest, TheRunsCarCarriesItsEffectsAndNitroLightsTheFlames) {
    StartRun();
    game::PlayerMovement* car = session->Player();
    ASSERT_NE(car, nullptr);
    auto* fx = car->Object().FindComponent<game::PlayerEffects>();
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->rearNitro.size(), 5u);
    for (const auto& flame : fx->rearNitro) {
        ASSERT_NE(flame.Get(), nullptr);
        EXPECT_TRUE(flame->Object().GetTransform().IsChildOf(car->Object()));
        EXPECT_FALSE(flame->IsPlaying());
    }
    for (const engine::SceneObject* part :
         {fx->leftDrift.Get(), fx->rightDrift.Get(), fx->shieldBubble.Get()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->GetTransform().IsChildOf(car->Object()));
    }
    ASSERT_NE(fx->explosion.Get(), nullptr);
    ASSERT_NE(fx->draftTrail.Get(), nullptr);
    ASSERT_FALSE(fx->tunnelLights.empty());
    EXPECT_TRUE(fx->tunnelLights.front()->ActiveInHierarchy());
    EXPECT_TRUE(fx->shadow.Get() != nullptr);

    // The nitro control held with a full gauge, then let go.
    session->SetNitroRatio(1.0f);
    session->SetNitroButtonPressed(true);
    Step(5);
    ASSERT_TRUE(car->nitroActive);
    for (const auto& flame : fx->rearNitro)
        EXPECT_GT(flame->ParticleCount(), 0u) << flame->Object().Name();
    session->SetNitroButtonPressed(false);
    Step(2);
    EXPECT_FALSE(car->nitroActive);
    for (const auto& flame : fx->rearNitro)
        EXPECT_FALSE(flame->IsPlaying()) << flame->Object().Name();
    ExpectNoErrors();
}

// A traffic car put a few metres ahead of the run's car counts once in the run's overtakes.
TEST_F(PlayerEffectsRunTest, ACarCloseAheadIsAnOvertake) {
    StartRun();
    game::PlayerMovement* car = session->Player();
    ASSERT_NE(car, nullptr);
    const std::int32_t before = session->nearMissCount();
    const engine::Vector3 at = car->Object().GetTransform().Position();
    engine::SceneObject& other = engine.CreateObject("Traffic");
    other.SetTag("Traffic");
    other.GetTransform().SetPosition(at + engine::Vector3{0, 0.7f, 9.0f});
    other.AddComponent<engine::BoxCollider>().size = {1.8f, 1.4f, 4.0f};
    Step(2); // at least one physics step, well before the car gets there
    EXPECT_EQ(session->nearMissCount(), before + 1);
}

} // namespace
