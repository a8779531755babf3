#include "game/vehicles/objects_pool.hpp"

#include "engine/core/scene_object.hpp"

namespace game {

void ObjectsPool::NotifyDestroyingParent(engine::SceneObject& currObject, ObjectType) {
    // A pooled copy waits inactive until it is requested again.
    currObject.SetActive(false);
}

} // namespace game
