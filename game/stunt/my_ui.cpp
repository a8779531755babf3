/*
 * Runs the stunt mode's display, one instance of which is kept across scenes: timer, progress bar,
 * balance, panels, win animation and nitro button. OnFrame refreshes the texts and the bar from
 * shared state, while button methods either act here or pass the press to the current
 * StuntManager. isStarted lets the timer and bar run and isEnd freezes the timer.
 * CalculateDistance must have stored the length of the way before the bar can move. Timed
 * sequences, such as the star and coin payout and the nitro cycle, run as routines beside OnFrame.
 */
#include "game/stunt/my_ui.hpp"

#include "engine/core/engine.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/stunt/stunt_manager.hpp"
#include "game/stunt/stunt_prefs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace game {

namespace prefs = stunt_prefs;

namespace {

// The scenes where the display keeps its controls hidden and its timer still.
bool FrontEndScene(std::string_view scene) {
    // "CarSelection2" is not in this list: OnFrame hides just the level info there.
    return scene == "Loading" || scene == "CarSelection";
}

// OnFrame passes several texts through here each frame; one that already shows the value is not
// written again.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get(); t && t->text != value)
        t->text = value;
}

// Uses the first child's position if there is one, otherwise the object's own. CalculateDistance
// and Progress both measure from this point, so their distances compare.
engine::Vector3 TrackedPoint(const engine::SceneObject& car) {
    const engine::Transform& t = car.GetTransform();
    return t.ChildCount() > 0 ? t.Child(0).GetTransform().Position() : t.Position();
}

} // namespace

// An unset or destroyed object is skipped, so callers need not check their references.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get())
        o->SetActive(shown);
}

// Fractions are cut off and negative times read as zero: 3725.9 gives 01:02:05 and -2 gives
// 00:00:00. Hours wrap to 00 after 23.
std::string FormatStuntTime(float seconds) {
    const long whole = seconds > 0.0f ? static_cast<long>(seconds) : 0;
    const long hours = whole / 3600 % 24;
    const long minutes = whole / 60 % 60;
    const long secs = whole % 60;
    std::array<char, 16> out{};
    std::snprintf(out.data(), out.size(), "%02ld:%02ld:%02ld", hours, minutes, secs);
    return out.data();
}

// Searches the engine when the cached handle is empty and remembers the result. Returns null if
// there is no engine or no display.
MyUI* MyUI::Instance() {
    if (MyUI* live = instance_.Get())
        return live;
    engine::Engine* engine = engine::Engine::Current();
    MyUI* found = engine ? engine->FindComponent<MyUI>() : nullptr;
    instance_ = found;
    return found;
}

void MyUI::OnCreate() {
    // At creation, not at start: the level controller hands over the vehicle while the
    // scene is still being enabled. A display already kept from an earlier scene stays;
    // this scene's copy goes.
    if (MyUI* kept = instance_.Get(); kept && kept != this) {
        // Marks this copy so that its OnDestroy leaves instance_ to the kept display.
        duplicate_ = true;
        GetEngine().Destroy(Object());
        return;
    }
    instance_ = this;
    // Detached first, so the kept object does not hang under a parent belonging to the scene.
    Object().GetTransform().SetParent(nullptr);
    GetEngine().KeepAcrossScenes(Object());
}

void MyUI::OnStart() {
    counter = 0;
    ControllerOff();
    setText();
}

void MyUI::OnDestroy() {
    if (!duplicate_ && instance_.Get() == this)
        instance_ = nullptr;
}

// Clearing isStarted stops OnFrame from writing the timer. timerFormatted is reset as well because
// OnFrame copies it into the total time texts even when the timer is still.
void MyUI::ControllerOff() {
    isStarted = false;
    for (const auto& c : controller)
        SetShown(c, false);
    timerFormatted = FormatStuntTime(0.0f);
    SetText(TimeText, timerFormatted);
}

void MyUI::ControllerON() {
    isStarted = true;
    for (const auto& c : controller)
        SetShown(c, true);
}

void MyUI::ShowCount() {
    engine::SceneObject* button = nitroObj.Get();
    // The count label is the button's fifth child, and the gauge drained in OnFrame is its first;
    // reordering the button's children breaks both.
    if (!button || button->GetTransform().ChildCount() < 5)
        return;
    if (auto* text = button->GetTransform().Child(4).FindComponent<engine::Text>())
        text->text = std::to_string(nitroCounter);
}

void MyUI::setText() {
    nitroCounter = kStartShots;
    ShowCount();
}

// Adds one shot and shows the button again, as NitroClick hides it when the last shot is spent.
void MyUI::setText2() {
    ++nitroCounter;
    ShowCount();
    SetShown(nitroObj, true);
}

// Stores the straight-line length that Progress divides by, so it has to run while the vehicle is
// at its start. With either end missing the former value stays.
void MyUI::CalculateDistance() {
    const engine::SceneObject* car = CurrentCar.Get();
    const engine::SceneObject* end = LatStayingPoint.Get();
    if (!car || !end)
        return;
    distance = engine::Vector3::Distance(TrackedPoint(*car), end->GetTransform().Position());
}

// Falls back to the bar's own value when nothing can be measured, so writing the result back
// leaves the bar where it is.
float MyUI::Progress() const {
    const engine::SceneObject* car = CurrentCar.Get();
    const engine::SceneObject* end = LatStayingPoint.Get();
    // A level that starts on its end marker has no way to go: the bar would divide by 0.
    if (!car || !end || !(distance > 0.0f))
        return LevelSlider ? LevelSlider->Value() : 0.0f;
    const float left =
        engine::Vector3::Distance(TrackedPoint(*car), end->GetTransform().Position());
    // With a distance of 200 and 50 left this gives 0.75. A vehicle farther from the end than at
    // the start would go negative and is held at 0.
    return std::clamp(1.0f - left / distance, 0.0f, 1.0f);
}

void MyUI::OnFrame() {
    const engine::SceneManager* scenes = GetEngine().GetService<engine::SceneManager>();
    const std::string& scene =
        scenes ? scenes->ActiveSceneName() : GetEngine().ActiveScene().Name();
    const bool frontEnd = FrontEndScene(scene);
    // Menus draw their own title and balance; the level's would sit over them.
    SetShown(levelInfo, !frontEnd && scene != "CarSelection2");
    if (isStarted && !frontEnd) {
        if (!isEnd) {
            const float since = scenes ? scenes->TimeSinceSceneLoad() : 0.0f;
            // During the countdown the difference is negative, which FormatStuntTime shows as
            // 00:00:00. Once isEnd is set this block is skipped and timerFormatted keeps the final
            // time.
            timerFormatted = FormatStuntTime(since - kCountdownSeconds);
            SetShown(timerObj, true);
            SetText(TimeText, timerFormatted);
        }
        // A won level is all the way along, wherever the trigger caught the bike (the
        // straight line to the end marker also counts height).
        if (engine::Slider* bar = LevelSlider.Get(); bar && isEnd)
            bar->SetValueWithoutNotify(1.0f);
        else if (bar && distance > 0.0f)
            bar->SetValueWithoutNotify(Progress());
    }
    if (frontEnd) {
        for (const auto& c : controller)
            SetShown(c, false);
    } else if (counter < kCounterLimit) {
        // Stops at kCounterLimit, so a long stay in a level cannot run the counter up without end.
        ++counter;
    }
    // Read from the prefs each frame, so the coins starWait pays in show up here without a call.
    const std::string balance = std::to_string(prefs::Get(prefs::kTotalStar));
    SetText(totalCoins1, balance);
    SetText(totalCoins, balance);
    SetText(totalTime, timerFormatted);
    SetText(totalTime1, timerFormatted);
    // Lasts while the shot burns. kGaugeDrain is taken off per frame, not per second, and the
    // gauge stops at 0.
    if (isNitro) {
        SetNitroClickable(false);
        if (engine::SceneObject* button = nitroObj.Get();
            button && button->GetTransform().ChildCount() > 0)
            if (auto* gauge = button->GetTransform().Child(0).FindComponent<engine::Image>())
                gauge->fillAmount = std::max(0.0f, gauge->fillAmount - kGaugeDrain);
    }
}

// Switches whether the button's image receives presses without hiding it. Presses that arrive
// another way are held back by isNitro2 in NitroClick.
void MyUI::SetNitroClickable(bool clickable) {
    if (engine::SceneObject* button = nitroObj.Get())
        if (auto* image = button->FindComponent<engine::Image>())
            image->raycastTarget = clickable;
}

void MyUI::HidePanels() {
    SetShown(PausePanel, false);
    SetShown(FailedPanel, false);
    SetShown(CompletedPanel, false);
}

void MyUI::ShowPauesePop() {
    SetShown(nitroObj, false);
    SetShown(PausePanel, true);
}

void MyUI::Resume() {
    GetEngine().GetTime().SetTimeScale(1.0f);
    SetShown(nitroObj, true);
    SetShown(PausePanel, false);
}

void MyUI::pause() {
    // In a level the level pauses (so its keys resume it too); it shows the panel.
    if (StuntManager* level = StuntManager::Instance()) {
        level->PauseLevel();
        return;
    }
    // Without a level the display pauses by itself; Resume is the counterpart that sets the time
    // scale back to 1.
    SetShown(PausePanel, true);
    GetEngine().GetTime().SetTimeScale(0.0f);
}

// Mirrors pause: the level that took the pause also takes the resume.
void MyUI::ResumeLevel() {
    if (StuntManager* level = StuntManager::Instance())
        level->Reseme();
    else
        Resume();
}

void MyUI::ShowLevelFail() {
    SetShown(FailedPanel, true);
}

void MyUI::ShowLevelCompleted() {
    SetShown(nitroObj, false);
    for (const auto& star : stars) {
        // Stars are put at their starting point before they are shown, since an earlier win left
        // them at the end of their slide.
        if (engine::SceneObject* s = star.Get())
            if (auto* rect = s->FindComponent<engine::RectTransform>())
                rect->anchoredPosition = kStarFrom;
        SetShown(star, true);
    }
    SetShown(CompletedPanel, true);
    StartRoutine(starWait());
}

// Moves the object's anchored position in a straight line, starting at from and landing exactly on
// to because the fraction is capped at 1. With 0.5 seconds it is halfway after 0.25. The object is
// looked up anew after each wait, as it may be gone by then, and the slide then ends quietly.
engine::Routine SlideAnchored(engine::Ref<engine::SceneObject> object, engine::Vector2 from,
                              engine::Vector2 to, float seconds) {
    for (float t = 0.0f;;) {
        engine::SceneObject* o = object.Get();
        auto* rect = o ? o->FindComponent<engine::RectTransform>() : nullptr;
        if (!rect)
            co_return;
        const float f = std::min(1.0f, t / seconds);
        rect->anchoredPosition = from + (to - from) * f;
        if (f >= 1.0f)
            co_return;
        co_await engine::NextFrame{};
        const engine::Engine* engine = engine::Engine::Current();
        if (!engine)
            co_return;
        t += engine->GetTime().DeltaTime();
    }
}

// Plays the win sequence and also pays the reward: the balance grows by one for each child of
// CoinParent, so adding a coin to that object raises the payout.
engine::Routine MyUI::starWait() {
    for (const auto& star : stars) {
        SetShown(star, true);
        StartRoutine(SlideAnchored(star, kStarFrom, {0.0f, 0.0f}, 0.5f));
        // The wait equals the slide time, so one star arrives about when the next sets off.
        co_await engine::WaitSeconds{0.5f};
    }
    co_await engine::WaitSeconds{0.5f};
    engine::SceneObject* parent = CoinParent.Get();
    const std::size_t coins = parent ? parent->GetTransform().ChildCount() : 0;
    for (std::size_t i = 0; i < coins; ++i) {
        // The parent and its child count are checked again after each wait, because either may
        // have changed since coins was taken.
        parent = CoinParent.Get();
        if (!parent || i >= parent->GetTransform().ChildCount())
            co_return;
        engine::SceneObject& coin = parent->GetTransform().Child(i);
        coin.SetActive(true);
        engine::Vector2 from{};
        if (const auto* rect = coin.FindComponent<engine::RectTransform>())
            from = rect->anchoredPosition;
        StartRoutine(SlideAnchored(&coin, from, kCoinTarget, 0.3f));
        // Shorter than the 0.3 second slide, so about three coins are in flight at once.
        co_await engine::WaitSeconds{0.1f};
        // Read and stored anew per coin: a change made elsewhere during the waits is kept, and
        // coins already counted stay paid if the routine ends early.
        const std::int32_t balance = prefs::Get(prefs::kTotalStar) + 1;
        prefs::Set(prefs::kTotalStar, balance);
        SetText(CompletedTextScore, std::to_string(balance));
    }
    co_await engine::WaitSeconds{0.3f};
    if (engine::SceneObject* p = CoinParent.Get())
        for (std::size_t i = 0; i < p->GetTransform().ChildCount(); ++i)
            p->GetTransform().Child(i).SetActive(false);
}

void MyUI::ManinMenu() {
    // The pressed button is the selected one; a press with nothing selected (a key, or a
    // call from code) is not the completed panel's home button.
    const engine::EventSystem* events = GetEngine().GetService<engine::EventSystem>();
    const engine::SceneObject* pressed = events ? events->Selected() : nullptr;
    // A paused level has a time scale of 0, which would otherwise carry over into the menu scene.
    GetEngine().GetTime().SetTimeScale(1.0f);
    HidePanels();
    ControllerOff();
    if (pressed && pressed->Name() == kHomeCompleted)
        prefs::Set(prefs::kMyAd, 1);
    if (engine::SceneManager* scenes = GetEngine().GetService<engine::SceneManager>())
        scenes->LoadScene("CarSelection2");
}

void MyUI::Restart() {
    GetEngine().GetTime().SetTimeScale(1.0f);
    HidePanels();
    // Lets OnFrame count up afresh in the reloaded scene.
    counter = 0;
    if (engine::SceneManager* scenes = GetEngine().GetService<engine::SceneManager>())
        scenes->ReloadScene();
}

void MyUI::Next11() {
    prefs::Set(prefs::kMyAd, 1);
    // Loads the level whose number is stored at this moment; the number is not advanced here.
    if (engine::SceneManager* scenes = GetEngine().GetService<engine::SceneManager>())
        scenes->LoadScene(prefs::LevelScene(prefs::Get(prefs::kLevelNumber)));
}

// Fires one shot and returns whether it did. It refuses with no shots left or while isNitro2 marks
// an earlier one as still in its cycle.
bool MyUI::NitroClick() {
    if (nitroCounter < 1 || isNitro2)
        return false;
    if (StuntManager* level = StuntManager::Instance())
        level->NitroClick();
    isNitro = true;
    isNitro2 = true;
    SetNitroClickable(false);
    --nitroCounter;
    ShowCount();
    // With one shot left the count falls to 0 and the button disappears until setText2 or another
    // call shows it.
    if (nitroCounter < 1)
        SetShown(nitroObj, false);
    StartRoutine(nitrowait());
    return true;
}

// isNitro covers just the burn, while isNitro2 spans burn, refill and cooling. The button takes
// presses again after the refill, but NitroClick still turns them down until the cooling wait is
// over.
engine::Routine MyUI::nitrowait() {
    co_await engine::WaitSeconds{kBurnSeconds};
    isNitro = false;
    co_await engine::WaitSeconds{kRefillSeconds};
    SetNitroClickable(true);
    if (engine::SceneObject* button = nitroObj.Get();
        button && button->GetTransform().ChildCount() > 0)
        if (auto* gauge = button->GetTransform().Child(0).FindComponent<engine::Image>())
            gauge->fillAmount = 1.0f;
    co_await engine::WaitSeconds{kCoolSeconds};
    isNitro2 = false;
}

// Defines a method that calls the level's method of the same name, so the two names must match.
// With no level the press does nothing.
#define LANEFIRE_FORWARD(name)                                                                     \
    void MyUI::name() {                                                                            \
        if (StuntManager* level = StuntManager::Instance())                                        \
            level->name();                                                                         \
    }
LANEFIRE_FORWARD(RaceDown)
LANEFIRE_FORWARD(RaceUp)
LANEFIRE_FORWARD(TiltForward)
LANEFIRE_FORWARD(TiltForwardUp)
LANEFIRE_FORWARD(TiltBackward)
LANEFIRE_FORWARD(TiltBackwardUp)
#undef LANEFIRE_FORWARD

void MyUI::Describe(engine::TypeBuilder& b) {
    // The strings are the names the fields are registered under, separate from the C++
    // identifiers.
    b.Field<&MyUI::LevelSlider>("LevelSlider")
        .Field<&MyUI::levelInfo>("levelInfo")
        .Field<&MyUI::totalCoins>("totalCoins")
        .Field<&MyUI::totalCoins1>("totalCoins1")
        .Field<&MyUI::totalTime>("totalTime")
        .Field<&MyUI::totalTime1>("totalTime1")
        .Field<&MyUI::LLevelNumber>("LLevelNumber")
        .Field<&MyUI::controller>("controller")
        .Field<&MyUI::timerObj>("timerObj")
        .Field<&MyUI::PausePanel>("PausePanel")
        .Field<&MyUI::FailedPanel>("FailedPanel")
        .Field<&MyUI::CompletedPanel>("CompletedPanel")
        .Field<&MyUI::TimeText>("TimeText")
        .Field<&MyUI::stars>("stars")
        .Field<&MyUI::CompletedTextScore>("CompletedTextScore")
        .Field<&MyUI::CoinParent>("CoinParent")
        .Field<&MyUI::nitroObj>("nitroObj")
        .Field<&MyUI::Numbers>("Numbers");
    // Each message name is bound to a method, and they need not match: "NitroClick" runs
    // NitroPress, not the NitroClick above that returns a bool.
    b.Message<&MyUI::ControllerOff>("ControllerOff")
        .Message<&MyUI::ControllerON>("ControllerON")
        .Message<&MyUI::Resume>("Resume")
        .Message<&MyUI::pause>("pause")
        .Message<&MyUI::ResumeLevel>("ResumeLevel")
        .Message<&MyUI::ManinMenu>("ManinMenu")
        .Message<&MyUI::Restart>("Restart")
        .Message<&MyUI::Next11>("Next11")
        .Message<&MyUI::NitroPress>("NitroClick")
        .Message<&MyUI::RaceDown>("RaceDown")
        .Message<&MyUI::RaceUp>("RaceUp")
        .Message<&MyUI::TiltForward>("TiltForward")
        .Message<&MyUI::TiltForwardUp>("TiltForwardUp")
        .Message<&MyUI::TiltBackward>("TiltBackward")
        .Message<&MyUI::TiltBackwardUp>("TiltBackwardUp");
}

} // namespace game
