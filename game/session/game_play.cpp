/*
 * Runs a race from loading its world to its result. LoadNewLevel() provides the world and calls
 * the run starter, which sets the states, has the car made and begins the ready phase; after the
 * delay RaceStarted() resets the gauges and the timer. OnFrame() then counts them until
 * FinishGame() closes the run, which RessurectingPlayerNow() can reopen. The player's car can be
 * replaced at any point through ChangePlayerCar(), so methods read it from the _player handle and
 * allow for null.
 */
#include "game/session/game_play.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/engine_role.hpp"
#include "game/core/online_match.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/opponent_roster.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_initializer.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/level_manager.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/follow_player.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/rival_car.hpp"
#include "game/vehicles/spawn_manager.hpp"

#include <algorithm>

namespace game {

namespace {
const engine::MessageId kOnGameover("OnGameover");
const engine::MessageId kOnStartGame("OnStartGame");
const engine::MessageId kOnTimeEnded("OnTimeEnded");
const engine::MessageId kOnStartRunning("OnStartRunning");
const engine::MessageId kPlayerIsResurrected("PlayerIsResurrected");
const engine::MessageId kOnChangePlayerCar("OnChangePlayerCar");
const engine::MessageId kOnChangePlayerEffect("OnChangePlayerEffect");
const engine::MessageId kOnCollisionProtection("OnCollisionProtectionActivation");
const engine::MessageId kResumeInStoppingState("ResumeInStoppingState");
const engine::MessageId kChangeCamera("ChangeCamera");

// The gauges may sink a little below zero, which marks them as drained: nitro is cut at a negative
// value, not at exactly 0. The calls that pass -1 to empty a gauge therefore store -0.1.
constexpr float kMinRatio = -0.1f;
// Slow motion stops while a tenth of its gauge is still left, unlike nitro, which drains past
// zero.
constexpr float kSlowmoOffBelow = 0.1f;
constexpr float kNitroStartAbove = 0.1f;
// Compared with a squared length, so a position within 0.00001 units of the origin counts as no
// position given.
constexpr float kZeroSqr = 1e-10f;
constexpr float kResurrectKeepSpeed = 2.0f;
constexpr std::int32_t kMultiTimePerDistance = 1000;
// Lanes 0 to 2 run with the player; in a Double run lane 3 and above count as the wrong direction.
constexpr int kLastCalmTrafficLane = 2;
} // namespace

void GamePlay::Describe(engine::TypeBuilder& b) {
    b.Field<&GamePlay::car1>("car1");
    b.Field<&GamePlay::playerCars>("playerCars");
    b.Field<&GamePlay::spawnManager>("spawnManager");
    b.Field<&GamePlay::MainCamera>("MainCamera");
    b.Field<&GamePlay::collisionProtectTime>("collisionProtectTime");
    b.Field<&GamePlay::nitroDur>("nitroDur");
    b.Field<&GamePlay::nitroRefillDur>("nitroRefillDur");
    b.Field<&GamePlay::slowmoDur>("slowmoDur");
    b.Field<&GamePlay::slowmoRefillDur>("slowmoRefillDur");
    b.Message<&GamePlay::OnGameover>("OnGameover");
    b.Message<&GamePlay::OnBonusCollected>("OnBonusCollected");
    b.Message<&GamePlay::ActivateNitro>("ActivateNitro");
}

TimeSource& GamePlay::Clock() const {
    return TimeManager::Instance()->MasterSource();
}

void GamePlay::OnCreate() {
    ClaimRole<RaceSession>(GetEngine(), *this);
    // A car that is already set is kept; the search only fills an empty handle.
    if (!_player)
        _player = GetEngine().FindComponent<PlayerMovement>();
    // The engine compiles its shaders when a renderer exists; nothing to warm up here.
}

void GamePlay::OnDestroy() {
    ReleaseRole<RaceSession>(GetEngine(), *this);
}

// --- properties ---

void GamePlay::SetGamePlayTime(float value) {
    _gamePlayTime = std::max(0.0f, value);
}

// Stores the gauge between -0.1 and 1 but shows it from 0, so the drained margin is not visible on
// the page.
void GamePlay::SetNitroRatio(float value) {
    _nitroRatio = std::clamp(value, kMinRatio, 1.0f);
    if (InGameUIPage* page = ActiveInGamePage())
        page->SetNitroFill(std::clamp(_nitroRatio, 0.0f, 1.0f));
    // This also runs on each refill step, since the button is up then: letting go of the button
    // ends nitro at the next frame without a call of its own.
    if ((_nitroRatio < 0.0f || !_nitroPressed) && _player)
        _player->OnNitroActive(false);
}

void GamePlay::SetSlowmoRatio(float value) {
    _slowmoRatio = std::clamp(value, kMinRatio, 1.0f);
    if (InGameUIPage* page = ActiveInGamePage())
        page->SetSlowmoFill(std::clamp(_slowmoRatio, 0.0f, 1.0f));
    // During a refill from -0.1 up to 0.1 this is reached on every frame and changes nothing,
    // because Setslowmoed(false) acts only when slow motion is on.
    if (_slowmoRatio < kSlowmoOffBelow)
        Setslowmoed(false);
}

void GamePlay::SetNitroButtonPressed(bool value) {
    // Only the change from released to pressed starts nitro, so holding the button does not start
    // it twice. A press at 0.1 or less starts nothing but is still recorded below, and OnFrame()
    // then stops refilling.
    if (value && !_nitroPressed && _nitroRatio > kNitroStartAbove)
        ActivateNitroBooster();
    _nitroPressed = value;
}

void GamePlay::Setslowmoed(bool value) {
    // The game clock owns the engine's time: a pause during slow motion comes back to it,
    // and slow motion ending during a pause leaves the game paused.
    if (value) {
        if (!_slowmoed && _slowmoRatio > 0.0f) {
            TimeManager::Instance()->SetSlowMotion(true);
            if (FollowPlayer* camera = MainCamera.Get())
                camera->OnSlowMoActive(true);
        }
    } else if (_slowmoed) {
        TimeManager::Instance()->SetSlowMotion(false);
        // A camera put away with the in-race page has no view to ease back to; it leaves
        // slow motion's view when it comes back.
        FollowPlayer* camera = MainCamera.Get();
        if (camera && camera->Object().ActiveInHierarchy())
            camera->Object().Send(kChangeCamera);
    }
    // Switching on with an empty gauge still sets the flag: the gauge then stands still
    // until it is switched off again.
    _slowmoed = value;
}

// Zero or less ends the run. Further hits may call this again, since FinishGame() acts once until
// a new race or a continue reopens it. OnInitGameplayTime() writes the field directly and so skips
// this check.
void GamePlay::SetCarHealth(std::int32_t value) {
    _carHealth = std::max(0, value);
    if (value <= 0)
        FinishGame();
}

void GamePlay::SetCoinsCollected(std::int32_t value) {
    coinsForSession = value;
    if (InGameUIPage* page = ActiveInGamePage())
        page->UpdateIngameCoinsText();
}

// Null when there is no UI, no in-race page, or the page is hidden. ChangePlayerCar() also uses
// the answer as the sign that a race, and not the menus, is on the screen.
InGameUIPage* GamePlay::ActiveInGamePage() const {
    UIManager* ui = UIManager::FindInstance();
    InGameUIPage* page = ui ? ui->inGamePage.Get() : nullptr;
    return page && page->Object().ActiveInHierarchy() ? page : nullptr;
}

// --- states ---

void GamePlay::BroadcastToLevel(engine::MessageId message) {
    LevelManager::Instance()->Object().Broadcast(message);
    // Until a world has been found by LoadEnvironment(), only the level's own objects hear the
    // message.
    if (engine::SceneObject* world = EnvironmentSceneGo.Get())
        world->Broadcast(message);
}

// Asking for the current state does nothing, so its broadcasts are not repeated. The Switch
// methods write gameState as their last step: handlers of the messages they send still see the
// state being left.
void GamePlay::ChangeState(GameplayStates newState) {
    if (newState == gameState)
        return;
    // Leaving the pause for whatever state restarts the game clock first. Entering Paused merely
    // records the state here; the clock is not stopped by this method.
    if (gameState == GameplayStates::Paused)
        ResumeGameplay();
    switch (newState) {
    case GameplayStates::Start:
        SwitchToStart();
        break;
    case GameplayStates::Paused:
    case GameplayStates::Racing:
    case GameplayStates::ReadyToRace:
        gameState = newState;
        break;
    case GameplayStates::GameOver:
        SwitchToGameOver();
        break;
    case GameplayStates::Offgame:
        SwitchToOffgame();
        break;
    }
}

void GamePlay::SwitchToStart() {
    // The game-over message goes out ahead of the start message so that listeners drop the
    // previous run before they hear of a new one.
    BroadcastToLevel(kOnGameover);
    if (_player)
        _player->Object().SetActive(true);
    BroadcastToLevel(kOnStartGame);
    // Read after the broadcasts, so a car replaced by one of their handlers is the one that
    // starts.
    if (PlayerMovement* car = _player.Get()) {
        car->ShiftPlayerForward();
        car->OnStartPlayerRun();
    }
    gameState = GameplayStates::Start;
}

void GamePlay::SwitchToGameOver() {
    // gameState still holds the state being left, so the message is sent when a race ends but not
    // when, for example, the ready phase is abandoned.
    if (gameState == GameplayStates::Racing)
        BroadcastToLevel(kOnGameover);
    gameState = GameplayStates::GameOver;
}

void GamePlay::SwitchToOffgame() {
    SoundManager* sound = SoundManager::Instance();
    sound->ResetIngameMusic();
    sound->PlayOffGameMusic();
    BroadcastToLevel(kOnGameover);
    if (_player)
        _player->Object().SetActive(false);
    gameState = GameplayStates::Offgame;
}

void GamePlay::ResetEnvironment() {
    BroadcastToLevel(kOnGameover);
    if (_player)
        _player->Object().SetActive(false);
}

void GamePlay::OnGameover() {
    // A race left before its finish (quit, a new run) takes its rival off the road.
    ReturnRival();
    // Pushing the gauges below their limits also ends slow motion and nitro through the setters,
    // so neither effect outlasts the run.
    SetSlowmoRatio(-1.0f);
    SetNitroRatio(-1.0f);
    _gamePlayStarted = false;
    SoundManager::Instance()->StopEndingTimeSound();
}

void GamePlay::QuitGame() {
    ChangeState(GameplayStates::Offgame);
    _gamePlayStarted = false;
    // ChangeState() does nothing if the session is already in Offgame; this repeats the message
    // and hides the car in that case too.
    ResetEnvironment();
}

void GamePlay::ResumeGameplay() {
    TimeManager::Instance()->ResumeGame();
}

engine::SceneObject* GamePlay::RaceCamera() const {
    FollowPlayer* camera = MainCamera.Get();
    return camera ? &camera->Object() : nullptr;
}

void GamePlay::RestartRun() {
    GameInitializer* starter = GetEngine().FindComponent<GameInitializer>(true);
    if (!starter) {
        engine::log::Error("GamePlay: no run starter in the scene to restart the run with");
        return;
    }
    // A starter already on would not hear its enable again.
    starter->Object().SetActive(false);
    starter->Object().SetActive(true);
}

void GamePlay::replayy() {
    if (auto* scenes = GetEngine().GetService<engine::SceneManager>())
        scenes->ReloadScene();
    else
        engine::log::Error("GamePlay: no scene manager to reload the scene with");
}

// --- world loading ---

void GamePlay::LoadNewLevel(bool preload) {
    // The new id is recorded before any loading, because LoadEnvironment() builds the world from
    // envLoadedId.
    const std::int32_t previous = envLoadedId;
    envLoadedId = GameCore::Instance()->CurrentWorld();
    // The same world is used again as it stands: with world 2 loaded and world 2 chosen, the
    // starter goes on at once and no routine runs. A preload does not take this way out, even when
    // the ids are equal.
    if (previous == envLoadedId && !preload) {
        if (auto* starter = GetEngine().FindComponent<GameInitializer>())
            starter->LevelLoaded();
        else
            engine::log::Error("GamePlay: no run starter to continue the run in world {}",
                               envLoadedId);
        return;
    }
    if (engine::SceneObject* world = EnvironmentSceneGo.Get()) {
        // The pool's objects and the track's pieces are cleared while the old world still exists;
        // the world object itself goes last.
        ObjectsPool::Instance()->DestroyPoolElements();
        // This still names the outgoing world, since CreateWorld() overwrites it later, inside the
        // loading routine.
        const std::string& oldName = GameCore::Instance()->previousWorldName;
        if (engine::SceneObject* oldWorld = GetEngine().Find(oldName)) {
            if (auto* track = oldWorld->FindComponentBelow<EndlessTrack>())
                track->DestroyAllFromScene();
        }
        GetEngine().Destroy(*world);
    }
    StartRoutine(LoadEnvironment(preload));
}

// Finishes the load over several frames. A normal load frees unused resources, copies the world
// template and hands over to the run starter. A preload makes no world: it expects one in the
// scene and sets up the menus' car instead.
engine::Routine GamePlay::LoadEnvironment(bool preload) {
    if (!preload) {
        // Unloading comes before the copy, so the old world's resources can go before the new
        // world asks for its own.
        if (auto* resources = GetEngine().GetService<engine::Resources>())
            co_await resources->UnloadUnused();
        GameCore::Instance()->CreateWorld(envLoadedId);
    }
    co_await engine::EndOfFrame{};
    // A copied world and a preloaded one are found by the same name, for instance "THISISWORLD2"
    // for id 2, so a world placed in the scene has to follow that pattern.
    const std::string name = GameCore::WorldObjectName(envLoadedId);
    EnvironmentSceneGo = GetEngine().Find(name);
    if (!EnvironmentSceneGo)
        engine::log::Error("GamePlay: world object \"{}\" not found; the run goes on without it",
                           name);
    // Done even when the world was not found, and before the run goes on, because LoadNewLevel()
    // emptied the pool if it replaced a world.
    ObjectsPool::Instance()->AddNewItems();
    if (preload) {
        InitializeGameplay();
    } else if (auto* starter = GetEngine().FindComponent<GameInitializer>()) {
        starter->LevelLoaded();
    } else {
        engine::log::Error("GamePlay: no run starter to continue the run in world {}", envLoadedId);
    }
}

void GamePlay::InitializeGameplay() {
    if (engine::SceneObject* templ = car1.Get()) {
        engine::SceneObject& copy = GetEngine().Copy(*templ, &LevelManager::Instance()->Root());
        // The copy is left without the player tag until ChangePlayerCar() has taken that tag from
        // the old car.
        copy.SetTag("Untagged");
        ChangePlayerCar(copy, engine::Vector3::Zero());
    } else {
        engine::log::Error("GamePlay: no car1 template to make the menus' car from");
    }
    // Written directly and not through ChangeState(), so the menus' first state sends no game-over
    // message, starts no music and leaves the new car visible.
    gameState = GameplayStates::Offgame;
    SetNitroRatio(-1.0f);
    SetSlowmoRatio(-1.0f);
    checkpointCounter = 0;
}

void GamePlay::ReactivatePlayer() {
    if (_player)
        _player->Object().SetActive(true);
}

void GamePlay::ResetRunParameter() {
    _nearMissCount = 0;
    OnResetGameplayTime();
}

// --- ready phase and timer ---

void GamePlay::StartReadyGoSequence() {
    // The countdown routine and the first traffic start together, so cars are already on the road
    // while the player waits.
    StartRoutine(OnReadyEnded());
    if (SpawnManager* spawner = spawnManager.Get())
        spawner->SpawnTrafficRandomly(0.0f, kReadyTrafficCount, kReadyTrafficSpacing);
}

engine::Routine GamePlay::OnReadyEnded() {
    SoundManager* sound = SoundManager::Instance();
    // Music that is still playing from before is left to run on and does not start over.
    if (!sound->IsInGameMusicPlaying())
        sound->PlayInGameMusic();
    co_await engine::WaitSeconds{kReadyDelay};
    RaceStarted();
}

// Begins the timed part of a run, after the ready delay. The gauges start drained and fill up in
// OnFrame(); the timer gets the value for the mode.
void GamePlay::RaceStarted() {
    // Opens the gate in FinishGame(); without this the second race of a session could not end.
    gameFinished = false;
    if (_player)
        _player->RaceStarted();
    SetNitroRatio(-1.0f);
    SetSlowmoRatio(-1.0f);
    // Zeroed before the timer reset, which adds one: a race starts with the counter at 1.
    checkpointCounter = 0;
    freezeGameplayTimeTimer = kFreezeTime;
    OnResetGameplayTime();
    if (SpawnManager* spawner = spawnManager.Get()) {
        spawner->RaceStarted();
        if (GameCore::Instance()->gameMode == GameMode::Multi)
            PlaceRival(*spawner);
    }
}

void GamePlay::PlaceRival(SpawnManager& spawner) {
    // The rival is found by its tag, so the former one goes back to the pool before another is
    // placed; otherwise a search could return the wrong car.
    ReturnRival();
    OnlineMatch& match = OnlineMatch::Current();
    match.StartRace();
    // A race started without the lobby (from the command line, a script) still races
    // somebody: an opponent is drawn from the roster.
    if (match.opponentName.empty())
        if (auto* resources = GetEngine().GetService<engine::Resources>())
            OpponentRoster::Load(*resources)->InventOpponent(match, GetEngine().Rng());
    // Comes after the draw, which fills in the opponent's car and picture for a race without a
    // lobby.
    spawner.ActivateMulCar(match.opponentCar.Get(), match.opponentAvatar);
}

RivalCar* GamePlay::ActiveRival() const {
    engine::SceneObject* rival = GetEngine().FindWithTag("RivalCar");
    return rival ? rival->FindComponent<RivalCar>() : nullptr;
}

void GamePlay::ReturnRival() {
    // Without a pool nothing can take the rival back, and it stays where it is.
    if (engine::SceneObject* rival = GetEngine().FindWithTag("RivalCar"))
        if (ObjectsPool* pool = ObjectsPool::FindInstance())
            pool->NotifyDestroyingParent(*rival, ObjectType::MultModeCar);
}

// Shared end of the timer resets. It holds the timer for the freeze time, lets the ending sound
// play once more and counts a checkpoint. It also marks the run as started, so resetting the timer
// is enough to set OnFrame() counting.
void GamePlay::ApplyTimerReset() {
    freezeGameplayTimeTimer = kFreezeTime;
    endingTimePlayed = false;
    _gamePlayStarted = true;
    checkpointCounter += 1;
    wasGamePlayStarted = true;
}

void GamePlay::OnResetGameplayTime() {
    switch (GameCore::Instance()->gameMode) {
    case GameMode::Single:
    case GameMode::Double:
    case GameMode::FreeRide:
        SetGamePlayTime(kEndlessTime);
        break;
    case GameMode::TimeTrial:
        SetGamePlayTime(kTimeTrialTime);
        break;
    // A bet with distance 5 sets the timer to 5 × 1000 = 5000, and a negative distance sets it to
    // 0. The product is taken in 64 bits, as a distance of 3,000,000 would already overflow 32.
    case GameMode::Multi:
        // A bet index outside the configuration leaves the timer as it is.
        if (const WorldBetInfo* bet = Configurations::Instance().Bet(MultiModeUI::multGameMode))
            SetGamePlayTime(static_cast<float>(std::max(0, bet->distance) *
                                               static_cast<std::int64_t>(kMultiTimePerDistance)));
        break;
    }
    ApplyTimerReset();
}

void GamePlay::OnUpdateGameplayTime(bool justStarted) {
    // Doubles what is left, so 30 becomes 60 and 0 stays 0; with justStarted the value is kept and
    // only the reset below takes place.
    if (!justStarted)
        SetGamePlayTime(std::max(0.0f, _gamePlayTime * 2.0f));
    ApplyTimerReset();
}

void GamePlay::OnInitGameplayTime() {
    resurrectCount = 0;
    _canRessurect = true;
    _carHealth = MAX_HEALTH;
    SetCoinsCollected(0);
    // A car that has not moved yet, or no car at all, means a new run. A car with some distance
    // behind it keeps its checkpoint count, and the page is not told of a restart.
    const bool freshRun = !_player || _player->distance == 0.0f;
    if (freshRun) {
        checkpointCounter = 0;
        if (UIManager* ui = UIManager::FindInstance())
            if (InGameUIPage* page = ui->inGamePage.Get())
                page->OnRestartRace();
    }
    freezeGameplayTimeTimer = kFreezeTime;
    endingTimePlayed = false;
    if (freshRun)
        checkpointCounter += 1;
}

// Counts the run's timer, then both gauges. The timer needs a started run and a living car; the
// gauges move on regardless of either, so they also refill outside a race.
void GamePlay::OnFrame() {
    const float dt = Clock().DeltaTime();
    PlayerMovement* car = _player.Get();
    if (_gamePlayStarted && !(car && car->isDead)) {
        // The freeze is tested here and lowered further down, so the timer moves from the frame
        // after it falls below zero. With 0.01 left and a step of 0.02, this frame still holds the
        // timer and the next one counts.
        if (freezeGameplayTimeTimer < 0.0f)
            SetGamePlayTime(std::max(0.0f, _gamePlayTime - dt));
        // The flag keeps the warning to one playing until a timer reset or a continue clears it.
        if (_gamePlayTime < kEndingTime && !endingTimePlayed) {
            endingTimePlayed = true;
            SoundManager::Instance()->PlayEndingTimeSound();
        }
        // Running nitro puts off the end until it stops. A run that was merely extended, with
        // wasGamePlayStarted false, is not finished here although its timer stands at 0.
        if (_gamePlayTime <= 0.0f && wasGamePlayStarted && !(car && car->nitroActive))
            FinishGame();
        if (freezeGameplayTimeTimer >= 0.0f)
            freezeGameplayTimeTimer -= dt;
    }
    if (!_nitroPressed) {
        // The field works as a rate and not a duration: a value of 0.2 adds 0.2 per second, so
        // filling from 0 to 1 takes 5 seconds. The other three gauge fields are used the same way.
        SetNitroRatio(_nitroRatio + dt * nitroRefillDur);
    } else if (_nitroRatio >= 0.0f) {
        // The step that takes the gauge below zero switches nitro off in the setter. While the
        // button stays down after that, neither branch applies, and the gauge waits for its
        // release before it refills.
        SetNitroRatio(_nitroRatio - dt * nitroDur);
        if (PlayerMovement* p = _player.Get())
            p->nitroRatio = _nitroRatio;
    }
    if (!_slowmoed)
        SetSlowmoRatio(_slowmoRatio + dt * slowmoRefillDur);
    else if (_slowmoRatio >= 0.0f)
        SetSlowmoRatio(_slowmoRatio - dt * slowmoDur);
}

// --- end of run ---

void GamePlay::FinishGame() {
    // Once per run: a hit or a timer tick after the end must not offer the continue or pay
    // the results again.
    if (gameFinished)
        return;
    // Set before anything is sent, so a handler that leads back here finds the run already closed.
    gameFinished = true;
    _gamePlayStarted = false;
    if (PlayerMovement* car = _player.Get())
        car->Object().Send(kOnTimeEnded);
    const GameMode mode = GameCore::Instance()->gameMode;
    // Decided before the page's GameOver() call, and limited to Single and Double runs that have
    // used fewer than kResurrectLimit continues.
    _canRessurect =
        (mode == GameMode::Single || mode == GameMode::Double) && resurrectCount < kResurrectLimit;
    // Outside the online mode the in-race page takes over the ending. An online race goes on
    // below: it records the rival's finish, shows its own result and quits.
    if (mode != GameMode::Multi) {
        if (UIManager* ui = UIManager::FindInstance())
            if (InGameUIPage* page = ui->inGamePage.Get())
                page->GameOver();
        return;
    }
    // Both times over the race distance are taken before the rival goes back to the pool,
    // which resets it.
    if (RivalCar* rival = ActiveRival())
        rival->RecordFinish(OnlineMatch::Current());
    ReturnRival();
    UIManager* ui = UIManager::Instance();
    ui->ShowGameOverMulti();
    ui->QuitGame();
}

void GamePlay::RessurectingPlayerNow(float extraTime) {
    // Reopens FinishGame(), so the continued run can end in its turn.
    gameFinished = false;
    // A negative value means no freeze: the timer counts again from the next frame.
    freezeGameplayTimeTimer = -1.0f;
    endingTimePlayed = false;
    _gamePlayStarted = true;
    // Extra time is added to what was left: a crash with 12 remaining and 10 extra gives 22, a run
    // that timed out gives 10. If the sum is 0, OnFrame() may end the run again straight away.
    SetGamePlayTime(std::max(0.0f, _gamePlayTime + extraTime));
    if (PlayerMovement* car = _player.Get())
        car->Object().Send(kOnStartRunning);
    LevelManager::Instance()->Object().Broadcast(kPlayerIsResurrected);
    // The pooled rival hangs from no level object: it is told on its own.
    if (RivalCar* rival = ActiveRival())
        rival->Object().Send(kPlayerIsResurrected);
    if (PlayerMovement* car = _player.Get())
        car->keepSpeedTimer = kResurrectKeepSpeed;
}

void GamePlay::NitroEndCloseToGameOver() {
    SetNitroRatio(-1.0f);
    SetSlowmoRatio(-1.0f);
}

void GamePlay::ActivateNitroBooster() {
    SoundManager::Instance()->Click();
    // Nitro used while the timer is stopped sets the run going for its sake. The false in
    // wasGamePlayStarted remembers this, which keeps OnFrame() from finishing the run on an empty
    // timer and lets EndExtendGameplay() stop it again.
    if (!_gamePlayStarted) {
        wasGamePlayStarted = false;
        _gamePlayStarted = true;
    }
    if (PlayerMovement* car = _player.Get())
        car->OnNitroActive(true);
}

void GamePlay::ExtendGameplay() {
    if (!_gamePlayStarted) {
        wasGamePlayStarted = false;
        _gamePlayStarted = true;
    }
}

void GamePlay::EndExtendGameplay() {
    // Undoes an extension only. A run begun by a timer reset has wasGamePlayStarted set and keeps
    // going.
    if (!wasGamePlayStarted)
        _gamePlayStarted = false;
}

// The cars ask these every step: without a core (a bare scene, a test) they get the
// defaults instead of a core made for the asking.
GameMode GamePlay::RunMode() const {
    const GameCore* core = GameCore::FindInstance();
    return core ? core->gameMode : GameMode::Single;
}

float GamePlay::CurrScaleValue() const {
    const GameCore* core = GameCore::FindInstance();
    return core ? core->CurrScaleValue : 1.0f;
}

// Switches nitro on again for a button that is still held. Unlike ActivateNitroBooster() it makes
// no click, does not extend the run and accepts a gauge down to 0 instead of one above 0.1.
void GamePlay::ActivateNitro() {
    if (_nitroPressed && _nitroRatio >= 0.0f)
        if (PlayerMovement* car = _player.Get())
            car->OnNitroActive(true);
}

void GamePlay::ShowWrongLaneSign(bool show) {
    if (UIManager* ui = UIManager::FindInstance())
        if (InGameUIPage* page = ui->inGamePage.Get())
            page->IsInWrongLane(show);
}

bool GamePlay::IsInWrongDirection(std::int32_t currentLane) const {
    return RunMode() == GameMode::Double && currentLane > kLastCalmTrafficLane;
}

// --- what the traffic asks ---

engine::SceneObject* GamePlay::PlayerCar() const {
    PlayerMovement* car = _player.Get();
    return car ? &car->Object() : nullptr;
}

float GamePlay::BetDistanceKm() const {
    // A choice outside the configuration is reported there and races no distance.
    const WorldBetInfo* bet = Configurations::Instance().Bet(MultiModeUI::multGameMode);
    return bet ? static_cast<float>(std::max(0, bet->distance)) : 0.0f;
}

std::int32_t GamePlay::DifficultyValue() const {
    const PlayerMovement* car = _player.Get();
    // The search covers the car and the objects below it; with no car or no follower the traffic
    // gets difficulty 0.
    const EndlessPlayer* follower =
        car ? car->Object().FindComponentBelow<EndlessPlayer>() : nullptr;
    return follower ? follower->GetDifficultyValue() : 0;
}

void GamePlay::ShowHideOnTimerSheet(bool isPostive, bool show) {
    if (InGameUIPage* page = ActiveInGamePage())
        page->ShowHideOnTimerSheet(isPostive, show);
}

void GamePlay::OnBonusCollected(const BonusActivity::BonusData& bonData) {
    // A dead car collects nothing, and bonus types other than coins are ignored by this handler.
    if ((_player && _player->isDead) || bonData.type != ObjectType::BonusCoin)
        return;
    SetCoinsCollected(coinsForSession + bonData.coinsToGain);
    SoundManager::Instance()->PlayBonusCollected(static_cast<int>(bonData.type));
}

// --- cars ---

bool GamePlay::IsTemplate(const engine::SceneObject* object) const {
    // Tells whether an object is one that cars are copied from. ChangePlayerCar() asks this before
    // it destroys an old car, because losing a template would leave later runs with nothing to
    // copy.
    if (!object)
        return false;
    const GameCore* core = GameCore::FindInstance();
    return object == carSelectedRef.Get() || object == car1.Get() ||
           (core && object == core->selectedCar.Get());
}

void GamePlay::CreatePlayerCarByRef(engine::SceneObject* selectedCar) {
    if (!selectedCar) {
        engine::log::Error("GamePlay: no car template to make the run's car from");
        return;
    }
    // Remembered so that OnChangeCarEvent() can make a fresh car from the same template during the
    // run.
    carSelectedRef = selectedCar;
    engine::SceneObject& copy = GetEngine().Copy(*selectedCar, &LevelManager::Instance()->Root());
    copy.SetTag("Untagged");
    ChangePlayerCar(copy, engine::Vector3::Zero());
}

// Replaces the current car with a new copy of the run's template. A zero position puts the copy
// where the old car is; another position is used as given and keeps the old car's velocity.
void GamePlay::OnChangeCarEvent(const engine::Vector3& fakeCarPosition) {
    engine::SceneObject* templ = carSelectedRef.Get();
    if (!templ) {
        engine::log::Error("GamePlay: no car template to make a fresh car from");
        return;
    }
    engine::SceneObject& copy = GetEngine().Copy(*templ, &LevelManager::Instance()->Root());
    copy.SetTag("Untagged");
    ChangePlayerCar(copy, fakeCarPosition);
}

// Makes newCar the player's car in a fixed order: read the old car's state, move the tag, place
// and reset the new car, remove the old one, bind the track, tell the level, and last restore the
// nitro, dead or stopping state. The reading has to come first, since the old object may be
// destroyed halfway through.
void GamePlay::ChangePlayerCar(engine::SceneObject& newCar,
                               const engine::Vector3& fakeCarPosition) {
    // The old car is the current player's object. A search by the tag "Player" could find a
    // car template shown by the run start instead, and the template must survive.
    PlayerMovement* oldMovement = _player.Get();
    engine::SceneObject* oldCar = oldMovement ? &oldMovement->Object() : nullptr;
    // Passing the current car again must not hide or destroy it, so it is treated as having no
    // predecessor.
    if (oldCar == &newCar)
        oldCar = nullptr;
    const bool oldDead = oldMovement && oldMovement->isDead;
    const bool oldNitro = oldMovement && oldMovement->nitroActive;
    const bool oldStopping = oldMovement && oldMovement->PlayerIsStopping();
    const engine::Vector3 oldVelocity = oldMovement ? oldMovement->Velocity() : engine::Vector3{};
    // Only the part of the velocity along the car's nose counts: 30 units at 60 degrees to it give
    // a speed of 15.
    const float oldSpeed =
        oldCar ? engine::Vector3::Dot(oldVelocity, oldCar->GetTransform().Forward()) : 0.0f;
    const engine::Vector3 oldPosition =
        oldCar ? oldCar->GetTransform().Position() : newCar.GetTransform().Position();
    const float oldMaxSpeed = oldMovement ? oldMovement->maxSpeed : 0.0f;
    const engine::Vector3 oldStartDistance =
        oldMovement ? oldMovement->startDistance : engine::Vector3::Zero();
    const std::int32_t oldLane = oldMovement ? oldMovement->currentLane : 7;

    // The old car gives up the tag before the new one takes it, so the two do not carry it
    // together.
    if (oldCar) {
        oldCar->SetActive(false);
        oldCar->SetTag("Untagged");
    }
    newCar.SetTag(GameCore::PLAYER);
    newCar.SetName(GameCore::PLAYER);
    newCar.SetActive(true);

    PlayerMovement* movement = newCar.FindComponent<PlayerMovement>();
    if (!movement)
        engine::log::Error("GamePlay: the new car \"{}\" has no PlayerMovement", newCar.Path());
    // Null if the component is missing. The swap still goes on, and the steps that need the
    // component are skipped.
    _player = movement;

    InGameUIPage* page = ActiveInGamePage();
    engine::Vector3 startVelocity{};
    // No position given: take the old car's place. The new car starts at the swap speed only if
    // the old one was alive and not stopping and the in-race page is showing; otherwise it starts
    // from rest.
    if (fakeCarPosition.SqrMagnitude() < kZeroSqr) {
        if (oldMovement && !oldDead && !oldStopping && page)
            startVelocity = engine::Vector3::Forward() * kSwapSpeed;
        newCar.GetTransform().SetPosition(oldPosition);
    } else {
        newCar.GetTransform().SetPosition(fakeCarPosition);
        startVelocity = oldVelocity;
    }
    if (movement)
        movement->Reset(oldMaxSpeed, startVelocity, oldStartDistance, oldLane);

    // Templates are kept for the next run start: hidden, never destroyed.
    if (oldCar && !IsTemplate(oldCar))
        GetEngine().Destroy(*oldCar);
    // The run starter shows the selected template and tags it as the player before copying it.
    // Here it is hidden and loses the tag; templates outside a live scene, and ones already
    // hidden, are left alone.
    for (engine::SceneObject* templ :
         {carSelectedRef.Get(), car1.Get(),
          GameCore::FindInstance() ? GameCore::FindInstance()->selectedCar.Get() : nullptr})
        if (templ && templ != &newCar && templ->GetScene().IsLive() && templ->ActiveSelf()) {
            templ->SetActive(false);
            templ->SetTag("Untagged");
        }

    GameCore* core = GameCore::Instance();
    engine::SceneObject* trackObject = GetEngine().Find(core->TrackObjectName());
    EndlessTrack* track = trackObject ? trackObject->FindComponentBelow<EndlessTrack>() : nullptr;
    if (track) {
        // The track must follow the new car's follower, as the old one may have just been
        // destroyed. It starts running only with the in-race page showing, so a car made for the
        // menus is bound but stays put.
        track->controller = newCar.FindComponentBelow<EndlessPlayer>();
        if (page)
            if (EndlessPlayer* follower = track->controller.Get())
                follower->StartRunning(track->FirstBranch());
    } else if (EnvironmentSceneGo) {
        engine::log::Error("GamePlay: no endless track on \"{}\" for the new car",
                           core->TrackObjectName());
    }

    // Sent once the player handle and the track point to the new car, so listeners that look them
    // up do not find the old one.
    LevelManager::Instance()->Object().Broadcast(kOnChangePlayerCar);

    if (!movement)
        return;
    // In a started run just the nitro state is carried over. The dead and stopping states below
    // matter when the timer is no longer running.
    if (_gamePlayStarted) {
        newCar.Send(kOnChangePlayerEffect);
        if (oldNitro)
            movement->_stateInNitro = true;
        return;
    }
    if (oldDead)
        movement->isDead = true;
    // The old forward speed goes along with the flag, because the new car was placed without the
    // old one's motion and needs a speed to slow down from.
    if (oldStopping) {
        movement->playerOldSpeed = oldSpeed;
        movement->isStopping = true;
    }
    // With the time used up and the car swapped on the spot during a race, the new car is told to
    // carry on with the stop.
    if (_gamePlayTime <= 0.0f && fakeCarPosition.SqrMagnitude() < kZeroSqr && page)
        newCar.Send(kResumeInStoppingState);
}

void GamePlay::BackToDefaultCar() {
    SoundManager::Instance()->PlayGeneralGameSound(SoundManager::GeneralGameSounds::BackFromBoost);
    OnChangeCarEvent(engine::Vector3::Zero());
    // Read after the swap, which normally put a new car into the handle; if there was no template,
    // this is still the old car.
    PlayerMovement* car = _player.Get();
    if (!car)
        return;
    // With no time left the car is set down at height 0 and gets no protection. With time left it
    // keeps its position and is protected from collisions, since it appears in the middle of
    // traffic.
    if (_gamePlayTime <= 0.0f) {
        engine::Transform& t = car->Object().GetTransform();
        engine::Vector3 p = t.Position();
        p.y = 0.0f;
        t.SetPosition(p);
    } else {
        car->Object().Send(kOnCollisionProtection, true);
    }
}

} // namespace game
