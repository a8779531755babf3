#pragma once
// The settings of the advert network and the game services, in one place: the asset
// "ServiceSettings" (assets/config/ServiceSettings.json). Every id, address and back-end
// setting has its default here, used when the file leaves it out (or is missing).

#include "engine/scene/config_asset.hpp"
#include "engine/services/local_advertising.hpp"
#include "engine/services/local_game_services.hpp"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// The platform ids of the game's three leaderboards and three achievements, each with
/// what the local screens call it.
struct GPGSIds {
    /// Best score of a Single run.
    engine::ServiceItem leaderboard_single_lane_leaderboard{"lanefire.leaderboard.single_lane",
                                                            "Single lane", ""};
    /// Best score of a Double run.
    engine::ServiceItem leaderboard_dual_lane_leaderboard{"lanefire.leaderboard.dual_lane",
                                                          "Two-way", ""};
    /// Best score of a TimeTrial run.
    engine::ServiceItem leaderboard_time_trial_leaderboard{"lanefire.leaderboard.time_trial",
                                                           "Time trial", ""};
    /// 30 s of wrong-lane driving in one Double run.
    engine::ServiceItem achievement_30_sec_of_wrong_lane_driving{
        "lanefire.achievement.wrong_lane_30s", "Against the flow",
        "Drive 30 seconds in the wrong lane in one two-way run."};
    /// Beyond 4999 m in one TimeTrial run.
    engine::ServiceItem achievement_reach_5000_meters_in_time_trial{
        "lanefire.achievement.time_trial_5000m", "Five kilometres flat out",
        "Go beyond 5000 metres in one time trial."};
    /// The play button of the online map's last world.
    engine::ServiceItem achievement_play_the_final_challenge_mode_race{
        "lanefire.achievement.final_challenge", "The final challenge",
        "Take on the final challenge race of the online map."};

    static void Describe(engine::TypeBuilder& b);

    /// The ids of the settings in use.
    static const GPGSIds& Current();

    /// The three leaderboards, and the three achievements, in the order above.
    std::vector<engine::ServiceItem> Leaderboards() const;
    std::vector<engine::ServiceItem> Achievements() const;
};

/// The asset: ad units, the test device, the store pages, the game services' ids and how
/// the local back ends behave.
class ServiceSettings : public engine::Asset {
public:
    static constexpr const char* kResourceName = "config/ServiceSettings";

    std::string bannerAdUnitId = "lanefire-local/banner-top";
    std::string interstitialAdUnitId = "lanefire-local/interstitial";
    /// The one device (besides the simulator) that gets test adverts.
    std::string testDeviceId = "lanefire-test-device";
    /// The application's id on the store, added to storeAddress by the rate button.
    std::string applicationId = "com.lanefire.racer";
    std::string storeAddress = "https://play.google.com/store/apps/details?id=";
    /// The maker's page opened by the more-games button.
    std::string moreGamesAddress = "https://play.google.com/store/apps/developer?id=Lanefire";
    GPGSIds gpgsIds;
    engine::LocalAdvertisingSettings localAdverts;
    engine::LocalGameServicesSettings localServices;

    static void Describe(engine::TypeBuilder& b);

    /// The store page of this application: storeAddress followed by applicationId.
    std::string RatePageAddress() const;

    /// The loaded asset: the file through the engine's resources, else (no resources
    /// running, no such file, or a file that did not load, which Resources reports) these
    /// defaults.
    static const ServiceSettings& Instance();
    /// Replaces the process's settings (tests); null forgets them, so the next Instance()
    /// loads again.
    static void SetInstance(std::shared_ptr<ServiceSettings> settings);

private:
    static inline std::shared_ptr<ServiceSettings> instance;
};

} // namespace game
