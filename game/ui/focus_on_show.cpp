#include "game/ui/focus_on_show.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/event_system.hpp"

namespace game {

void FocusOnShow::OnEnable() {
    // The screen's widgets come up after this component: select once they have.
    pending_ = true;
}

void FocusOnShow::OnFrame() {
    if (!pending_)
        return;
    pending_ = false;
    engine::SceneObject* target = first.Get();
    auto* events = GetEngine().GetService<engine::EventSystem>();
    if (!target || !events)
        return;
    events->firstSelected = target;
    events->SetSelected(target);
}

void FocusOnShow::Describe(engine::TypeBuilder& b) {
    b.Field<&FocusOnShow::first>("first");
}

} // namespace game
