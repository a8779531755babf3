/*
 * Times one showing of a sign, from enable to disable, and hands the result to the in-race page.
 * Frames add up in `timer`, SetSeconds copies that into _sec and the label, and OnDisable banks
 * _sec.
 */
#include "game/ui/mini_timer.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/in_game_ui_page.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

void MiniTimer::SetSeconds(float value) {
    _sec = value;
    if (engine::Text* label = timerText.Get()) {
        // "{0:0.00}" by hand: whole seconds, a point, two decimals.
        const auto hundredths = static_cast<long long>(std::lround(std::max(0.0f, value) * 100.0f));
        std::string out = std::to_string(hundredths / 100);
        out += '.';
        const long long rest = hundredths % 100;
        // 1205 leaves a rest of 5, which needs the zero to read "12.05".
        if (rest < 10)
            out += '0';
        out += std::to_string(rest);
        label->SetText(out);
    }
}

void MiniTimer::OnEnable() {
    timer = 0.0f;
    SetSeconds(0.0f);
}

void MiniTimer::OnFrame() {
    timer += GetEngine().GetTime().FrameDeltaTime();
    // The whole stint counts, also past a minute.
    SetSeconds(timer);
}

void MiniTimer::OnDisable() {
    InGameUIPage* owner = page.Get();
    if (!owner)
        owner = Object().FindComponentAbove<InGameUIPage>(true);
    if (!owner)
        return;
    if (highSpeed)
        owner->timeHighSpeed += _sec;
    else
        owner->timeWrongLane += _sec;
    // Cleared once banked, so the same stint cannot be added twice.
    _sec = 0.0f;
}

void MiniTimer::Describe(engine::TypeBuilder& b) {
    b.Field<&MiniTimer::highSpeed>("highSpeed");
    b.Field<&MiniTimer::timerText>("timerText");
    b.Field<&MiniTimer::page>("page");
}

} // namespace game
