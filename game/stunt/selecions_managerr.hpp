#pragma once
// The stunt mode's front end: the vehicle choice ("CarSelection") and the level choice
// ("CarSelection2").

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class ParticleSystem;
class Scrollbar;
class SceneObject;
class Text;
} // namespace engine

namespace game {

/// One per front-end scene; it branches on the scene's name. In the vehicle choice the
/// player pages through the bikes, buys a locked one with stars (its lock's name is its
/// ownership key, the name of the lock's grandchild its price) and picks one; in the level
/// choice the levels up to "Lockedd" are open, the next one to play pulses and is marked,
/// and the list scrolls from the top to it over 2 s. The choices go to the preference
/// store for the level; the stunt display is reset on entry.
class SelecionsManagerr : public engine::Behaviour {
public:
    static constexpr const char* kVehicleScene = "CarSelection";
    static constexpr const char* kLevelScene = "CarSelection2";
    static constexpr const char* kRacerScene = "Racer";
    /// How long the locked-level and not-enough-stars messages show, s.
    static constexpr float kMessageSeconds = 3.0f;
    /// From a level press to its scene loading, s.
    static constexpr float kLoadDelay = 1.0f;
    /// How far a level page slides out, canvas units.
    static constexpr float kPageSlide = 1600.0f;
    static constexpr float kPageSeconds = 0.5f;

    /// Text shown on each selection button (its number), one per button.
    std::vector<std::string> Counting;
    /// Buttons with child 0 their number, child 1 a row of rating slots, child 2 a lock.
    std::vector<engine::Ref<engine::SceneObject>> SelectionButtons;
    std::vector<engine::Ref<engine::SceneObject>> Locks;
    engine::Ref<engine::Text> TotalCoins;
    engine::Ref<engine::Text> TotalCoins2;
    engine::Ref<engine::SceneObject> message;
    engine::Ref<engine::SceneObject> NotEnoughCoins;
    engine::Ref<engine::SceneObject> garage;
    /// The bikes' display models, in the levels' vehicle order.
    std::vector<engine::Ref<engine::SceneObject>> Cars;
    engine::Ref<engine::SceneObject> LeftBtn;
    engine::Ref<engine::SceneObject> RightBtn;
    /// The bike shown.
    std::int32_t counter = 0;
    /// Children 0 to 4 are stat rows; child 1 of each is a bar scaled along x.
    engine::Ref<engine::SceneObject> Specs;
    /// One lock (buy button) per bike.
    std::vector<engine::Ref<engine::SceneObject>> CarLocks;
    engine::Ref<engine::SceneObject> playButton;
    engine::Ref<engine::SceneObject> loading;
    engine::Ref<engine::ParticleSystem> clickEffect;
    engine::Ref<engine::AudioSource> clilckSound;
    engine::Ref<engine::SceneObject> right2;
    engine::Ref<engine::SceneObject> left2;
    /// The level pages.
    std::vector<engine::Ref<engine::SceneObject>> groups;
    /// The level page shown.
    std::int32_t counter2 = 0;
    /// Per level, the lock overlay of its button (the overlay's parent).
    std::vector<engine::Ref<engine::SceneObject>> LevelsbUttons;
    engine::Ref<engine::Scrollbar> levelSb;
    /// Shown (as text) on the next level's button.
    std::string unlockedImage = "NEXT";

    static SelecionsManagerr* Instance() { return instance_.Get(); }

    void Left();
    void Right();
    void Unlock();
    void SelectCar();
    void OpenGarage();
    void ClickRight2();
    void ClickLeft2();
    void LoadLevel();
    void LockLevelClick();
    void Play();
    void home();
    /// The street racer, from the vehicle choice.
    void OpenRacer();
    /// The level list's scroll, from the tween.
    void tweenOnUpdateCallBack3(float value);

    /// The scroll target for the next level `level`.
    static float ScrollTarget(std::int32_t level);
    /// The price of a bike lock: its grandchild's name as a decimal integer, or -1.
    static std::int32_t PriceOf(const engine::SceneObject& lock);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    bool InScene(const char* scene) const;
    bool Owned(std::int32_t vehicle) const;
    void DrawSpecs();
    void ShowCar();
    void checkLock();
    void HideLocks();
    void ShowBalance();
    void ResetDisplay();
    void SetupSelectionButtons();
    void SetupLevelButtons();
    void SlidePage(std::int32_t page, float x);
    void ShowPage(std::int32_t page);
    engine::Routine SlideOut(engine::Ref<engine::SceneObject> group, float x);
    engine::SceneObject* Pressed() const;
    engine::Routine ShowFor(engine::Ref<engine::SceneObject> object);
    engine::Routine loadwait(std::string scene);

    static inline engine::Ref<SelecionsManagerr> instance_;
};

} // namespace game
