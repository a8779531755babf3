#pragma once
// Wheeled test vehicles: a four-wheel car and a two-wheel bike, each a body with a box
// chassis and wheel colliders on child objects. Shared by the wheel tests, the
// determinism test and the physics benchmark (no test framework here).

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

#include <string>
#include <vector>

namespace lanefire::test {

struct Vehicle {
    engine::SceneObject* object = nullptr;
    engine::RigidBody* body = nullptr;
    std::vector<engine::WheelCollider*> wheels; // front ones first
    std::size_t frontCount = 0;

    engine::Vector3 Forward() const { return object->GetTransform().Forward(); }
    float ForwardSpeed() const { return engine::Vector3::Dot(body->Velocity(), Forward()); }
    void SetMotor(float torque) const {
        for (std::size_t i = frontCount; i < wheels.size(); ++i)
            wheels[i]->motorTorque = torque;
    }
    void SetBrake(float torque) const {
        for (engine::WheelCollider* w : wheels)
            w->brakeTorque = torque;
    }
    void SetSteer(float degrees) const {
        for (std::size_t i = 0; i < frontCount; ++i)
            wheels[i]->steerAngle = degrees;
    }
};

struct VehicleParams {
    float mass = 1000.0f;
    engine::Vector3 chassis{1.8f, 0.5f, 4.0f};
    std::vector<engine::Vector3> wheelMounts; // front ones first, in the body's space
    std::size_t frontCount = 2;
    float radius = 0.35f;
    float suspension = 0.3f;
    float spring = 35000.0f;
    float damper = 4500.0f;
    float targetPosition = 0.0f;
};

/// A 1000 kg car on four wheels 1.6 m apart and 2.8 m from axle to axle.
inline VehicleParams CarParams() {
    VehicleParams s;
    s.wheelMounts = {
        {-0.8f, -0.1f, 1.4f}, {0.8f, -0.1f, 1.4f}, {-0.8f, -0.1f, -1.4f}, {0.8f, -0.1f, -1.4f}};
    return s;
}

/// A 200 kg bike on two wheels 1.4 m apart; it needs holding upright.
inline VehicleParams BikeParams() {
    VehicleParams s;
    s.mass = 200.0f;
    s.chassis = {0.4f, 0.6f, 1.8f};
    s.wheelMounts = {{0, -0.2f, 0.7f}, {0, -0.2f, -0.7f}};
    s.frontCount = 1;
    s.radius = 0.33f;
    s.spring = 20000.0f;
    s.damper = 2000.0f;
    return s;
}

inline Vehicle BuildVehicle(engine::Engine& engine, const VehicleParams& params,
                            const engine::Vector3& position, const std::string& name = "Vehicle") {
    Vehicle v;
    v.object = &engine.CreateObject(name);
    v.object->GetTransform().SetPosition(position);
    v.object->AddComponent<engine::BoxCollider>().size = params.chassis;
    v.body = &v.object->AddComponent<engine::RigidBody>();
    v.body->mass = params.mass;
    v.frontCount = params.frontCount;
    for (std::size_t i = 0; i < params.wheelMounts.size(); ++i) {
        engine::SceneObject& w = engine.CreateObject(name + ".Wheel" + std::to_string(i), v.object);
        w.GetTransform().SetLocalPosition(params.wheelMounts[i]);
        auto& wheel = w.AddComponent<engine::WheelCollider>();
        wheel.radius = params.radius;
        wheel.suspensionDistance = params.suspension;
        wheel.spring = params.spring;
        wheel.damper = params.damper;
        wheel.targetPosition = params.targetPosition;
        v.wheels.push_back(&wheel);
    }
    return v;
}

} // namespace lanefire::test
