#include "engine/ui/rect_transform.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/ui_system.hpp"

#include <cmath>

namespace engine {

bool RectTransform::RayToLocal(const Vector3& origin, const Vector3& direction, const Matrix4x4& m,
                               bool forwardOnly, Vector2& local) {
    const Vector3 p0 = m.MultiplyPointAffine({0.0f, 0.0f, 0.0f});
    const Vector3 ex = m.MultiplyVector({1.0f, 0.0f, 0.0f});
    const Vector3 ey = m.MultiplyVector({0.0f, 1.0f, 0.0f});
    const Vector3 n = Vector3::Cross(ex, ey);
    const float denom = Vector3::Dot(n, direction);
    if (std::fabs(denom) < 1e-12f)
        return false;
    const float t = Vector3::Dot(n, p0 - origin) / denom;
    if (forwardOnly && t < 0.0f)
        return false;
    const Vector3 h = origin + direction * t - p0;
    const float a = Vector3::Dot(ex, ex);
    const float b = Vector3::Dot(ex, ey);
    const float c = Vector3::Dot(ey, ey);
    const float d = Vector3::Dot(ex, h);
    const float e = Vector3::Dot(ey, h);
    const float det = a * c - b * b;
    if (std::fabs(det) < 1e-20f)
        return false;
    local = {(c * d - b * e) / det, (a * e - b * d) / det};
    return std::isfinite(local.x) && std::isfinite(local.y);
}

void RectTransform::Describe(TypeBuilder& b) {
    b.Field<&RectTransform::anchorMin>("anchorMin");
    b.Field<&RectTransform::anchorMax>("anchorMax");
    b.Field<&RectTransform::pivot>("pivot");
    b.Field<&RectTransform::anchoredPosition>("anchoredPosition");
    b.Field<&RectTransform::sizeDelta>("sizeDelta");
}

void RectTransform::OnCreate() {
    // Components made before this one on the object could not register with it.
    SceneObject& o = Object();
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.ComponentAt(i);
        if (c.IsDestroyed())
            continue;
        if (!graphic_.Get())
            graphic_.Set(dynamic_cast<Graphic*>(&c));
        if (!group_.Get())
            group_.Set(dynamic_cast<CanvasGroup*>(&c));
        if (!mask_.Get())
            mask_.Set(dynamic_cast<RectMask*>(&c));
        if (!canvas_.Get())
            canvas_.Set(dynamic_cast<Canvas*>(&c));
    }
}

void RectTransform::PlaceIn(const Rect& parentRect, Rect& rect, Matrix4x4& toParent) const {
    const Vector2 parentMin = parentRect.Min();
    const Vector2 parentSize = parentRect.Size();
    const Vector2 aMin = parentMin + Vector2::Scale(anchorMin, parentSize);
    const Vector2 aMax = parentMin + Vector2::Scale(anchorMax, parentSize);
    const Vector2 size = (aMax - aMin) + sizeDelta;
    const Vector2 reference = aMin + Vector2::Scale(aMax - aMin, pivot);
    const Vector2 at = reference + anchoredPosition;
    const Vector2 w{scalar::Max(size.x, 0.0f), scalar::Max(size.y, 0.0f)};
    rect = {-pivot.x * w.x, -pivot.y * w.y, w.x, w.y};
    const Transform& t = Object().GetTransform();
    toParent = Matrix4x4::TRS({at.x, at.y, 0.0f}, t.LocalRotation(), t.LocalScale());
}

void RectTransform::PlaceAsRoot(const Canvas& canvas, Rect& rect, Matrix4x4& toRoot) const {
    if (canvas.renderMode == CanvasRenderMode::WorldSpace) {
        const Vector2 w{scalar::Max(sizeDelta.x, 0.0f), scalar::Max(sizeDelta.y, 0.0f)};
        rect = {-pivot.x * w.x, -pivot.y * w.y, w.x, w.y};
        toRoot = Object().GetTransform().LocalToWorld();
        return;
    }
    const float scale = canvas.ScaleFactor();
    const Vector2 screen = InterfaceScreenSize(GetEngine());
    const Vector2 size{screen.x / scale, screen.y / scale};
    rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    toRoot = Matrix4x4::TRS({pivot.x * screen.x, pivot.y * screen.y, 0.0f}, Quaternion::Identity(),
                            {scale, scale, 1.0f});
}

void RectTransform::Compute(Rect& rect, Matrix4x4& toRoot) const {
    if (const Canvas* canvas = Object().FindComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        PlaceAsRoot(*canvas, rect, toRoot);
        return;
    }
    const SceneObject* parent = Object().GetTransform().Parent();
    const RectTransform* parentRect = parent ? parent->FindComponent<RectTransform>() : nullptr;
    if (!parentRect) {
        PlaceIn(Rect{}, rect, toRoot);
        return;
    }
    Rect pr;
    Matrix4x4 pm;
    parentRect->Compute(pr, pm);
    Matrix4x4 toParent;
    PlaceIn(pr, rect, toParent);
    toRoot = pm * toParent;
}

Rect RectTransform::GetRect() const {
    Rect r;
    Matrix4x4 m;
    Compute(r, m);
    return r;
}

Vector2 RectTransform::Size() const {
    return GetRect().Size();
}

void RectTransform::SetSize(Vector2 size) {
    // The stretch the anchors give is the current size minus sizeDelta.
    const Vector2 stretch = Size() - sizeDelta;
    sizeDelta = size - stretch;
    layoutDirty_ = true;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    anchoredPosition = position;
    layoutDirty_ = true;
}

void RectTransform::SetSizeDelta(Vector2 delta) {
    sizeDelta = delta;
    layoutDirty_ = true;
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
    layoutDirty_ = true;
}

void RectTransform::SetPivot(Vector2 value) {
    pivot = value;
    layoutDirty_ = true;
}

Matrix4x4 RectTransform::LocalToRoot() const {
    Rect r;
    Matrix4x4 m;
    Compute(r, m);
    return m;
}

Vector3 RectTransform::RootPosition() const {
    return LocalToRoot().MultiplyPointAffine({0.0f, 0.0f, 0.0f});
}

void RectTransform::SetRootPosition(const Vector3& position) {
    if (const Canvas* canvas = Object().FindComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return;
    const SceneObject* parent = Object().GetTransform().Parent();
    const RectTransform* parentRect = parent ? parent->FindComponent<RectTransform>() : nullptr;
    Rect pr;
    Matrix4x4 pm;
    if (parentRect)
        parentRect->Compute(pr, pm);
    // Into the parent's space along its plane, then relative to the anchors' reference.
    Vector2 at;
    if (!RayToLocal(position, pm.MultiplyVector({0.0f, 0.0f, 1.0f}), pm, false, at))
        return;
    const Vector2 aMin = pr.Min() + Vector2::Scale(anchorMin, pr.Size());
    const Vector2 aMax = pr.Min() + Vector2::Scale(anchorMax, pr.Size());
    SetAnchoredPosition(at - (aMin + Vector2::Scale(aMax - aMin, pivot)));
}

Canvas* RectTransform::GetCanvas() const {
    return Object().FindComponentAbove<Canvas>(true);
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    Rect r;
    Matrix4x4 m;
    Compute(r, m);
    const Canvas* canvas = GetCanvas();
    const Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    if (root && root->renderMode == CanvasRenderMode::WorldSpace) {
        const Camera* camera = root->EventCamera();
        if (!camera)
            return false;
        const Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0.0f});
        return RayToLocal(ray.origin, ray.direction, m, true, local);
    }
    return RayToLocal({screen.x, screen.y, -1.0f}, {0.0f, 0.0f, 1.0f}, m, false, local);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    return ScreenPointToLocal(screen, local) && GetRect().Contains(local);
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    const Vector3 p = LocalToRoot().MultiplyPointAffine({local.x, local.y, 0.0f});
    const Canvas* canvas = GetCanvas();
    const Canvas* root = canvas ? canvas->RootCanvas() : nullptr;
    if (root && root->renderMode == CanvasRenderMode::WorldSpace) {
        if (const Camera* camera = root->EventCamera()) {
            const Vector3 s = camera->WorldToScreenPoint(p);
            return {s.x, s.y};
        }
    }
    return {p.x, p.y};
}

void RectTransform::GetScreenCorners(Vector2 (&corners)[4]) const {
    const Rect r = GetRect();
    corners[0] = LocalToScreen(r.Min());
    corners[1] = LocalToScreen({r.x, r.y + r.height});
    corners[2] = LocalToScreen(r.Max());
    corners[3] = LocalToScreen({r.x + r.width, r.y});
}

} // namespace engine
