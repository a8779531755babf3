#pragma once
// The date gate of the interstitial adverts: none is shown before a set day.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <string>

namespace game {

/// Asks the advert controller for an interstitial only once the device's local date and
/// time is past targetDate. One per scene that shows owed adverts (the stunt levels and
/// the level choice); the latest one created is `instance`.
class dateCheck : public engine::Behaviour {
public:
    /// The stunt mode's preference flag: 1 while an interstitial is owed at the next scene.
    static constexpr const char* kOwedAdvertKey = "MyAd";

    /// The component of the current scene.
    static dateCheck* instance() { return instance_.Get(); }

    /// Local date and time ("YYYY-MM-DD HH:MM:SS") after which adverts may show.
    std::string targetDate = "2025-09-30 00:00:00";

    static void Describe(engine::TypeBuilder& b);

    /// Shows an interstitial if the date is past targetDate, else says why not.
    void CheckAndShowAd();
    void ShowInterstitialAd();

    /// Owes an interstitial at the next scene: the stunt display's next-level button and
    /// its main-menu button named "HomeCompleted".
    static void OweAdvert();
    /// Pays an owed interstitial: a stunt level's creation and the level choice's entry.
    /// The flag is cleared first, so an advert is owed once whatever happens next; with no
    /// date gate in the scene it is dropped.
    static void ShowOwedAdvert();

protected:
    void OnCreate() override;

private:
    static inline engine::Ref<dateCheck> instance_;
};

} // namespace game
