/*
 * Puts a resource store and a fixed calendar into the engine as services for the life of one test,
 * and takes both out again before the objects behind them die. Around that, static helpers return
 * ready-made settings and item lists, and MakeServices joins them with the fixture's engine and
 * calendar into a game services object the test owns. The last two helpers read results back from
 * the built interface: where a rectangle lies on the screen and what a text says.
 */
#pragma once
// The platform back ends' tests: a headless interface (1280 x 720) with the game's own
// screen templates from the assets folder, and a calendar set to a known day.

#include "engine/core/calendar.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/template_library.hpp"
#include "engine/services/local_advertising.hpp"
#include "engine/services/local_game_services.hpp"
#include "engine/services/services_registration.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lanefire::test {

class ServicesTest : public UiInteractionTest {
protected:
    static constexpr engine::LocalDateTime kToday{2025, 10, 2, 18, 40, 5};

    // Must stay above `templates`, which is given its address: members are built in the order they
    // are declared and destroyed in reverse.
    engine::Resources resources{AssetsDir()};
    engine::TemplateLibrary templates{engine, AssetsDir(), &resources};
    engine::FixedCalendar calendar{kToday};

    ServicesTest() {
        engine::RegisterServiceTypes(engine);
        engine.SetService(&resources);
        // The type is spelled out so that the service is filed under Calendar; deduced from the
        // pointer, it would be FixedCalendar.
        engine.SetService<engine::Calendar>(&calendar);
    }
    // The body runs while the members still live, so the engine is not left holding pointers to
    // destroyed objects.
    ~ServicesTest() override {
        engine.SetService<engine::Calendar>(nullptr);
        engine.SetService<engine::Resources>(nullptr);
    }

    /// The simulation with the game's look, quick and never failing unless asked.
    static engine::LocalAdvertisingSettings Adverts(float loadFailureChance = 0.0f) {
        engine::LocalAdvertisingSettings s;
        s.startSeconds = 0.4f;
        s.loadSecondsMin = 0.25f;
        s.loadSecondsMax = 0.9f;
        s.loadFailureChance = loadFailureChance;
        s.bannerTemplate = "templates/services/Banner";
        s.interstitialTemplate = "templates/services/Interstitial";
        s.creatives = {{"Coastline Tyres", "Grip on sand.", "Find a dealer"}};
        return s;
    }

    static std::vector<engine::ServiceItem> Boards() {
        return {{"board.single", "Single lane", ""},
                {"board.double", "Two-way", ""},
                {"board.trial", "Time trial", ""}};
    }
    static std::vector<engine::ServiceItem> Feats() {
        return {{"feat.wrong", "Against the flow", "30 s in the wrong lane."},
                {"feat.far", "Five kilometres", "Beyond 5000 m."}};
    }
    static engine::LocalGameServicesSettings ServiceLook(bool signedIn = true) {
        engine::LocalGameServicesSettings s;
        s.playerName = "Ana";
        s.signedIn = signedIn;
        s.leaderboardsTemplate = "templates/services/Leaderboards";
        s.achievementsTemplate = "templates/services/Achievements";
        return s;
    }
    std::unique_ptr<engine::LocalGameServices>
    MakeServices(engine::ScoreBook book = engine::ScoreBook::InMemory(), bool signedIn = true) {
        return std::make_unique<engine::LocalGameServices>(
            engine, std::move(book), calendar, ServiceLook(signedIn), Boards(), Feats());
    }

    /// The screen box of a rectangle (min corner and size).
    static engine::Rect ScreenBox(const engine::RectTransform& rt) {
        engine::Vector2 c[4];
        rt.GetScreenCorners(c);
        engine::Vector2 lo = c[0];
        engine::Vector2 hi = c[0];
        for (const engine::Vector2& p : c) {
            // Taking the least and greatest of all four corners works whatever their order, and
            // gives a turned rectangle its enclosing box.
            lo = engine::Vector2::Min(lo, p);
            hi = engine::Vector2::Max(hi, p);
        }
        return engine::Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    }

    /// The text of the Text at `path` below `root` ("" with a test failure when missing).
    static std::string TextAt(const engine::SceneObject& root, std::string_view path) {
        const engine::SceneObject* part = root.GetTransform().Find(path);
        // A missing object and an object without a Text both end up as null here, so one check
        // reports either.
        const auto* text = part ? part->FindComponent<engine::Text>() : nullptr;
        EXPECT_NE(text, nullptr) << root.Name() << "/" << path;
        return text ? text->text : std::string();
    }
};

} // namespace lanefire::test
