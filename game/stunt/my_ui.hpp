#pragma once
// The stunt levels' display: timer, progress bar, star balance, nitro button, countdown,
// pause, failed and completed panels, and the throttle and tilt buttons.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector2.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Slider;
class Text;
} // namespace engine

namespace game {

/// The one display of the stunt mode. Every stunt scene holds a copy of its template
/// first among its objects; the first copy made stays alive across scene loads and the
/// later ones remove themselves at creation, so the display is there (with the vehicle
/// and the end marker handed over by the level controller) before a level's components
/// are enabled. In the start-up scene and the vehicle choice it keeps its controls
/// hidden.
///
/// The timer reads the time since the level scene loaded less the 7 s countdown; the bar
/// shows how much of the start distance to the end marker has been covered. A nitro shot
/// burns for 2 s (the gauge drains 0.01 a frame), the gauge is full again 2.2 s after the
/// press and the next shot is taken 4.2 s after it. The completed panel flies in its
/// stars, then one coin per star earned, each adding one to the balance.
class MyUI : public engine::Behaviour {
public:
    /// Shots at each level start.
    static constexpr std::int32_t kStartShots = 3;
    /// How long a shot burns and how long the button stays blocked after it, s.
    static constexpr float kBurnSeconds = 2.0f;
    static constexpr float kRefillSeconds = 0.2f;
    static constexpr float kCoolSeconds = 2.0f;
    /// The gauge's drain per frame while a shot burns.
    static constexpr float kGaugeDrain = 0.01f;
    /// The countdown before the timer starts, s.
    static constexpr float kCountdownSeconds = 7.0f;
    /// Frames `counter` counts up to.
    static constexpr std::int32_t kCounterLimit = 450;
    /// Where a coin of the completed panel flies to (the balance), in its parent.
    static constexpr engine::Vector2 kCoinTarget{4.0f, 121.0f};
    /// Where a star of the completed panel flies in from, relative to its place.
    static constexpr engine::Vector2 kStarFrom{-940.0f, -540.0f};
    /// The home button of the completed panel: leaving by it owes an advert.
    static constexpr const char* kHomeCompleted = "HomeCompleted";

    engine::Ref<engine::Slider> LevelSlider;
    /// The level's readouts (title, progress bar, balance): hidden in the menus.
    engine::Ref<engine::SceneObject> levelInfo;
    /// The level's end marker and the vehicle (given by the level controller); the
    /// vehicle's child 0 is the tracked point.
    engine::Ref<engine::SceneObject> LatStayingPoint;
    engine::Ref<engine::SceneObject> CurrentCar;
    /// Distance from the tracked point to the end marker when the level began, m.
    float distance = 0.0f;
    std::string timerFormatted = "00:00:00";
    engine::Ref<engine::Text> totalCoins;
    engine::Ref<engine::Text> totalCoins1;
    engine::Ref<engine::Text> totalTime;
    engine::Ref<engine::Text> totalTime1;
    engine::Ref<engine::Text> LLevelNumber;
    /// Frames since the level started, up to kCounterLimit.
    std::int32_t counter = 0;
    /// The level is over: the timer stops.
    bool isEnd = false;
    /// The on-screen controls (throttle, tilts and the like).
    std::vector<engine::Ref<engine::SceneObject>> controller;
    /// The controls are on and the timer runs.
    bool isStarted = false;
    engine::Ref<engine::SceneObject> timerObj;
    engine::Ref<engine::SceneObject> PausePanel;
    engine::Ref<engine::SceneObject> FailedPanel;
    engine::Ref<engine::SceneObject> CompletedPanel;
    engine::Ref<engine::Text> TimeText;
    /// Star icons of the completed panel.
    std::vector<engine::Ref<engine::SceneObject>> stars;
    /// The balance counted up on the completed panel.
    engine::Ref<engine::Text> CompletedTextScore;
    /// Its children are the coins flown in on the completed panel, one star each.
    engine::Ref<engine::SceneObject> CoinParent;
    /// The nitro button: child 0 the burn gauge, 1 to 3 state images, 4 the shot count.
    engine::Ref<engine::SceneObject> nitroObj;
    std::int32_t nitroCounter = kStartShots;
    /// A shot burns: the gauge drains.
    bool isNitro = false;
    /// The button is blocked (burn and cool-down).
    bool isNitro2 = false;
    /// The countdown images, shown one after the other by the level.
    std::vector<engine::Ref<engine::SceneObject>> Numbers;

    /// The display, or null.
    static MyUI* Instance();

    /// Controls off (hidden), timer back to "00:00:00".
    void ControllerOff();
    /// Controls on (shown).
    void ControllerON();
    /// Three shots.
    void setText();
    /// One more shot (a refill was picked up); the button shows again.
    void setText2();
    /// Notes the distance from the vehicle's tracked point to the end marker.
    void CalculateDistance();
    /// Pause panel up, nitro button hidden.
    void ShowPauesePop();
    /// Time scale 1, nitro button back, pause panel hidden.
    void Resume();
    /// Pause panel up, time stopped.
    void pause();
    /// The pause panel's resume button: the level resumes (and calls Resume).
    void ResumeLevel();
    void ShowLevelFail();
    /// The completed panel with its stars and coins.
    void ShowLevelCompleted();
    /// Leaves for the level choice; an advert is owed when left from the completed panel.
    void ManinMenu();
    /// Rides the level again.
    void Restart();
    /// Rides the next level (an advert is owed).
    void Next11();
    /// Fires a shot if one is left and the button is not blocked; true when it fired.
    bool NitroClick();
    void NitroPress() { NitroClick(); }
    // The throttle and tilt buttons: passed on to the level controller.
    void RaceDown();
    void RaceUp();
    void TiltForward();
    void TiltForwardUp();
    void TiltBackward();
    void TiltBackwardUp();

    /// The level's progress, 0 to 1, as the bar shows it.
    float Progress() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void ShowCount();
    void HidePanels();
    void SetNitroClickable(bool clickable);
    engine::Routine nitrowait();
    engine::Routine starWait();

    // This copy removed itself: a display was already kept.
    bool duplicate_ = false;
    static inline engine::Ref<MyUI> instance_;
};

/// Shows or hides an object that may be absent.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);

/// Moves an interface object's anchored position from `from` to `to` over `seconds` of
/// game time, linearly (interface objects are placed by their anchors, not their local
/// position). Ends early when the object goes.
engine::Routine SlideAnchored(engine::Ref<engine::SceneObject> object, engine::Vector2 from,
                              engine::Vector2 to, float seconds);

/// "HH:MM:SS" of a number of seconds (negative reads 0; hours within the day).
std::string FormatStuntTime(float seconds);

} // namespace game
