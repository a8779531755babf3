#pragma once
// Interface layout: where a widget's rectangle sits inside its parent's rectangle.

#include "engine/core/component.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectMask;

/// The rectangle of an interface object, in canvas units, placed inside the rectangle of
/// its parent (another RectTransform, or the canvas itself).
///
/// The anchors are fractions of the parent's rectangle, (0, 0) its bottom-left and (1, 1)
/// its top-right corner. Equal anchors pin the widget to one point and `sizeDelta` is its
/// size; spread anchors stretch it with the parent and `sizeDelta` is added to the
/// stretch (negative insets it). The pivot (fractions of the widget's own rectangle) is
/// the point placed at `anchoredPosition` from the anchors' reference point, and the point
/// the object's rotation and scale turn about. Rotation and scale come from the object's
/// Transform; its local position is not used: the anchors place the object.
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};

    static void Describe(TypeBuilder& b);

    /// The rectangle in its own space: the pivot at (0, 0), canvas units.
    Rect GetRect() const;
    /// Width and height in canvas units.
    Vector2 Size() const;
    /// Sets sizeDelta so that the size becomes `size` with the current anchors.
    void SetSize(Vector2 size);
    /// These set their field and mark the layout dirty.
    void SetAnchoredPosition(Vector2 position);
    void SetSizeDelta(Vector2 delta);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 value);

    /// From the rectangle's own space to the root of its canvas: screen pixels (z = 0) for
    /// a screen-space canvas, world metres for a world-space one. Identity outside any
    /// canvas.
    Matrix4x4 LocalToRoot() const;
    /// Where the pivot is in root space (screen pixels, or world metres in a world-space
    /// canvas): what moving an interface object to another object's place works with.
    Vector3 RootPosition() const;
    /// Moves the pivot to `position` in root space by changing anchoredPosition (the
    /// depth is ignored). Nothing for a root canvas, which its screen or object places.
    void SetRootPosition(const Vector3& position);
    /// The screen point's place in the rectangle's own space; false when the rectangle is
    /// degenerate (zero scale) or, in world space, seen edge-on or from behind the camera.
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;
    /// True when the screen point falls inside the rectangle (rotation and scale included).
    bool ContainsScreenPoint(Vector2 screen) const;
    /// A point of the rectangle's own space on the screen, pixels from the bottom-left.
    Vector2 LocalToScreen(Vector2 local) const;
    /// The corners on the screen: bottom-left, top-left, top-right, bottom-right.
    void GetScreenCorners(Vector2 (&corners)[4]) const;
    /// The canvas it is drawn in: the nearest Canvas on this object or above it; null
    /// when none.
    Canvas* GetCanvas() const;

    /// Set by the setters above (and by the interface when a parent's size changes);
    /// text and images rebuild their geometry when it is set.
    bool LayoutDirty() const { return layoutDirty_; }
    void MarkLayoutDirty() { layoutDirty_ = true; }

    /// Places a rectangle inside its parent: `parentRect` is the parent's rectangle in the
    /// parent's own space. Gives the child's own rectangle and the child-to-parent matrix
    /// (pivot translation, then the object's local rotation and scale).
    void PlaceIn(const Rect& parentRect, Rect& rect, Matrix4x4& toParent) const;
    /// Where the line origin + t * direction meets the plane of a rectangle whose own space
    /// maps to root space through `toRoot`, in that own space. False when the line runs
    /// along the plane or, with `forwardOnly`, meets it behind the origin.
    static bool RayToLocal(const Vector3& origin, const Vector3& direction, const Matrix4x4& toRoot,
                           bool forwardOnly, Vector2& local);

protected:
    void OnCreate() override;

private:
    friend class UiSystem;
    friend class Canvas;
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask;
    // Computes rect and local-to-root by walking up to the canvas (queries between frames).
    void Compute(Rect& rect, Matrix4x4& toRoot) const;
    // The rectangle of a root canvas: the screen (in canvas units) or its own size.
    void PlaceAsRoot(const Canvas& canvas, Rect& rect, Matrix4x4& toRoot) const;

    // A component of the same object, checked against its handle on every use: one
    // destroyed without ever having been created leaves no dangling pointer here.
    template <class T>
    struct Sibling {
        T* component = nullptr;
        HandleId handle;
        T* Get() const { return component && HandleTable::Resolve(handle) ? component : nullptr; }
        void Set(T* c) {
            component = c;
            handle = c ? c->Handle() : HandleId{};
        }
    };
    // The object's interface components, kept here so the frame's walk needs no search.
    Sibling<Graphic> graphic_;
    Sibling<CanvasGroup> group_;
    Sibling<RectMask> mask_;
    Sibling<Canvas> canvas_;
    bool layoutDirty_ = true;
    Vector2 laidSize_{-1.0f, -1.0f}; // the size at the last layout, to spot changes
};

} // namespace engine
