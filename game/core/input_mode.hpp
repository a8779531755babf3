#pragma once
// How the player drives: by tilting the device, with the display's buttons, or with the
// buttons and the car accelerating by itself.

#include "engine/core/value_codec.hpp"

#include <cstdint>

namespace engine {
class Engine;
}

namespace game {

/// The driving controls' layout, stored under "INPUT_MODE".
enum class InputMode {
    Tilt = 0,           // tilt steers; the pedals are buttons
    Buttons = 1,        // buttons steer and work the pedals
    AutoAccelerate = 2, // buttons steer; the car accelerates without the pedal
};

/// The store key of the input mode.
inline constexpr const char* INPUT_MODE = "INPUT_MODE";
/// What a player who never chose reads from the store; it clamps to AutoAccelerate.
inline constexpr std::int32_t kStoredInputModeDefault = 3;

/// A stored value as a mode: clamped to 0..2, so 3 reads as AutoAccelerate and −1 as Tilt.
InputMode ClampInputMode(std::int32_t stored);

/// The input mode as the cars read it. The screen manager owns the setting; while one
/// holds this role (see engine_role.hpp) the cars ask it.
class InputModeSetting {
public:
    virtual InputMode CurrentInputMode() const = 0;

protected:
    ~InputModeSetting() = default;
};

/// The mode in force: the InputModeSetting role's, else the preference store's "INPUT_MODE"
/// (clamped), else the default. Reads no file and allocates nothing.
InputMode ReadInputMode(const engine::Engine& engine);

} // namespace game

template <>
struct engine::EnumNames<game::InputMode> {
    static constexpr engine::EnumName<game::InputMode> kNames[] = {
        {"Tilt", game::InputMode::Tilt},
        {"Buttons", game::InputMode::Buttons},
        {"AutoAccelerate", game::InputMode::AutoAccelerate}};
};
