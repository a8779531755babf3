// The rendering showcase scene (assets/scenes/RenderDemo.json) is what its generator
// writes, loads without an error line and draws a road under a sky: dark asphalt below
// the middle, sky above the horizon. It also leaves the frame as RenderDemo.png in the
// test temp folder for a look.

#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using lanefire::test::SourceDir;

class RenderDemo : public lanefire::test::EngineTest {};

TEST_F(RenderDemo, SceneIsWhatItsGeneratorWrites) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 to run the generator";
    const std::string command = "python3 \"" +
                                (SourceDir() / "tools/render_demo/make_render_demo.py").string() +
                                "\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(RenderDemo, ShowsARoadUnderTheSky) {
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    lanefire::test::GlTestContext gl(kWidth, kHeight);
    if (!gl.Ok())
        GTEST_SKIP() << gl.Problem();
    std::unique_ptr<engine::Renderer> renderer =
        engine::Renderer::Create(engine, {kWidth, kHeight, 3});
    ASSERT_TRUE(renderer);
    engine::Resources resources(SourceDir() / "assets");
    ASSERT_TRUE(engine::LoadSceneFile(engine, engine.ActiveScene(),
                                      SourceDir() / "assets/scenes/RenderDemo.json", &resources));
    Step();
    ExpectNoErrors();
    std::vector<std::uint8_t> rgba;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(renderer->Capture(rgba, w, h));
    auto at = [&](float fx, float fy) {
        const std::size_t i =
            (static_cast<std::size_t>(fy * (h - 1)) * w + static_cast<std::size_t>(fx * (w - 1))) *
            4;
        return engine::Rgba8{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    const engine::Rgba8 sky = at(0.5f, 0.02f);
    EXPECT_GT(sky.b, sky.r + 40) << "blue sky at the top";
    const engine::Rgba8 road = at(0.55f, 0.97f);
    EXPECT_LT(road.r + road.g + road.b, 3 * 110) << "dark asphalt at the bottom";
    EXPECT_LT(std::abs(road.r - road.b), 25) << "grey, not coloured";
    const engine::RenderStats stats = renderer->LastFrameStats();
    EXPECT_GT(stats.objectsDrawn, 100);
    EXPECT_LT(stats.drawCalls, 40) << "boxes of one mesh are drawn together";
    EXPECT_TRUE(renderer->SaveScreenshot(fs::path(testing::TempDir()) / "RenderDemo.png"));
}

} // namespace
