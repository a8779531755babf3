// glTF 2.0 models into meshes, through tinygltf (the library's own build holds its
// implementation). The model is flattened: every node of the default scene, placed by
// its transforms, then mirrored on x into the engine's left-handed space.

#include "engine/core/log.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/resources.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace engine {

namespace {

// Images are not used (the game's models are flat, vertex-coloured); skipping them keeps
// a broken texture from failing a good mesh.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // Returning true reports the image as loaded, so the parse goes on although nothing was
    // decoded.
    return true;
}

// External buffers are read only from the model's own folder (or below it): a model file
// is data, and must not reach other files by "../" or an absolute path. Without a folder
// (a model held in memory) nothing outside the file is read.
bool Inside(const std::string& file, const std::filesystem::path& folder) {
    if (folder.empty())
        return false;
    const std::filesystem::path base = folder.lexically_normal();
    // Both paths are normalised first, so "." and ".." inside the name are resolved before the
    // comparison. With the folder "models/a", the file "models/a/../b/x.bin" becomes
    // "models/b/x.bin", whose relative form "../b/x.bin" is refused below. The comparison goes by
    // whole path parts, so "models/ab" does not count as being inside "models/a".
    const std::filesystem::path rel =
        std::filesystem::path(file).lexically_normal().lexically_relative(base);
    // An empty result means that no relative path exists between the two, for instance when one is
    // absolute and the other is not.
    if (rel.empty() || rel.is_absolute())
        return false;
    for (const auto& part : rel)
        if (part == "..")
            return false;
    return true;
}

// `folder` is the user pointer handed to SetFsCallbacks: the path held by FromGltf, which must
// stay alive while the library loads. The error code keeps a failed file query from throwing; such
// a file counts as absent.
bool ModelFileExists(const std::string& file, void* folder) {
    std::error_code ec;
    return Inside(file, *static_cast<const std::filesystem::path*>(folder)) &&
           std::filesystem::is_regular_file(file, ec);
}

// Stands in for the library's path expansion. Names stay exactly as written, so the path that
// Inside judges is the one that gets opened.
std::string SamePath(const std::string& file, void*) {
    return file;
}

bool ReadModelFile(std::vector<unsigned char>* out, std::string* err, const std::string& file,
                   void* folder) {
    // Checked here as well as in ModelFileExists, so that a read is refused on its own account and
    // does not depend on the library having asked about existence first.
    if (!Inside(file, *static_cast<const std::filesystem::path*>(folder))) {
        if (err)
            *err += "refused to read " + file + ": outside the model's folder\n";
        return false;
    }
    std::string error;
    if (!ReadWholeFile(file, *out, error, std::size_t(256) << 20)) {
        if (err)
            *err += file + ": " + error + "\n";
        return false;
    }
    return true;
}

// Fills the write slot of the library's callback set; loading has no use for it.
bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err)
        *err += "models are never written\n";
    return false;
}

// Matrix types and unknown values give 0. Each caller then turns the accessor away, because it
// asks for exactly one component or for at least two or three.
int ComponentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

// 0 marks a type with no size here, which ReadFloats reports as an unsupported layout. Having a
// size does not mean a type can be read: both readers narrow the choice further.
int ComponentSize(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Where the elements of accessor `index` lie: the first one's bytes and the distance
// between elements. False with `error` set (naming the accessor as `what`) when an
// element would reach outside its buffer view.
bool LocateElements(const tinygltf::Model& model, int index, std::size_t elementSize,
                    const char* what, const unsigned char*& first, std::size_t& stride,
                    std::string& error) {
    // `index` must already be within the accessor list; ReadFloats and the caller of ReadIndices
    // check it first.
    const tinygltf::Accessor& a = model.accessors[index];
    const std::string name = std::string(what) + " " + std::to_string(index);
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size()) {
        error = name + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& v = model.bufferViews[a.bufferView];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= model.buffers.size()) {
        error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = model.buffers[v.buffer].data;
    // A stride of 0 in glTF means tightly packed elements, so three floats per element give a
    // stride of 12.
    stride = v.byteStride ? v.byteStride : elementSize;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride. With 3 elements of 12 bytes
    // at stride 16 from offset 0, the end is 16 * 2 + 12 = 44, so a 44-byte view is enough. An
    // accessor with no elements skips the test, since count - 1 would wrap around; the callers'
    // loops then never read through `first`.
    if (a.count > 0 &&
        (stride < elementSize || start > data.size() || v.byteOffset + v.byteLength > data.size() ||
         start + stride * (a.count - 1) + elementSize > v.byteOffset + v.byteLength)) {
        error = name + " reaches past its buffer";
        return false;
    }
    first = data.data() + start;
    return true;
}

// Reads accessor `index` as floats, `want` per element (normalised integers become 0..1).
// False with `error` set when the accessor does not lie inside its buffer.
bool ReadFloats(const tinygltf::Model& model, int index, int want, std::vector<float>& out,
                std::size_t& count, std::string& error) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = model.accessors[index];
    const int comps = ComponentCount(a.type);
    const int size = ComponentSize(a.componentType);
    // An accessor may be wider than `want`: the extra components are stepped over by the stride.
    // Sparse accessors keep replacement values elsewhere, which this reader does not apply, so
    // they are refused rather than read without them.
    if (comps < want || size == 0 || a.sparse.isSparse) {
        error = "accessor " + std::to_string(index) + " has an unsupported layout";
        return false;
    }
    if (a.count > Mesh::kMaxVertices * 3) {
        error = "accessor " + std::to_string(index) + " is too large";
        return false;
    }
    const unsigned char* first = nullptr;
    std::size_t stride = 0;
    if (!LocateElements(model, index, static_cast<std::size_t>(comps) * size, "accessor", first,
                        stride, error))
        return false;
    // `count` and `out` mean something only when the function returns true. An unsupported
    // component type is found inside the loop, after both have been set.
    count = a.count;
    out.resize(count * want);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = first + stride * i;
        for (int c = 0; c < want; ++c) {
            const unsigned char* p = e + static_cast<std::size_t>(c) * size;
            float value = 0.0f;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // Copied byte by byte because the data carries no alignment guarantee for a float;
                // the 16-bit and 32-bit reads do the same.
                std::memcpy(&value, p, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                // Four components are requested only for COLOR_0, whose integers stand for
                // fractions, so they are scaled even when the normalised flag is missing: 51
                // becomes 0.2. Elsewhere the flag decides, and without it 51 stays 51.
                value = a.normalized || want == 4 ? *p / 255.0f : *p;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t s;
                std::memcpy(&s, p, 2);
                value = a.normalized || want == 4 ? s / 65535.0f : s;
                break;
            }
            // Signed bytes, signed shorts and unsigned ints end up here: they passed the size test
            // above but have no conversion to float.
            default: {
                error = "accessor " + std::to_string(index) + " has an unsupported component type";
                return false;
            }
            }
            out[i * want + c] = value;
        }
    }
    return true;
}

// Widens 8-bit and 16-bit indices to 32 bits so the rest of the import handles one type. The
// caller must have checked `index`. Values are not compared with the vertex count here;
// AddPrimitive does that while it builds the triangles.
bool ReadIndices(const tinygltf::Model& model, int index, std::vector<std::uint32_t>& out,
                 std::string& error) {
    const tinygltf::Accessor& a = model.accessors[index];
    if (ComponentCount(a.type) != 1 || a.sparse.isSparse) {
        error = "index accessor " + std::to_string(index) + " is not a list of integers";
        return false;
    }
    const int size = ComponentSize(a.componentType);
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        error = "index accessor " + std::to_string(index) + " has an unsupported type";
        return false;
    }
    if (a.count > Mesh::kMaxVertices * 6) {
        error = "index accessor " + std::to_string(index) + " is too large";
        return false;
    }
    const unsigned char* first = nullptr;
    std::size_t stride = 0;
    if (!LocateElements(model, index, static_cast<std::size_t>(size), "index accessor", first,
                        stride, error))
        return false;
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = first + stride * i;
        std::uint32_t value = 0;
        // The type test above leaves only sizes 1, 2 and 4, so the last branch is the 32-bit case.
        if (size == 1)
            value = *p;
        else if (size == 2) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            value = s;
        } else
            std::memcpy(&value, p, 4);
        out[i] = value;
    }
    return true;
}

// The node's transform relative to its parent. A full matrix wins over separate parts; any part
// that is absent keeps its neutral value, so a node with nothing set gives the identity.
Matrix4x4 NodeMatrix(const tinygltf::Node& node) {
    Matrix4x4 m;
    if (node.matrix.size() == 16) {
        // Copied element by element without transposing: glTF lists matrices column by column, and
        // Matrix4x4 has to store them in the same order.
        for (int i = 0; i < 16; ++i)
            m.m[i] = static_cast<float>(node.matrix[i]);
        return m;
    }
    Vector3 t{0, 0, 0};
    Quaternion r = Quaternion::Identity();
    Vector3 s{1, 1, 1};
    if (node.translation.size() == 3)
        t = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
             static_cast<float>(node.translation[2])};
    // glTF stores the quaternion as x, y, z, w. It is normalised because a length other than 1,
    // even from rounding in the file, would distort the rotation.
    if (node.rotation.size() == 4)
        r = Quaternion{static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                       static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])}
                .Normalized();
    if (node.scale.size() == 3)
        s = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
             static_cast<float>(node.scale[2])};
    return Matrix4x4::TRS(t, r, s);
}

// Gathers the whole model into one set of vertex arrays. After each primitive that succeeds,
// positions, normals, uvs and colors have equal length; the fallbacks in AddPrimitive rely on
// this. `model` is only referenced and must outlive the builder. After a failure the arrays may be
// partly filled, so the builder is to be dropped and only `error` read. FromGltf initialises the
// fields by position, so their order matters.
struct Builder {
    const tinygltf::Model& model;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::vector<std::uint32_t>> subMeshes;
    std::string error;
    std::vector<float> scratch;

    // Appends one primitive as its own sub-mesh. False means the file is faulty and the whole
    // import stops; a primitive that is merely skipped returns true and leaves the arrays
    // untouched.
    bool AddPrimitive(const tinygltf::Primitive& prim, const Matrix4x4& world) {
        // -1 is tinygltf's value for a mode that was not set, which glTF defines as triangles.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
            return true; // lines and points have no surface to draw
        auto pos = prim.attributes.find("POSITION");
        if (pos == prim.attributes.end())
            return true;
        std::size_t count = 0;
        if (!ReadFloats(model, pos->second, 3, scratch, count, error))
            return false;
        // The limit covers the model as a whole, not one primitive, and is tested before anything
        // is appended.
        if (positions.size() + count > Mesh::kMaxVertices) {
            error = "more than " + std::to_string(Mesh::kMaxVertices) + " vertices";
            return false;
        }
        // Each glTF primitive numbers its vertices from 0, so its indices are shifted by the
        // number of vertices already gathered.
        const auto base = static_cast<std::uint32_t>(positions.size());
        for (std::size_t i = 0; i < count; ++i) {
            Vector3 p =
                world.MultiplyPointAffine({scratch[i * 3], scratch[i * 3 + 1], scratch[i * 3 + 2]});
            // Mirrored after the node transform, so that all parent and child transforms combine
            // in glTF's own space. The point (2, 1, 0) ends up at (-2, 1, 0).
            p.x = -p.x;
            positions.push_back(p);
        }
        std::size_t n = 0;
        auto nor = prim.attributes.find("NORMAL");
        // A normal list of the wrong length is treated like a missing one, since it cannot be
        // matched to the vertices.
        if (nor != prim.attributes.end() && ReadFloats(model, nor->second, 3, scratch, n, error) &&
            n == count) {
            for (std::size_t i = 0; i < count; ++i) {
                // Normalised again because a scaled node changes the vector's length, then
                // mirrored like the positions.
                Vector3 v =
                    world.MultiplyVector({scratch[i * 3], scratch[i * 3 + 1], scratch[i * 3 + 2]})
                        .Normalized();
                v.x = -v.x;
                normals.push_back(v);
            }
        } else {
            // Growing to the size of `positions` fills in just this primitive's share. With 10
            // vertices from before and 4 new ones, normals go from 10 to 14 and the first 10 are
            // kept. The uvs and colors fallbacks work the same way.
            normals.resize(positions.size(), Vector3::Up());
        }
        auto tex = prim.attributes.find("TEXCOORD_0");
        if (tex != prim.attributes.end() && ReadFloats(model, tex->second, 2, scratch, n, error) &&
            n == count) {
            // glTF puts v = 0 at the top of the image; the engine at the bottom.
            for (std::size_t i = 0; i < count; ++i)
                uvs.push_back({scratch[i * 2], 1.0f - scratch[i * 2 + 1]});
        } else {
            uvs.resize(positions.size(), Vector2::Zero());
        }
        // The material's base colour is baked into the vertex colours, which is how it reaches the
        // mesh. Without a usable material the tint is white and changes nothing.
        Color tint = Color::White();
        if (prim.material >= 0 &&
            static_cast<std::size_t>(prim.material) < model.materials.size()) {
            const auto& f = model.materials[prim.material].pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4)
                tint = {static_cast<float>(f[0]), static_cast<float>(f[1]),
                        static_cast<float>(f[2]), static_cast<float>(f[3])};
        }
        auto col = prim.attributes.find("COLOR_0");
        bool haveColors = false;
        // The index is tested here because the accessor's type is read before ReadFloats gets to
        // make its own check.
        if (col != prim.attributes.end() && col->second >= 0 &&
            static_cast<std::size_t>(col->second) < model.accessors.size()) {
            const int comps = ComponentCount(model.accessors[col->second].type);
            if (comps >= 3 && ReadFloats(model, col->second, comps, scratch, n, error) &&
                n == count) {
                for (std::size_t i = 0; i < count; ++i) {
                    const float* c = &scratch[i * comps];
                    // Colour and tint are multiplied per channel: a vertex red of 0.5 under a base
                    // red of 0.8 gives 0.4. Three-component colours count as opaque before the
                    // tint's alpha applies.
                    colors.push_back(Color{c[0], c[1], c[2], comps == 4 ? c[3] : 1.0f} * tint);
                }
                haveColors = true;
            }
        }
        if (!haveColors)
            colors.resize(positions.size(), tint);
        error.clear(); // optional attributes that failed fall back above

        std::vector<std::uint32_t> indices;
        if (prim.indices >= 0) {
            if (static_cast<std::size_t>(prim.indices) >= model.accessors.size()) {
                error = "primitive indices name a missing accessor";
                return false;
            }
            if (!ReadIndices(model, prim.indices, indices, error))
                return false;
        } else {
            // Without an index list the vertices form triangles in the order they are stored: 0,
            // 1, 2, then 3, 4, 5.
            indices.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                indices[i] = static_cast<std::uint32_t>(i);
        }
        // The triangle loop below reads three entries per step, so a leftover one or two would
        // make it read past the end of the list.
        if (indices.size() % 3 != 0) {
            error = "a primitive's index count is not a multiple of 3";
            return false;
        }
        // glTF's front faces run counter-clockwise in its right-handed space. The mirror on
        // x keeps the model looking the same in the left-handed world but makes those faces
        // run counter-clockwise as seen there too, so the corners are swapped to make them
        // clockwise; a node that mirrors on its own has swapped them already.
        const bool flip = world.Determinant() >= 0.0f;
        std::vector<std::uint32_t> out;
        out.reserve(indices.size());
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            // Compared with this primitive's own count, before `base` is added, so an index cannot
            // land on vertices of another primitive.
            for (int k = 0; k < 3; ++k)
                if (indices[i + k] >= count) {
                    error = "an index is past the primitive's vertices";
                    return false;
                }
            // With a base of 10, the corners 4, 5, 6 become 14, 16, 15 when flipped and 14, 15, 16
            // otherwise.
            out.push_back(base + indices[i]);
            out.push_back(base + indices[flip ? i + 2 : i + 1]);
            out.push_back(base + indices[flip ? i + 1 : i + 2]);
        }
        // The place in this list becomes the sub-mesh number in FromGltf.
        subMeshes.push_back(std::move(out));
        return true;
    }

    // Walks the node tree depth first, handing each child the combined transform of its ancestors.
    // A mesh used by several nodes is added once per node, each copy with its own placement, and
    // each copy counts towards the vertex limit.
    bool AddNode(int index, const Matrix4x4& parent, int depth) {
        if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size()) {
            error = "a node names a missing node";
            return false;
        }
        // Roots start at depth 0, so depth 64 is still accepted and 65 is refused. This also ends
        // the recursion when a node is its own descendant.
        if (depth > 64) {
            error = "nodes nested more than 64 deep (a cycle?)";
            return false;
        }
        const tinygltf::Node& node = model.nodes[index];
        // The parent stands on the left, so a point goes through the node's own transform first
        // and then through those above it.
        const Matrix4x4 world = parent * NodeMatrix(node);
        if (node.mesh >= 0) {
            if (static_cast<std::size_t>(node.mesh) >= model.meshes.size()) {
                error = "a node names a missing mesh";
                return false;
            }
            for (const tinygltf::Primitive& prim : model.meshes[node.mesh].primitives)
                if (!AddPrimitive(prim, world))
                    return false;
        }
        for (int child : node.children)
            if (!AddNode(child, world, depth + 1))
                return false;
        return true;
    }
};

// The built-in shapes scene files can name without a file ("primitives/box").
std::shared_ptr<Mesh> Primitive(std::string_view name) {
    if (name == "primitives/box")
        return Mesh::Box();
    if (name == "primitives/quad")
        return Mesh::Quad();
    if (name == "primitives/plane")
        return Mesh::Plane();
    if (name == "primitives/cylinder")
        return Mesh::Cylinder();
    if (name == "primitives/sphere")
        return Mesh::Sphere();
    if (name == "primitives/capsule")
        return Mesh::Capsule();
    // Null tells LoadModel that the name is no built-in shape either, and the failure is then
    // logged.
    return nullptr;
}

// Tries the .glb file, then the .gltf file, then the built-in shapes, so a file named like a
// built-in shape takes its place. Every failure logs once and returns null.
std::shared_ptr<Asset> LoadModel(Resources& resources, std::string_view name) {
    std::filesystem::path file = resources.FileOf(name, ".glb");
    std::error_code ec;
    bool binary = true;
    if (!std::filesystem::exists(file, ec)) {
        const std::filesystem::path text = resources.FileOf(name, ".gltf");
        if (!std::filesystem::exists(text, ec)) {
            if (std::shared_ptr<Mesh> shape = Primitive(name))
                return shape;
            Resources::LogFailure(name, file, resources.MissingFile(name), "a glTF model");
            return nullptr;
        }
        file = text;
        binary = false;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) {
        Resources::LogFailure(name, file, error, "a glTF model");
        return nullptr;
    }
    // The file's own folder is passed along as the one place from which external buffers may be
    // read.
    std::shared_ptr<Mesh> mesh = Mesh::FromGltf(bytes, binary, file.parent_path(), error);
    if (!mesh) {
        Resources::LogFailure(name, file, error, "a glTF model");
        return nullptr;
    }
    return mesh;
}

// Adds both file types that LoadModel can open; the built-in shapes are not added here.
void ListModels(const Resources& resources, std::string_view folder,
                std::vector<std::string>& names) {
    resources.ListFiles(folder, ".glb", names);
    resources.ListFiles(folder, ".gltf", names);
}

} // namespace

// Ties the Mesh type to the loader and lister above, which are private to this file. The static is
// built on the first call, and every later call returns the same object.
const AssetKind& Mesh::Kind() {
    static const AssetKind kind{TypeKeyOf<Mesh>(), "glTF model", &LoadModel, &ListModels};
    return kind;
}

std::shared_ptr<Mesh> Mesh::FromGltf(std::span<const unsigned char> bytes, bool binary,
                                     const std::filesystem::path& baseDir, std::string& error) {
    // The library takes the length as an unsigned int, so a larger size would be cut off in the
    // cast below.
    if (bytes.size() > 0xffffffffu) {
        error = "too large";
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    // A local copy, because the callbacks take a non-const pointer. It is declared in this scope
    // so that it outlives both load calls.
    std::filesystem::path folder = baseDir;
    loader.SetFsCallbacks({&ModelFileExists, &SamePath, &ReadModelFile, &RefuseWrite, &folder});
    tinygltf::Model model;
    std::string err;
    std::string warn;
    const auto length = static_cast<unsigned int>(bytes.size());
    bool ok = false;
    // The library reports most faults through `err`, but some damaged files make it throw
    // (a checked index into an empty list): those are bad files too, not crashes.
    try {
        // A .glb holds JSON and binary data in one container, while a .gltf is plain JSON text. In
        // both cases the library joins external file names to the base folder, the same folder
        // that Inside compares against.
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length,
                                                  baseDir.string())
                    : loader.LoadASCIIFromString(&model, &err, &warn,
                                                 reinterpret_cast<const char*>(bytes.data()),
                                                 length, baseDir.string());
    } catch (const std::exception& e) {
        error = std::string("damaged: ") + e.what();
        return nullptr;
    }
    if (!ok) {
        // The library's messages end in a newline and may hold several; the log gets one line.
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r'))
            err.pop_back();
        // The search resumes where the replacement was made, and "; " contains no newline, so the
        // loop ends: "a\nb" becomes "a; b".
        for (std::size_t at = err.find('\n'); at != std::string::npos; at = err.find('\n', at))
            err.replace(at, 1, "; ");
        error = err.empty() ? std::string("not a glTF 2.0 file") : err;
        return nullptr;
    }
    Builder b{model, {}, {}, {}, {}, {}, {}, {}};
    std::vector<int> roots;
    // A missing or out-of-range default scene falls back to the first one. A model without scenes
    // leaves `roots` empty and fails below for having no triangles.
    if (model.defaultScene >= 0 &&
        static_cast<std::size_t>(model.defaultScene) < model.scenes.size())
        roots = model.scenes[model.defaultScene].nodes;
    else if (!model.scenes.empty())
        roots = model.scenes[0].nodes;
    for (int root : roots)
        if (!b.AddNode(root, Matrix4x4::Identity(), 0)) {
            error = b.error;
            return nullptr;
        }
    // Reached as well when every primitive was skipped, for example in a model made only of lines.
    if (b.positions.empty()) {
        error = "the model has no triangles";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    // The four arrays have equal length here, as the builder keeps them in step, so entry i of
    // each describes the same vertex.
    mesh->SetVertices(b.positions);
    mesh->SetNormals(b.normals);
    mesh->SetUVs(b.uvs);
    mesh->SetColors(b.colors);
    // One sub-mesh per primitive, numbered in the order the node walk met them.
    for (std::size_t i = 0; i < b.subMeshes.size(); ++i)
        mesh->SetIndices(b.subMeshes[i], static_cast<int>(i));
    return mesh;
}

} // namespace engine
