// Pooled physics objects (traffic cars, coins) leave play and come back all the time: once
// each has been through the cycle, taking it out and putting it back at a new place must
// not allocate, in the engine or in the physics back end.

#include "engine/core/engine.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/allocations/back_end_alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::BoxCollider;
using engine::Collider;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vector3;
using lanefire::alloc::CountDuring;
using lanefire::test::EngineTest;

class ZoneProbe : public Behaviour {
public:
    int enters = 0;

protected:
    void OnTriggerEnter(Collider&) override { ++enters; }
};

// Without the sanitizer, Bullet's own mallocs are counted through its allocator hook;
// under it, the sanitizer's malloc hook sees them already.
void CountBackEndAllocations() {
#if !defined(LANEFIRE_ALLOC_COUNTER_UNDER_ASAN)
    btAlignedAllocSetCustom(&CountedBackEndAlloc, &BackEndFree);
#endif
}

class PhysicsPoolTest : public EngineTest {
protected:
    engine::PhysicsSystem physics{engine};

    struct Cycling {
        std::uint64_t allocations = 0;
        int enters = 0; // trigger entries the probe saw while counting
    };
    // Every frame one object of `pool` leaves play and `comeBack` puts another back in
    // play. Once every one has been through the cycle (records, pairs and pools at their
    // peak), counts what `frames` more frames allocate.
    Cycling Cycle(const std::vector<SceneObject*>& pool, const ZoneProbe& probe, int frames,
                  const std::function<void(SceneObject&, int frame)>& comeBack) {
        CountBackEndAllocations();
        const std::size_t n = pool.size();
        std::size_t frame = 0;
        auto cycle = [&] {
            pool[frame % n]->SetActive(false);
            comeBack(*pool[(frame + n / 2) % n], static_cast<int>(frame));
            ++frame;
            Step(1);
        };
        for (std::size_t i = 0; i < 4 * n; ++i)
            cycle();
        const int entersBefore = probe.enters;
        Cycling result;
        result.allocations = CountDuring([&] {
            for (int i = 0; i < frames; ++i)
                cycle();
        });
        result.enters = probe.enters - entersBefore;
        return result;
    }
};

TEST_F(PhysicsPoolTest, DeactivatingAndReactivatingPooledBodiesDoesNotAllocate) {
    lanefire::alloc::CountPhysicsBackEnd();
    constexpr int kCars = 8;
    constexpr int kFrames = 240;
    SceneObject& zone = Make("Zone");
    auto& zoneBox = zone.AddComponent<BoxCollider>();
    zoneBox.size = {6, 4, 6};
    zoneBox.isTrigger = true;
    auto& probe = zone.AddComponent<ZoneProbe>();

    std::vector<SceneObject*> cars;
    for (int i = 0; i < kCars; ++i) {
        SceneObject& car = Make("Car");
        car.GetTransform().SetPosition({20.0f + 4.0f * static_cast<float>(i), 0, 0});
        auto& body = car.AddComponent<RigidBody>();
        body.useGravity = false;
        car.AddComponent<BoxCollider>().size = {1, 1, 2};
        SceneObject& sensor = Make("Sensor", &car);
        auto& trigger = sensor.AddComponent<BoxCollider>();
        trigger.size = {1.5f, 1.5f, 2.5f};
        trigger.isTrigger = true;
        cars.push_back(&car);
    }

    // Cars come back inside the zone or beside it, driving across it.
    const Cycling run = Cycle(cars, probe, kFrames, [](SceneObject& car, int frame) {
        const float x = (frame % 3 == 0) ? 0.0f : 20.0f + static_cast<float>(frame % 5);
        car.GetTransform().SetPosition({x, 0, -1.0f + static_cast<float>(frame % 2)});
        car.SetActive(true);
        car.FindComponent<RigidBody>()->SetVelocity({0, 0, 3});
    });

    EXPECT_EQ(run.allocations, 0u);
    // The cars did come back into the zone each time, so the zero counts something.
    EXPECT_GE(run.enters, kFrames / 3);
}

TEST_F(PhysicsPoolTest, PickUpsPutBackAlongTheRoadDoNotAllocate) {
    // Static trigger boxes (coins, bonuses) leave play when taken and come back somewhere
    // else: static geometry that moves is the other way into the broadphase.
    constexpr int kPickUps = 8;
    constexpr int kFrames = 240;
    SceneObject& player = Make("Player");
    auto& body = player.AddComponent<RigidBody>();
    body.useGravity = false;
    body.sleepThreshold = 0.0f; // awake, as a driven car is
    player.AddComponent<BoxCollider>().size = {1, 1, 2};
    auto& probe = player.AddComponent<ZoneProbe>();

    std::vector<SceneObject*> pickUps;
    for (int i = 0; i < kPickUps; ++i) {
        SceneObject& p = Make("PickUp");
        p.GetTransform().SetPosition({10.0f + 3.0f * static_cast<float>(i), 0, 0});
        p.AddComponent<BoxCollider>().isTrigger = true;
        pickUps.push_back(&p);
    }

    // On the player every third frame, further along the road otherwise.
    const Cycling run = Cycle(pickUps, probe, kFrames, [](SceneObject& pickUp, int frame) {
        const float z = frame % 3 == 0 ? 0.0f : 20.0f + 2.0f * static_cast<float>(frame % 7);
        pickUp.GetTransform().SetPosition({0, 0, z});
        pickUp.SetActive(true);
    });

    EXPECT_EQ(run.allocations, 0u);
    EXPECT_GE(run.enters, kFrames / 3);
}

} // namespace
