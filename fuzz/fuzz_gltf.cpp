// Fuzz entry point for the glTF model reader: the first byte picks GLB (odd) or glTF text
// (even), the rest is the file. Nothing may crash, hang or leak, no file outside the
// model may be read (there is no model folder here), and an accepted model must be whole:
// every index inside its vertices, the sub-meshes covering the index list in order, and
// every attribute as long as the positions.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer under clang, and with corpus_main.cpp
// in every build, where ctest runs it over fuzz/corpus/gltf.

#include "engine/render/mesh.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_gltf: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool binary = (data[0] & 1) != 0;
    std::string error;
    std::shared_ptr<engine::Mesh> mesh = engine::Mesh::FromGltf(
        std::span<const unsigned char>(data + 1, size - 1), binary, {}, error);
    if (!mesh) {
        Check(!error.empty(), "a refused model says why");
        return 0;
    }
    const std::size_t vertices = mesh->Vertices().size();
    Check(vertices > 0 && vertices <= engine::Mesh::kMaxVertices, "vertex count");
    Check(mesh->Normals().size() == vertices && mesh->UVs().size() == vertices &&
              mesh->Colors().size() == vertices,
          "attributes as long as the positions");
    for (std::uint32_t i : mesh->Indices())
        Check(i < vertices, "index inside the vertices");
    std::size_t end = 0;
    for (const engine::Mesh::SubMesh& s : mesh->SubMeshes()) {
        Check(s.firstIndex == end && s.indexCount % 3 == 0, "sub-meshes follow each other");
        end = s.firstIndex + s.indexCount;
    }
    Check(end == mesh->Indices().size(), "sub-meshes cover the indices");
    return 0;
}
