#pragma once
// The race session: one endless run's state, timer, gauges, health and car.

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/math/vector3.hpp"
#include "game/core/game_mode.hpp"
#include "game/core/race_session.hpp"
#include "game/core/singleton.hpp"
#include "game/vehicles/bonus_activity.hpp"
#include "game/vehicles/car_data.hpp"

#include <cstdint>
#include <vector>

namespace game {

class PlayerMovement;
class RivalCar;
class SpawnManager;
class FollowPlayer;
class InGameUIPage;
class TimeSource;

/// The controller of one endless run. It owns the run's state, timer, gauges, health,
/// counters and the player's car, and tells the level of run events by messages to the
/// level manager's tree and the loaded world. All its time comes from the master clock.
/// It is the engine's RaceSession, which is how the cars and the interface reach it.
///
/// A run ends at most once: FinishGame does nothing more until RaceStarted or
/// RessurectingPlayerNow opens the run again, so a late hit cannot pay twice.
class GamePlay : public Singleton<GamePlay>, public RaceSession {
public:
    static constexpr std::int32_t MAX_HEALTH = 2;
    /// Run timer at the start: the untimed modes, and the time trial.
    static constexpr float kEndlessTime = 10000.0f;
    static constexpr float kTimeTrialTime = 70.0f;
    /// The timer stands still this long after a start, a reset or a checkpoint.
    static constexpr float kFreezeTime = 1.5f;
    /// The last-seconds warning starts below this many seconds.
    static constexpr float kEndingTime = 5.0f;
    static constexpr int kResurrectLimit = 5;
    /// Ready phase: traffic spawned at once, the race starting after this many seconds.
    static constexpr int kReadyTrafficCount = 4;
    static constexpr float kReadyTrafficSpacing = 72.0f;
    static constexpr float kReadyDelay = 0.1f;
    /// Speed given to a fresh car during a run (m/s, straight ahead).
    static constexpr float kSwapSpeed = 60.0f;

    // --- set in the scene ---
    engine::Ref<engine::SceneObject> car1;
    std::vector<CarData> playerCars;
    engine::Ref<SpawnManager> spawnManager;
    engine::Ref<FollowPlayer> MainCamera;
    float collisionProtectTime = 1.0f;
    float nitroDur = 0.2f;
    float nitroRefillDur = 0.04f;
    float slowmoDur = 0.2f;
    float slowmoRefillDur = 0.04f;

    // --- properties ---
    GameplayStates GameState() const override { return gameState; }
    /// The run's car (the menus' car outside a run); null before the first one is made.
    PlayerMovement* Player() const { return _player.Get(); }
    const PlayerMovement* CarToFollow() const override { return _player.Get(); }
    PlayerMovement* CurrentCar() override { return _player.Get(); }
    /// The run's clock is running: set when a run starts or resumes (and while nitro
    /// extends a run), cleared when it ends.
    bool GamePlayStarted() const override { return _gamePlayStarted; }
    /// The run that has ended may be continued (the endless modes, up to the limit).
    bool CanRessurect() const override { return _canRessurect; }
    float GamePlayTime() const override { return _gamePlayTime; }
    /// Floored at 0.
    void SetGamePlayTime(float value) override;
    float NitroRatio() const { return _nitroRatio; }
    /// Clamped to [−0.1, 1]; fills the nitro bar; tells the car nitro is off when the gauge
    /// is empty or the control is not held.
    void SetNitroRatio(float value);
    float SlowmoRatio() const { return _slowmoRatio; }
    /// Clamped to [−0.1, 1]; fills the slow-motion bar; below 0.1 slow motion goes off.
    void SetSlowmoRatio(float value);
    bool NitroButtonPressed() const override { return _nitroPressed; }
    /// A press with more than 0.1 of gauge starts nitro.
    void SetNitroButtonPressed(bool value) override;
    bool slowmoed() const override { return _slowmoed; }
    /// On (with gauge left): slow motion on the game clock and the camera's slow-motion
    /// view; off: the clock back to normal speed and the camera back to its view.
    void Setslowmoed(bool value) override;
    std::int32_t CarHealth() const override { return _carHealth; }
    /// Floored at 0; at 0 or less the run finishes.
    void SetCarHealth(std::int32_t value) override;
    std::int32_t CoinsCollected() const override { return coinsForSession; }
    /// Stores and refreshes the in-race coin label.
    void SetCoinsCollected(std::int32_t value);
    std::int32_t nearMissCount() const override { return _nearMissCount; }
    void SetnearMissCount(std::int32_t value) { _nearMissCount = value; }
    float CollisionProtectionTime() const override { return collisionProtectTime; }
    std::int32_t CheckpointCounter() const { return checkpointCounter; }
    /// GameCore's mode for the run.
    GameMode RunMode() const override;
    /// GameCore's scale of the cars.
    float CurrScaleValue() const override;

    // --- operations ---
    void ChangeState(GameplayStates newState) override;
    /// Loads the world GameCore selects unless it is loaded already (preload: the world is
    /// in the scene already and the menus' car is made from car1).
    void LoadNewLevel(bool preload);
    void ReactivatePlayer();
    void ResetRunParameter();
    void CreatePlayerCarByRef(engine::SceneObject* selectedCar);
    void StartReadyGoSequence();
    void OnInitGameplayTime() override;
    void OnResetGameplayTime();
    void OnUpdateGameplayTime(bool justStarted);
    void FinishGame();
    void RessurectingPlayerNow(float extraTime) override;
    void NitroEndCloseToGameOver() override;
    void ActivateNitroBooster();
    void ExtendGameplay();
    void EndExtendGameplay() override;
    bool IsInWrongDirection(std::int32_t currentLane) const override;
    void UpdateNearMiss(std::int32_t value) override { _nearMissCount += value; }
    void BackToDefaultCar() override;
    void OnChangeCarEvent(const engine::Vector3& fakeCarPosition);
    void ChangePlayerCar(engine::SceneObject& newCar, const engine::Vector3& fakeCarPosition);
    void ResetEnvironment();
    void ResumeGameplay() override;
    engine::SceneObject* RaceCamera() const override;
    /// Switches the run starter off and on again: a new run in the same mode and world.
    void RestartRun() override;
    /// Resumes nitro on a car swapped in while it was on, if the control is still held and
    /// the gauge is not empty (message "ActivateNitro").
    void ActivateNitro() override;
    /// The in-race display's wrong-lane sign.
    void ShowWrongLaneSign(bool show) override;
    /// Leaves the run for the menus: the state goes to Offgame, the clock stops and the
    /// level is reset with the car hidden.
    void QuitGame() override;
    void RefillHealth() { SetCarHealth(MAX_HEALTH); }
    void replayy();
    void RaceStarted();

    // --- message handlers ---
    void OnGameover();
    void OnBonusCollected(const BonusActivity::BonusData& bonData);

    // --- what the traffic asks (RaceSession) ---
    engine::SceneObject* PlayerCar() const override;
    float BetDistanceKm() const override;
    std::int32_t DifficultyValue() const override;
    void ShowHideOnTimerSheet(bool isPostive, bool show) override;

    /// The in-race display when it is showing, else null.
    InGameUIPage* ActiveInGamePage() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void SwitchToStart();
    void SwitchToGameOver();
    void SwitchToOffgame();
    void BroadcastToLevel(engine::MessageId message);
    /// Puts the online race's rival on the road, dressed as the lobby's opponent.
    void PlaceRival(SpawnManager& spawner);
    /// The rival on the road, if any.
    RivalCar* ActiveRival() const;
    /// Takes the rival on the road, if any, back to the pool.
    void ReturnRival();
    void ApplyTimerReset();
    void InitializeGameplay();
    bool IsTemplate(const engine::SceneObject* object) const;
    engine::Routine LoadEnvironment(bool preload);
    engine::Routine OnReadyEnded();
    TimeSource& Clock() const;

    // --- run state ---
    engine::Ref<engine::SceneObject> EnvironmentSceneGo;
    GameplayStates gameState = GameplayStates::Start;
    engine::Ref<PlayerMovement> _player;
    float freezeGameplayTimeTimer = -1.0f;
    bool wasGamePlayStarted = true;
    std::int32_t checkpointCounter = 0;
    bool endingTimePlayed = false;
    std::int32_t coinsForSession = 0;
    engine::Ref<engine::SceneObject> carSelectedRef;
    std::int32_t envLoadedId = -1;
    bool _canRessurect = false;
    std::int32_t resurrectCount = 0;
    bool _gamePlayStarted = false;
    /// Set by FinishGame, cleared by RaceStarted and RessurectingPlayerNow.
    bool gameFinished = false;

    float _nitroRatio = -1.0f;
    float _slowmoRatio = -1.0f;
    std::int32_t _nearMissCount = 0;
    std::int32_t _carHealth = 2;
    float _gamePlayTime = 100.0f;
    bool _nitroPressed = false;
    bool _slowmoed = false;
};

} // namespace game
