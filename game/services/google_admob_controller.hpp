#pragma once
// The advert controller: starts the advert network, keeps a banner shown at the top of the
// screen and one interstitial loaded, and shows the interstitial on request.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/services/advertising.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class SoundManager;
class TimeSource;

/// The one advert controller of the process. It lives from its first scene to the end of
/// the run (a second one, in a later scene, removes itself). Without an advertising
/// platform (--no-ads, headless runs) it does nothing.
///
/// While an interstitial covers the screen the game is paused (the master clock) and
/// silent (the sound manager), as a phone sends the game to the background; both come back
/// when it closes or fails to show.
///
/// Failed banner loads are retried after retryDelay seconds, doubling after each failure in
/// a row up to maxRetryDelay; after maxBannerRetries failures in a row it stops until the
/// game comes back from the background. A failed start of the network is tried again the
/// same way, up to maxStartAttempts in all.
class GoogleAdMobController : public engine::Behaviour {
public:
    /// Seconds before the first retry of a failed banner load.
    float retryDelay = 5.0f;
    float maxRetryDelay = 80.0f;
    int maxBannerRetries = 6;
    int maxStartAttempts = 3;
    /// Shown while a banner advert is loaded / an interstitial is ready (optional).
    engine::Ref<engine::SceneObject> BannerAdLoadedStatus;
    engine::Ref<engine::SceneObject> InterstitialAdLoadedStatus;

    /// The ad units, from the service settings.
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
    std::unique_ptr<engine::BannerAd> _bannerView;
    bool bannerAdLoaded = false;
    std::unique_ptr<engine::InterstitialAd> interstitialAd;

    /// The single controller, or null.
    static GoogleAdMobController* Instance() { return instance_.Get(); }
    /// The devices that get test adverts: the simulator and the settings' test device.
    static std::vector<std::string> TestDeviceIds();
    /// Empty: not started (or the last start failed); false: starting; true: started.
    static std::optional<bool> _isInitialized;

    GoogleAdMobController();
    ~GoogleAdMobController() override;

    static void Describe(engine::TypeBuilder& b);

    void InitializeGoogleMobileAds();
    void CreateBannerView();
    void LoadBannerAd();
    void ShowBannerAd();
    void RemoveBannerAd();
    void DestroyBannerAd();
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void OpenAdInspector();

    /// Whether a full-screen advert (or the inspector) covers the game now.
    bool IsCoveringGame() const { return covered_; }
    /// Failed banner loads since the last success.
    int BannerFailuresInARow() const { return bannerFailures_; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;

private:
    engine::AdvertisingPlatform* Platform() const;
    void HandleBannerAdLoaded();
    void HandleBannerAdFailedToLoad(const engine::AdError& error);
    void HandleInterstitialLoaded(std::unique_ptr<engine::InterstitialAd> ad,
                                  const engine::AdError* error, int request);
    // The game stops behind a shown interstitial and comes back after it.
    void PauseGame();
    void ResumeGame();
    void ShowStatus();

    static inline engine::Ref<GoogleAdMobController> instance_;
    bool duplicate_ = false;
    int bannerFailures_ = 0;
    bool bannerGaveUp_ = false;
    int startAttempts_ = 0;
    // Only the answer to the latest interstitial request is kept.
    int interstitialRequest_ = 0;
    bool interstitialLoading_ = false;
    bool covered_ = false;
    std::shared_ptr<TimeSource> pausedClock_;
    engine::Ref<SoundManager> pausedSound_;
};

} // namespace game
