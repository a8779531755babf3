/*
 * Reads and writes the stunt mode's integers through the store that PlayerPrefz hands out, asking
 * for it on each call instead of keeping it.
 */
#include "game/stunt/stunt_prefs.hpp"

#include "engine/prefs/preference_store.hpp"
#include "game/data/player_prefz.hpp"

namespace game::stunt_prefs {

std::int32_t Get(std::string_view key) {
    const engine::PreferenceStore* store = PlayerPrefz::Store();
    return store ? store->GetInt(key, 0) : 0;
}

void Set(std::string_view key, std::int32_t value) {
    if (engine::PreferenceStore* store = PlayerPrefz::Store())
        store->SetInt(key, value);
}

} // namespace game::stunt_prefs
