// Road meshes as GLB files through tinygltf's writer (its library holds the implementation).

#include "tools/model_kit/mesh_builder.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

namespace modelkit {

namespace {

// Copies the raw memory of the values, so T must be trivially copyable and free of padding. The
// memcpy is skipped for an empty vector, whose data pointer may be null.
template <class T>
void AppendBytes(std::vector<unsigned char>& out, const std::vector<T>& values) {
    const std::size_t at = out.size();
    out.resize(at + values.size() * sizeof(T));
    if (!values.empty())
        std::memcpy(out.data() + at, values.data(), values.size() * sizeof(T));
}

// Describes a byte range of buffer 0, the only buffer of the model, and returns the view's index,
// which is how glTF objects refer to each other.
int AddView(tinygltf::Model& model, std::size_t offset, std::size_t length, int target) {
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = length;
    view.target = target;
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size()) - 1;
}

// Leaves the accessor's byte offset at its default of 0, so the data must begin where its view
// begins. That holds because each view carries a single attribute.
int AddAccessor(tinygltf::Model& model, int view, int componentType, std::size_t count, int type) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = componentType;
    a.count = count;
    a.type = type;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
}

} // namespace

bool WriteGlb(const MeshBuilder& mesh, const std::string& generator,
              std::vector<unsigned char>& out, std::string& error) {
    // glTF is right-handed: mirror x, and swap two corners of every triangle so that the
    // faces keep facing outwards (the engine's loader undoes both).
    std::vector<float> positions, normals, colors;
    positions.reserve(mesh.positions.size() * 3);
    // The bounds start inside out, lowest at the largest double and highest at its negative, so
    // the first vertex replaces both.
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        // The bounds below are taken from the mirrored value, as they must describe what is
        // stored: corners at x = 1 and x = 3 give a range of -3 to -1.
        const float p[3] = {-mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z};
        for (int k = 0; k < 3; ++k) {
            positions.push_back(p[k]);
            lo[k] = std::min(lo[k], static_cast<double>(p[k]));
            hi[k] = std::max(hi[k], static_cast<double>(p[k]));
        }
        // Normals and colours are read with the position's index, so the mesh must hold one of
        // each per vertex. Normals are mirrored like the positions to keep matching their faces;
        // the colour's alpha is not written.
        normals.insert(normals.end(), {-mesh.normals[i].x, mesh.normals[i].y, mesh.normals[i].z});
        colors.insert(colors.end(), {mesh.colors[i].r, mesh.colors[i].g, mesh.colors[i].b});
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    // Triangle (0, 1, 2) is stored as (0, 2, 1). The bound drops one or two leftover indices that
    // make no whole triangle.
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        indices.insert(indices.end(), {mesh.indices[i], mesh.indices[i + 2], mesh.indices[i + 1]});
    // Refused before the model is built: with no vertices the bounds would still hold their
    // starting values.
    if (mesh.positions.empty() || indices.empty()) {
        error = "an empty mesh";
        return false;
    }

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = generator;
    tinygltf::Buffer buffer;
    // The four blocks lie back to back, and each offset is the buffer's size just before its block
    // is added. With 4 vertices and 6 indices, positions start at 0, normals at 48, colours at 96
    // and indices at 144, and the end is 168. All elements are 4 bytes wide, so every offset keeps
    // the alignment glTF asks for.
    const std::size_t posAt = buffer.data.size();
    AppendBytes(buffer.data, positions);
    const std::size_t norAt = buffer.data.size();
    AppendBytes(buffer.data, normals);
    const std::size_t colAt = buffer.data.size();
    AppendBytes(buffer.data, colors);
    const std::size_t idxAt = buffer.data.size();
    AppendBytes(buffer.data, indices);
    const std::size_t end = buffer.data.size();
    // The buffer is moved from here, so all sizes have to be taken before this line.
    model.buffers.push_back(std::move(buffer));

    const std::size_t n = mesh.positions.size();
    const int pos =
        AddAccessor(model, AddView(model, posAt, norAt - posAt, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, n, TINYGLTF_TYPE_VEC3);
    // glTF requires the minimum and maximum on the position accessor; for the other attributes
    // they are optional.
    model.accessors[pos].minValues = {lo[0], lo[1], lo[2]};
    model.accessors[pos].maxValues = {hi[0], hi[1], hi[2]};
    const int nor =
        AddAccessor(model, AddView(model, norAt, colAt - norAt, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, n, TINYGLTF_TYPE_VEC3);
    const int col =
        AddAccessor(model, AddView(model, colAt, idxAt - colAt, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, n, TINYGLTF_TYPE_VEC3);
    // The component type must agree with the 32-bit type of `indices`, and the count is of single
    // indices, not triangles.
    const int idx =
        AddAccessor(model, AddView(model, idxAt, end - idxAt, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, indices.size(), TINYGLTF_TYPE_SCALAR);

    tinygltf::Material material;
    material.name = "vertex colours";
    // glTF multiplies the vertex colour by this factor, so white leaves the mesh's colours as they
    // are. No metal and full roughness give a matte surface.
    material.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    model.materials.push_back(material);

    tinygltf::Primitive primitive;
    // These names are fixed by the glTF standard; a reader finds each attribute by them.
    primitive.attributes["POSITION"] = pos;
    primitive.attributes["NORMAL"] = nor;
    primitive.attributes["COLOR_0"] = col;
    primitive.indices = idx;
    primitive.material = 0;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh gltfMesh;
    gltfMesh.primitives.push_back(primitive);
    model.meshes.push_back(gltfMesh);
    tinygltf::Node node;
    // The index 0 here, in the scene and in the default scene refers to the single entry pushed
    // into each list, giving the chain scene, node, mesh.
    node.mesh = 0;
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    // The two flags turn off pretty printing and turn on the binary container, which makes the
    // stream a GLB rather than JSON text.
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true)) {
        error = "the glTF writer refused the model";
        return false;
    }
    const std::string bytes = stream.str();
    // `out` is replaced only on success; both failure paths leave it as the caller passed it.
    out.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace modelkit
