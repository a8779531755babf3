#pragma once
// The advertising platform: what the game asks of an advert network. A phone build puts the
// network's own library behind it; this build's back end is local_advertising.hpp, a
// simulation drawn in the game's window.
//
// Every callback and event arrives on the main thread, inside the engine's frame (never
// inside the call that asked for it), so handlers may touch components without locks. A
// handle's events stop when the handle is destroyed, and a callback given to a platform
// that goes away is never called.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The device marker that asks for test adverts on a simulated device.
inline constexpr std::string_view kSimulatorDeviceId = "SIMULATOR";

/// Why an advert did not load or show.
struct AdError {
    int code = 0;
    std::string message;
};

/// What showing an advert earned, as the network reports it.
struct AdRevenue {
    /// Millionths of one unit of `currency`.
    std::int64_t micros = 0;
    std::string currency;
};

/// Settings applied to every request made after them.
struct AdRequestSettings {
    /// Devices that receive test adverts instead of paid ones.
    std::vector<std::string> testDeviceIds;
};

/// One advert request. Plain: no targeting of our own.
struct AdRequest {};

/// How the network's start went: one line per advert source it knows.
struct AdStartStatus {
    struct Source {
        std::string name;
        bool ready = false;
        std::string description;
    };
    std::vector<Source> sources;
};

/// Where a banner sits.
enum class BannerEdge : std::uint8_t { Top, Bottom };

/// A banner's size in screen pixels.
struct BannerSize {
    int width = 0;
    int height = 0;

    /// As wide as the screen, and as tall as suits that width in the screen's current
    /// orientation: a twelfth of the short side, within 50 to 150 pixels.
    static BannerSize FullWidth(int screenWidth, int screenHeight);
};

/// Events a shown advert raises. Unset ones are skipped.
struct AdShowEvents {
    /// It covers the screen (interstitials) or became visible (banners).
    std::function<void()> opened;
    /// The player closed it.
    std::function<void()> closed;
    std::function<void(const AdError&)> failedToShow;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void(const AdRevenue&)> paid;
};

/// A banner on one edge of the screen. Destroying the handle removes it from the screen and
/// drops a load in flight.
class BannerAd {
public:
    virtual ~BannerAd() = default;

    /// Loads a new advert into the banner; `loaded` or `failedToLoad` follows.
    virtual void Load(const AdRequest& request) = 0;
    /// Shows the banner (with its last loaded advert) or hides it.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    /// The banner's size on the screen now.
    virtual BannerSize Size() const = 0;

    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    AdShowEvents events;
};

/// One loaded full-screen advert, shown once. Destroying the handle while it is on the
/// screen takes it away without a `closed` event.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    /// True until it has been shown.
    virtual bool CanShow() const = 0;
    /// Covers the screen with it: `opened` follows, or `failedToShow`.
    virtual void Show() = 0;
    /// True from `opened` until `closed`.
    virtual bool IsShowing() const = 0;

    AdShowEvents events;
};

/// The advert network.
class AdvertisingPlatform {
public:
    /// Receives the start's status, or null when the network could not start.
    using StartDone = std::function<void(const AdStartStatus* status)>;
    /// Receives the advert, or null and the reason.
    using InterstitialLoaded =
        std::function<void(std::unique_ptr<InterstitialAd> ad, const AdError* error)>;
    /// Receives null when the inspector opened and was closed, else why it could not open.
    using InspectorClosed = std::function<void(const AdError* error)>;

    virtual ~AdvertisingPlatform() = default;

    virtual void SetRequestSettings(const AdRequestSettings& settings) = 0;
    /// Starts the network; nothing loads before `done` says it started.
    virtual void Start(StartDone done) = 0;
    /// A banner for the ad unit `unitId`, hidden and empty until loaded and shown.
    virtual std::unique_ptr<BannerAd> CreateBanner(std::string_view unitId, BannerSize size,
                                                   BannerEdge edge) = 0;
    /// Loads one full-screen advert for the ad unit `unitId`.
    virtual void LoadInterstitial(std::string_view unitId, const AdRequest& request,
                                  InterstitialLoaded done) = 0;
    /// Opens the network's own inspector of ad units and requests (a developer's tool).
    virtual void OpenInspector(InspectorClosed closed) = 0;
};

} // namespace engine
