/*
 * Answers a front end's questions about cars, worlds, bets and daily rewards, and passes its
 * choices and run commands on to the game. The object registers itself as the engine's
 * RaceFrontEnd while it exists and keeps no copy of the data: each call looks up GamePlay,
 * GameCore, Configurations or the player's profile afresh. Choices of car, world and mode are
 * written to GameCore, so they must be made before StartRun, which reads the mode from there.
 * Getters given an index outside their list return a default value, and setters that find no
 * GameCore do nothing.
 */
#include "game/session/menu_race_link.hpp"

#include "engine/core/scene_object.hpp"
#include "game/core/engine_role.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_play.hpp"
#include "game/session/race_start.hpp"
#include "game/vehicles/car_data.hpp"
#include "game/vehicles/player_movement.hpp"

#include <cstddef>

namespace game {

namespace {

const engine::MessageId kOnCheckpointEnter("OnCheckpointEnter");

// Bounds-checked access to the session's car list: with 3 cars, indices 0 to 2 give an entry,
// while -1, 3 or a missing session give null. The pointer refers into the vector itself, so use it
// at once and don't keep it across a change to playerCars.
const CarData* CatalogueEntry(std::int32_t index) {
    const GamePlay* session = GamePlay::FindInstance();
    if (!session || index < 0 || static_cast<std::size_t>(index) >= session->playerCars.size())
        return nullptr;
    return &session->playerCars[static_cast<std::size_t>(index)];
}

} // namespace

void MenuRaceLink::OnCreate() {
    ClaimRole<RaceFrontEnd>(GetEngine(), *this);
}

void MenuRaceLink::OnDestroy() {
    ReleaseRole<RaceFrontEnd>(GetEngine(), *this);
}

std::int32_t MenuRaceLink::CarCount() const {
    const GamePlay* session = GamePlay::FindInstance();
    return session ? static_cast<std::int32_t>(session->playerCars.size()) : 0;
}

MenuCar MenuRaceLink::Car(std::int32_t index) const {
    MenuCar shown;
    const CarData* car = CatalogueEntry(index);
    if (!car)
        return shown;
    shown.name = car->_name;
    shown.cost = car->cost;
    const CarID id = car->carID();
    shown.id = id;
    shown.start = car->CustomizationData();
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // A car with no profile record returns here with its name, cost, id and start look filled in;
    // ownership, levels and maxima stay at MenuCar's defaults, even when the cost is 0.
    const auto record = profile.CarList().find(id);
    if (record == profile.CarList().end())
        return shown;
    const PlayerCustomizeData& data = record->second;
    shown.owned = data.owned || car->cost == 0;
    // Levels and maxima list the same five properties in the same order, so entry i of one pairs
    // with entry i of the other. Change both together.
    shown.levels = {data.acceleration, data.speed, data.resistance, data.nitroSpeed, data.grip};
    shown.maxima = {data.maxAcceleration, data.maxSpeed, data.maxResistance, data.maxNitroSpeed,
                    data.maxGrip};
    return shown;
}

void MenuRaceLink::SetSelectedCar(std::int32_t index) {
    const CarData* car = CatalogueEntry(index);
    GameCore* core = GameCore::FindInstance();
    if (!car || !core)
        return;
    // An entry whose car reference is empty leaves the earlier selection in place.
    if (PlayerMovement* movement = car->car.Get())
        core->selectedCar = &movement->Object();
}

// Days count from 0: with 7 prices, day 6 pays the last one and day 7 pays 0.
std::int32_t MenuRaceLink::DailyReward(std::int32_t day) const {
    const auto& prices = Configurations::Instance().dailyRewardPrices;
    if (day < 0 || static_cast<std::size_t>(day) >= prices.size())
        return 0;
    return prices[static_cast<std::size_t>(day)];
}

std::int32_t MenuRaceLink::WorldCount() const {
    return Configurations::Instance().WorldCount();
}

MenuWorld MenuRaceLink::World(std::int32_t index) const {
    MenuWorld shown;
    Configurations& configuration = Configurations::Instance();
    if (index < 0 || index >= configuration.WorldCount())
        return shown;
    const auto& world = configuration.worldInfo[static_cast<std::size_t>(index)];
    shown.name = world.worldName;
    shown.price = world.coinsNeededToUnlock;
    const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // The profile's lock list may be shorter than the configured worlds. With 3 lock entries,
    // world 3 skips the IsWorldLocked call and shows as unlocked, as does any world priced at 0 or
    // less.
    const bool inProfile = static_cast<std::size_t>(index) < profile.WorldLockStatus().size();
    shown.locked = shown.price > 0 && inProfile && profile.IsWorldLocked(index);
    return shown;
}

std::int32_t MenuRaceLink::BetCount() const {
    return static_cast<std::int32_t>(Configurations::Instance().bets.size());
}

MenuBet MenuRaceLink::Bet(std::int32_t index) const {
    MenuBet shown;
    const auto& bets = Configurations::Instance().bets;
    if (index < 0 || static_cast<std::size_t>(index) >= bets.size())
        return shown;
    const WorldBetInfo& bet = bets[static_cast<std::size_t>(index)];
    shown.title = bet.title;
    shown.price = bet.betPrice;
    shown.distance = bet.distance;
    shown.players = bet.playerCount;
    shown.world = bet.worldId;
    return shown;
}

std::int32_t MenuRaceLink::CurrentWorld() const {
    const GameCore* core = GameCore::FindInstance();
    return core ? core->CurrentWorld() : 0;
}

void MenuRaceLink::SetCurrentWorld(std::int32_t world) {
    if (GameCore* core = GameCore::FindInstance())
        core->SetCurrentWorld(world);
}

void MenuRaceLink::SetRunMode(GameMode mode) {
    if (GameCore* core = GameCore::FindInstance())
        core->gameMode = mode;
}

// Without a GameCore the request falls back to Single mode with no autopilot. The result and the
// error text come from StartRace.
bool MenuRaceLink::StartRun(std::string& error) {
    const GameCore* core = GameCore::FindInstance();
    RaceRequest request;
    request.mode = core ? core->gameMode : GameMode::Single;
    request.autopilot = core && core->autopilotRuns;
    return StartRace(GetEngine(), request, error);
}

void MenuRaceLink::SetRunPaused(bool paused) {
    GamePlay* session = GamePlay::FindInstance();
    if (!session)
        return;
    const GameplayStates state = session->GameState();
    // Only Racing can be paused and only Paused can be resumed, so repeated calls, or calls in any
    // other state, change nothing.
    if (paused && state == GameplayStates::Racing) {
        session->ChangeState(GameplayStates::Paused);
        TimeManager::Instance()->PauseGame();
    } else if (!paused && state == GameplayStates::Paused) {
        session->ChangeState(GameplayStates::Racing); // resumes the clock on the way
    }
}

void MenuRaceLink::CheckpointPassed() {
    GamePlay* session = GamePlay::FindInstance();
    if (!session)
        return;
    // In Multi the checkpoint is the finish: the run ends and the car gets no message. In other
    // modes the run's timer is updated first, then the car's object is told, if there is a car.
    if (session->RunMode() == GameMode::Multi) {
        session->FinishGame();
        return;
    }
    session->OnUpdateGameplayTime(false);
    if (PlayerMovement* car = session->CurrentCar())
        car->Object().Send(kOnCheckpointEnter, engine::Receiver::Optional);
}

} // namespace game
