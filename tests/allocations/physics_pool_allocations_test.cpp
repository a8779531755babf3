// Pooled physics objects (traffic cars, coins) leave play and come back all the time: once
// each has been through the cycle, taking it out and putting it back at a new place must
// not allocate, in the engine or in the physics back end.

#include "engine/core/engine.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The back end's allocator hook (it allocates with malloc, which the counter does not see).
using BackEndAlloc = void*(std::size_t);
using BackEndFree = void(void*);
void btAlignedAllocSetCustom(BackEndAlloc* allocFunc, BackEndFree* freeFunc);

namespace {

using engine::Behaviour;
using engine::BoxCollider;
using engine::Collider;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vector3;
using lanefire::alloc::CountDuring;
using lanefire::test::EngineTest;

#if !defined(LANEFIRE_ALLOC_COUNTER_UNDER_ASAN)
// The back end keeps its own malloc and free, counted as operator new is.
void* CountedBackEndAlloc(std::size_t size) {
    lanefire::alloc::detail::Counters& c = lanefire::alloc::detail::t_counters;
    if (c.on)
        ++c.count;
    return std::malloc(size);
}
void BackEndFree(void* p) {
    std::free(p);
}
#endif

class ZoneProbe : public Behaviour {
public:
    int enters = 0;

protected:
    void OnTriggerEnter(Collider&) override { ++enters; }
};

class PhysicsPoolTest : public EngineTest {
protected:
    engine::PhysicsSystem physics{engine};
};

TEST_F(PhysicsPoolTest, DeactivatingAndReactivatingPooledBodiesDoesNotAllocate) {
#if !defined(LANEFIRE_ALLOC_COUNTER_UNDER_ASAN)
    // Without the sanitizer, Bullet's own mallocs are counted through its allocator hook;
    // under it, the sanitizer's malloc hook sees them already.
    btAlignedAllocSetCustom(&CountedBackEndAlloc, &BackEndFree);
#endif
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

    // Every frame one car leaves play and another comes back, inside the zone or beside
    // it, driving across it.
    int frame = 0;
    auto cycle = [&] {
        SceneObject& out = *cars[static_cast<std::size_t>(frame % kCars)];
        SceneObject& in = *cars[static_cast<std::size_t>((frame + kCars / 2) % kCars)];
        out.SetActive(false);
        const float x = (frame % 3 == 0) ? 0.0f : 20.0f + static_cast<float>(frame % 5);
        in.GetTransform().SetPosition({x, 0, -1.0f + static_cast<float>(frame % 2)});
        in.SetActive(true);
        in.FindComponent<RigidBody>()->SetVelocity({0, 0, 3});
        ++frame;
        Step(1);
    };
    for (int i = 0; i < 4 * kCars; ++i)
        cycle(); // every car through the cycle: records, pairs and pools at their peak
    const int entersBefore = probe.enters;

    const std::uint64_t allocations = CountDuring([&] {
        for (int i = 0; i < kFrames; ++i)
            cycle();
    });

    EXPECT_EQ(allocations, 0u);
    // The cars did come back into the zone each time, so the zero counts something.
    EXPECT_GE(probe.enters - entersBefore, kFrames / 3);
}

} // namespace
