/*
 * Fills an achievements view from data the caller passes in. Show writes the summary and player
 * line, repeats a template object once per achievement, then fills the named parts of each row.
 * The rows stay in rows_ and their count in shownRows_, which Row uses to look one up by index.
 */
#include "engine/services/achievements_screen.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/services/view_parts.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

void AchievementsScreen::Describe(TypeBuilder& b) {
    b.Field<&AchievementsScreen::summary>("summary");
    b.Field<&AchievementsScreen::playerLine>("playerLine");
    b.Field<&AchievementsScreen::rowTemplate>("rowTemplate");
    b.Field<&AchievementsScreen::rowStep>("rowStep");
    b.Field<&AchievementsScreen::unlockedColor>("unlockedColor");
    b.Field<&AchievementsScreen::lockedColor>("lockedColor");
}

void AchievementsScreen::Show(const std::vector<AchievementView>& achievements,
                              std::string_view player) {
    const auto unlocked =
        std::count_if(achievements.begin(), achievements.end(),
                      [](const AchievementView& a) { return a.progress.IsUnlocked(); });
    if (Text* text = summary.Get())
        text->SetText(fmt::format("{} of {} unlocked", unlocked, achievements.size()));
    if (Text* line = playerLine.Get())
        line->SetText(player.empty() ? std::string("Not signed in")
                                     : fmt::format("Signed in as {}", player));
    // Without a template the two header texts are already updated, while rows_ and shownRows_ keep
    // what an earlier call left.
    const SceneObject* row = rowTemplate.Get();
    if (!row)
        return;
    shownRows_ = view_parts::Repeat(*row, achievements.size(), rowStep, rows_);
    for (std::size_t i = 0; i < achievements.size(); ++i) {
        const AchievementView& a = achievements[i];
        // Dereferenced unchecked, so Repeat must leave a live object in rows_ for each index below
        // achievements.size().
        SceneObject& made = *rows_[i].Get();
        const bool done = a.progress.IsUnlocked();
        const Color tint = done ? unlockedColor : lockedColor;
        view_parts::SetText(made, "Title", a.title);
        view_parts::SetText(made, "Description", a.description);
        // Whole percents, rounded down: 99.6 % is not shown as done.
        view_parts::SetText(made, "Percent",
                            fmt::format("{}%", static_cast<int>(std::floor(a.progress.percent))));
        // Only the first 10 characters of the unlock text are shown; a shorter text is kept whole.
        view_parts::SetText(
            made, "State",
            done ? fmt::format("Unlocked {}", std::string_view(a.progress.unlocked).substr(0, 10))
                 : std::string("Locked"));
        view_parts::SetColor(made, "State", tint);
        view_parts::SetColor(made, "Badge", tint);
        if (auto* fill = view_parts::Find<Image>(made, "Bar/Fill")) {
            // The bar takes the unrounded fraction: 99.6 fills 0.996 while the label reads 99%.
            fill->SetFillAmount(static_cast<float>(a.progress.percent / 100.0));
            fill->SetColor(tint);
        }
    }
}

// Null at or past the shown count, even if rows_ still holds an entry there.
SceneObject* AchievementsScreen::Row(std::size_t index) const {
    return index < shownRows_ && index < rows_.size() ? rows_[index].Get() : nullptr;
}

} // namespace engine
