/*
 * Answers game service requests on this machine. A report passes two gates, a signed-in player and
 * an id from the given lists, before it reaches the score book, and the caller's callback is told
 * the outcome last. At most one screen is tracked at a time: opening one closes the other first,
 * then sets its kind, then calls Refresh, which picks the view by that kind. Sign-in changes,
 * accepted reports and board choices also end in Refresh, so an open screen follows the book, the
 * player and the chosen board.
 */
#include "engine/services/local_game_services.hpp"

#include "engine/core/calendar.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/services/leaderboard_screen.hpp"
#include "engine/services/overlay_screen.hpp"
#include "engine/services/view_parts.hpp"

#include <utility>

namespace engine {

void ServiceItem::Describe(TypeBuilder& b) {
    b.Field<&ServiceItem::id>("id");
    b.Field<&ServiceItem::title>("title");
    b.Field<&ServiceItem::description>("description");
}

void LocalGameServicesSettings::Describe(TypeBuilder& b) {
    b.Field<&LocalGameServicesSettings::playerName>("playerName");
    b.Field<&LocalGameServicesSettings::signedIn>("signedIn");
    b.Field<&LocalGameServicesSettings::leaderboardsTemplate>("leaderboardsTemplate");
    b.Field<&LocalGameServicesSettings::achievementsTemplate>("achievementsTemplate");
}

// The settings parameter is moved from first, so player_ and signedIn_ read the member settings_
// instead. That works only while settings_ is declared before both of them in the class.
LocalGameServices::LocalGameServices(Engine& engine, ScoreBook book, const Calendar& calendar,
                                     LocalGameServicesSettings settings,
                                     std::vector<ServiceItem> leaderboards,
                                     std::vector<ServiceItem> achievements)
    : engine_(engine)
    , book_(std::move(book))
    , calendar_(calendar)
    , settings_(std::move(settings))
    , leaderboards_(std::move(leaderboards))
    , achievements_(std::move(achievements))
    , player_{kPlayerId, settings_.playerName}
    , signedIn_(settings_.signedIn) {
    engine_.SetService<GameServices>(this);
}

LocalGameServices::~LocalGameServices() {
    // The screen's handlers capture this object, so the screen has to go first. The service slot
    // is emptied only if it still holds this object, which leaves a replacement registered later
    // in place.
    CloseScreen();
    if (engine_.GetService<GameServices>() == this)
        engine_.SetService<GameServices>(nullptr);
}

// Signed out, this gives an account with no name or id filled in here, so callers get a valid
// reference either way.
const PlayerAccount& LocalGameServices::LocalPlayer() const {
    return signedIn_ ? player_ : signedOut_;
}

// Signing in again logs nothing but still answers true. The open screen is refreshed before the
// callback runs.
void LocalGameServices::SignIn(Done done) {
    if (!signedIn_)
        log::Info("game services: {} signed in", player_.name);
    signedIn_ = true;
    Refresh();
    if (done)
        done(true);
}

void LocalGameServices::SignOut() {
    signedIn_ = false;
    Refresh();
}

const ServiceItem* LocalGameServices::FindItem(const std::vector<ServiceItem>& items,
                                               std::string_view id) const {
    for (const ServiceItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

void LocalGameServices::ReportScore(std::string_view leaderboardId, std::int64_t score, Done done) {
    bool ok = false;
    if (!signedIn_) {
        // Nothing to log: the caller decides whether a signed-out report matters.
    } else if (!FindItem(leaderboards_, leaderboardId)) {
        log::Error("game services: there is no leaderboard \"{}\"; the score {} is refused",
                   leaderboardId, score);
    } else {
        // The final 0 is the entry's order, which AddScore replaces with a number of its own.
        const ScoreEntry entry{player_.id, player_.name, score, calendar_.Now().Text(), 0};
        const ScoreBook::Posted posted = book_.AddScore(leaderboardId, entry);
        // AlreadyHeld and BelowTop count as success too: the report was handled, though the board
        // did not change and needs no redraw.
        ok = posted != ScoreBook::Posted::Failed;
        if (posted == ScoreBook::Posted::Entered)
            Refresh();
    }
    if (done)
        done(ok);
}

void LocalGameServices::ReportProgress(std::string_view achievementId, double percent, Done done) {
    bool ok = false;
    if (!signedIn_) {
        // As for scores.
    } else if (!FindItem(achievements_, achievementId)) {
        log::Error("game services: there is no achievement \"{}\"; the progress is refused",
                   achievementId);
    } else {
        ok = book_.RaiseProgress(achievementId, percent, calendar_.Now().Text());
        if (ok)
            Refresh();
    }
    if (done)
        done(ok);
}

SceneObject* LocalGameServices::OpenScreenFrom(const std::string& templateName, const char* what) {
    CloseScreen();
    SceneObject* screen =
        view_parts::CopyTemplate(engine_, templateName, kScreenSortingOrder, what, true);
    if (!screen)
        return nullptr;
    // The screen does not close itself; its close button and Back arrive here through this
    // handler.
    screen->FindComponent<OverlayScreen>()->closeRequested = [this] { CloseScreen(); };
    screen_ = screen;
    return screen;
}

void LocalGameServices::ShowLeaderboards(std::string_view leaderboardId) {
    // An empty or unknown id falls back to the first board. The choice is made before the template
    // is copied, so the Refresh below already shows it.
    board_ = 0;
    for (std::size_t i = 0; i < leaderboards_.size(); ++i)
        if (leaderboards_[i].id == leaderboardId)
            board_ = i;
    SceneObject* screen =
        OpenScreenFrom(settings_.leaderboardsTemplate, "game services: the leaderboards");
    if (!screen)
        return;
    screenKind_ = ScreenKind::Leaderboards;
    // A template without this view still opens; Refresh then logs the error.
    if (auto* view = screen->FindComponent<LeaderboardScreen>())
        view->boardChosen = [this](std::size_t index) { ShowBoard(index); };
    Refresh();
}

void LocalGameServices::ShowAchievements() {
    if (OpenScreenFrom(settings_.achievementsTemplate, "game services: the achievements")) {
        screenKind_ = ScreenKind::Achievements;
        Refresh();
    }
}

void LocalGameServices::CloseScreen() {
    if (SceneObject* screen = screen_.Get())
        engine_.Destroy(*screen);
    screen_ = nullptr;
    screenKind_ = ScreenKind::None;
}

void LocalGameServices::ShowBoard(std::size_t index) {
    if (index < leaderboards_.size()) {
        board_ = index;
        Refresh();
    }
}

// The given list decides what appears: an achievement with nothing recorded still gets a row, and
// a recorded id that is not in the list gets none.
std::vector<AchievementView> LocalGameServices::AchievementViews() const {
    std::vector<AchievementView> views;
    views.reserve(achievements_.size());
    for (const ServiceItem& a : achievements_)
        views.push_back({a.title, a.description, book_.Progress(a.id)});
    return views;
}

void LocalGameServices::Refresh() {
    SceneObject* screen = screen_.Get();
    if (!screen)
        return;
    const std::string_view player = LocalPlayer().name;
    if (screenKind_ == ScreenKind::Leaderboards) {
        auto* view = screen->FindComponent<LeaderboardScreen>();
        if (!view) {
            log::Error("game services: the leaderboards screen has no LeaderboardScreen");
            return;
        }
        std::vector<std::string> titles;
        titles.reserve(leaderboards_.size());
        for (const ServiceItem& board : leaderboards_)
            titles.push_back(board.title);
        // With no leaderboards, board_ is 0 and the size is 0, so the index test fails and this
        // empty list is shown.
        static const std::vector<ScoreEntry> kNoScores;
        view->Show(titles, board_,
                   board_ < leaderboards_.size() ? book_.TopScores(leaderboards_[board_].id)
                                                 : kNoScores,
                   player);
    } else if (screenKind_ == ScreenKind::Achievements) {
        auto* view = screen->FindComponent<AchievementsScreen>();
        if (!view) {
            log::Error("game services: the achievements screen has no AchievementsScreen");
            return;
        }
        view->Show(AchievementViews(), player);
    }
}

} // namespace engine
