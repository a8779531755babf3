#include "game/vehicles/effect_activity.hpp"

#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/particle_system.hpp"

namespace game {

void EffectActivity::Describe(engine::TypeBuilder& b) {
    b.Field<&EffectActivity::effectType>("effectType");
    b.Field<&EffectActivity::pSys>("pSys");
    b.Message<&EffectActivity::Spawn>("Spawn");
    b.Message<&EffectActivity::SpawnInPoint>("SpawnInPoint");
    b.Message<&EffectActivity::OnGameover>("OnGameover");
}

void EffectActivity::EffectSpawnParameters::Describe(engine::TypeBuilder& b) {
    b.Field<&EffectSpawnParameters::spawnTransform>("spawnTransform");
    b.Field<&EffectSpawnParameters::spawnOffset>("spawnOffset");
    b.Field<&EffectSpawnParameters::spawnPoint>("spawnPoint");
    b.Field<&EffectSpawnParameters::shouldParentToTransform>("shouldParentToTransform");
}

void EffectActivity::OnCreate() {
    if (!pSys)
        pSys = Object().FindComponentBelow<engine::ParticleSystem>(true);
    StopParticles();
}

void EffectActivity::StopParticles() {
    if (engine::ParticleSystem* particles = pSys.Get())
        particles->Stop(true, true);
}

void EffectActivity::Spawn(const EffectSpawnParameters& spawn) {
    engine::SceneObject* at = spawn.spawnTransform.Get();
    engine::Transform& self = Object().GetTransform();
    if (at) {
        const engine::Transform& t = at->GetTransform();
        self.SetPositionAndRotation(t.Position() + spawn.spawnOffset, t.Rotation());
        if (spawn.shouldParentToTransform)
            self.SetParent(at);
    }
    if (!Object().ActiveInHierarchy())
        return;
    Play();
}

void EffectActivity::SpawnInPoint(const engine::Vector3& spawnPoint) {
    Object().GetTransform().SetPosition(spawnPoint);
    if (!Object().ActiveInHierarchy())
        return;
    Play();
}

void EffectActivity::Play() {
    engine::ParticleSystem* particles = pSys.Get();
    if (!particles) {
        StartRoutine(ReturnWhenDone(kPlainEffectTime));
        return;
    }
    particles->Clear(true);
    particles->Play(true);
    StartRoutine(ReturnWhenDone(particles->Duration() + kFadeTime));
}

engine::Routine EffectActivity::ReturnWhenDone(float wait) {
    co_await engine::WaitSeconds{wait};
    StopParticles();
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->EffectFinshed(Object());
}

void EffectActivity::OnGameover() {
    StopParticles();
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->EffectFinshed(Object());
}

} // namespace game
