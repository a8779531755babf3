// The local advert network: starting and loading take their time on the engine's clock,
// failures follow the seed, the banner is a strip across the top that survives scene
// changes, and an interstitial covers the screen until the player closes it.

#include "engine/services/local_advertising.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/engine/services/services_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::AdError;
using engine::InterstitialAd;
using engine::LocalAdvertising;

// Each test builds a local advert network on the fixture's engine, starts it, asks for a banner or
// an interstitial and steps frames until a callback answers. Answers come from the stepped frames
// and not from inside the request, so tests set their handlers first and check flags afterwards.
// Delays and failures are drawn from a seed, and this fixed one makes runs repeatable. Full-screen
// adverts and the inspector share a single covering screen, while a banner lives as long as its
// handle.
constexpr std::uint64_t kSeed = 42;

class LocalAdvertisingTest : public lanefire::test::ServicesTest {
protected:
    // Steps frames until `done` holds, at most `limit`; returns the frames it took.
    template <class F>
    int StepUntil(F done, int limit = 600) {
        // The condition is tested before each frame, so one that already holds costs none.
        // Reaching the limit is not reported as a failure: callers have to check the condition
        // themselves.
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    // Starts the network and waits for it.
    void Start(LocalAdvertising& ads) {
        bool started = false;
        ads.SetRequestSettings({{std::string(engine::kSimulatorDeviceId)}});
        ads.Start([&](const engine::AdStartStatus* status) { started = status != nullptr; });
        StepUntil([&] { return started; });
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(started);
    }

    // Gives null both for a failed load and for no answer in time, so callers assert on the
    // result.
    std::unique_ptr<InterstitialAd> LoadOne(LocalAdvertising& ads) {
        std::unique_ptr<InterstitialAd> loaded;
        bool answered = false;
        ads.LoadInterstitial("unit", {}, [&](std::unique_ptr<InterstitialAd> ad, const AdError*) {
            // The callback owns the advert; without the move it would be destroyed as the callback
            // returns.
            loaded = std::move(ad);
            answered = true;
        });
        StepUntil([&] { return answered; });
        return loaded;
    }
};

TEST_F(LocalAdvertisingTest, StartingAndLoadingTakeHundredsOfMillisecondsOfTheEnginesTime) {
    LocalAdvertising ads(engine, Adverts(), kSeed);
    bool started = false;
    ads.Start([&](const engine::AdStartStatus* status) { started = status != nullptr; });
    Step(); // never inside the call, nor before its time
    EXPECT_FALSE(started);
    // Taken one frame after the request, which the tolerance of two frames below allows for, along
    // with the wait for the next frame once the time is up.
    const double asked = engine.GetTime().RealSinceStart();
    StepUntil([&] { return started; });
    EXPECT_TRUE(started);
    EXPECT_NEAR(engine.GetTime().RealSinceStart() - asked, 0.4, 2 * kFrame);

    // The delay differs from load to load, so several are measured against the same range.
    for (int load = 0; load < 8; ++load) {
        bool answered = false;
        const double from = engine.GetTime().RealSinceStart();
        ads.LoadInterstitial("unit", {}, [&](std::unique_ptr<InterstitialAd> ad, const AdError*) {
            // A failed load leaves this false, so the loop would run to its limit and the upper
            // bound below would catch it.
            answered = ad != nullptr;
        });
        StepUntil([&] { return answered; });
        const double took = engine.GetTime().RealSinceStart() - from;
        // The tiny margin absorbs rounding in the subtraction. The upper bound gets two whole
        // frames, because an answer can only arrive on a frame.
        EXPECT_GE(took, 0.25 - 1e-9);
        EXPECT_LE(took, 0.9 + 2 * kFrame);
    }
    ExpectNoErrors();
}

// Which loads fail, and how long each takes, is the seed's: the same seed gives the same
// run, another seed another one; a chance of 1 fails every load with a reason.
TEST_F(LocalAdvertisingTest, FailuresComeFromTheSeedAndCarryTheirReason) {
    const auto outcomes = [&](std::uint64_t seed, float chance) {
        // A new network for each run, so its random sequence begins at the seed again.
        LocalAdvertising ads(engine, Adverts(chance), seed);
        Start(ads);
        std::vector<std::string> seen;
        for (int load = 0; load < 30; ++load) {
            // Empty means no answer yet, which keeps a silent load apart from one that failed.
            std::optional<std::string> result;
            ads.LoadInterstitial("unit", {},
                                 [&](std::unique_ptr<InterstitialAd> ad, const AdError* error) {
                                     // Exactly one of the two must be null: an advert without an
                                     // error, or an error without an advert.
                                     EXPECT_NE(ad == nullptr, error == nullptr);
                                     result = error ? error->message : "ok";
                                 });
            StepUntil([&] { return result.has_value(); });
            seen.push_back(result.value_or("no answer"));
        }
        return seen;
    };
    const std::vector<std::string> first = outcomes(kSeed, 0.3f);
    EXPECT_EQ(outcomes(kSeed, 0.3f), first);
    EXPECT_NE(outcomes(kSeed + 1, 0.3f), first);
    const auto failed =
        std::count_if(first.begin(), first.end(), [](const std::string& r) { return r != "ok"; });
    // At a chance of 0.3, about 9 of 30 loads should fail. All or none failing would mean the
    // chance is not applied.
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, 30);
    // Neither "ok" nor "no answer" starts with these reasons, so this also proves that each load
    // failed and answered.
    for (const std::string& r : outcomes(kSeed, 1.0f))
        EXPECT_TRUE(r.starts_with("Network error") || r.starts_with("No fill")) << r;
}

TEST_F(LocalAdvertisingTest, TheBannerIsAStripAcrossTheTopThatStaysAcrossScenes) {
    LocalAdvertising ads(engine, Adverts(), kSeed);
    Start(ads);
    const engine::BannerSize size = engine::BannerSize::FullWidth(1280, 720);
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 60);
    auto banner = ads.CreateBanner("banner-unit", size, engine::BannerEdge::Top);
    int loaded = 0;
    int impressions = 0;
    // Handlers go in before Load, so no answer can be missed.
    banner->loaded = [&] { ++loaded; };
    banner->events.impression = [&] { ++impressions; };
    banner->Load({});
    StepUntil([&] { return loaded > 0; });
    banner->Show();
    Step();
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(impressions, 1);

    // Replaces the scenes under the visible banner, whose view has to outlive them.
    engine.ReplaceScenes("Next");
    Step(2);
    engine::SceneObject* strip = engine.Find("AdvertBanner/Strip");
    ASSERT_NE(strip, nullptr);
    const engine::Rect box = ScreenBox(*strip->FindComponent<engine::RectTransform>());
    EXPECT_NEAR(box.x, 0, 0.5);
    EXPECT_NEAR(box.width, 1280, 0.5);
    // Screen y grows upwards, so the top edge is y + height: a 60 high strip at the top of 720
    // runs from 660 to 720.
    EXPECT_NEAR(box.y + box.height, 720, 0.5);
    EXPECT_NEAR(box.height, 60, 0.5);
    EXPECT_EQ(TextAt(*strip, "Headline"), "Coastline Tyres");
    EXPECT_EQ(TextAt(*strip, "Badge/Label"), "Test ad");

    // Follows the banner's root object and turns null when that is destroyed, so hiding and
    // destroying can be told apart.
    const engine::Ref<engine::SceneObject> view(engine.Find("AdvertBanner"));
    // Hiding takes the strip out of sight but keeps the root, ready to be shown again.
    banner->Hide();
    EXPECT_EQ(engine.Find("AdvertBanner/Strip"), nullptr);
    EXPECT_NE(view.Get(), nullptr);
    // Destroying the handle destroys the view at once, with no frame in between.
    banner.reset();
    EXPECT_EQ(view.Get(), nullptr);
    ExpectNoErrors();
}

TEST_F(LocalAdvertisingTest, AnInterstitialCoversTheScreenUntilItsCloseButtonOrBack) {
    LocalAdvertising ads(engine, Adverts(), kSeed);
    Start(ads);
    // Both ways of closing run on the same network, so the second pass also shows that closing
    // frees the screen for another advert.
    for (const bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "Back" : "the close button");
        std::unique_ptr<InterstitialAd> ad = LoadOne(ads);
        ASSERT_NE(ad, nullptr);
        std::vector<std::string> heard;
        ad->events.opened = [&] { heard.push_back("opened"); };
        ad->events.impression = [&] { heard.push_back("impression"); };
        ad->events.paid = [&](const engine::AdRevenue& r) {
            // The amount goes into the entry, so a single comparison checks order and value
            // together.
            heard.push_back("paid " + std::to_string(r.micros));
        };
        ad->events.closed = [&] { heard.push_back("closed"); };
        EXPECT_TRUE(ad->CanShow());
        ad->Show();
        // The screen is covered as soon as Show returns, before any frame runs.
        ASSERT_NE(ads.CoveringScreen(), nullptr);
        Step(3);
        // A test advert earns nothing.
        EXPECT_EQ(heard, (std::vector<std::string>{"opened", "impression", "paid 0"}));
        EXPECT_TRUE(ad->IsShowing());
        EXPECT_EQ(TextAt(*ads.CoveringScreen(), "Card/Headline"), "Coastline Tyres");
        // Its close button has the focus, for keys and controllers.
        ASSERT_NE(events->Selected(), nullptr);
        // This is the fixture's UI event system, not the advert's own set of callbacks.
        EXPECT_EQ(events->Selected()->Name(), "Close");
        if (byBack) {
            // A key press is picked up by the next frame, hence the step after it.
            drive().Tap(engine::KeyCode::Escape);
            Step();
        } else {
            EXPECT_TRUE(ui().Click("AdvertInterstitial/Card/Close"));
        }
        EXPECT_EQ(heard.back(), "closed");
        EXPECT_FALSE(ad->IsShowing());
        // The network lets go of the screen on closing, but the object itself is only checked as
        // gone one frame later.
        EXPECT_EQ(ads.CoveringScreen(), nullptr);
        Step();
        EXPECT_EQ(engine.Find("AdvertInterstitial"), nullptr);

        // Shown once only.
        EXPECT_FALSE(ad->CanShow());
        std::string failure;
        // Showing a used advert is reported through this callback, so it is set before the second
        // Show.
        ad->events.failedToShow = [&](const AdError& e) { failure = e.message; };
        ad->Show();
        Step();
        EXPECT_EQ(failure, "The advert has been shown already");
    }
    ExpectNoErrors();
}

TEST_F(LocalAdvertisingTest, WhatCannotBeDrawnFailsToShowInsteadOfLeavingTheGameCovered) {
    engine::LocalAdvertisingSettings settings = Adverts();
    // The template is needed only for showing, so the load below still succeeds. A screen without
    // a close button could not be dismissed by pointer, and so it is refused.
    settings.interstitialTemplate = "templates/services/Banner"; // no close button
    LocalAdvertising ads(engine, settings, kSeed);
    Start(ads);
    std::unique_ptr<InterstitialAd> ad = LoadOne(ads);
    ASSERT_NE(ad, nullptr);
    std::string failure;
    ad->events.failedToShow = [&](const AdError& e) { failure = e.message; };
    ad->Show();
    Step();
    EXPECT_EQ(failure, "The advert cannot be drawn");
    EXPECT_EQ(ads.CoveringScreen(), nullptr);
    // The problem is logged once as well as being passed to the callback.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(LocalAdvertisingTest, TheInspectorListsTheUnitsAndTheFailuresUntilClosed) {
    // A chance of 1 makes the banner's load fail, which gives the inspector a failure to list.
    LocalAdvertising ads(engine, Adverts(1.0f), kSeed);
    Start(ads);
    auto banner = ads.CreateBanner("banner-unit", {1280, 60}, engine::BannerEdge::Top);
    std::string failure;
    banner->failedToLoad = [&](const AdError& e) { failure = e.message; };
    banner->Load({});
    StepUntil([&] { return !failure.empty(); });
    std::optional<std::string> closed;
    // Closing without an error stores an empty string, while an unset value means still open.
    ads.OpenInspector([&](const AdError* e) { closed = e ? e->message : ""; });
    ASSERT_NE(ads.CoveringScreen(), nullptr);
    const std::string body = TextAt(*ads.CoveringScreen(), "Card/Body");
    EXPECT_NE(body.find("Network: started. Test adverts: yes. Loads asked for: 1."),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("banner banner-unit: empty, hidden"), std::string::npos) << body;
    EXPECT_NE(body.find("Failed: banner banner-unit: " + failure), std::string::npos) << body;
    // One full-screen screen at a time.
    std::optional<std::string> second;
    ads.OpenInspector([&](const AdError* e) { second = e ? e->message : ""; });
    // The refusal arrives through the callback and leaves the first inspector open, which is why
    // its close button can still be clicked.
    Step();
    EXPECT_EQ(second, "Another full-screen screen is open");
    EXPECT_TRUE(ui().Click("AdvertInterstitial/Card/Close"));
    EXPECT_EQ(closed, "");
    EXPECT_EQ(ads.CoveringScreen(), nullptr);
}

// Handles and requests that go away take their callbacks with them.
TEST_F(LocalAdvertisingTest, ABannerDestroyedWhileLoadingHearsNothingMore) {
    // Held by pointer so that the test can destroy the network before its answers are due.
    auto ads = std::make_unique<LocalAdvertising>(engine, Adverts(), kSeed);
    Start(*ads);
    auto banner = ads->CreateBanner("b", {1280, 60}, engine::BannerEdge::Top);
    banner->loaded = [] { ADD_FAILURE() << "a destroyed banner heard of its load"; };
    banner->Load({});
    // No frame has run since Load, so the request is still pending when its handle goes.
    banner.reset();
    bool answered = false;
    ads->LoadInterstitial(
        "unit", {}, [&](std::unique_ptr<InterstitialAd>, const AdError*) { answered = true; });
    ads.reset(); // the network goes before the answer is due
    // Gives any request left behind time to fire; its callback would set the flag or record a
    // failure.
    Step(120);
    EXPECT_FALSE(answered);
}

} // namespace
