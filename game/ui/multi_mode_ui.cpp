/*
 * Runs the lobby around an online race: it simulates looking for an opponent, takes the entry fee,
 * counts the pot up, starts the race and later settles the result. Enabling MultiModeUI resets the
 * screen and branches on gameOverMulti into BeforeRace or AfterRace. Before a race, control goes
 * from OnClickMatchRandom through the timed Search routine to PostSearch, then through CountPot to
 * CreateMulCar. The search wait and the pot count share one routine handle, so stopping it ends
 * whichever was started last. The opponent, times and payment flag live in OnlineMatch::Current(),
 * which AfterRace reads back when the lobby reopens.
 */
#include "game/ui/multi_mode_ui.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/online_match.hpp"
#include "game/data/opponent_roster.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_garage_page.hpp"
#include "game/ui/ui_manager.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

namespace game {

namespace {

void Show(engine::SceneObject* object, bool show) {
    if (object)
        object->SetActive(show);
}

void Say(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get())
        t->SetText(text);
}

RaceFrontEnd* Race() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<RaceFrontEnd>() : nullptr;
}

std::shared_ptr<OpponentRoster> Roster(engine::Engine& engine) {
    auto* resources = engine.GetService<engine::Resources>();
    return resources ? OpponentRoster::Load(*resources) : nullptr;
}

// Matches the five entries of MenuCar::levels and keeps Refresh from indexing past them, however
// many bars the scene lists.
constexpr std::size_t kStatCount = 5;
constexpr std::int32_t kMinDummyLevel = 4;
constexpr std::int32_t kMaxDummyLevel = 9;
constexpr float kFullBar = 10.0f;

} // namespace

// --- bars and cards ---

void UIPlayerBarMult::SetProgress(float level, engine::AssetRef<engine::Sprite> sp) {
    // The clamp keeps the fill between empty and full: level 7 gives 0.7, while level 12 would
    // give 1.2 and stops at 1.
    if (engine::Image* fill = bar.Get())
        fill->fillAmount = std::clamp(level / kFullBar, 0.0f, 1.0f);
    // Callers that pass no sprite, such as Refresh and Dummy, leave the icon as it was.
    if (engine::Image* image = icon.Get(); image && sp)
        image->sprite = sp;
}

void UIPlayerBarMult::Describe(engine::TypeBuilder& b) {
    b.Field<&UIPlayerBarMult::icon>("icon");
    b.Field<&UIPlayerBarMult::bar>("bar");
}

void UIPlayerInfoMul::SetTimeReached(float seconds) {
    _timeReached = seconds;
    // Any negative time stands for no finish, which is why BeforeRace and AfterRace pass -1 to get
    // the dashes.
    Say(multiTimeText, seconds < 0.0f ? std::string("--") : GameUtils::MMSSFF(seconds));
}

void UIPlayerInfoMul::Refresh() {
    RaceFrontEnd* race = Race();
    if (!race)
        return;
    // Car 0 is shown when there is no UI manager or garage page to ask for the selection.
    std::int32_t selected = 0;
    if (UIManager* ui = UIManager::FindInstance())
        if (const UIGaragePage* garage = ui->garagePage.Get())
            selected = garage->CurrCarID();
    const MenuCar car = race->Car(selected);
    for (std::size_t i = 0; i < playerUpgradeData.size() && i < kStatCount; ++i)
        if (UIPlayerBarMult* bar = playerUpgradeData[i].Get())
            bar->SetProgress(static_cast<float>(car.levels[i]));
}

void UIPlayerInfoMul::Dummy() {
    for (const auto& ref : playerUpgradeData)
        if (UIPlayerBarMult* bar = ref.Get())
            bar->SetProgress(
                static_cast<float>(GetEngine().Rng().Range(kMinDummyLevel, kMaxDummyLevel + 1)));
}

void UIPlayerInfoMul::Describe(engine::TypeBuilder& b) {
    b.Field<&UIPlayerInfoMul::pNameText>("pNameText");
    b.Field<&UIPlayerInfoMul::pCountryText>("pCountryText");
    b.Field<&UIPlayerInfoMul::pLevelText>("pLevelText");
    b.Field<&UIPlayerInfoMul::worldText>("worldText");
    b.Field<&UIPlayerInfoMul::multiTimeText>("multiTimeText");
    b.Field<&UIPlayerInfoMul::playerImg>("playerImg");
    b.Field<&UIPlayerInfoMul::playerUpgradeData>("playerUpgradeData");
    b.Field<&UIPlayerInfoMul::winnerScreen>("winnerScreen");
    b.Field<&UIPlayerInfoMul::winnderObj>("winnderObj");
}

// --- the search animation ---

void SearchPlayer::SetActive(bool shown) {
    // Switching the object on or off is what triggers OnEnable and OnDisable, and so starts or
    // stops the avatar changes. The globe is referenced separately and switched along with it.
    Object().SetActive(shown);
    Show(globe.Get(), shown);
}

// Each image draws its own avatar, so two may show the same one. Without a roster, or when a draw
// gives nothing, the previous sprite stays.
void SearchPlayer::ChangeAvatar() {
    const std::shared_ptr<OpponentRoster> roster = Roster(GetEngine());
    if (!roster)
        return;
    for (const auto& ref : dummyImg)
        if (engine::Image* image = ref.Get())
            if (auto avatar = roster->RandomDummyAvatar(GetEngine().Rng()))
                image->sprite = avatar;
}

void SearchPlayer::OnEnable() {
    // The first repeat comes a quarter of a second later, so this direct call gives the images
    // avatars at once.
    ChangeAvatar();
    CallRepeating(engine::MessageId("ChangeAvatar"), kAvatarInterval, kAvatarInterval);
}

void SearchPlayer::OnDisable() {
    CancelCalls();
}

void SearchPlayer::Describe(engine::TypeBuilder& b) {
    b.Field<&SearchPlayer::dummyImg>("dummyImg");
    b.Field<&SearchPlayer::globe>("globe");
    // OnEnable schedules the repeats by this message name, so the two strings must stay the same.
    b.Message<&SearchPlayer::ChangeAvatar>("ChangeAvatar");
}

// --- the lobby ---

void MultiModeUI::OnEnable() {
    // A wait or pot count left from the previous showing must end first, or it could still charge
    // a fee or start a race in the freshly reset lobby.
    StopRoutine(routine_);
    searching_ = false;
    ShowSearch(false);
    Show(vsIcon.Get(), false);
    Show(backBtn.Get(), true);
    if (gameOverMulti)
        AfterRace();
    else
        BeforeRace();
    const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (UIPlayerInfoMul* me = player1.Get()) {
        Say(me->pLevelText, std::string("Level ").append(std::to_string(profile.Level())));
        Say(me->pNameText, "You");
    }
    // The world name stays empty when no race service answers or the bet's world lies outside the
    // configured ones, and both cards then show a blank.
    std::string world;
    if (RaceFrontEnd* race = Race()) {
        const MenuBet bet = race->Bet(multGameMode);
        if (bet.world >= 0 && bet.world < race->WorldCount())
            world = race->World(bet.world).name;
    }
    for (const auto& card : {player1, player2})
        if (UIPlayerInfoMul* c = card.Get())
            Say(c->worldText, world);
}

void MultiModeUI::BeforeRace() {
    // Drawn anew for each opening before a race, so the later search lasts between 2 and 4
    // seconds.
    searh_delay = GetEngine().Rng().Range(kMinSearch, kMaxSearch);
    Say(betCostText, "");
    Say(resultText, "");
    Show(chooseScreen.Get(), true);
    // There is no opponent yet; PostSearch brings this card back once one is drawn.
    if (UIPlayerInfoMul* rival = player2.Get())
        rival->Object().SetActive(false);
    for (const auto& card : {player1, player2})
        if (UIPlayerInfoMul* c = card.Get()) {
            if (engine::Image* screen = c->winnerScreen.Get())
                screen->Object().SetActive(false);
            Show(c->winnderObj.Get(), false);
            c->SetTimeReached(-1.0f);
        }
    if (UIPlayerInfoMul* me = player1.Get())
        me->Refresh();
}

void MultiModeUI::AfterRace() {
    OnlineMatch& match = OnlineMatch::Current();
    Show(chooseScreen.Get(), false);
    UIPlayerInfoMul* me = player1.Get();
    UIPlayerInfoMul* rival = player2.Get();
    if (rival)
        rival->Object().SetActive(true);
    // A race left before its finish counts as lost: the fee stays with the opponent.
    const bool won = match.PlayerWon();
    if (me)
        me->SetTimeReached(match.finished ? match.playerTime : -1.0f);
    if (rival)
        rival->SetTimeReached(match.finished ? match.rivalTime : -1.0f);
    // Gives an empty sprite when the list is too short for the index, and the card then keeps the
    // backdrop it has.
    const auto backdrop = [this](bool winner) {
        const std::size_t i = winner ? 1 : 0;
        return i < bgWinLooseInfo.size() ? bgWinLooseInfo[i] : engine::AssetRef<engine::Sprite>{};
    };
    // Exactly one side is marked the winner, because the opponent's flag is the negation of the
    // player's.
    for (auto [card, winner] : {std::pair{me, won}, std::pair{rival, !won}}) {
        if (!card)
            continue;
        if (engine::Image* screen = card->winnerScreen.Get()) {
            screen->Object().SetActive(true);
            if (auto sp = backdrop(winner))
                screen->sprite = sp;
        }
        Show(card->winnderObj.Get(), winner);
    }
    Say(resultText, won ? "You won the pot!" : "You lost the race");
    RaceFrontEnd* race = Race();
    // The pot is both entry fees, so a price of 500 gives 1000. Widening before the doubling keeps
    // a large price from overflowing 32 bits.
    const std::int64_t pot =
        race ? 2 * static_cast<std::int64_t>(race->Bet(multGameMode).price) : 0;
    // AfterRace runs each time the lobby is enabled with gameOverMulti set. The paid flag makes
    // sure that reopening it for the same match does not add the pot again.
    if (won && !match.paid) {
        PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
        profile.AddCoins(pot);
        profile.SaveGameData();
    }
    // Whatever the outcome, this race is settled.
    match.paid = true;
    // Counts the pot down to zero for a loss as well as a win; false keeps the end of the count
    // from starting another race.
    routine_ = StartRoutine(CountPot(pot, 0, false));
}

void MultiModeUI::ShowSearch(bool shown) {
    if (SearchPlayer* search = searchScreen.Get())
        search->SetActive(shown);
}

void MultiModeUI::OnClickMatchRandom() {
    // A second press during the wait would start another Search and overwrite the handle of the
    // first, leaving two waits that each reach PostSearch and its fee.
    if (searching_)
        return;
    Show(chooseScreen.Get(), false);
    ShowSearch(true);
    searching_ = true;
    routine_ = StartRoutine(Search());
}

engine::Routine MultiModeUI::Search() {
    co_await engine::WaitSeconds{searh_delay};
    PostSearch();
}

// Returns the lobby to its state before the search. It gives no coins back, which holds because
// the fee is not taken until PostSearch has passed its wallet check.
void MultiModeUI::CancelSearch() {
    StopRoutine(routine_);
    searching_ = false;
    ShowSearch(false);
    if (UIPlayerInfoMul* rival = player2.Get())
        rival->Object().SetActive(false);
    Show(vsIcon.Get(), false);
    Show(backBtn.Get(), true);
    Show(chooseScreen.Get(), true);
}

void MultiModeUI::OnClickBack() {
    CancelSearch();
}

void MultiModeUI::PostSearch() {
    searching_ = false;
    RaceFrontEnd* race = Race();
    const MenuBet bet = race ? race->Bet(multGameMode) : MenuBet{};
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // The wallet may have changed since the bet was chosen on the map: no fee, no opponent.
    if (!race || !profile.CanAfford(static_cast<float>(bet.price))) {
        CancelSearch();
        if (UIManager* ui = UIManager::FindInstance())
            ui->ShowPurchaseScreen();
        return;
    }
    ShowSearch(false);
    // The fee is taken below and CancelSearch does not return it, so the way back is closed before
    // the count starts.
    Show(backBtn.Get(), false);
    Show(vsIcon.Get(), true);
    OnlineMatch& match = OnlineMatch::Current();
    // The opponent is written into the match first, since the card below is filled from those
    // fields. The same match is read again after the race.
    if (const std::shared_ptr<OpponentRoster> roster = Roster(GetEngine()))
        roster->InventOpponent(match, GetEngine().Rng());
    if (UIPlayerInfoMul* rival = player2.Get()) {
        rival->Object().SetActive(true);
        rival->Dummy();
        Say(rival->pNameText, match.opponentName);
        Say(rival->pCountryText, match.opponentCountry);
        Say(rival->pLevelText, std::string("Level ").append(std::to_string(match.opponentLevel)));
        if (engine::Image* image = rival->playerImg.Get(); image && match.opponentAvatar)
            image->sprite = match.opponentAvatar;
    }
    match.StartRace();
    profile.BuyItem(bet.price);
    profile.SaveGameData();
    // The count replaces the finished wait in routine_, so OnEnable can stop it. Its last argument
    // makes the race follow when the count ends.
    routine_ = StartRoutine(CountPot(0, 2 * static_cast<std::int64_t>(bet.price), true));
}

// Interpolates over kPotCountTime, one step per frame, in either direction. From 0 to 1000, a
// quarter of a second in shows 250; from 1000 to 0 it shows 750.
engine::Routine MultiModeUI::CountPot(std::int64_t from, std::int64_t to, bool thenRace) {
    Say(betCostText, std::to_string(from));
    float elapsed = 0.0f;
    while (elapsed < kPotCountTime) {
        co_await engine::NextFrame{};
        elapsed += GetEngine().GetTime().DeltaTime();
        const float t = std::clamp(elapsed / kPotCountTime, 0.0f, 1.0f);
        const auto shown = from + static_cast<std::int64_t>(static_cast<float>(to - from) * t);
        Say(betCostText, GameUtils::GetValueFormated(shown));
    }
    // Writes the exact target, because the float arithmetic above can round a large pot.
    Say(betCostText, std::to_string(to));
    if (thenRace && !gameOverMulti)
        CreateMulCar();
}

void MultiModeUI::CreateMulCar() {
    RaceFrontEnd* race = Race();
    if (!race)
        return;
    // The bet decides the world, replacing whatever was chosen on the world map, and it is set
    // before the UI manager is given the mode.
    race->SetCurrentWorld(race->Bet(multGameMode).world);
    UIManager* ui = UIManager::FindInstance();
    if (!ui)
        return;
    if (UIGaragePage* garage = ui->garagePage.Get())
        garage->SetActive(false, false);
    ui->SetTrafficDirection(static_cast<int>(GameMode::Multi));
}

void MultiModeUI::Describe(engine::TypeBuilder& b) {
    b.Field<&MultiModeUI::betCostText>("betCostText");
    b.Field<&MultiModeUI::player1>("player1");
    b.Field<&MultiModeUI::player2>("player2");
    b.Field<&MultiModeUI::chooseScreen>("chooseScreen");
    b.Field<&MultiModeUI::backBtn>("backBtn");
    b.Field<&MultiModeUI::vsIcon>("vsIcon");
    b.Field<&MultiModeUI::searchScreen>("searchScreen");
    b.Field<&MultiModeUI::resultText>("resultText");
    b.Field<&MultiModeUI::bgWinLooseInfo>("bgWinLooseInfo");
    b.Message<&MultiModeUI::OnClickMatchRandom>("OnClickMatchRandom");
    b.Message<&MultiModeUI::CancelSearch>("CancelSearch");
    b.Message<&MultiModeUI::OnClickBack>("OnClickBack");
}

} // namespace game
