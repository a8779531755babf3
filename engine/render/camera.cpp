#include "engine/render/camera.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

#include <cmath>

namespace engine {

namespace {

// Without a renderer (headless tools) cameras map onto a screen of this size.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

} // namespace

void Camera::Describe(TypeBuilder& b) {
    b.Field<&Camera::fieldOfView>("fieldOfView");
    b.Field<&Camera::nearClipPlane>("nearClipPlane");
    b.Field<&Camera::farClipPlane>("farClipPlane");
    b.Field<&Camera::orthographic>("orthographic");
    b.Field<&Camera::orthographicSize>("orthographicSize");
    b.Field<&Camera::clearFlags>("clearFlags");
    b.Field<&Camera::backgroundColor>("backgroundColor");
    b.Field<&Camera::rect>("rect");
    b.Field<&Camera::depth>("depth");
    b.Field<&Camera::cullingMask>("cullingMask");
}

void Camera::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Track(*this);
}

void Camera::OnDisable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        r->Untrack(*this);
}

Camera* Camera::Main(const Engine& engine) {
    if (Renderer* r = engine.GetService<Renderer>())
        return r->MainCamera();
    std::vector<Camera*> all;
    engine.FindComponents<Camera>(all);
    Camera* best = nullptr;
    bool bestTagged = false;
    for (Camera* c : all) {
        if (!c->IsLive())
            continue;
        const bool tagged = c->Object().CompareTag(kMainCameraTag);
        if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth < best->depth)) {
            best = c;
            bestTagged = tagged;
        }
    }
    return best;
}

Rect Camera::PixelRect() const {
    int w = kDefaultWidth;
    int h = kDefaultHeight;
    if (const Renderer* r = GetEngine().GetService<Renderer>()) {
        w = r->ViewportWidth();
        h = r->ViewportHeight();
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float x0 = scalar::Clamp(rect.x, 0.0f, 1.0f) * fw;
    const float y0 = scalar::Clamp(rect.y, 0.0f, 1.0f) * fh;
    const float x1 = scalar::Clamp(rect.x + rect.width, 0.0f, 1.0f) * fw;
    const float y1 = scalar::Clamp(rect.y + rect.height, 0.0f, 1.0f) * fh;
    return {std::round(x0), std::round(y0), std::round(scalar::Max(0.0f, x1 - x0)),
            std::round(scalar::Max(0.0f, y1 - y0))};
}

int Camera::PixelWidth() const {
    return static_cast<int>(PixelRect().width);
}

int Camera::PixelHeight() const {
    return static_cast<int>(PixelRect().height);
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Transform& t = Object().GetTransform();
    return Matrix4x4::WorldToCamera(t.Position(), t.Rotation());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (orthographic) {
        const float h = orthographicSize;
        return Matrix4x4::Orthographic(-h * aspect, h * aspect, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 c = WorldToCameraMatrix().MultiplyPointAffine(world);
    const float aspect = Aspect();
    float halfH = orthographicSize;
    float halfW = orthographicSize * aspect;
    if (!orthographic) {
        // The view's half-size at the point's distance; a point on the camera's own
        // plane is left undivided rather than sent to infinity.
        const float t = std::tan(fieldOfView * scalar::kDeg2Rad * 0.5f);
        const float z = c.z != 0.0f ? c.z : 1.0f;
        halfH = t * z;
        halfW = halfH * aspect;
    }
    const float nx = halfW != 0.0f ? c.x / halfW : 0.0f;
    const float ny = halfH != 0.0f ? c.y / halfH : 0.0f;
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float aspect = Aspect();
    float halfH = orthographicSize;
    if (!orthographic)
        halfH = std::tan(fieldOfView * scalar::kDeg2Rad * 0.5f) * viewport.z;
    const float halfW = halfH * aspect;
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH,
                        viewport.z};
    const Transform& t = Object().GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const Rect r = PixelRect();
    return {r.width > 0.0f ? (screen.x - r.x) / r.width : 0.0f,
            r.height > 0.0f ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const Rect r = PixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic)
        return {nearPoint, Object().GetTransform().Forward()};
    const Vector3 eye = Object().GetTransform().Position();
    return {nearPoint, (nearPoint - eye).Normalized()};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

} // namespace engine
