#pragma once
// The effects the player's car carries: nitro flames, drift smoke, headlights, the damage
// blink, the shield bubble, the slipstream trail and the crash explosion, and the near-miss
// detector that counts the cars the player passes close behind.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/layers.hpp"
#include "game/vehicles/player_movement.hpp"

#include <vector>

namespace engine {
class Collider;
class MeshRenderer;
class ParticleSystem;
} // namespace engine

namespace game {

/// On the player's car, beside its PlayerMovement, which asks for the effects by messages to
/// its own object: "ActivateNitroFx" (on/off), "ShowDrift" (twice a physics step, the left
/// control's state and then the right's; the second call decides), "BlinkCar" (a traffic
/// hit) and "EndDraft" (any hit ends the slipstream). The level tells it "OnStartGame" (the
/// shadow shows), "OnStartRunning" (the last car counted is forgotten) and "OnDead" (every
/// timed sequence stops). A blink cut short, by "OnDead" or by the car being switched off,
/// leaves the car shown.
///
/// Near misses: every physics step of a run, while the car is neither stopped for good, nor
/// on nitro, nor slowed by a hit, a ray looks 10 m ahead from just in front of the car (30 m
/// in front in a lane of oncoming traffic, whose cars close fast). Each object it finds that
/// is not the one counted last starts a slipstream and counts one near miss for the run,
/// once it has stayed ahead for `waitForDraftDuration`. The slipstream lasts `draftDuration`
/// after the ray loses the car, and only its end lets the same car count again. A near
/// miss asks for its sound with "PlayNearMissSound" (no receiver required).
///
/// The shield bubble shows while the car is protected from hits after a nitro run, the
/// slipstream trail while the car is in a slipstream. The explosion plays when a hit takes
/// the car's last health point, and on "PlayDebris" (a crash asset the car drives into).
class PlayerEffects : public engine::Behaviour {
public:
    /// The damage blink: the car's dressing is hidden and shown every kBlinkInterval
    /// seconds, starting hidden, for kBlinkDuration seconds.
    static constexpr float kBlinkInterval = 0.08f;
    static constexpr float kBlinkDuration = 2.0f;
    /// The near-miss ray: this long, starting this far ahead of the car (or kWrongWayAhead in
    /// a lane of oncoming traffic), a metre above the car's origin.
    static constexpr float kDraftRayLength = 10.0f;
    static constexpr float kDraftRayAhead = 3.0f;
    static constexpr float kWrongWayAhead = 30.0f;
    static constexpr float kDraftRayHeight = 1.0f;

    // --- set in the scene ---
    /// The car's flat shadow, shown when a run starts (a PlayerShadow below the car when
    /// unset).
    engine::Ref<engine::SceneObject> shadow;
    /// Nitro flames and exhaust glow, all on or off together.
    std::vector<engine::Ref<engine::ParticleSystem>> rearNitro;
    /// Drift smoke at the left and right rear wheel.
    engine::Ref<engine::SceneObject> leftDrift;
    engine::Ref<engine::SceneObject> rightDrift;
    /// The bubble shown while the car is protected from hits (none: no bubble).
    engine::Ref<engine::SceneObject> shieldBubble;
    /// The trail shown while the car is in a slipstream (none: no trail).
    engine::Ref<engine::ParticleSystem> draftTrail;
    /// The explosion of a crash (none: no explosion).
    engine::Ref<engine::ParticleSystem> explosion;
    /// Seconds a slipstream lasts after the car ahead is lost.
    float draftDuration = 1.7f;
    /// Seconds an object must stay ahead before it counts.
    float waitForDraftDuration = 0.0f;
    /// Layers the near-miss ray passes through; "Blocks", "Bonus", "Ignore Raycast" and
    /// "Player" are added when the component is created.
    engine::LayerMask ignoreLayers{};

    // --- state ---
    engine::Ref<PlayerMovement> pD;
    /// Headlights on; set in the scene for the start.
    bool lightsActive = false;
    /// The car's direct children tagged "HeadLights", found at start.
    std::vector<engine::Ref<engine::SceneObject>> tunnelLights;
    /// The car is close behind another object.
    bool isInDraft = false;
    /// Slipstream seconds left (−1: not counting down).
    float endDraftTimer = -1.0f;
    /// The object last counted as a near miss.
    engine::Ref<engine::Collider> lastHitCollider;
    /// Seconds left before an object ahead counts (−1: not waiting).
    float waitForDraftTimer = -1.0f;
    /// A damage blink is running.
    bool blink = false;
    bool alreadyBlinking = false;

    /// Every nitro flame on or off.
    void ActivateNitroFx(bool active);
    /// `leftDrift` to be shown when `left` and `active`, `rightDrift` when `active` and not
    /// `left`; the last call before the frame step decides.
    void ShowDrift(bool left, bool active);
    /// The damage blink; ignored while one runs.
    void BlinkCar();
    /// Every headlight on or off.
    void OnActivateLights(bool active);
    /// A hit ends the slipstream at once.
    void PalyerHasCollided();
    /// Plays the crash explosion where the car is.
    void PlayDebris();
    void OnStartGame();
    void OnStartRunning();
    /// Every timed sequence stops; the car is left shown.
    void OnDead();

    /// The car is close behind something now (the near-miss detector's last answer).
    bool InDraft() const { return isInDraft; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

private:
    void OnDriftState(const PlayerMovement::DriftState& state);
    void DetectNearMiss(float dt);
    /// Whether the near-miss detector runs this step.
    bool Detecting() const;
    void ClearDraft();
    /// The car's dressing shown or hidden (its CarCustomizations, or else its renderers).
    void ShowDressing(bool shown);
    /// A blink in progress ends with the car shown.
    void EndBlink();
    void SetDraftTrail(bool on);
    void ApplyDrift();
    engine::Routine BlinkTimer();
    engine::Routine BlinkToggle();

    std::vector<engine::Ref<engine::MeshRenderer>> dressing_;
    bool trailOn_ = false;
    bool wantLeftDrift_ = false;
    bool wantRightDrift_ = false;
};

} // namespace game
