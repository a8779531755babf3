// Meshes: the built-in shapes (closed, outward-facing, the size asked for) and meshes
// built in code (validation of indices, versions for re-upload, normals).

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Mesh;
using engine::Vector3;

struct ShapeCase {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> make;
    Vector3 size;
    /// Every face seen from outside: the centre lies behind each triangle.
    bool closed;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, HaveTheirSizeAndFaceOutwards) {
    const ShapeCase& c = GetParam();
    std::shared_ptr<Mesh> mesh = c.make();
    ASSERT_TRUE(mesh);
    ASSERT_GT(mesh->TriangleCount(), 0u);
    ASSERT_EQ(mesh->SubMeshes().size(), 1u);
    EXPECT_EQ(mesh->SubMeshes()[0].indexCount, mesh->Indices().size());
    EXPECT_NEAR(mesh->GetBounds().Size().x, c.size.x, 1e-4f);
    EXPECT_NEAR(mesh->GetBounds().Size().y, c.size.y, 1e-4f);
    EXPECT_NEAR(mesh->GetBounds().Size().z, c.size.z, 1e-4f);
    ASSERT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    ASSERT_EQ(mesh->UVs().size(), mesh->Vertices().size());
    const auto& p = mesh->Vertices();
    const auto& n = mesh->Normals();
    const auto& idx = mesh->Indices();
    int wrongWinding = 0;
    int wrongNormal = 0;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        const Vector3 a = p[idx[t]], b = p[idx[t + 1]], d = p[idx[t + 2]];
        const Vector3 face = Vector3::Cross(b - a, d - a);
        if (face.SqrMagnitude() < 1e-12f)
            continue; // the poles of a sphere
        const Vector3 normalSum = n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]];
        // Clockwise front faces: the winding's normal agrees with the stored normals.
        if (Vector3::Dot(face, normalSum) <= 0.0f)
            ++wrongWinding;
        const Vector3 centroid = (a + b + d) / 3.0f;
        if (c.closed && Vector3::Dot(normalSum, centroid - mesh->GetBounds().center) <= 0.0f)
            ++wrongNormal;
    }
    EXPECT_EQ(wrongWinding, 0);
    EXPECT_EQ(wrongNormal, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshShapes,
    ::testing::Values(
        ShapeCase{"Box",
                  [] {
                      return Mesh::Box({2, 1, 4});
                  },
                  {2, 1, 4},
                  true},
        ShapeCase{"Quad",
                  [] {
                      return Mesh::Quad({3, 2});
                  },
                  {3, 2, 0},
                  false},
        ShapeCase{"Plane",
                  [] {
                      return Mesh::Plane({10, 6}, 4);
                  },
                  {10, 0, 6},
                  false},
        ShapeCase{"Cylinder", [] { return Mesh::Cylinder(0.5f, 3.0f, 12); }, {1, 3, 1}, true},
        ShapeCase{"Sphere", [] { return Mesh::Sphere(1.0f, 16, 12); }, {2, 2, 2}, true},
        ShapeCase{"Capsule", [] { return Mesh::Capsule(0.5f, 3.0f, 16, 6); }, {1, 3, 1}, true}),
    [](const auto& info) { return info.param.name; });

TEST(MeshBuild, QuadFacesMinusZAndPlaneFacesUp) {
    const std::shared_ptr<Mesh> quad = Mesh::Quad();
    for (const Vector3& n : quad->Normals())
        EXPECT_EQ(n, Vector3::Back());
    const std::shared_ptr<Mesh> plane = Mesh::Plane();
    for (const Vector3& n : plane->Normals())
        EXPECT_EQ(n, Vector3::Up());
}

TEST(MeshBuild, BadIndicesAreRefusedAndKeepTheOldTriangles) {
    engine::LogCapture log;
    Mesh mesh;
    const Vector3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(v);
    const std::uint32_t good[] = {0, 2, 1};
    ASSERT_TRUE(mesh.SetIndices(good));
    struct Case {
        std::vector<std::uint32_t> indices;
        int subMesh;
    };
    const Case bad[] = {{{0, 1, 3}, 0}, {{0, 1}, 0}, {{0, 1, 2}, 5}};
    for (const Case& c : bad) {
        const std::size_t errors = log.Errors().size();
        const std::uint64_t version = mesh.Version();
        EXPECT_FALSE(mesh.SetIndices(c.indices, c.subMesh));
        EXPECT_EQ(log.Errors().size(), errors + 1);
        EXPECT_EQ(mesh.Indices(), (std::vector<std::uint32_t>{0, 2, 1}));
        EXPECT_EQ(mesh.Version(), version);
    }
}

TEST(MeshBuild, RunTimeEditsChangeTheVersionAndBounds) {
    Mesh mesh;
    std::vector<Vector3> strip = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh.SetVertices(strip);
    const std::uint32_t idx[] = {0, 2, 1, 1, 2, 3};
    mesh.SetIndices(idx);
    const std::uint64_t before = mesh.Version();
    strip[2].z = strip[3].z = 10.0f;
    mesh.SetVertices(strip);
    EXPECT_NE(mesh.Version(), before);
    EXPECT_NEAR(mesh.GetBounds().Max().z, 10.0f, 1e-6f);

    mesh.RecalculateNormals();
    for (const Vector3& n : mesh.Normals())
        EXPECT_NEAR(n.y, 1.0f, 1e-5f) << "a strip wound clockwise from above faces up";
}

TEST(MeshBuild, SubMeshesShareTheVertices) {
    std::shared_ptr<Mesh> mesh = Mesh::Box();
    const std::vector<std::uint32_t> all = mesh->Indices();
    const std::vector<std::uint32_t> first(all.begin(), all.begin() + 6);
    const std::vector<std::uint32_t> rest(all.begin() + 6, all.end());
    ASSERT_TRUE(mesh->SetIndices(first, 0));
    ASSERT_TRUE(mesh->SetIndices(rest, 1));
    ASSERT_EQ(mesh->SubMeshes().size(), 2u);
    EXPECT_EQ(mesh->SubMeshes()[1].firstIndex, 6u);
    EXPECT_EQ(mesh->SubMeshes()[1].indexCount, rest.size());
    EXPECT_EQ(mesh->Indices(), all);
    // Replacing the first drops the ones after it.
    ASSERT_TRUE(mesh->SetIndices(first, 0));
    EXPECT_EQ(mesh->SubMeshes().size(), 1u);
}

} // namespace
