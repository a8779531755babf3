// Handlers wired in scene data: a widget calls a method by name on a target object, with
// a fixed argument or its own value, and a method nobody answers is reported.

#include "engine/scene/scene_loader.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lanefire::test::UiInteractionTest;

// What the menu's methods were called with, in order.
std::vector<std::string>* g_calls = nullptr;

class MenuProbe : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&MenuProbe::Open>("Open")
            .Message<&MenuProbe::Level>("Level")
            .Message<&MenuProbe::Say>("Say")
            .Message<&MenuProbe::Music>("Music")
            .Message<&MenuProbe::Volume>("Volume");
    }
    void Open() { g_calls->push_back("Open"); }
    void Level(int n) { g_calls->push_back("Level " + std::to_string(n)); }
    void Say(const std::string& s) { g_calls->push_back("Say " + s); }
    void Music(bool on) { g_calls->push_back(on ? "Music on" : "Music off"); }
    void Volume(float v) {
        g_calls->push_back("Volume " + std::to_string(static_cast<int>(v * 100)));
    }
};

class SceneCallsTest : public UiInteractionTest {
protected:
    SceneCallsTest() {
        g_calls = &calls;
        engine::ComponentRegistry::Register<MenuProbe>();
    }
    ~SceneCallsTest() override { g_calls = nullptr; }

    bool Load(const std::string& text) {
        return engine::LoadSceneText(engine, engine.ActiveScene(), text, "scenes/Menu.json",
                                     nullptr);
    }
    std::vector<std::string> calls;
};

// Widgets on a screen-space canvas; anchors put each 200 x 80 widget at a fixed spot.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Menu", "components": [{"type": "MenuProbe"}]},
  {"name": "Screen", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
   "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
      {"type": "Image"},
      {"type": "Button",
       "onClick": [{"target": {"ref": "Menu"}, "method": "Open"},
                   {"target": {"ref": "Menu"}, "method": "Level", "argument": "Int", "int": 3},
                   {"target": {"ref": "Menu"}, "method": "Say", "argument": "String",
                    "string": "go"}],
       "onPress": [{"target": {"ref": "Menu"}, "method": "Say", "argument": "String",
                    "string": "down"}],
       "onRelease": [{"target": {"ref": "Menu"}, "method": "Say", "argument": "String",
                      "string": "up"}]}
    ]},
    {"name": "Music", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [400, 100], "sizeDelta": [200, 80]},
      {"type": "Image"},
      {"type": "Toggle", "isOn": true,
       "onValueChanged": [{"target": {"ref": "Menu"}, "method": "Music", "argument": "Value"}]}
    ]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 300], "sizeDelta": [400, 40]},
      {"type": "Image"},
      {"type": "Slider",
       "onValueChanged": [{"target": {"ref": "Menu"}, "method": "Volume", "argument": "Value"}]}
    ]},
    {"name": "Broken", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [700, 100], "sizeDelta": [200, 80]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": {"ref": "Menu"}, "method": "Vanish"},
                                     {"target": {"ref": "Menu"}, "method": "Open"}]}
    ]}
  ]}
]})";

TEST_F(SceneCallsTest, WiredHandlersCallMethodsByName) {
    ASSERT_TRUE(Load(kMenu));
    ExpectNoErrors();
    Step();

    ASSERT_TRUE(ui().Click("Screen/Play"));
    EXPECT_EQ(calls, (std::vector<std::string>{"Say down", "Say up", "Open", "Level 3", "Say go"}));

    calls.clear();
    ASSERT_TRUE(ui().Click("Screen/Music"));
    ASSERT_TRUE(ui().Click("Screen/Music"));
    ui().PressAt({200, 320});
    ui().ReleaseAt({200, 320});
    EXPECT_EQ(calls, (std::vector<std::string>{"Music off", "Music on", "Volume 25"}));
    ExpectNoErrors();
}

TEST_F(SceneCallsTest, AMethodNobodyAnswersGivesOneErrorAndTheRestStillRun) {
    ASSERT_TRUE(Load(kMenu));
    Step();
    ASSERT_TRUE(ui().Click("Screen/Broken"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Vanish"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("Menu"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(calls, std::vector<std::string>{"Open"});
}

TEST_F(SceneCallsTest, ACallToADestroyedTargetIsReported) {
    ASSERT_TRUE(Load(kMenu));
    Step();
    engine.Destroy(*engine.Find("Menu"));
    ASSERT_TRUE(ui().Click("Screen/Broken"));
    EXPECT_EQ(log.Errors().size(), 2u); // one line per call
    EXPECT_TRUE(calls.empty());
}

TEST_F(SceneCallsTest, CopiedWidgetsCallIntoTheirOwnCopy) {
    // A row whose button calls the row itself: each copy of the row is its own target.
    auto& row = MakeRect("Row", {100, 100, 200, 80});
    row.AddComponent<MenuProbe>();
    auto& button = MakeButton("Button", {100, 100, 200, 80}, &row);
    engine::UiCall call;
    call.target = &row;
    call.method = "Say";
    call.argument = engine::UiCallArgument::String;
    call.stringValue = "row";
    button.onClick.calls.push_back(call);
    int codeCalls = 0;
    button.onClick.AddListener([&] { ++codeCalls; });

    auto& copy = engine.Copy(row, canvas);
    copy.SetName("Copy");
    auto* copied = copy.GetTransform().Find("Button")->FindComponent<engine::Button>();
    ASSERT_EQ(copied->onClick.calls.size(), 1u);
    EXPECT_EQ(copied->onClick.calls[0].target.Get(), &copy);
    // Code callbacks stay with the original.
    row.SetActive(false);
    ASSERT_TRUE(ui().Click("Canvas/Copy/Button"));
    EXPECT_EQ(calls, std::vector<std::string>{"Say row"});
    EXPECT_EQ(codeCalls, 0);
}

// Handlers that change the list while it runs (a one-shot callback removing itself and
// arming the next one) neither skip nor repeat anyone, and nothing moves under them.
TEST(UiCallListTest, HandlersMayAddAndRemoveHandlersWhileItRuns) {
    engine::UiCallList<int> list;
    std::vector<std::string> seen;
    int first = 0;
    first = list.AddListener([&](int v) {
        seen.push_back("first " + std::to_string(v));
        list.RemoveListener(first);
        for (int i = 0; i < 8; ++i) // enough to move a growing vector
            list.AddListener([&seen, i](int w) {
                if (i == 0)
                    seen.push_back("added " + std::to_string(w));
            });
    });
    list.AddListener([&](int v) { seen.push_back("second " + std::to_string(v)); });
    list.Invoke(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 1"}));
    EXPECT_EQ(list.Count(), 9u);
    seen.clear();
    list.Invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"second 2", "added 2"}));
    list.RemoveAllListeners();
    list.Invoke(3);
    EXPECT_EQ(list.Count(), 0u);
}

} // namespace
