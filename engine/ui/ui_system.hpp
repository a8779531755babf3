#pragma once
// The interface system: lays out every canvas, runs cross-fades, builds the frame's draw
// list for the renderer and answers which graphics lie under a screen point.

#include "engine/core/engine.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/render/interface_layer.hpp"
#include "engine/ui/graphic.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
struct Ray;

/// The engine's interface: an EngineSystem and the UiSystem service (also the engine's
/// InterfaceList, which the renderer draws). Make it after the renderer (or without one:
/// headless runs lay out and hit-test the same) and destroy it before the engine.
///
/// Each frame, when the renderer prepares to draw (or in Render without a renderer): the
/// cross-fades advance, every enabled canvas is laid out from its root down and its
/// graphics, in draw order, become quads in the draw list.
class UiSystem final : public EngineSystem {
public:
    /// A system registered with `engine` (service and frame hooks); it registers the
    /// interface's component types too.
    static std::unique_ptr<UiSystem> Create(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The graphics that are raycast targets under `screen` (pixels from the bottom-left),
    /// topmost first, in the reverse of drawing order (see Canvas): screen-space canvases
    /// before world-space ones, by sortingOrder then hierarchy order (nearer first for
    /// world-space ones), inside a canvas later in the hierarchy first. Skipped: graphics that are
    /// disabled or on inactive objects, not raycast targets, under a group that does not block
    /// raycasts, or clipped away by a RectMask at that point. Clears `hits` first.
    void Raycast(Vector2 screen, std::vector<Graphic*>& hits) const;
    /// The screen in pixels: the renderer's surface, else the size set below.
    Vector2 ScreenSize() const;
    /// The screen size used when there is no renderer (headless tools and tests).
    void SetScreenSize(Vector2 size);

    /// Lays out and builds the draw list now for a screen of `width` × `height` pixels.
    /// The renderer's frame does this; tests may call it directly.
    void Update(int width, int height);
    /// The last draw list built.
    const InterfaceList& DrawList() const { return list_; }
    /// Graphics drawn in the last draw list.
    int GraphicsDrawn() const { return graphicsDrawn_; }

    void Render() override;

    // --- for Canvas: canvases join when enabled and leave when disabled ---
    void Track(Canvas& canvas);
    void Untrack(Canvas& canvas);

private:
    class List final : public InterfaceList {
    public:
        explicit List(UiSystem& owner)
            : owner_(owner) {}
        void Prepare(int width, int height) override { owner_.Update(width, height); }

    private:
        UiSystem& owner_;
    };
    // One object's place while walking a canvas.
    struct Node {
        Rect rect;
        Matrix4x4 toRoot;
        float alpha = 1.0f;
        bool blocks = true;
        bool clipped = false;
        Rect clip;
    };

    explicit UiSystem(Engine& engine);
    void SortCanvases(std::vector<Canvas*>& out) const;
    // Places `object` inside its parent's node; false when it has no RectTransform.
    bool Enter(const SceneObject& object, const Node& parent, bool isRoot, Node& node,
               const RectTransform*& rt) const;
    // The node of any object, walking up to its root canvas (for nested canvases that
    // sort on their own); false outside a canvas.
    bool NodeOf(const SceneObject& object, Node& node) const;
    void ApplyMask(const RectTransform& rt, Node& node) const;
    static bool DrawnElsewhere(const RectTransform& rt, bool layerStart);
    bool InsideMasksAbove(const SceneObject& object, Vector2 screen) const;
    void DrawTree(SceneObject& object, const Node& parent, bool isRoot, bool layerStart);
    void Emit(Graphic& graphic, const Node& node);
    void HitTree(const SceneObject& object, const Node& parent, bool isRoot, bool layerStart,
                 const Ray& ray, bool forwardOnly, std::vector<Graphic*>& hits) const;

    Engine& engine_;
    List list_{*this};
    std::vector<Canvas*> canvases_;
    mutable std::vector<Canvas*> sorted_;
    UiGeometry scratch_;
    Vector2 screenSize_{1280.0f, 720.0f};
    std::uint64_t lastFrame_ = ~std::uint64_t{0};
    std::uint64_t fadeFrame_ = ~std::uint64_t{0};
    bool stepFades_ = false;
    float scaledDelta_ = 0.0f;
    float realDelta_ = 0.0f;
    float drawScale_ = 1.0f;
    bool drawWorld_ = false;
    int graphicsDrawn_ = 0;
};

/// The screen size the interface lays out for: the UiSystem's, else the renderer's
/// surface, else 1280 × 720.
Vector2 InterfaceScreenSize(const Engine& engine);

} // namespace engine
