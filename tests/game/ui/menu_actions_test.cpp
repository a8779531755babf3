// What the menus' buttons send outside the game: stunt level loads by button name, store
// and web addresses, and the counts their labels show.

#include "game/services/service_settings.hpp"
#include "game/ui/landing_page.hpp"
#include "game/ui/more_panels.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/game_modules.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

// Checks what the menus hand to the outside, with a recorder standing in for the browser. It is
// registered as the engine's web page service, keeps each address it receives and reports success,
// so a test can tell an address that was opened from one that was refused earlier. The remaining
// tests feed text to the level-name parser and the formatting functions and compare the results,
// stored values and logged errors.
struct RecordingBrowser final : game::WebPageOpener {
    std::vector<std::string> opened;
    bool OpenWebPage(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
};

// The engine belongs to the base class and outlives this fixture's members. The destructor
// therefore takes the recorder out of the service table before it is destroyed, and clears the
// shared settings for the next test.
class MenuActions : public EngineTest {
protected:
    GameModules modules{engine};
    RecordingBrowser browser;
    MenuActions() { engine.SetService<game::WebPageOpener>(&browser); }
    ~MenuActions() override {
        engine.SetService<game::WebPageOpener>(nullptr);
        game::ServiceSettings::SetInstance(nullptr);
    }
};

// `unlocked` is the stored progress the level is compared with, and `errors` the number of error
// lines expected.
struct StuntNameCase {
    const char* name;
    int unlocked;
    bool loads;
    int stored; // "LevelNumber" afterwards, -1 untouched
    std::size_t errors;
};

TEST_F(MenuActions, StuntButtonNamesParseOrLogOneLine) {
    // Leading spaces are accepted, but anything else that is not a digit is refused, as are an
    // empty name and a number too large for an int. A level loads up to and including the unlocked
    // one: 0 with 0 loads, 4 with 3 does not. That last refusal is silent, because the name itself
    // is well formed.
    const StuntNameCase cases[] = {
        {" 5", 9, true, 5, 0},
        {"5", 9, true, 5, 0},
        {"  0", 0, true, 0, 0},
        {"abc", 9, false, -1, 1},
        {"", 9, false, -1, 1},
        {" 5x", 9, false, -1, 1},
        {"-1", 9, false, -1, 1},
        {"99999999999", 9, false, -1, 1},
        // A key press can still reach a covered, locked level: nothing loads.
        {" 4", 3, false, -1, 0},
    };
    for (const StuntNameCase& c : cases) {
        prefs.SetInt(game::MorePanels::LOCKED, c.unlocked);
        // Removing the key lets the default of -1 below mean that nothing was written. Otherwise
        // the level stored by the row before would remain.
        prefs.DeleteKey(game::MorePanels::LEVEL_NUMBER);
        log.Clear();
        EXPECT_EQ(game::MorePanels::LoadStuntLevelNamed(c.name), c.loads) << '"' << c.name << '"';
        EXPECT_EQ(prefs.GetInt(game::MorePanels::LEVEL_NUMBER, -1), c.stored) << c.name;
        EXPECT_EQ(log.Errors().size(), c.errors) << c.name;
    }
    // " 5" loads the scene "Stunt 5" at the end of the frame.
    prefs.SetInt(game::MorePanels::LOCKED, 9);
    ASSERT_TRUE(game::MorePanels::LoadStuntLevelNamed(" 5"));
    // The load is only requested by the call. The scene changes when the frame ends, so the name
    // can be checked after this step.
    Step();
    EXPECT_EQ(engine.ActiveScene().Name(), "Stunt 5");
}

TEST_F(MenuActions, OnlyHttpsAndStoreLinksOpen) {
    struct Case {
        const char* address;
        bool opens;
    };
    // Two schemes pass, https and market. An https address must also have something after the
    // slashes and contain no space or line break.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=x", true},
        {"market://details?id=com.lanefire.racer", true},
        {"http://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::IsOpenableStoreAddress(c.address), c.opens) << c.address;
        // Emptied for each row, so the count below is 1 or 0 for this address alone. A refused
        // address must not reach the browser at all.
        browser.opened.clear();
        EXPECT_EQ(game::OpenStoreAddress(c.address), c.opens) << c.address;
        EXPECT_EQ(browser.opened.size(), c.opens ? 1u : 0u) << c.address;
    }
}

TEST_F(MenuActions, RateOpensTheStorePageWithTheIdEncoded) {
    auto settings = std::make_shared<game::ServiceSettings>();
    settings->storeAddress = "https://play.google.com/store/apps/details?id=";
    // Put in as it stands, this id would end at the & and add a second parameter to the address.
    // Encoded, & becomes %26, = becomes %3D and the space %20, so all of it stays one value.
    settings->applicationId = "com.lanefire.racer&x=1 2";
    // The settings object is shared and not copied, so the address changed further down is the one
    // the second click reads.
    game::ServiceSettings::SetInstance(settings);
    game::LandingPage& landing = Make("Landing").AddComponent<game::LandingPage>();
    landing.OnClickRate();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0],
              "https://play.google.com/store/apps/details?id=com.lanefire.racer%26x%3D1%202");

    // A configured address that is not https is not opened, with one error line.
    settings->storeAddress = "http://example.com/?id=";
    browser.opened.clear();
    landing.OnClickRate();
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "only https"), 1u);
}

TEST(MenuFormats, CountsGetThousandsSeparators) {
    // Groups of three are counted from the right, so 100000 gets one comma and 999 none. A minus
    // sign stays in front and does not count as a digit.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},          {7, "7"},
        {999, "999"},      {1000, "1,000"},
        {12345, "12,345"}, {1234567, "1,234,567"},
        {-1234, "-1,234"}, {100000, "100,000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(game::FormatCount(value), text) << value;
}

TEST(MenuFormats, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(game::PercentEncode("com.lanefire.racer"), "com.lanefire.racer");
    // The slash and the question mark are encoded too, so this is meant for a single value within
    // an address and would break a whole one.
    EXPECT_EQ(game::PercentEncode("a b/c?d=e&f"), "a%20b%2Fc%3Fd%3De%26f");
    // The first character is two bytes in UTF-8 and each is encoded on its own, in capital hex
    // digits. The three marks after it stay as they are.
    EXPECT_EQ(game::PercentEncode("\xc3\xa9~_-"), "%C3%A9~_-");
}

} // namespace
} // namespace lanefire::test
