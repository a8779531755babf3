// The same scene run twice for 1,000 steps ends bit for bit the same: a pile of crates, a
// driving car, a trigger whose hook kicks what enters it, all hashed every 100 steps.

#include "engine/core/clock.hpp"
#include "engine/physics/physics_system.hpp"
#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/engine/physics/vehicle_builder.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace lanefire::test {
namespace {

using engine::Vector3;

class Kick : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider& other) override {
        if (engine::RigidBody* body = other.AttachedBody())
            body->AddForce({0, 4, 1}, engine::ForceMode::VelocityChange);
    }
};

struct Outcome {
    std::uint64_t hash = 14695981039346656037ull;
    float carTravel = 0.0f; // farthest from the start
    float crateSpread = 0.0f;
};

void Mix(std::uint64_t& h, float f) {
    h = (h ^ std::bit_cast<std::uint32_t>(f)) * 1099511628211ull;
}

Outcome RunScene() {
    engine::ManualClock clock;
    engine::Engine engine(clock, 1234);
    engine::PhysicsSystem physics(engine);
    std::vector<engine::Vector3> vertices;
    std::vector<std::uint32_t> indices;
    for (int z = 0; z <= 10; ++z)
        for (int x = 0; x <= 10; ++x)
            vertices.push_back({x * 20.0f - 100.0f, std::sin(x * 0.7f) * std::cos(z * 0.5f) * 0.4f,
                                z * 20.0f - 100.0f});
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x) {
            const auto at = [](int i, int k) { return std::uint32_t(k * 11 + i); };
            indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z),
                                           at(x + 1, z + 1), at(x + 1, z)});
        }
    engine.CreateObject("Ground").AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);

    std::vector<engine::RigidBody*> bodies;
    for (int i = 0; i < 12; ++i) {
        auto& crate = engine.CreateObject("Crate");
        crate.GetTransform().SetPosition({engine.Rng().Range(-1.5f, 1.5f), 2.0f + i * 1.1f,
                                          15.0f + engine.Rng().Range(-1.5f, 1.5f)});
        crate.GetTransform().SetRotation(
            engine::Quaternion::Euler(0, engine.Rng().Range(0.0f, 90.0f), 0));
        crate.AddComponent<engine::BoxCollider>();
        bodies.push_back(&crate.AddComponent<engine::RigidBody>());
    }
    auto& pad = engine.CreateObject("Pad");
    pad.GetTransform().SetPosition({0, 0.5f, 15});
    auto& padBox = pad.AddComponent<engine::BoxCollider>();
    padBox.size = {6, 1, 6};
    padBox.isTrigger = true;
    pad.AddComponent<Kick>();

    Vehicle car = BuildVehicle(engine, CarParams(), {0, 0.8f, 0});
    car.SetMotor(350.0f);
    car.SetSteer(8.0f);
    bodies.push_back(car.body);

    Outcome out;
    for (int step = 1; step <= 1000; ++step) {
        clock.Advance(0.02);
        engine.RunFrame();
        out.carTravel =
            std::max(out.carTravel, Vector3::Distance(car.body->Position(), {0, 0.8f, 0}));
        if (step % 100 == 0)
            for (engine::RigidBody* b : bodies) {
                const Vector3 p = b->Position();
                const engine::Quaternion q = b->Rotation();
                for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
                    Mix(out.hash, f);
            }
    }
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 12; ++i) {
        lo = std::min(lo, bodies[static_cast<std::size_t>(i)]->Position().y);
        hi = std::max(hi, bodies[static_cast<std::size_t>(i)]->Position().y);
    }
    out.crateSpread = hi - lo;
    return out;
}

TEST(PhysicsDeterminismTest, TwoRunsOfAThousandStepsEndBitForBitAlike) {
    engine::LogCapture log;
    const Outcome first = RunScene();
    const Outcome second = RunScene();
    EXPECT_EQ(first.hash, second.hash);
    // The scene really moved: the car drove off and the pile came down.
    EXPECT_GT(first.carTravel, 20.0f);
    EXPECT_LT(first.crateSpread, 6.0f);
    EXPECT_TRUE(log.Errors().empty());
}

} // namespace
} // namespace lanefire::test
