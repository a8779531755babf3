#pragma once
// The desktop's driving controls: keys and a game controller drive the player's car.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>

namespace engine {
class Input;
}

namespace game {

class PlayerMovement;

/// On the player's car, beside its PlayerMovement: reads the engine's input and sets the
/// car's four input flags, and works the session's nitro and slow-motion controls.
///
/// - Lanes: Left/A and Right/D, the d-pad, the left stick and the shoulder buttons. One
///   press is one lane order: the flag stays set until the car has taken it (at once on its
///   lane; between lanes once the car's lane rule lets it), so a tap moves exactly one lane
///   however short it is. Held for kRepeatDelay, the orders follow one another as fast as
///   the car takes them. An order the car cannot take (right in the rightmost lane) is
///   dropped once the key is up. With tilt steering (input mode 0) the car steers by the tilt
///   instead, and the steering keys tilt for a device without a sensor.
/// - Pedals: Up/W and Down/S, the d-pad, the left stick, the right and left triggers.
/// - Nitro: Space or the controller's West button, held.
/// - Slow motion: Left Shift or the controller's North button toggles it (never in the
///   online mode, whose display has no slow-motion button).
///
/// Nitro and slow motion work only while the run is Racing. Flags are written only when
/// these controls change them or hold them, so the in-race display's buttons work beside
/// them.
class DrivingControls : public engine::Behaviour {
public:
    /// A stick or trigger past this counts as held.
    static constexpr float kAnalogueThreshold = 0.5f;
    /// A steering key held this long (s of game time) orders lane after lane.
    static constexpr float kRepeatDelay = 0.25f;

    /// The car driven (the PlayerMovement on this object or above it when unset).
    engine::Ref<PlayerMovement> car;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    /// One steering direction's key and the order it has given the car.
    struct LaneKey {
        bool held = false;
        /// Went down since its last order was made.
        bool pressed = false;
        /// An order waits for the car to take it.
        bool pending = false;
        std::int32_t laneAtOrder = 0;
        int stepsPending = 0;
        /// Held this long since its press, s.
        float heldTime = 0.0f;
    };

    PlayerMovement* Car();
    void Poll(const engine::Input& input);
    void StepOrder(LaneKey& key, bool& flag, const PlayerMovement& driven, float dt);
    static void ForgetOrder(LaneKey& key);
    static void Pedal(bool held, bool& written, bool& flag);

    LaneKey left_;
    LaneKey right_;
    bool upHeld_ = false;
    bool downHeld_ = false;
    bool upWritten_ = false;
    bool downWritten_ = false;
    /// What the session was last told about the nitro control.
    bool nitroHeld_ = false;
};

} // namespace game
