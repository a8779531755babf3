/*
 * Moves the run's clock when the car meets a road timer sheet and dresses the sign to match. All
 * the work happens as the sign is enabled, and the direction comes from the in-race page, so
 * isPositiveTimer must be set before the sign is switched on.
 */
#include "game/ui/mini_time_trial_timer.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/race_session.hpp"
#include "game/ui/in_game_ui_page.hpp"

#include <cmath>
#include <string>

namespace game {

bool MiniTimeTrialTimer::Positive() const {
    const InGameUIPage* owner = page.Get();
    // With no page found at all, the sheet counts as one that takes time.
    if (!owner)
        owner = Object().FindComponentAbove<InGameUIPage>(true);
    return owner && owner->isPositiveTimer;
}

void MiniTimeTrialTimer::Settimer(float value) {
    _sec = value;
    RaceSession* session = GetEngine().GetService<RaceSession>();
    if (!session)
        return;
    // The value is a change, not a new total: at 40 s left, 5 gives 45 or 35.
    const float change = Positive() ? value : -value;
    session->SetGamePlayTime(session->GamePlayTime() + change);
}

void MiniTimeTrialTimer::OnEnable() {
    Settimer(0.0f);
    const bool positive = Positive();
    if (engine::Image* image = img.Get())
        image->SetColor(positive ? clrPos : clrNeg);
    if (engine::Text* text = label.Get()) {
        std::string shown(positive ? "+" : "-");
        // Only the label is rounded; the clock gets the exact value.
        shown += std::to_string(static_cast<int>(std::lround(secondsPerSheet)));
        shown += " s";
        text->SetText(shown);
    }
    Settimer(secondsPerSheet);
}

void MiniTimeTrialTimer::Describe(engine::TypeBuilder& b) {
    b.Field<&MiniTimeTrialTimer::img>("img");
    b.Field<&MiniTimeTrialTimer::label>("label");
    b.Field<&MiniTimeTrialTimer::clrPos>("clrPos");
    b.Field<&MiniTimeTrialTimer::clrNeg>("clrNeg");
    b.Field<&MiniTimeTrialTimer::secondsPerSheet>("secondsPerSheet");
    b.Field<&MiniTimeTrialTimer::page>("page");
}

} // namespace game
