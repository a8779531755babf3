/*
 * Loads the lists of handles, countries and avatars and draws random opponents from them. Load
 * reads the two text lists from the data asset, puts a fallback entry into an empty one and then
 * adds the avatar sprites; InventOpponent later draws from all three into a match. The single
 * draws test for an empty list again, so they also work on a roster that did not come from Load.
 */
#include "game/data/opponent_roster.hpp"

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/sprite.hpp"
#include "game/core/online_match.hpp"

namespace game {

namespace {
const std::string kStandInName = "rival";
const std::string kStandInCountry = "Lanefire";

template <class T>
const T& Draw(const std::vector<T>& list, engine::Random& rng) {
    // The list must have an entry, which the callers check first. The result refers into the list,
    // so it lasts only until the list changes.
    return list[static_cast<std::size_t>(rng.Range(0, static_cast<int>(list.size())))];
}
} // namespace

void OpponentRoster::Describe(engine::TypeBuilder& b) {
    b.Name("OpponentRoster");
    b.Field<&OpponentRoster::randomPlayerName>("randomPlayerName");
    b.Field<&OpponentRoster::randomCountryName>("randomCountryName");
}

std::shared_ptr<OpponentRoster> OpponentRoster::Load(engine::Resources& resources) {
    std::shared_ptr<OpponentRoster> roster = resources.Load<OpponentRoster>(kResourceName);
    if (!roster) {
        // Resources has said why; the lobby still gets someone to race.
        roster = std::make_shared<OpponentRoster>();
    }
    if (roster->randomPlayerName.empty()) {
        engine::log::Error("OpponentRoster: \"{}\" lists no opponent names", kResourceName);
        roster->randomPlayerName.push_back(kStandInName);
    }
    if (roster->randomCountryName.empty()) {
        engine::log::Error("OpponentRoster: \"{}\" lists no countries", kResourceName);
        roster->randomCountryName.push_back(kStandInCountry);
    }
    resources.LoadAll<engine::Sprite>(kAvatarFolder, roster->dummyAvatar);
    return roster;
}

// Both branches are const strings that outlive the call, so the reference never points at a
// temporary.
const std::string& OpponentRoster::RandomName(engine::Random& rng) const {
    return randomPlayerName.empty() ? kStandInName : Draw(randomPlayerName, rng);
}

const std::string& OpponentRoster::RandomCountry(engine::Random& rng) const {
    return randomCountryName.empty() ? kStandInCountry : Draw(randomCountryName, rng);
}

engine::AssetRef<engine::Sprite> OpponentRoster::RandomDummyAvatar(engine::Random& rng) const {
    return dummyAvatar.empty() ? nullptr : Draw(dummyAvatar, rng);
}

void OpponentRoster::InventOpponent(OnlineMatch& match, engine::Random& rng) const {
    match.opponentAvatar = RandomDummyAvatar(rng);
    match.opponentCountry = RandomCountry(rng);
    match.opponentName = RandomName(rng);
    // Range leaves out its upper bound, so 99 + 1 is passed to let level 99 come up.
    match.opponentLevel = rng.Range(kMinLevel, kMaxLevel + 1);
}

} // namespace game
