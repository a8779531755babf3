#include "game/stunt/car_collider.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/audio/sounds.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/my_ui.hpp"
#include "game/stunt/stunt_manager.hpp"

namespace game {

namespace {

// The other side's trigger of a shape: the collider that came in when it is one, else the
// first of that shape on its object.
template <class Shape>
void DisableTrigger(engine::Collider& other) {
    if (auto* shape = dynamic_cast<Shape*>(&other)) {
        shape->SetEnabled(false);
        return;
    }
    if (auto* shape = other.Object().FindComponent<Shape>())
        shape->SetEnabled(false);
}

} // namespace

engine::RigidBody* CarCollider::Body() const {
    return Object().FindComponentAbove<engine::RigidBody>();
}

MotorbikeController* CarCollider::Bike() const {
    return Object().FindComponentAbove<MotorbikeController>();
}

void CarCollider::OnPhysicsStep() {
    // Each physics step while on (not each frame), so the flip does not depend on the frame
    // rate.
    engine::RigidBody* body = Body();
    if (!body)
        return;
    // The levelling reads the x component of the rotation the bike has turned through: a
    // back flip of 270 degrees is not yet level (x below 0), one past 360 is (x from 0 up),
    // which the shortest form of the same rotation (nose down 90) would not tell apart.
    const engine::Quaternion now = Object().GetTransform().Rotation();
    tracked_ = trackedSet_ && engine::Quaternion::Dot(now, tracked_) < 0.0f ? -now : now;
    trackedSet_ = true;
    if (RotForward)
        body->AddTorque({kFlipSpin, 0.0f, 0.0f}, engine::ForceMode::Acceleration);
    if (isSetting && tracked_.x >= 0.0f)
        body->AddTorque({kLevelTorque, 0.0f, 0.0f}, engine::ForceMode::Force);
}

void CarCollider::OnTriggerEnter(engine::Collider& other) {
    // A collider already switched off was taken by another part of the vehicle in the
    // same step (the trigger and the solid box both meet it).
    if (!other.Enabled())
        return;
    engine::SceneObject& thing = other.Object();
    StuntManager* level = StuntManager::Instance();
    engine::Engine& engine = GetEngine();
    if (thing.CompareTag("Wall")) {
        DisableTrigger<engine::BoxCollider>(other);
        const engine::RigidBody* body = Body();
        if (!body || body->Velocity().Magnitude() < kFlipSpeed)
            return;
        if (MotorbikeController* bike = Bike())
            bike->com = StuntManager::kFlipCom;
        if (level)
            level->AutoRotate = true;
        RotForward = true;
        StopRoutine(flip_);
        flip_ = StartRoutine(RotWait());
    } else if (thing.CompareTag("EndCollider")) {
        if (sounds* s = sounds::Instance())
            sounds::Stop(s->BikeSound);
        DisableTrigger<engine::BoxCollider>(other);
        if (MyUI* ui = MyUI::Instance()) {
            for (std::size_t i = 1; i <= 5 && i < ui->controller.size(); ++i)
                SetShown(ui->controller[i], false);
            if (level)
                level->RaceUp();
        }
        StartRoutine(LevelEnding());
    } else if (thing.CompareTag("point")) {
        engine.Destroy(thing);
    } else if (thing.CompareTag("star")) {
        DisableTrigger<engine::SphereCollider>(other);
        if (level)
            level->UpdateStars(thing);
        engine.Destroy(thing, 1.1f);
    } else if (thing.CompareTag("Bonus")) {
        if (auto* sound = thing.FindComponent<engine::AudioSource>())
            sound->Play();
        DisableTrigger<engine::BoxCollider>(other);
        if (auto* sprite = thing.FindComponent<engine::SpriteRenderer>())
            sprite->SetEnabled(false);
        if (auto* mesh = thing.FindComponent<engine::MeshRenderer>())
            mesh->SetEnabled(false);
        if (thing.GetTransform().ChildCount() > 0)
            if (auto* burst = thing.GetTransform().Child(0).FindComponent<engine::ParticleSystem>())
                burst->Play();
        if (MyUI* ui = MyUI::Instance())
            ui->setText2();
        engine.Destroy(thing, 5.0f);
    }
}

void CarCollider::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.object && collision.object->CompareTag("Obstacle"))
        GetEngine().Destroy(*collision.object, 5.0f);
}

engine::Routine CarCollider::RotWait() {
    co_await engine::WaitSeconds{0.5f};
    RotForward = false;
    co_await engine::WaitSeconds{0.2f};
    if (engine::RigidBody* body = Body())
        body->AddForce({0.0f, -1000.0f, 0.0f}, engine::ForceMode::Acceleration);
    isSetting = true;
    co_await engine::WaitSeconds{0.2f};
    isSetting = false;
    if (StuntManager* level = StuntManager::Instance())
        level->AutoRotate = false;
    if (MotorbikeController* bike = Bike())
        bike->com = StuntManager::kRideCom;
    co_await engine::WaitSeconds{4.0f};
    if (engine::RigidBody* body = Body()) {
        const StuntManager* level = StuntManager::Instance();
        body->mass = level ? level->CarMass() : body->mass;
    }
}

engine::Routine CarCollider::LevelEnding() {
    if (engine::RigidBody* body = Body())
        body->drag *= 50.0f;
    co_await engine::WaitSeconds{0.4f};
    if (StuntManager* level = StuntManager::Instance())
        level->LevelComplete();
    co_await engine::WaitSeconds{2.0f};
    if (engine::RigidBody* body = Body())
        body->drag /= 50.0f;
}

void CarCollider::Describe(engine::TypeBuilder& b) {
    b.Field<&CarCollider::RotForward>("RotForward").Field<&CarCollider::isSetting>("isSetting");
}

} // namespace game
