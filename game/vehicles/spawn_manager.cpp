#include "game/vehicles/spawn_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/vehicles/bonus_activity.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/opponent_movement.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/rival_car.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
const engine::MessageId kOnReset("OnReset");
const engine::MessageId kResetBonus("ResetBonus");
const engine::MessageId kResetSheet("ResetSheet");
const engine::MessageId kOnPauseChangeLaneUpdate("OnPauseChangeLaneUpdate");

constexpr float kMetresPerKm = 1000.0f;
/// The best priority a class can beat.
constexpr std::int32_t kNoPriority = 999;
/// Traffic further behind the player than this is removed, m.
constexpr float kTrafficBehind = 8.0f;
/// Anything higher than this has been thrown off the road, m.
constexpr float kThrownHeight = 10.0f;
/// What the player never reached is removed this far ahead, once the run is under way.
constexpr float kFarAhead = 250.0f;
constexpr float kRunUnderWay = 200.0f;
constexpr float kScanInterval = 0.01f;
constexpr float kRivalBehind = 10.0f;
/// Room reserved for spawned objects, so that spawning in play does not allocate.
constexpr std::size_t kReservedSpawns = 128;
} // namespace

void SpawnManager::Describe(engine::TypeBuilder& b) {
    b.Field<&SpawnManager::player>("player");
    b.Field<&SpawnManager::checkpointDistance>("checkpointDistance");
    b.Field<&SpawnManager::objectDistanceForRemoving>("objectDistanceForRemoving");
    b.Field<&SpawnManager::objectsToSpawn>("objectsToSpawn");
    b.Field<&SpawnManager::roadSheetSpawn>("roadSheetSpawn");
    b.Field<&SpawnManager::carsEvaluatedPerFrame>("carsEvaluatedPerFrame");
    b.Message<&SpawnManager::OnStartGame>("OnStartGame");
    b.Message<&SpawnManager::OnGameover>("OnGameover");
    b.Message<&SpawnManager::OnChangePlayerCar>("OnChangePlayerCar");
    b.Message<&SpawnManager::PlayerIsResurrected>("PlayerIsResurrected");
}

// --- set-up ---

void SpawnManager::OnCreate() {
    opponents.clear();
    opponents.reserve(kReservedSpawns);
    wantToSpawn.clear();
    // Every class can be due in one step, plus one deferred.
    wantToSpawn.reserve(objectsToSpawn.size() + 2);
    objectsToSpawn.reserve(objectsToSpawn.size() + 1);
    freeLanes.fill(-1.0f);
    UpdateTrafficDataByPlayerLevel();
}

void SpawnManager::OnDestroy() {
    // The cars and coins still listed outlive the lists: their links must not point here.
    __opponents.Clear();
    __bonuses.Clear();
}

RaceSession* SpawnManager::Session() const {
    return GetEngine().GetService<RaceSession>();
}

float SpawnManager::CurrDist_KM() const {
    const RaceSession* session = Session();
    return session ? session->BetDistanceKm() : 0.0f;
}

float SpawnManager::Hardness() const {
    const RaceSession* session = Session();
    if (!session)
        return 1.0f;
    return std::clamp(static_cast<float>(session->DifficultyValue()) / kHardestDifficulty, 0.0f,
                      1.0f);
}

void SpawnManager::UpdateTrafficDataByPlayerLevel() {
    const RaceSession* session = Session();
    const GameMode mode = session ? session->RunMode() : GameMode::Single;
    for (SpawnableObjectClass& c : objectsToSpawn) {
        if (c.type == ObjectType::Checkpoint) {
            const float km = mode == GameMode::Multi ? CurrDist_KM() : 0.0f;
            if (mode == GameMode::Multi)
                engine::log::Info("Current Distance in KM {}", km);
            if (km > 0.0f) {
                // The bet is in kilometres; the road counts metres.
                c.SetAllDistances(km * kMetresPerKm);
            } else {
                // Also a race whose bet names no distance: a checkpoint every metre would
                // end it at once.
                c.SetAllDistances(static_cast<float>(checkpointDistance));
            }
            c.Reset();
        }
    }
    BackUpTrafficValues();
}

void SpawnManager::BackUpTrafficValues() {
    vehicleTrafficIndex = -1;
    for (std::size_t i = 0; i < objectsToSpawn.size(); ++i) {
        const SpawnableObjectClass& c = objectsToSpawn[i];
        if (c.type != ObjectType::TrafficVehicle)
            continue;
        vehicleTrafficIndex = static_cast<int>(i);
        backupTrafficValues = {c.startMinSpawnDistance, c.startMaxSpawnDistance,
                               c.endMinSpawnDistance, c.endMaxSpawnDistance};
        return;
    }
}

void SpawnManager::RestoreTrafficValues() {
    if (vehicleTrafficIndex < 0 || vehicleTrafficIndex >= static_cast<int>(objectsToSpawn.size()))
        return;
    SpawnableObjectClass& c = objectsToSpawn[static_cast<std::size_t>(vehicleTrafficIndex)];
    c.startMinSpawnDistance = backupTrafficValues[0];
    c.startMaxSpawnDistance = backupTrafficValues[1];
    c.endMinSpawnDistance = backupTrafficValues[2];
    c.endMaxSpawnDistance = backupTrafficValues[3];
}

void SpawnManager::ClearSchedules() {
    for (SpawnableObjectClass& c : objectsToSpawn)
        c.Reset();
    // The pending choices name classes by index, and the list may just have changed.
    wantToSpawn.clear();
    spawnDelayed = -1;
}

void SpawnManager::UpdateRoadSheetClass(GameMode mode) {
    const auto isSheet = [](const SpawnableObjectClass& c) {
        return c.type == ObjectType::RoadTimerSheet;
    };
    const bool listed = std::any_of(objectsToSpawn.begin(), objectsToSpawn.end(), isSheet);
    if (mode == GameMode::TimeTrial) {
        if (!listed)
            objectsToSpawn.push_back(roadSheetSpawn);
    } else if (listed) {
        objectsToSpawn.erase(std::remove_if(objectsToSpawn.begin(), objectsToSpawn.end(), isSheet),
                             objectsToSpawn.end());
    }
}

void SpawnManager::OnStartGame() {
    started = true;
    lastPositionSpawn = kStartSpawnPosition;
    lastOpponentSpawn = nullptr;
    const RaceSession* session = Session();
    UpdateRoadSheetClass(session ? session->RunMode() : GameMode::Single);
    // The traffic class may have moved with the list (or the list been set since the last
    // backup): its backup follows it.
    BackUpTrafficValues();
    ClearSchedules();
    freeLanes.fill(-1.0f);
    RestoreTrafficValues();
}

void SpawnManager::RaceStarted() {
    UpdateTrafficDataByPlayerLevel();
    lastOpponentSpawn = nullptr;
    lastPositionSpawn = kStartSpawnPosition;
    RestoreTrafficValues();
    for (SpawnableObjectClass& c : objectsToSpawn)
        if (c.type == ObjectType::TrafficVehicle || c.type == ObjectType::BonusCoin)
            c.Reset();
}

void SpawnManager::OnGameover() {
    started = false;
    DestroyAllObjects();
}

void SpawnManager::OnChangePlayerCar() {
    engine::SceneObject* car = nullptr;
    if (const RaceSession* session = Session())
        car = session->PlayerCar();
    if (!car)
        car = GetEngine().FindWithTag("Player");
    player = car ? car->FindComponent<PlayerMovement>() : nullptr;
}

bool SpawnManager::PlayerPosition(engine::Vector3& out) const {
    const PlayerMovement* car = player.Get();
    if (!car)
        return false;
    out = car->Object().GetTransform().Position();
    return true;
}

void SpawnManager::ForceSpawn() {
    engine::Vector3 at;
    if (PlayerPosition(at))
        lastPositionSpawn = at.z;
}

// --- the physics step ---

void SpawnManager::OnPhysicsStep() {
    // A step may return its own car or coin to the pool, which unlinks it: ForEach has
    // read the next element already.
    __opponents.ForEach([](OpponentMovement* car) { car->MyFixedUpdate(); });
    __bonuses.ForEach([](BonusActivity* coin) { coin->MyFixedUpdate(); });

    if (!player)
        OnChangePlayerCar();
    engine::Vector3 at;
    if (!started || !PlayerPosition(at))
        return;
    const float z = at.z;
    Schedule(z);

    const bool spacing = SpacingAllows(z);
    int choice = -1;
    int checkpoint = -1;
    bool alwaysChosen = false;
    std::int32_t best = kNoPriority;
    for (int index : wantToSpawn) {
        const SpawnableObjectClass& c = objectsToSpawn[static_cast<std::size_t>(index)];
        if (c.type == ObjectType::Checkpoint) {
            checkpoint = index;
        } else if (c.alwaysSpawn) {
            if (spacing) {
                choice = index;
                alwaysChosen = true;
            } else {
                spawnDelayed = index;
            }
        } else if (spacing && !alwaysChosen && c.priority < best) {
            choice = index;
            best = c.priority;
        }
    }
    // A deferred always-spawn class holds back everything else of this step. The spacing
    // rule is the same for every class of a step, so it defers every always-spawn class
    // that is due: all of them wait for the next step, none loses its turn.
    const bool deferred = spawnDelayed >= 0;
    if (choice >= 0 && !deferred) {
        const SpawnableObjectClass& c = objectsToSpawn[static_cast<std::size_t>(choice)];
        OpponentMovement* spawned =
            c.type == ObjectType::BonusCoin
                ? SpawnObject(c, kCoinRowLength, kCoinRowSpacing, -1, engine::Vector3::Zero())
                : SpawnObject(c, 1, 0.0f, -1, engine::Vector3::Zero());
        lastPositionSpawn = z;
        lastOpponentSpawn = spawned;
    }
    if (checkpoint >= 0)
        SpawnObject(objectsToSpawn[static_cast<std::size_t>(checkpoint)], 1, 0.0f, -1,
                    engine::Vector3::Zero());
    const auto waits = [&](int index) {
        const SpawnableObjectClass& c = objectsToSpawn[static_cast<std::size_t>(index)];
        return deferred && c.alwaysSpawn && c.type != ObjectType::Checkpoint;
    };
    wantToSpawn.erase(std::remove_if(wantToSpawn.begin(), wantToSpawn.end(),
                                     [&](int index) { return !waits(index); }),
                      wantToSpawn.end());
    spawnDelayed = -1;
}

void SpawnManager::Schedule(float z) {
    // Gaps are read only when a class is scheduled or falls due, not every step.
    float hardness = -1.0f;
    for (std::size_t i = 0; i < objectsToSpawn.size(); ++i) {
        SpawnableObjectClass& c = objectsToSpawn[i];
        const bool unscheduled = c.newObjectDistance == SpawnableObjectClass::kNotScheduled;
        if (!unscheduled && z < c.newObjectDistance)
            continue;
        if (hardness < 0.0f)
            hardness = Hardness();
        // A class of no gap would fall due every step.
        const float gap = std::max(c.Gap(hardness), 1.0f);
        if (unscheduled) {
            if (c.type == ObjectType::Checkpoint) {
                // Spawned 200 m ahead when due, the checkpoint lies `gap` beyond this point.
                c.newObjectDistance = z + gap - kSpawnAhead;
                nextCheckpointPosition = c.newObjectDistance;
            } else {
                // An absolute road position: schedules restart near z = 0 with each run.
                c.newObjectDistance = gap - 1.0f;
            }
        } else {
            // A deferred class that falls due again is already waiting.
            if (std::find(wantToSpawn.begin(), wantToSpawn.end(), static_cast<int>(i)) ==
                wantToSpawn.end())
                wantToSpawn.push_back(static_cast<int>(i));
            c.newObjectDistance += gap;
            if (c.type == ObjectType::Checkpoint)
                nextCheckpointPosition = c.newObjectDistance;
        }
    }
}

bool SpawnManager::SpacingAllows(float z) const {
    if (z - lastPositionSpawn <= kMinSpawnSpacing)
        return false;
    const OpponentMovement* last = lastOpponentSpawn.Get();
    // A car back in the pool has left the road: it holds nothing up.
    if (!last || !last->Object().ActiveInHierarchy())
        return true;
    return last->Object().GetTransform().Position().z - z < kLastCarAheadLimit;
}

// --- spawning ---

OpponentMovement* SpawnManager::SpawnObject(const SpawnableObjectClass& currObj, int quantity,
                                            float distanceBetween, int forceLane,
                                            const engine::Vector3& positionOffset) {
    const ObjectType kind = currObj.type;
    if (forceLane < 0)
        forceLane = ChooseFreeLane(false);
    engine::Vector3 at;
    const float z = PlayerPosition(at) ? at.z : 0.0f;
    ObjectsPool* pool = ObjectsPool::Instance();
    OpponentMovement* last = nullptr;
    for (int i = 0; i < quantity; ++i) {
        engine::SceneObject* object = pool->RequestObject(kind);
        last = nullptr;
        if (!object)
            continue; // the pool said which set-up is missing
        float ahead = z + kSpawnAhead + static_cast<float>(i) * distanceBetween;
        if (kind == ObjectType::BonusCoin)
            ahead += kCoinExtraAhead;
        object->GetTransform().SetPositionAndRotation(positionOffset + engine::Vector3{0, 0, ahead},
                                                      engine::Quaternion::Identity());
        SpawnableObjectType* mark = object->FindComponent<SpawnableObjectType>();
        if (!mark)
            mark = &object->AddComponent<SpawnableObjectType>();
        mark->type = kind;
        if (kind != ObjectType::Checkpoint)
            if (OpponentMovement* car = object->FindComponent<OpponentMovement>()) {
                car->SetCurrentLane(forceLane);
                object->Send(kOnReset);
                last = car;
            }
        if (kind == ObjectType::BonusCoin) {
            freeLanes[static_cast<std::size_t>(forceLane)] = kCoinLaneHold;
            object->Send(kResetBonus, forceLane);
        } else if (kind == ObjectType::RoadTimerSheet) {
            object->Send(kResetSheet, forceLane);
        }
        if (!Listed(opponents, *object))
            opponents.emplace_back(object);
    }
    return last;
}

void SpawnManager::SpawnTrafficRandomly(float startDistance, int quantity, float distanceBetween) {
    const SpawnableObjectClass traffic(ObjectType::TrafficVehicle, 0, 0, 0, 0, 0);
    for (int i = 0; i < quantity; ++i)
        SpawnObject(traffic, 1, 0.0f, -1,
                    {0.0f, 0.0f, startDistance + static_cast<float>(i) * distanceBetween});
}

int SpawnManager::ChooseFreeLane(bool isRival) {
    int avoid = -1;
    if (isRival)
        if (const PlayerMovement* car = player.Get())
            avoid = LaneLayout::TrafficLaneOf(car->currentLane);
    // One draw among the free lanes gives each the same chance as drawing until one is
    // free, and always ends.
    std::array<int, kSpawnLanes> candidates{};
    int count = 0;
    for (int lane = 0; lane < kSpawnLanes; ++lane)
        if (lane != avoid && freeLanes[static_cast<std::size_t>(lane)] < 0.0f)
            candidates[static_cast<std::size_t>(count++)] = lane;
    if (count > 0)
        return candidates[static_cast<std::size_t>(GetEngine().Rng().Range(0, count))];
    // Every lane is taken: the one that frees soonest.
    int soonest = -1;
    for (int lane = 0; lane < kSpawnLanes; ++lane)
        if (lane != avoid && (soonest < 0 || freeLanes[static_cast<std::size_t>(lane)] <
                                                 freeLanes[static_cast<std::size_t>(soonest)]))
            soonest = lane;
    return soonest;
}

void SpawnManager::OnPauseChangeLaneUpdate() {
    for (std::size_t i = opponents.size(); i-- > 0;) {
        engine::SceneObject* object = opponents[i].Get();
        if (object && TypeOf(*object) == ObjectType::TrafficVehicle)
            object->Send(kOnPauseChangeLaneUpdate, engine::Receiver::Optional);
    }
}

engine::SceneObject* SpawnManager::ActivateMulCar(engine::SceneObject* chosenCar,
                                                  const engine::AssetRef<engine::Sprite>& sp) {
    engine::SceneObject* rival = ObjectsPool::Instance()->RequestObject(ObjectType::MultModeCar);
    if (!rival)
        return nullptr;
    engine::Vector3 at;
    const float z = PlayerPosition(at) ? at.z : 0.0f;
    rival->GetTransform().SetPositionAndRotation({0.0f, 0.0f, z - kRivalBehind},
                                                 engine::Quaternion::Identity());
    SpawnableObjectType* mark = rival->FindComponent<SpawnableObjectType>();
    if (!mark)
        mark = &rival->AddComponent<SpawnableObjectType>();
    mark->type = ObjectType::MultModeCar;
    // Checkpoints and the end of a race know the rival by this tag.
    rival->SetTag("RivalCar");
    RivalCar* car = rival->FindComponent<RivalCar>();
    if (!car) {
        engine::log::Error("SpawnManager: the rival car \"{}\" has no RivalCar", rival->Path());
        return rival;
    }
    car->SetupCar(chosenCar, ChooseFreeLane(true), sp);
    // Into its lane at the player's pace.
    car->OnReset();
    return rival;
}

// --- removal ---

ObjectType SpawnManager::TypeOf(const engine::SceneObject& object) const {
    const SpawnableObjectType* mark = object.FindComponent<SpawnableObjectType>();
    return mark ? mark->type : ObjectType::TrafficVehicle;
}

bool SpawnManager::Listed(const std::vector<engine::Ref<engine::SceneObject>>& list,
                          const engine::SceneObject& object) {
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<engine::SceneObject>& r) {
        return r.Get() == &object;
    });
}

void SpawnManager::Forget(const engine::SceneObject& object) {
    for (std::size_t i = 0; i < opponents.size(); ++i)
        if (opponents[i].Get() == &object) {
            opponents.erase(opponents.begin() + static_cast<std::ptrdiff_t>(i));
            if (carCounter > static_cast<int>(i))
                --carCounter;
            return;
        }
}

void SpawnManager::ReturnEntry(std::size_t index) {
    engine::SceneObject* object = opponents[index].Get();
    opponents.erase(opponents.begin() + static_cast<std::ptrdiff_t>(index));
    // An entry whose object went back by itself or is gone has nothing left to return.
    if (!object || !object->ActiveInHierarchy())
        return;
    ObjectsPool* pool = ObjectsPool::Instance();
    pool->NotifyDestroyingExplosion(object);
    pool->NotifyDestroyingParent(*object, TypeOf(*object));
}

bool SpawnManager::ShouldRemove(engine::SceneObject& object, float playerZ) const {
    if (!object.ActiveInHierarchy())
        return true;
    const engine::Vector3 p = object.GetTransform().Position();
    if (TypeOf(object) == ObjectType::TrafficVehicle) {
        if (p.z < playerZ - kTrafficBehind || p.y > kThrownHeight)
            return true;
        const OpponentMovement* car = object.FindComponent<OpponentMovement>();
        const PlayerMovement* me = player.Get();
        return car && me && car->MinDistanceFromFromPlayer() > 0.0f &&
               me->distance > kRunUnderWay && std::fabs(p.z - playerZ) >= kFarAhead;
    }
    // Objects without a body (the road timer sheets) remove themselves.
    if (!object.FindComponent<engine::RigidBody>())
        return false;
    if (p.z < playerZ - static_cast<float>(objectDistanceForRemoving) || p.y > kThrownHeight)
        return true;
    // A coin that runs away from a slow car is out of reach: without this a long slow
    // stretch would pile coins up ahead until the pool grew.
    const PlayerMovement* me = player.Get();
    return me && me->distance > kRunUnderWay && p.z - playerZ >= kFarAhead;
}

void SpawnManager::RemovalScan() {
    engine::Vector3 at;
    if (!PlayerPosition(at) || opponents.empty()) {
        carCounter = 0;
        return;
    }
    // Round the list: a scan that reaches the end carries on from the start, and a removed
    // entry's successor takes its index, so every entry is looked at in turn.
    const int budget = std::min(carsEvaluatedPerFrame, static_cast<int>(opponents.size()));
    std::size_t index = static_cast<std::size_t>(carCounter) % opponents.size();
    for (int looked = 0; looked < budget && !opponents.empty(); ++looked) {
        if (index >= opponents.size())
            index = 0;
        engine::SceneObject* object = opponents[index].Get();
        if (!object || ShouldRemove(*object, at.z))
            ReturnEntry(index);
        else
            ++index;
    }
    carCounter = opponents.empty() ? 0 : static_cast<int>(index % opponents.size());
}

void SpawnManager::OnFrame() {
    const float dt = TimeManager::Instance()->MasterSource().DeltaTime();
    updateTimer -= dt;
    if (updateTimer < 0.0f) {
        updateTimer = kScanInterval;
        RemovalScan();
    }
    for (float& lane : freeLanes)
        if (lane >= 0.0f)
            lane -= dt;
}

void SpawnManager::DestroyAllObjects() {
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->NotifyDestroyingExplosion(nullptr);
    while (!opponents.empty())
        ReturnEntry(opponents.size() - 1);
    carCounter = 0;
}

void SpawnManager::PlayerIsResurrected() {
    lastPositionSpawn += kResurrectionClearance;
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->NotifyDestroyingExplosion(nullptr);
    for (std::size_t i = opponents.size(); i-- > 0;) {
        const engine::SceneObject* object = opponents[i].Get();
        const ObjectType kind = object ? TypeOf(*object) : ObjectType::TrafficVehicle;
        if (kind != ObjectType::Checkpoint && kind != ObjectType::BonusCoin)
            ReturnEntry(i);
    }
    carCounter = 0;
}

} // namespace game
