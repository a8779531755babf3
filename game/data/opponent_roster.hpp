#pragma once
// The simulated opponents of the online mode: their handles and countries (a data file)
// and their avatars (a folder of sprites), and the drawing of one opponent.

#include "engine/core/asset.hpp"
#include "engine/scene/config_asset.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Random;
class Resources;
class Sprite;
} // namespace engine

namespace game {

struct OnlineMatch;

/// The lobby's roster of invented opponents: the data file "config/Opponents" lists their
/// handles and countries; the avatars are every sprite in "sprites/dummyAvatar".
class OpponentRoster : public engine::Asset {
public:
    static constexpr const char* kResourceName = "config/Opponents";
    static constexpr const char* kAvatarFolder = "sprites/dummyAvatar";
    /// An opponent's level is drawn from 1 to 99.
    static constexpr std::int32_t kMinLevel = 1;
    static constexpr std::int32_t kMaxLevel = 99;

    /// Short lower-case handles.
    std::vector<std::string> randomPlayerName;
    std::vector<std::string> randomCountryName;
    std::vector<engine::AssetRef<engine::Sprite>> dummyAvatar;

    /// The roster from `resources`, with its avatars. A missing or empty list (reported in
    /// the log) reads as one stand-in entry, so that drawing from it always gives a name and
    /// a country; without avatars the opponent has none.
    static std::shared_ptr<OpponentRoster> Load(engine::Resources& resources);

    const std::string& RandomName(engine::Random& rng) const;
    const std::string& RandomCountry(engine::Random& rng) const;
    /// Null without avatars.
    engine::AssetRef<engine::Sprite> RandomDummyAvatar(engine::Random& rng) const;
    /// Draws an opponent into `match`: name, country, level and avatar (its car model is
    /// the lobby's to choose).
    void InventOpponent(OnlineMatch& match, engine::Random& rng) const;

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
