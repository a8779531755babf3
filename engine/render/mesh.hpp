#pragma once
// Meshes: triangle lists with per-vertex positions, normals, texture coordinates and
// colours, split into sub-meshes that share the vertices. Built in code (the primitives
// below, or vertex by vertex for run-time geometry such as road strips) or loaded from
// glTF 2.0 models: Resources::Load<Mesh>("models/cone") reads models/cone.glb, else
// models/cone.gltf.
//
// Faces are front faces when their corners run clockwise as seen from outside (the world
// is left-handed: x right, y up, z forward). Models are mirrored on x as they load, so a
// model's front (+z) stays its front. A model is flattened into one mesh: every node of
// its default scene, placed by its node transforms; each glTF primitive becomes a
// sub-mesh and its material's base colour is multiplied into its vertex colours, which
// suits the game's flat, vertex-coloured look (textures in models are not used).
//
// Nothing here touches the GPU: the renderer uploads a mesh when it first draws it and
// again after any change (Version() tells it).

#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"
#include "engine/scene/resources_kind.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Vertices and triangles to draw, with their bounds.
class Mesh final : public Asset {
public:
    /// A range of the index list drawn with one material.
    struct SubMesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    /// Models load with at most this many vertices (larger files are refused).
    static constexpr std::size_t kMaxVertices = 1u << 20;

    /// The resource loader: NAME.glb, else NAME.gltf.
    static const AssetKind& Kind();
    /// Reads a glTF 2.0 model held in memory (`binary`: GLB). External buffers are looked
    /// up beside `baseDir`. Null, with `error` saying why, for anything unreadable.
    static std::shared_ptr<Mesh> FromGltf(std::span<const unsigned char> bytes, bool binary,
                                          const std::filesystem::path& baseDir, std::string& error);

    // --- primitives, centred on the origin, white vertex colours ---
    /// A box of `size`, each face with its own vertices (flat normals).
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::One());
    /// A quad of `size` in the x-y plane, facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(const Vector2& size = Vector2::One());
    /// A plane of `size` (x by z) in the x-z plane facing up, cut into `cells` × `cells`.
    static std::shared_ptr<Mesh> Plane(const Vector2& size = {10.0f, 10.0f}, int cells = 1);
    /// A cylinder along y of `height` with capped ends.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f,
                                          int segments = 16);
    /// A UV sphere.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 12);
    /// A capsule along y, `height` from end to end (at least 2 × radius).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f,
                                         int segments = 16, int rings = 8);

    // --- building in code ---
    /// Replaces the positions. Normals, texture coordinates and colours of another length
    /// are drawn as defaults (normals up, coordinates 0, colours white).
    /// Keeps the list's capacity, so a strip rebuilt every frame allocates nothing once
    /// it has reached its size.
    void SetVertices(std::span<const Vector3> positions);
    void SetNormals(std::span<const Vector3> normals);
    void SetUVs(std::span<const Vector2> uvs);
    void SetColors(std::span<const Color> colors);
    /// Replaces the triangles of sub-mesh `subMesh` (three indices per triangle; sub-meshes
    /// after it are dropped). An index past the vertices or a count that is not a multiple
    /// of 3 is refused with an error line and the mesh keeps its old triangles.
    bool SetIndices(std::span<const std::uint32_t> indices, int subMesh = 0);
    /// Empties the mesh.
    void Clear();
    /// Flat-per-vertex normals from the triangles (each vertex: the sum of its faces').
    void RecalculateNormals();
    /// Bounds of the positions; done by SetVertices already.
    void RecalculateBounds();

    const std::vector<Vector3>& Vertices() const { return positions_; }
    const std::vector<Vector3>& Normals() const { return normals_; }
    const std::vector<Vector2>& UVs() const { return uvs_; }
    const std::vector<Rgba8>& Colors() const { return colors_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
    std::size_t TriangleCount() const { return indices_.size() / 3; }
    /// The box around the positions, in the mesh's own space.
    const Bounds& GetBounds() const { return bounds_; }
    /// Changes on every edit, so a renderer knows to upload the mesh again.
    std::uint64_t Version() const { return version_; }

private:
    void Touch() { ++version_; }

    std::vector<Vector3> positions_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uvs_;
    std::vector<Rgba8> colors_;
    std::vector<std::uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_{};
    std::uint64_t version_ = 1;
};

} // namespace engine
