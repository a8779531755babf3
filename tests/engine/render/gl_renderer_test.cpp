// The GL renderer on an offscreen GL ES 3 context: small scenes checked by the colours of
// a few pixels (never an exact image), for the sky, lit and unlit meshes, fog, run-time
// mesh edits, scrolling textures, instancing, blob shadows, text and billboards, and the
// screenshot it writes.

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/blob_shadow.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/resources.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"

#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using engine::Camera;
using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Renderer;
using engine::Rgba8;
using engine::Vector3;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Pixel {
    int r, g, b, a;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

bool Near(const Pixel& p, const Color& c, int tolerance) {
    const Rgba8 e = c.ToRgba8();
    return std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance &&
           std::abs(p.b - e.b) <= tolerance;
}

class GlRendererTest : public lanefire::test::EngineTest {
protected:
    lanefire::test::GlTestContext gl{kWidth, kHeight};
    std::unique_ptr<Renderer> renderer;
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;

    void SetUp() override {
        if (!gl.Ok())
            GTEST_SKIP() << gl.Problem();
        renderer = Renderer::Create(engine, {kWidth, kHeight, 3});
        ASSERT_TRUE(renderer) << (log.Errors().empty() ? "" : log.Errors().front());
    }
    void TearDown() override { renderer.reset(); }

    Camera& MakeCamera(const Vector3& position, const Vector3& euler = {0, 0, 0}) {
        auto& o = Make("Camera");
        o.GetTransform().SetPositionAndRotation(position, engine::Quaternion::Euler(euler));
        return o.AddComponent<Camera>();
    }
    MeshRenderer& MakeMesh(std::shared_ptr<Mesh> mesh, const Vector3& position,
                           std::shared_ptr<Material> material) {
        auto& o = Make("Mesh");
        o.GetTransform().SetPosition(position);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.materials.push_back(std::move(material));
        return r;
    }
    static std::shared_ptr<Material> MakeMaterial(const char* shader, Color color) {
        auto m = std::make_shared<Material>();
        m->shader = shader;
        m->color = color;
        return m;
    }
    /// Renders a frame and reads it back.
    void Frame() {
        Step();
        ASSERT_TRUE(renderer->Capture(pixels, width, height));
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
    }
    /// The pixel at fractions (fx, fy) of the frame, fy from the top.
    Pixel At(float fx, float fy) const {
        const int x = std::min(width - 1, static_cast<int>(fx * width));
        const int y = std::min(height - 1, static_cast<int>(fy * height));
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    int Brightness(const Pixel& p) const { return p.r + p.g + p.b; }
};

TEST_F(GlRendererTest, ABoxStandsBeforeTheSky) {
    Camera& cam = MakeCamera({0, 1, -6});
    MakeMesh(Mesh::Box({2, 2, 2}), {0, 1, 0}, MakeMaterial("Unlit", Color{1, 0.1f, 0.1f, 1}));
    engine::Sky sky;
    sky.topColor = {0.1f, 0.2f, 0.8f, 1};
    sky.horizonColor = {0.9f, 0.9f, 0.7f, 1};
    sky.bottomColor = {0.2f, 0.2f, 0.2f, 1};
    renderer->SetSky(sky);
    Frame();
    EXPECT_TRUE(Near(At(0.5f, 0.5f), {1, 0.1f, 0.1f, 1}, 3)) << At(0.5f, 0.5f);
    // The sky where nothing is: its colour in the direction of that pixel.
    for (const auto& [fx, fy] :
         {std::pair{0.05f, 0.02f}, std::pair{0.9f, 0.3f}, std::pair{0.1f, 0.95f}}) {
        const engine::Ray ray = cam.ViewportPointToRay({fx, 1.0f - fy, 0});
        EXPECT_TRUE(Near(At(fx, fy), sky.Sample(ray.direction), 6))
            << At(fx, fy) << " at " << fx << ", " << fy;
    }
    const engine::RenderStats s = renderer->LastFrameStats();
    EXPECT_EQ(s.drawCalls, 2); // the box and the sky
    EXPECT_EQ(s.objectsDrawn, 1);
}

TEST_F(GlRendererTest, TheLightFacingSideIsBrighterAndFogHidesTheDistance) {
    Camera& cam = MakeCamera({0, 0, -5});
    cam.clearFlags = engine::CameraClear::SolidColor;
    cam.backgroundColor = Color::Black();
    auto& sun = Make("Sun");
    sun.GetTransform().SetEulerAngles({0, 90, 0}); // shining along +x: lights faces looking -x
    sun.AddComponent<engine::Light>().intensity = 1.0f;
    renderer->Settings().ambientSource = engine::AmbientSource::Color;
    renderer->Settings().ambientColor = Color{0.2f, 0.2f, 0.2f, 1};
    // Two boxes turned 45 degrees: each shows a face towards -x (lit) and one towards +x.
    auto white = MakeMaterial("Standard", Color::White());
    MeshRenderer& box = MakeMesh(Mesh::Box({2, 2, 2}), {0, 0, 0}, white);
    box.Object().GetTransform().SetEulerAngles({0, 45, 0});
    Frame();
    const Pixel litSide = At(0.42f, 0.5f);
    const Pixel darkSide = At(0.58f, 0.5f);
    EXPECT_GT(Brightness(litSide), Brightness(darkSide) + 150) << litSide << " vs " << darkSide;
    EXPECT_TRUE(Near(darkSide, {0.2f, 0.2f, 0.2f, 1}, 4)) << "ambient only: " << darkSide;

    renderer->Settings().fog = true;
    renderer->Settings().fogColor = Color{0, 0, 1, 1};
    renderer->Settings().fogStart = 0.5f;
    renderer->Settings().fogEnd = 2.0f;
    Frame();
    EXPECT_TRUE(Near(At(0.42f, 0.5f), {0, 0, 1, 1}, 3)) << At(0.42f, 0.5f);
}

TEST_F(GlRendererTest, FogGrowsWithDistanceAcrossOneLargeSurface) {
    // One two-triangle ground 1 km across: every corner is far, its near part is not.
    Camera& cam = MakeCamera({0, 2, 0}, {10, 0, 0});
    MakeMesh(Mesh::Plane({1000, 1000}), {0, 0, 0}, MakeMaterial("Unlit", Color::Red()));
    renderer->Settings().fog = true;
    renderer->Settings().fogColor = Color::Blue();
    renderer->Settings().fogStart = 20.0f;
    renderer->Settings().fogEnd = 200.0f;
    Frame();
    EXPECT_TRUE(Near(At(0.5f, 0.98f), Color::Red(), 3)) << "near ground: " << At(0.5f, 0.98f);
    const Vector3 v = cam.WorldToViewportPoint({0, 0, 300});
    const Pixel far = At(0.5f, 1.0f - v.y);
    EXPECT_GT(far.b, 200) << "300 m away: " << far;
}

TEST_F(GlRendererTest, CamerasDrawTheirLayersIntoTheirOwnRects) {
    engine.Layers().SetName(8, "Left");
    engine.Layers().SetName(9, "Right");
    MeshRenderer& red =
        MakeMesh(Mesh::Box({3, 3, 3}), {0, 0, 5}, MakeMaterial("Unlit", Color::Red()));
    red.Object().SetLayer(8);
    MeshRenderer& green =
        MakeMesh(Mesh::Box({3, 3, 3}), {0, 0, 5}, MakeMaterial("Unlit", Color::Green()));
    green.Object().SetLayer(9);
    Camera& left = MakeCamera({0, 0, 0});
    left.rect = {0, 0, 0.5f, 1};
    left.cullingMask = engine::LayerMask::Of(8);
    left.clearFlags = engine::CameraClear::SolidColor;
    left.backgroundColor = Color::Black();
    Camera& right = MakeCamera({0, 0, 0});
    right.rect = {0.5f, 0, 0.5f, 1};
    right.cullingMask = engine::LayerMask::Of(9);
    right.clearFlags = engine::CameraClear::SolidColor;
    right.backgroundColor = Color::Blue();
    right.depth = 1;
    Frame();
    EXPECT_TRUE(Near(At(0.25f, 0.5f), Color::Red(), 2)) << At(0.25f, 0.5f);
    EXPECT_TRUE(Near(At(0.75f, 0.5f), Color::Green(), 2)) << At(0.75f, 0.5f);
    EXPECT_TRUE(Near(At(0.02f, 0.02f), Color::Black(), 2)) << At(0.02f, 0.02f);
    EXPECT_TRUE(Near(At(0.98f, 0.02f), Color::Blue(), 2)) << "each camera clears only its rect";
    EXPECT_EQ(renderer->LastFrameStats().cameras, 2);
    // Switching views: the right camera's object off, the left one takes the whole job.
    right.Object().SetActive(false);
    left.rect = {0, 0, 1, 1};
    Frame();
    EXPECT_TRUE(Near(At(0.75f, 0.5f), Color::Red(), 2)) << At(0.75f, 0.5f);
}

TEST_F(GlRendererTest, ARunTimeMeshEditShowsInTheNextFrame) {
    Camera& cam = MakeCamera({0, 0, -5});
    cam.clearFlags = engine::CameraClear::SolidColor;
    cam.backgroundColor = Color::Black();
    auto strip = std::make_shared<Mesh>();
    auto place = [&](float x0, float x1) {
        const Vector3 v[] = {{x0, 1, 0}, {x1, 1, 0}, {x1, -1, 0}, {x0, -1, 0}};
        strip->SetVertices(v);
        const std::uint32_t idx[] = {0, 1, 2, 0, 2, 3};
        strip->SetIndices(idx);
    };
    place(-2.5f, -0.5f);
    MakeMesh(strip, {0, 0, 0}, MakeMaterial("Unlit", Color::White()));
    Frame();
    EXPECT_TRUE(Near(At(0.3f, 0.5f), Color::White(), 2)) << At(0.3f, 0.5f);
    EXPECT_TRUE(Near(At(0.7f, 0.5f), Color::Black(), 2)) << At(0.7f, 0.5f);
    place(0.5f, 2.5f);
    Frame();
    EXPECT_TRUE(Near(At(0.3f, 0.5f), Color::Black(), 2)) << At(0.3f, 0.5f);
    EXPECT_TRUE(Near(At(0.7f, 0.5f), Color::White(), 2)) << At(0.7f, 0.5f);
}

TEST_F(GlRendererTest, TextureOffsetScrollsTheTexture) {
    Camera& cam = MakeCamera({0, 0, -1});
    // Two texels: red on the left, green on the right.
    auto texture = std::make_shared<engine::Texture>(
        2, 1, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255});
    auto material = MakeMaterial("Unlit", Color::White());
    material->mainTexture = texture;
    // A quad wider than the view: u runs 0..1 across x = -2..2.
    MakeMesh(Mesh::Quad({4, 4}), {0, 0, 1}, material);
    // Where u = 0.25 and u = 0.75 (the texel centres) are on screen.
    auto sample = [&](float x) {
        const Vector3 v = cam.WorldToViewportPoint({x, 0, 1});
        return At(v.x, 1.0f - v.y);
    };
    auto left = [&] { return sample(-1.0f); };
    auto right = [&] { return sample(1.0f); };
    Frame();
    EXPECT_TRUE(Near(left(), Color::Red(), 12)) << left();
    EXPECT_TRUE(Near(right(), Color::Green(), 12)) << right();
    material->textureOffset = {0.5f, 0.0f};
    Frame();
    EXPECT_TRUE(Near(left(), Color::Green(), 12)) << left();
    EXPECT_TRUE(Near(right(), Color::Red(), 12)) << right();
}

TEST_F(GlRendererTest, InstancingDrawsThousandsOfBoxesInAFewCalls) {
    MakeCamera({0, 30, -30}, {40, 0, 0});
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 8; ++i)
        materials.push_back(
            MakeMaterial("Standard", Color{(i & 1) ? 1.0f : 0.2f, (i & 2) ? 1.0f : 0.2f,
                                           (i & 4) ? 1.0f : 0.2f, 1}));
    auto box = Mesh::Box({0.8f, 0.8f, 0.8f});
    for (int i = 0; i < 2000; ++i)
        MakeMesh(box, {static_cast<float>(i % 50) - 25.0f, 0, static_cast<float>(i / 50)},
                 materials[i % 8]);
    Frame();
    const engine::RenderStats s = renderer->LastFrameStats();
    EXPECT_EQ(s.objectsDrawn, 2000);
    EXPECT_EQ(s.drawCalls, 8 + 1);
    // The lower half of the picture is boxes, not sky.
    const engine::Color horizon = renderer->Settings().sky.horizonColor;
    int boxes = 0;
    for (float fx = 0.3f; fx < 0.7f; fx += 0.05f)
        boxes += Near(At(fx, 0.8f), horizon, 20) ? 0 : 1;
    EXPECT_GE(boxes, 7);
}

TEST_F(GlRendererTest, BlobShadowsDarkenTheGroundUnderTheirObject) {
    Camera& cam = MakeCamera({0, 10, 0}, {90, 0, 0}); // straight down
    cam.clearFlags = engine::CameraClear::SolidColor;
    MakeMesh(Mesh::Plane({40, 40}), {0, 0, 0}, MakeMaterial("Unlit", Color::White()));
    auto& car = Make("Car");
    car.GetTransform().SetPosition({0, 0.5f, 0});
    auto& shadow = car.AddComponent<engine::BlobShadow>();
    shadow.projection = engine::ShadowProjection::FixedHeight;
    shadow.opacity = 0.8f;
    Frame();
    const Pixel under = At(0.5f, 0.5f);
    const Pixel away = At(0.05f, 0.05f);
    EXPECT_TRUE(Near(away, Color::White(), 2)) << away;
    EXPECT_LT(Brightness(under), 3 * 255 / 2) << under;
    renderer->SetQualityLevel(0);
    Frame();
    EXPECT_TRUE(Near(At(0.5f, 0.5f), Color::White(), 2)) << "no blob shadows at level 0";
}

TEST_F(GlRendererTest, RaycastBlobShadowsLandOnTheGroundBelow) {
    engine::PhysicsSystem physics(engine);
    Camera& cam = MakeCamera({0, 10, 0}, {90, 0, 0});
    cam.clearFlags = engine::CameraClear::SolidColor;
    // A white block 2 m high, solid to rays, on a white plane.
    MakeMesh(Mesh::Plane({40, 40}), {0, 0, 0}, MakeMaterial("Unlit", Color::White()));
    MeshRenderer& block =
        MakeMesh(Mesh::Box({6, 2, 6}), {0, 1, 0}, MakeMaterial("Unlit", Color::White()));
    block.Object().AddComponent<engine::BoxCollider>().size = {6, 2, 6};
    auto& car = Make("Car");
    car.GetTransform().SetPosition({0, 3, 0});
    auto& shadow = car.AddComponent<engine::BlobShadow>();
    shadow.opacity = 0.8f;
    shadow.maxDistance = 5.0f;
    Frame();
    // On the block's top: drawn at y = 0 it would be hidden inside the block.
    EXPECT_LT(Brightness(At(0.5f, 0.5f)), 3 * 255 / 2) << At(0.5f, 0.5f);
    // The block's top is 1 m below the car: a ray of 0.5 m finds no ground, so no shadow.
    shadow.maxDistance = 0.5f;
    Frame();
    EXPECT_TRUE(Near(At(0.5f, 0.5f), Color::White(), 2)) << At(0.5f, 0.5f);
}

TEST_F(GlRendererTest, TextAndBillboardsDrawOverTheScene) {
    Camera& cam = MakeCamera({0, 0, -5});
    cam.clearFlags = engine::CameraClear::SolidColor;
    cam.backgroundColor = Color::Black();
    const char* dir = std::getenv("LANEFIRE_SOURCE_DIR");
    const std::filesystem::path source =
        dir && *dir ? std::filesystem::path(dir)
                    : std::filesystem::path(__FILE__).parent_path() / "../../..";
    engine::Resources resources(source / "tests/data/resources");
    auto& label = Make("Label");
    label.GetTransform().SetPosition({-1.5f, 0, 0});
    auto& text = label.AddComponent<engine::TextMesh>();
    text.font = resources.Load<engine::Font>("fonts/Tiny");
    ASSERT_TRUE(text.font);
    text.text = "A"; // a filled square in this font
    text.characterSize = 2.0f;
    text.color = Color::Green();
    Frame();
    EXPECT_GT(At(0.35f, 0.5f).g, 200) << At(0.35f, 0.5f);
    EXPECT_LT(At(0.35f, 0.5f).r, 20);
    // Anchored at its upper-left corner, the text hangs below and to the right of its
    // object's origin.
    text.anchor = engine::TextAnchor::UpperLeft;
    auto at = [&](float x, float y) {
        const Vector3 v = cam.WorldToViewportPoint({x, y, 0});
        return At(v.x, 1.0f - v.y);
    };
    Frame();
    EXPECT_GT(at(-1.0f, -0.8f).g, 200) << at(-1.0f, -0.8f);
    EXPECT_LT(at(-1.7f, 0.3f).g, 10) << at(-1.7f, 0.3f);
    text.anchor = engine::TextAnchor::LowerRight;
    Frame();
    EXPECT_GT(at(-2.1f, 1.0f).g, 200) << at(-2.1f, 1.0f);
    EXPECT_LT(at(-1.3f, -0.3f).g, 10) << at(-1.3f, -0.3f);

    text.text.clear();
    engine::BillboardList& list = *engine.GetService<engine::BillboardList>();
    list.Begin(nullptr, engine::BillboardBlend::Additive);
    list.Add({{1.5f, 0, 0}, 2.0f, 0.0f, Color{1, 0.5f, 0, 1}});
    Frame();
    EXPECT_LT(At(0.35f, 0.5f).g, 10) << "the text is gone";
    const Pixel glow = At(0.65f, 0.5f);
    EXPECT_GT(glow.r, 200) << glow;
    EXPECT_TRUE(list.Billboards().empty());
    Frame();
    EXPECT_LT(At(0.65f, 0.5f).r, 10) << "billboards last one frame";
}

TEST_F(GlRendererTest, SpritesShowTheirImageByPivotAndFlip) {
    Camera& cam = MakeCamera({0, 0, -5});
    cam.clearFlags = engine::CameraClear::SolidColor;
    cam.backgroundColor = Color::Black();
    // Red on the left, green on the right; 1 pixel per metre: a 2 m by 1 m quad whose
    // pivot (its bottom-left corner) sits at the object.
    auto texture = std::make_shared<engine::Texture>(
        2, 1, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255});
    auto& sign = Make("Sign");
    auto& sprite = sign.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = std::make_shared<engine::Sprite>(
        texture, engine::Rect{0, 0, 2, 1}, engine::Vector2{0, 0}, engine::Vector4{}, 1.0f);
    auto at = [&](float x, float y) {
        const Vector3 v = cam.WorldToViewportPoint({x, y, 0});
        return At(v.x, 1.0f - v.y);
    };
    Frame();
    EXPECT_TRUE(Near(at(0.5f, 0.5f), Color::Red(), 12)) << at(0.5f, 0.5f);
    EXPECT_TRUE(Near(at(1.5f, 0.5f), Color::Green(), 12)) << at(1.5f, 0.5f);
    EXPECT_TRUE(Near(at(-0.5f, 0.5f), Color::Black(), 2)) << "nothing left of the pivot";
    sprite.flipX = true;
    Frame();
    EXPECT_TRUE(Near(at(0.5f, 0.5f), Color::Green(), 12)) << at(0.5f, 0.5f);
    EXPECT_TRUE(Near(at(1.5f, 0.5f), Color::Red(), 12)) << at(1.5f, 0.5f);
}

TEST_F(GlRendererTest, ScreenshotsAreThePngOfTheFrame) {
    MakeCamera({0, 1, -6});
    MakeMesh(Mesh::Box(), {0, 1, 0}, MakeMaterial("Unlit", Color::Magenta()));
    Frame();
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / "render-shot.png";
    ASSERT_TRUE(renderer->SaveScreenshot(file));
    int w = 0;
    int h = 0;
    int channels = 0;
    unsigned char* png = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), png));
    stbi_image_free(png);
    std::filesystem::remove(file);
    EXPECT_FALSE(renderer->SaveScreenshot("/no/such/folder/shot.png"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

} // namespace
