#pragma once
// The local game services' achievements screen: each achievement with its progress.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/services/score_book.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class Text;

/// One achievement as the screen shows it.
struct AchievementView {
    std::string title;
    std::string description;
    AchievementProgress progress;
};

/// Fills an achievements screen copied from a template: a row per achievement, copies of
/// the screen's own (inactive) row, each `rowStep` canvas units from the last. A row holds
/// the texts "Title", "Description", "Percent" and "State", the filled Image "Bar/Fill" and
/// the Image "Badge" (tinted unlockedColor or lockedColor, as is the state's text).
class AchievementsScreen final : public Component {
public:
    /// "1 of 3 unlocked".
    Ref<Text> summary;
    /// "Signed in as ...".
    Ref<Text> playerLine;
    Ref<SceneObject> rowTemplate;
    Vector2 rowStep{0.0f, -150.0f};
    Color unlockedColor = Color::Green();
    Color lockedColor = Color::Gray();

    static void Describe(TypeBuilder& b);

    void Show(const std::vector<AchievementView>& achievements, std::string_view player);

    std::size_t RowCount() const { return shownRows_; }
    SceneObject* Row(std::size_t index) const;

private:
    std::vector<Ref<SceneObject>> rows_;
    std::size_t shownRows_ = 0;
};

} // namespace engine
