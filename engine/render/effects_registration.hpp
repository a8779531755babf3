#pragma once
// Makes the effect components (ParticleSystem, Animator) known to scene files by name.

namespace engine {

/// Registers ParticleSystem and Animator with the ComponentRegistry. Safe to call any
/// number of times; whoever builds the render module (or a test) calls it before loading
/// scenes that name them.
void RegisterEffectComponents();

} // namespace engine
