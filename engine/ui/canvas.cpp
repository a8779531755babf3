#include "engine/ui/canvas.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

#include <cmath>

namespace engine {

void Canvas::Describe(TypeBuilder& b) {
    b.Field<&Canvas::renderMode>("renderMode");
    b.Field<&Canvas::sortingOrder>("sortingOrder");
    b.Field<&Canvas::overrideSorting>("overrideSorting");
    b.Field<&Canvas::worldCamera>("worldCamera");
}

bool Canvas::IsRootCanvas() const {
    const SceneObject* parent = Object().GetTransform().Parent();
    return !parent || !parent->FindComponentAbove<Canvas>(true);
}

Canvas* Canvas::RootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (const SceneObject* o = Object().GetTransform().Parent(); o; o = o->GetTransform().Parent())
        if (Canvas* c = o->FindComponent<Canvas>())
            root = c;
    return root;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    if (root->renderMode == CanvasRenderMode::WorldSpace)
        return 1.0f;
    const CanvasScaler* scaler = root->Object().FindComponent<CanvasScaler>();
    if (!scaler || !scaler->Enabled())
        return 1.0f;
    return scaler->FactorFor(InterfaceScreenSize(GetEngine()));
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = RootCanvas();
    if (root->renderMode != CanvasRenderMode::WorldSpace)
        return nullptr;
    if (Camera* c = root->worldCamera.Get())
        return c;
    return Camera::Main(GetEngine());
}

void Canvas::OnCreate() {
    // The canvas's rectangle is the root every child is laid out in.
    RectTransform* rt = Object().FindComponent<RectTransform>();
    if (!rt)
        rt = &Object().AddComponent<RectTransform>();
    if (!rt->canvas_.Get())
        rt->canvas_.Set(this);
}

void Canvas::OnDestroy() {
    if (RectTransform* rt = Object().FindComponent<RectTransform>();
        rt && rt->canvas_.Get() == this)
        rt->canvas_.Set(nullptr);
}

void Canvas::OnEnable() {
    if (UiSystem* ui = GetEngine().GetService<UiSystem>())
        ui->Track(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = GetEngine().GetService<UiSystem>())
        ui->Untrack(*this);
}

void CanvasScaler::Describe(TypeBuilder& b) {
    b.Field<&CanvasScaler::uiScaleMode>("uiScaleMode");
    b.Field<&CanvasScaler::scaleFactor>("scaleFactor");
    b.Field<&CanvasScaler::referenceResolution>("referenceResolution");
    b.Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight");
}

float CanvasScaler::FactorFor(Vector2 screen) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) {
        if (scaleFactor > 0.0f && std::isfinite(scaleFactor))
            return scaleFactor;
        if (!warned_) {
            warned_ = true;
            log::Error("CanvasScaler on '{}': scale factor {} is not positive; 1 is used",
                       Object().Name(), scaleFactor);
        }
        return 1.0f;
    }
    const Vector2 ref = referenceResolution;
    if (!(ref.x > 0.0f) || !(ref.y > 0.0f) || !std::isfinite(ref.x) || !std::isfinite(ref.y)) {
        if (!warned_) {
            warned_ = true;
            log::Error("CanvasScaler on '{}': reference resolution {} x {} is not positive; "
                       "scale 1 is used",
                       Object().Name(), ref.x, ref.y);
        }
        return 1.0f;
    }
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f))
        return 1.0f;
    const float match =
        scalar::Clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f);
    // Blending the logarithms keeps the factor between the two ratios in a way that is
    // symmetric: halfway between 2x and 0.5x is 1x, not 1.25x.
    const float byWidth = std::log2(screen.x / ref.x);
    const float byHeight = std::log2(screen.y / ref.y);
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

} // namespace engine
