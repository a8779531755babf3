// glTF models into meshes: placement by node transforms, the mirror into the left-handed
// world with front faces kept, material colours, loading by name, and bad files.

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/resources.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Mesh;
using engine::Vector3;

std::string Base64(const std::vector<unsigned char>& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[v & 63] : '=';
    }
    return out;
}

// One triangle, counter-clockwise seen from +z in glTF's space (so facing +z), red, under
// a node moved 2 m along x. `indexCount` lets a test make the index accessor overrun.
std::vector<unsigned char> TriangleBuffer() {
    std::vector<unsigned char> buffer(44, 0);
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(buffer.data(), positions, sizeof positions);
    const std::uint16_t indices[3] = {0, 1, 2};
    std::memcpy(buffer.data() + 36, indices, sizeof indices);
    return buffer;
}

// `uri` names the buffer's file; empty embeds it.
std::string TriangleGltf(int indexCount = 3, const std::string& uri = "") {
    const std::string source =
        uri.empty() ? "data:application/octet-stream;base64," + Base64(TriangleBuffer()) : uri;
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0, "translation": [2, 0, 0]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
      "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
      "buffers": [{"byteLength": 44, "uri": ")" +
           source + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                     "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5123, "count": )" +
           std::to_string(indexCount) + R"(, "type": "SCALAR"}]})";
}

std::shared_ptr<Mesh> FromText(const std::string& text, std::string& error) {
    return Mesh::FromGltf({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, false,
                          {}, error);
}

TEST(GltfImport, PlacesMirrorsAndColoursATriangle) {
    std::string error;
    std::shared_ptr<Mesh> mesh = FromText(TriangleGltf(), error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->Vertices().size(), 3u);
    // The node's offset, then x mirrored into the left-handed world.
    EXPECT_EQ(mesh->Vertices()[0], (Vector3{-2, 0, 0}));
    EXPECT_EQ(mesh->Vertices()[1], (Vector3{-3, 0, 0}));
    EXPECT_EQ(mesh->Vertices()[2], (Vector3{-2, 1, 0}));
    for (const engine::Rgba8& c : mesh->Colors())
        EXPECT_EQ(c, (engine::Rgba8{255, 0, 0, 255}));
    // Still facing +z: the engine's clockwise winding gives a +z face normal.
    const auto& p = mesh->Vertices();
    const auto& i = mesh->Indices();
    const Vector3 face = Vector3::Cross(p[i[1]] - p[i[0]], p[i[2]] - p[i[0]]);
    EXPECT_GT(face.z, 0.0f);
    EXPECT_EQ(mesh->SubMeshes().size(), 1u);
}

TEST(GltfImport, BadModelsGiveAnErrorNotAMesh) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "this is not a model"},
        {"index accessor past its buffer", TriangleGltf(40)},
        {"no triangles", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}]})"},
        {"node cycle",
         R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
             "nodes": [{"children": [0]}]})"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(FromText(c.text, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

class GltfResources : public ::testing::Test {
protected:
    fs::path folder =
        fs::temp_directory_path() /
        ("lanefire-gltf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::LogCapture log;

    GltfResources() { fs::create_directories(folder / "models"); }
    ~GltfResources() override { fs::remove_all(folder); }

    void Write(const std::string& file, const std::string& text) {
        std::ofstream(folder / file, std::ios::binary) << text;
    }
};

TEST_F(GltfResources, LoadsModelsByNameAndBuiltInShapes) {
    Write("models/tri.gltf", TriangleGltf());
    engine::Resources resources(folder);
    engine::AssetRef<Mesh> mesh = resources.Load<Mesh>("models/tri");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Name(), "models/tri");
    EXPECT_EQ(mesh->TriangleCount(), 1u);
    engine::AssetRef<Mesh> box = resources.Load<Mesh>("primitives/box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->TriangleCount(), 12u);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(GltfResources, ExternalBuffersAreReadOnlyFromTheModelsFolder) {
    const std::vector<unsigned char> bytes = TriangleBuffer();
    const std::string raw(bytes.begin(), bytes.end());
    Write("models/tri.bin", raw);
    Write("outside.bin", raw);
    Write("models/beside.gltf", TriangleGltf(3, "tri.bin"));
    Write("models/escape.gltf", TriangleGltf(3, "../outside.bin"));
    Write("models/absolute.gltf", TriangleGltf(3, (folder / "outside.bin").string()));
    engine::Resources resources(folder);
    EXPECT_TRUE(resources.Load<Mesh>("models/beside"));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_FALSE(resources.Load<Mesh>("models/escape"));
    EXPECT_FALSE(resources.Load<Mesh>("models/absolute"));
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(GltfResources, ABrokenFileIsOneErrorLine) {
    Write("models/broken.glb", "glTF\x02\x00\x00\x00garbage");
    engine::Resources resources(folder);
    EXPECT_FALSE(resources.Load<Mesh>("models/broken"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("models/broken"), std::string::npos) << log.Errors()[0];
    EXPECT_FALSE(resources.Load<Mesh>("models/missing"));
    EXPECT_EQ(log.Errors().size(), 2u);
}

} // namespace
