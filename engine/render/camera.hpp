#pragma once
// Cameras: where the world is seen from, onto which part of the screen, and the
// conversions between world, screen and viewport points.

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/math/color.hpp"
#include "engine/math/matrix4x4.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>

namespace engine {

class Engine;

/// What a camera's viewport shows where nothing is drawn.
enum class CameraClear : std::uint8_t {
    Sky,        ///< the sky gradient of the render settings (the background colour without one)
    SolidColor, ///< the background colour
    DepthOnly,  ///< keeps the colours of cameras drawn before it, clears depth
    Nothing,    ///< keeps colours and depth
};

template <>
struct EnumNames<CameraClear> {
    static constexpr EnumName<CameraClear> kNames[] = {{"Sky", CameraClear::Sky},
                                                       {"SolidColor", CameraClear::SolidColor},
                                                       {"DepthOnly", CameraClear::DepthOnly},
                                                       {"Nothing", CameraClear::Nothing}};
};

/// A half-line: from `origin` along the unit vector `direction`.
struct Ray {
    Vector3 origin;
    Vector3 direction;
    /// The point `distance` metres along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A camera on its object: it looks along the object's forward axis (+z), up its +y.
///
/// Every enabled camera on an active object draws, in order of `depth` (lowest first),
/// into its `rect` of the screen; switching views is activating one camera's object and
/// deactivating another's. The main camera (Main) is the enabled camera tagged
/// "MainCamera", else the enabled camera with the lowest depth.
///
/// Screen points are pixels from the bottom-left corner of the screen (y up); viewport
/// points are fractions of the camera's rect, (0, 0) bottom-left to (1, 1) top-right. In
/// both, z is the distance in metres in front of the camera along its forward axis.
class Camera final : public Component {
public:
    /// The tag that marks the main camera; the renderer adds it to the engine's tags.
    static constexpr const char* kMainCameraTag = "MainCamera";

    /// Full vertical angle of view, degrees (perspective only).
    float fieldOfView = 60.0f;
    /// Distances of the near and far clipping planes, metres.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    /// Half the height of the view in metres (orthographic only).
    float orthographicSize = 5.0f;
    CameraClear clearFlags = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// The part of the screen drawn into, as fractions: x, y from the bottom-left, width,
    /// height. Parts outside the screen are cut off.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Drawing order: cameras of lower depth draw first (so higher ones draw on top).
    float depth = 0.0f;
    /// Layers this camera draws.
    LayerMask cullingMask = LayerMask::Everything();

    static void Describe(TypeBuilder& b);

    /// The main camera of `engine` (see the class comment), or null when no camera is on.
    static Camera* Main(const Engine& engine);

    /// The camera's rect on the screen in pixels (x, y from the bottom-left).
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    /// Width / height of the camera's rect on the screen.
    float Aspect() const;

    /// World space to the camera's own space (looking along +z, y up).
    Matrix4x4 WorldToCameraMatrix() const;
    /// The camera's space to GL clip space.
    Matrix4x4 ProjectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    /// The ray from the near plane through a screen point (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    /// The ray from the near plane through a viewport point (z ignored).
    Ray ViewportPointToRay(const Vector3& viewport) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int slot_ = -1;
};

} // namespace engine
