/*
 * Keeps the choices for the next run and turns them into a world object, a road description and a
 * loaded profile. LoadProfile() gathers the cars from the race session and the unlock prices from
 * the configuration, then hands both to the player data; it runs on creation and again when the
 * application returns from the background. CurrentWorldInfo() resolves the chosen world id, and
 * CurrentRoad() builds on its answer.
 */
#include "game/session/game_core.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/engine_role.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/session/game_play.hpp"
#include "game/track/endless_block.hpp"
#include "game/track/level_manager.hpp"
#include "game/vehicles/car_data.hpp"

#include <vector>

namespace game {

void GameCore::Describe(engine::TypeBuilder& b) {
    b.Field<&GameCore::gameWorldTemplate>("gameWorldTemplate");
    b.Field<&GameCore::defaultEndlessBlock>("defaultEndlessBlock");
    b.Field<&GameCore::selectedCar>("selectedCar");
    b.Field<&GameCore::gameMode>("gameMode");
    b.Field<&GameCore::_currWorld>("_currWorld");
    b.Field<&GameCore::CurrScaleValue>("CurrScaleValue");
}

std::string GameCore::WorldObjectName(std::int32_t id) {
    return std::string(GAME_WORLD_PREFIX) + std::to_string(id);
}

// The reference leads into the configuration's world list, so it lasts only until that list
// changes or the configuration is replaced.
const Configurations::WorldInfo& GameCore::CurrentWorldInfo() const {
    Configurations& config = Configurations::Instance();
    // Reading the count first gives an empty configuration its default world, so world 0
    // always exists to fall back on.
    const std::int32_t count = config.WorldCount();
    if (_currWorld < 0 || _currWorld >= count) {
        engine::log::Error(
            "GameCore: world {} is not in the configuration ({} worlds); using world 0", _currWorld,
            count);
        return config.worldInfo[0];
    }
    return config.worldInfo[static_cast<std::size_t>(_currWorld)];
}

WorldRoadView GameCore::CurrentRoad() const {
    const Configurations::WorldInfo& world = CurrentWorldInfo();
    return {world.trackInfo, defaultEndlessBlock.Get(), world.skyboxMat.get(), world.inGameMusic};
}

engine::SceneObject* GameCore::CreateWorld(std::int32_t id) {
    engine::SceneObject* templ = gameWorldTemplate.Get();
    if (!templ) {
        engine::log::Error("GameCore: no world template to make world {} from", id);
        return nullptr;
    }
    engine::SceneObject& world = GetEngine().Copy(*templ);
    world.SetName(WorldObjectName(id));
    // GamePlay::LoadNewLevel() finds the outgoing world by this name to clear its track before the
    // next world is made, so it must match the name just set.
    previousWorldName = world.Name();
    return &world;
}

void GameCore::OnCreate() {
    ClaimRole<WorldRoad>(GetEngine(), *this);
    LoadProfile();
}

void GameCore::OnDestroy() {
    ReleaseRole<WorldRoad>(GetEngine(), *this);
}

void GameCore::LoadProfile() {
    std::vector<CatalogueCar> catalogue;
    // The session may not have been created yet (it comes later in the scene file); its
    // catalogue is set from the file already.
    if (const GamePlay* session = GamePlay::FindInstance()) {
        catalogue.reserve(session->playerCars.size());
        for (const CarData& car : session->playerCars)
            catalogue.push_back({car.CustomizationData(), car._name, car.cost});
    } else {
        engine::log::Error("No race session: the profile loads without the car catalogue");
    }
    Configurations& config = Configurations::Instance();
    std::vector<std::int32_t> prices;
    // WorldCount first: an empty configuration gets its one default world.
    prices.reserve(static_cast<std::size_t>(config.WorldCount()));
    // Prices follow the order of the worlds, so the price at index i belongs to world i.
    for (const Configurations::WorldInfo& world : config.worldInfo)
        prices.push_back(world.coinsNeededToUnlock);
    PlayerDataPersistant::Instance().Load(catalogue, prices);
}

void GameCore::OnStart() {
    GetEngine().GetTime().SetTargetFrameRate(kTargetFrameRate);
    screenNeverSleeps = true;
    LevelManager::Instance()->Initialize();
}

void GameCore::OnAppPause(bool paused) {
    screenNeverSleeps = !paused;
    // Going to the background ends with the save; the profile reload and the music check below
    // belong to the return.
    if (paused) {
        PlayerDataPersistant::Instance().SaveGameData();
        return;
    }
    LoadProfile();
    StartRoutine(CheckDeviceMusic());
}

engine::Routine GameCore::CheckDeviceMusic() {
    // The sound manager is looked up after the wait, so one that goes away during the frame is not
    // touched.
    co_await engine::EndOfFrame{};
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->UpdateDeviceMusicPlaying();
}

} // namespace game
