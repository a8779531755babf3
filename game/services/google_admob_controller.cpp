/*
 * Drives the advert network through callbacks: OnStart asks for a start, a successful start loads
 * a banner and an interstitial, and their answers set the flags that later calls check. A failed
 * banner schedules its own retry, while a missing interstitial is loaded again after a show
 * request, or once the previous one closes or fails to show. PauseGame and ResumeGame bracket
 * whatever covers the game, with covered_ keeping the pair balanced. Platform() gives null for a
 * duplicate controller or a run without adverts, and the methods that start work ask it first.
 * Callbacks hold a Ref instead of a bare this, because an answer may come after the controller is
 * gone.
 */
#include "game/services/google_admob_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/float_text.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/time_manager.hpp"
#include "game/services/service_settings.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// These strings match the message names registered in Describe, through which the delayed calls
// reach their methods; keep both in step.
const engine::MessageId kInitialize("InitializeGoogleMobileAds");
const engine::MessageId kLoadBanner("LoadBannerAd");
const engine::MessageId kLoadInterstitial("LoadInterstitialAd");

// Wait before a show request that found no advert loads one.
constexpr float kReloadDelay = 3.0f;

// The wait before retry `n` (1 for the first): `first`, doubling each time, at most `most`.
float Backoff(float first, float most, int n) {
    // With 5 and 80 the waits are 5, 10, 20, 40, 80 and then 80 again. The inner max keeps an n of
    // 0 or less at the first wait instead of halving it.
    return std::min(most, first * std::exp2(static_cast<float>(std::max(0, n - 1))));
}

} // namespace

// Static, so it outlives a controller; OnDestroy clears it to let a later controller start the
// network again.
std::optional<bool> GoogleAdMobController::_isInitialized;

GoogleAdMobController::GoogleAdMobController() = default;
GoogleAdMobController::~GoogleAdMobController() = default;

void GoogleAdMobController::Describe(engine::TypeBuilder& b) {
    b.Field<&GoogleAdMobController::retryDelay>("retryDelay");
    b.Field<&GoogleAdMobController::maxRetryDelay>("maxRetryDelay");
    b.Field<&GoogleAdMobController::maxBannerRetries>("maxBannerRetries");
    b.Field<&GoogleAdMobController::maxStartAttempts>("maxStartAttempts");
    b.Field<&GoogleAdMobController::BannerAdLoadedStatus>("BannerAdLoadedStatus");
    b.Field<&GoogleAdMobController::InterstitialAdLoadedStatus>("InterstitialAdLoadedStatus");
    b.Message<&GoogleAdMobController::InitializeGoogleMobileAds>("InitializeGoogleMobileAds");
    b.Message<&GoogleAdMobController::LoadBannerAd>("LoadBannerAd");
    b.Message<&GoogleAdMobController::LoadInterstitialAd>("LoadInterstitialAd");
    b.Message<&GoogleAdMobController::ShowInterstitialAd>("ShowInterstitialAd");
    b.Message<&GoogleAdMobController::OpenAdInspector>("OpenAdInspector");
}

std::vector<std::string> GoogleAdMobController::TestDeviceIds() {
    return {std::string(engine::kSimulatorDeviceId), ServiceSettings::Instance().testDeviceId};
}

// A duplicate gets no platform, so callbacks that still reach it before its removal start nothing.
engine::AdvertisingPlatform* GoogleAdMobController::Platform() const {
    return duplicate_ ? nullptr : GetEngine().GetService<engine::AdvertisingPlatform>();
}

void GoogleAdMobController::OnCreate() {
    // The first controller to be created wins. A later one marks itself before asking for its
    // removal, and leaves instance_ and the settings untouched.
    if (GoogleAdMobController* first = instance_.Get(); first && first != this) {
        duplicate_ = true;
        GetEngine().Destroy(Object());
        return;
    }
    // Leaves its parent before being kept across scenes, so that its life does not hang on an
    // object belonging to one scene.
    Object().GetTransform().SetParent(nullptr);
    instance_ = this;
    GetEngine().KeepAcrossScenes(Object());
    const ServiceSettings& settings = ServiceSettings::Instance();
    BannerAdUnitId = settings.bannerAdUnitId;
    InterstitialAdUnitId = settings.interstitialAdUnitId;
    // Nothing is loaded yet, so this switches both status objects off.
    ShowStatus();
}

void GoogleAdMobController::OnStart() {
    engine::AdvertisingPlatform* platform = Platform();
    if (duplicate_)
        return;
    if (!platform) {
        engine::log::Info("Adverts are off for this run.");
        return;
    }
    // The platform raises its events on the main thread, between frames, so the handlers
    // below touch this component's fields without locks.
    platform->SetRequestSettings({TestDeviceIds()});
    // Comes after the request settings, so the test devices are already known when the first
    // adverts are requested.
    InitializeGoogleMobileAds();
}

void GoogleAdMobController::OnDestroy() {
    // A duplicate must not touch the shared state: clearing instance_ or the start flag here would
    // cut off the controller still in use.
    if (duplicate_ || instance_.Get() != this)
        return;
    DestroyBannerAd();
    DestroyInterstitialAd();
    // Destroying a showing interstitial already resumes the game; this call also covers a pause
    // made for the inspector, and does nothing if the game is not covered.
    ResumeGame();
    // Whatever the network was doing for this controller ends with it.
    _isInitialized.reset();
    instance_ = nullptr;
}

void GoogleAdMobController::OnAppPause(bool paused) {
    if (paused || duplicate_ || !Platform())
        return;
    // Back in the foreground: what gave up tries again, as after a fresh start.
    if (!_isInitialized && startAttempts_ >= maxStartAttempts) {
        // The count goes back to zero first, which gives the new round its full number of attempts
        // and its short first wait.
        startAttempts_ = 0;
        InitializeGoogleMobileAds();
    }
    if (bannerGaveUp_) {
        bannerGaveUp_ = false;
        bannerFailures_ = 0;
        LoadBannerAd();
    }
}

void GoogleAdMobController::InitializeGoogleMobileAds() {
    engine::AdvertisingPlatform* platform = Platform();
    // Holding any value means starting or started, and both rule out another start.
    if (!platform || _isInitialized.has_value())
        return;
    _isInitialized = false;
    // Counted before the call, so the answer already sees this attempt: with a limit of 3 and a
    // first delay of 5, the waits are 5 and 10 seconds, and the third failure ends the round.
    ++startAttempts_;
    engine::log::Info("Google Mobile Ads Initializing.");
    const engine::Ref<GoogleAdMobController> self(this);
    platform->Start([self](const engine::AdStartStatus* status) {
        GoogleAdMobController* c = self.Get();
        if (!c)
            return;
        if (status) {
            engine::log::Info("Google Mobile Ads initialization complete.");
            _isInitialized = true;
            c->startAttempts_ = 0;
            c->LoadBannerAd();
            c->LoadInterstitialAd();
            return;
        }
        engine::log::Error("Google Mobile Ads initialization failed.");
        // Must be emptied before the retry, which would otherwise take the failed start for one
        // still running and return at once.
        _isInitialized.reset();
        // Left alone, one failed start would keep adverts off for the whole run; retried
        // without a bound it would knock on a dead network forever.
        if (c->startAttempts_ < c->maxStartAttempts) {
            const float wait = Backoff(c->retryDelay, c->maxRetryDelay, c->startAttempts_);
            engine::log::Info("Retrying Google Mobile Ads initialization in {} seconds...",
                              engine::ShortestFloatText(wait));
            c->CallLater(kInitialize, wait);
        } else {
            engine::log::Info("Google Mobile Ads initialization failed {} times; no more "
                              "tries until the game comes back to the foreground.",
                              c->startAttempts_);
        }
    });
}

// --- banner ---

void GoogleAdMobController::CreateBannerView() {
    engine::AdvertisingPlatform* platform = Platform();
    if (!platform)
        return;
    // At most one banner view exists; the old one goes before its replacement is made.
    if (_bannerView)
        DestroyBannerAd();
    const engine::Vector2 screen = engine::InterfaceScreenSize(GetEngine());
    _bannerView = platform->CreateBanner(
        BannerAdUnitId,
        engine::BannerSize::FullWidth(static_cast<int>(screen.x), static_cast<int>(screen.y)),
        engine::BannerEdge::Top);
    const engine::Ref<GoogleAdMobController> self(this);
    // The handlers are attached here, before LoadBannerAd calls Load, so an answer cannot arrive
    // without anyone listening.
    _bannerView->loaded = [self] {
        if (GoogleAdMobController* c = self.Get())
            c->HandleBannerAdLoaded();
    };
    _bannerView->failedToLoad = [self](const engine::AdError& error) {
        if (GoogleAdMobController* c = self.Get())
            c->HandleBannerAdFailedToLoad(error);
    };
    engine::log::Info("Banner view created.");
}

void GoogleAdMobController::LoadBannerAd() {
    if (!Platform())
        return;
    // The view is kept between loads, so a retry reuses it with its handlers and only asks for a
    // new advert.
    if (!_bannerView)
        CreateBannerView();
    engine::log::Info("Loading banner ad.");
    _bannerView->Load({});
}

void GoogleAdMobController::HandleBannerAdLoaded() {
    engine::log::Info("Banner ad loaded successfully.");
    // Set before ShowBannerAd, which refuses to show a banner that is not marked as loaded. As
    // every successful load shows the banner, one hidden by RemoveBannerAd reappears after a later
    // load.
    bannerAdLoaded = true;
    bannerFailures_ = 0;
    ShowStatus();
    ShowBannerAd();
}

void GoogleAdMobController::HandleBannerAdFailedToLoad(const engine::AdError& error) {
    engine::log::Info("Banner ad failed to load: {}", error.message);
    bannerAdLoaded = false;
    ShowStatus();
    ++bannerFailures_;
    // With a limit of 6, failures 1 to 6 each schedule a retry and the seventh gives up. The flag
    // is what OnAppPause looks for to begin again.
    if (bannerFailures_ > maxBannerRetries) {
        bannerGaveUp_ = true;
        engine::log::Info("Banner ad failed {} times in a row; no more retries until the game "
                          "comes back to the foreground.",
                          bannerFailures_);
        return;
    }
    const float wait = Backoff(retryDelay, maxRetryDelay, bannerFailures_);
    engine::log::Info("Retrying banner ad load in {} seconds...", engine::ShortestFloatText(wait));
    // Drops a retry that is still waiting, so failures do not pile up several loads.
    CancelCalls(kLoadBanner);
    CallLater(kLoadBanner, wait);
}

void GoogleAdMobController::ShowBannerAd() {
    if (!_bannerView || !bannerAdLoaded) {
        engine::log::Info("Banner ad not ready to show.");
        return;
    }
    engine::log::Info("Showing banner view.");
    _bannerView->Show();
}

void GoogleAdMobController::RemoveBannerAd() {
    if (!_bannerView)
        return;
    engine::log::Info("Hiding banner view.");
    // Hides only: the view and bannerAdLoaded stay, so ShowBannerAd can bring the banner back
    // without a new load.
    _bannerView->Hide();
}

void GoogleAdMobController::DestroyBannerAd() {
    if (!_bannerView)
        return;
    engine::log::Info("Destroying banner view.");
    _bannerView.reset();
    // The flag falls together with the view, since a new view has no advert until its own load
    // succeeds.
    bannerAdLoaded = false;
    ShowStatus();
}

// --- interstitial ---

void GoogleAdMobController::LoadInterstitialAd() {
    engine::AdvertisingPlatform* platform = Platform();
    if (!platform)
        return;
    // The advert on the screen stays until the player closes it; the next one loads then.
    if (interstitialAd && interstitialAd->IsShowing())
        return;
    // An advert that was loaded but not shown is given up here, so calling this with one ready
    // costs that advert.
    DestroyInterstitialAd();
    engine::log::Info("Loading interstitial ad.");
    // Each request carries its own number. If requests 4 and 5 are both in flight, the answer to 4
    // no longer matches and is ignored, whichever comes first.
    const int request = ++interstitialRequest_;
    interstitialLoading_ = true;
    const engine::Ref<GoogleAdMobController> self(this);
    platform->LoadInterstitial(
        InterstitialAdUnitId, {},
        [self, request](std::unique_ptr<engine::InterstitialAd> ad, const engine::AdError* error) {
            if (GoogleAdMobController* c = self.Get())
                c->HandleInterstitialLoaded(std::move(ad), error, request);
        });
}

void GoogleAdMobController::HandleInterstitialLoaded(std::unique_ptr<engine::InterstitialAd> ad,
                                                     const engine::AdError* error, int request) {
    // An answer to a request made before the latest one: its advert is dropped here, so
    // two loads in flight never leave two adverts (or the older one) behind.
    if (request != interstitialRequest_)
        return;
    // Cleared before the failure returns below; left set, it would stop ShowInterstitialAd from
    // ever scheduling another load. An outdated answer leaves it set, because the newer request is
    // still under way.
    interstitialLoading_ = false;
    // A failure schedules no retry; the next show request does that.
    if (error) {
        engine::log::Error("Interstitial ad failed to load: {}", error->message);
        return;
    }
    if (!ad) {
        engine::log::Error("Unexpected error: Loaded interstitial ad is null.");
        return;
    }
    engine::log::Info("Interstitial ad loaded successfully.");
    interstitialAd = std::move(ad);
    const engine::Ref<GoogleAdMobController> self(this);
    // Closing gives the game back first and then fetches the next advert, so that one can be ready
    // for the next request.
    interstitialAd->events.closed = [self] {
        GoogleAdMobController* c = self.Get();
        if (!c)
            return;
        engine::log::Info("Interstitial ad closed.");
        c->ResumeGame();
        c->LoadInterstitialAd();
    };
    interstitialAd->events.failedToShow = [self](const engine::AdError& failure) {
        GoogleAdMobController* c = self.Get();
        if (!c)
            return;
        engine::log::Error("Interstitial ad failed to show: {}", failure.message);
        c->ResumeGame();
        c->LoadInterstitialAd();
    };
    ShowStatus();
}

void GoogleAdMobController::ShowInterstitialAd() {
    if (!Platform())
        return;
    if (interstitialAd && interstitialAd->CanShow()) {
        engine::log::Info("Showing interstitial ad.");
        // Pauses before Show, so that a failure reported from inside Show finds a pause to undo.
        // In the other order the game would stay paused.
        PauseGame();
        interstitialAd->Show();
        ShowStatus();
        return;
    }
    engine::log::Info("Interstitial ad not ready. Attempting reload...");
    // A load already on its way (or asked for) will do: a burst of requests must not
    // start a burst of loads that replace each other.
    if (!interstitialLoading_ && !IsCallPending(kLoadInterstitial))
        CallLater(kLoadInterstitial, kReloadDelay);
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (!interstitialAd)
        return;
    engine::log::Info("Destroying interstitial ad.");
    // Read before the reset, after which the advert can no longer be asked. Its handlers go with
    // it, so the pause has to be undone here.
    const bool wasShowing = interstitialAd->IsShowing();
    interstitialAd.reset();
    if (wasShowing)
        ResumeGame();
    ShowStatus();
}

void GoogleAdMobController::OpenAdInspector() {
    engine::AdvertisingPlatform* platform = Platform();
    if (!platform)
        return;
    engine::log::Info("Opening ad Inspector.");
    // The game stays paused until the platform answers, and both outcomes resume it.
    PauseGame();
    const engine::Ref<GoogleAdMobController> self(this);
    platform->OpenInspector([self](const engine::AdError* error) {
        if (error)
            engine::log::Info("Ad Inspector failed to open with error: {}", error->message);
        else
            engine::log::Info("Ad Inspector opened successfully.");
        // The result is logged even if the controller has gone; only the resume needs it.
        if (GoogleAdMobController* c = self.Get())
            c->ResumeGame();
    });
}

// --- the game behind a full-screen advert ---

void GoogleAdMobController::PauseGame() {
    // A second call while covered pauses nothing again, so a single ResumeGame is enough.
    if (covered_)
        return;
    covered_ = true;
    if (TimeManager* time = TimeManager::FindInstance()) {
        // The shared pointer keeps this very clock alive until it is resumed, even if another
        // TimeManager has taken over by then. The sound manager is held only by a Ref, which may
        // come back empty.
        pausedClock_ = time->SharedMasterSource();
        pausedClock_->Pause();
    }
    if (SoundManager* sound = SoundManager::FindInstance()) {
        sound->PauseForAdvert();
        pausedSound_ = sound;
    }
}

void GoogleAdMobController::ResumeGame() {
    if (!covered_)
        return;
    // Cleared first, so a repeated call does nothing; moving the clock out below also releases
    // this controller's hold on it.
    covered_ = false;
    // The clock and the sound manager paused, even if their scene has gone since.
    if (std::shared_ptr<TimeSource> clock = std::move(pausedClock_))
        clock->Resume();
    if (SoundManager* sound = pausedSound_.Get())
        sound->ResumeAfterAdvert();
    pausedSound_ = nullptr;
}

// Recomputes both indicators from the current state, so it has to be called after each change to a
// banner or an interstitial. Either status object may be absent.
void GoogleAdMobController::ShowStatus() {
    if (engine::SceneObject* status = BannerAdLoadedStatus.Get())
        status->SetActive(bannerAdLoaded);
    if (engine::SceneObject* status = InterstitialAdLoadedStatus.Get())
        status->SetActive(interstitialAd && interstitialAd->CanShow());
}

} // namespace game
