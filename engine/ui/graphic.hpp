#pragma once
// Graphics: the drawn parts of the interface (images, text), and the geometry they build.

#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Canvas;
class RectTransform;
class Texture;

/// One corner of a graphic's geometry, in the graphic's own rectangle space (the pivot at
/// (0, 0), canvas units).
struct UiVertex {
    Vector2 position;
    Vector2 uv; ///< v = 0 at the bottom of the texture
    Rgba8 color;
};

/// The quads a graphic draws. Each quad is four corners in order around it; a triangle
/// repeats a corner. Keeps its capacity, so rebuilding adds no allocation.
class UiGeometry {
public:
    /// Empties it, keeping its capacity.
    void Clear() { vertices_.clear(); }
    /// Adds a quad from its four corners in order around it.
    void AddQuad(const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d) {
        vertices_.push_back(a);
        vertices_.push_back(b);
        vertices_.push_back(c);
        vertices_.push_back(d);
    }
    /// An axis-aligned quad: `rect` in the graphic's space, `uvMin`..`uvMax` of the texture.
    void AddRect(const Rect& rect, Vector2 uvMin, Vector2 uvMax, Rgba8 color) {
        const Vector2 lo = rect.Min();
        const Vector2 hi = rect.Max();
        AddQuad({lo, uvMin, color}, {{lo.x, hi.y}, {uvMin.x, uvMax.y}, color}, {hi, uvMax, color},
                {{hi.x, lo.y}, {uvMax.x, uvMin.y}, color});
    }
    /// Four corners per quad, in the order added.
    std::span<const UiVertex> Vertices() const { return vertices_; }
    /// Quads added since the last Clear.
    std::size_t QuadCount() const { return vertices_.size() / 4; }

private:
    std::vector<UiVertex> vertices_;
};

/// The base of everything drawn in a canvas. It needs a RectTransform on its object (one
/// is added when missing) and draws in hierarchy order inside its canvas. The drawn
/// colour is `color` times the cross-fade colour times the groups' alpha.
///
/// A raycast target is what the pointer hits: the topmost one under a press gets it.
/// Invisible graphics (alpha 0) still catch the pointer, which is how a full-screen
/// blocker is made; a group with blocksRaycasts false lets it through instead.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    static void Describe(TypeBuilder& b);

    /// Fills `out` with the quads of the graphic for its current rectangle, tinted with
    /// `color` (the interface applies fades and groups on top). The plain Graphic fills
    /// its rectangle.
    virtual void BuildGeometry(UiGeometry& out);
    /// The texture the geometry samples; null: plain white.
    virtual const AssetRef<Texture>& MainTexture() const;
    /// Changes when the pixels of MainTexture change (a growing glyph atlas).
    virtual std::uint64_t TextureVersion() const { return 0; }
    /// True when the quads are pixel bitmaps (glyphs) that must land on whole screen
    /// pixels to stay sharp.
    virtual bool SnapToPixels() const { return false; }

    /// Sets `color` (and asks for new geometry when it changes).
    void SetColor(Color value);
    /// Asks for the geometry to be rebuilt before the next draw.
    void SetDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }

    /// Blends the cross-fade colour (which multiplies `color`) to `target` over `duration`
    /// seconds, scaled time unless `realTime`; 0 or less sets it at once. A new fade
    /// starts from wherever the last one stands.
    void FadeColorTo(Color target, float duration, bool realTime);
    /// As FadeColorTo, for the alpha of the cross-fade colour only.
    void FadeAlphaTo(float alpha, float duration, bool realTime);
    /// Sets the alpha of the cross-fade colour at once, ending any fade: the render
    /// opacity, apart from the colour and the groups.
    void SetRenderAlpha(float alpha);
    /// The current cross-fade colour (white when never faded).
    Color FadeColor() const { return fadeColor_; }
    /// Advances a running cross-fade by these seconds (the interface calls it each frame).
    void StepFade(float scaledSeconds, float realSeconds);

    /// The rectangle it is drawn in (on its own object).
    RectTransform* GetRectTransform() const;
    /// The canvas it is drawn with: the nearest Canvas on its object or above.
    Canvas* GetCanvas() const;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    /// The rectangle to build geometry in: the one the interface laid out for this draw,
    /// else the RectTransform's current one.
    Rect CurrentRect() const;
    /// Screen pixels per canvas unit of the canvas drawing it.
    float CurrentScale() const;

private:
    friend class UiSystem;
    Rect placedRect_;
    float placedScale_ = 1.0f;
    bool placed_ = false;
    Color fadeColor_ = Color::White();
    Color fadeFrom_ = Color::White();
    Color fadeTo_ = Color::White();
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
    bool fadeAlphaOnly_ = false;
    bool fadeRealTime_ = false;
    bool fading_ = false;
    bool dirty_ = true;
};

} // namespace engine
