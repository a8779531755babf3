#include "game/track/mark.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "game/track/level_object.hpp"
#include "game/track/math_c.hpp"
#include "game/track/quaternion_g.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

// The turn about the up axis, in degrees, that takes +z to the direction (dx, dz) seen from
// above (positive turns +z towards +x, as the engine's rotations do).
float Heading(const Vector3G& dir) {
    return std::atan2(dir.x, dir.z) * MathC::ToDegrees;
}

} // namespace

float Mark::Length() const {
    switch (type) {
    case MarkType::Rect:
        return lengthOrRadius;
    case MarkType::Curve:
        return arcAngle * MathC::ToRadians * lengthOrRadius;
    }
    return 0.0f;
}

void Mark::SetLength(float value) {
    switch (type) {
    case MarkType::Rect:
        lengthOrRadius = value;
        return;
    case MarkType::Curve:
        if (lengthOrRadius == 0.0f) {
            engine::log::Error("Mark {}: cannot set the length of a curve of radius 0",
                               Object().Name());
            return;
        }
        arcAngle = value / (lengthOrRadius * MathC::ToRadians);
        return;
    }
}

Vector3G Mark::Center() const {
    const Vector3G right = matWorld.MultiplyVector(Vector3G::right);
    return matWorld.position() - right * (lengthOrRadius * curveDir);
}

void Mark::LinkToTrack(game::TrackBranch* branch, int index) {
    trackBranch = branch;
    trackBranchIndex = index;
}

void Mark::TokenToWorld(float longitudinal, float trasversal, Vector3G& pos, Vector3G& tang) const {
    switch (type) {
    case MarkType::Rect:
        pos = matWorld.MultiplyPoint3x4(width * trasversal * 0.5f, 0.0f,
                                        lengthOrRadius * longitudinal);
        tang = matWorld.MultiplyVector(Vector3G::forward);
        return;
    case MarkType::Curve: {
        const float d = curveDir;
        const float r = lengthOrRadius;
        // Turn about the arc centre, which lies d * R to the left of the start.
        const QuaternionG q = QuaternionG::AngleAxis(-(arcAngle * d) * longitudinal, Vector3G::up);
        const Vector3G fromCenter = q * Vector3G(d * r + width * trasversal * 0.5f, 0.0f, 0.0f);
        pos = matWorld.MultiplyPoint3x4(fromCenter + Vector3G(-d * r, 0.0f, 0.0f));
        tang = matWorld.MultiplyVector(q * Vector3G::forward);
        return;
    }
    }
    pos = Vector3G::zero;
    tang = Vector3G::zero;
}

void Mark::WorldToToken(const Vector3G& worldPos, float& longitudinal, float& trasversal) const {
    longitudinal = 0.0f;
    trasversal = 0.0f;
    switch (type) {
    case MarkType::Rect: {
        const Vector3G local = matInvWorld.MultiplyPoint3x4(worldPos);
        if (lengthOrRadius != 0.0f)
            longitudinal = local.z / lengthOrRadius;
        if (width != 0.0f)
            trasversal = 2.0f * local.x / width;
        return;
    }
    case MarkType::Curve: {
        const Vector3G center = Center();
        Vector3G a = matWorld.position() - center;
        Vector3G b = worldPos - center;
        a.y = 0.0f;
        b.y = 0.0f;
        if (arcAngle != 0.0f) {
            longitudinal = Vector3G::Angle(a, b) / arcAngle;
            const float side =
                Vector3G::Dot(Vector3G::Cross(a, b), Vector3G::up) >= 0.0f ? 1.0f : -1.0f;
            // Turning the same way as the road's centre side means going backwards.
            if (side == curveDir)
                longitudinal = -longitudinal;
        }
        if (width != 0.0f)
            trasversal = curveDir * 2.0f * (b.magnitude() - lengthOrRadius) / width;
        return;
    }
    }
}

BoundsG Mark::ComputeBounds() const {
    BoundsG box;
    box.Reset();
    auto grow = [&box](const Vector3G& p) {
        box.min = {std::min(box.min.x, p.x), 0.0f, std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), 0.0f, std::max(box.max.z, p.z)};
    };
    switch (type) {
    case MarkType::Rect: {
        const float hw = width * 0.5f;
        grow(matWorld.MultiplyPoint3x4(-hw, 0.0f, 0.0f));
        grow(matWorld.MultiplyPoint3x4(hw, 0.0f, 0.0f));
        grow(matWorld.MultiplyPoint3x4(-hw, 0.0f, lengthOrRadius));
        grow(matWorld.MultiplyPoint3x4(hw, 0.0f, lengthOrRadius));
        return box;
    }
    case MarkType::Curve: {
        Vector3G pos, tang;
        auto sample = [&](float l) {
            TokenToWorld(l, -1.0f, pos, tang);
            grow(pos);
            TokenToWorld(l, 1.0f, pos, tang);
            grow(pos);
        };
        sample(0.0f);
        sample(1.0f);
        // An arc reaches its furthest x or z where its direction is axis-aligned, seen
        // from above: sample the fractions where the heading crosses a multiple of 90°.
        const float turn = -arcAngle * curveDir; // heading change from start to end
        if (turn != 0.0f) {
            const float h0 = Heading(matWorld.MultiplyVector(Vector3G::forward));
            const float h1 = h0 + turn;
            const float lo = std::min(h0, h1);
            const float hi = std::max(h0, h1);
            int k = static_cast<int>(std::ceil(lo / 90.0f));
            // A turn of more than a few full circles adds no new extremes.
            for (int n = 0; n < 16 && k * 90.0f <= hi; ++n, ++k)
                sample(std::clamp((k * 90.0f - h0) / turn, 0.0f, 1.0f));
        }
        return box;
    }
    }
    return BoundsG::MinMax(matWorld.position(), matWorld.position());
}

void Mark::RefreshMatrices() {
    matWorld = Object().GetTransform().LocalToWorld();
    matInvWorld = matWorld.inverseFast();
}

void Mark::OnCreate() {
    RefreshMatrices();
}

void Mark::OnInit() {
    if (LevelObject* levelObject = Object().FindComponent<LevelObject>())
        levelObject->SetBounds(ComputeBounds());
}

void Mark::OnMove() {
    RefreshMatrices();
}

engine::AssetRef<engine::Mesh> Mark::CreateMesh(int numSegments,
                                                engine::AssetRef<engine::Mesh> mesh, bool append) {
    if (numSegments <= 0) {
        engine::log::Error("Mark {}: CreateMesh needs at least one segment (got {})",
                           Object().Name(), numSegments);
        return mesh;
    }
    RefreshMatrices();
    if (!mesh)
        mesh = std::make_shared<engine::Mesh>();

    std::vector<engine::Vector3> vertices;
    std::vector<std::uint32_t> indices;
    if (append) {
        vertices = mesh->Vertices();
        indices = mesh->Indices();
    }
    const auto base = static_cast<std::uint32_t>(vertices.size());
    Vector3G pos, tang;
    for (int i = 0; i <= numSegments; ++i) {
        const float l = static_cast<float>(i) / static_cast<float>(numSegments);
        TokenToWorld(l, -1.0f, pos, tang);
        vertices.push_back(pos);
        TokenToWorld(l, 1.0f, pos, tang);
        vertices.push_back(pos);
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(numSegments); ++i) {
        const std::uint32_t v = base + 2 * i;
        indices.insert(indices.end(), {v, v + 3, v + 1, v + 3, v, v + 2});
    }
    if (!append)
        mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void Mark::CreateBoxColliders(int numSegments, float trasversalOffset, float wallsHeight,
                              float depth) {
    if (numSegments <= 0)
        return;
    RefreshMatrices();
    engine::Engine& eng = GetEngine();
    engine::SceneObject& self = Object();
    engine::Transform& transform = self.GetTransform();
    // Destroying takes a child off the list at once: walk backwards.
    for (std::size_t i = transform.ChildCount(); i-- > 0;) {
        engine::SceneObject& child = transform.Child(i);
        if (child.FindComponent<engine::BoxCollider>())
            eng.Destroy(child);
    }

    const float side = 1.0f + trasversalOffset;
    auto makeBox = [&](const char* name, const Vector3G& center, const Vector3G& forward,
                       const Vector3G& size) {
        engine::SceneObject& box = eng.CreateObject(name, &self);
        box.GetTransform().SetPositionAndRotation(
            center, engine::Quaternion::LookRotation(forward, engine::Vector3::Up()));
        box.AddComponent<engine::BoxCollider>().size = size;
    };
    Vector3G l0, l1, r0, r1, tang;
    for (int i = 0; i < numSegments; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(numSegments);
        const float b = static_cast<float>(i + 1) / static_cast<float>(numSegments);
        TokenToWorld(a, -side, l0, tang);
        TokenToWorld(b, -side, l1, tang);
        TokenToWorld(a, side, r0, tang);
        TokenToWorld(b, side, r1, tang);
        const Vector3G leftDir = l1 - l0;
        const Vector3G rightDir = r1 - r0;
        const float leftLength = leftDir.magnitude();
        const float rightLength = rightDir.magnitude();

        const Vector3G ground = (l0 + l1 + r0 + r1) * 0.25f - Vector3G::up * (depth * 0.5f);
        const float across = Vector3G::Distance((l0 + l1) * 0.5f, (r0 + r1) * 0.5f);
        makeBox("Ground", ground, leftDir,
                {across, depth, std::max(leftLength, rightLength) + 0.2f});

        // Outwards is across the edge's own direction, in the ground plane.
        const Vector3G leftOut = Vector3G::Cross(leftDir, Vector3G::up).normalized();
        const Vector3G rightOut = Vector3G::Cross(Vector3G::up, rightDir).normalized();
        const Vector3G raise = Vector3G::up * (wallsHeight * 0.5f);
        makeBox("WallLeft", (l0 + l1) * 0.5f + raise + leftOut * (depth * 0.5f), leftDir,
                {depth, wallsHeight, leftLength + 0.2f});
        makeBox("WallRight", (r0 + r1) * 0.5f + raise + rightOut * (depth * 0.5f), rightDir,
                {depth, wallsHeight, rightLength + 0.2f});
    }
}

void Mark::Describe(engine::TypeBuilder& b) {
    // "type" names the component class in scene files, so the field goes by another key.
    b.Field<&Mark::type>("markType");
    b.Field<&Mark::lengthOrRadius>("lengthOrRadius");
    b.Field<&Mark::width>("width");
    b.Field<&Mark::arcAngle>("arcAngle");
    b.Field<&Mark::curveDir>("curveDir");
    b.Field<&Mark::prevLinks>("prevLinks");
    b.Field<&Mark::nextLinks>("nextLinks");
    b.Message<&Mark::OnInit>("OnInit");
    b.Message<&Mark::OnMove>("OnMove");
}

} // namespace game
