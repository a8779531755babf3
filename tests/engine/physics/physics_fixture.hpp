#pragma once
// A headless engine with a PhysicsSystem, one physics step per frame, and helpers that
// make boxes, spheres and grounds in a line or two.

#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lanefire::test {

/// Writes every contact and trigger hook it gets as "Receiver.hook:Other" into a log, and
/// runs an optional handler after.
class ContactProbe : public engine::Behaviour {
public:
    EventLog* events = nullptr;
    std::function<void(const engine::Collision&)> onCollisionEnter;
    std::function<void(engine::Collider&)> onTriggerEnter;
    /// The last Collision seen by OnCollisionEnter (pointers valid only in that step).
    engine::Collision lastEnter;
    std::vector<engine::ContactPoint> lastEnterContacts;
    int collisionEnters = 0, collisionStays = 0, collisionExits = 0;
    int triggerEnters = 0, triggerStays = 0, triggerExits = 0;

protected:
    void OnCollisionEnter(const engine::Collision& c) override {
        ++collisionEnters;
        lastEnter = c;
        lastEnterContacts.assign(c.contacts.begin(), c.contacts.end());
        Note("collisionEnter", c.object);
        if (onCollisionEnter)
            onCollisionEnter(c);
    }
    void OnCollisionStay(const engine::Collision& c) override {
        ++collisionStays;
        Note("collisionStay", c.object);
    }
    void OnCollisionExit(const engine::Collision& c) override {
        ++collisionExits;
        Note("collisionExit", c.object);
    }
    void OnTriggerEnter(engine::Collider& other) override {
        ++triggerEnters;
        Note("triggerEnter", &other.Object());
        if (onTriggerEnter)
            onTriggerEnter(other);
    }
    void OnTriggerStay(engine::Collider& other) override {
        ++triggerStays;
        Note("triggerStay", &other.Object());
    }
    void OnTriggerExit(engine::Collider& other) override {
        ++triggerExits;
        Note("triggerExit", &other.Object());
    }

private:
    void Note(const char* hook, const engine::SceneObject* other) {
        if (events)
            events->Add(Object().Name(), std::string(hook) + ":" + (other ? other->Name() : "?"));
    }
};

/// The engine fixture plus a physics system; StepPhysics runs whole physics steps.
class PhysicsTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    // Declared after the engine: made after it, gone before it.
    engine::PhysicsSystem physics{engine};

    /// Runs `steps` frames of exactly one physics step each.
    void StepPhysics(int steps = 1) { Step(steps, kStep); }

    /// A box; with a mass it gets a RigidBody (returned through `body` when asked).
    engine::SceneObject& MakeBox(std::string_view name, const engine::Vector3& position,
                                 const engine::Vector3& size = {1, 1, 1}, float mass = 0.0f,
                                 engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = Make(name, parent);
        o.GetTransform().SetPosition(position);
        o.AddComponent<engine::BoxCollider>().size = size;
        if (mass > 0.0f)
            o.AddComponent<engine::RigidBody>().mass = mass;
        return o;
    }

    engine::SceneObject& MakeSphere(std::string_view name, const engine::Vector3& position,
                                    float radius = 0.5f, float mass = 0.0f) {
        engine::SceneObject& o = Make(name);
        o.GetTransform().SetPosition(position);
        o.AddComponent<engine::SphereCollider>().radius = radius;
        if (mass > 0.0f)
            o.AddComponent<engine::RigidBody>().mass = mass;
        return o;
    }

    /// A static slab whose top face is at height `top`, 400 m across.
    engine::SceneObject& MakeGround(float top = 0.0f) {
        return MakeBox("Ground", {0, top - 0.5f, 0}, {400, 1, 400});
    }

    /// A static grid of triangles at height 0, `cells` x `cells` squares of `cell` metres
    /// centred on the origin, tilted by `slopeDegrees` about the x axis (rising towards +z).
    engine::SceneObject& MakeMeshGround(int cells = 20, float cell = 10.0f,
                                        float slopeDegrees = 0.0f) {
        std::vector<engine::Vector3> vertices;
        std::vector<std::uint32_t> indices;
        const float half = cells * cell * 0.5f;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                vertices.push_back({x * cell - half, 0.0f, z * cell - half});
        const auto at = [cells](int x, int z) { return std::uint32_t(z * (cells + 1) + x); };
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x)
                indices.insert(indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z),
                                               at(x + 1, z + 1), at(x + 1, z)});
        engine::SceneObject& o = Make("MeshGround");
        o.GetTransform().SetRotation(engine::Quaternion::AngleAxis(-slopeDegrees, {1, 0, 0}));
        o.AddComponent<engine::MeshCollider>().SetMesh(vertices, indices);
        return o;
    }

    static engine::RigidBody& Body(engine::SceneObject& o) {
        return *o.FindComponent<engine::RigidBody>();
    }
};

} // namespace lanefire::test
