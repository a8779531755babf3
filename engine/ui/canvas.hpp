#pragma once
// Canvases: the roots of interface trees, drawn over the screen or placed in the world.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector2.hpp"

#include <cstdint>

namespace engine {

class Camera;

/// Where a canvas is drawn.
enum class CanvasRenderMode : std::uint8_t {
    /// Over every camera, with the screen as its rectangle.
    ScreenSpace,
    /// A flat rectangle in the world, drawn by its camera with the scene's depth: its
    /// object's pose places it and its RectTransform's sizeDelta sizes it, in units the
    /// object's scale turns into metres (scale 0.01: 100 units to the metre).
    WorldSpace,
};

template <>
struct EnumNames<CanvasRenderMode> {
    static constexpr EnumName<CanvasRenderMode> kNames[] = {
        {"ScreenSpace", CanvasRenderMode::ScreenSpace},
        {"WorldSpace", CanvasRenderMode::WorldSpace}};
};

/// The root of an interface tree. Everything below it with a RectTransform is laid out
/// in its rectangle and drawn with it, in hierarchy order (later siblings on top).
/// Canvases draw in order of `sortingOrder` (higher on top), then hierarchy order; world-
/// space ones of equal order far to near from their camera, and every screen-space one over
/// all of them. A canvas below another canvas is part of the outer one's drawing.
class Canvas final : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    int sortingOrder = 0;
    /// A canvas below another: sort by its own sortingOrder instead of drawing in place.
    bool overrideSorting = false;
    /// World space: the camera that draws it and turns pointer positions into rays; none:
    /// the main camera.
    Ref<Camera> worldCamera;

    static void Describe(TypeBuilder& b);

    /// True when no canvas lies above this one.
    bool IsRootCanvas() const;
    /// True when it draws as a layer of its own: a root, or a nested canvas overriding the
    /// sorting.
    bool SortsOnItsOwn() const { return overrideSorting || IsRootCanvas(); }
    /// The outermost canvas this one belongs to (itself when it is a root).
    Canvas* RootCanvas() const;
    /// Screen pixels per canvas unit: the CanvasScaler's factor on the root for a
    /// screen-space canvas, 1 without one; 1 in world space.
    float ScaleFactor() const;
    /// The camera for world-space drawing and raycasts (worldCamera, else the main
    /// camera); null in screen space or when there is none.
    Camera* EventCamera() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    int slot_ = -1;
};

/// How a CanvasScaler finds its factor.
enum class CanvasScaleMode : std::uint8_t {
    /// `scaleFactor` screen pixels per canvas unit, whatever the screen.
    ConstantPixelSize,
    /// The canvas keeps the reference resolution's units: the factor follows the screen's
    /// width, height, or a blend of both (`matchWidthOrHeight`).
    ScaleWithScreenSize,
};

template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr EnumName<CanvasScaleMode> kNames[] = {
        {"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
        {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}};
};

/// Scales a screen-space canvas so a layout made for one resolution fits any phone
/// screen. With ScaleWithScreenSize the factor is blended in log space between
/// width / reference width (match 0) and height / reference height (match 1), so a
/// 20:9 screen matched on height keeps the reference height and gains width.
class CanvasScaler final : public Component {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{1920.0f, 1080.0f};
    /// 0: follow the width, 1: follow the height; values between blend.
    float matchWidthOrHeight = 0.0f;

    static void Describe(TypeBuilder& b);

    /// Screen pixels per canvas unit on a screen of `screen` pixels; bad settings (a zero
    /// reference, a non-positive factor) give 1 with one error line.
    float FactorFor(Vector2 screen) const;

private:
    mutable bool warned_ = false;
};

} // namespace engine
