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
    Play();
}

void EffectActivity::SpawnInPoint(const engine::Vector3& spawnPoint) {
    Object().GetTransform().SetPosition(spawnPoint);
    Play();
}

void EffectActivity::Play() {
    // Attached to an object that is switched off, the effect cannot play (nor wait): it
    // goes back at once rather than staying taken for good.
    if (!Object().ActiveInHierarchy()) {
        GoBack();
        return;
    }
    playing_ = true;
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
    GoBack();
}

void EffectActivity::GoBack() {
    playing_ = false;
    StopParticles();
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->EffectFinshed(Object());
}

void EffectActivity::OnGameover() {
    GoBack();
}

void EffectActivity::OnDisable() {
    // Switched off while playing (the car it is attached to went away): its wait ends with
    // it, so the pool takes it back on its next frame.
    if (!playing_)
        return;
    playing_ = false;
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->EffectFinishedLater(Object());
}

} // namespace game
