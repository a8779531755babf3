// The services' content: the settings file loads cleanly and says what the code's defaults
// say (one documented place, no second opinion), its ids are distinct, the templates it
// names load, and the generated screens and showcase are current.

#include "engine/scene/resources.hpp"
#include "engine/scene/template_library.hpp"
#include "game/game.hpp"
#include "game/services/service_settings.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using game::ServiceSettings;
using lanefire::test::AssetsDir;
using lanefire::test::SourceDir;

class ServicesContentTest : public lanefire::test::EngineTest {
protected:
    engine::Resources resources{AssetsDir()};
    // Declared after resources because it is given their address: members are destroyed in reverse
    // order, so the library goes first.
    engine::TemplateLibrary templates{engine, AssetsDir(), &resources};

    ServicesContentTest() {
        game::Setup(engine);
        engine.SetService(&resources);
        // Drops settings an earlier test may have left, once this test's resources are registered
        // with the engine.
        ServiceSettings::SetInstance(nullptr);
    }
    ~ServicesContentTest() override {
        ServiceSettings::SetInstance(nullptr);
        // The engine belongs to the base class and outlives the resources member, so its pointer
        // to them is withdrawn here.
        engine.SetService<engine::Resources>(nullptr);
    }
};

void ExpectSame(const engine::ServiceItem& file, const engine::ServiceItem& code) {
    EXPECT_EQ(file.id, code.id);
    EXPECT_EQ(file.title, code.title);
    EXPECT_EQ(file.description, code.description);
}

// Compares the shared settings with a default-constructed object, field by field. A value changed
// in only one of the two places fails here, so change both together.
TEST_F(ServicesContentTest, TheSettingsFileLoadsAndAgreesWithTheDefaults) {
    const ServiceSettings& file = ServiceSettings::Instance();
    // Checked before the comparisons: had a bad load left defaults in place, they would agree with
    // the code and prove nothing.
    ExpectNoErrors();
    const ServiceSettings code;
    EXPECT_EQ(file.bannerAdUnitId, code.bannerAdUnitId);
    EXPECT_EQ(file.interstitialAdUnitId, code.interstitialAdUnitId);
    EXPECT_EQ(file.testDeviceId, code.testDeviceId);
    EXPECT_EQ(file.RatePageAddress(), code.RatePageAddress());
    // Agreement alone would accept the same mistake on both sides, so the address is also pinned
    // to a literal.
    EXPECT_EQ(file.RatePageAddress(),
              "https://play.google.com/store/apps/details?id=com.lanefire.racer");
    EXPECT_EQ(file.moreGamesAddress, code.moreGamesAddress);
    const auto fileItems = file.gpgsIds.Leaderboards();
    const auto codeItems = code.gpgsIds.Leaderboards();
    for (std::size_t i = 0; i < codeItems.size(); ++i)
        ExpectSame(fileItems[i], codeItems[i]);
    const auto fileFeats = file.gpgsIds.Achievements();
    const auto codeFeats = code.gpgsIds.Achievements();
    for (std::size_t i = 0; i < codeFeats.size(); ++i)
        ExpectSame(fileFeats[i], codeFeats[i]);

    // One set serves both lists, so an id shared by a leaderboard and an achievement fails as well
    // as a repeat within one list.
    std::set<std::string> ids;
    for (const auto* items : {&fileItems, &fileFeats})
        for (const engine::ServiceItem& item : *items) {
            EXPECT_FALSE(item.id.empty());
            EXPECT_FALSE(item.title.empty());
            EXPECT_TRUE(ids.insert(item.id).second) << "two share the id " << item.id;
        }

    // The simulation draws with the game's templates and has something to say.
    for (const std::string& name :
         {file.localAdverts.bannerTemplate, file.localAdverts.interstitialTemplate,
          file.localServices.leaderboardsTemplate, file.localServices.achievementsTemplate}) {
        std::string error;
        EXPECT_NE(templates.Get(name, &error), nullptr) << name << ": " << error;
    }
    EXPECT_FALSE(file.localAdverts.creatives.empty());
    // The bounds are strict: simulated loads must sometimes fail, yet succeed more often than not.
    // A chance of exactly 0 or 0.5 is refused.
    EXPECT_GT(file.localAdverts.loadFailureChance, 0.0f);
    EXPECT_LT(file.localAdverts.loadFailureChance, 0.5f);
    ExpectNoErrors();
}

// Runs the generator in its check mode and expects exit status 0. It needs python3 on the path;
// without it the test fails rather than being skipped. The failure message prints the command,
// ready to run by hand.
TEST(ServicesScreensTest, TheGeneratedScreensAndShowcaseAreCurrent) {
    const std::string command =
        "python3 \"" + (SourceDir() / "tools/services_screens/make_services_screens.py").string() +
        "\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace
