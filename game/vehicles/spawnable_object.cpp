/*
 * Registers the spawn classes' settings and the spawned objects' kind mark with the engine's type
 * builder, each under its member's name.
 */
#include "game/vehicles/spawnable_object.hpp"

namespace game {

void SpawnableObjectClass::Describe(engine::TypeBuilder& b) {
    b.Field<&SpawnableObjectClass::startMinSpawnDistance>("startMinSpawnDistance");
    b.Field<&SpawnableObjectClass::startMaxSpawnDistance>("startMaxSpawnDistance");
    b.Field<&SpawnableObjectClass::endMinSpawnDistance>("endMinSpawnDistance");
    b.Field<&SpawnableObjectClass::endMaxSpawnDistance>("endMaxSpawnDistance");
    // Lower wins: with 3 and 5 due together, 3 is spawned; 999 or more never wins by priority.
    b.Field<&SpawnableObjectClass::priority>("priority");
    b.Field<&SpawnableObjectClass::type>("type");
    b.Field<&SpawnableObjectClass::alwaysSpawn>("alwaysSpawn");
}

void SpawnableObjectType::Describe(engine::TypeBuilder& b) {
    // SpawnObject overwrites this at each spawn.
    b.Field<&SpawnableObjectType::type>("type");
}

} // namespace game
