// Interface scripts: what the parser accepts and refuses (with the line), and a run over a
// small interface that passes, fails on the step at fault, and waits with a time limit.

#include "engine/ui/text.hpp"
#include "engine/ui/ui_script.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanefire::test {
namespace {

using Kind = engine::UiScriptStep::Kind;

// Feeds script text to the parser, then runs whole scripts against a small menu with two states. A
// parsed script is a list of steps, each with its kind, operands, trimmed source and line; a
// runner takes the list over and is asked before each frame whether it is still running. Failures
// come back as text that opens with the line and the step, and the table tests match that text
// from its beginning. The menu belongs to the fixture, so scripts run one after another in a test
// see what earlier ones changed.
TEST(UiScriptParse, EveryStep) {
    engine::UiScript script;
    std::string error;
    ASSERT_TRUE(engine::ParseUiScript("# a comment\n"
                                      "\n"
                                      "  click text:Quick race  \n"
                                      "tap Menu/Play\n"
                                      "press Escape\n"
                                      "press a\n"
                                      "button B\n"
                                      "wait 0.5\n"
                                      "wait-for text:Garage\n"
                                      "wait-for 3 text:2 players\n"
                                      "expect text:Best: 0\n"
                                      "expect-not Menu/Popup\n"
                                      "expect-pref INPUT_MODE 1\n"
                                      "screenshot shots/garage.png",
                                      script, error))
        << error;
    // Fourteen lines make twelve steps: the comment and the blank line give none, and the last
    // line counts without a newline at its end.
    ASSERT_EQ(script.steps.size(), 12u);
    const auto& s = script.steps;
    EXPECT_EQ(s[0].kind, Kind::Click);
    EXPECT_EQ(s[0].target, "text:Quick race");
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[0].source, "click text:Quick race");
    EXPECT_EQ(s[1].kind, Kind::Tap);
    EXPECT_EQ(s[2].key, engine::KeyCode::Escape);
    EXPECT_EQ(s[3].key, engine::KeyCode::A);
    EXPECT_EQ(s[4].button, engine::ControllerButton::East);
    EXPECT_DOUBLE_EQ(s[5].seconds, 0.5);
    // Without a leading number wait-for takes the default limit. In the next step 3 is read as the
    // limit, while the 2 after `text:` stays part of the target.
    EXPECT_DOUBLE_EQ(s[6].seconds, engine::UiScriptRunner::kDefaultTimeout);
    EXPECT_DOUBLE_EQ(s[7].seconds, 3.0);
    EXPECT_EQ(s[7].target, "text:2 players");
    EXPECT_EQ(s[8].target, "text:Best: 0");
    EXPECT_EQ(s[9].kind, Kind::ExpectNot);
    EXPECT_EQ(s[10].prefKey, "INPUT_MODE");
    EXPECT_EQ(s[10].value, "1");
    EXPECT_EQ(s[11].file, "shots/garage.png");
}

TEST(UiScriptParse, RefusalsNameTheLine) {
    // Each pair is a bad line and the start of its refusal. -1 and 5000 are numbers but outside
    // the range that wait takes, and get the same message as a word.
    const std::pair<const char*, const char*> cases[] = {
        {"jump text:Play", "line 2: `jump text:Play`: no such step"},
        {"click", "line 2: `click`: name an object path"},
        {"click text:", "line 2: `click text:`: name an object path"},
        {"press Hyper", "line 2: `press Hyper`: name one key"},
        {"press A B", "line 2: `press A B`: name one key"},
        {"button Z", "line 2: `button Z`: name one controller button"},
        {"wait soon", "line 2: `wait soon`: the seconds must be a number"},
        {"wait -1", "line 2: `wait -1`: the seconds must be a number"},
        {"wait 5000", "line 2: `wait 5000`: the seconds must be a number"},
        {"wait 1 2", "line 2: `wait 1 2`: the seconds must be a number"},
        {"wait-for 9x text:A", "line 2: `wait-for 9x text:A`: the time limit"},
        {"wait-for 5", "line 2: `wait-for 5`: name an object path"},
        {"expect-pref INPUT_MODE", "line 2: `expect-pref INPUT_MODE`: write the key, then"},
        {"screenshot", "line 2: `screenshot`: name the picture's file"},
        {"expect-number Menu/Coins", "line 2: `expect-number Menu/Coins`: write the target, then"},
        {"expect-number Menu/Coins ~ 3", "line 2: `expect-number Menu/Coins ~ 3`: write the"},
        {"expect-number = 3", "line 2: `expect-number = 3`: write the target, then"},
        {"expect-number Menu/Coins = many", "line 2: `expect-number Menu/Coins = many`: compare"},
        {"expect-number Menu/Coins > pref:", "line 2: `expect-number Menu/Coins > pref:`: compare"},
        {"autopilot", "line 2: `autopilot`: write autopilot on or autopilot off"},
        {"autopilot on now", "line 2: `autopilot on now`: write autopilot on or"},
    };
    for (const auto& [line, message] : cases) {
        engine::UiScript script;
        std::string error;
        EXPECT_FALSE(
            engine::ParseUiScript(std::string("wait 1\n") + line + "\nwait 1", script, error))
            << line;
        // rfind with position 0 can match only at the start, which makes this a starts-with test;
        // the rest of the message is left unchecked.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

// A canvas with a button labelled "Play" that hides itself and shows "Done" when clicked.
class UiScriptRun : public UiInteractionTest {
protected:
    engine::SceneObject* done = nullptr;

    UiScriptRun() {
        canvas->SetName("Menu");
        engine::SceneObject& play = MakeRect("Play", {100, 100, 300, 100});
        play.AddComponent<engine::Image>();
        auto& button = play.AddComponent<engine::Button>();
        engine::SceneObject& label = Make("Label", &play);
        auto& labelRect = label.AddComponent<engine::RectTransform>();
        labelRect.SetAnchors({0, 0}, {1, 1});
        auto& text = label.AddComponent<engine::Text>();
        text.text = "Play";
        // Keeps the label out of pointer hits, so a press there finds the button's own image.
        text.raycastTarget = false;
        done = &MakeRect("Done", {100, 300, 300, 100});
        done->AddComponent<engine::Text>().text = "Done";
        done->SetActive(false);
        // play is a reference, so the capture refers to the scene object and not to a local of
        // this constructor; the listener can run long after the constructor returns.
        button.onClick.AddListener([this, &play] {
            play.SetActive(false);
            done->SetActive(true);
        });
        Step();
    }

    /// Runs `source` to its end (at most `frames` frames); the runner's status.
    engine::UiScriptRunner::Status Run(const char* source, std::string& failure, int frames = 2000,
                                       engine::UiScriptHost host = {}) {
        engine::UiScript script;
        std::string error;
        // EXPECT rather than ASSERT, as GoogleTest's fatal checks can be used only in functions
        // that return void.
        EXPECT_TRUE(engine::ParseUiScript(source, script, error)) << error;
        engine::UiScriptRunner runner(engine, std::move(script), std::move(host));
        // The runner acts before a frame, and the frame then carries out what it asked for. The
        // loop stops as soon as the status is no longer Running, so `frames` matters only to
        // scripts that do not finish.
        for (int i = 0; i < frames; ++i) {
            if (runner.BeforeFrame() != engine::UiScriptRunner::Status::Running)
                break;
            Step();
        }
        // Turns a step still waiting when the frames run out into a failure; a script that has
        // already passed keeps its status.
        runner.RunEnded();
        failure = runner.Failure();
        return runner.CurrentStatus();
    }
};

TEST_F(UiScriptRun, ClickByTextThenExpect) {
    std::string failure;
    // An inactive object counts as absent, by text and by path alike: Done is not found before the
    // click, nor Menu/Play after it.
    EXPECT_EQ(Run("expect text:Play\n"
                  "expect-not text:Done\n"
                  "click text:Play\n"
                  "expect text:Done\n"
                  "expect-not Menu/Play\n"
                  "wait 0.5\n",
                  failure),
              engine::UiScriptRunner::Status::Passed)
        << failure;
}

TEST_F(UiScriptRun, ClickByPathAndPrefs) {
    prefs.SetInt("INPUT_MODE", 1);
    prefs.SetString("name", "two words");
    std::string failure;
    // The stored integer 1 matches the text 1, and the stored string with a space matches the
    // whole rest of its line.
    EXPECT_EQ(Run("click Menu/Play\nwait-for text:Done\nexpect-pref INPUT_MODE 1\n"
                  "expect-pref name two words\n",
                  failure),
              engine::UiScriptRunner::Status::Passed)
        << failure;
}

TEST_F(UiScriptRun, TheFailingStepIsNamed) {
    struct Case {
        const char* script;
        const char* failure;
    };
    // None of these scripts gets as far as clicking Play, so the cases share one untouched menu
    // and their order does not matter.
    const Case cases[] = {
        {"expect text:Play\n# nothing shows it\nexpect text:Garage\n",
         "line 3: `expect text:Garage`: nothing shows the text \"Garage\""},
        {"click text:Done\n", "line 1: `click text:Done`: nothing shows the text \"Done\""},
        {"click Menu/Nowhere\n",
         "line 1: `click Menu/Nowhere`: no active object at \"Menu/Nowhere\""},
        {"expect-not text:Play\n", "line 1: `expect-not text:Play`: it shows"},
        {"wait-for 1 text:Garage\n",
         "line 1: `wait-for 1 text:Garage`: still not there after 1 s: nothing shows the text"},
        {"expect-pref INPUT_MODE 1\n", "line 1: `expect-pref INPUT_MODE 1`: the store holds no"},
        {"wait 100\n", "line 1: `wait 100`: the run ended before this step was done"},
    };
    for (const Case& c : cases) {
        std::string failure;
        // 300 frames are enough for the one-second wait-for to run out but not for wait 100, whose
        // failure comes from the run ending.
        EXPECT_EQ(Run(c.script, failure, 300), engine::UiScriptRunner::Status::Failed) << c.script;
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
    }
}

TEST_F(UiScriptRun, ACoveredButtonCannotBeClicked) {
    // Comes after Play in the canvas, so it lies on top and takes the pointer.
    MakeRect("Cover", {0, 0, 1280, 720}).AddComponent<engine::Image>();
    Step();
    std::string failure;
    EXPECT_EQ(Run("click text:Play\n", failure), engine::UiScriptRunner::Status::Failed);
    EXPECT_NE(failure.find("is covered by something else"), std::string::npos) << failure;
    // The listener would have activated Done, so this shows that the click did not reach the
    // button underneath.
    EXPECT_FALSE(done->ActiveSelf());
}

// Numbers on the screen against numbers and stored values: a wallet label showing
// "Wallet 12,340".
TEST_F(UiScriptRun, NumbersShownCompareWithNumbersAndTheStore) {
    engine::SceneObject& wallet = MakeRect("Wallet", {100, 500, 400, 60});
    wallet.AddComponent<engine::Text>().text = "Wallet 12,340";
    prefs.SetInt("coins", 12340);
    prefs.SetString("name", "Ann");
    Step();
    struct Case {
        const char* script;
        const char* failure; // empty: passes
    };
    // 12,340 is read as 12340: the comma is dropped, not taken as the end of the number. Comparing
    // with 1234 checks that a matching beginning is not enough. In the second case the target
    // itself holds a space and digits, so just `>` and 1000 belong to the comparison.
    const Case cases[] = {
        {"expect-number Menu/Wallet = 12340\n", ""},
        {"expect-number text:Wallet 12,340 > 1000\n", ""},
        {"expect-number Menu/Wallet < 20000\n", ""},
        {"expect-number Menu/Wallet = pref:coins\n", ""},
        {"expect-number Menu/Wallet > 20000\n",
         "line 1: `expect-number Menu/Wallet > 20000`: it shows 12340, not above 20000"},
        {"expect-number Menu/Wallet = 1234\n",
         "line 1: `expect-number Menu/Wallet = 1234`: it shows 12340, not 1234"},
        {"expect-number Menu/Wallet = pref:name\n",
         "line 1: `expect-number Menu/Wallet = pref:name`: the store holds no whole number "
         "under \"name\""},
        {"expect-number Menu/Play/Label = 1\n",
         "line 1: `expect-number Menu/Play/Label = 1`: it shows no number (\"Play\")"},
        {"expect-number Menu/Done = 1\n", "line 1: `expect-number Menu/Done = 1`: no active"},
    };
    for (const Case& c : cases) {
        std::string failure;
        const auto status = Run(c.script, failure, 30);
        if (*c.failure == '\0') {
            EXPECT_EQ(status, engine::UiScriptRunner::Status::Passed) << c.script << failure;
        } else {
            EXPECT_EQ(status, engine::UiScriptRunner::Status::Failed) << c.script;
            EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        }
    }
}

TEST_F(UiScriptRun, AutopilotStepsAskTheHost) {
    std::vector<bool> asked;
    engine::UiScriptHost host;
    host.setAutopilot = [&asked](bool on, std::string& why) {
        asked.push_back(on);
        why = "no race here";
        // The size is taken after the push: 1 and 2 are below 3 and accepted, and the third
        // request is refused. The reason is filled in each time but shows up only on the refusal.
        return asked.size() < 3;
    };
    std::string failure;
    EXPECT_EQ(Run("autopilot on\nautopilot off\nautopilot on\nwait 1\n", failure, 300, host),
              engine::UiScriptRunner::Status::Failed);
    // Run receives a copy of the host, but the callback holds `asked` by reference, so requests
    // made through the copy are recorded here.
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(failure, "line 3: `autopilot on`: no race here");
    // A run that lends no driver fails the step.
    EXPECT_EQ(Run("autopilot on\n", failure, 30), engine::UiScriptRunner::Status::Failed);
    EXPECT_EQ(failure.rfind("line 1: `autopilot on`: this run has no driver", 0), 0u) << failure;
}

} // namespace
} // namespace lanefire::test
