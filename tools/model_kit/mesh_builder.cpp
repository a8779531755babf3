#include "tools/model_kit/mesh_builder.hpp"

#include "engine/render/mesh.hpp"

#include <cmath>
#include <cstdlib>

namespace modelkit {

namespace {

engine::Vector3 Cross(const engine::Vector3& a, const engine::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

engine::Vector3 Normalize(const engine::Vector3& v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return m > 1e-12f ? engine::Vector3{v.x / m, v.y / m, v.z / m} : engine::Vector3{0, 1, 0};
}

} // namespace

engine::Color Hex(const char* rgb) {
    const unsigned long v = std::strtoul(rgb + 1, nullptr, 16);
    return {static_cast<float>((v >> 16) & 0xff) / 255.0f,
            static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f,
            1.0f};
}

std::uint32_t Rng::Next() {
    // xorshift64*: small, fast and fully specified.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

float Rng::Range(float lo, float hi) {
    const float u = static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24);
    return lo + (hi - lo) * u;
}

int Rng::Below(int n) {
    return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(n));
}

void MeshBuilder::AddQuad(const engine::Vector3& p0, const engine::Vector3& p1,
                          const engine::Vector3& p2, const engine::Vector3& p3,
                          const engine::Color& color) {
    // Clockwise from the front in a left-handed space: the normal is (p1 - p0) x (p3 - p0).
    const engine::Vector3 n = Normalize(Cross(p1 - p0, p3 - p0));
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (const engine::Vector3* p : {&p0, &p1, &p2, &p3}) {
        positions.push_back(*p);
        normals.push_back(n);
        colors.push_back(color);
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshBuilder::AddPolygon(const std::vector<engine::Vector3>& corners,
                             const engine::Color& color) {
    if (corners.size() < 3)
        return;
    // Newell's normal: the sum over the edges, so a polygon whose first corners are nearly
    // in line still gets its true facing.
    engine::Vector3 n{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const engine::Vector3& a = corners[i];
        const engine::Vector3& b = corners[(i + 1) % corners.size()];
        n = n + Cross(a, b);
    }
    n = Normalize(n);
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (const engine::Vector3& p : corners) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(color);
    }
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i)
        indices.insert(indices.end(), {base, base + i, base + i + 1});
}

void MeshBuilder::AddBox(const engine::Vector3& c, const engine::Vector3& r,
                         const engine::Vector3& u, const engine::Vector3& f,
                         const engine::Vector3& h, const engine::Color& color, bool bottom) {
    auto at = [&](float sx, float sy, float sz) {
        return c + r * (sx * h.x) + u * (sy * h.y) + f * (sz * h.z);
    };
    // Each face runs (-A-B, -A+B, +A+B, +A-B) with A x B pointing inwards.
    // top (+up): A = right, B = forward
    AddQuad(at(-1, 1, -1), at(-1, 1, 1), at(1, 1, 1), at(1, 1, -1), color);
    if (bottom) // A = forward, B = right
        AddQuad(at(-1, -1, -1), at(1, -1, -1), at(1, -1, 1), at(-1, -1, 1), color);
    // +right: A = forward, B = up
    AddQuad(at(1, -1, -1), at(1, 1, -1), at(1, 1, 1), at(1, -1, 1), color);
    // -right: A = up, B = forward
    AddQuad(at(-1, -1, -1), at(-1, -1, 1), at(-1, 1, 1), at(-1, 1, -1), color);
    // +forward: A = up, B = right
    AddQuad(at(-1, -1, 1), at(1, -1, 1), at(1, 1, 1), at(-1, 1, 1), color);
    // -forward: A = right, B = up
    AddQuad(at(-1, -1, -1), at(-1, 1, -1), at(1, 1, -1), at(1, -1, -1), color);
}

void MeshBuilder::Append(const engine::Mesh& mesh, const engine::Color& color) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    for (std::size_t i = 0; i < v.size(); ++i) {
        positions.push_back(v[i]);
        normals.push_back(i < n.size() ? Normalize(n[i]) : engine::Vector3{0, 1, 0});
        colors.push_back(color);
    }
    for (std::uint32_t index : mesh.Indices())
        indices.push_back(base + index);
}

} // namespace modelkit
