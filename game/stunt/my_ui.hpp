#pragma once
// A stand-in for the stunt level display: only the members the level run calls.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Text;
} // namespace engine

namespace game {

/// STAND-IN for the stunt display. It holds only what the level controller (StuntManager)
/// and the vehicle's contact handler call or set: the controls switch, the nitro shot
/// count and its button, the countdown images, the pause, failed and completed panels,
/// the level title, the end marker and the vehicle. The display itself (the timer, the
/// progress bar, the star balance, the completed panel's star count-up, its buttons and
/// staying alive across scenes) comes with the display's own work and replaces this
/// class; until then each level scene holds one, first among its objects, so it is there
/// when the level controller is enabled.
class MyUI : public engine::Behaviour {
public:
    /// Shots at each level start.
    static constexpr std::int32_t kStartShots = 3;
    /// How long a shot burns and how long the button stays blocked after it, s.
    static constexpr float kBurnSeconds = 2.0f;
    static constexpr float kRefillSeconds = 0.2f;
    static constexpr float kCoolSeconds = 2.0f;

    /// The level's end marker and the vehicle (given by the level controller).
    engine::Ref<engine::SceneObject> LatStayingPoint;
    engine::Ref<engine::SceneObject> CurrentCar;
    /// Distance from the vehicle to the end marker when the level began, m.
    float distance = 0.0f;
    engine::Ref<engine::Text> LLevelNumber;
    std::int32_t counter = 0;
    /// The level is over.
    bool isEnd = false;
    /// The on-screen controls (throttle, tilts and the like).
    std::vector<engine::Ref<engine::SceneObject>> controller;
    /// The controls are on.
    bool isStarted = false;
    engine::Ref<engine::SceneObject> timerObj;
    engine::Ref<engine::SceneObject> PausePanel;
    engine::Ref<engine::SceneObject> FailedPanel;
    engine::Ref<engine::SceneObject> CompletedPanel;
    /// The nitro button; child 4 shows the shot count.
    engine::Ref<engine::SceneObject> nitroObj;
    std::int32_t nitroCounter = kStartShots;
    /// A shot burns.
    bool isNitro = false;
    /// The button is blocked (burn and cool-down).
    bool isNitro2 = false;
    /// The countdown images, shown one after the other by the level.
    std::vector<engine::Ref<engine::SceneObject>> Numbers;

    /// The display of the running level, or null.
    static MyUI* Instance();

    /// Controls off (hidden).
    void ControllerOff();
    /// Controls on (shown).
    void ControllerON();
    /// Three shots.
    void setText();
    /// One more shot (a refill was picked up); the button shows again.
    void setText2();
    /// Notes the distance from the vehicle's first child to the end marker.
    void CalculateDistance();
    /// Pause panel up, nitro button hidden.
    void ShowPauesePop();
    /// Time scale 1, nitro button back, pause panel hidden.
    void Resume();
    void ShowLevelFail();
    /// The completed panel (the star count-up comes with the display).
    void ShowLevelCompleted();
    /// Fires a shot if one is left and the button is not blocked; true when it fired.
    bool NitroClick();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void ShowCount();
    engine::Routine nitrowait();

    static inline engine::Ref<MyUI> instance_;
};

/// Shows or hides an object that may be absent.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);

} // namespace game
