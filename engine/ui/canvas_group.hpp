#pragma once
// Groups: fade, disable or let the pointer through a whole subtree of the interface.

#include "engine/core/component.hpp"

namespace engine {

class SceneObject;

/// Settings for everything on its object and below: the opacity multiplies every
/// graphic's, `interactable` false disables the widgets, `blocksRaycasts` false lets
/// pointer presses through to whatever is underneath. Groups nest (opacities multiply,
/// either switch off wins) unless one ignores the groups above it.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Describe(TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// The product of the alphas of the enabled groups on `object` and above it (up to and
/// including the first that ignores parent groups), in [0, 1].
float GroupAlpha(const SceneObject& object);
/// False when an enabled group on `object` or above it (as for GroupAlpha) is not
/// interactable.
bool GroupsInteractable(const SceneObject& object);
/// False when an enabled group on `object` or above it (as for GroupAlpha) does not block
/// raycasts.
bool GroupsBlockRaycasts(const SceneObject& object);

} // namespace engine
