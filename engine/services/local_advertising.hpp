#pragma once
// The local advert network: a simulation of one, drawn in the game's window, for desktop
// builds and tests. No network is used.
//
// Starting and loading take a while (hundreds of milliseconds of the engine's real time, so
// a test's fake clock drives them) and some loads fail, drawn from a generator of its own
// seeded by the run's seed: the same seed gives the same adverts and failures. A banner is
// a strip on its edge of the screen; an interstitial covers the screen until its close
// button (or Back) is pressed. Both are copies of templates the settings name, kept across
// scene changes, on canvases above the game's (banner 900, interstitial 1000).

#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/random.hpp"
#include "engine/services/advertising.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class TypeBuilder;

/// One made-up advert the simulation shows.
struct AdCreative {
    std::string headline;
    std::string body;
    /// The label of its action button.
    std::string action = "Learn more";

    static void Describe(TypeBuilder& b);
};

/// How the simulation behaves.
struct LocalAdvertisingSettings {
    /// Seconds the network takes to start.
    float startSeconds = 0.4f;
    /// Chance (0 to 1) that starting fails.
    float startFailureChance = 0.0f;
    /// A load takes between these many seconds.
    float loadSecondsMin = 0.25f;
    float loadSecondsMax = 0.9f;
    /// Chance (0 to 1) that a load fails.
    float loadFailureChance = 0.1f;
    /// The templates drawn for a banner and for an interstitial (and the inspector). With
    /// none, banners load but show nothing and interstitials fail to show.
    std::string bannerTemplate;
    std::string interstitialTemplate;
    /// What the adverts say; one is drawn for each load.
    std::vector<AdCreative> creatives;

    static void Describe(TypeBuilder& b);
};

/// The simulated network: the engine's AdvertisingPlatform service and a system that
/// delivers what has become due at the start of each frame. Make it after the engine's
/// template library and destroy it before the engine; handles it gave out outlive it
/// harmlessly (they go quiet).
class LocalAdvertising final : public AdvertisingPlatform, public EngineSystem {
public:
    static constexpr int kBannerSortingOrder = 900;
    static constexpr int kInterstitialSortingOrder = 1000;

    LocalAdvertising(Engine& engine, LocalAdvertisingSettings settings, std::uint64_t seed);
    ~LocalAdvertising() override;
    LocalAdvertising(const LocalAdvertising&) = delete;
    LocalAdvertising& operator=(const LocalAdvertising&) = delete;

    void SetRequestSettings(const AdRequestSettings& settings) override;
    void Start(StartDone done) override;
    std::unique_ptr<BannerAd> CreateBanner(std::string_view unitId, BannerSize size,
                                           BannerEdge edge) override;
    void LoadInterstitial(std::string_view unitId, const AdRequest& request,
                          InterstitialLoaded done) override;
    void OpenInspector(InspectorClosed closed) override;

    /// Delivers the callbacks and events that are due.
    void BeginFrame() override;

    /// True once Start has succeeded.
    bool Started() const { return started_; }
    /// Whether this device gets test adverts: the request settings name the simulator.
    bool ServesTestAdverts() const;
    /// The screen covering the game now (an interstitial or the inspector), or null.
    SceneObject* CoveringScreen() const { return covering_.Get(); }
    /// Loads asked for so far (banners and interstitials).
    int LoadsRequested() const { return loadsRequested_; }

private:
    class Banner;
    class Interstitial;
    struct Task {
        double due = 0;
        std::function<void()> run;
    };

    double Now() const;
    // Runs `run` at the first frame `seconds` of real time from now.
    void After(double seconds, std::function<void()> run);
    // One load's length and outcome, drawn from the generator.
    double LoadSeconds();
    bool LoadFails();
    const AdCreative& DrawCreative();
    // What one shown advert earned: nothing for a test advert.
    AdRevenue Earned();
    // Shows `screen` over the game; `closed` runs when the player closes it.
    void Cover(SceneObject& screen, std::function<void()> closed);
    void Uncover();

    Engine& engine_;
    LocalAdvertisingSettings settings_;
    Random random_;
    AdRequestSettings requestSettings_;
    std::vector<Task> tasks_;
    std::vector<Task> running_;
    std::vector<Banner*> banners_;
    std::vector<Interstitial*> interstitials_;
    Ref<SceneObject> covering_;
    std::function<void()> coverClosed_;
    bool started_ = false;
    bool starting_ = false;
    int loadsRequested_ = 0;
    int shown_ = 0;
    std::vector<std::string> failures_;
};

} // namespace engine
