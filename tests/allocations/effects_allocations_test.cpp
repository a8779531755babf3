// Running effects allocate nothing once warmed up: particle systems emitting, bursting,
// looping and dying, billboards going to the list, and animators looping, cross-fading,
// taking transitions and calling event methods every pass.

#include "engine/core/engine.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/billboards.hpp"
#include "engine/render/effects_registration.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using engine::AnimationCurve;
using engine::Animator;
using engine::AnimatorState;
using engine::ParticleSystem;
using engine::SceneObject;
using lanefire::alloc::CountDuring;

class Counter : public engine::Component {
public:
    int hits = 0;
    std::size_t letters = 0;
    void Hit(int n) { hits += n; }
    void Say(const std::string& s) { letters += s.size(); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&Counter::Hit>("Hit").Message<&Counter::Say>("Say");
    }
};

// Flips the animator between its two looping states by parameter, so transitions and
// cross-fades keep happening.
class Flipper : public engine::Behaviour {
public:
    Animator* animator = nullptr;

protected:
    void OnFrame() override {
        if (GetEngine().GetTime().FrameCount() % 40 == 0)
            animator->SetInteger("mode", animator->GetInteger("mode") == 0 ? 1 : 0);
    }
};

class EffectsAllocationTest : public lanefire::test::EngineTest {
protected:
    engine::BillboardList billboards;
    // Empties the list at the end of each frame, as the renderer does.
    struct ListClearer final : engine::EngineSystem {
        engine::BillboardList* list = nullptr;
        std::size_t most = 0; // the most billboards one frame held
        void EndFrame() override {
            most = std::max(most, list->Billboards().size());
            list->Clear();
        }
    } clearer;

    EffectsAllocationTest() {
        engine::RegisterEffectComponents();
        engine.SetService<engine::BillboardList>(&billboards);
        clearer.list = &billboards;
        engine.AddSystem(clearer);
    }
    ~EffectsAllocationTest() override {
        engine.RemoveSystem(clearer);
        engine.SetService<engine::BillboardList>(nullptr);
    }
};

AnimatorState Looping(const char* name, float length, float height) {
    AnimatorState s;
    s.name = name;
    s.length = length;
    s.loop = true;
    s.position.y = AnimationCurve::Linear(0, 0, length, height);
    s.rotation.z = AnimationCurve::EaseInOut(0, 0, length, 90);
    engine::AnimationEvent hit;
    hit.time = length / 2;
    hit.method = "Hit";
    hit.argument = engine::EventArgument::Int;
    hit.intValue = 1;
    engine::AnimationEvent say;
    say.time = 0;
    say.method = "Say";
    say.argument = engine::EventArgument::String;
    say.stringValue = "a long enough text that a copy of it would allocate";
    s.events = {hit, say};
    return s;
}

TEST_F(EffectsAllocationTest, RunningEffectsAllocateNothing) {
    constexpr int kFrames = 400;
    for (int i = 0; i < 8; ++i) {
        SceneObject& fx = Make("Fx");
        auto& ps = fx.AddComponent<ParticleSystem>();
        ps.rateOverTime = 200;
        ps.maxParticles = 150; // the cap is hit: emission beyond it is dropped
        ps.startLifetime = {0.2f, 0.9f};
        ps.duration = 0.5f;
        ps.bursts = {{0.1f, 20}};
        ps.gravityModifier = 1;
        ps.simulationSpace =
            i % 2 ? engine::SimulationSpace::World : engine::SimulationSpace::Local;
        ps.alphaOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
        ps.sizeOverLifetime = AnimationCurve::EaseInOut(0, 0.5f, 1, 2);
        SceneObject& child = Make("Sparks", &fx);
        auto& sparks = child.AddComponent<ParticleSystem>();
        sparks.looping = true;
        sparks.duration = 0.3f;
        sparks.rateOverTime = 0;
        sparks.bursts = {{0.0f, 30}};
        sparks.startLifetime = 0.5f;
        sparks.blend = engine::ParticleBlend::Additive;
    }
    std::vector<Counter*> counters;
    for (int i = 0; i < 8; ++i) {
        SceneObject& rig = Make("Rig");
        counters.push_back(&rig.AddComponent<Counter>());
        auto& animator = rig.AddComponent<Animator>();
        animator.states = {Looping("A", 0.4f, 1), Looping("B", 0.7f, 2)};
        animator.parameters = {{"mode", engine::ParameterType::Int, 0}};
        engine::AnimatorTransition toB;
        toB.from = "A";
        toB.to = "B";
        toB.fadeSeconds = 0.2f;
        toB.conditions = {{"mode", engine::ConditionMode::Equals, 1}};
        engine::AnimatorTransition toA = toB;
        toA.from = "B";
        toA.to = "A";
        toA.conditions = {{"mode", engine::ConditionMode::Equals, 0}};
        animator.transitions = {toB, toA};
        rig.AddComponent<Flipper>().animator = &animator;
    }
    Step(120); // the pools and the billboard list reach their working sizes
    const int hitsBefore = counters.front()->hits;

    clearer.most = 0;
    const std::uint64_t allocations = CountDuring([&] { Step(kFrames); });

    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    // The frames did the work, so the zero counts something.
    EXPECT_GT(counters.front()->hits - hitsBefore, kFrames / 60);
    EXPECT_GT(counters.front()->letters, 0u);
    EXPECT_GT(clearer.most, 8u * 100u);
    EXPECT_GT(engine.Find("Fx")->FindComponent<ParticleSystem>()->ParticleCount(), 100u);
}

} // namespace
