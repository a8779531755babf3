/*
 * Settles which driving controls apply, asking the live setting first, then the stored number,
 * then the built-in default.
 */
#include "game/core/input_mode.hpp"

#include "engine/core/engine.hpp"
#include "engine/prefs/preference_store.hpp"

#include <algorithm>

namespace game {

InputMode ClampInputMode(std::int32_t stored) {
    return static_cast<InputMode>(std::clamp(stored, 0, 2));
}

InputMode ReadInputMode(const engine::Engine& engine) {
    if (const InputModeSetting* setting = engine.GetService<InputModeSetting>())
        return setting->CurrentInputMode();
    if (const engine::PreferenceStore* store = engine.GetService<engine::PreferenceStore>())
        return ClampInputMode(store->GetInt(INPUT_MODE, kStoredInputModeDefault));
    // The default needs the clamp too: 3 lies past the last mode and becomes 2, AutoAccelerate.
    return ClampInputMode(kStoredInputModeDefault);
}

} // namespace game
