#pragma once
// The local game services' leaderboards screen: one tab per board, the board's ten best
// scores with rank, name, score and date.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/services/score_book.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class Text;

/// Fills a leaderboards screen copied from a template. The tabs and rows are copies of the
/// screen's own (inactive) tab and row, each `tabStep` / `rowStep` canvas units from the
/// last. A row holds the texts "Rank", "Name", "Score" and "Date"; a tab a Button, an Image
/// and the text "Label".
class LeaderboardScreen final : public Component {
public:
    Ref<Text> boardTitle;
    /// "Signed in as ...".
    Ref<Text> playerLine;
    /// Shown instead of rows on a board without scores.
    Ref<Text> emptyNote;
    Ref<SceneObject> tabTemplate;
    Ref<SceneObject> rowTemplate;
    Vector2 tabStep{300.0f, 0.0f};
    Vector2 rowStep{0.0f, -64.0f};
    Color tabColor = Color::Gray();
    Color selectedTabColor = Color::White();
    Color tabTextColor = Color::White();
    Color selectedTabTextColor = Color::Black();

    /// Called with the index of the tab the player picked.
    std::function<void(std::size_t)> boardChosen;

    static void Describe(TypeBuilder& b);

    /// Shows the boards' tabs (`titles`), `selected` among them, and its `scores` (best
    /// first), for the signed-in `player`.
    void Show(std::span<const std::string> titles, std::size_t selected,
              const std::vector<ScoreEntry>& scores, std::string_view player);

    /// The rows shown now (tests read their texts).
    std::size_t RowCount() const { return shownRows_; }
    SceneObject* Row(std::size_t index) const;
    SceneObject* Tab(std::size_t index) const;

private:
    std::vector<Ref<SceneObject>> tabs_;
    std::vector<Ref<SceneObject>> rows_;
    std::vector<int> tabListeners_;
    std::size_t shownRows_ = 0;
};

/// "1,234,567": a whole number with its thousands grouped, the same in every language.
std::string GroupedNumber(std::int64_t value);

} // namespace engine
