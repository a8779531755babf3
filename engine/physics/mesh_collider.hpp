#pragma once
// A collider made of triangles: static level geometry, or a convex hull.

#include "engine/physics/collider.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Triangles given directly: vertices in the object's own space and three indices per
/// triangle (both registered fields, so copies and data files carry them). As static geometry (no
/// body above it) it collides triangle by triangle; with `convex` set, or on a body, it uses the
/// convex hull of its vertices (a triangle mesh cannot move: on a body without `convex` that is
/// logged once).
class MeshCollider final : public Collider {
public:
    MeshCollider()
        : Collider(ColliderShape::Mesh) {}

    bool convex = false;

    /// Replaces the mesh. Triangles with an index out of range, and a trailing partial
    /// triangle, are dropped with one error line. A simulated collider rebuilds its shape
    /// at the next physics step.
    void SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices);
    /// Vertices in the object's own space.
    const std::vector<Vector3>& Vertices() const { return vertices_; }
    /// Three per triangle.
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    std::size_t TriangleCount() const { return indices_.size() / 3; }
    /// Bumped by every SetMesh, so the physics world knows to rebuild.
    std::uint32_t Revision() const { return revision_; }

    /// Adds "convex", "vertices" and "indices" to the collider fields.
    static void Describe(TypeBuilder& b);

private:
    std::vector<Vector3> vertices_;
    std::vector<std::uint32_t> indices_;
    std::uint32_t revision_ = 0;
};

} // namespace engine
