/*
 * Turns a list of boards and one board's scores into the texts, tabs and rows of the leaderboards
 * screen. Show does the whole fill in one call, and a part whose reference is unset is skipped.
 * Picking a tab changes nothing here by itself: the click passes the tab's index to boardChosen,
 * and the screen changes when Show is called again. Show can therefore run many times over the
 * same copies, which is why the listener ids are kept between calls.
 */
#include "engine/services/leaderboard_screen.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/services/view_parts.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

namespace engine {

void LeaderboardScreen::Describe(TypeBuilder& b) {
    b.Field<&LeaderboardScreen::boardTitle>("boardTitle");
    b.Field<&LeaderboardScreen::playerLine>("playerLine");
    b.Field<&LeaderboardScreen::emptyNote>("emptyNote");
    b.Field<&LeaderboardScreen::tabTemplate>("tabTemplate");
    b.Field<&LeaderboardScreen::rowTemplate>("rowTemplate");
    b.Field<&LeaderboardScreen::tabStep>("tabStep");
    b.Field<&LeaderboardScreen::rowStep>("rowStep");
    b.Field<&LeaderboardScreen::tabColor>("tabColor");
    b.Field<&LeaderboardScreen::selectedTabColor>("selectedTabColor");
    b.Field<&LeaderboardScreen::tabTextColor>("tabTextColor");
    b.Field<&LeaderboardScreen::selectedTabTextColor>("selectedTabTextColor");
}

// Walks the digits from the left and puts a comma wherever the count of digits left is a multiple
// of three. For 1234567 that is before the 2 (six left) and before the 5 (three left), giving
// 1,234,567.
std::string GroupedNumber(std::int64_t value) {
    // Through the unsigned magnitude, so the most negative value has a sign too.
    const std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    const std::string digits = fmt::format("{}", magnitude);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Without the test on i, a number of three or six digits would begin with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// A `selected` beyond the titles is allowed: the title is blank and no tab is marked as chosen.
void LeaderboardScreen::Show(std::span<const std::string> titles, std::size_t selected,
                             const std::vector<ScoreEntry>& scores, std::string_view player) {
    if (Text* title = boardTitle.Get())
        title->SetText(selected < titles.size() ? titles[selected] : std::string());
    if (Text* line = playerLine.Get())
        line->SetText(player.empty() ? std::string("Not signed in")
                                     : fmt::format("Signed in as {}", player));
    if (const SceneObject* tab = tabTemplate.Get()) {
        view_parts::Repeat(*tab, titles.size(), tabStep, tabs_);
        // Ids of tabs from earlier calls stay in place, and tabs seen for the first time start at
        // 0.
        tabListeners_.resize(tabs_.size(), 0);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            SceneObject& made = *tabs_[i].Get();
            const bool chosen = i == selected;
            view_parts::SetText(made, "Label", titles[i]);
            view_parts::SetColor(made, "Label", chosen ? selectedTabTextColor : tabTextColor);
            if (auto* image = made.FindComponent<Graphic>())
                image->SetColor(chosen ? selectedTabColor : tabColor);
            if (auto* button = made.FindComponent<Button>()) {
                // A reused tab still has the listener of the last Show. Without this removal one
                // click would report the board several times.
                button->onClick.RemoveListener(tabListeners_[i]);
                tabListeners_[i] = button->onClick.AddListener([this, i] {
                    // A copy: the choice refills this screen, which may set a new one.
                    if (const std::function<void(std::size_t)> chosen = boardChosen)
                        chosen(i);
                });
                if (chosen)
                    button->Select();
            }
        }
    }
    if (const SceneObject* row = rowTemplate.Get()) {
        // rows_ may hold more copies than this board needs, so the count in use is kept apart.
        shownRows_ = view_parts::Repeat(*row, scores.size(), rowStep, rows_);
        for (std::size_t i = 0; i < scores.size(); ++i) {
            const ScoreEntry& e = scores[i];
            SceneObject& made = *rows_[i].Get();
            view_parts::SetText(made, "Rank", fmt::format("{}", i + 1));
            view_parts::SetText(made, "Name", e.playerName);
            view_parts::SetText(made, "Score", GroupedNumber(e.score));
            // The day is what a player reads; the time of day is kept in the record.
            view_parts::SetText(made, "Date", std::string_view(e.posted).substr(0, 10));
        }
    }
    if (Text* note = emptyNote.Get())
        note->Object().SetActive(scores.empty());
}

// Gives null past the rows in use, even where rows_ still holds a copy from a longer board.
SceneObject* LeaderboardScreen::Row(std::size_t index) const {
    return index < shownRows_ && index < rows_.size() ? rows_[index].Get() : nullptr;
}

SceneObject* LeaderboardScreen::Tab(std::size_t index) const {
    return index < tabs_.size() ? tabs_[index].Get() : nullptr;
}

} // namespace engine
