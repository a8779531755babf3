#pragma once
// The renderer: draws every live scene's cameras, meshes, sprites, text, blob shadows
// and billboards once per frame (EngineSystem::Render), on OpenGL ES 3 (or desktop GL
// 3.3 with ES 3 shaders), or on a null back end that culls and counts but draws nothing.
//
//   auto renderer = engine::Renderer::Create(engine, {.width = 1280, .height = 720});
//   ...
//   engine.RunFrame();                  // draws
//   renderer->SaveScreenshot("shot.png");  // before the platform swaps buffers
//
// What a frame does, per camera in depth order: clear (sky, colour, depth or nothing),
// frustum-cull the mesh renderers, draw the opaque ones grouped by shader, material and
// mesh (one instanced call per group), the sky where nothing was drawn, blob shadows,
// transparent meshes back to front, sprites and text, then the billboards of the frame's
// BillboardList (emptied after the last camera) and the world-space interface layers of
// that camera. After every camera, the screen-space interface layers (InterfaceList,
// filled by its owner when the frame starts) over the whole frame. Shaders: "Standard" (directional
// light, ambient, fog), "Unlit", "Transparent" (lit, blended) and "UnlitTransparent"; an unknown
// name draws as "Standard" with one error line per material.
//
// Quality levels 0..5: blob shadows from level 1 up; the billboard budget is a quarter of
// kMaxBillboards at level 0, half at 1, three quarters at 2, all from 3 up.

#include "engine/core/engine.hpp"
#include "engine/render/billboards.hpp"
#include "engine/render/environment.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

class BlobShadow;
class Camera;
class Light;
class MeshRenderer;
class SpriteRenderer;
class TextMesh;

/// How the renderer starts.
struct RendererSettings {
    /// The size of the surface drawn into, pixels (SetViewportSize changes it).
    int width = 1280;
    int height = 720;
    int qualityLevel = 3;
};

/// What the last frame cost.
struct RenderStats {
    /// GL draw calls (each instanced group, the sky, each quad batch).
    int drawCalls = 0;
    /// Mesh renderers drawn (counted once per camera that drew them).
    int objectsDrawn = 0;
    /// Mesh renderers outside a camera's view (per camera).
    int objectsCulled = 0;
    std::int64_t triangles = 0;
    int billboards = 0;
    int cameras = 0;
    /// Interface quads drawn (screen and world space).
    int interfaceQuads = 0;
};

namespace detail {
class RenderBackend;
} // namespace detail

/// Makes the render components, the sky and mesh assets and the "MainCamera" tag known
/// to scene files. The renderer does it when made; a run without one (a test, a tool)
/// calls it to load scenes that hold cameras and meshes. Safe to call again.
void RegisterRenderTypes(Engine& engine);

/// Draws the engine's scenes. An engine system and the engine's Renderer service; it
/// also registers the render components and a BillboardList service. Make it after the
/// engine and destroy it before.
class Renderer final : public EngineSystem {
public:
    static constexpr int kMaxQualityLevel = 5;
    /// Billboards drawn per frame at full quality; more are dropped.
    static constexpr std::size_t kMaxBillboards = 16384;

    /// A renderer on the GL context current on this thread. It compiles every shader
    /// before returning, so the first frames do not stall. Null, with an error line,
    /// when there is no usable context or a shader does not compile.
    static std::unique_ptr<Renderer> Create(Engine& engine, const RendererSettings& settings);
    /// A renderer that draws nothing (headless runs, tests): the same components,
    /// culling and statistics.
    static std::unique_ptr<Renderer> CreateNull(Engine& engine,
                                                const RendererSettings& settings = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// True for the null renderer.
    bool IsNull() const;

    /// The surface's size in pixels; cameras map their rects onto it.
    void SetViewportSize(int width, int height);
    int ViewportWidth() const;
    int ViewportHeight() const;

    /// Reads back the last frame drawn: width × height RGBA8 pixels, the top row first.
    /// Call it before the platform presents the frame. False (and nothing read) for the
    /// null renderer or before any frame.
    bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height);
    /// Captures the last frame into a PNG file; false with an error line on failure.
    bool SaveScreenshot(const std::filesystem::path& file);
    RenderStats LastFrameStats() const;

    /// Quality level 0..5 (values outside are clamped).
    void SetQualityLevel(int level);
    int QualityLevel() const;
    /// Billboards drawn per frame at the current quality level.
    std::size_t BillboardBudget() const;
    /// Whether blob shadows draw at the current quality level.
    bool BlobShadowsEnabled() const;

    /// The sky, ambient light and fog (see environment.hpp). Change freely; call
    /// RefreshAmbient after changing the sky by hand.
    RenderSettings& Settings();
    /// Swaps the sky and refreshes the ambient light.
    void SetSky(const Sky& sky);
    void RefreshAmbient();

    /// The frame's billboards (also the engine's BillboardList service).
    BillboardList& Billboards();
    /// The main camera (see Camera), or null.
    Camera* MainCamera() const;

    void Render() override;

    // --- for the render components: they join when enabled, leave when disabled ---
    void Track(Camera& c);
    void Untrack(Camera& c);
    void Track(MeshRenderer& r);
    void Untrack(MeshRenderer& r);
    void Track(Light& l);
    void Untrack(Light& l);
    void Track(BlobShadow& s);
    void Untrack(BlobShadow& s);
    void Track(SpriteRenderer& s);
    void Untrack(SpriteRenderer& s);
    void Track(TextMesh& t);
    void Untrack(TextMesh& t);

private:
    struct Impl;
    // Swap-remove lists of tracked components; each component keeps its index in slot_.
    template <class T>
    static void AddTo(std::vector<T*>& list, T& c);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T& c);
    Renderer(Engine& engine, const RendererSettings& settings,
             std::unique_ptr<detail::RenderBackend> backend);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
