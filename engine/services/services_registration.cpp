/*
 * Makes the three service screens available as components, after the interface types they are
 * built from; another screen class for templates would join this list.
 */
#include "engine/services/services_registration.hpp"

#include "engine/core/component_type.hpp"
#include "engine/services/achievements_screen.hpp"
#include "engine/services/leaderboard_screen.hpp"
#include "engine/services/overlay_screen.hpp"
#include "engine/ui/ui_registration.hpp"

namespace engine {

void RegisterServiceTypes(Engine& engine) {
    RegisterUiTypes(engine);
    ComponentRegistry::Register<OverlayScreen>();
    ComponentRegistry::Register<LeaderboardScreen>();
    ComponentRegistry::Register<AchievementsScreen>();
}

} // namespace engine
