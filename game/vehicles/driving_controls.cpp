#include "game/vehicles/driving_controls.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/race_session.hpp"
#include "game/vehicles/player_movement.hpp"

namespace game {

namespace {
/// An order the car has seen for this many steps without taking it, on its lane, with the
/// key up, cannot be taken.
constexpr int kStepsToDrop = 2;
} // namespace

void DrivingControls::Describe(engine::TypeBuilder& b) {
    b.Field<&DrivingControls::car>("car");
}

PlayerMovement* DrivingControls::Car() {
    if (!car)
        car = Object().FindComponentAbove<PlayerMovement>();
    return car.Get();
}

void DrivingControls::OnStart() {
    Car();
}

void DrivingControls::Poll(const engine::Input& input) {
    using engine::ControllerAxis;
    using engine::ControllerButton;
    using engine::InputAction;
    const float stickX = input.GetControllerAxis(ControllerAxis::LeftX);
    const float stickY = input.GetControllerAxis(ControllerAxis::LeftY);
    const bool left = input.ActionHeld(InputAction::Left) ||
                      input.GetControllerButton(ControllerButton::LeftShoulder) ||
                      stickX < -kAnalogueThreshold;
    const bool right = input.ActionHeld(InputAction::Right) ||
                       input.GetControllerButton(ControllerButton::RightShoulder) ||
                       stickX > kAnalogueThreshold;
    // Polled in every step and every frame: the state is the frame's, so only its first
    // poll sees a press, and a press in a frame without a physics step is still caught.
    for (auto [key, now] : {std::pair{&left_, left}, std::pair{&right_, right}}) {
        if (now && !key->held)
            key->pressed = true;
        key->held = now;
    }
    upHeld_ = input.ActionHeld(InputAction::Up) || stickY > kAnalogueThreshold ||
              input.GetControllerAxis(ControllerAxis::RightTrigger) > kAnalogueThreshold;
    downHeld_ = input.ActionHeld(InputAction::Down) || stickY < -kAnalogueThreshold ||
                input.GetControllerAxis(ControllerAxis::LeftTrigger) > kAnalogueThreshold;
}

void DrivingControls::StepOrder(LaneKey& key, bool& flag, const PlayerMovement& driven, float dt) {
    key.heldTime = key.held ? key.heldTime + dt : 0.0f;
    if (key.pending) {
        ++key.stepsPending;
        if (driven.currentLane != key.laneAtOrder) {
            // Taken (or the car was moved off that lane): the order is done.
            key.pending = false;
            flag = false;
        } else if (!key.held && key.stepsPending >= kStepsToDrop && driven.isOnLane) {
            key.pending = false;
            flag = false;
        }
    }
    if (!key.pending && (key.pressed || (key.held && key.heldTime >= kRepeatDelay))) {
        key.pending = true;
        key.pressed = false;
        key.laneAtOrder = driven.currentLane;
        key.stepsPending = 0;
    }
    // Held up while the order waits: the car clears its inputs while it may not steer.
    if (key.pending)
        flag = true;
}

void DrivingControls::ForgetOrder(LaneKey& key) {
    key.pending = false;
    key.pressed = false;
    key.heldTime = 0.0f;
}

void DrivingControls::Pedal(bool held, bool& written, bool& flag) {
    if (held) {
        flag = true;
        written = true;
    } else if (written) {
        flag = false;
        written = false;
    }
}

void DrivingControls::OnPhysicsStep() {
    PlayerMovement* driven = Car();
    const engine::Input* input = GetEngine().GetService<engine::Input>();
    if (!driven || !input)
        return;
    Poll(*input);
    if (ReadInputMode(GetEngine()) == InputMode::Tilt) {
        // The car steers by the tilt and writes its steering flags itself.
        ForgetOrder(left_);
        ForgetOrder(right_);
    } else {
        const float dt = GetEngine().GetTime().DeltaTime();
        StepOrder(left_, driven->inputLeft, *driven, dt);
        StepOrder(right_, driven->inputRight, *driven, dt);
    }
    Pedal(upHeld_, upWritten_, driven->inputUp);
    Pedal(downHeld_, downWritten_, driven->inputDown);
}

void DrivingControls::OnFrame() {
    const engine::Input* input = GetEngine().GetService<engine::Input>();
    RaceSession* session = GetEngine().GetService<RaceSession>();
    if (!input)
        return;
    Poll(*input);
    const bool racing = session && session->GameState() == GameplayStates::Racing;
    const bool nitro = racing && (input->GetKey(engine::KeyCode::Space) ||
                                  input->GetControllerButton(engine::ControllerButton::West));
    if (nitro != nitroHeld_) {
        if (session)
            session->SetNitroButtonPressed(nitro);
        nitroHeld_ = nitro;
    }
    const bool slowmoPressed = input->GetKeyDown(engine::KeyCode::LeftShift) ||
                               input->GetControllerButtonDown(engine::ControllerButton::North);
    if (slowmoPressed && racing && session->RunMode() != GameMode::Multi)
        session->Setslowmoed(!session->slowmoed());
}

void DrivingControls::OnDisable() {
    // A car leaving (swapped, hidden) lets go of the nitro control it held.
    if (RaceSession* session = GetEngine().GetService<RaceSession>(); session && nitroHeld_)
        session->SetNitroButtonPressed(false);
    nitroHeld_ = false;
    ForgetOrder(left_);
    ForgetOrder(right_);
    left_.held = right_.held = false;
    upWritten_ = downWritten_ = false;
}

} // namespace game
