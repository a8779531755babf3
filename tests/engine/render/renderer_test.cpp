// The renderer's core on the null back end (headless): frustum culling, grouping into
// instanced draws, the frame's billboards and their budget, blob shadows per quality
// level, the environment, and render components set from a scene file.

#include "engine/render/blob_shadow.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Camera;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Renderer;
using engine::Vector3;

class NullRendererTest : public lanefire::test::EngineTest {
protected:
    std::unique_ptr<Renderer> renderer = Renderer::CreateNull(engine);
    std::shared_ptr<Mesh> box = Mesh::Box();

    Camera& MakeCamera(const Vector3& position = {0, 0, 0}) {
        auto& o = Make("Camera");
        o.GetTransform().SetPosition(position);
        Camera& c = o.AddComponent<Camera>();
        c.farClipPlane = 500.0f;
        return c;
    }
    MeshRenderer& MakeBox(const Vector3& position, std::shared_ptr<Material> material = nullptr) {
        auto& o = Make("Box");
        o.GetTransform().SetPosition(position);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = box;
        if (material)
            r.materials.push_back(std::move(material));
        return r;
    }
};

TEST_F(NullRendererTest, DrawsNothingButCountsHeadless) {
    EXPECT_TRUE(renderer->IsNull());
    EXPECT_EQ(engine.GetService<Renderer>(), renderer.get());
    EXPECT_EQ(engine.GetService<engine::BillboardList>(), &renderer->Billboards());
    MakeBox({0, 0, 10});
    Step();
    EXPECT_EQ(renderer->LastFrameStats().cameras, 0) << "no camera, nothing to draw";
    MakeCamera();
    Step();
    EXPECT_EQ(renderer->LastFrameStats().objectsDrawn, 1);
    std::vector<std::uint8_t> pixels;
    int w = 0;
    int h = 0;
    EXPECT_FALSE(renderer->Capture(pixels, w, h));
    EXPECT_FALSE(renderer->SaveScreenshot(testing::TempDir() + "null.png"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(RendererCreate, WithoutAGlContextIsNullWithAnErrorLine) {
    engine::LogCapture log;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    std::unique_ptr<Renderer> renderer = Renderer::Create(engine, {});
    if (renderer)
        GTEST_SKIP() << "a GL context is current in this process";
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("GL context"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(engine.GetService<Renderer>(), nullptr);
}

TEST_F(NullRendererTest, ViewportSizeSetsTheCamerasPixels) {
    Camera& cam = MakeCamera();
    cam.rect = {0.25f, 0.5f, 0.5f, 0.5f};
    renderer->SetViewportSize(400, 200);
    EXPECT_EQ(cam.PixelRect().x, 100.0f);
    EXPECT_EQ(cam.PixelRect().y, 100.0f);
    EXPECT_EQ(cam.PixelWidth(), 200);
    EXPECT_EQ(cam.PixelHeight(), 100);
    EXPECT_FLOAT_EQ(cam.Aspect(), 2.0f);
    renderer->SetViewportSize(0, 100);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(renderer->ViewportWidth(), 400) << "a bad size is refused";
    // A rect reaching past the screen is cut at its edge.
    cam.rect = {0.75f, 0.0f, 0.5f, 1.0f};
    EXPECT_EQ(cam.PixelWidth(), 100);
}

TEST_F(NullRendererTest, CullsWhatTheCameraCannotSee) {
    Camera& cam = MakeCamera();
    engine.Layers().SetName(8, "Hidden");
    struct Case {
        Vector3 position;
        bool visible;
    };
    const Case cases[] = {
        {{0, 0, 10}, true},     // straight ahead
        {{0, 0, -10}, false},   // behind the camera
        {{0, 0, 600}, false},   // past the far plane
        {{300, 0, 10}, false},  // far off to the side
        {{10.7f, 0, 10}, true}, // straddling the right edge (16:9, 60 degrees: 10.26 m)
        {{0, 0, 0.2f}, true},   // around the camera itself
    };
    int expectDrawn = 0;
    for (const Case& c : cases) {
        MakeBox(c.position);
        expectDrawn += c.visible ? 1 : 0;
    }
    // Objects on layers the camera leaves out are neither drawn nor counted as culled.
    MakeBox({0, 0, 20}).Object().SetLayer(8);
    cam.cullingMask = ~engine::LayerMask::Of(8);
    Step();
    const engine::RenderStats s = renderer->LastFrameStats();
    EXPECT_EQ(s.objectsDrawn, expectDrawn);
    EXPECT_EQ(s.objectsCulled, static_cast<int>(std::size(cases)) - expectDrawn);

    // Turning the camera round swaps what is seen.
    cam.Object().GetTransform().SetEulerAngles({0, 180, 0});
    Step();
    EXPECT_EQ(renderer->LastFrameStats().objectsDrawn, 2); // behind, and the one around it
}

TEST_F(NullRendererTest, GroupsSameMeshAndMaterialIntoOneDraw) {
    MakeCamera({0, 20, -30}).Object().GetTransform().SetEulerAngles({20, 0, 0});
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 8; ++i) {
        materials.push_back(std::make_shared<Material>());
        materials.back()->color = engine::Color{i / 8.0f, 0.5f, 1.0f - i / 8.0f, 1.0f};
    }
    for (int i = 0; i < 2000; ++i) {
        // Per-object tints do not split a group.
        MeshRenderer& r = MakeBox(
            {static_cast<float>(i % 40) - 20.0f, 0, static_cast<float>(i / 40)}, materials[i % 8]);
        r.color = engine::Color{1, static_cast<float>(i % 3) / 2.0f, 1, 1};
    }
    Step();
    engine::RenderStats s = renderer->LastFrameStats();
    EXPECT_EQ(s.objectsDrawn, 2000);
    EXPECT_EQ(s.drawCalls, 8 + 1) << "one instanced draw per material, plus the sky";
    EXPECT_EQ(s.triangles, 2000 * 12);

    // A second mesh and a transparent material make groups of their own.
    auto glass = std::make_shared<Material>();
    glass->shader = "Transparent";
    MeshRenderer& a = MakeBox({0, 0, 5}, glass);
    MakeBox({1, 0, 5}, glass);
    a.mesh = Mesh::Box({2, 2, 2});
    Step();
    s = renderer->LastFrameStats();
    EXPECT_EQ(s.drawCalls, 8 + 1 + 2);
}

TEST_F(NullRendererTest, UnknownShaderDrawsAsStandardWithOneErrorLine) {
    MakeCamera();
    auto odd = std::make_shared<Material>();
    odd->SetName("materials/Odd");
    odd->shader = "Chrome";
    MakeBox({0, 0, 10}, odd);
    MakeBox({1, 0, 10}, odd);
    Step(3);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Chrome"), std::string::npos);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1 + 1);
}

TEST_F(NullRendererTest, BillboardsAreDrawnWithinTheBudgetAndCleared) {
    MakeCamera();
    struct Case {
        int quality;
        std::size_t budget;
    };
    const Case cases[] = {{0, Renderer::kMaxBillboards / 4},     {1, Renderer::kMaxBillboards / 2},
                          {2, Renderer::kMaxBillboards * 3 / 4}, {3, Renderer::kMaxBillboards},
                          {5, Renderer::kMaxBillboards},         {9, Renderer::kMaxBillboards}};
    for (const Case& c : cases) {
        renderer->SetQualityLevel(c.quality);
        EXPECT_EQ(renderer->BillboardBudget(), c.budget);
        engine::BillboardList& list = renderer->Billboards();
        list.Begin(nullptr, engine::BillboardBlend::Additive);
        for (std::size_t i = 0; i < Renderer::kMaxBillboards / 2 + 10; ++i)
            list.Add({{0, 0, 10}, 1.0f, 0.0f, engine::Color::White()});
        Step();
        EXPECT_EQ(static_cast<std::size_t>(renderer->LastFrameStats().billboards),
                  std::min(c.budget, Renderer::kMaxBillboards / 2 + 10))
            << "quality " << c.quality;
        EXPECT_TRUE(list.Billboards().empty());
        EXPECT_TRUE(list.Batches().empty());
    }
    EXPECT_EQ(renderer->QualityLevel(), Renderer::kMaxQualityLevel);
}

TEST_F(NullRendererTest, BlobShadowsDrawFromQualityOneUp) {
    MakeCamera({0, 5, -10}).Object().GetTransform().SetEulerAngles({20, 0, 0});
    auto& car = Make("Car");
    car.GetTransform().SetPosition({0, 0.5f, 5});
    auto& shadow = car.AddComponent<engine::BlobShadow>();
    shadow.projection = engine::ShadowProjection::FixedHeight;
    int withShadows = 0;
    for (int quality : {1, 0}) {
        renderer->SetQualityLevel(quality);
        Step();
        if (quality == 1)
            withShadows = renderer->LastFrameStats().drawCalls;
        else
            EXPECT_EQ(renderer->LastFrameStats().drawCalls, withShadows - 1);
    }
    EXPECT_FALSE(renderer->BlobShadowsEnabled());
    // Too high above the ground: no shadow even at full quality.
    renderer->SetQualityLevel(5);
    car.GetTransform().SetPosition({0, 50, 5});
    Step();
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, withShadows - 1);
}

TEST_F(NullRendererTest, SwappingTheSkyRefreshesTheAmbient) {
    engine::Sky night;
    night.topColor = {0.0f, 0.0f, 0.1f, 1};
    night.horizonColor = {0.1f, 0.1f, 0.2f, 1};
    night.bottomColor = {0, 0, 0, 1};
    const engine::Color before = renderer->Settings().ambientColor;
    renderer->SetSky(night);
    const engine::Color after = renderer->Settings().ambientColor;
    EXPECT_LT(after.r + after.g + after.b, before.r + before.g + before.b);
    EXPECT_EQ(renderer->Settings().sky.topColor, night.topColor);

    // A flat ambient stays as given whatever the sky.
    renderer->Settings().ambientSource = engine::AmbientSource::Color;
    renderer->Settings().ambientColor = engine::Color::Red();
    renderer->SetSky(engine::Sky{});
    EXPECT_EQ(renderer->Settings().ambientColor, engine::Color::Red());
}

TEST_F(NullRendererTest, SkyGradientBlendsFromHorizonToTopAndBottom) {
    engine::Sky sky;
    struct Case {
        Vector3 direction;
        engine::Color expected;
    };
    const Case cases[] = {{{0, 1, 0}, sky.topColor},
                          {{1, 0, 0}, sky.horizonColor},
                          {{0, -1, 0}, sky.bottomColor},
                          {Vector3{0, 1, 1}.Normalized(),
                           engine::Color::Lerp(sky.horizonColor, sky.topColor, std::sqrt(0.5f))}};
    for (const Case& c : cases)
        EXPECT_TRUE(engine::ApproxEqual(sky.Sample(c.direction), c.expected, 1e-5f)) << c.direction;
}

TEST_F(NullRendererTest, SceneFilesSetTheRenderComponents) {
    engine::Resources resources(testing::TempDir());
    const std::string scene = R"({"objects": [
      {"name": "World", "components": [{"type": "Environment", "topColor": "#000033",
         "horizonColor": "#223344", "bottomColor": "#000000", "fog": true, "fogStart": 10,
         "fogEnd": 90, "ambientSource": "Sky"}]},
      {"name": "Sun", "rotation": [50, 30, 0],
       "components": [{"type": "Light", "color": [1, 0.9, 0.8], "intensity": 1.2}]},
      {"name": "Main", "tag": "MainCamera", "position": [0, 2, -8],
       "components": [{"type": "Camera", "fieldOfView": 70, "farClipPlane": 300,
                       "clearFlags": "SolidColor", "rect": [0, 0, 1, 1], "depth": 2}]},
      {"name": "Car", "position": [0, 0.5, 5],
       "components": [{"type": "MeshRenderer", "mesh": "primitives/box", "color": "#ff8800",
                       "sortingOrder": 3},
                      {"type": "BlobShadow", "size": [2, 4.5], "projection": "FixedHeight"}]}
    ]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, engine.ActiveScene(), scene, "scenes/Render.json",
                                      &resources));
    ExpectNoErrors();
    Camera* main = Camera::Main(engine);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Object().Name(), "Main");
    EXPECT_FLOAT_EQ(main->fieldOfView, 70.0f);
    EXPECT_EQ(main->clearFlags, engine::CameraClear::SolidColor);
    auto* car = engine.Find("Car")->FindComponent<MeshRenderer>();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->mesh);
    EXPECT_EQ(car->mesh->TriangleCount(), 12u);
    EXPECT_EQ(car->sortingOrder, 3);
    EXPECT_FLOAT_EQ(engine.Find("Sun")->FindComponent<engine::Light>()->intensity, 1.2f);
    EXPECT_TRUE(renderer->Settings().fog);
    EXPECT_FLOAT_EQ(renderer->Settings().fogEnd, 90.0f);
    EXPECT_TRUE(engine::ApproxEqual(renderer->Settings().sky.horizonColor,
                                    engine::Color::FromRgba8(0x22, 0x33, 0x44), 1e-6f));
    Step();
    EXPECT_EQ(renderer->LastFrameStats().objectsDrawn, 1);
}

TEST_F(NullRendererTest, ARendererMadeLaterFindsWhatIsAlreadyOn) {
    renderer.reset();
    MakeCamera();
    MakeBox({0, 0, 10});
    MakeBox({0, 0, -10}).Object().SetActive(false);
    renderer = Renderer::CreateNull(engine);
    Step();
    EXPECT_EQ(renderer->LastFrameStats().objectsDrawn, 1);
    EXPECT_EQ(renderer->LastFrameStats().objectsCulled, 0);
}

TEST_F(NullRendererTest, InstanceMaterialsAreOwnCopies) {
    auto shared = std::make_shared<Material>();
    shared->color = engine::Color::Blue();
    MeshRenderer& a = MakeBox({0, 0, 10}, shared);
    MeshRenderer& b = MakeBox({1, 0, 10}, shared);
    Material& own = a.InstanceMaterial();
    own.color = engine::Color::Red();
    EXPECT_EQ(&a.InstanceMaterial(), &own) << "made once";
    EXPECT_EQ(b.GetMaterial()->color, engine::Color::Blue());
    EXPECT_EQ(shared->color, engine::Color::Blue());
    EXPECT_EQ(a.GetMaterial()->color, engine::Color::Red());
}

} // namespace
