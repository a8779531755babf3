#pragma once
// Small helpers on objects and components.

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"

namespace game {

/// Helpers kept from the game's older scripts.
struct MethodExtensions {
    /// Sets `go` active or inactive: `go` itself only, its children keep their own flags.
    static void SetActiveRecursivelyL(engine::SceneObject& go, bool active) {
        go.SetActive(active);
    }

    /// The `T` on `component`'s object, added there when it has none.
    template <class T>
    static T& GetOrAddComponent(engine::Component& component) {
        engine::SceneObject& object = component.Object();
        if (T* found = object.FindComponent<T>())
            return *found;
        return object.AddComponent<T>();
    }
};

} // namespace game
