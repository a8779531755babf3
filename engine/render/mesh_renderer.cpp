#include "engine/render/mesh_renderer.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

#include <cmath>

namespace engine {

void MeshRenderer::Describe(TypeBuilder& b) {
    b.Field<&MeshRenderer::mesh>("mesh");
    b.Field<&MeshRenderer::materials>("materials");
    b.Field<&MeshRenderer::color>("color");
    b.Field<&MeshRenderer::sortingOrder>("sortingOrder");
    b.Field<&MeshRenderer::castShadows>("castShadows");
}

void MeshRenderer::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Track(*this);
}

void MeshRenderer::OnDisable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Untrack(*this);
}

Bounds MeshRenderer::WorldBounds() const {
    const Matrix4x4& m = Object().GetTransform().LocalToWorld();
    if (!mesh)
        return {m.GetPosition(), Vector3::Zero()};
    const Bounds& local = mesh->GetBounds();
    // The box's extents through the absolute values of the rotation-scale part: the
    // tightest axis-aligned box around the turned box.
    const Vector3 c = m.MultiplyPointAffine(local.center);
    const Vector3& e = local.extents;
    Vector3 out;
    for (int row = 0; row < 3; ++row)
        out[row] =
            std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
    return {c, out};
}

Material* MeshRenderer::GetMaterial(int index) const {
    if (materials.empty() || index < 0)
        return nullptr;
    const std::size_t i = std::min(static_cast<std::size_t>(index), materials.size() - 1);
    return materials[i].get();
}

Material& MeshRenderer::InstanceMaterial(int index) {
    if (index < 0)
        index = 0;
    if (materials.size() <= static_cast<std::size_t>(index))
        materials.resize(static_cast<std::size_t>(index) + 1);
    AssetRef<Material>& slot = materials[index];
    // A material only this renderer holds is already its own.
    if (!slot || slot.use_count() > 1) {
        auto copy = slot ? std::make_shared<Material>(*slot) : std::make_shared<Material>();
        copy->SetName((slot ? slot->Name() : std::string("Default")) + " (instance)");
        slot = std::move(copy);
    }
    return *slot;
}

} // namespace engine
