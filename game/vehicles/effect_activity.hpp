#pragma once
// The pooled effect player: smoke, sparks, the coin burst and the collision flash.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "game/vehicles/objects_pool.hpp"

namespace engine {
class ParticleSystem;
}

namespace game {

/// Places itself where the pool sends it, plays its particles and goes back to the pool
/// (under `effectType`) when they are done. The waits run on the engine's scaled time. An
/// effect that cannot play, because the object it is attached to is switched off, goes
/// back at once; one switched off while playing goes back on the pool's next frame.
class EffectActivity : public engine::Behaviour {
public:
    /// Where an effect plays: at `spawnTransform`'s position moved by `spawnOffset` (world
    /// axes), turned as it is, and attached to it when `shouldParentToTransform`.
    struct EffectSpawnParameters {
        engine::Ref<engine::SceneObject> spawnTransform;
        engine::Vector3 spawnOffset{};
        engine::Vector3 spawnPoint{};
        bool shouldParentToTransform = false;

        engine::Vector3 SpawnPoint() const { return spawnPoint; }
        bool ParentToTransform() const { return shouldParentToTransform; }

        static void Describe(engine::TypeBuilder& b);
    };

    /// How long an effect without particles stays before it goes back.
    static constexpr float kPlainEffectTime = 2.0f;
    /// Extra time after the particles' duration, so the last ones fade out.
    static constexpr float kFadeTime = 0.5f;

    ObjectType effectType = ObjectType::Smoke;
    engine::Ref<engine::ParticleSystem> pSys;

    void Spawn(const EffectSpawnParameters& spawn);
    void SpawnInPoint(const engine::Vector3& spawnPoint);
    /// The run is over: back to the pool at once.
    void OnGameover();

    /// Playing, with its return to the pool still to come.
    bool Playing() const { return playing_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    void Play();
    engine::Routine ReturnWhenDone(float wait);
    void StopParticles();
    void GoBack();
    bool playing_ = false;
};

} // namespace game
