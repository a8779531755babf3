#pragma once
// The daily bonus: five days of coins in a row, one payment per day. A day missed starts
// the row again from the first day.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/color.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

/// One day of the table.
class DailyBonusItem : public engine::Behaviour {
public:
    engine::Ref<engine::Text> dayTextField;
    engine::Ref<engine::Text> prizeTextField;
    engine::Ref<engine::Image> iconImg;
    engine::Ref<engine::Image> bgImg;

    static void Describe(engine::TypeBuilder& b);
};

class UIDailyBonusPage : public engine::Behaviour {
public:
    static constexpr std::int32_t kDays = 5;
    // Store keys: the day of the last payment and the payment the clock was wound back
    // past (days from 1970-01-01 of the device's calendar), and the day of the row paid last.
    static constexpr const char* DAY_KEY = "DAILY_BONUS_DAY";
    static constexpr const char* HOLD_KEY = "DAILY_BONUS_HOLD";
    static constexpr const char* INDEX_KEY = "DAILY_BONUS_INDEX";

    // --- set in the scene ---
    engine::Ref<engine::SceneObject> bonusItemParent;
    engine::Ref<engine::Text> title;
    /// The button that takes the bonus, shown while one is due.
    engine::Ref<engine::SceneObject> claimButton;
    /// The button that closes the page: focused when there is nothing to take.
    engine::Ref<engine::SceneObject> closeButton;
    /// Backgrounds of the days: normal, and the day paid today.
    engine::Color bonusBg = engine::Color::White();
    engine::Color bonusBgHighlight = engine::Color::White();
    /// The day to pay, 0 to 4 (worked out each time the page shows).
    std::int32_t currDayIndx = 0;

    /// Whether today's bonus is still to be taken.
    bool Due() const { return due_; }
    /// Reads the clock and the record: which day is due, if any, and shows it.
    void Refresh();
    /// Pays the day due (once per day; a day outside the table pays nothing) and closes.
    void DailyItemClicked();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnEnable() override { Refresh(); }

private:
    std::vector<DailyBonusItem*> bonusObj;
    bool due_ = false;
};

} // namespace game
