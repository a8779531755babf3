// The online opponents' roster: the shipped list and avatars load whole, an opponent is
// drawn from them, and a roster file that is missing or lists nothing still gives the
// lobby someone to race (with one error line).

#include "engine/core/random.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/sprite.hpp"
#include "game/core/online_match.hpp"
#include "game/data/opponent_roster.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>

namespace {

using game::OpponentRoster;

class OpponentRosterTest : public lanefire::test::EngineTest {};

TEST_F(OpponentRosterTest, TheShippedRosterHasItsHandlesCountriesAndAvatars) {
    engine::Resources resources(engine::FindAssetsFolder("lanefire_game_tests"));
    const auto roster = OpponentRoster::Load(resources);
    ASSERT_EQ(roster->randomPlayerName.size(), 17u);
    ASSERT_EQ(roster->randomCountryName.size(), 20u);
    EXPECT_GE(roster->dummyAvatar.size(), 12u);
    for (const std::string& name : roster->randomPlayerName) {
        SCOPED_TRACE(name);
        // Short lower-case handles.
        EXPECT_LE(name.size(), 12u);
        EXPECT_TRUE(std::none_of(name.begin(), name.end(),
                                 [](unsigned char c) { return std::isupper(c) || c == ' '; }));
    }
    EXPECT_EQ(
        std::set<std::string>(roster->randomPlayerName.begin(), roster->randomPlayerName.end())
            .size(),
        17u);
    for (const auto& avatar : roster->dummyAvatar)
        EXPECT_EQ(avatar->PixelRect().width, 128.0f);

    // Every entry comes up, and the match gets all of it.
    engine::Random rng;
    rng.Seed(3);
    std::set<std::string> names, countries;
    std::set<const engine::Sprite*> avatars;
    game::OnlineMatch match;
    for (int i = 0; i < 2000; ++i) {
        roster->InventOpponent(match, rng);
        names.insert(match.opponentName);
        countries.insert(match.opponentCountry);
        avatars.insert(match.opponentAvatar.get());
        ASSERT_GE(match.opponentLevel, 1);
        ASSERT_LE(match.opponentLevel, 99);
    }
    EXPECT_EQ(names.size(), 17u);
    EXPECT_EQ(countries.size(), 20u);
    EXPECT_EQ(avatars.size(), roster->dummyAvatar.size());
    ExpectNoErrors();
}

TEST_F(OpponentRosterTest, AMissingOrEmptyRosterStillNamesAnOpponent) {
    struct Case {
        const char* name;
        const char* file; // null: no roster file
    } cases[] = {
        {"no file", nullptr},
        {"empty lists",
         R"({"type": "OpponentRoster", "fields": {"randomPlayerName": [], "randomCountryName": []}})"},
        {"not a roster", R"({"type": "Material", "fields": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        lanefire::test::ScratchFolder folder;
        std::filesystem::create_directories(folder.Path() / "config");
        if (c.file)
            std::ofstream(folder.Path() / "config" / "Opponents.json") << c.file;
        engine::Resources resources(folder.Path());
        const auto roster = OpponentRoster::Load(resources);
        engine::Random rng;
        game::OnlineMatch match;
        roster->InventOpponent(match, rng);
        EXPECT_FALSE(match.opponentName.empty());
        EXPECT_FALSE(match.opponentCountry.empty());
        EXPECT_EQ(match.opponentAvatar, nullptr);
        // The list said so: the names, the countries, the avatars' folder.
        EXPECT_GE(log.Errors().size(), 3u);
    }
}

} // namespace
