#pragma once
// Draws a mesh on its object with one material per sub-mesh.

#include "engine/core/component.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/material.hpp"

#include <vector>

namespace engine {

/// A mesh drawn at its object's pose. Sub-mesh i draws with materials[i] (the last
/// material serves the sub-meshes past the list; no material draws with the renderer's
/// plain white "Standard" one). Objects sharing a mesh and a material are drawn together
/// in one instanced call, so give traffic its colour through `color` (which keeps them
/// together) rather than a material per car.
///
/// In scene files `mesh` names a model ("models/cone") or a built-in shape:
/// "primitives/box", "primitives/quad", "primitives/plane", "primitives/cylinder",
/// "primitives/sphere", "primitives/capsule" (unit sized).
class MeshRenderer final : public Component {
public:
    AssetRef<Mesh> mesh;
    std::vector<AssetRef<Material>> materials;
    /// Multiplies the material's colour for this object only.
    Color color = Color::White();
    /// Transparent objects of higher order draw later (on top); ties go back to front.
    int sortingOrder = 0;
    /// Kept for scene data; the engine's shadows are blob shadows (BlobShadow).
    bool castShadows = true;

    static void Describe(TypeBuilder& b);

    /// The box around the mesh at the object's current pose, world space.
    Bounds WorldBounds() const;
    /// The material of sub-mesh `index` as drawn (null: the renderer's default).
    Material* GetMaterial(int index = 0) const;
    /// A copy of the material of sub-mesh `index` owned by this renderer alone, made on
    /// first call, so changing its colour ("_Color") leaves other objects alone.
    Material& InstanceMaterial(int index = 0);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int slot_ = -1;
};

} // namespace engine
