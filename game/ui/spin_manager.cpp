/*
 * Takes a spin from ticket to payout: OnClickSpin spends a ticket, StartSpin works out the
 * distance that brings the drawn tile under the pointer, and OnFrame moves the strip until
 * RewardPlayer pays what lies there. OnCreate must come first, since it builds the tiles and sets
 * the row length used for wrapping. The strip position links the parts: AnimationList wraps it
 * into one row and TileAt turns it into a prize index. The free ticket countdown runs beside this
 * from time stamps in the preference store, checked when the page opens and when the countdown
 * reaches zero.
 */
#include "game/ui/spin_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/ui_manager.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace game {

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
}

void SetX(engine::SceneObject& object, float x) {
    if (auto* rect = object.FindComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({x, rect->anchoredPosition.y});
}

std::string PrizeText(RewardType type, std::int32_t amount) {
    std::string text = GameUtils::GetValueFormated(amount);
    text.append(type == RewardType::Ticket ? (amount == 1 ? " ticket" : " tickets") : " coins");
    return text;
}

// Formats a duration as hours, minutes and seconds: 3725 gives 1, then 62 % 60 = 2, then 5, so
// "01:02:05". Hours are not wrapped at 24. The argument must not be negative, which the clamp of
// remaining_ at 0 ensures.
std::string Clock(std::int64_t seconds) {
    std::string text;
    const auto two = [&](std::int64_t v) {
        if (v < 10)
            text.push_back('0');
        text.append(std::to_string(v));
    };
    two(seconds / 3600);
    text.push_back(':');
    two(seconds / 60 % 60);
    text.push_back(':');
    two(seconds % 60);
    return text;
}

} // namespace

void RewardItem::Describe(engine::TypeBuilder& b) {
    b.Field<&RewardItem::itemBgColor>("itemBgColor");
    b.Field<&RewardItem::amountOrID>("amountOrID");
    b.Field<&RewardItem::rewardType>("rewardType");
}

// --- EndRewardObject ---

void EndRewardObject::AssignValues(engine::Color clr, std::int32_t val, RewardType type) {
    if (engine::Image* bg = bgSpriteRend.Get())
        bg->SetColor(clr);
    if (engine::Text* amount = quantText.Get())
        amount->SetText(PrizeText(type, val));
}

// Restarts the reveal: the name is only kept for LastAnim, and setting shownFor_ to 0 starts the
// count in OnFrame. A call during a reveal begins the full kShowSeconds again.
void EndRewardObject::PlayAnim(const std::string& s) {
    anim_ = s;
    shownFor_ = 0.0f;
    Object().SetActive(true);
}

void EndRewardObject::OnFrame() {
    if (shownFor_ < 0.0f)
        return;
    shownFor_ += GetEngine().GetTime().FrameDeltaTime();
    if (shownFor_ >= kShowSeconds)
        AnimEndCoin();
}

void EndRewardObject::AnimEndCoin() {
    // A negative value means no reveal is running, so the timer in OnFrame cannot end the same
    // reveal twice.
    shownFor_ = -1.0f;
    if (SpinManager* spin = Object().FindComponentAbove<SpinManager>(true))
        spin->ResetSpin();
    Object().SetActive(false);
}

void EndRewardObject::Describe(engine::TypeBuilder& b) {
    b.Field<&EndRewardObject::bgSpriteRend>("bgSpriteRend");
    b.Field<&EndRewardObject::quantText>("quantText");
    b.Message<&EndRewardObject::AnimEndCoin>("AnimEndCoin");
}

// --- SpinPart ---

void SpinPart::SetRewardC(std::int32_t value) {
    _reward = value;
    if (engine::Text* label = valueText.Get())
        label->SetText(PrizeText(rewardType, value));
}

// The type goes in before the amount because SetRewardC builds the label from rewardType;
// reversed, the new amount could appear with the old word.
void SpinPart::SetType_Count(const RewardItem& value) {
    rewardType = value.rewardType;
    SetRewardC(value.amountOrID);
}

void SpinPart::SetValues(const RewardItem& value, float pos) {
    if (EndRewardObject* reveal = endRewardObj.Get())
        reveal->Object().SetActive(false);
    if (engine::Image* bg = spRend.Get())
        bg->SetColor(value.itemBgColor);
    SetType_Count(value);
    SetX(Object(), pos);
    if (EndRewardObject* reveal = endRewardObj.Get())
        reveal->AssignValues(value.itemBgColor, value.amountOrID, value.rewardType);
}

void SpinPart::Describe(engine::TypeBuilder& b) {
    b.Field<&SpinPart::spRend>("spRend");
    b.Field<&SpinPart::valueText>("valueText");
    b.Field<&SpinPart::endRewardObj>("endRewardObj");
    b.Field<&SpinPart::rewardType>("rewardType");
}

// --- AnimationList ---

float AnimationList::Ease(std::int32_t curve, float t) {
    // The clamp gives exactly 1 when the last frame runs past the end of the spin, so the strip
    // stops at travel_ and not beyond.
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    // Each curve runs from 0 to 1. At t = 0.25 the cubic gives 1 - 0.75^3 = 0.578 and the
    // ease-in-out 4 * 0.25^3 = 0.0625; the two halves of the latter meet at 0.5. The default
    // branch serves curve 0 and any unknown number.
    switch (curve) {
    case 1:
        return 1.0f - u * u * u * u * u;
    case 2:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
    default:
        return 1.0f - u * u * u;
    }
}

void AnimationList::OnStart() {
    if (auto* rect = Object().FindComponent<engine::RectTransform>())
        startX_ = rect->anchoredPosition.x;
}

void AnimationList::MoveTo(float d) {
    // Using floor keeps the result within one row for a negative d as well. With a row of 1760, d
    // = 5720 gives 5720 - 3 * 1760 = 440 and d = -220 gives 1540. A row length of 0 yields 0
    // instead of a division by zero.
    newPosition = tileSizeX > 0.0f ? d - tileSizeX * std::floor(d / tileSizeX) : 0.0f;
    SetX(Object(), startX_ - newPosition);
}

void AnimationList::Describe(engine::TypeBuilder& b) {
    b.Field<&AnimationList::tileSizeX>("tileSizeX");
    b.Field<&AnimationList::animCurve>("animCurve");
}

// --- PointCollider ---

void PointCollider::SetHit(bool on) {
    if (engine::Image* image = sprite.Get())
        image->SetColor(on ? hit : idle);
}

void PointCollider::Describe(engine::TypeBuilder& b) {
    b.Field<&PointCollider::sprite>("sprite");
    b.Field<&PointCollider::idle>("idle");
    b.Field<&PointCollider::hit>("hit");
}

// --- SpinManager ---

void SpinManager::OnCreate() {
    engine::SceneObject* parent = chunksParent.Get();
    SpinPart* templ = tileTemplate.Get();
    if (!parent || !templ)
        return;
    const auto n = static_cast<float>(rewarItem.size());
    // Tiles are created in the order of rewarItem, because RewardPlayer looks up chunkSlices by
    // prize index. With 8 prizes of width 220 the row runs from -880 for tile 0 to 660 for tile 7,
    // which puts tile 4 at 0, under the pointer.
    for (std::size_t i = 0; i < rewarItem.size(); ++i) {
        engine::SceneObject& copy = GetEngine().Copy(templ->Object(), parent);
        std::string name = "Cunk Value ";
        name.append(std::to_string(i));
        copy.SetName(name);
        copy.SetActive(true);
        if (auto* part = copy.FindComponent<SpinPart>()) {
            part->SetValues(rewarItem[i], unitXSize * static_cast<float>(i) - unitXSize * n * 0.5f);
            chunkSlices.push_back(part);
        }
    }
    // The second row is a copy of the filled parent, so this has to follow the loop; copied
    // earlier it would lack the prize tiles.
    if (AnimationList* list = listAnim.Get()) {
        list->tileSizeX = unitXSize * n;
        // The row again, one row length along, so the strip repeats without a gap.
        engine::SceneObject& second = GetEngine().Copy(*parent, &list->Object());
        second.SetName("obj2");
        SetX(second, list->tileSizeX);
    }
    if (engine::SceneObject* party = particleAnim.Get())
        party->SetActive(false);
}

void SpinManager::OnEnable() {
    CheckFreeTicket();
    ShowCounts();
}

void SpinManager::OnDisable() {
    // The time stamp is written as it changes; leaving the page flushes it.
    if (engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>())
        store->Save();
}

// Grants at most one free ticket per call, however long the player was away, because the new stamp
// is the current time and not the old one plus 23 hours. Without a store it returns before
// touching the clock.
void SpinManager::CheckFreeTicket() {
    engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>();
    if (!store)
        return;
    const engine::LocalDateTime now = CalendarNow(GetEngine());
    const std::int64_t seconds = SecondsOf(now);
    // The default is the current time, so a first opening has the full 82800 seconds ahead of it.
    const std::string stamp = store->GetString(TIMER_KEY, now.Text());
    if (!store->HasKey(TIMER_KEY))
        store->SetString(TIMER_KEY, stamp); // a first opening starts the 23 hours
    ticketClock_.period = kNextFreeTurn;
    const auto parsed = engine::LocalDateTime::Parse(stamp);
    if (!parsed)
        engine::log::Info("SpinManager: \"{}\" holds \"{}\", not a date; a free ticket is due",
                          TIMER_KEY, stamp);
    // Text that is not a date counts as the earliest date: the ticket is due.
    ticketClock_.last = parsed ? SecondsOf(*parsed) : seconds - kNextFreeTurn;
    const auto hold = engine::LocalDateTime::Parse(store->GetString(TIMER_HOLD_KEY));
    ticketClock_.hold = hold ? std::optional<std::int64_t>(SecondsOf(*hold)) : ticketClock_.last;
    // The old value is kept because Due may change last; a difference means the stored stamps have
    // to be rewritten.
    const std::int64_t before = *ticketClock_.last;
    const bool due = ticketClock_.Due(seconds);
    if (*ticketClock_.last != before) {
        // The clock was wound back past the last ticket: the record follows it.
        store->SetString(TIMER_KEY, now.Text());
        store->SetString(TIMER_HOLD_KEY, engine::LocalDateTime::Parse(stamp) ? stamp : now.Text());
    }
    if (due)
        ActivateFreeSpin();
    // Comes after a possible payment because ActivateFreeSpin updates the clock. ShowCounts prints
    // this value, so both callers run it afterwards.
    remaining_ = std::max<std::int64_t>(0, *ticketClock_.last + kNextFreeTurn - seconds);
}

// Adds the ticket without asking whether one is due; CheckFreeTicket decides that. Both stamps are
// set to the same moment, so the next wait starts now.
void SpinManager::ActivateFreeSpin() {
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    profile.SetTicketSpin(profile.TicketSpin() + 1);
    const engine::LocalDateTime now = CalendarNow(GetEngine());
    ticketClock_.Paid(SecondsOf(now));
    if (engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>()) {
        store->SetString(TIMER_KEY, now.Text());
        store->SetString(TIMER_HOLD_KEY, now.Text());
    }
    // The ticket and its time stamp reach the store together.
    profile.SaveGameData();
    ShowCounts();
}

void SpinManager::ShowCounts() {
    if (engine::Text* tickets = ticketsText.Get()) {
        std::string text = "Tickets: ";
        text.append(std::to_string(PlayerDataPersistant::Instance().TicketSpin()));
        tickets->SetText(text);
    }
    if (engine::Text* timer = timerText.Get()) {
        std::string text = "Free ticket in ";
        text.append(Clock(remaining_));
        timer->SetText(text);
    }
}

void SpinManager::SetActive(bool v) {
    Object().SetActive(v);
}

void SpinManager::OnClickSpin() {
    Click();
    if (spinning_)
        return; // one spin at a time: a second press would spend a ticket for nothing
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (profile.TicketSpin() <= 0) {
        if (engine::SceneObject* more = getMoreSpins.Get())
            more->SetActive(true);
        return;
    }
    if (rewarItem.empty())
        return;
    // The ticket is spent and saved before the strip moves, so closing the game during a spin does
    // not give it back.
    profile.SetTicketSpin(profile.TicketSpin() - 1);
    profile.SaveGameData();
    ShowCounts();
    StartSpin(GetEngine().Rng().Range(0, PrizeCount()));
}

// Buys a ticket but does not spin. The offer closes whether or not the coins suffice; with too
// few, nothing is charged.
void SpinManager::OnClickBuySpin() {
    Click();
    if (engine::SceneObject* more = getMoreSpins.Get())
        more->SetActive(false);
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (!profile.CanAfford(static_cast<float>(spinCost))) {
        if (UIManager* ui = UIManager::FindInstance())
            ui->ShowPopup(1, false);
        return;
    }
    profile.AddCoins(-static_cast<std::int64_t>(spinCost));
    profile.SetTicketSpin(profile.TicketSpin() + 1);
    profile.SaveGameData();
    ShowCounts();
}

void SpinManager::OnClickBack() {
    Click();
    if (UIManager* ui = UIManager::FindInstance())
        ui->ShowPage(UIScreens::FirstLand);
}

void SpinManager::CloseGetMoreSpins() {
    Click();
    if (engine::SceneObject* more = getMoreSpins.Get())
        more->SetActive(false);
}

// Inverse of the layout in OnCreate, rounded to the nearest tile: with 8 prizes of width 220, d =
// 440 gives 2 + 4 = 6, and d = 1100 gives 5 + 4 = 9, which wraps to 1. Returns 0 when there are no
// prizes or no width.
std::int32_t SpinManager::TileAt(float d) const {
    const std::int32_t n = PrizeCount();
    if (n <= 0 || unitXSize <= 0.0f)
        return 0;
    // Tile i sits at unit * (i - n / 2) along the strip; the pointer is at the middle.
    const auto i =
        static_cast<std::int32_t>(std::lround(d / unitXSize + static_cast<float>(n) * 0.5f));
    // The remainder of a negative number is negative in C++; adding n before the second remainder
    // brings it into 0 to n - 1.
    return ((i % n) + n) % n;
}

// Spends no ticket; that is the caller's part. With 8 prizes of width 220 and speed 3, index 1
// gives steps = (-3 + 8) % 8 = 5 and travel_ = 5280 + 1100 = 6380, which MoveTo wraps to 1100 and
// TileAt reads as tile 1.
void SpinManager::StartSpin(std::int32_t index) {
    AnimationList* list = listAnim.Get();
    const std::int32_t n = PrizeCount();
    if (!list || n <= 0)
        return;
    index = std::clamp(index, 0, n - 1);
    list->animCurve = GetEngine().Rng().Range(0, AnimationList::kCurves);
    // Whole rows, then the tiles that bring prize `index` under the pointer (a row starts
    // with tile n / 2 there).
    const std::int32_t steps = ((index - n / 2) % n + n) % n;
    travel_ = list->tileSizeX * static_cast<float>(speed) + unitXSize * static_cast<float>(steps);
    elapsed_ = 0.0f;
    spinning_ = true;
    // Allows one payment; RewardPlayer sets it back, so a second call for the same spin pays
    // nothing.
    paid_ = false;
    if (engine::SceneObject* party = particleAnim.Get())
        party->SetActive(false);
}

void SpinManager::OnFrame() {
    // The countdown to the free ticket goes on while the page is open.
    sinceTimer_ += GetEngine().GetTime().FrameDeltaTime();
    // last can be empty when CheckFreeTicket found no store, and reading an empty optional is
    // undefined behaviour.
    if (sinceTimer_ >= 1.0f && ticketClock_.last) {
        sinceTimer_ = 0.0f;
        const std::int64_t now = SecondsOf(CalendarNow(GetEngine()));
        // Taken from the calendar each time and not counted down, so slow frames cannot make it
        // drift.
        remaining_ = std::max<std::int64_t>(0, *ticketClock_.last + kNextFreeTurn - now);
        if (remaining_ == 0)
            CheckFreeTicket();
        ShowCounts();
    }
    if (!spinning_)
        return;
    AnimationList* list = listAnim.Get();
    if (!list) {
        spinning_ = false;
        return;
    }
    elapsed_ += GetEngine().GetTime().FrameDeltaTime();
    const float d = travel_ * AnimationList::Ease(list->animCurve, elapsed_ / kSpinSeconds);
    list->MoveTo(d);
    const std::int32_t under = TileAt(list->newPosition);
    // A new tile lights the pegs for that frame; the first frame that finds the same tile again
    // turns them off.
    if (under != currentReward_) {
        currentReward_ = under;
        // The pegs click as each tile comes under the pointer.
        if (SoundManager* sound = SoundManager::FindInstance())
            sound->Click();
        for (const auto& peg : pegs)
            if (PointCollider* p = peg.Get())
                p->SetHit(true);
    } else {
        for (const auto& peg : pegs)
            if (PointCollider* p = peg.Get())
                p->SetHit(false);
    }
    // Comes after MoveTo and TileAt in the same frame, so currentReward_ already names the tile at
    // the final position when it is paid.
    if (elapsed_ >= kSpinSeconds) {
        spinning_ = false;
        RewardPlayer();
    }
}

// Pays the tile under the pointer, not the index given to StartSpin. paid_ starts true, so a call
// before the first spin pays nothing.
void SpinManager::RewardPlayer() {
    if (paid_ || currentReward_ < 0 || currentReward_ >= PrizeCount())
        return;
    paid_ = true;
    const RewardItem& prize = rewarItem[static_cast<std::size_t>(currentReward_)];
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // The ticket sum is formed in 64 bits and then clamped, since adding two large 32-bit values
    // could overflow.
    if (prize.rewardType == RewardType::Ticket)
        profile.SetTicketSpin(static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::int64_t{profile.TicketSpin()} + prize.amountOrID, 0, INT32_MAX)));
    else
        profile.AddCoins(prize.amountOrID);
    profile.SaveGameData();
    ShowCounts();
    if (UIManager* ui = UIManager::FindInstance())
        ui->UpdateCoinsCount();
    if (engine::SceneObject* party = particleAnim.Get())
        party->SetActive(true);
    if (static_cast<std::size_t>(currentReward_) < chunkSlices.size())
        if (EndRewardObject* reveal =
                chunkSlices[static_cast<std::size_t>(currentReward_)]->endRewardObj.Get())
            reveal->PlayAnim(prize.rewardType == RewardType::Coin ? "coinReward" : "prizeReward");
}

// Called by the reveal when it ends; it only stops the particles and leaves spinning_ and paid_
// alone.
void SpinManager::ResetSpin() {
    if (engine::SceneObject* party = particleAnim.Get())
        party->SetActive(false);
}

void SpinManager::Describe(engine::TypeBuilder& b) {
    b.Field<&SpinManager::speed>("speed");
    b.Field<&SpinManager::spinCost>("spinCost");
    b.Field<&SpinManager::rewarItem>("rewarItem");
    b.Field<&SpinManager::getMoreSpins>("getMoreSpins");
    b.Field<&SpinManager::particleAnim>("particleAnim");
    b.Field<&SpinManager::listAnim>("listAnim");
    b.Field<&SpinManager::chunksParent>("chunksParent");
    b.Field<&SpinManager::tileTemplate>("tileTemplate");
    b.Field<&SpinManager::pegs>("pegs");
    b.Field<&SpinManager::unitXSize>("unitXSize");
    b.Field<&SpinManager::ticketsText>("ticketsText");
    b.Field<&SpinManager::timerText>("timerText");
    b.Message<&SpinManager::OnClickSpin>("OnClickSpin");
    b.Message<&SpinManager::OnClickBuySpin>("OnClickBuySpin");
    b.Message<&SpinManager::OnClickBack>("OnClickBack");
    b.Message<&SpinManager::CloseGetMoreSpins>("CloseGetMoreSpins");
}

} // namespace game
