/*
 * Keeps an on/off state and redraws the widget's sprite, tint and label whenever it is set.
 */
#include "game/ui/custom_toggle.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

#include <cstddef>

namespace game {

namespace {
// Off and on, from the menus' palette: the raised panel and the accent.
const engine::Color kOff{0.173f, 0.227f, 0.361f, 1.0f};
const engine::Color kOn{0.961f, 0.647f, 0.141f, 1.0f};
} // namespace

// Shows or hides the image's object only; the stored on/off state is untouched.
void CustomToggle::Activate(bool state) {
    if (engine::Image* image = img.Get())
        image->Object().SetActive(state);
}

void CustomToggle::SetEnable(bool value) {
    enabled_ = value;
    if (engine::Image* image = img.Get()) {
        const std::size_t index = value ? 1 : 0;
        // With no sprite for this state the image keeps its old one, and the tint below still
        // tells on from off.
        if (index < sp.size() && sp[index])
            image->SetSprite(sp[index]);
        image->SetColor(value ? kOn : kOff);
    }
    if (engine::Text* label = stateText.Get())
        label->SetText(value ? "On" : "Off");
}

void CustomToggle::Describe(engine::TypeBuilder& b) {
    b.Field<&CustomToggle::img>("img");
    b.Field<&CustomToggle::sp>("sp");
    b.Field<&CustomToggle::stateText>("stateText");
}

} // namespace game
