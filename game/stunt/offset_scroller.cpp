/*
 * Slides a material's main texture by game time: OnStart stores the material's offset and sets
 * saved_, OnFrame writes an offset worked out afresh from the clock, and OnDisable writes the
 * stored one back. While saved_ is false the last two leave the material alone.
 */
#include "game/stunt/offset_scroller.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/mesh_renderer.hpp"

#include <cmath>
#include <string>

namespace game {

engine::Material* OffsetScroller::Target() const {
    if (MainTex != "_MainTex")
        return nullptr;
    const engine::MeshRenderer* renderer = Object().FindComponent<engine::MeshRenderer>();
    return renderer ? renderer->GetMaterial(0) : nullptr;
}

void OffsetScroller::OnStart() {
    if (engine::Material* m = Target()) {
        savedOffset = m->textureOffset;
        saved_ = true;
    } else {
        std::string line = "OffsetScroller on \"";
        line.append(Object().Name()).append("\": no material whose main texture slides");
        engine::log::Info(line);
    }
}

void OffsetScroller::OnFrame() {
    engine::Material* m = saved_ ? Target() : nullptr;
    if (!m)
        return;
    // In double precision: after an hour of play a float's fractional part is coarse.
    const double along = GetEngine().GetTime().ScaledNow() * static_cast<double>(scrollSpeed);
    // floor keeps the offset within one texture length, for negative speeds too: 7 s at 0.25 gives
    // 1.75 and so 0.75, while at -0.25 it gives -1.75 + 2 = 0.25.
    m->textureOffset = {savedOffset.x, static_cast<float>(along - std::floor(along))};
}

void OffsetScroller::OnDisable() {
    if (engine::Material* m = saved_ ? Target() : nullptr)
        m->textureOffset = savedOffset;
}

void OffsetScroller::Describe(engine::TypeBuilder& b) {
    b.Field<&OffsetScroller::scrollSpeed>("scrollSpeed")
        .Field<&OffsetScroller::MainTex>("MainTex")
        .Field<&OffsetScroller::savedOffset>("savedOffset");
}

} // namespace game
