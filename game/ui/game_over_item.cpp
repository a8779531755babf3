/*
 * Fills one reward row and makes its coin figure run up from zero. SetValue works out the coins
 * and starts the count; OnFrame then advances it and rewrites the text until it has finished. The
 * row's place among its siblings picks its title, rate and unit.
 */
#include "game/ui/game_over_item.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

std::int64_t CountUp::Step(float dt) {
    elapsed += dt;
    if (elapsed >= kDuration) {
        running = false;
        // The target itself is returned, so the last figure is exact whatever the frame times or
        // float rounding.
        return to;
    }
    const float t = std::clamp(elapsed / kDuration, 0.0f, 1.0f);
    return from + static_cast<std::int64_t>(static_cast<float>(to - from) * t);
}

std::size_t GameOverItem::id() const {
    return std::min(Object().GetTransform().SiblingIndex(), titles.size() - 1);
}

void GameOverItem::OnCreate() {
    if (engine::Text* title = titleItem.Get())
        title->SetText(titles[id()]);
}

void GameOverItem::SetValue(std::int32_t count) {
    const std::size_t row = id();
    // Fractions round up: a rate of 0.5 with a count of 3 gives 1.5, shown as 2.
    currency = static_cast<std::int32_t>(std::ceil(reward[row] * static_cast<float>(count)));
    if (engine::Text* coins = currencyCountText.Get())
        coins->SetText(std::to_string(currency));
    if (engine::Text* counted = ItemCountText.Get()) {
        std::string shown = std::to_string(count);
        shown += ' ';
        shown += postFix[row];
        counted->SetText(shown);
    }
    // A row that is not visible skips the count and keeps the full amount written above.
    if (Object().ActiveInHierarchy())
        countUp_.Start(0, currency);
}

void GameOverItem::SetValue(bool active, std::int32_t count) {
    // Comes first, because SetValue starts the count only on an active row.
    Object().SetActive(active);
    SetValue(count);
}

void GameOverItem::OnFrame() {
    if (!countUp_.running)
        return;
    const std::int64_t value = countUp_.Step(GetEngine().GetTime().FrameDeltaTime());
    if (engine::Text* coins = currencyCountText.Get())
        coins->SetText(std::to_string(value));
}

void GameOverItem::Describe(engine::TypeBuilder& b) {
    b.Field<&GameOverItem::titleItem>("titleItem");
    b.Field<&GameOverItem::ItemCountText>("ItemCountText");
    b.Field<&GameOverItem::currencyCountText>("currencyCountText");
    b.Field<&GameOverItem::score>("score");
}

} // namespace game
