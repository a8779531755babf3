#pragma once
// The traffic spawner: traffic, coin rows, checkpoints and road timer sheets ahead of the
// player, taken away again behind.

#include "engine/core/asset.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "game/core/game_mode.hpp"
#include "game/core/list_g.hpp"
#include "game/core/singleton.hpp"
#include "game/vehicles/spawnable_object.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

class BonusActivity;
class OpponentMovement;
class PlayerMovement;
class RaceSession;

/// Fills the road ahead of the player from a short list of spawn classes and recycles
/// what falls behind. Every physics step it runs the registered traffic cars and coins,
/// works out which classes are due at the player's distance, spawns at most one of them
/// 200 m ahead in a free lane (and a due checkpoint besides); every frame a removal scan
/// looks at a few spawned objects and returns those left behind to the pool.
///
/// Spacing rule: nothing is spawned within 15 m of road of the last spawn, nor while the
/// last traffic car spawned is still 195 m or more ahead of the player.
///
/// Messages answered: "OnStartGame", "OnGameover", "PlayerIsResurrected",
/// "OnChangePlayerCar". Sent: "OnReset" to traffic cars, "ResetBonus" (lane) to coins,
/// "ResetSheet" (lane) to road timer sheets, "OnPauseChangeLaneUpdate" to traffic cars.
class SpawnManager : public Singleton<SpawnManager> {
public:
    static constexpr float kSpawnAhead = 200.0f;
    /// Coins go this much further ahead than other objects.
    static constexpr float kCoinExtraAhead = 5.0f;
    static constexpr int kCoinRowLength = 5;
    static constexpr float kCoinRowSpacing = 5.0f;
    /// A coin row takes its lane for this many seconds of game time.
    static constexpr float kCoinLaneHold = 2.0f;
    static constexpr float kMinSpawnSpacing = 15.0f;
    static constexpr float kLastCarAheadLimit = 195.0f;
    /// Where spacing counts from at the start of a run, and how far a resurrection moves it.
    static constexpr float kStartSpawnPosition = 80.0f;
    static constexpr float kResurrectionClearance = 80.0f;
    /// The road's hardest difficulty value: the spawn gaps reach their end minima there.
    static constexpr float kHardestDifficulty = 100.0f;
    /// Lanes a spawn may use: the fifth (index 4) only ever gets traffic by a lane change.
    static constexpr int kSpawnLanes = 4;

    // --- set in the scene ---
    engine::Ref<PlayerMovement> player;
    /// Checkpoint spacing outside the online mode, m.
    std::int32_t checkpointDistance = 100000;
    /// How far behind the player an object other than traffic is removed, m.
    std::int32_t objectDistanceForRemoving = 30;
    std::vector<SpawnableObjectClass> objectsToSpawn;
    /// The road timer sheet class, in the list only in the time trial.
    SpawnableObjectClass roadSheetSpawn{ObjectType::RoadTimerSheet, 0, 0, 0, 0, 0};
    /// Objects looked at per removal scan.
    int carsEvaluatedPerFrame = 4;

    // --- run state ---
    /// Everything spawned and not yet returned, in spawn order.
    std::vector<engine::Ref<engine::SceneObject>> opponents;
    /// An always-spawn class (index into objectsToSpawn) deferred to the next step; −1 none.
    int spawnDelayed = -1;
    /// Classes (indices into objectsToSpawn) due in this step.
    std::vector<int> wantToSpawn;
    /// Per traffic lane: seconds left during which the lane counts as taken (free below 0).
    std::array<float, 5> freeLanes{-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    bool started = false;
    /// The player's z at the last spawn of a chosen class.
    float lastPositionSpawn = kStartSpawnPosition;
    engine::Ref<OpponentMovement> lastOpponentSpawn;
    float nextCheckpointPosition = -1.0f;
    int vehicleTrafficIndex = -1;
    std::array<float, 4> backupTrafficValues{};
    /// Active traffic cars and coins, for their physics steps.
    ListG<OpponentMovement> __opponents;
    ListG<BonusActivity> __bonuses;
    float updateTimer = 0.1f;
    /// Where the next removal scan starts in `opponents`.
    int carCounter = 0;

    /// The list a stepped component of this kind belongs to.
    ListG<OpponentMovement>& ListOf(const OpponentMovement*) { return __opponents; }
    ListG<BonusActivity>& ListOf(const BonusActivity*) { return __bonuses; }

    const std::vector<engine::Ref<engine::SceneObject>>& ActiveOpponents() const {
        return opponents;
    }
    float NextCheckpointPosition() const { return nextCheckpointPosition; }
    /// The length of the chosen online bet, km (0 with no session or no such bet).
    float CurrDist_KM() const;

    // --- operations ---
    /// Resets the schedules when racing starts.
    void RaceStarted();
    /// An initial line of `quantity` traffic cars, `distanceBetween` metres apart, the first
    /// `startDistance` metres beyond the spawn point.
    void SpawnTrafficRandomly(float startDistance, int quantity, float distanceBetween);
    /// Places `quantity` objects of `currObj`'s kind `distanceBetween` metres apart, 200 m
    /// ahead of the player (plus `positionOffset`), in lane `forceLane` (a free one when
    /// negative). Returns the last one's traffic car, or null.
    OpponentMovement* SpawnObject(const SpawnableObjectClass& currObj, int quantity,
                                  float distanceBetween, int forceLane,
                                  const engine::Vector3& positionOffset);
    /// A free traffic lane among 0 to 3 (for the rival, also not the player's lane); when
    /// every one is taken, the one that frees soonest.
    int ChooseFreeLane(bool isRival);
    bool LaneIsFree(int) const { return true; }
    /// Tells every spawned traffic car, last spawned first, to drop a lane change it has
    /// not chosen yet.
    void OnPauseChangeLaneUpdate();
    /// Places the online rival 10 m behind the player in a free lane away from it, set up
    /// with the opponent's car model `chosenCar` (none: the rival's own car) and avatar
    /// `sp`. Returns the rival's object, or null when the pool has no rival car.
    engine::SceneObject* ActivateMulCar(engine::SceneObject* chosenCar,
                                        const engine::AssetRef<engine::Sprite>& sp);
    /// Returns everything spawned to the pool.
    void DestroyAllObjects();
    /// The spacing counts from the player's present position.
    void ForceSpawn();
    /// Forgets `object`, which went back to the pool by itself (a coin collected, a sheet
    /// passed, a car off the road), so that no stale entry can later return it while it is
    /// in use again.
    void Forget(const engine::SceneObject& object);
    /// The class setup: checkpoint spacing by mode, and the traffic class's backup.
    void UpdateTrafficDataByPlayerLevel();

    // --- messages ---
    void OnStartGame();
    void OnGameover();
    /// The road ahead is cleared of traffic; coins and checkpoints stay.
    void PlayerIsResurrected();
    /// `player` = the run's car.
    void OnChangePlayerCar();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    RaceSession* Session() const;
    /// The player's car position; false without a car.
    bool PlayerPosition(engine::Vector3& out) const;
    /// 0 at the start of a run, 1 on the hardest road (1 without a session).
    float Hardness() const;
    void Schedule(float z);
    bool SpacingAllows(float z) const;
    /// Finds the traffic class and keeps its four distances as they are now.
    void BackUpTrafficValues();
    void RestoreTrafficValues();
    void ClearSchedules();
    /// The road timer sheet class is in the list exactly in the time trial.
    void UpdateRoadSheetClass(GameMode mode);
    /// Looks at the next few spawned objects and returns those left behind.
    void RemovalScan();
    bool ShouldRemove(engine::SceneObject& object, float playerZ) const;
    /// Returns the entry at `index` to the pool and takes it out of the list.
    void ReturnEntry(std::size_t index);
    ObjectType TypeOf(const engine::SceneObject& object) const;
    static bool Listed(const std::vector<engine::Ref<engine::SceneObject>>& list,
                       const engine::SceneObject& object);
};

} // namespace game
