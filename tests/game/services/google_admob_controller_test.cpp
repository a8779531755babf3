// The advert controller on a scripted network: its start and its states, the banner's
// retries (spaced out, then given up until the foreground), the interstitial's show, reload
// and the pause and silence of the game behind it, and the one-controller rule.

#include "engine/core/float_text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/time_manager.hpp"
#include "game/services/google_admob_controller.hpp"
#include "game/services/service_settings.hpp"
#include "tests/game/services/scripted_adverts.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using game::GoogleAdMobController;
using lanefire::test::ScriptedAdverts;

class GoogleAdMobControllerTest : public lanefire::test::EngineTest {
protected:
    // Declared in the derived fixture, so it dies before the base does; the destructor unregisters
    // it for that reason.
    ScriptedAdverts adverts;
    game::TimeManager* time = nullptr;
    game::SoundManager* sound = nullptr;

    GoogleAdMobControllerTest() {
        game::ServiceSettings::SetInstance(nullptr);
        engine.SetService<engine::AdvertisingPlatform>(&adverts);
        time = &Make("TimeManager").AddComponent<game::TimeManager>();
        sound = &Make("SoundManager").AddComponent<game::SoundManager>();
    }
    // The controller outlives a scene change, so replacing the scenes does not remove it and it is
    // destroyed by hand. The Step completes the destruction while the scripted network is still
    // registered and alive. Leaving it out would let one test's controller count as the first one
    // in the next.
    ~GoogleAdMobControllerTest() override {
        engine.ReplaceScenes("Empty");
        if (GoogleAdMobController* c = GoogleAdMobController::Instance())
            engine.Destroy(c->Object());
        Step();
        engine.SetService<engine::AdvertisingPlatform>(nullptr);
    }

    GoogleAdMobController& MakeController() {
        auto& c = Make("Adverts").AddComponent<GoogleAdMobController>();
        // After this Step the controller has asked the network to start and the request waits in
        // the script. Nothing more happens until the test calls AnswerStart.
        Step();
        return c;
    }
    // A controller whose network has started, with its banner shown and an interstitial
    // loaded.
    GoogleAdMobController& Ready() {
        GoogleAdMobController& c = MakeController();
        adverts.AnswerStart(true);
        adverts.AnswerBanner(true);
        adverts.AnswerInterstitial(true);
        log.Clear();
        return c;
    }
    // Converts seconds to steps at 60 a second. Adding 0.5 before the cast rounds to the nearest
    // step, because a product such as 4.9 * 60 may land just under 294 and be cut to 293.
    void Seconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }
    std::size_t Said(std::string_view fragment) const {
        return log.Count(engine::LogLevel::Info, fragment);
    }
};

TEST_F(GoogleAdMobControllerTest, StartsTheNetworkThenShowsABannerAndLoadsAnInterstitial) {
    // The flag is static and keeps its value from one test to the next, so it is emptied here. It
    // has three states: empty before a start or after a failed one, false while the start is under
    // way, and true once it has succeeded.
    GoogleAdMobController::_isInitialized.reset();
    GoogleAdMobController& c = MakeController();
    EXPECT_EQ(GoogleAdMobController::_isInitialized, false);
    EXPECT_EQ(adverts.settings.testDeviceIds,
              (std::vector<std::string>{"SIMULATOR", "lanefire-test-device"}));
    // No banner may be made until the network has answered.
    EXPECT_EQ(adverts.bannersMade, 0);
    adverts.AnswerStart(true);
    EXPECT_EQ(GoogleAdMobController::_isInitialized, true);
    EXPECT_EQ(adverts.bannerLoads, 1);
    EXPECT_EQ(adverts.interstitialLoads.size(), 1u);
    adverts.AnswerBanner(true);
    EXPECT_TRUE(c.bannerAdLoaded);
    EXPECT_TRUE(adverts.banner->IsVisible());
    adverts.AnswerInterstitial(true);
    ASSERT_NE(c.interstitialAd, nullptr);
    // The exact order matters: the interstitial is requested straight after the banner, without
    // waiting for the banner's answer.
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{
                               "Google Mobile Ads Initializing.",
                               "Google Mobile Ads initialization complete.",
                               "Banner view created.",
                               "Loading banner ad.",
                               "Loading interstitial ad.",
                               "Banner ad loaded successfully.",
                               "Showing banner view.",
                               "Interstitial ad loaded successfully.",
                           }));
    ExpectNoErrors();
}

TEST_F(GoogleAdMobControllerTest, AFailedStartIsTriedAgainAFewTimesThenAtTheForeground) {
    GoogleAdMobController& c = MakeController();
    adverts.AnswerStart(false);
    // A failure returns the flag to empty rather than to false, which would mean a start is still
    // under way.
    EXPECT_FALSE(GoogleAdMobController::_isInitialized.has_value());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Google Mobile Ads initialization failed."});
    EXPECT_EQ(Said("Retrying Google Mobile Ads initialization in 5 seconds..."), 1u);
    // 4.9 seconds is 294 steps, just short of the 5 second wait. The further 0.2 brings the total
    // to 5.1, by which time the second start has been requested and can be answered.
    Seconds(4.9);
    EXPECT_TRUE(adverts.starts.empty());
    Seconds(0.2);
    adverts.AnswerStart(false);
    EXPECT_EQ(Said("in 10 seconds..."), 1u);
    Seconds(10.1);
    // The third failure ends the series: waits of 5 and 10 seconds came after the first two, and
    // none follows this one.
    adverts.AnswerStart(false);
    EXPECT_EQ(Said("initialization failed 3 times"), 1u);
    Seconds(300);
    EXPECT_TRUE(adverts.starts.empty()) << "it kept knocking on a dead network";
    EXPECT_EQ(adverts.bannersMade, 0);

    // Going to the background and back asks for a start at once, with no Step in between. Its
    // success leads to the first banner load, as an ordinary start would.
    engine.NotifyAppPause(true);
    engine.NotifyAppPause(false);
    adverts.AnswerStart(true);
    EXPECT_EQ(GoogleAdMobController::_isInitialized, true);
    EXPECT_EQ(adverts.bannerLoads, 1);
    (void)c;
}

// Each failure in a row waits twice as long as the last, up to the cap; past the limit it
// stops, until the game comes back from the background. A success starts the series over.
TEST_F(GoogleAdMobControllerTest, BannerRetriesSpreadOutAndStopAfterTheLimit) {
    GoogleAdMobController& c = MakeController();
    adverts.AnswerStart(true);
    // The wait doubles from 5 to 80, and the sixth stays at 80 instead of growing to 160.
    const float waits[] = {5, 10, 20, 40, 80, 80};
    // Counts how often each wait has been announced. The 80 second line comes twice, so the
    // expected count for it is 1 on the fifth pass and 2 on the sixth.
    std::map<float, std::size_t> said;
    for (const float wait : waits) {
        SCOPED_TRACE(wait);
        const int loads = adverts.bannerLoads;
        adverts.AnswerBanner(false);
        EXPECT_FALSE(c.bannerAdLoaded);
        EXPECT_EQ(
            Said("Retrying banner ad load in " + engine::ShortestFloatText(wait) + " seconds..."),
            ++said[wait]);
        // Checks both sides of the deadline. For a wait of 20, nothing has loaded at 19.9 seconds,
        // and exactly one more load exists at 20.1. That load is the one the next pass fails.
        Seconds(wait - 0.1);
        EXPECT_EQ(adverts.bannerLoads, loads);
        Seconds(0.2);
        EXPECT_EQ(adverts.bannerLoads, loads + 1);
    }
    // The six passes failed six loads, the last of which led to one more retry. This is the
    // seventh failure in a row, and it schedules nothing.
    adverts.AnswerBanner(false);
    EXPECT_EQ(Said("Banner ad failed 7 times in a row"), 1u);
    const int loads = adverts.bannerLoads;
    Seconds(600);
    EXPECT_EQ(adverts.bannerLoads, loads);
    EXPECT_EQ(Said("Banner ad failed to load: Network error: the request timed out"), 7u);
    ExpectNoErrors(); // banner failures are warnings: the log's information level

    engine.NotifyAppPause(true);
    engine.NotifyAppPause(false);
    // The load is requested during the notification itself, without waiting for a Step.
    EXPECT_EQ(adverts.bannerLoads, loads + 1);
    adverts.AnswerBanner(true);
    EXPECT_EQ(c.BannerFailuresInARow(), 0);
    EXPECT_TRUE(adverts.banner->IsVisible());
    // All the retries reuse the same banner view; a new one for each attempt would raise this
    // count.
    EXPECT_EQ(adverts.bannersMade, 1);
}

TEST_F(GoogleAdMobControllerTest, AnInterstitialPausesAndSilencesTheGameUntilItCloses) {
    GoogleAdMobController& c = Ready();
    c.ShowInterstitialAd();
    ASSERT_NE(adverts.shown, nullptr);
    EXPECT_EQ(Said("Showing interstitial ad."), 1u);
    EXPECT_TRUE(time->MasterSource().IsPaused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f);
    EXPECT_TRUE(sound->PausedForAdvert());
    EXPECT_TRUE(c.IsCoveringGame());

    // It stays on the screen as long as the player looks at it: nothing takes it away.
    Seconds(10);
    ASSERT_NE(adverts.shown, nullptr);
    EXPECT_TRUE(adverts.shown->IsShowing());
    // The next advert is not requested while this one is still on the screen.
    EXPECT_TRUE(adverts.interstitialLoads.empty());

    adverts.shown->Close();
    // No Step comes before these checks: the pause and the silence are lifted within the Close
    // call.
    EXPECT_FALSE(time->MasterSource().IsPaused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(sound->PausedForAdvert());
    // The closed one goes and the next one loads.
    EXPECT_EQ(adverts.interstitialsAlive, 0);
    EXPECT_EQ(adverts.interstitialLoads.size(), 1u);
    ExpectNoErrors();
}

// The pause counts with the game's own: a game paused before the advert is still paused
// after it.
TEST_F(GoogleAdMobControllerTest, ThePauseOfAnAdvertAddsToTheGamesOwn) {
    GoogleAdMobController& c = Ready();
    time->MasterSource().Pause(); // the pause panel
    c.ShowInterstitialAd();
    // The pauses are counted. The panel makes one and the advert two; closing the advert goes back
    // to one, so the game stays paused. The Resume below brings the count to zero and time runs
    // again.
    adverts.shown->Close();
    EXPECT_TRUE(time->MasterSource().IsPaused());
    time->MasterSource().Resume();
    EXPECT_FALSE(time->MasterSource().IsPaused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
}

TEST_F(GoogleAdMobControllerTest, AnAdvertThatFailsToShowGivesTheGameBack) {
    GoogleAdMobController& c = Ready();
    // The advert is loaded and ready, but the network refuses to draw it. No close will follow, so
    // the failure itself has to undo the pause and the silence.
    adverts.refuseToShow = true;
    c.ShowInterstitialAd();
    EXPECT_FALSE(c.IsCoveringGame());
    EXPECT_FALSE(time->MasterSource().IsPaused());
    EXPECT_FALSE(sound->PausedForAdvert());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Interstitial ad failed to show: The advert cannot be drawn"});
    // The refused advert is not kept for another try; a new one is requested in its place.
    EXPECT_EQ(adverts.interstitialLoads.size(), 1u);
}

TEST_F(GoogleAdMobControllerTest, AShowWithNoAdvertLoadsOneThreeSecondsLaterOnce) {
    GoogleAdMobController& c = MakeController();
    adverts.AnswerStart(true);
    // The failed load alone starts no reload; the first request to show an advert is what
    // schedules one.
    adverts.AnswerInterstitial(false);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Interstitial ad failed to load: No fill: no advert to show for "
                                "this request"});
    // Asked three times (a player tapping through levels): one reload, not three.
    for (int ask = 0; ask < 3; ++ask) {
        c.ShowInterstitialAd();
        Step();
    }
    EXPECT_EQ(Said("Interstitial ad not ready. Attempting reload..."), 3u);
    EXPECT_FALSE(time->MasterSource().IsPaused());
    // The three asks took 3 steps, or 0.05 seconds, so about 2.85 seconds have passed since the
    // first and the reload is not yet due. The next 0.3 passes the three second mark for all three
    // asks, so separate timers would have left three loads here instead of one.
    Seconds(2.8);
    EXPECT_TRUE(adverts.interstitialLoads.empty());
    Seconds(0.3);
    EXPECT_EQ(adverts.interstitialLoads.size(), 1u);
    adverts.AnswerInterstitial(true);
    c.ShowInterstitialAd();
    EXPECT_NE(adverts.shown, nullptr);
}

// Two loads in flight (a reload asked for while one is on its way): whichever answers
// first, only the advert of the latest request is kept; the other is let go.
TEST_F(GoogleAdMobControllerTest, OnlyTheLatestRequestsAdvertIsKept) {
    for (const bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "the older answers first" : "the newer answers first");
        GoogleAdMobController& c = MakeController();
        adverts.AnswerStart(true);
        // The successful start has already requested one interstitial, so this makes a second
        // while the first is unanswered.
        c.LoadInterstitialAd();
        ASSERT_EQ(adverts.interstitialLoads.size(), 2u);
        // The flag picks which waiting load is answered. When the older goes first, newest is
        // false, and the second call then answers the one that remains.
        adverts.AnswerInterstitial(true, /*newest=*/!olderFirst);
        adverts.AnswerInterstitial(true, /*newest=*/!olderFirst);
        EXPECT_EQ(adverts.interstitialsAlive, 1);
        ASSERT_NE(c.interstitialAd, nullptr);
        // Destroying the controller must also release the advert it kept. It also clears the way
        // for the next pass, where a new controller would otherwise find this one in place and
        // remove itself.
        engine.Destroy(c.Object());
        Step();
        EXPECT_EQ(adverts.interstitialsAlive, 0);
    }
}

TEST_F(GoogleAdMobControllerTest, ASecondControllerRemovesItselfAndTheFirstKeepsItsBanner) {
    GoogleAdMobController& first = Ready();
    // The first controller has to survive the change of scene, as it does when a new scene brings
    // a controller of its own.
    engine.ReplaceScenes("Stunt 1");
    Step();
    EXPECT_EQ(GoogleAdMobController::Instance(), &first);
    auto& second = Make("Adverts").AddComponent<GoogleAdMobController>();
    // The second controller is about to be destroyed, which would leave the plain reference
    // dangling. The Ref reads as null once its object is gone, so it can be checked safely after
    // the Steps.
    const engine::Ref<GoogleAdMobController> secondRef(&second);
    Step(2);
    EXPECT_EQ(secondRef.Get(), nullptr);
    EXPECT_EQ(GoogleAdMobController::Instance(), &first);
    EXPECT_EQ(adverts.bannersMade, 1);
    EXPECT_TRUE(adverts.banner->IsVisible());
    // The duplicate must leave without asking the network to start again.
    EXPECT_TRUE(adverts.starts.empty());
}

TEST_F(GoogleAdMobControllerTest, TheInspectorPausesTheGameWhileItIsOpen) {
    GoogleAdMobController& c = Ready();
    bool pausedWhileOpen = false;
    // The scripted inspector opens and closes within the OpenAdInspector call, so the pause is
    // over by the time that call returns. The hook samples the pause while the inspector is open.
    adverts.inspectorOpened = [&] { pausedWhileOpen = time->MasterSource().IsPaused(); };
    c.OpenAdInspector();
    EXPECT_TRUE(pausedWhileOpen);
    EXPECT_FALSE(time->MasterSource().IsPaused());
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Opening ad Inspector.",
                                                     "Ad Inspector opened successfully."}));
}

TEST_F(GoogleAdMobControllerTest, WithoutANetworkAdvertsAreOffAndNothingHappens) {
    // Takes away the network the fixture registered, before the controller is made, so the
    // controller finds none from its first Step.
    engine.SetService<engine::AdvertisingPlatform>(nullptr);
    GoogleAdMobController& c = MakeController();
    c.ShowInterstitialAd();
    c.OpenAdInspector();
    Seconds(10);
    // Neither the show, the inspector nor ten seconds of steps adds a line, so no retry is running
    // either.
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"Adverts are off for this run."});
    EXPECT_FALSE(time->MasterSource().IsPaused());
    ExpectNoErrors();
}

} // namespace
