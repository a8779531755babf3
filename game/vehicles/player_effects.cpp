/*
 * Turns messages and per-step checks into what is seen around the player's car. Message handlers
 * mostly record a wish or switch an effect directly, while the frame step applies the drift smoke,
 * the shield bubble and the slipstream trail from that recorded state. The physics step casts a
 * ray ahead and keeps the slipstream state that the next frame step shows. The damage blink runs
 * as two routines sharing one flag, and EndBlink cleans up after them when they are cut short. The
 * start step has to find the PlayerMovement first, since near misses are not looked for without
 * it.
 */
#include "game/vehicles/player_effects.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/core/race_session.hpp"
#include "game/data/car_customizations.hpp"
#include "game/vehicles/player_shadow.hpp"

namespace game {

namespace {
const engine::MessageId kPlayNearMissSound("PlayNearMissSound");

/// What a hit stands for: the body's object when the collider moves with one.
const engine::SceneObject* OwnerOf(const engine::Collider* collider) {
    // A null result matters to DetectNearMiss: with no object counted last, whatever the ray finds
    // differs from it and may count.
    if (!collider)
        return nullptr;
    // Two colliders on one body give the same object, so a car built of several colliders is not
    // counted once for each of them.
    if (const engine::RigidBody* body = collider->AttachedBody())
        return &body->Object();
    return &collider->Object();
}

void SetShown(engine::SceneObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown)
        object->SetActive(shown);
}
} // namespace

void PlayerEffects::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerEffects::shadow>("shadow");
    b.Field<&PlayerEffects::rearNitro>("rearNitro");
    b.Field<&PlayerEffects::leftDrift>("leftDrift");
    b.Field<&PlayerEffects::rightDrift>("rightDrift");
    b.Field<&PlayerEffects::shieldBubble>("shieldBubble");
    b.Field<&PlayerEffects::draftTrail>("draftTrail");
    b.Field<&PlayerEffects::explosion>("explosion");
    b.Field<&PlayerEffects::draftDuration>("draftDuration");
    b.Field<&PlayerEffects::waitForDraftDuration>("waitForDraftDuration");
    b.Field<&PlayerEffects::ignoreLayers>("ignoreLayers");
    b.Field<&PlayerEffects::lightsActive>("lightsActive");
    b.Message<&PlayerEffects::ActivateNitroFx>("ActivateNitroFx");
    // The message arrives as a DriftState, so it is bound to the adapter OnDriftState and not to
    // ShowDrift itself.
    b.Message<&PlayerEffects::OnDriftState>("ShowDrift");
    b.Message<&PlayerEffects::BlinkCar>("BlinkCar");
    b.Message<&PlayerEffects::PalyerHasCollided>("EndDraft");
    b.Message<&PlayerEffects::OnActivateLights>("OnActivateLights");
    b.Message<&PlayerEffects::PlayDebris>("PlayDebris");
    b.Message<&PlayerEffects::OnStartGame>("OnStartGame");
    b.Message<&PlayerEffects::OnStartRunning>("OnStartRunning");
    b.Message<&PlayerEffects::OnDead>("OnDead");
}

// --- set-up ---

void PlayerEffects::OnCreate() {
    // Added to the layers chosen in the scene, not put in their place. DetectNearMiss inverts the
    // mask, so a layer set here is one the ray does not see.
    ignoreLayers =
        ignoreLayers | GetEngine().Layers().Mask({"Blocks", "Bonus", "Ignore Raycast", "Player"});
}

void PlayerEffects::OnStart() {
    engine::SceneObject& car = Object();
    pD = car.FindComponent<PlayerMovement>();
    if (!shadow)
        if (PlayerShadow* found = car.FindComponentBelow<PlayerShadow>(true))
            shadow = &found->Object();
    ActivateNitroFx(false);
    engine::Transform& t = car.GetTransform();
    tunnelLights.clear();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        if (t.Child(i).CompareTag("HeadLights"))
            tunnelLights.emplace_back(&t.Child(i));
    // The lamps are the car's own head- and tail-lamp geometry: they start as the scene
    // says (on for the player's cars) rather than hidden.
    OnActivateLights(lightsActive);
    SetShown(leftDrift.Get(), false);
    SetShown(rightDrift.Get(), false);
    SetShown(shieldBubble.Get(), false);
    SetDraftTrail(false);
    if (engine::ParticleSystem* boom = explosion.Get())
        boom->Stop(true, true);
    // Without a dressing component the blink hides the car's own renderers (not those of
    // its effects).
    if (!car.FindComponentBelow<CarCustomizations>(true)) {
        // Renderers already disabled are left out, because the end of a blink enables whatever is
        // in the list. The bubble is left out because OnFrame decides when it shows.
        std::vector<engine::MeshRenderer*> renderers;
        car.FindComponentsBelow<engine::MeshRenderer>(renderers, true);
        const engine::SceneObject* bubble = shieldBubble.Get();
        for (engine::MeshRenderer* r : renderers)
            if (r->Enabled() && !(bubble && (&r->Object() == bubble ||
                                             r->Object().GetTransform().IsChildOf(*bubble))))
                dressing_.emplace_back(r);
    }
    // A full wait is loaded before the first physics step, so the first object met has to stay
    // ahead as long as later ones.
    waitForDraftTimer = waitForDraftDuration;
}

// --- effects asked for by the car ---

void PlayerEffects::ActivateNitroFx(bool active) {
    for (const auto& ref : rearNitro) {
        engine::ParticleSystem* flame = ref.Get();
        if (!flame)
            continue;
        // The emitter stops; the flame already out fades on its own.
        if (active)
            flame->Play(true);
        else
            flame->Stop(true);
    }
}

void PlayerEffects::ShowDrift(bool left, bool active) {
    // The car asks twice a step and the second call decides: the smoke is switched when
    // the frame comes, so that it is not switched off and on again every step.
    wantLeftDrift_ = left && active;
    // Between lanes with the right control held, the second call comes with `left` true and the
    // left smoke is wanted; with it released, the right smoke is. On a lane `active` is false and
    // both go out.
    wantRightDrift_ = active && !left;
}

void PlayerEffects::ApplyDrift() {
    SetShown(leftDrift.Get(), wantLeftDrift_);
    SetShown(rightDrift.Get(), wantRightDrift_);
}

void PlayerEffects::OnDriftState(const PlayerMovement::DriftState& state) {
    ShowDrift(state.steering, state.betweenLanes);
}

void PlayerEffects::OnActivateLights(bool active) {
    // Remembered so that OnFrame can tell lamps switched off by something else from lamps that are
    // meant to be off.
    lightsActive = active;
    for (const auto& ref : tunnelLights)
        SetShown(ref.Get(), active);
}

void PlayerEffects::PalyerHasCollided() {
    isInDraft = false;
    // Stops the countdown along with the slipstream. The last counted object is kept here; it is
    // forgotten when OnPhysicsStep finds the detector off.
    endDraftTimer = -1.0f;
}

void PlayerEffects::OnStartGame() {
    SetShown(shadow.Get(), true);
}

void PlayerEffects::OnStartRunning() {
    lastHitCollider = nullptr;
}

void PlayerEffects::OnDead() {
    // Stopped routines never reach their own last lines, so EndBlink has to show the car and clear
    // the flags for them.
    StopAllRoutines();
    EndBlink();
}

void PlayerEffects::OnDisable() {
    // Switching the car off ends its routines: a blink cut short would leave the car hidden,
    // and blinking for good as far as the next hit is concerned, when it is switched on.
    EndBlink();
}

void PlayerEffects::EndBlink() {
    // Without a blink running the dressing is left as it is, so a car hidden for another reason is
    // not shown by this.
    if (blink || alreadyBlinking)
        ShowDressing(true);
    blink = alreadyBlinking = false;
}

void PlayerEffects::PlayDebris() {
    if (engine::ParticleSystem* boom = explosion.Get()) {
        boom->Clear(true);
        boom->Play(true);
    }
}

// --- the damage blink ---

void PlayerEffects::BlinkCar() {
    // The hit that took the last health point is a crash.
    if (const RaceSession* session = GetEngine().GetService<RaceSession>())
        if (session->CarHealth() <= 0)
            PlayDebris();
    // Tested after the explosion, so a last hit that lands during a blink still explodes.
    if (alreadyBlinking || !Object().ActiveInHierarchy())
        return;
    // Set before the routines start: BlinkToggle tests `blink` on entry and would end at once if
    // it were still false.
    blink = alreadyBlinking = true;
    StartRoutine(BlinkToggle());
    StartRoutine(BlinkTimer());
}

engine::Routine PlayerEffects::BlinkTimer() {
    co_await engine::WaitSeconds{kBlinkDuration};
    // Cleared before the car is shown. If both routines wake in the same frame, the car ends up
    // shown in either order: BlinkToggle either finds the flag down or has its last change
    // overruled here.
    blink = false;
    ShowDressing(true);
    alreadyBlinking = false;
}

engine::Routine PlayerEffects::BlinkToggle() {
    bool shown = false;
    // Hidden at 0 s, shown at 0.08 s, hidden again at 0.16 s. The loop may end on a hidden turn,
    // so the final showing is left to BlinkTimer.
    while (blink) {
        ShowDressing(shown);
        shown = !shown;
        co_await engine::WaitSeconds{kBlinkInterval};
    }
}

void PlayerEffects::ShowDressing(bool shown) {
    // Looked up on each call, not kept from the start, so the component found is the one below the
    // car now.
    if (CarCustomizations* dress = Object().FindComponentBelow<CarCustomizations>(true)) {
        dress->SetActive(shown);
        return;
    }
    for (const auto& ref : dressing_)
        if (engine::MeshRenderer* r = ref.Get())
            r->SetEnabled(shown);
}

// --- every frame and physics step ---

void PlayerEffects::OnFrame() {
    ApplyDrift();
    // Something else switched a headlight off (a swapped body): on again.
    if (lightsActive && !tunnelLights.empty())
        if (const engine::SceneObject* first = tunnelLights.front().Get();
            first && !first->ActiveInHierarchy())
            OnActivateLights(true);
    const PlayerMovement* car = pD.Get();
    // The protection is armed as nitro ends, and the bubble stays hidden if nitro starts again
    // while it lasts. Without a PlayerMovement it is hidden too.
    SetShown(shieldBubble.Get(),
             car && !car->nitroActive && !car->isDead && car->IsCollisionProtected());
    SetDraftTrail(isInDraft);
}

void PlayerEffects::SetDraftTrail(bool on) {
    engine::ParticleSystem* trail = draftTrail.Get();
    // OnFrame calls this every frame; comparing with the last state means the trail is started or
    // stopped only on a change.
    if (!trail || on == trailOn_)
        return;
    trailOn_ = on;
    if (on)
        trail->Play(true);
    else
        trail->Stop(true);
}

void PlayerEffects::OnPhysicsStep() {
    if (!Detecting()) {
        isInDraft = false;
        lastHitCollider = nullptr;
        return;
    }
    DetectNearMiss(GetEngine().GetTime().FixedStep());
}

bool PlayerEffects::Detecting() const {
    const PlayerMovement* car = pD.Get();
    // DetectNearMiss uses `pD` without a test of its own and relies on this answer, so it must be
    // called only after Detecting has returned true.
    if (!car)
        return false;
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    const bool running = (session && session->GamePlayStarted()) || car->PlayerIsStopping();
    return running && !car->isDead && !car->nitroActive && !car->IsOnCollisionEffect();
}

void PlayerEffects::DetectNearMiss(float dt) {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    const engine::Transform& t = Object().GetTransform();
    const engine::Vector3 forward = t.Forward();
    // With the ray 10 m long, this covers 3 to 13 m ahead of the car, or 30 to 40 m in a lane of
    // oncoming traffic.
    const float ahead = pD->WrongDirection() ? kWrongWayAhead : kDraftRayAhead;
    const engine::Vector3 origin =
        t.Position() + forward * ahead + engine::Vector3{0.0f, kDraftRayHeight, 0.0f};
    engine::RaycastHit hit;
    const bool found =
        physics && physics->Raycast(origin, forward, hit, kDraftRayLength, ~ignoreLayers);
    const engine::SceneObject* last = OwnerOf(lastHitCollider.Get());
    if (found && hit.collider && OwnerOf(hit.collider) != last) {
        // Zero still waits and only a negative value counts. With a wait of 0 the first step
        // already counts; with 0.5 and steps of 0.25 the timer goes 0.25, 0, -0.25 and the third
        // step counts.
        if (waitForDraftTimer >= 0.0f)
            waitForDraftTimer -= dt;
        if (waitForDraftTimer < 0.0f) {
            isInDraft = true;
            // A new object found during the countdown of an earlier slipstream cancels it, so the
            // slipstream gets its full duration again.
            endDraftTimer = -1.0f;
            if (RaceSession* session = GetEngine().GetService<RaceSession>())
                session->UpdateNearMiss(1);
            lastHitCollider = hit.collider;
            Object().Send(kPlayNearMissSound, engine::Receiver::Optional);
        }
    } else {
        // Reached with nothing ahead and also with the object already counted, so the countdown
        // can begin on the step after the count. The test for a negative timer keeps it from being
        // reloaded each step, which would make the slipstream endless.
        if (isInDraft && endDraftTimer < 0.0f)
            endDraftTimer = draftDuration;
        // Any gap reloads the wait, so time spent behind something before the gap does not add up
        // with time after it.
        waitForDraftTimer = waitForDraftDuration;
    }
    if (endDraftTimer >= 0.0f) {
        endDraftTimer -= dt;
        if (endDraftTimer < 0.0f)
            ClearDraft();
    }
}

void PlayerEffects::ClearDraft() {
    endDraftTimer = -1.0f;
    if (isInDraft)
        waitForDraftTimer = waitForDraftDuration;
    isInDraft = false;
    // With the last object forgotten, the same car may count again if it is still ahead after a
    // new wait.
    lastHitCollider = nullptr;
}

} // namespace game
