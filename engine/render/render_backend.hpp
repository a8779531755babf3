#pragma once
// Inside the renderer: what the culling and batching core hands to a drawing back end
// (GL, or none). Not for use outside engine/render.

#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"
#include "engine/render/billboards.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/interface_layer.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/material.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine::detail {

/// The four mesh programs.
enum class ShaderKind : std::uint8_t { Standard, Unlit, Transparent, UnlitTransparent };

inline bool IsTransparent(ShaderKind k) {
    return k == ShaderKind::Transparent || k == ShaderKind::UnlitTransparent;
}

/// One camera's view for a pass.
struct CameraPass {
    Rect pixelRect;
    CameraClear clear = CameraClear::Sky;
    Color background;
    Matrix4x4 viewProjection;
    Matrix4x4 inverseViewProjection;
    Vector3 position;
};

/// The light of a frame: direction the light travels, colour × intensity.
struct FrameLight {
    Vector3 direction{0.0f, -1.0f, 0.0f};
    Color color = Color::Black();
};

/// Per-instance data: the model matrix (column-major) and the tint.
struct InstanceData {
    float model[16];
    float tint[4];
};

/// Instances [first, first + count) of one mesh's sub-mesh with one material.
struct MeshBatch {
    const std::shared_ptr<Mesh>* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    ShaderKind shader = ShaderKind::Standard;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

/// A corner of a flat quad (four per quad, drawn as two triangles).
struct QuadVertex {
    Vector3 position;
    Vector2 uv;
    Rgba8 color;
};

/// Quads [firstQuad, firstQuad + quadCount) sharing a texture and a blend.
struct QuadBatch {
    const Texture* texture = nullptr; ///< null: a soft round dot
    std::shared_ptr<Texture> textureRef;
    BillboardBlend blend = BillboardBlend::Alpha;
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

/// Draws what the core prepared. Every call happens inside Render, in this order per
/// camera: BeginCamera, DrawMeshes (opaque), DrawSky, DrawQuads (shadows), DrawMeshes
/// (transparent), DrawQuads (sprites, text, billboards), DrawInterface (world-space
/// canvases); then DrawInterface for the screen-space canvases.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool IsNull() const = 0;
    virtual void BeginFrame(int width, int height) = 0;
    virtual void BeginCamera(const CameraPass& pass, const RenderSettings& settings,
                             const FrameLight& light) = 0;
    /// Uploads the instances of this camera (once, before its DrawMeshes calls).
    virtual void SetInstances(std::span<const InstanceData> instances) = 0;
    virtual void DrawMeshes(std::span<const MeshBatch> batches) = 0;
    virtual void DrawSky(const CameraPass& pass, const Sky& sky) = 0;
    virtual void DrawQuads(std::span<const QuadBatch> batches,
                           std::span<const QuadVertex> vertices) = 0;
    /// Draws interface batches (their quads index into `vertices`), alpha-blended without
    /// writing depth. World-space layers come inside a camera, after its DrawQuads, and
    /// are depth-tested; screen-space ones come after every camera, over the whole frame,
    /// with `viewProjection` mapping pixels to clip space.
    virtual void DrawInterface(const Matrix4x4& viewProjection, bool worldSpace,
                               std::span<const InterfaceBatch> batches,
                               std::span<const InterfaceVertex> vertices) = 0;
    virtual void EndFrame() = 0;
    virtual bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
};

/// The GL back end on the current context; null (with an error line) when unusable.
std::unique_ptr<RenderBackend> CreateGlBackend();

} // namespace engine::detail
