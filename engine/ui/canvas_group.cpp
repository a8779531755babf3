#include "engine/ui/canvas_group.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/math/scalar.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// Visits the enabled groups from `object` up, stopping after one that ignores its parents;
// `visit` returns false to stop early.
template <class F>
void ForEachGroup(const SceneObject& object, F&& visit) {
    for (const SceneObject* o = &object; o; o = o->GetTransform().Parent()) {
        const CanvasGroup* g = o->FindComponent<CanvasGroup>();
        if (!g || !g->Enabled())
            continue;
        if (!visit(*g) || g->ignoreParentGroups)
            return;
    }
}

} // namespace

void CanvasGroup::Describe(TypeBuilder& b) {
    b.Field<&CanvasGroup::alpha>("alpha");
    b.Field<&CanvasGroup::interactable>("interactable");
    b.Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts");
    b.Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
}

void CanvasGroup::OnCreate() {
    if (RectTransform* rt = Object().FindComponent<RectTransform>(); rt && !rt->group_.Get())
        rt->group_.Set(this);
}

void CanvasGroup::OnDestroy() {
    if (RectTransform* rt = Object().FindComponent<RectTransform>(); rt && rt->group_.Get() == this)
        rt->group_.Set(nullptr);
}

float GroupAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        alpha *= scalar::Clamp01(g.alpha);
        return alpha > 0.0f;
    });
    return alpha;
}

bool GroupsInteractable(const SceneObject& object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        result = g.interactable;
        return result;
    });
    return result;
}

bool GroupsBlockRaycasts(const SceneObject& object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        result = g.blocksRaycasts;
        return result;
    });
    return result;
}

} // namespace engine
