#include "game/vehicles/autopilot.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_system.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/race_session.hpp"
#include "game/vehicles/driving_controls.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "game/vehicles/spawnable_object.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Where a traffic lane's middle player lane is: player lanes 3k, 3k+1, 3k+2 lie in
// traffic lane k.
std::int32_t MiddlePlayerLane(std::int32_t trafficLane) {
    return trafficLane * 3 + 1;
}

// Road works are groups tagged "Obstacle" of untagged cones and boards.
bool IsRoadWorks(const engine::SceneObject* object) {
    for (; object; object = object->GetTransform().Parent())
        if (object->CompareTag("Obstacle"))
            return true;
    return false;
}

// Where the car drives in traffic lane k: its middle player lane, which is not quite the
// traffic lane's middle on the outer lanes.
float DrivingX(std::int32_t trafficLane) {
    return LaneLayout::PlayerLaneX(MiddlePlayerLane(trafficLane));
}

std::int32_t NearestTrafficLane(float x) {
    std::int32_t best = 0;
    for (std::int32_t k = 1; k < LaneLayout::LANE_COUNT; ++k)
        if (std::abs(DrivingX(k) - x) < std::abs(DrivingX(best) - x))
            best = k;
    return best;
}

} // namespace

void Autopilot::OnPhysicsStep() {
    RaceSession* session = GetEngine().GetService<RaceSession>();
    PlayerMovement* car = session ? session->CurrentCar() : nullptr;
    const SpawnManager* spawner = GetEngine().FindComponent<SpawnManager>();
    if (!car || !spawner) {
        ReleaseControls();
        return;
    }
    // Our hands on the wheel, not the keyboard's.
    if (DrivingControls* controls = car->Object().FindComponent<DrivingControls>())
        controls->SetEnabled(false);
    Look(*car, *spawner);
    const std::int32_t current = NearestTrafficLane(car->Object().GetTransform().Position().x);
    target_ = Choose(current);
    Press(*car, current);

    const bool clear = target_ == current && car->isOnLane && lanes_[current].clear >= kNitroClear;
    if (clear != nitroHeld_) {
        nitroHeld_ = clear;
        session->SetNitroButtonPressed(clear);
    }
}

void Autopilot::Look(const PlayerMovement& car, const SpawnManager& spawner) {
    const engine::Vector3 at = car.Object().GetTransform().Position();
    // Far enough to see a clear stretch for nitro, even at top speed.
    const float look = std::max({kMinLook, kNitroClear, car.Speed() * kLookSeconds});
    for (LaneView& lane : lanes_)
        lane = LaneView{look, 0, false};
    for (const engine::Ref<engine::SceneObject>& ref : spawner.ActiveOpponents()) {
        const engine::SceneObject* object = ref.Get();
        if (!object || !object->ActiveInHierarchy())
            continue;
        const SpawnableObjectType* kind = object->FindComponent<SpawnableObjectType>();
        if (!kind)
            continue;
        const engine::Vector3 p = object->GetTransform().Position();
        const float dz = p.z - at.z;
        for (std::int32_t k = 0; k < LaneLayout::LANE_COUNT; ++k) {
            if (std::abs(p.x - DrivingX(k)) > kLaneHalfWidth)
                continue;
            LaneView& lane = lanes_[static_cast<std::size_t>(k)];
            if (kind->type == ObjectType::TrafficVehicle || kind->type == ObjectType::MultModeCar) {
                // A car a few metres behind to ahead of us blocks moving into its lane now;
                // one further ahead shortens how far that lane is clear.
                if (dz > -7.0f && dz < 9.0f)
                    lane.sideBlocked = true;
                if (dz > -3.0f)
                    lane.clear = std::min(lane.clear, std::max(0.0f, dz - 6.0f));
            } else if (kind->type == ObjectType::BonusCoin && dz > 8.0f && dz < look) {
                ++lane.coins;
            }
        }
    }
    LookForRoadWorks(at, look);
}

void Autopilot::LookForRoadWorks(const engine::Vector3& at, float look) {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    if (!physics)
        return;
    // Along each lane at the height of the cones, from a car length behind the car, down the
    // line the car would drive and a car's half width to either side (works on a bend stand across
    // two lanes): works beside the car block moving over, works ahead shorten the lane's clear
    // road.
    for (std::int32_t k = 0; k < LaneLayout::LANE_COUNT; ++k) {
        LaneView& lane = lanes_[static_cast<std::size_t>(k)];
        for (const float side : {-kCarHalfWidth, 0.0f, kCarHalfWidth}) {
            const engine::Vector3 origin{DrivingX(k) + side, at.y + kRoadWorksRayHeight,
                                         at.z - kSideLook};
            physics->RaycastAll(origin, engine::Vector3::Forward(), hits_, look + kSideLook);
            for (const engine::RaycastHit& hit : hits_) {
                if (!IsRoadWorks(hit.object))
                    continue;
                const float dz = hit.point.z - at.z;
                // Works level with the car block moving over; works a car length ahead
                // can still be passed on the way across to a clear lane.
                if (dz < kWorksBeside)
                    lane.sideBlocked = true;
                lane.clear = std::min(lane.clear, std::max(0.0f, dz - kStopMargin));
                break; // the nearest piece of works is the one that counts
            }
        }
    }
}

std::int32_t Autopilot::Choose(std::int32_t current) const {
    // Score each lane reachable without crossing a blocked one: clear road first, coins as
    // a bonus, a little against moving at all so that the car does not weave.
    auto score = [&](std::int32_t k) {
        const LaneView& lane = lanes_[static_cast<std::size_t>(k)];
        return lane.clear + 12.0f * static_cast<float>(std::min(lane.coins, 5)) -
               6.0f * static_cast<float>(std::abs(k - current));
    };
    std::int32_t best = current;
    float bestScore = score(current) + 10.0f; // staying put wins ties
    for (int dir = -1; dir <= 1; dir += 2)
        for (std::int32_t k = current + dir; k >= 0 && k < LaneLayout::LANE_COUNT; k += dir) {
            if (lanes_[static_cast<std::size_t>(k)].sideBlocked)
                break;
            if (const float s = score(k); s > bestScore) {
                bestScore = s;
                best = k;
            }
        }
    return best;
}

void Autopilot::Press(PlayerMovement& car, std::int32_t current) {
    const std::int32_t goal = MiddlePlayerLane(target_);
    car.inputRight = car.currentLane < goal;
    car.inputLeft = car.currentLane > goal;
    car.autoAcc = false;
    // Boxed in with a car close ahead: lift off and brake instead of ramming it.
    const bool boxed =
        target_ == current && lanes_[static_cast<std::size_t>(current)].clear < 12.0f;
    car.inputUp = !boxed;
    car.inputDown = boxed;
}

void Autopilot::ReleaseControls() {
    if (nitroHeld_)
        if (RaceSession* session = GetEngine().GetService<RaceSession>())
            session->SetNitroButtonPressed(false);
    nitroHeld_ = false;
}

void Autopilot::OnDisable() {
    ReleaseControls();
}

} // namespace game
