/*
 * Holds back interstitial adverts until a set local date and carries an owed advert from one scene
 * to the next. OweAdvert stores a flag in the preferences; ShowOwedAdvert later clears it and asks
 * the scene's current dateCheck, which compares the calendar with targetDate before calling the
 * advert controller.
 */
#include "game/services/date_check.hpp"

#include "engine/core/calendar.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/prefs/preference_store.hpp"
#include "game/services/google_admob_controller.hpp"

namespace game {

namespace {

// Null without a current engine or a preference service; owing and paying then do nothing.
engine::PreferenceStore* Store() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<engine::PreferenceStore>() : nullptr;
}

} // namespace

void dateCheck::Describe(engine::TypeBuilder& b) {
    b.Field<&dateCheck::targetDate>("targetDate");
    b.Message<&dateCheck::CheckAndShowAd>("CheckAndShowAd");
    b.Message<&dateCheck::ShowInterstitialAd>("ShowInterstitialAd");
}

void dateCheck::OnCreate() {
    instance_ = this;
    if (!engine::LocalDateTime::Parse(targetDate))
        engine::log::Error("dateCheck: \"{}\" is no date (YYYY-MM-DD HH:MM:SS); no advert will "
                           "show from this scene",
                           targetDate);
}

void dateCheck::CheckAndShowAd() {
    const auto* calendar = GetEngine().GetService<engine::Calendar>();
    // Parsed on every call, so a targetDate changed after creation takes effect.
    const std::optional<engine::LocalDateTime> target = engine::LocalDateTime::Parse(targetDate);
    if (!calendar || !target) {
        // Said at creation for a bad date; without a calendar nobody knows the day.
        if (!calendar)
            engine::log::Error("dateCheck: no calendar to read the date from; no advert");
        return;
    }
    // Strictly later: at exactly 2025-09-30 00:00:00, the default target, no advert shows yet.
    if (calendar->Now() > *target)
        ShowInterstitialAd();
    else
        engine::log::Info("Ad not shown. Current date is less than Target Date.");
}

// Checks no date itself; CheckAndShowAd does so before calling. Without a controller only the log
// line results.
void dateCheck::ShowInterstitialAd() {
    engine::log::Info("Showing Interstitial Ad...");
    if (GoogleAdMobController* controller = GoogleAdMobController::Instance())
        controller->ShowInterstitialAd();
}

void dateCheck::OweAdvert() {
    if (engine::PreferenceStore* store = Store())
        store->SetInt(kOwedAdvertKey, 1);
}

void dateCheck::ShowOwedAdvert() {
    engine::PreferenceStore* store = Store();
    // A flag never stored reads as 0, so nothing is owed.
    if (!store || store->GetInt(kOwedAdvertKey, 0) != 1)
        return;
    store->SetInt(kOwedAdvertKey, 0);
    if (dateCheck* gate = instance())
        gate->CheckAndShowAd();
}

} // namespace game
