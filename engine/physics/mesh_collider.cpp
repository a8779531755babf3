#include "engine/physics/mesh_collider.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

#include <cmath>

namespace engine {

void MeshCollider::Describe(TypeBuilder& b) {
    Collider::Describe(b);
    b.Field<&MeshCollider::convex>("convex")
        .Field<&MeshCollider::vertices_>("vertices")
        .Field<&MeshCollider::indices_>("indices");
}

void MeshCollider::SetMesh(std::span<const Vector3> vertices,
                           std::span<const std::uint32_t> indices) {
    vertices_.assign(vertices.begin(), vertices.end());
    indices_.clear();
    indices_.reserve(indices.size() - indices.size() % 3);
    std::size_t dropped = 0;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            ++dropped;
            continue;
        }
        indices_.insert(indices_.end(), {a, b, c});
    }
    if (dropped > 0 || indices.size() % 3 != 0)
        log::Error("MeshCollider on \"{}\": dropped {} triangle(s) with an index out of range "
                   "and {} trailing index(es)",
                   Object().Name(), dropped, indices.size() % 3);
    for (const Vector3& v : vertices_)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            log::Error("MeshCollider on \"{}\": a vertex is not finite; the mesh is dropped",
                       Object().Name());
            vertices_.clear();
            indices_.clear();
            break;
        }
    ++revision_;
}

} // namespace engine
