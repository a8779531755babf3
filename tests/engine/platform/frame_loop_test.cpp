// The runner's per-frame hooks, as the platform's frame loop uses them: pump before the
// frame, the engine's frame (input applied first, then steps, then rendering), swap after
// it; frame lengths from the hooks drive the engine's clock exactly.

#include "engine/core/runner.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_order = nullptr;

class FrameProbe : public engine::Behaviour {
protected:
    void OnFrame() override {
        const auto* in = GetEngine().GetService<engine::Input>();
        g_order->push_back(in->GetKeyDown(engine::KeyCode::Space) ? "frame(space)" : "frame");
    }
};
class RenderProbe : public engine::EngineSystem {
public:
    void Render() override { g_order->push_back("render"); }
};

TEST(FrameLoopTest, PumpFrameRenderAndSwapRunInOrderAndTheHooksEndTheRun) {
    std::vector<std::string> order;
    g_order = &order;
    engine::Runner runner(engine::RunOptions{.frames = 10, .frameTimeFromHooks = true});
    engine::Engine& e = runner.GetEngine();
    engine::Input input(e);
    engine::InputDriver drive(input);
    RenderProbe render;
    e.AddSystem(render);
    e.CreateObject("Probe").AddComponent<FrameProbe>();

    int pumped = 0;
    const double steps[] = {0.5, 0.25, 0.125};
    std::vector<double> realSeen;
    engine::FrameHooks hooks;
    hooks.beforeFrame = [&] {
        order.push_back("pump");
        if (pumped == 1)
            drive.KeyDown(engine::KeyCode::Space);
        return ++pumped <= 3; // the fourth frame is never run
    };
    hooks.frameSeconds = [&] { return steps[pumped - 1]; };
    hooks.afterFrame = [&] {
        order.push_back("swap");
        realSeen.push_back(e.GetTime().RealDeltaTime());
    };
    runner.SetHooks(std::move(hooks));
    const engine::RunSummary summary = runner.Run();

    EXPECT_EQ(summary.frames, 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"pump", "frame", "render", "swap", "pump",
                                               "frame(space)", "render", "swap", "pump", "frame",
                                               "render", "swap", "pump"}));
    EXPECT_EQ(realSeen, (std::vector<double>{0.5, 0.25, 0.125})) << "the hooks' steps, exactly";
    e.RemoveSystem(render);
    g_order = nullptr;
}

} // namespace
