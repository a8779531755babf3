/*
 * Copies a car template's models below the preview's own object once, then dresses that copy in
 * the stored colour, sticker set and rim. The setters record a choice and go through Dress, which
 * tries Build first, so a choice made before the models can be copied is kept and applied later.
 * The stored numbers, not the copied materials, decide the look DressCar is asked for.
 */
#include "game/ui/car_preview.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/data/car_customizations.hpp"

#include <cstddef>

namespace game {

namespace {

// Copies the tree below `from` under `to`: names, local poses and the meshes drawn, nothing
// that drives, collides or sounds.
void CopyModels(engine::Engine& engine, const engine::SceneObject& from, engine::SceneObject& to) {
    // The walk starts at the children, so a renderer on the template's root itself is not copied.
    const engine::Transform& source = from.GetTransform();
    for (std::size_t i = 0; i < source.ChildCount(); ++i) {
        const engine::SceneObject& child = source.Child(i);
        engine::SceneObject& copy = engine.CreateObject(child.Name(), &to);
        const engine::Transform& t = child.GetTransform();
        copy.GetTransform().SetLocalPose(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
        // The part's own flag is copied, not the state it inherits, so a switched-off template
        // still gives visible parts.
        copy.SetActive(child.ActiveSelf());
        if (const auto* r = child.FindComponent<engine::MeshRenderer>()) {
            auto& drawn = copy.AddComponent<engine::MeshRenderer>();
            drawn.mesh = r->mesh;
            drawn.materials = r->materials;
            drawn.color = r->color;
        }
        CopyModels(engine, child, copy);
    }
}

} // namespace

void CarPreview::OnStart() {
    Build();
}

void CarPreview::Build() {
    const engine::SceneObject* source = model.Get();
    // An unset model leaves built_ false, so the next Dress tries again.
    if (built_ || source == nullptr)
        return;
    // Set before Dress below, which calls Build again: otherwise the two would recurse and copy
    // the models over and over.
    built_ = true;
    CopyModels(GetEngine(), *source, Object());
    if (engine::SceneObject* body = Object().GetTransform().Find("Body"))
        rend = body->FindComponent<engine::MeshRenderer>();
    Dress();
}

void CarPreview::Dress() {
    Build();
    if (built_)
        DressCar(Object(), rend.Get(), carId, _currClr, _currSticker, _currRim);
}

void CarPreview::UpdateColor(std::int32_t index) {
    _currClr = index;
    Dress();
}

void CarPreview::SetCurrRim(std::int32_t id) {
    if (id == _currRim)
        return;
    _currRim = id;
    Dress();
}

void CarPreview::SetCurrSticker(std::int32_t index) {
    if (index == _currSticker)
        return;
    _currSticker = index;
    Dress();
}

void CarPreview::ShowLook(std::int32_t colour, std::int32_t sticker, std::int32_t rim) {
    _currClr = colour;
    _currSticker = sticker;
    _currRim = rim;
    // One call after all three are stored, so no mixed look is dressed in between.
    Dress();
}

void CarPreview::SetActive(bool state) {
    Object().SetActive(state);
}

void CarPreview::Describe(engine::TypeBuilder& b) {
    b.Field<&CarPreview::model>("model").Field<&CarPreview::carId>("carId");
    b.Message<&CarPreview::UpdateColor>("UpdateColor");
    b.Message<&CarPreview::UpdateRim>("UpdateRim");
    b.Message<&CarPreview::UpdateSticker>("UpdateSticker");
    b.Message<&CarPreview::SetActive>("SetActive");
}

} // namespace game
