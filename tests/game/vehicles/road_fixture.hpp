#pragma once
// A bare road for the traffic tests: the game clock, the object pool, a spawner, the
// player's car and a stand-in race session whose answers a test sets. Physics runs one
// step per frame; the car does not drive itself: a test moves it.

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/core/level_root.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/game.hpp"
#include "game/vehicles/bonus_activity.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/opponent_movement.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/road_sheet_behaviour.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "game/vehicles/spawnable_object.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

#include <string>
#include <vector>

namespace lanefire::test {

/// A race session whose answers are plain fields; it writes down what it is told.
struct FakeSession final : game::RaceSession {
    game::GameMode mode = game::GameMode::Single;
    engine::SceneObject* car = nullptr;
    float scale = 1.0f;
    float betKm = 0.0f;
    std::int32_t difficulty = 100;
    bool started = true;
    std::int32_t health = 2;
    std::int32_t nearMisses = 0;
    /// Each ShowHideOnTimerSheet call as "+show", "-show", "+hide", "-hide".
    std::vector<std::string> sheetCalls;

    bool GamePlayStarted() const override { return started; }
    std::int32_t CarHealth() const override { return health; }
    void UpdateNearMiss(std::int32_t value) override { nearMisses += value; }

    void OnInitGameplayTime() override {}
    std::int32_t CoinsCollected() const override { return 0; }
    void NitroEndCloseToGameOver() override {}
    void QuitGame() override {}
    game::GameMode RunMode() const override { return mode; }
    bool IsInWrongDirection(std::int32_t lane) const override {
        return mode == game::GameMode::Double && lane > 2;
    }
    engine::SceneObject* PlayerCar() const override { return car; }
    float CurrScaleValue() const override { return scale; }
    float BetDistanceKm() const override { return betKm; }
    std::int32_t DifficultyValue() const override { return difficulty; }
    void ShowHideOnTimerSheet(bool isPostive, bool show) override {
        sheetCalls.push_back(std::string(isPostive ? "+" : "-") + (show ? "show" : "hide"));
    }
};

/// Hears what the level root's tree is told.
class LevelEars : public engine::Behaviour {
public:
    std::vector<game::BonusActivity::BonusData> bonuses;
    void OnBonusCollected(const game::BonusActivity::BonusData& data) { bonuses.push_back(data); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&LevelEars::OnBonusCollected>("OnBonusCollected");
    }
};

/// The level root service: the object a test's level tree hangs from.
struct FakeLevelRoot final : game::LevelRoot {
    engine::SceneObject* root = nullptr;
    engine::SceneObject& Root() const override { return *root; }
};

class RoadTest : public PhysicsTest {
protected:
    FakeSession session;
    FakeLevelRoot levelRoot;
    game::TimeManager* time = nullptr;
    game::ObjectsPool* pool = nullptr;
    game::SpawnManager* spawner = nullptr;
    game::PlayerMovement* player = nullptr;
    LevelEars* ears = nullptr;
    engine::Scene& templates = engine.CreateScene("templates", engine::Scene::Kind::Assets);

    RoadTest() {
        game::Setup(engine);
        engine.SetService<game::RaceSession>(&session);
        time = &Make("TimeManager").AddComponent<game::TimeManager>();
        engine::SceneObject& level = Make("Level");
        levelRoot.root = &level;
        engine.SetService<game::LevelRoot>(&levelRoot);
        ears = &level.AddComponent<LevelEars>();
        pool = &Make("ObjectsPool").AddComponent<game::ObjectsPool>();
        spawner = &Make("SpawnManager", &level).AddComponent<game::SpawnManager>();
        engine::SceneObject& car = Make("Player", &level);
        car.SetTag("Player");
        car.SetLayer(engine.Layers().Find("Player"));
        player = &car.AddComponent<game::PlayerMovement>();
        session.car = &car;
        spawner->player = player;
    }
    ~RoadTest() override {
        engine.SetService<game::RaceSession>(nullptr);
        engine.SetService<game::LevelRoot>(nullptr);
    }

    /// A template (in the hidden template scene) with the kind's component.
    engine::SceneObject& Template(game::ObjectType kind, bool body = false) {
        engine::SceneObject& t =
            engine.CreateObject(std::string(game::ObjectTypeName(kind)), nullptr, &templates);
        if (body) {
            auto& rb = t.AddComponent<engine::RigidBody>();
            rb.useGravity = false;
            rb.mass = 1000.0f;
            t.AddComponent<engine::BoxCollider>().size = {1.8f, 1.4f, 4.2f};
        }
        switch (kind) {
        case game::ObjectType::TrafficVehicle:
            t.AddComponent<game::OpponentMovement>();
            break;
        case game::ObjectType::BonusCoin:
            t.AddComponent<game::BonusActivity>();
            break;
        case game::ObjectType::RoadTimerSheet:
            t.AddComponent<game::RoadSheetBehaviour>();
            break;
        default:
            break;
        }
        return t;
    }

    /// Gives the pool `quantity` copies of `templ` as kind `kind`.
    void Stock(game::ObjectType kind, engine::SceneObject& templ, std::int32_t quantity) {
        pool->poolList.push_back({kind, {&templ}, quantity});
    }

    /// Puts the car at road position z (lane `playerLane`, 7 the middle), its distance
    /// driven counted from its start as the car counts it.
    void PlaceCar(float z, std::int32_t playerLane = 7) {
        player->currentLane = playerLane;
        player->Object().GetTransform().SetPosition({0.0f, 0.0f, z});
        player->distance = z - player->startDistance.z;
    }

    /// One frame of exactly one physics step.
    void Tick(int frames = 1) { StepPhysics(frames); }

    /// The spawned objects of one kind, in spawn order.
    std::vector<engine::SceneObject*> Spawned(game::ObjectType kind) const {
        std::vector<engine::SceneObject*> out;
        for (const auto& ref : spawner->ActiveOpponents())
            if (engine::SceneObject* o = ref.Get())
                if (const auto* mark = o->FindComponent<game::SpawnableObjectType>();
                    mark && mark->type == kind)
                    out.push_back(o);
        return out;
    }

    /// Copies of `kind` in use.
    int InUse(game::ObjectType kind) {
        int used = 0;
        for (const auto& entry : pool->PoolOf(kind)->pool)
            used += entry.isFree ? 0 : 1;
        return used;
    }
};

} // namespace lanefire::test
