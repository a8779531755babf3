// Particle systems: how many particles live over time (rate, bursts, cap, lifetimes,
// stop and clear), what each starts with, the children an effect is made of, the
// seeded randomness, the billboards they hand to the renderer, and loading from a
// scene file.

#include "engine/core/engine.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/billboards.hpp"
#include "engine/render/effects_registration.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/texture.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::BillboardBlend;
using engine::BillboardList;
using engine::Color;
using engine::ParticleBurst;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::Vector3;

class ParticleTest : public lanefire::test::EngineTest {
protected:
    BillboardList billboards;

    ParticleTest() {
        engine::RegisterEffectComponents();
        engine.SetService<BillboardList>(&billboards);
    }
    ~ParticleTest() override { engine.SetService<BillboardList>(nullptr); }

    /// A system that emits nothing on its own and keeps its particles for a long time;
    /// each test turns on what it looks at.
    ParticleSystem& MakeSystem(std::string_view name = "Effect", SceneObject* parent = nullptr) {
        auto& ps = Make(name, parent).AddComponent<ParticleSystem>();
        ps.rateOverTime = 0;
        ps.startLifetime = 100;
        ps.duration = 10;
        return ps;
    }

    /// One frame, with the list emptied first as the renderer does at each frame's end.
    void Frame() {
        billboards.Clear();
        Step();
    }
};

// --- counts over time ---

struct RateCase {
    float rate;
    int frames;
    std::size_t expected;
};
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.rate << "/s for " << c.frames << " frames";
}

class ParticleRate : public ParticleTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(ParticleRate, EmitsRateTimesTime) {
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = GetParam().rate;
    Step(GetParam().frames);
    EXPECT_EQ(ps.ParticleCount(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ParticleRate,
                         ::testing::Values(RateCase{10, 60, 10}, RateCase{25, 120, 50},
                                           RateCase{7.5f, 120, 15}, RateCase{3, 10, 0},
                                           RateCase{0, 120, 0}));

TEST_F(ParticleTest, BurstsFireAtTheirTimesOncePerCycle) {
    ParticleSystem& ps = MakeSystem();
    ps.duration = 1;
    ps.bursts = {{0.0f, 5}, {0.5f, 3}};
    Step(1);
    EXPECT_EQ(ps.ParticleCount(), 5u) << "the burst at 0 fires with the first step";
    Step(24); // 0.42 s
    EXPECT_EQ(ps.ParticleCount(), 5u);
    Step(10); // 0.58 s
    EXPECT_EQ(ps.ParticleCount(), 8u);
    Step(20); // 0.92 s
    EXPECT_EQ(ps.ParticleCount(), 8u);
    Step(10); // 1.08 s: the second cycle's burst at 0
    EXPECT_EQ(ps.ParticleCount(), 13u);
}

TEST_F(ParticleTest, OneStepOverSeveralBurstsAndACycleEndFiresEachOnce) {
    ParticleSystem& ps = MakeSystem();
    ps.duration = 1;
    ps.bursts = {{0.2f, 1}, {0.4f, 10}, {0.9f, 100}};
    ps.Simulate(0.95f);
    EXPECT_EQ(ps.ParticleCount(), 111u);
    ps.Simulate(0.5f); // wraps: 0.95 -> 1.0, then 0 -> 0.45
    EXPECT_EQ(ps.ParticleCount(), 122u);
}

TEST_F(ParticleTest, NonLoopingSystemEmitsOneCycleThenEndsWhenItsParticlesDie) {
    ParticleSystem& ps = MakeSystem();
    ps.looping = false;
    ps.duration = 0.5f;
    ps.rateOverTime = 20;
    ps.startLifetime = 0.25f;
    ps.bursts = {{0.0f, 4}};
    ps.Simulate(0.5f);
    EXPECT_EQ(ps.ParticleCount(), 14u); // 4 + 20/s * 0.5 s
    EXPECT_TRUE(ps.IsPlaying());
    ps.Simulate(0.2f);
    EXPECT_GT(ps.ParticleCount(), 0u);
    EXPECT_TRUE(ps.IsPlaying()) << "playing until the last particle has died";
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_FALSE(ps.IsAlive());
    ps.Simulate(2.0f);
    EXPECT_EQ(ps.ParticleCount(), 0u) << "no second cycle, no second burst";
}

TEST_F(ParticleTest, MaxParticlesCapsRateBurstsAndEmit) {
    ParticleSystem& ps = MakeSystem();
    ps.maxParticles = 50;
    ps.rateOverTime = 1000;
    Step(60);
    EXPECT_EQ(ps.ParticleCount(), 50u);
    ps.Clear();
    ps.rateOverTime = 0;
    ps.Emit(80);
    EXPECT_EQ(ps.ParticleCount(), 50u);
    // Lowering the cap drops the extra particles.
    ps.maxParticles = 20;
    Step();
    EXPECT_EQ(ps.ParticleCount(), 20u);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& ps = MakeSystem();
    ps.startLifetime = {0.2f, 0.6f};
    ps.Emit(200);
    for (const auto& p : ps.Particles()) {
        EXPECT_GE(p.lifetime, 0.2f);
        EXPECT_LE(p.lifetime, 0.6f);
    }
    ps.Simulate(0.1f);
    EXPECT_EQ(ps.ParticleCount(), 200u);
    ps.Simulate(0.3f); // 0.4 s: some have died, some live
    EXPECT_GT(ps.ParticleCount(), 0u);
    EXPECT_LT(ps.ParticleCount(), 200u);
    for (const auto& p : ps.Particles())
        EXPECT_GT(p.lifetime, 0.4f);
    ps.Simulate(0.25f);
    EXPECT_EQ(ps.ParticleCount(), 0u);
}

TEST_F(ParticleTest, StopLetsLiveParticlesDieAndClearEmptiesAtOnce) {
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = 20;
    ps.startLifetime = 1;
    Step(60);
    ASSERT_EQ(ps.ParticleCount(), 20u);

    ps.Stop();
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsAlive());
    Step(30);
    EXPECT_GT(ps.ParticleCount(), 0u);
    EXPECT_LT(ps.ParticleCount(), 20u) << "no new particles after Stop";
    Step(31);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_FALSE(ps.IsAlive());

    ps.Play();
    Step(30);
    EXPECT_EQ(ps.ParticleCount(), 10u);
    ps.Stop(true, true);
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_FALSE(ps.IsAlive());

    // Clear alone keeps the system emitting.
    ps.Play();
    Step(30);
    ps.Clear();
    EXPECT_EQ(ps.ParticleCount(), 0u);
    EXPECT_TRUE(ps.IsPlaying());
    Step(30);
    EXPECT_EQ(ps.ParticleCount(), 10u);
}

TEST_F(ParticleTest, PauseFreezesUntilPlay) {
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = 10;
    ps.startSpeed = 1;
    Step(30);
    const std::size_t count = ps.ParticleCount();
    const Vector3 where = ps.Particles()[0].position;
    ps.Pause();
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsPaused());
    Step(60);
    EXPECT_EQ(ps.ParticleCount(), count);
    EXPECT_EQ(ps.Particles()[0].position, where);
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_NEAR(ps.CycleTime(), 0.5f, 1e-4f) << "resumes where it was";
    Step(30);
    EXPECT_EQ(ps.ParticleCount(), 10u);
}

TEST_F(ParticleTest, ControlReachesChildSystemsUnlessAskedNotTo) {
    ParticleSystem& root = MakeSystem("Root");
    ParticleSystem& child = MakeSystem("Child", &root.Object());
    ParticleSystem& grandchild = MakeSystem("Grandchild", &child.Object());
    SceneObject& hidden = Make("Hidden", &root.Object());
    ParticleSystem& off = hidden.AddComponent<ParticleSystem>();
    hidden.SetActive(false);
    for (ParticleSystem* ps : {&root, &child, &grandchild})
        ps->rateOverTime = 10;

    root.Stop(true, true);
    EXPECT_FALSE(child.IsPlaying());
    EXPECT_FALSE(grandchild.IsPlaying());

    root.Play(false);
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_FALSE(child.IsPlaying());

    root.Play();
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_TRUE(grandchild.IsPlaying());
    Step(60);
    EXPECT_EQ(grandchild.ParticleCount(), 10u);

    // IsAlive sees the children's particles.
    root.Stop(false, true);
    child.Stop(false, true);
    EXPECT_TRUE(root.IsAlive());
    EXPECT_FALSE(root.IsAlive(false));

    root.Clear();
    EXPECT_EQ(grandchild.ParticleCount(), 0u);
    root.Stop(true, true);
    EXPECT_FALSE(root.IsAlive());
    EXPECT_TRUE(off.IsPlaying()) << "a system on an inactive object is left alone";
}

// --- what particles start with ---

TEST_F(ParticleTest, StartRangesAreHonouredAndUsed) {
    ParticleSystem& ps = MakeSystem();
    ps.startSize = {0.5f, 2.0f};
    ps.startSpeed = {1.0f, 3.0f};
    ps.startColor = Color::Red();
    ps.startColor2 = Color::Blue();
    ps.randomStartColor = true;
    ps.Emit(300);
    float smallest = 10, largest = 0, reddest = 0, bluest = 0;
    for (const auto& p : ps.Particles()) {
        ASSERT_GE(p.size, 0.5f);
        ASSERT_LE(p.size, 2.0f);
        const float speed = p.velocity.Magnitude();
        ASSERT_GE(speed, 1.0f - 1e-4f);
        ASSERT_LE(speed, 3.0f + 1e-4f);
        // A blend of red and blue: no green, red and blue adding up to one.
        ASSERT_EQ(p.color.g, 0.0f);
        ASSERT_NEAR(p.color.r + p.color.b, 1.0f, 1e-5f);
        smallest = std::min(smallest, p.size);
        largest = std::max(largest, p.size);
        reddest = std::max(reddest, p.color.r);
        bluest = std::max(bluest, p.color.b);
    }
    EXPECT_LT(smallest, 0.6f);
    EXPECT_GT(largest, 1.9f);
    EXPECT_GT(reddest, 0.9f);
    EXPECT_GT(bluest, 0.9f);

    // Without the random flag every particle takes the first colour, as the exhaust
    // switching between white and red relies on.
    ps.Clear();
    ps.randomStartColor = false;
    ps.startColor = {1, 0, 0, 1};
    ps.Emit(20);
    for (const auto& p : ps.Particles())
        EXPECT_EQ(p.color, (Color{1, 0, 0, 1}));
}

struct ShapeCase {
    engine::EmitterShape shape;
    const char* name;
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ParticleShape : public ParticleTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ParticleShape, StartsInsideTheShapeMovingTheShapesWay) {
    ParticleSystem& ps = MakeSystem();
    ps.shape = GetParam().shape;
    ps.shapeAngle = 30;
    ps.shapeRadius = 2;
    ps.shapeBox = {1, 2, 3};
    ps.startSpeed = 1;
    ps.Emit(200);
    const float cosLimit = std::cos(30.0f * engine::scalar::kDeg2Rad) - 1e-4f;
    for (const auto& p : ps.Particles()) {
        const Vector3 dir = p.velocity.Normalized();
        switch (ps.shape) {
        case engine::EmitterShape::Cone:
            ASSERT_NEAR(p.position.z, 0.0f, 1e-6f);
            ASSERT_LE(std::hypot(p.position.x, p.position.y), 2.0f + 1e-4f);
            ASSERT_GE(Vector3::Dot(dir, Vector3::Forward()), cosLimit);
            break;
        case engine::EmitterShape::Sphere:
            ASSERT_LE(p.position.Magnitude(), 2.0f + 1e-4f);
            // Outwards: along the line from the centre.
            if (p.position.Magnitude() > 1e-3f) {
                ASSERT_GT(Vector3::Dot(dir, p.position.Normalized()), 0.999f);
            }
            break;
        case engine::EmitterShape::Box:
            ASSERT_LE(std::abs(p.position.x), 0.5f);
            ASSERT_LE(std::abs(p.position.y), 1.0f);
            ASSERT_LE(std::abs(p.position.z), 1.5f);
            ASSERT_EQ(dir, Vector3::Forward());
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParticleShape,
                         ::testing::Values(ShapeCase{engine::EmitterShape::Cone, "Cone"},
                                           ShapeCase{engine::EmitterShape::Sphere, "Sphere"},
                                           ShapeCase{engine::EmitterShape::Box, "Box"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleTest, GravityModifierPullsParticlesDown) {
    auto fall = [&](float seconds) {
        ParticleSystem& ps = MakeSystem();
        ps.startSpeed = 0;
        ps.gravityModifier = 2;
        ps.Emit(1);
        const Vector3 start = ps.Particles()[0].position;
        for (int i = 0; i < 10; ++i)
            ps.Simulate(seconds / 10);
        const engine::Particle p = ps.Particles()[0];
        engine.Destroy(ps.Object());
        return std::pair{p.velocity, p.position - start};
    };
    // Without a physics system: the standard pull.
    auto [v, moved] = fall(0.5f);
    EXPECT_NEAR(v.y, -2 * 9.81f * 0.5f, 1e-3f);
    EXPECT_LT(moved.y, -2.0f);
    EXPECT_EQ(moved.x, 0.0f);
    EXPECT_EQ(moved.z, 0.0f);
    // With one: its gravity, whichever way it points.
    engine::PhysicsSystem physics{engine};
    physics.SetGravity({3, 0, 0});
    auto [v2, moved2] = fall(0.5f);
    EXPECT_NEAR(v2.x, 2 * 3 * 0.5f, 1e-4f);
    EXPECT_EQ(v2.y, 0.0f);
    EXPECT_GT(moved2.x, 0.5f);
}

TEST_F(ParticleTest, WorldParticlesStayBehindAndLocalOnesFollowTheEmitter) {
    ParticleSystem& local = MakeSystem("Local");
    ParticleSystem& world = MakeSystem("World");
    world.simulationSpace = engine::SimulationSpace::World;
    for (ParticleSystem* ps : {&local, &world}) {
        ps->startSpeed = 0;
        ps->shape = engine::EmitterShape::Sphere;
        ps->shapeRadius = 0;
        ps->Object().GetTransform().SetPosition({5, 0, 0});
        ps->Emit(1);
        ps->Object().GetTransform().SetPosition({0, 0, 10});
    }
    Frame();
    ASSERT_EQ(billboards.Billboards().size(), 2u);
    std::vector<Vector3> seen;
    for (const auto& b : billboards.Billboards())
        seen.push_back(b.position);
    EXPECT_NE(std::find(seen.begin(), seen.end(), Vector3{0, 0, 10}), seen.end())
        << "the local particle moved with its emitter";
    EXPECT_NE(std::find(seen.begin(), seen.end(), Vector3{5, 0, 0}), seen.end())
        << "the world particle stayed where it was emitted";
}

TEST_F(ParticleTest, AMovingWorldEmitterSpreadsItsParticlesAlongItsWay) {
    ParticleSystem& ps = MakeSystem();
    ps.simulationSpace = engine::SimulationSpace::World;
    ps.startSpeed = 0;
    ps.shape = engine::EmitterShape::Sphere;
    ps.shapeRadius = 0;
    ps.rateOverTime = 600; // ten a frame
    engine::Transform& t = ps.Object().GetTransform();
    Step();
    ps.Clear();
    t.SetPosition({1, 0, 0});
    Step();
    ASSERT_EQ(ps.ParticleCount(), 10u);
    std::vector<float> xs;
    for (const auto& p : ps.Particles())
        xs.push_back(p.position.x);
    std::sort(xs.begin(), xs.end());
    // After a Clear the way back is not known: all at the emitter.
    EXPECT_EQ(xs.front(), 1.0f);
    ps.Clear();
    Step();
    t.SetPosition({2, 0, 0});
    Step();
    xs.clear();
    for (const auto& p : ps.Particles())
        xs.push_back(p.position.x);
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 20u);
    // The last frame's ten: evenly from just past 1 up to 2.
    EXPECT_NEAR(xs[10], 1.1f, 1e-4f);
    EXPECT_NEAR(xs.back(), 2.0f, 1e-6f);
    for (std::size_t i = 11; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i] - xs[i - 1], 0.1f, 1e-4f);
}

TEST_F(ParticleTest, SameSeedSameParticlesOtherSeedOthers) {
    auto run = [&](std::uint64_t seed) {
        engine.Rng().Seed(seed);
        ParticleSystem& ps = MakeSystem();
        ps.rateOverTime = 40;
        ps.startSize = {0.1f, 1};
        ps.startSpeed = {1, 4};
        ps.randomStartColor = true;
        ps.startColor2 = Color::Black();
        ps.shape = engine::EmitterShape::Sphere;
        Step(30);
        std::vector<engine::Particle> out(ps.Particles().begin(), ps.Particles().end());
        engine.Destroy(ps.Object());
        return out;
    };
    auto same = [](const std::vector<engine::Particle>& a, const std::vector<engine::Particle>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i].position == b[i].position && a[i].velocity == b[i].velocity &&
                  a[i].color == b[i].color && a[i].size == b[i].size &&
                  a[i].lifetime == b[i].lifetime))
                return false;
        return true;
    };
    const auto first = run(42);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_TRUE(same(first, run(42)));
    EXPECT_FALSE(same(first, run(43)));
}

TEST_F(ParticleTest, UnscaledSystemsRunWhileTimeIsStopped) {
    ParticleSystem& scaled = MakeSystem("Scaled");
    ParticleSystem& unscaled = MakeSystem("Unscaled");
    unscaled.useUnscaledTime = true;
    scaled.rateOverTime = unscaled.rateOverTime = 10;
    engine.GetTime().SetTimeScale(0);
    Step(60);
    EXPECT_EQ(scaled.ParticleCount(), 0u);
    EXPECT_EQ(unscaled.ParticleCount(), 10u);
}

// --- billboards ---

TEST_F(ParticleTest, LiveParticlesBecomeOneBatchOfTheSystemsTextureAndBlend) {
    auto spark =
        std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    ParticleSystem& glow = MakeSystem("Glow");
    glow.texture = spark;
    glow.blend = engine::ParticleBlend::Additive;
    glow.startLifetime = 1;
    glow.startSize = 2;
    glow.startColor = {1, 0.5f, 0, 1};
    glow.alphaOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0);
    glow.sizeOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 3);
    glow.startRotation = 30;
    glow.rotationSpeed = 20;
    glow.Emit(4);
    ParticleSystem& smoke = MakeSystem("Smoke");
    smoke.Emit(3);
    MakeSystem("Empty");

    // Two steps of a quarter second: the particles are half way through their lives.
    Step(1, 0.25);
    billboards.Clear();
    Step(1, 0.25);
    const auto batches = billboards.Batches();
    ASSERT_EQ(batches.size(), 2u) << "one batch per system that has particles";
    const engine::BillboardBatch& g = batches[0];
    const engine::BillboardBatch& s = batches[1];
    EXPECT_EQ(g.texture, spark);
    EXPECT_EQ(g.blend, BillboardBlend::Additive);
    EXPECT_EQ(g.count, 4u);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.blend, BillboardBlend::Alpha);
    EXPECT_EQ(s.count, 3u);
    for (std::size_t i = g.first; i < g.first + g.count; ++i) {
        const engine::Billboard& b = billboards.Billboards()[i];
        EXPECT_NEAR(b.color.a, 0.5f, 1e-4f);
        EXPECT_EQ(b.color.r, 1.0f);
        EXPECT_NEAR(b.size, 2 * 2.0f, 1e-4f);
        EXPECT_NEAR(b.rotation, 30 + 20 * 0.5f, 1e-4f);
    }
}

TEST_F(ParticleTest, WithoutABillboardListNothingIsDrawnAndNothingBreaks) {
    engine.SetService<BillboardList>(nullptr);
    ParticleSystem& ps = MakeSystem();
    ps.rateOverTime = 10;
    Step(60);
    EXPECT_EQ(ps.ParticleCount(), 10u);
    EXPECT_TRUE(billboards.Billboards().empty());
    ExpectNoErrors();
}

// --- scene files ---

class Textures final : public engine::AssetResolver {
public:
    std::shared_ptr<engine::Texture> spark =
        std::make_shared<engine::Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
    std::shared_ptr<engine::Asset> Resolve(engine::TypeKey, std::string_view name) override {
        return name == "textures/spark" ? spark : nullptr;
    }
};

TEST_F(ParticleTest, LoadsFromASceneFile) {
    Textures textures;
    const char* text = R"({"objects": [
      {"name": "Sparks", "position": [0, 1, 0], "components": [
        {"type": "ParticleSystem", "duration": 0.5, "looping": false, "playOnEnable": true,
         "startLifetime": [1, 2], "startSpeed": 0, "startSize": 0.25,
         "startColor": "#ff0000", "rateOverTime": 0,
         "bursts": [{"time": 0, "count": 12}, {"time": 0.25, "count": 3}],
         "maxParticles": 64, "shape": "Sphere", "shapeRadius": 0.5,
         "simulationSpace": "World", "gravityModifier": 0.5,
         "sizeOverLifetime": {"keys": [[0, 1], [1, 0]]},
         "texture": "textures/spark", "blend": "Additive"}]},
      {"name": "Idle", "components": [{"type": "ParticleSystem", "playOnEnable": false}]}
    ]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), text, "scenes/Fx.json", &textures));
    ExpectNoErrors();
    auto* ps = engine.Find("Sparks")->FindComponent<ParticleSystem>();
    auto* idle = engine.Find("Idle")->FindComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_EQ(ps->texture, textures.spark);
    EXPECT_EQ(ps->bursts, (std::vector<ParticleBurst>{{0, 12}, {0.25f, 3}}));
    Frame();
    ASSERT_EQ(ps->ParticleCount(), 12u);
    for (const auto& p : ps->Particles()) {
        EXPECT_EQ(p.color, Color::Red());
        EXPECT_EQ(p.size, 0.25f);
        EXPECT_GE(p.lifetime, 1.0f);
        EXPECT_LE(p.lifetime, 2.0f);
        EXPECT_LE(Vector3::Distance(p.position, {0, 1, 0}), 0.5f + 1e-4f);
    }
    Step(20);
    EXPECT_EQ(ps->ParticleCount(), 15u);
    ASSERT_FALSE(billboards.Batches().empty());
    EXPECT_EQ(billboards.Batches().back().blend, BillboardBlend::Additive);
}

TEST_F(ParticleTest, ASavedSystemLoadsBackTheSame) {
    const char* text = R"({"objects": [{"name": "Fx", "components": [
        {"type": "ParticleSystem", "startLifetime": [0.5, 1.5], "startSize": 2,
         "startColor2": [0, 0, 1, 0.5], "randomStartColor": true, "shape": "Box",
         "shapeBox": [1, 2, 3], "bursts": [{"time": 0.25, "count": 4}], "blend": "Additive",
         "alphaOverLifetime": {"keys": [[0, 1], [1, 0]], "postWrap": "Loop"}}]}]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), text, "scenes/Fx.json", nullptr));
    const std::string saved = engine::WriteSceneText(ActiveScene());
    engine::Scene& again = engine.ReplaceScenes("Again");
    ASSERT_TRUE(engine::LoadSceneText(engine, again, saved, "saved.json", nullptr));
    ExpectNoErrors();
    EXPECT_EQ(engine::WriteSceneText(again), saved);
    const auto& ps = *engine.Find("Fx")->FindComponent<ParticleSystem>();
    EXPECT_EQ(ps.startLifetime, engine::RandomRange(0.5f, 1.5f));
    EXPECT_EQ(ps.blend, engine::ParticleBlend::Additive);
    EXPECT_EQ(ps.alphaOverLifetime.PostWrap(), engine::CurveWrap::Loop);
}

TEST_F(ParticleTest, BadValuesInASceneFileAreReportedAndKeepTheirDefaults) {
    const char* text = R"({"objects": [{"name": "Fx", "components": [
        {"type": "ParticleSystem", "shape": "Donut", "startSize": [1, 2, 3],
         "bursts": [{"time": 0, "count": "many"}], "rateOverTime": 4}]}]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), text, "scenes/Fx.json", nullptr));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("/objects/0/components/0/shape"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("/objects/0/components/0/startSize"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("/objects/0/components/0/bursts/0/count"), std::string::npos)
        << errors[2];
    auto* ps = engine.Find("Fx")->FindComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->shape, engine::EmitterShape::Cone);
    EXPECT_EQ(ps->startSize, engine::RandomRange(1.0f));
    EXPECT_EQ(ps->rateOverTime, 4.0f);
}

} // namespace
