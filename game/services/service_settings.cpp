/*
 * Describes the advert and game-service settings for loading by field name and hands out one
 * shared object that holds them. Readers call Instance(), directly or through GPGSIds::Current().
 * The first call asks the engine's resources for the asset and falls back to an object made of the
 * member defaults; later calls return the same object until SetInstance() swaps or clears it.
 */
#include "game/services/service_settings.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"

#include <filesystem>
#include <system_error>

namespace game {

void GPGSIds::Describe(engine::TypeBuilder& b) {
    b.Field<&GPGSIds::leaderboard_single_lane_leaderboard>("leaderboard_single_lane_leaderboard");
    b.Field<&GPGSIds::leaderboard_dual_lane_leaderboard>("leaderboard_dual_lane_leaderboard");
    b.Field<&GPGSIds::leaderboard_time_trial_leaderboard>("leaderboard_time_trial_leaderboard");
    b.Field<&GPGSIds::achievement_30_sec_of_wrong_lane_driving>(
        "achievement_30_sec_of_wrong_lane_driving");
    b.Field<&GPGSIds::achievement_reach_5000_meters_in_time_trial>(
        "achievement_reach_5000_meters_in_time_trial");
    b.Field<&GPGSIds::achievement_play_the_final_challenge_mode_race>(
        "achievement_play_the_final_challenge_mode_race");
}

// The reference points into the shared settings object, so do not keep it across a SetInstance()
// call, which can free that object.
const GPGSIds& GPGSIds::Current() {
    return ServiceSettings::Instance().gpgsIds;
}

std::vector<engine::ServiceItem> GPGSIds::Leaderboards() const {
    return {leaderboard_single_lane_leaderboard, leaderboard_dual_lane_leaderboard,
            leaderboard_time_trial_leaderboard};
}

std::vector<engine::ServiceItem> GPGSIds::Achievements() const {
    return {achievement_30_sec_of_wrong_lane_driving, achievement_reach_5000_meters_in_time_trial,
            achievement_play_the_final_challenge_mode_race};
}

void ServiceSettings::Describe(engine::TypeBuilder& b) {
    b.Name("ServiceSettings");
    b.Field<&ServiceSettings::bannerAdUnitId>("bannerAdUnitId");
    b.Field<&ServiceSettings::interstitialAdUnitId>("interstitialAdUnitId");
    b.Field<&ServiceSettings::testDeviceId>("testDeviceId");
    b.Field<&ServiceSettings::applicationId>("applicationId");
    b.Field<&ServiceSettings::storeAddress>("storeAddress");
    b.Field<&ServiceSettings::moreGamesAddress>("moreGamesAddress");
    b.Field<&ServiceSettings::gpgsIds>("gpgsIds");
    b.Field<&ServiceSettings::localAdverts>("localAdverts");
    b.Field<&ServiceSettings::localServices>("localServices");
}

// The two parts are joined with nothing between them, so storeAddress has to end exactly where the
// id begins, as the default does with its closing "id=".
std::string ServiceSettings::RatePageAddress() const {
    return storeAddress + applicationId;
}

const ServiceSettings& ServiceSettings::Instance() {
    if (instance)
        return *instance;
    engine::Engine* engine = engine::Engine::Current();
    if (auto* resources = engine ? engine->GetService<engine::Resources>() : nullptr) {
        // A file that is there but does not load is reported by Resources; an assets
        // folder without one (a tool's, a test's) simply runs on the defaults.
        std::error_code ec;
        // With the error code the check does not throw on a file-system error: it returns false,
        // and the defaults apply as for a missing file.
        if (std::filesystem::exists(resources->FileOf(kResourceName, ".json"), ec))
            instance = resources->Load<ServiceSettings>(kResourceName);
        else
            engine::log::Info("ServiceSettings: no {}.json; the defaults apply", kResourceName);
    }
    // Keeping the default object here also means that a failed or skipped load is not tried again
    // until SetInstance() is given null.
    if (!instance)
        instance = std::make_shared<ServiceSettings>();
    return *instance;
}

void ServiceSettings::SetInstance(std::shared_ptr<ServiceSettings> settings) {
    instance = std::move(settings);
}

} // namespace game
