// The window on SDL's offscreen driver (no display needed) and the event pump feeding
// input and the engine's application events; the web-address gate.

#include "engine/input/input.hpp"
#include "engine/platform/event_pump.hpp"
#include "engine/platform/window.hpp"
#include "tests/support/engine_fixture.hpp"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

std::unique_ptr<engine::Window> MakeOffscreen(std::string& error) {
    engine::WindowSettings settings;
    settings.width = 320;
    settings.height = 200;
    settings.offscreen = true;
    settings.vsync = false;
    return engine::Window::Create(settings, error);
}

TEST(WindowTest, AnOffscreenWindowHasAGlContextOfTheAskedSize) {
    std::string error;
    auto window = MakeOffscreen(error);
    if (!window)
        GTEST_SKIP() << "no offscreen video driver here: " << error;
    EXPECT_EQ(window->VideoDriver(), "offscreen");
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 200);
    EXPECT_THAT(window->GlVersion(),
                HasSubstr(window->Api() == engine::GlApi::Es3 ? "OpenGL ES 3" : "3."));
    EXPECT_NE(window->GlProcAddress("glClear"), nullptr);
    window->SwapBuffers();
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "the screen stays awake while the game runs";
}

// Notes application events as a profile that saves on pause would.
std::vector<std::string>* g_heard = nullptr;
class AppListener : public engine::Behaviour {
protected:
    void OnAppPause(bool paused) override { g_heard->push_back(paused ? "pause" : "resume"); }
    void OnAppFocus(bool focused) override { g_heard->push_back(focused ? "focus" : "blur"); }
};

class EventPumpTest : public lanefire::test::EngineTest {
protected:
    std::vector<std::string> heard;
    std::string error;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Input> input;
    std::unique_ptr<engine::EventPump> pump;

    void SetUp() override {
        window = MakeOffscreen(error);
        if (!window)
            GTEST_SKIP() << "no offscreen video driver here: " << error;
        input = std::make_unique<engine::Input>(engine);
        pump = std::make_unique<engine::EventPump>(engine, *input, *window);
        g_heard = &heard;
        Make("Profile").AddComponent<AppListener>();
        pump->Pump(); // whatever the window's making queued
        Step();
        heard.clear();
    }
    void TearDown() override {
        g_heard = nullptr;
        pump.reset();
        input.reset();
        window.reset();
    }

    static void PushWindow(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&e);
    }
    static void PushKey(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    }
};

TEST_F(EventPumpTest, WindowAndSystemEventsReachThePauseAndFocusHooks) {
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(pump->Pump());
    EXPECT_TRUE(heard.empty()) << "they arrive with the next frame's input";
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause"}));
    EXPECT_TRUE(engine.AppPaused());

    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&background);
    pump->Pump();
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause", "resume", "focus", "pause"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(pump->Pump()) << "closing the window ends the game";
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(EventPumpTest, KeysAndTheMouseReachInputInPixelsWithYUp) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 1); // the keyboard's own repeat is no new press
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 20;
    SDL_PushEvent(&click);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 5;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f; // from the top
    SDL_PushEvent(&finger);
    pump->Pump();
    Step();
    const engine::Touch* touch = input->FindTouch(5);
    ASSERT_NE(touch, nullptr);
    EXPECT_FLOAT_EQ(touch->position.x, 0.25f * static_cast<float>(window->Width()));
    EXPECT_FLOAT_EQ(touch->position.y, 0.75f * static_cast<float>(window->Height()));
    EXPECT_TRUE(input->GetKeyDown(engine::KeyCode::A));
    EXPECT_TRUE(input->BackPressed());
    EXPECT_TRUE(input->GetMouseButtonDown(engine::MouseButton::Left));
    EXPECT_FLOAT_EQ(input->MousePosition().x, 10.0f);
    EXPECT_FLOAT_EQ(input->MousePosition().y, static_cast<float>(window->Height() - 20));

    PushKey(SDL_KEYUP, SDL_SCANCODE_A);
    pump->Pump();
    Step();
    EXPECT_TRUE(input->GetKeyUp(engine::KeyCode::A));
}

TEST_F(EventPumpTest, AResizedWindowReportsItsDrawableSize) {
    std::vector<std::pair<int, int>> sizes;
    pump->SetResizeHandler([&](int w, int h) { sizes.emplace_back(w, h); });
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
    pump->Pump();
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], std::make_pair(window->Width(), window->Height()));
}

TEST_F(EventPumpTest, F11TogglesFullScreen) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
    pump->Pump();
    EXPECT_TRUE(window->IsFullscreen());
    PushKey(SDL_KEYUP, SDL_SCANCODE_F11);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
    pump->Pump();
    EXPECT_FALSE(window->IsFullscreen());
}

TEST_F(EventPumpTest, DuringAReplayDeviceInputAndAppEventsAreLeftToTheRecording) {
    pump->SetDeviceInput(false);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(pump->Pump()) << "a quit still ends the replay";
    Step();
    EXPECT_FALSE(input->GetKey(engine::KeyCode::Space));
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventPumpTest, AGameControllerSteersThrottlesAndPressesByRole) {
    // The offscreen window never has focus, and SDL keeps controllers quiet without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        GTEST_SKIP() << "no virtual controllers here: " << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    pump->Pump();
    Step();
    EXPECT_TRUE(input->ControllerConnected());

    // SDL's sticks point down for positive y; ours point up.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    pump->Pump();
    Step();
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input->GetAxisRaw("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(input->Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(input->Brake(), 0.0f);
    EXPECT_TRUE(input->ActionPressed(engine::InputAction::Confirm));
    EXPECT_TRUE(input->ActionPressed(engine::InputAction::Pause));
    EXPECT_FALSE(input->BackPressed());

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    pump->Pump();
    Step();
    EXPECT_FALSE(input->ControllerConnected());
    EXPECT_FALSE(input->ActionHeld(engine::InputAction::Confirm)) << "unplugging lets go";
}

TEST(OpenUrlTest, OnlyWebAddressesAreOpened) {
    engine::LogCapture log;
    std::vector<std::string> opened;
    engine::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* address;
        bool open;
    };
    const Case cases[] = {
        {"https://example.org/lanefire?ref=menu", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"http:/example.org", false},
        {"example.org", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nfile:///x", false},
        {" https://example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        log.Clear();
        std::string why;
        EXPECT_EQ(engine::IsOpenableUrl(c.address, &why), c.open);
        EXPECT_EQ(engine::OpenUrl(c.address), c.open);
        EXPECT_EQ(opened.size(), c.open ? 1u : 0u);
        EXPECT_EQ(log.Errors().size(), c.open ? 0u : 1u) << "a refusal is one error line";
        if (!c.open) {
            EXPECT_FALSE(why.empty());
        }
    }
    engine::SetUrlOpener(nullptr);
}

TEST(OpenUrlTest, AnAddressTheSystemCannotOpenIsReported) {
    engine::LogCapture log;
    engine::SetUrlOpener([](const std::string&) { return false; });
    EXPECT_FALSE(engine::OpenUrl("https://example.org"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "cannot open \"https://example.org\""), 1u);
    engine::SetUrlOpener(nullptr);
}

} // namespace
