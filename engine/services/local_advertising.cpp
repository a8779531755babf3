/*
 * Simulates an advert network inside the game: starts, loads and failures are drawn from a seeded
 * random source and answered after a delay. Work that must wait goes through After into tasks_,
 * and BeginFrame runs it once due, so answers come in a later frame and not inside the request.
 * Banners and interstitials belong to the caller, while the platform keeps plain pointers to them;
 * each side tells the other when it goes away. Interstitials and the inspector share one covering
 * screen, managed by Cover and Uncover. Start must have succeeded by the time a load falls due, or
 * that load fails.
 */
#include "engine/services/local_advertising.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/services/overlay_screen.hpp"
#include "engine/services/view_parts.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// The parts of the templates the simulation fills in: the banner's in its strip, the
// full-screen ones' in their card.
namespace banner {
// These are paths from the root of the template's copy, so renaming an object in the template
// means changing its path here too.
constexpr const char* kStrip = "Strip";
constexpr const char* kBadge = "Strip/Badge/Label";
constexpr const char* kHeadline = "Strip/Headline";
constexpr const char* kBody = "Strip/Body";
constexpr const char* kAction = "Strip/Action";
constexpr const char* kActionLabel = "Strip/Action/Label";
} // namespace banner
namespace card {
constexpr const char* kBadge = "Card/Badge/Label";
constexpr const char* kHeadline = "Card/Headline";
constexpr const char* kBody = "Card/Body";
constexpr const char* kAction = "Card/Action";
constexpr const char* kActionLabel = "Card/Action/Label";
} // namespace card

// Error codes of the simulation, in the ranges networks use: 0 internal, 2 network, 3 no
// advert to give.
constexpr int kInternalError = 0;
constexpr int kNetworkError = 2;
constexpr int kNoFill = 3;
// How many recent failures the inspector lists.
constexpr std::size_t kFailuresKept = 5;

// Static, so the reference stays valid for a banner that keeps a pointer to it.
const AdCreative& FallbackCreative() {
    static const AdCreative kCreative{
        "Your advert here", "This space shows adverts from the advert network.", "Learn more"};
    return kCreative;
}

} // namespace

void AdCreative::Describe(TypeBuilder& b) {
    b.Field<&AdCreative::headline>("headline");
    b.Field<&AdCreative::body>("body");
    b.Field<&AdCreative::action>("action");
}

void LocalAdvertisingSettings::Describe(TypeBuilder& b) {
    b.Field<&LocalAdvertisingSettings::startSeconds>("startSeconds");
    b.Field<&LocalAdvertisingSettings::startFailureChance>("startFailureChance");
    b.Field<&LocalAdvertisingSettings::loadSecondsMin>("loadSecondsMin");
    b.Field<&LocalAdvertisingSettings::loadSecondsMax>("loadSecondsMax");
    b.Field<&LocalAdvertisingSettings::loadFailureChance>("loadFailureChance");
    b.Field<&LocalAdvertisingSettings::bannerTemplate>("bannerTemplate");
    b.Field<&LocalAdvertisingSettings::interstitialTemplate>("interstitialTemplate");
    b.Field<&LocalAdvertisingSettings::creatives>("creatives");
}

// The height follows the short side, so turning the device does not change it. 1080 by 1920 gives
// 1080 / 12 = 90; a short side of 480 gives 40, raised to 50; one of 2160 gives 180, cut to 150.
// Negative sizes count as 0.
BannerSize BannerSize::FullWidth(int screenWidth, int screenHeight) {
    const int shortSide = std::max(0, std::min(screenWidth, screenHeight));
    return {std::max(0, screenWidth), std::clamp(shortSide / 12, 50, 150)};
}

// --- banners ---

class LocalAdvertising::Banner final : public BannerAd {
public:
    // Registers with the platform by plain pointer. The destructor takes the pointer out again,
    // unless the platform went first and called Detach.
    Banner(LocalAdvertising& owner, std::string_view unitId, BannerSize size, BannerEdge edge)
        : owner_(&owner)
        , unitId_(unitId)
        , size_(size)
        , edge_(edge) {
        owner.banners_.push_back(this);
    }
    // The view goes first, while owner_ can still reach the engine. Tasks left in the queue find
    // life_ expired and do nothing.
    ~Banner() override {
        DestroyView();
        if (owner_)
            std::erase(owner_->banners_, this);
    }

    void Load(const AdRequest&) override {
        if (!owner_)
            return;
        // Only the latest load may answer. After two quick calls the serial is 2, so the task
        // holding 1 returns without an event, whichever falls due first.
        const int serial = ++loadSerial_;
        ++owner_->loadsRequested_;
        loading_ = true;
        const std::weak_ptr<void> life = life_;
        // The expiry test must come first: once the banner is destroyed, reading loadSerial_ or
        // owner_ through `this` would touch freed memory.
        owner_->After(owner_->LoadSeconds(), [this, life, serial] {
            // A newer load replaced this one, or the banner is gone.
            if (life.expired() || serial != loadSerial_ || !owner_)
                return;
            // Cleared before the events, so a handler that calls Load again leaves it true for the
            // new load.
            loading_ = false;
            // Tested when the load falls due and not when it was asked for, so a load made while
            // the network is still starting can succeed.
            if (!owner_->started_) {
                Fail({kInternalError, "Internal error: the advert network has not started"});
                return;
            }
            // A failed load leaves hasAdvert_ and creative_ alone, so a banner that already had an
            // advert goes on showing it.
            if (owner_->LoadFails()) {
                Fail(owner_->random_.Range(0, 2) == 0
                         ? AdError{kNetworkError, "Network error: the request timed out"}
                         : AdError{kNoFill, "No fill: no advert to show for this request"});
                return;
            }
            creative_ = &owner_->DrawCreative();
            hasAdvert_ = true;
            // A new advert may be counted again, even on a banner that stayed visible throughout.
            counted_ = false;
            Fill();
            if (loaded)
                loaded();
            // Covers a banner that was visible before its advert came. If the `loaded` handler
            // called Show, that call has counted already and this one does nothing.
            Count();
        });
    }

    // The view is copied from the template on the first call and reused after a Hide. It is filled
    // before it is activated, so old texts do not appear.
    void Show() override {
        if (!owner_)
            return;
        if (!view_.Get())
            view_ = view_parts::CopyTemplate(owner_->engine_, owner_->settings_.bannerTemplate,
                                             kBannerSortingOrder, "adverts: the banner", false);
        visible_ = true;
        Fill();
        if (SceneObject* view = view_.Get())
            view->SetActive(true);
        Count();
    }

    // Keeps the view, the advert and its counted state, so hiding and showing the same advert
    // again does not earn twice.
    void Hide() override {
        visible_ = false;
        if (SceneObject* view = view_.Get())
            view->SetActive(false);
    }

    bool IsVisible() const override { return visible_; }
    BannerSize Size() const override { return size_; }

    // Called by the platform's destructor for a banner that outlives it. The view must be
    // destroyed before owner_ is cleared, since DestroyView needs the engine; afterwards Load and
    // Show do nothing.
    void Detach() {
        DestroyView();
        owner_ = nullptr;
    }
    std::string Describe() const {
        return fmt::format("banner {}: {}{}", unitId_,
                           loading_     ? "loading"
                           : hasAdvert_ ? "loaded"
                                        : "empty",
                           visible_ ? ", shown" : ", hidden");
    }

private:
    // Records the failure for the inspector, dropping the oldest line beyond the limit, before the
    // handler hears of it.
    void Fail(const AdError& error) {
        owner_->failures_.push_back(fmt::format("banner {}: {}", unitId_, error.message));
        if (owner_->failures_.size() > kFailuresKept)
            owner_->failures_.erase(owner_->failures_.begin());
        if (failedToLoad)
            failedToLoad(error);
    }

    // An advert seen on the screen counts once: its impression and what it earned.
    void Count() {
        // Load and Show both end here, so the advert counts at whichever makes it both loaded and
        // visible.
        if (counted_ || !visible_ || !hasAdvert_ || !owner_)
            return;
        // Set before the events, so a handler that calls Show does not count the advert a second
        // time.
        counted_ = true;
        if (events.impression)
            events.impression();
        if (events.paid)
            events.paid(owner_->Earned());
    }

    // Runs after a load and on Show, in either order. A load that ends before the first Show finds
    // no view, and Show then fills it from the stored advert.
    void Fill() {
        SceneObject* view = view_.Get();
        if (!view || !owner_)
            return;
        const AdCreative& c = creative_ ? *creative_ : FallbackCreative();
        view_parts::SetText(*view, banner::kBadge, owner_->ServesTestAdverts() ? "Test ad" : "Ad");
        view_parts::SetText(*view, banner::kHeadline, hasAdvert_ ? c.headline : "");
        view_parts::SetText(*view, banner::kBody, hasAdvert_ ? c.body : "");
        view_parts::SetText(*view, banner::kActionLabel, c.action);
        view_parts::SetActive(*view, banner::kAction, hasAdvert_);
        if (SceneObject* strip = view->GetTransform().Find(banner::kStrip)) {
            auto* rt = strip->FindComponent<RectTransform>();
            auto* canvas = view->FindComponent<Canvas>();
            // The banner's size is in screen pixels and the layout in canvas units: 90 pixels at a
            // scale of 1.5 become 60 units. A scale of zero or less skips the layout, which would
            // otherwise divide by it.
            const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
            if (rt && scale > 0.0f) {
                // Anchors and pivot share this height, so the strip sits against its edge and
                // grows inwards. The anchors span the full width, so size_.width plays no part
                // here.
                const float edge = edge_ == BannerEdge::Top ? 1.0f : 0.0f;
                rt->SetAnchors({0.0f, edge}, {1.0f, edge});
                rt->SetPivot({0.5f, edge});
                rt->SetAnchoredPosition({0.0f, 0.0f});
                rt->SetSizeDelta({0.0f, static_cast<float>(size_.height) / scale});
            }
        }
        // Fill runs many times on one view; without the flag each run would add a listener and one
        // click would raise several events.
        if (!listening_) {
            if (auto* action = view_parts::Find<Button>(*view, banner::kAction)) {
                const std::weak_ptr<void> life = life_;
                action->onClick.AddListener([this, life] {
                    if (!life.expired() && events.clicked)
                        events.clicked();
                });
                listening_ = true;
            }
        }
    }

    void DestroyView() {
        if (SceneObject* view = view_.Get(); view && owner_)
            owner_->engine_.Destroy(*view);
        view_ = nullptr;
    }

    // Null once the platform is gone; methods that need the platform test it first.
    LocalAdvertising* owner_;
    std::string unitId_;
    BannerSize size_;
    BannerEdge edge_;
    Ref<SceneObject> view_;
    const AdCreative* creative_ = nullptr;
    // A token whose value is not used. Queued tasks and button listeners hold weak pointers to it
    // and learn from its expiry that the banner was destroyed.
    std::shared_ptr<void> life_ = std::make_shared<int>(0);
    int loadSerial_ = 0;
    bool loading_ = false;
    bool hasAdvert_ = false;
    bool visible_ = false;
    bool counted_ = false;
    bool listening_ = false;
};

// --- interstitials ---

class LocalAdvertising::Interstitial final : public InterstitialAd {
public:
    // Built only when a load has succeeded. It keeps its own copy of the creative, so it does not
    // depend on the platform's settings afterwards.
    Interstitial(LocalAdvertising& owner, std::string_view unitId, const AdCreative& creative)
        : owner_(&owner)
        , unitId_(unitId)
        , creative_(creative) {
        owner.interstitials_.push_back(this);
    }
    // Uncover drops the close callback along with the screen, which is why destroying a shown
    // advert raises no `closed` event.
    ~Interstitial() override {
        if (showing_ && owner_)
            owner_->Uncover();
        if (owner_)
            std::erase(owner_->interstitials_, this);
    }

    bool CanShow() const override { return owner_ && !used_; }
    bool IsShowing() const override { return showing_; }

    void Show() override {
        if (!owner_)
            return;
        const std::weak_ptr<void> life = life_;
        // Failures are queued too, so failedToShow arrives in a later frame and not inside Show.
        const auto fail = [this, life](AdError error) {
            owner_->After(0, [this, life, error] {
                if (!life.expired() && events.failedToShow)
                    events.failedToShow(error);
            });
        };
        if (used_)
            return fail({kInternalError, "The advert has been shown already"});
        // The inspector also counts as covering the screen. This refusal comes before used_ is
        // set, so the advert can still be shown later.
        if (owner_->covering_.Get())
            return fail({kInternalError, "Another full-screen advert is on the screen"});
        SceneObject* view =
            view_parts::CopyTemplate(owner_->engine_, owner_->settings_.interstitialTemplate,
                                     kInterstitialSortingOrder, "adverts: the interstitial", true);
        if (!view)
            return fail({kInternalError, "The advert cannot be drawn"});
        // Set only once there is a view, so a template that could not be copied does not use the
        // advert up.
        used_ = true;
        showing_ = true;
        view_parts::SetText(*view, card::kBadge, owner_->ServesTestAdverts() ? "Test ad" : "Ad");
        view_parts::SetText(*view, card::kHeadline, creative_.headline);
        view_parts::SetText(*view, card::kBody, creative_.body);
        view_parts::SetText(*view, card::kActionLabel, creative_.action);
        if (auto* action = view_parts::Find<Button>(*view, card::kAction))
            action->onClick.AddListener([this, life] {
                if (!life.expired() && events.clicked)
                    events.clicked();
            });
        owner_->Cover(*view, [this, life] {
            if (life.expired())
                return;
            // Cleared before the event, so a handler sees IsShowing as false. If it destroys the
            // advert, the destructor then leaves alone whatever covers the screen by that time.
            showing_ = false;
            if (events.closed)
                events.closed();
        });
        // The amount is drawn now, but the events wait for a later frame. If the advert has been
        // closed by then, `opened`, `impression` and `paid` are all skipped.
        const AdRevenue earned = owner_->Earned();
        owner_->After(0, [this, life, earned] {
            if (life.expired() || !showing_)
                return;
            if (events.opened)
                events.opened();
            // Tested again after each event, since a handler may have ended the showing.
            if (showing_ && events.impression)
                events.impression();
            if (showing_ && events.paid)
                events.paid(earned);
        });
    }

    // Leaves the view alone: the platform's destructor destroys the covering screen itself.
    void Detach() {
        showing_ = false;
        owner_ = nullptr;
    }
    std::string Describe() const {
        return fmt::format("interstitial {}: {}", unitId_,
                           showing_ ? "on the screen"
                           : used_  ? "shown"
                                    : "ready to show");
    }

private:
    LocalAdvertising* owner_;
    std::string unitId_;
    AdCreative creative_;
    std::shared_ptr<void> life_ = std::make_shared<int>(0);
    bool used_ = false;
    bool showing_ = false;
};

// --- the network ---

LocalAdvertising::LocalAdvertising(Engine& engine, LocalAdvertisingSettings settings,
                                   std::uint64_t seed)
    : engine_(engine)
    , settings_(std::move(settings))
    , random_(seed) {
    // Keeps the range in order for LoadSeconds: a minimum of -1 becomes 0, and a maximum of 1
    // under a minimum of 2 becomes 2.
    settings_.loadSecondsMin = std::max(0.0f, settings_.loadSecondsMin);
    settings_.loadSecondsMax = std::max(settings_.loadSecondsMin, settings_.loadSecondsMax);
    tasks_.reserve(16);
    running_.reserve(16);
    engine_.SetService<AdvertisingPlatform>(this);
    engine_.AddSystem(*this);
}

LocalAdvertising::~LocalAdvertising() {
    // Handles may outlive the platform, so they are detached first. Detach does not touch the list
    // being walked, and a detached handle no longer tries to remove itself from it.
    for (Banner* banner : banners_)
        banner->Detach();
    for (Interstitial* ad : interstitials_)
        ad->Detach();
    // Destroyed without calling coverClosed_, so neither an advert's `closed` nor the inspector's
    // callback runs. Tasks still queued are dropped with the platform.
    if (SceneObject* screen = covering_.Get())
        engine_.Destroy(*screen);
    engine_.RemoveSystem(*this);
    // Another platform may have been registered since; that one stays.
    if (engine_.GetService<AdvertisingPlatform>() == this)
        engine_.SetService<AdvertisingPlatform>(nullptr);
}

void LocalAdvertising::SetRequestSettings(const AdRequestSettings& settings) {
    requestSettings_ = settings;
}

// Only the simulator's marker counts; other device ids in the settings have no effect here. It is
// asked afresh at each use, so a change of settings also reaches adverts already loaded.
bool LocalAdvertising::ServesTestAdverts() const {
    const auto& ids = requestSettings_.testDeviceIds;
    return std::find(ids.begin(), ids.end(), kSimulatorDeviceId) != ids.end();
}

void LocalAdvertising::Start(StartDone done) {
    // A repeated start succeeds without a new draw, but still answers in a later frame.
    if (started_) {
        After(0, [this, done = std::move(done)] {
            const AdStartStatus status{{{"Local simulation", true, "Ready"}}};
            done(&status);
        });
        return;
    }
    starting_ = true;
    After(settings_.startSeconds, [this, done = std::move(done)] {
        starting_ = false;
        // A chance of 0.25 fails the start when the value drawn is below 0.25. started_ then stays
        // false, and the caller may try again.
        if (random_.Value() < settings_.startFailureChance) {
            failures_.push_back("start: the advert network did not answer");
            done(nullptr);
            return;
        }
        started_ = true;
        // The status lives only for the length of the call, so a receiver that needs it later must
        // copy it.
        const AdStartStatus status{{{"Local simulation", true, "Ready"}}};
        done(&status);
    });
}

std::unique_ptr<BannerAd> LocalAdvertising::CreateBanner(std::string_view unitId, BannerSize size,
                                                         BannerEdge edge) {
    return std::make_unique<Banner>(*this, unitId, size, edge);
}

void LocalAdvertising::LoadInterstitial(std::string_view unitId, const AdRequest&,
                                        InterstitialLoaded done) {
    ++loadsRequested_;
    // The unit id is copied because the caller's text may be gone when the task runs.
    After(LoadSeconds(), [this, unit = std::string(unitId), done = std::move(done)] {
        AdError error;
        if (!started_)
            error = {kInternalError, "Internal error: the advert network has not started"};
        else if (LoadFails())
            error = random_.Range(0, 2) == 0
                        ? AdError{kNetworkError, "Network error: the request timed out"}
                        : AdError{kNoFill, "No fill: no advert to show for this request"};
        // The message and not the code marks a failure, since kInternalError is 0, the same as a
        // fresh AdError's code.
        if (!error.message.empty()) {
            failures_.push_back(fmt::format("interstitial {}: {}", unit, error.message));
            if (failures_.size() > kFailuresKept)
                failures_.erase(failures_.begin());
            done(nullptr, &error);
            return;
        }
        // Ownership passes to the callback; an advert it does not keep is destroyed at once.
        done(std::make_unique<Interstitial>(*this, unit, DrawCreative()), nullptr);
    });
}

void LocalAdvertising::OpenInspector(InspectorClosed closed) {
    // Moves `closed` away, so it can be used once and the method must return straight after it.
    const auto fail = [&](std::string message) {
        After(0, [closed = std::move(closed), message = std::move(message)] {
            const AdError error{kInternalError, message};
            closed(&error);
        });
    };
    if (covering_.Get())
        return fail("Another full-screen screen is open");
    // Borrows the interstitial's template, so the report goes into the card's body text and the
    // action button is hidden.
    SceneObject* view =
        view_parts::CopyTemplate(engine_, settings_.interstitialTemplate, kInterstitialSortingOrder,
                                 "adverts: the inspector", true);
    if (!view)
        return fail("The inspector cannot be drawn");
    std::string lines = fmt::format("Network: {}. Test adverts: {}. Loads asked for: {}.",
                                    started_    ? "started"
                                    : starting_ ? "starting"
                                                : "not started",
                                    ServesTestAdverts() ? "yes" : "no", loadsRequested_);
    const auto line = [&lines](std::string_view first, std::string_view second) {
        lines.append("\n").append(first).append(second);
    };
    for (const Banner* banner : banners_)
        line(banner->Describe(), "");
    for (const Interstitial* ad : interstitials_)
        line(ad->Describe(), "");
    for (const std::string& failure : failures_)
        line("Failed: ", failure);
    view_parts::SetText(*view, card::kBadge, "Inspector");
    view_parts::SetText(*view, card::kHeadline, "Advert inspector");
    view_parts::SetText(*view, card::kBody, lines);
    view_parts::SetActive(*view, card::kAction, false);
    // Null tells the caller that the inspector opened and was closed normally.
    Cover(*view, [closed = std::move(closed)] { closed(nullptr); });
}

void LocalAdvertising::BeginFrame() {
    if (tasks_.empty())
        return;
    // Read once, so tasks are all judged against the same moment. With tasks due at 5, 3 and 9 and
    // the time at 6, the 9 stays queued and the others run as 3, then 5.
    const double now = Now();
    // Due tasks run in the order they fell due; tasks they add wait for a later frame.
    const auto notDue = std::stable_partition(tasks_.begin(), tasks_.end(),
                                              [now](const Task& t) { return t.due > now; });
    // Due tasks leave tasks_ before they run, because a task may call After, and growing the list
    // being walked would invalidate it.
    std::move(notDue, tasks_.end(), std::back_inserter(running_));
    tasks_.erase(notDue, tasks_.end());
    // Stable, so tasks due at the same moment run in the order they were asked for.
    std::stable_sort(running_.begin(), running_.end(),
                     [](const Task& a, const Task& b) { return a.due < b.due; });
    for (std::size_t i = 0; i < running_.size(); ++i)
        running_[i].run();
    running_.clear();
}

double LocalAdvertising::Now() const {
    return engine_.GetTime().RealSinceStart();
}

void LocalAdvertising::After(double seconds, std::function<void()> run) {
    // A delay of zero or less still waits for BeginFrame, which is how callers put off an answer.
    tasks_.push_back({Now() + std::max(0.0, seconds), std::move(run)});
}

double LocalAdvertising::LoadSeconds() {
    return random_.Range(settings_.loadSecondsMin, settings_.loadSecondsMax);
}

bool LocalAdvertising::LoadFails() {
    return random_.Value() < settings_.loadFailureChance;
}

const AdCreative& LocalAdvertising::DrawCreative() {
    if (settings_.creatives.empty())
        return FallbackCreative();
    const int count = static_cast<int>(settings_.creatives.size());
    // The index needs Range to leave out its upper bound: three creatives give 0, 1 or 2.
    return settings_.creatives[static_cast<std::size_t>(random_.Range(0, count))];
}

AdRevenue LocalAdvertising::Earned() {
    // Test adverts earn nothing; the simulated paid ones a fraction of a cent.
    if (ServesTestAdverts())
        return {0, "USD"};
    return {static_cast<std::int64_t>(random_.Range(200, 4000)), "USD"};
}

// There is one slot for the screen and its callback, so callers check covering_ before they come
// here.
void LocalAdvertising::Cover(SceneObject& screen, std::function<void()> closed) {
    covering_ = &screen;
    coverClosed_ = std::move(closed);
    // CopyTemplate made sure it has one.
    screen.FindComponent<OverlayScreen>()->closeRequested = [this] {
        // Taken out first because Uncover clears coverClosed_. It is called last, when the slot is
        // free, so a handler can open another full-screen advert at once.
        std::function<void()> closed = std::move(coverClosed_);
        Uncover();
        if (closed)
            closed();
    };
}

// Takes the screen away without telling anyone; a caller that wants the close reported must save
// the callback beforehand.
void LocalAdvertising::Uncover() {
    coverClosed_ = nullptr;
    if (SceneObject* screen = covering_.Get())
        engine_.Destroy(*screen);
    covering_ = nullptr;
}

} // namespace engine
