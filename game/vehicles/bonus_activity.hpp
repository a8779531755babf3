#pragma once
// A coin on the road.

#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/spawner_stepped.hpp"

#include <cstdint>

namespace engine {
class Collider;
class RigidBody;
} // namespace engine

namespace game {

class PlayerMovement;
class SpawnableObjectType;

/// A coin: it runs ahead of the player at its own speed, brakes with the player's car
/// when the car stops (settling 80 km/h below the car's speed, at rest below that), takes
/// up its own speed again once the car is faster, and may bob up and down. The player's
/// car collects it by touching it: a coin burst plays on the car, "OnBonusCollected" goes
/// to the level root's tree, and a pooled coin goes back to the pool.
///
/// While enabled it is an element of the spawner's coin list, which runs its physics step
/// (MyFixedUpdate). Messages: "ResetBonus" (lane), "OnChangePlayerCar".
class BonusActivity : public SpawnerStepped<BonusActivity> {
public:
    /// What "OnBonusCollected" carries.
    struct BonusData {
        ObjectType type = ObjectType::BonusCoin;
        std::int32_t coinsToGain = 0;
    };

    static constexpr float kKmhToMs = 0.2777778f;
    /// While braking, the coin settles this far below the car's speed (80 km/h), m/s.
    static constexpr float kBrakeBelowCar = 22.222223f;
    static constexpr float kBrakeRate = 80.0f;
    /// Where the burst plays: this far ahead of the car's origin, and a metre up.
    static constexpr float kBurstAhead = 1.7f;

    // --- set in the scene ---
    /// Placed in the scene rather than taken from the pool: it is not returned.
    bool nonPoolObject = false;
    /// The coin's own forward speed, km/h.
    float bonusSpeed = 125.0f;
    /// Bobbing frequency, radians per second; 0 = no bobbing.
    float verticalSpeed = 0.0f;
    std::int32_t coinsGiven = 1;
    /// Bobbing amplitude, m.
    float verticalDistance = 0.2f;

    // --- state ---
    engine::Ref<engine::SceneObject> playerRef;
    engine::Ref<engine::RigidBody> playerRb;
    engine::Ref<PlayerMovement> playerKinematics;
    /// Bobbing centre (local position when the coin started).
    engine::Vector3 startPosition{};
    /// Bobbing phase origin, master clock seconds.
    float startTime = 0.0f;
    bool activateSlowingDown = false;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<SpawnableObjectType> spawnObjType;

    /// x = the lane's position; the coin stops braking.
    void ResetBonus(std::int32_t lane);
    /// One physics step of the coin's motion, run by the spawner.
    void MyFixedUpdate();
    /// Finds the player's car, its body and its PlayerMovement again.
    void OnChangePlayerCar();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    ObjectType Kind() const;
};

} // namespace game
