// The date gate: an interstitial is asked for only once the local date is past the target,
// and an owed advert ("MyAd") is paid once, wherever it was owed.

#include "engine/core/calendar.hpp"
#include "game/services/date_check.hpp"
#include "game/services/google_admob_controller.hpp"
#include "tests/game/services/scripted_adverts.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::LocalDateTime;
using game::dateCheck;

class DateCheckTest : public lanefire::test::EngineTest {
protected:
    // These doubles are members of the derived fixture, so they are destroyed before the base
    // fixture is. The destructor has to unregister them first, or the engine would be left with
    // pointers to dead objects.
    lanefire::test::ScriptedAdverts adverts;
    engine::FixedCalendar calendar;
    game::GoogleAdMobController* controller = nullptr;

    // Both services are registered before the controller exists, and the Step lets it ask for its
    // start. The answers then follow the order of the requests: a successful start leads to the
    // banner and interstitial loads, which are answered next. Each test therefore begins with an
    // interstitial ready and an empty log.
    DateCheckTest() {
        engine.SetService<engine::AdvertisingPlatform>(&adverts);
        engine.SetService<engine::Calendar>(&calendar);
        controller = &Make("Adverts").AddComponent<game::GoogleAdMobController>();
        Step();
        adverts.AnswerStart(true);
        adverts.AnswerBanner(true);
        adverts.AnswerInterstitial(true);
        log.Clear();
    }
    // The controller goes first, with a Step to carry the destruction out, while the scripted
    // network is still registered.
    ~DateCheckTest() override {
        engine.Destroy(controller->Object());
        Step();
        engine.SetService<engine::Calendar>(nullptr);
        engine.SetService<engine::AdvertisingPlatform>(nullptr);
    }
    dateCheck& MakeGate() { return Make("DateCheck").AddComponent<dateCheck>(); }
};

struct Day {
    LocalDateTime now;
    bool shows;
};

TEST_F(DateCheckTest, OnlyAfterTheTargetDateIsAnInterstitialShown) {
    dateCheck& gate = MakeGate();
    EXPECT_EQ(dateCheck::instance(), &gate);
    // The cases close in on a target of 2025-09-30 00:00:00. One second before it and the exact
    // moment show nothing; one second after it shows an advert.
    const Day days[] = {
        {{2024, 12, 31, 23, 0, 0}, false}, {{2025, 9, 29, 23, 59, 59}, false},
        {{2025, 9, 30, 0, 0, 0}, false}, // the target itself is not later than the target
        {{2025, 9, 30, 0, 0, 1}, true},    {{2026, 1, 1, 12, 0, 0}, true},
    };
    for (const Day& day : days) {
        SCOPED_TRACE(day.now.Text());
        log.Clear();
        calendar.Set(day.now);
        gate.CheckAndShowAd();
        if (day.shows) {
            EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Showing Interstitial Ad...",
                                                             "Showing interstitial ad."}));
            ASSERT_NE(adverts.shown, nullptr);
            // Closing uses the advert up and starts another load. Answering that load gives the
            // next day in the table an advert to show.
            adverts.shown->Close();
            adverts.AnswerInterstitial(true);
        } else {
            EXPECT_EQ(log.Infos(), std::vector<std::string>{
                                       "Ad not shown. Current date is less than Target Date."});
            EXPECT_EQ(adverts.shown, nullptr);
        }
    }
    ExpectNoErrors();
}

TEST_F(DateCheckTest, AnOwedAdvertIsPaidOnceAndDroppedWithoutAGate) {
    calendar.Set({2025, 10, 2, 18, 0, 0});
    dateCheck::ShowOwedAdvert(); // nothing owed
    EXPECT_EQ(adverts.shown, nullptr);

    dateCheck::OweAdvert();
    EXPECT_EQ(prefs.GetInt(dateCheck::kOwedAdvertKey), 1);
    MakeGate();
    dateCheck::ShowOwedAdvert();
    EXPECT_EQ(prefs.GetInt(dateCheck::kOwedAdvertKey), 0);
    ASSERT_NE(adverts.shown, nullptr);
    adverts.shown->Close();
    // A fresh advert is made ready, so the null below can only come from the cleared debt and not
    // from an empty stock.
    adverts.AnswerInterstitial(true);
    dateCheck::ShowOwedAdvert();
    EXPECT_EQ(adverts.shown, nullptr) << "one owed advert, shown twice";

    // A scene without a gate drops what it owed: the flag is cleared all the same.
    engine.ReplaceScenes("Stunt 2");
    Step();
    dateCheck::OweAdvert();
    dateCheck::ShowOwedAdvert();
    EXPECT_EQ(prefs.GetInt(dateCheck::kOwedAdvertKey), 0);
    EXPECT_EQ(adverts.shown, nullptr);
}

TEST_F(DateCheckTest, ABadTargetDateShowsNothingAndSaysSoOnce) {
    auto& object = Make("DateCheck", nullptr);
    // The object stays inactive while the text is set, so the gate first becomes active with the
    // unreadable date already in place.
    object.SetActive(false);
    dateCheck& gate = object.AddComponent<dateCheck>();
    gate.targetDate = "the thirtieth of September";
    object.SetActive(true);
    // This date is years past the target used above, so falling back to that target would show an
    // advert and fail the test.
    calendar.Set({2030, 1, 1, 0, 0, 0});
    gate.CheckAndShowAd();
    EXPECT_EQ(adverts.shown, nullptr);
    // One error covers both the activation and the check.
    EXPECT_EQ(log.Errors().size(), 1u);
}

} // namespace
