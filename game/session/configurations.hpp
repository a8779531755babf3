#pragma once
// The game's configuration asset: worlds, bets of the online mode, daily bonus amounts.

#include "engine/scene/audio_clip.hpp"
#include "engine/scene/config_asset.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/sprite.hpp"
#include "game/track/world_road.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

/// One bet of the online mode.
struct WorldBetInfo {
    std::string title;
    /// Coins staked; the winner gets twice this.
    std::int32_t betPrice = 0;
    /// Race length; a race's timer starts at distance × 1000.
    std::int32_t distance = 0;
    std::int32_t playerCount = 0;
    std::int32_t worldId = 0;

    static void Describe(engine::TypeBuilder& b);
};

/// The configuration asset "GameConfigs" (config/GameConfigs.json), loaded on first use
/// and kept for the life of the process.
class Configurations : public engine::Asset {
public:
    static constexpr std::int32_t MAX_WORLDS = 10;
    static constexpr const char* assetName = "GameConfigs";
    /// Where the asset lies below the assets folder.
    static constexpr const char* kResourceName = "config/GameConfigs";
    static constexpr std::size_t kDailyRewardDays = 5;

    /// A world's track set-up (the track's own record of it).
    using TrackData = TrackSetup;

    /// One world: its look, music, price and track set-up.
    struct WorldInfo {
        std::string worldName = "New World ";
        std::int32_t coinsNeededToUnlock = 1000;
        engine::AssetRef<engine::Sprite> worldIcon;
        engine::AssetRef<engine::Material> skyboxMat;
        engine::AssetRef<engine::AudioClip> inGameMusic;
        TrackData trackInfo = FillDefaultValues();

        static void Describe(engine::TypeBuilder& b);
    };

    std::vector<WorldBetInfo> bets;
    std::vector<WorldInfo> worldInfo;
    /// Coins paid by the daily bonus on days 1 to 5.
    std::array<std::int32_t, kDailyRewardDays> dailyRewardPrices{};

    /// The loaded asset; a blank configuration (with one error line) when the resource is
    /// missing, of another type, or no resource cache is running.
    static Configurations& Instance();
    /// Replaces the process's configuration (tests, tools); null forgets it, so the next
    /// Instance() loads again.
    static void SetInstance(std::shared_ptr<Configurations> configuration);

    /// The number of worlds; an empty list first gets one default world, so it is at least 1.
    std::int32_t WorldCount();
    /// Appends default worlds up to `n`; ignored above MAX_WORLDS, never removes worlds.
    void SetWorldCount(std::int32_t n);
    /// Removes world `i`; an index outside the list is refused with an error line.
    void RemoveAtIndex(std::int32_t i);

    /// The world `id`, or null with an error line when there is none.
    const WorldInfo* World(std::int32_t id) const;
    /// The bet `index`, or null with an error line when there is none.
    const WorldBetInfo* Bet(std::int32_t index) const;

    /// A new default track set-up: block set WORLD_CHUNK_1, one track piece with one empty
    /// block slot, one stage of 50–60 km switching every 2–3 km.
    static TrackData FillDefaultValues();
    static void FillDefaultValues(TrackData& data) { data = FillDefaultValues(); }

    static void Describe(engine::TypeBuilder& b);

private:
    static inline std::shared_ptr<Configurations> instance;
};

} // namespace game
