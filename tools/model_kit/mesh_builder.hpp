#pragma once
// Flat-shaded, vertex-coloured geometry for the generated models (road blocks, vehicles):
// quads, boxes, polygons and strips gathered into one triangle list and written as a model.

#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Mesh;
}

namespace modelkit {

/// A colour from "#rrggbb".
engine::Color Hex(const char* rgb);

/// Deterministic random numbers (the same on every machine and standard library).
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t Next();
    /// Uniform in [lo, hi].
    float Range(float lo, float hi);
    /// Uniform in [0, n).
    int Below(int n);
    bool Chance(float p) { return Range(0.0f, 1.0f) < p; }

private:
    std::uint64_t state_;
};

/// Triangles with flat per-face normals and per-vertex colours. Faces are front faces when
/// their corners run clockwise as seen from outside (the engine's left-handed convention).
class MeshBuilder {
public:
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Color> colors;
    std::vector<std::uint32_t> indices;

    /// A quad whose corners p0..p3 run clockwise seen from its front.
    void AddQuad(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                 const engine::Vector3& p3, const engine::Color& color);
    /// A flat convex polygon whose corners run clockwise seen from its front (a fan from
    /// the first corner).
    void AddPolygon(const std::vector<engine::Vector3>& corners, const engine::Color& color);
    /// A box around `center` with unit axes right/up/forward and half sizes `half`; the
    /// bottom face is left out when `bottom` is false (it never shows on the ground).
    void AddBox(const engine::Vector3& center, const engine::Vector3& right,
                const engine::Vector3& up, const engine::Vector3& forward,
                const engine::Vector3& half, const engine::Color& color, bool bottom = false);
    /// The triangles of `mesh` (a road surface made by the segments), in one colour.
    void Append(const engine::Mesh& mesh, const engine::Color& color);
    std::size_t VertexCount() const { return positions.size(); }
};

/// The GLB bytes of `mesh`, mirrored on x into glTF's right-handed space (the engine's
/// model loader mirrors it back), naming `generator` as the program that made it. False
/// with `error` when the library refuses it.
bool WriteGlb(const MeshBuilder& mesh, const std::string& generator,
              std::vector<unsigned char>& out, std::string& error);

} // namespace modelkit
