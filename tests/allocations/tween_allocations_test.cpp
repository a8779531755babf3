// Tweens allocate nothing once warmed up: 500 of every kind on 500 objects, looping or
// chaining a new tween from their completion call, value tweens feeding a receiver, over
// 300 frames.

#include "engine/core/behaviour.hpp"
#include "engine/core/component_type.hpp"
#include "engine/tween/tween_system.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::LoopType;
using engine::SceneObject;
using engine::TweenCall;
using engine::TweenOptions;
using lanefire::alloc::CountDuring;

// Starts its object's next move each time the last one ends, and takes value updates.
class Chain : public engine::Behaviour {
public:
    engine::TweenSystem* tweens = nullptr;
    int legs = 0;
    float last = 0;

    static void Describe(engine::TypeBuilder& t) {
        t.Message<&Chain::Next>("Next").Message<&Chain::Value>("Value");
    }
    void Next(int step) {
        ++legs;
        TweenOptions o;
        o.duration = 0.05f + 0.01f * static_cast<float>(step % 5);
        o.ease = static_cast<engine::EaseType>(step % 33);
        o.delay = step % 3 == 0 ? 0.02f : 0.0f;
        o.onComplete = TweenCall(&Object(), "Next", step + 1);
        const float x = static_cast<float>(step % 7);
        if (step % 2 == 0)
            tweens->MoveTo(Object(), {x, 1, 0}, o);
        else
            tweens->RotateTo(Object(), {0, x * 50.0f, 0}, o);
    }
    void Value(float v) { last = v; }
};

class TweenAllocationTest : public lanefire::test::EngineTest {
protected:
    engine::TweenSystem tweens{engine};
};

TEST_F(TweenAllocationTest, SteadyFramesOfManyTweensAllocateNothing) {
    std::vector<Chain*> chains;
    for (int i = 0; i < 500; ++i) {
        SceneObject& o = Make("Mover");
        auto& chain = o.AddComponent<Chain>();
        chain.tweens = &tweens;
        chains.push_back(&chain);
        TweenOptions loop;
        loop.duration = 0.2f + 0.1f * static_cast<float>(i % 4);
        loop.loop = i % 2 == 0 ? LoopType::Restart : LoopType::PingPong;
        loop.local = i % 3 == 0;
        loop.ease = static_cast<engine::EaseType>(i % 33);
        switch (i % 8) {
        case 0:
            tweens.MoveTo(o, {1, 2, 3}, loop);
            break;
        case 1:
            tweens.ScaleTo(o, {2, 2, 2}, loop);
            break;
        case 2:
            tweens.RotateTo(o, {0, 180, 45}, loop);
            break;
        case 3:
            tweens.PunchScale(o, {0.3f, 0.3f, 1}, loop);
            break;
        case 4:
            tweens.PunchPosition(o, {0, 0.01f, 0}, loop);
            break;
        case 5:
            tweens.ShakeRotation(o, {0, 0, 5}, loop);
            break;
        case 6:
            tweens.ValueTo(o, 0, 1, TweenCall(&o, "Value"), loop);
            break;
        default:
            // A chain: every completion starts the next leg from inside the pass.
            chain.Next(i);
            break;
        }
    }
    ASSERT_EQ(tweens.Count(), 500);
    Step(60);
    const std::uint64_t allocations = CountDuring([&] { Step(300); });
    EXPECT_EQ(allocations, 0u) << "over 300 frames";
    EXPECT_EQ(tweens.Count(), 500);
    // The chains did run leg after leg, and values arrived.
    EXPECT_GT(chains[7]->legs, 20);
    EXPECT_NE(chains[6]->last, 0.0f);
    ExpectNoErrors();
}

} // namespace
