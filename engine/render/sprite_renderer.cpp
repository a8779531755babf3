#include "engine/render/sprite_renderer.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

void SpriteRenderer::Describe(TypeBuilder& b) {
    b.Field<&SpriteRenderer::sprite>("sprite");
    b.Field<&SpriteRenderer::color>("color");
    b.Field<&SpriteRenderer::flipX>("flipX");
    b.Field<&SpriteRenderer::flipY>("flipY");
    b.Field<&SpriteRenderer::sortingOrder>("sortingOrder");
}

void SpriteRenderer::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Track(*this);
}

void SpriteRenderer::OnDisable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Untrack(*this);
}

} // namespace engine
