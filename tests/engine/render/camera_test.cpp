// Cameras: conversions between world, screen and viewport points (round trips and the
// fixed points that pin them down), rays through the screen, and which camera is main.

#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using engine::Camera;
using engine::Quaternion;
using engine::Rect;
using engine::Vector3;

struct ViewCase {
    std::string name;
    Vector3 position;
    Vector3 euler;
    float fieldOfView;
    bool orthographic;
    Rect rect;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraConversions : public lanefire::test::EngineTest,
                          public ::testing::WithParamInterface<ViewCase> {
protected:
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateNull(engine, {800, 600});
};

TEST_P(CameraConversions, RoundTripAndPinTheCentre) {
    const ViewCase& c = GetParam();
    auto& obj = Make("Camera");
    obj.GetTransform().SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
    Camera& cam = obj.AddComponent<Camera>();
    cam.fieldOfView = c.fieldOfView;
    cam.orthographic = c.orthographic;
    cam.orthographicSize = 4.0f;
    cam.rect = c.rect;

    // A point straight ahead lands in the middle of the camera's rect, at its distance.
    const Vector3 ahead = c.position + obj.GetTransform().Forward() * 12.0f;
    const Vector3 vp = cam.WorldToViewportPoint(ahead);
    EXPECT_NEAR(vp.x, 0.5f, 1e-4f);
    EXPECT_NEAR(vp.y, 0.5f, 1e-4f);
    EXPECT_NEAR(vp.z, 12.0f, 1e-3f);
    const Vector3 sp = cam.WorldToScreenPoint(ahead);
    const Rect px = cam.PixelRect();
    EXPECT_NEAR(sp.x, px.x + px.width * 0.5f, 1e-2f);
    EXPECT_NEAR(sp.y, px.y + px.height * 0.5f, 1e-2f);

    // The viewport's top-right corner at distance d is where the view's edges meet.
    if (!c.orthographic) {
        const Vector3 corner = cam.ViewportToWorldPoint({1, 1, 10});
        const Vector3 local = obj.GetTransform().InverseTransformPoint(corner);
        const float halfHeight = std::tan(c.fieldOfView * engine::scalar::kDeg2Rad * 0.5f) * 10.0f;
        EXPECT_NEAR(local.y, halfHeight, 1e-3f);
        EXPECT_NEAR(local.x, halfHeight * cam.Aspect(), 1e-3f);
    }

    const Vector3 points[] = {{1, 2, 30}, {-4, 0.5f, 8}, {3, -1, 60}};
    for (const Vector3& offset : points) {
        const Vector3 world = obj.GetTransform().TransformPoint(offset);
        const Vector3 screen = cam.WorldToScreenPoint(world);
        EXPECT_TRUE(engine::ApproxEqual(cam.ScreenToWorldPoint(screen), world, 2e-3f))
            << "screen " << screen;
        const Vector3 viewport = cam.WorldToViewportPoint(world);
        EXPECT_TRUE(engine::ApproxEqual(cam.ViewportToWorldPoint(viewport), world, 2e-3f));
        EXPECT_TRUE(engine::ApproxEqual(cam.ScreenToViewportPoint(screen), viewport, 1e-4f));

        // The ray through the point's screen position passes through the point.
        const engine::Ray ray = cam.ScreenPointToRay(screen);
        EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-4f);
        const float along = Vector3::Dot(world - ray.origin, ray.direction);
        EXPECT_TRUE(engine::ApproxEqual(ray.GetPoint(along), world, 3e-3f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, CameraConversions,
    ::testing::Values(ViewCase{"Forward", {0, 0, 0}, {0, 0, 0}, 60, false, {0, 0, 1, 1}},
                      ViewCase{"ChaseView", {2, 4, -6}, {20, 30, 0}, 75, false, {0, 0, 1, 1}},
                      ViewCase{"RightHalf", {0, 1, 0}, {0, -90, 5}, 45, false, {0.5f, 0, 0.5f, 1}},
                      ViewCase{
                          "Orthographic", {1, 10, 0}, {90, 0, 0}, 60, true, {0, 0.25f, 1, 0.5f}}),
    [](const auto& info) { return info.param.name; });

class MainCamera : public lanefire::test::EngineTest {
protected:
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateNull(engine);

    Camera& MakeCamera(const char* name, float depth) {
        Camera& c = Make(name).AddComponent<Camera>();
        c.depth = depth;
        return c;
    }
};

TEST_F(MainCamera, IsTheTaggedOneElseTheLowestDepth) {
    EXPECT_EQ(Camera::Main(engine), nullptr);
    Camera& high = MakeCamera("High", 5);
    Camera& low = MakeCamera("Low", -1);
    EXPECT_EQ(Camera::Main(engine), &low);
    high.Object().SetTag(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::Main(engine), &high);
    // Switching views by object: the tagged one off, the lowest depth takes over.
    high.Object().SetActive(false);
    EXPECT_EQ(Camera::Main(engine), &low);
    low.SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), nullptr);
    high.Object().SetActive(true);
    EXPECT_EQ(Camera::Main(engine), &high);
}

TEST_F(MainCamera, TheSameRuleHoldsWithoutARenderer) {
    renderer.reset();
    Camera& high = MakeCamera("High", 5);
    Camera& low = MakeCamera("Low", -1);
    EXPECT_EQ(Camera::Main(engine), &low);
    engine.Tags().Add(Camera::kMainCameraTag);
    high.Object().SetTag(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::Main(engine), &high);
}

} // namespace
