// The services' screens fit a 16:9 screen and a 20:9 phone: full boards, the achievements,
// the banner and the interstitial each lie inside the screen, clear of one another where
// they must be, with their texts inside their boxes.

#include "engine/services/leaderboard_screen.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/engine/services/services_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vector2;

// Lays out the services' screens at two screen sizes and compares the boxes on them in pixels.
// Each test runs once per Shape: SetUp gives the UI that size, the body fills and opens a screen,
// and after a Step the boxes are read with Box. Inside and Overlap then judge the boxes, and
// ExpectTextsFit checks that the shown texts are not too tall for theirs. The contents are chosen
// to be long or full, since short ones would fit almost anywhere.
struct Shape {
    const char* name;
    Vector2 pixels;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Shape's namespace.
// Without it a failure would print the parameter as raw bytes instead of its name.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

// Half a pixel of slack on every side absorbs rounding: against an outer edge at 0, an inner edge
// at -0.4 still passes and one at -0.6 does not.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// Boxes must share more than half a pixel on both axes to count. Neighbours that just touch do
// not: with one ending at 100 and the next starting there, 100 < 99.5 is false.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f &&
           a.y < b.y + b.height - 0.5f && b.y < a.y + a.height - 0.5f;
}

class ScreensLayoutTest : public lanefire::test::ServicesTest,
                          public ::testing::WithParamInterface<Shape> {
protected:
    // Runs before the test body, so the screens are already built and laid out at the size under
    // test.
    void SetUp() override {
        engine.GetService<engine::UiSystem>()->SetScreenSize(GetParam().pixels);
    }
    Rect Screen() const { return {0, 0, GetParam().pixels.x, GetParam().pixels.y}; }
    Rect Box(const engine::SceneObject& o) {
        // A missing component or object is recorded as a failure and gives a default box, so the
        // test goes on to its other checks instead of crashing.
        const auto* rt = o.FindComponent<engine::RectTransform>();
        EXPECT_NE(rt, nullptr) << o.Path();
        return rt ? ScreenBox(*rt) : Rect{};
    }
    Rect Box(std::string_view path) {
        const engine::SceneObject* o = engine.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? Box(*o) : Rect{};
    }
    // Every shown text below `root` fits its box at its size (no best fit shrinks it).
    void ExpectTextsFit(const engine::SceneObject& root) {
        std::vector<engine::Text*> texts;
        root.FindComponentsBelow(texts);
        for (const engine::Text* t : texts) {
            if (!t->Object().ActiveInHierarchy() || t->text.empty())
                continue;
            // Canvas units are the 1080 reference's, kept at the screen's height.
            const float scale = GetParam().pixels.y / 1080.0f;
            const Rect box = Box(t->Object());
            // Text is measured in canvas units but boxes are in pixels, so the width is divided by
            // the scale and the height multiplied back. At 720 pixels the scale is 2/3: a box 400
            // pixels wide measures as 600 units, and a needed height of 30 units becomes 20
            // pixels.
            const Vector2 need = t->PreferredSize(box.width / scale);
            EXPECT_LE(need.y * scale, box.height + 1.0f)
                << t->Object().Path() << " \"" << t->text << "\"";
            EXPECT_TRUE(Inside(box, Screen())) << t->Object().Path();
        }
    }
};

TEST_P(ScreensLayoutTest, AFullLeaderboardFits) {
    auto services = MakeServices();
    // Ten different scores fill the board, from 9,876,543,210 down to 9,867,543,183. Each takes 13
    // characters once grouped, which makes for a wide score column.
    for (int i = 0; i < 10; ++i)
        services->ReportScore("board.single", 9'876'543'210 - i * 1'000'003, {});
    services->ShowLeaderboards();
    Step();
    const auto* screen = services->OpenScreen()->FindComponent<engine::LeaderboardScreen>();
    ASSERT_EQ(screen->RowCount(), 10u);
    const Rect close = Box("Leaderboards/Close");
    EXPECT_TRUE(Inside(close, Screen()));
    // Close button, title, three tabs and ten rows: fifteen boxes, none of which may cover
    // another.
    std::vector<Rect> boxes = {close, Box("Leaderboards/Title")};
    for (std::size_t i = 0; i < 3; ++i)
        boxes.push_back(Box(*screen->Tab(i)));
    for (std::size_t i = 0; i < screen->RowCount(); ++i)
        boxes.push_back(Box(*screen->Row(i)));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(Inside(boxes[i], Screen())) << i;
        // Starting after i compares each pair once, which is enough because Overlap gives the same
        // answer either way round.
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << i << " and " << j;
    }
    // Buttons are at least 96 units of the 1080 reference tall.
    EXPECT_GE(close.height, 96.0f * GetParam().pixels.y / 1080.0f - 0.5f);
    ExpectTextsFit(*services->OpenScreen());
}

TEST_P(ScreensLayoutTest, AnEmptyBoardSaysSoOnOneLine) {
    auto services = MakeServices();
    services->ShowLeaderboards();
    Step();
    const engine::SceneObject* note = engine.Find("Leaderboards/Board/Empty");
    ASSERT_NE(note, nullptr);
    const Rect box = Box(*note);
    EXPECT_TRUE(Inside(box, Box("Leaderboards/Board")));
    const auto* text = note->FindComponent<engine::Text>();
    // Checked apart from the fit, because a note broken over two lines could still lie inside a
    // tall enough box.
    EXPECT_EQ(text->Layout().LineCount(), 1) << "\"" << text->text << "\" broke into lines";
    ExpectTextsFit(*services->OpenScreen());
}

TEST_P(ScreensLayoutTest, TheAchievementsFit) {
    auto services = MakeServices();
    // One unlocked and one locked row put both kinds of state text on the screen, the longer one
    // with its date.
    services->ReportProgress("feat.far", 100, {});
    services->ShowAchievements();
    Step();
    const auto* screen = services->OpenScreen()->FindComponent<engine::AchievementsScreen>();
    ASSERT_EQ(screen->RowCount(), 2u);
    const Rect a = Box(*screen->Row(0));
    const Rect b = Box(*screen->Row(1));
    EXPECT_TRUE(Inside(a, Screen()));
    EXPECT_TRUE(Inside(b, Screen()));
    EXPECT_FALSE(Overlap(a, b));
    EXPECT_FALSE(Overlap(Box("Achievements/Summary"), Box("Achievements/Close")));
    ExpectTextsFit(*services->OpenScreen());
}

TEST_P(ScreensLayoutTest, TheAdvertsFit) {
    engine::LocalAdvertisingSettings settings = Adverts();
    // A single creative leaves nothing to choose from, so the banner and the interstitial both
    // carry this long body text whatever the seed.
    settings.creatives = {{"Desert Dusk Radio",
                           "Long roads, longer playlists. Tune in anywhere the mesas are.",
                           "Listen now"}};
    engine::LocalAdvertising ads(engine, settings, 7);
    bool started = false;
    // Start answers while the engine steps, and a null status leaves started false, so the ASSERT
    // below catches both a failed start and one that never answered.
    ads.Start([&](const engine::AdStartStatus* s) { started = s != nullptr; });
    std::unique_ptr<engine::InterstitialAd> ad;
    Step(30);
    ASSERT_TRUE(started);
    const Vector2 px = GetParam().pixels;
    auto banner = ads.CreateBanner(
        "b", engine::BannerSize::FullWidth(static_cast<int>(px.x), static_cast<int>(px.y)),
        engine::BannerEdge::Top);
    bool loaded = false;
    // Set before Load, so the event cannot be missed however soon it comes.
    banner->loaded = [&] { loaded = true; };
    banner->Load({});
    ads.LoadInterstitial("i", {},
                         [&](std::unique_ptr<engine::InterstitialAd> a, const engine::AdError*) {
                             ad = std::move(a);
                         });
    Step(60);
    // Both loads must have finished: ad is dereferenced further down, and the banner's boxes mean
    // nothing without its content.
    ASSERT_TRUE(loaded && ad);
    banner->Show();
    Step();
    const Rect strip = Box("AdvertBanner/Strip");
    EXPECT_TRUE(Inside(strip, Screen()));
    // Measured against the strip rather than the screen: a part could hang out of the banner and
    // still be on the screen.
    for (const char* part : {"Badge", "Headline", "Body", "Action"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Inside(Box(std::string("AdvertBanner/Strip/") + part), strip));
    }
    EXPECT_FALSE(Overlap(Box("AdvertBanner/Strip/Headline"), Box("AdvertBanner/Strip/Action")));
    EXPECT_FALSE(Overlap(Box("AdvertBanner/Strip/Headline"), Box("AdvertBanner/Strip/Body")));
    ExpectTextsFit(*engine.Find("AdvertBanner"));

    ad->Show();
    Step();
    std::vector<Rect> parts;
    for (const char* part : {"Badge", "Close", "Art", "Headline", "Body", "Action"}) {
        parts.push_back(Box(std::string("AdvertInterstitial/Card/") + part));
        EXPECT_TRUE(Inside(parts.back(), Box("AdvertInterstitial/Card"))) << part;
    }
    // Six parts of the card make fifteen pairs, and no two may overlap.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(Overlap(parts[i], parts[j])) << i << " and " << j;
    ExpectTextsFit(*ads.CoveringScreen());
}

// Runs every TEST_P above once per Shape. The names end up in the test names, where GoogleTest
// accepts just letters, digits and underscores, hence "16x9" rather than "16:9".
INSTANTIATE_TEST_SUITE_P(Screens, ScreensLayoutTest,
                         ::testing::Values(Shape{"Wide16x9", {1280, 720}},
                                           Shape{"Phone20x9", {2400, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
