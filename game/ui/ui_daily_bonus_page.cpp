/*
 * Works out which day of the row is due, shows it, and pays it. Refresh and DailyItemClicked each
 * rebuild a RewardClock from the preference store, so the record lives there and not in the page.
 * Refresh only reads the store and chooses currDayIndx; DailyItemClicked checks again, pays that
 * day, then writes the day number and the index that the next Refresh continues from. OnCreate
 * gathers the day items and sets their fixed labels beforehand.
 */
#include "game/ui/ui_daily_bonus_page.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/data/reward_clock.hpp"
#include "game/ui/focus_on_show.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"

#include <limits>
#include <optional>
#include <string>

namespace game {

namespace {

// Stands for a missing key. Zero would not do, since it is a real day number, the first of the
// count.
constexpr std::int32_t kNoDay = std::numeric_limits<std::int32_t>::min();

std::optional<std::int64_t> StoredDay(const engine::PreferenceStore& store, const char* key) {
    const std::int32_t day = store.GetInt(key, kNoDay);
    if (day == kNoDay)
        return std::nullopt;
    return day;
}

// The store takes 32 bits, which are enough for millions of years of days.
void StoreDay(engine::PreferenceStore& store, const char* key, std::int64_t day) {
    store.SetInt(key, static_cast<std::int32_t>(day));
}

// Times here are whole day numbers, so a period of 1 means one day; last and hold stay empty for a
// key that was never written.
RewardClock ReadClock(const engine::PreferenceStore& store) {
    RewardClock clock;
    clock.period = 1;
    clock.last = StoredDay(store, UIDailyBonusPage::DAY_KEY);
    clock.hold = StoredDay(store, UIDailyBonusPage::HOLD_KEY);
    return clock;
}

} // namespace

void DailyBonusItem::Describe(engine::TypeBuilder& b) {
    b.Field<&DailyBonusItem::dayTextField>("dayTextField");
    b.Field<&DailyBonusItem::prizeTextField>("prizeTextField");
    b.Field<&DailyBonusItem::iconImg>("iconImg");
    b.Field<&DailyBonusItem::bgImg>("bgImg");
}

void UIDailyBonusPage::OnCreate() {
    if (engine::SceneObject* parent = bonusItemParent.Get())
        parent->FindComponentsBelow<DailyBonusItem>(bonusObj, true);
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    // The position in bonusObj is the day index used across the page, and the label adds 1, so
    // index 0 reads "Day1".
    for (std::size_t i = 0; i < bonusObj.size(); ++i) {
        std::string day = "Day";
        day.append(std::to_string(i + 1));
        if (engine::Text* label = bonusObj[i]->dayTextField.Get())
            label->SetText(day);
        if (engine::Text* prize = bonusObj[i]->prizeTextField.Get())
            prize->SetText(GameUtils::GetValueFormated(
                race ? race->DailyReward(static_cast<std::int32_t>(i)) : 0));
    }
}

void UIDailyBonusPage::Refresh() {
    const engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>();
    if (!store)
        return;
    RewardClock clock = ReadClock(*store);
    const std::int64_t today = DayOf(CalendarNow(GetEngine()));
    // Copied before Due, which can move clock.last; the test for a row needs the payment as it was
    // stored.
    const std::optional<std::int64_t> paid = clock.last;
    due_ = clock.Due(today);
    const std::int32_t lastIndex = store->GetInt(INDEX_KEY, -1);
    if (due_) {
        // The day after a payment goes on along the row; any gap starts it again.
        const bool inARow = paid && today == *paid + 1 && lastIndex >= 0 && lastIndex < kDays;
        // If index 2 was paid on day 100, day 101 gives index 3, while day 103 gives 0. Index 4 is
        // followed by (4 + 1) % 5 = 0, so a full row starts over.
        currDayIndx = inARow ? (lastIndex + 1) % kDays : 0;
    } else {
        // Nothing is due, so the highlight stays on the day paid last, or on the first if the
        // stored index is outside the table.
        currDayIndx = lastIndex >= 0 && lastIndex < kDays ? lastIndex : 0;
    }
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    if (engine::Text* label = title.Get()) {
        std::string text;
        if (due_)
            text.append("CONGRATS!YOU EARNED DAILY BONUS OF ")
                .append(GameUtils::GetValueFormated(race ? race->DailyReward(currDayIndx) : 0));
        else
            text = "Come back tomorrow for the next bonus";
        label->SetText(text);
    }
    if (engine::SceneObject* button = claimButton.Get())
        button->SetActive(due_);
    // Return (or a controller's A) takes the bonus when there is one.
    if (auto* focus = Object().FindComponent<FocusOnShow>())
        focus->first = due_ && claimButton.Get() ? claimButton : closeButton;
    for (std::size_t i = 0; i < bonusObj.size(); ++i) {
        const bool current = static_cast<std::int32_t>(i) == currDayIndx;
        if (engine::Image* bg = bonusObj[i]->bgImg.Get())
            bg->SetColor(current ? bonusBgHighlight : bonusBg);
        // Set for every item and not only the current one, so an earlier highlight is undone.
        const float scale = current ? 1.2f : 1.0f;
        bonusObj[i]->Object().GetTransform().SetLocalScale({scale, scale, 1.0f});
    }
}

void UIDailyBonusPage::DailyItemClicked() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
    engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>();
    if (!store || currDayIndx < 0 || currDayIndx >= kDays)
        return;
    // The record is read again: another page (or a changed clock) may have paid already.
    RewardClock clock = ReadClock(*store);
    const std::int64_t today = DayOf(CalendarNow(GetEngine()));
    const bool due = clock.Due(today);
    // A record the clock was wound back past is mended in the store even when nothing is paid.
    if (clock.hold)
        StoreDay(*store, HOLD_KEY, *clock.hold);
    // Writes back last, which Due may have changed, then redraws and leaves the page open; no
    // coins move on this path.
    if (!due) {
        if (clock.last)
            StoreDay(*store, DAY_KEY, *clock.last);
        Refresh();
        return;
    }
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    profile.AddCoins(race ? race->DailyReward(currDayIndx) : 0);
    clock.Paid(today);
    // Today replaces both stored days and the index is kept beside them, so the next Refresh can
    // tell a row from a gap. These writes must come before SaveGameData to be part of its flush.
    StoreDay(*store, DAY_KEY, today);
    StoreDay(*store, HOLD_KEY, today);
    store->SetInt(INDEX_KEY, currDayIndx);
    profile.SaveGameData(); // the coins and the record together, flushed
    due_ = false;
    // Undoes the 1.2 scale that Refresh gave the current day.
    if (static_cast<std::size_t>(currDayIndx) < bonusObj.size())
        bonusObj[static_cast<std::size_t>(currDayIndx)]->Object().GetTransform().SetLocalScale(
            {1.0f, 1.0f, 1.0f});
    if (UIManager* ui = UIManager::FindInstance()) {
        ui->UpdateCoinsCount();
        ui->HideDailyBonus();
    }
}

void UIDailyBonusPage::Describe(engine::TypeBuilder& b) {
    b.Field<&UIDailyBonusPage::bonusItemParent>("bonusItemParent");
    b.Field<&UIDailyBonusPage::title>("title");
    b.Field<&UIDailyBonusPage::claimButton>("claimButton");
    b.Field<&UIDailyBonusPage::closeButton>("closeButton");
    b.Field<&UIDailyBonusPage::bonusBg>("bonusBg");
    b.Field<&UIDailyBonusPage::bonusBgHighlight>("bonusBgHighlight");
    b.Field<&UIDailyBonusPage::currDayIndx>("currDayIndx");
    b.Message<&UIDailyBonusPage::DailyItemClicked>("DailyItemClicked");
}

} // namespace game
