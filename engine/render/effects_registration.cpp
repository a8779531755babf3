#include "engine/render/effects_registration.hpp"

#include "engine/render/animator.hpp"
#include "engine/render/particle_system.hpp"

namespace engine {

void RegisterEffectComponents() {
    // Registration is idempotent: each type is described once, on first use.
    ComponentRegistry::Register<ParticleSystem>();
    ComponentRegistry::Register<Animator>();
}

} // namespace engine
