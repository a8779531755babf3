#include "game/vehicles/shield_movem.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/mesh_renderer.hpp"

#include <cmath>

namespace game {

void ShieldMovem::Describe(engine::TypeBuilder& b) {
    b.Field<&ShieldMovem::offset>("offset");
}

void ShieldMovem::OnFrame() {
    offset = GetEngine().GetTime().SinceStart() * scrollSpeed;
    if (engine::MeshRenderer* renderer = Object().FindComponent<engine::MeshRenderer>())
        // The texture repeats every whole offset: only the fraction is handed on, which
        // keeps its precision however long the game runs.
        renderer->InstanceMaterial(0).textureOffset.x = std::fmod(offset, 1.0f);
}

} // namespace game
