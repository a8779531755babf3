#pragma once
// The interface's draw list: what the user interface hands the renderer each frame.
// Layers of textured, tinted quads, each either on the screen (pixels from the bottom-left
// corner, drawn after every camera, in list order) or in the world (drawn in the pass of
// its camera, after the scene's transparent objects). Batches inside a layer share a
// texture and a clip rectangle. The list keeps its capacity, so a steady interface adds
// no allocation per frame.
//
// The interface module fills it; the renderer finds it as the engine's InterfaceList
// service and calls Prepare at the start of each frame, before any camera draws.

#include "engine/core/asset.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Camera;
class Texture;

/// One corner of an interface quad.
struct InterfaceVertex {
    Vector3 position; ///< screen pixels (z 0) or world metres
    Vector2 uv;       ///< v = 0 at the bottom of the texture
    Rgba8 color;
};

/// Quads [firstQuad, firstQuad + quadCount) sharing a texture and a clip rectangle.
struct InterfaceBatch {
    AssetRef<Texture> texture; ///< null: plain white
    /// Bumped by the owner whenever the texture's pixels change (the glyph atlas grows).
    std::uint64_t textureVersion = 0;
    bool clipped = false;
    Rect clip; ///< screen pixels from the bottom-left corner; only when clipped
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

/// A canvas's worth of batches.
struct InterfaceLayer {
    bool worldSpace = false;
    /// World space only: the camera that draws it; null: the main camera.
    const Camera* camera = nullptr;
    std::uint32_t firstBatch = 0;
    std::uint32_t batchCount = 0;
};

/// The frame's interface quads, by layer. Every quad is four corners in order around it
/// (a triangle repeats a corner); it is drawn as the two triangles (0, 1, 2) and (0, 2, 3).
class InterfaceList {
public:
    virtual ~InterfaceList() = default;

    /// The renderer calls this once per frame before drawing, for a surface of
    /// width × height pixels; the owner fills the list here.
    virtual void Prepare(int /*width*/, int /*height*/) {}

    /// Empties the list, keeping its capacity.
    void Clear() {
        layers_.clear();
        batches_.clear();
        vertices_.clear();
    }
    /// Starts a layer; batches begun until the next BeginLayer belong to it.
    void BeginLayer(bool worldSpace, const Camera* camera) {
        layers_.push_back({worldSpace, camera, static_cast<std::uint32_t>(batches_.size()), 0});
    }
    /// Makes the following quads use this texture and clip; continues the current batch
    /// when they are the same.
    void SetState(const AssetRef<Texture>& texture, std::uint64_t version, bool clipped,
                  const Rect& clip) {
        if (layers_.empty())
            BeginLayer(false, nullptr);
        InterfaceLayer& layer = layers_.back();
        if (layer.batchCount > 0) {
            InterfaceBatch& last = batches_.back();
            const bool sameClip = last.clipped == clipped && (!clipped || last.clip == clip);
            if (last.texture.get() == texture.get() && last.textureVersion == version && sameClip)
                return;
            if (last.quadCount == 0) {
                last.texture = texture;
                last.textureVersion = version;
                last.clipped = clipped;
                last.clip = clip;
                return;
            }
        }
        batches_.push_back(
            {texture, version, clipped, clip, static_cast<std::uint32_t>(vertices_.size() / 4), 0});
        ++layer.batchCount;
    }
    /// Adds one quad to the current batch (a white, unclipped one when none is set).
    void AddQuad(const InterfaceVertex& a, const InterfaceVertex& b, const InterfaceVertex& c,
                 const InterfaceVertex& d) {
        if (layers_.empty() || layers_.back().batchCount == 0)
            SetState(nullptr, 0, false, {});
        vertices_.push_back(a);
        vertices_.push_back(b);
        vertices_.push_back(c);
        vertices_.push_back(d);
        ++batches_.back().quadCount;
    }

    /// Layers in drawing order (within their kind: world-space ones by camera).
    std::span<const InterfaceLayer> Layers() const { return layers_; }
    /// Every layer's batches; a layer names its range.
    std::span<const InterfaceBatch> Batches() const { return batches_; }
    /// Four corners per quad; batches name their quads.
    std::span<const InterfaceVertex> Vertices() const { return vertices_; }
    /// Quads in the list.
    std::size_t QuadCount() const { return vertices_.size() / 4; }

private:
    std::vector<InterfaceLayer> layers_;
    std::vector<InterfaceBatch> batches_;
    std::vector<InterfaceVertex> vertices_;
};

} // namespace engine
