// Rendering allocates nothing once warmed up: culling and grouping thousands of moving
// boxes, blob shadows, sprites, text and billboards, on the null back end and on GL.

#include "engine/core/engine.hpp"
#include "engine/render/blob_shadow.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using lanefire::alloc::CountDuring;

// Moves its object and adds a few billboards every frame, as traffic and effects do.
class Mover : public engine::Behaviour {
protected:
    void OnFrame() override {
        engine::Transform& t = Object().GetTransform();
        t.SetPosition(t.Position() + engine::Vector3{0, 0, 0.2f});
        if (t.Position().z > 200.0f)
            t.SetPosition({t.Position().x, t.Position().y, 0.0f});
        auto* list = GetEngine().GetService<engine::BillboardList>();
        list->Begin(nullptr, engine::BillboardBlend::Additive);
        for (int i = 0; i < 3; ++i)
            list->Add({t.Position() + engine::Vector3{0, 1.0f + i, 0}, 0.5f, 10.0f * i,
                       engine::Color::White()});
    }
};

class RenderAllocationTest : public lanefire::test::EngineTest,
                             public ::testing::WithParamInterface<bool> {
protected:
    void Build() {
        auto& cam = Make("Camera");
        cam.GetTransform().SetPositionAndRotation({0, 10, -15},
                                                  engine::Quaternion::Euler(20, 0, 0));
        cam.AddComponent<engine::Camera>();
        Make("Sun").AddComponent<engine::Light>();
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 4; ++i)
            materials.push_back(std::make_shared<engine::Material>());
        materials[3]->shader = "Transparent";
        auto box = engine::Mesh::Box();
        auto texture = std::make_shared<engine::Texture>(2, 2, std::vector<std::uint8_t>(16, 200));
        auto sprite =
            std::make_shared<engine::Sprite>(texture, engine::Rect{0, 0, 2, 2},
                                             engine::Vector2{0.5f, 0.5f}, engine::Vector4{}, 1.0f);
        for (int i = 0; i < 600; ++i) {
            auto& o = Make("Car");
            o.GetTransform().SetPosition(
                {static_cast<float>(i % 6) * 3.0f - 7.5f, 0.5f, static_cast<float>(i / 6) * 2.0f});
            auto& r = o.AddComponent<engine::MeshRenderer>();
            r.mesh = box;
            r.materials.push_back(materials[i % 4]);
            if (i % 10 == 0) {
                o.AddComponent<Mover>();
                auto& s = o.AddComponent<engine::BlobShadow>();
                s.projection = engine::ShadowProjection::FixedHeight;
            }
            if (i % 50 == 0)
                o.AddComponent<engine::SpriteRenderer>().sprite = sprite;
        }
    }
};

TEST_P(RenderAllocationTest, SteadyFramesAllocateNothing) {
    const bool gl = GetParam();
    std::unique_ptr<lanefire::test::GlTestContext> context;
    std::unique_ptr<engine::Renderer> renderer;
    if (gl) {
#ifdef LANEFIRE_ALLOC_COUNTER_UNDER_ASAN
        GTEST_SKIP() << "under the sanitizer the count includes the GL driver's own mallocs";
#endif
        context = std::make_unique<lanefire::test::GlTestContext>(320, 180);
        if (!context->Ok())
            GTEST_SKIP() << context->Problem();
        renderer = engine::Renderer::Create(engine, {320, 180, 3});
        ASSERT_TRUE(renderer);
    } else {
        renderer = engine::Renderer::CreateNull(engine);
    }
    Build();
    Step(30); // uploads, and every list and buffer at its working size
    constexpr int kFrames = 200;
    const std::uint64_t allocations = CountDuring([&] { Step(kFrames); });
    EXPECT_EQ(allocations, 0u) << "over " << kFrames << " frames";
    EXPECT_GT(renderer->LastFrameStats().objectsDrawn, 100);
    EXPECT_GT(renderer->LastFrameStats().billboards, 0);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RenderAllocationTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gl" : "Null"; });

} // namespace
