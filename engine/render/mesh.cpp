#include "engine/render/mesh.hpp"

#include "engine/core/log.hpp"
#include "engine/math/scalar.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Adds a quad whose corners run clockwise as seen from outside: `right` and `up` are the
// face's axes as a viewer in front of it sees them, half-lengths included.
void AddQuad(std::vector<Vector3>& p, std::vector<Vector3>& n, std::vector<Vector2>& uv,
             std::vector<std::uint32_t>& idx, const Vector3& center, const Vector3& right,
             const Vector3& up, const Vector3& normal, const Vector2& uvMin = {0, 0},
             const Vector2& uvMax = {1, 1}) {
    const auto base = static_cast<std::uint32_t>(p.size());
    p.push_back(center - right + up);
    p.push_back(center + right + up);
    p.push_back(center + right - up);
    p.push_back(center - right - up);
    for (int i = 0; i < 4; ++i)
        n.push_back(normal);
    uv.push_back({uvMin.x, uvMax.y});
    uv.push_back({uvMax.x, uvMax.y});
    uv.push_back({uvMax.x, uvMin.y});
    uv.push_back({uvMin.x, uvMin.y});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        idx.push_back(base + i);
}

std::shared_ptr<Mesh> Build(std::vector<Vector3> p, std::vector<Vector3> n, std::vector<Vector2> uv,
                            std::vector<std::uint32_t> idx) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(p);
    mesh->SetNormals(n);
    mesh->SetUVs(uv);
    mesh->SetIndices(idx);
    return mesh;
}

// A surface of revolution about y: rows from the top down, each a latitude with its
// height, radius and normal's vertical and outward parts.
struct LatheRow {
    float y;
    float radius;
    float normalY;
    float normalOut;
};

std::shared_ptr<Mesh> Lathe(const std::vector<LatheRow>& rows, int segments) {
    std::vector<Vector3> p;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    const int columns = segments + 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int s = 0; s < columns; ++s) {
            const float a =
                2.0f * scalar::kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a);
            const float sn = std::sin(a);
            p.push_back({rows[r].radius * c, rows[r].y, rows[r].radius * sn});
            n.push_back(Vector3{rows[r].normalOut * c, rows[r].normalY, rows[r].normalOut * sn}
                            .Normalized());
            uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                          1.0f - static_cast<float>(r) / static_cast<float>(rows.size() - 1)});
        }
    }
    // Increasing angle runs to the right as seen from outside, so top-left, top-right,
    // bottom-right is clockwise.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            const auto tl = static_cast<std::uint32_t>(r * columns + s);
            const auto tr = tl + 1;
            const auto bl = static_cast<std::uint32_t>((r + 1) * columns + s);
            const auto br = bl + 1;
            for (std::uint32_t i : {tl, tr, br, tl, br, bl})
                idx.push_back(i);
        }
    return Build(std::move(p), std::move(n), std::move(uv), std::move(idx));
}

} // namespace

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
    const Vector3 h = size * 0.5f;
    std::vector<Vector3> p;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    // Each face seen from outside: right = Cross(up, -normal).
    struct Face {
        Vector3 normal;
        Vector3 up;
    };
    const Face faces[] = {{Vector3::Forward(), Vector3::Up()}, {Vector3::Back(), Vector3::Up()},
                          {Vector3::Right(), Vector3::Up()},   {Vector3::Left(), Vector3::Up()},
                          {Vector3::Up(), Vector3::Forward()}, {Vector3::Down(), Vector3::Back()}};
    for (const Face& f : faces) {
        const Vector3 right = Vector3::Cross(f.up, -f.normal);
        AddQuad(p, n, uv, idx, Vector3::Scale(f.normal, h), Vector3::Scale(right, h),
                Vector3::Scale(f.up, h), f.normal);
    }
    return Build(std::move(p), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> Mesh::Quad(const Vector2& size) {
    std::vector<Vector3> p;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    AddQuad(p, n, uv, idx, Vector3::Zero(), {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0},
            Vector3::Back());
    return Build(std::move(p), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> Mesh::Plane(const Vector2& size, int cells) {
    cells = std::clamp(cells, 1, 256);
    std::vector<Vector3> p;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    const float cw = size.x / static_cast<float>(cells);
    const float cd = size.y / static_cast<float>(cells);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const Vector3 c{-size.x * 0.5f + (static_cast<float>(x) + 0.5f) * cw, 0.0f,
                            -size.y * 0.5f + (static_cast<float>(z) + 0.5f) * cd};
            const float inv = 1.0f / static_cast<float>(cells);
            AddQuad(p, n, uv, idx, c, {cw * 0.5f, 0, 0}, {0, 0, cd * 0.5f}, Vector3::Up(),
                    {static_cast<float>(x) * inv, static_cast<float>(z) * inv},
                    {static_cast<float>(x + 1) * inv, static_cast<float>(z + 1) * inv});
        }
    return Build(std::move(p), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::clamp(segments, 3, 256);
    const float h = height * 0.5f;
    std::vector<Vector3> p;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> idx;
    auto at = [&](int s) {
        const float a = 2.0f * scalar::kPi * static_cast<float>(s) / static_cast<float>(segments);
        return Vector3{std::cos(a), 0.0f, std::sin(a)};
    };
    for (int s = 0; s < segments; ++s) {
        const Vector3 d0 = at(s);
        const Vector3 d1 = at(s + 1);
        const auto base = static_cast<std::uint32_t>(p.size());
        const float u0 = static_cast<float>(s) / static_cast<float>(segments);
        const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        p.push_back(d0 * radius + Vector3{0, h, 0});
        p.push_back(d1 * radius + Vector3{0, h, 0});
        p.push_back(d1 * radius - Vector3{0, h, 0});
        p.push_back(d0 * radius - Vector3{0, h, 0});
        n.insert(n.end(), {d0, d1, d1, d0});
        uv.insert(uv.end(), {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            idx.push_back(base + i);
    }
    // Caps: increasing angle turns counter-clockwise seen from above, clockwise from below.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? h : -h;
        const Vector3 normal = cap == 0 ? Vector3::Up() : Vector3::Down();
        const auto center = static_cast<std::uint32_t>(p.size());
        p.push_back({0, y, 0});
        n.push_back(normal);
        uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const Vector3 d = at(s);
            p.push_back(d * radius + Vector3{0, y, 0});
            n.push_back(normal);
            uv.push_back({0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            const auto a = center + 1 + static_cast<std::uint32_t>(s);
            if (cap == 0)
                idx.insert(idx.end(), {center, a + 1, a});
            else
                idx.insert(idx.end(), {center, a, a + 1});
        }
    }
    return Build(std::move(p), std::move(n), std::move(uv), std::move(idx));
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 2, 256);
    std::vector<LatheRow> rows;
    for (int r = 0; r <= rings; ++r) {
        const float phi = scalar::kPi * static_cast<float>(r) / static_cast<float>(rings);
        rows.push_back(
            {radius * std::cos(phi), radius * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    return Lathe(rows, segments);
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    segments = std::clamp(segments, 3, 256);
    rings = std::clamp(rings, 1, 128);
    const float half = scalar::Max(0.0f, height * 0.5f - radius);
    std::vector<LatheRow> rows;
    // Two hemispheres; the rows at their equators are the cylinder between them.
    for (int hemi = 0; hemi < 2; ++hemi)
        for (int r = 0; r <= rings; ++r) {
            const float phi =
                scalar::kPi * 0.5f *
                (static_cast<float>(hemi) + static_cast<float>(r) / static_cast<float>(rings));
            const float offset = hemi == 0 ? half : -half;
            rows.push_back({radius * std::cos(phi) + offset, radius * std::sin(phi), std::cos(phi),
                            std::sin(phi)});
        }
    return Lathe(rows, segments);
}

void Mesh::SetVertices(std::span<const Vector3> positions) {
    positions_.assign(positions.begin(), positions.end());
    RecalculateBounds();
    Touch();
}

void Mesh::SetNormals(std::span<const Vector3> normals) {
    normals_.assign(normals.begin(), normals.end());
    Touch();
}

void Mesh::SetUVs(std::span<const Vector2> uvs) {
    uvs_.assign(uvs.begin(), uvs.end());
    Touch();
}

void Mesh::SetColors(std::span<const Color> colors) {
    colors_.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors_[i] = colors[i].ToRgba8();
    Touch();
}

bool Mesh::SetIndices(std::span<const std::uint32_t> indices, int subMesh) {
    if (indices.size() % 3 != 0) {
        log::Error("Mesh '{}': {} indices do not make whole triangles; the triangles are kept",
                   Name(), indices.size());
        return false;
    }
    for (std::uint32_t i : indices)
        if (i >= positions_.size()) {
            log::Error("Mesh '{}': index {} is past its {} vertices; the triangles are kept",
                       Name(), i, positions_.size());
            return false;
        }
    if (subMesh < 0 || static_cast<std::size_t>(subMesh) > subMeshes_.size()) {
        log::Error("Mesh '{}': sub-mesh {} of {}; the triangles are kept", Name(), subMesh,
                   subMeshes_.size());
        return false;
    }
    const std::uint32_t first =
        subMesh == 0 ? 0u : subMeshes_[subMesh - 1].firstIndex + subMeshes_[subMesh - 1].indexCount;
    indices_.resize(first);
    indices_.insert(indices_.end(), indices.begin(), indices.end());
    subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
    subMeshes_[subMesh] = {first, static_cast<std::uint32_t>(indices.size())};
    Touch();
    return true;
}

void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    subMeshes_.clear();
    bounds_ = {};
    Touch();
}

void Mesh::RecalculateNormals() {
    normals_.assign(positions_.size(), Vector3::Zero());
    for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const Vector3& a = positions_[indices_[t]];
        const Vector3& b = positions_[indices_[t + 1]];
        const Vector3& c = positions_[indices_[t + 2]];
        // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out.
        const Vector3 face = Vector3::Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            normals_[indices_[t + k]] += face;
    }
    for (Vector3& n : normals_) {
        const float len = n.Magnitude();
        n = len > 0.0f ? n / len : Vector3::Up();
    }
    Touch();
}

void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = positions_[0];
    Vector3 hi = positions_[0];
    for (const Vector3& p : positions_) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

} // namespace engine
