// Same seed, same inputs, same run: a scene driven by the engine's random numbers, the
// fixed step and routines ends in a state whose hash depends only on the seed.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/scene_hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using engine::Behaviour;
using engine::Routine;
using engine::SceneObject;
using engine::Vector3;

// Wanders on the engine's random numbers, spawns and destroys children now and then.
class Wanderer : public Behaviour {
public:
    Routine Spawn() {
        for (;;) {
            co_await engine::WaitSeconds{GetEngine().Rng().Range(0.1f, 0.5f)};
            SceneObject& child = GetEngine().CreateObject("Spark", &Object());
            child.GetTransform().SetLocalPosition(GetEngine().Rng().InsideUnitSphere());
            GetEngine().Destroy(child, GetEngine().Rng().Range(0.2f, 1.0f));
        }
    }

protected:
    void OnStart() override { StartRoutine(Spawn()); }
    void OnPhysicsStep() override {
        engine::Random& rng = GetEngine().Rng();
        velocity = velocity + Vector3{rng.Range(-1.0f, 1.0f), 0, rng.Range(-1.0f, 1.0f)};
        engine::Transform& t = Object().GetTransform();
        t.SetPosition(t.Position() + velocity * GetEngine().GetTime().DeltaTime());
    }
    void OnFrame() override {
        if (GetEngine().Rng().Range(0, 100) == 0)
            Object().GetTransform().Rotate({0, GetEngine().Rng().Range(-90.0f, 90.0f), 0});
    }

private:
    Vector3 velocity{};
};

using lanefire::test::SceneStateHash;

std::uint64_t Simulate(std::uint64_t seed, int frames) {
    engine::ManualClock clock;
    engine::Engine e(clock, seed);
    for (int i = 0; i < 20; ++i)
        e.CreateObject("Wanderer").AddComponent<Wanderer>();
    // Uneven frame lengths, the same in every run: real play never has even frames.
    for (int f = 0; f < frames; ++f) {
        clock.Advance(f % 3 == 0 ? 1.0 / 30.0 : 1.0 / 90.0);
        e.RunFrame();
    }
    return SceneStateHash(e);
}

TEST(DeterminismTest, TheSameSeedGivesTheSameFinalStateAndAnotherSeedDoesNot) {
    const std::uint64_t first = Simulate(1234, 600);
    EXPECT_EQ(Simulate(1234, 600), first);
    EXPECT_NE(Simulate(1235, 600), first);
    EXPECT_NE(Simulate(1234, 599), first) << "the hash must see the last frame";
}

} // namespace
