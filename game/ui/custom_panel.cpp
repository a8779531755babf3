/*
 * Shows or hides the object it sits on and swaps the tab icon to match.
 */
#include "game/ui/custom_panel.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"

#include <cstddef>

namespace game {

void CustomPanel::SetActive(bool val) {
    if (engine::Image* icon = selectIcon.Get()) {
        const std::size_t index = val ? 1 : 0;
        // A short list or an unset sprite keeps the icon's current image; the panel still toggles.
        if (index < sp.size() && sp[index])
            icon->SetSprite(sp[index]);
    }
    Object().SetActive(val);
}

void CustomPanel::Describe(engine::TypeBuilder& b) {
    b.Field<&CustomPanel::selectIcon>("selectIcon");
    b.Field<&CustomPanel::sp>("sp");
}

} // namespace game
