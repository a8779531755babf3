#pragma once
// The stunt level's controller: the countdown, the vehicle's controls, the height cap,
// stars and unlocks, the level's end and win, failing and restarting.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class RigidBody;
class SceneObject;
class Text;
} // namespace engine

namespace game {

class MotorbikeController;

/// One per stunt level scene ("Stunt 0" … "Stunt 48"). It spawns the chosen vehicle at the
/// start marker, runs the countdown (the controls come on at its end), turns the throttle,
/// tilt and nitro controls into pushes on the vehicle, caps the height, counts stars, and
/// at the end trigger scores the level (unlocking the next one on a first completion) and
/// plays the win. Its operations are bound to the display's buttons and to the level's
/// triggers by name.
///
/// Desktop and controller keys stand for the display's buttons while its controls are on:
/// Up/W or the right trigger hold the throttle, Left/A or the stick to the left tilt back,
/// Right/D or the stick to the right tilt forward, Space (or the controller's West button
/// or right shoulder) fires a nitro shot. Escape, P or Start pause and resume; after a fall
/// Return (or South) rides the level again, after a win it rides the next; R restarts.
class StuntManager : public engine::Behaviour {
public:
    /// y the vehicle may not rise above, m.
    static constexpr float kHeightCap = 30.0f;
    /// Frames the vehicle stays heavy after reaching the cap.
    static constexpr std::int32_t kHeightCapFrames = 200;
    static constexpr float kHeightCapMass = 3000.0f;
    static constexpr float kWinMass = 2000.0f;
    /// Centre-of-mass offsets of the vehicle: riding, tilting, flipping off a wall.
    static constexpr engine::Vector3 kRideCom{0.0f, -3.5f, 0.0f};
    static constexpr engine::Vector3 kTiltCom{0.0f, 0.0f, 0.0f};
    static constexpr engine::Vector3 kFlipCom{0.0f, 1.0f, 0.0f};
    /// The tilt buttons' angular acceleration, rad/s^2 (positive noses down).
    static constexpr float kTiltAcceleration = 5.0f;
    /// The throttle's kick and a nitro shot's push along +z, m/s^2 for one step.
    static constexpr float kKick = 1000.0f;
    /// Seconds between throttle kicks.
    static constexpr float kKickSeconds = 2.0f;
    /// A nitro shot's burn, s, and the downward impulse that ends it, N s.
    static constexpr float kNitroSeconds = 1.2f;
    static constexpr float kNitroLanding = -20000.0f;
    /// Seconds each countdown image shows.
    static constexpr float kCountdownStep = 2.0f;

    /// Vehicle templates; the one ridden is the entry at "CarNumber".
    std::vector<engine::Ref<engine::SceneObject>> Cars;
    /// The vehicle spawned for this run.
    engine::Ref<engine::SceneObject> currentCars;
    /// Spawn marker (position and rotation).
    engine::Ref<engine::SceneObject> StartingPoint;
    /// The level is completed.
    bool isEnd = false;
    /// Found by name; its active children mark where nitro refills go.
    engine::Ref<engine::SceneObject> Rotators;
    /// The nitro refill placed at those marks; may be empty.
    engine::Ref<engine::SceneObject> NitroTemplate;
    /// Flown along the level, over and over.
    engine::Ref<engine::SceneObject> Helicopter;
    std::vector<engine::Ref<engine::SceneObject>> Cams;
    engine::Ref<engine::SceneObject> StartCam;
    /// The level-complete panel of the scene; hidden on creation.
    engine::Ref<engine::SceneObject> CompletePanel;
    /// Fireworks shown at the win.
    engine::Ref<engine::SceneObject> FireWorkork;
    engine::Ref<engine::SceneObject> FireWorkork2;
    /// End marker.
    engine::Ref<engine::SceneObject> EndPoint;
    /// A wall flip runs: no tilt torque here, no upright keeping or push in the vehicle.
    bool AutoRotate = false;
    /// Height cap: on, and the frames it has been on.
    bool isHight = false;
    std::int32_t HCounter = 0;
    engine::Ref<engine::SceneObject> PausePanel;
    /// Shows the star balance.
    engine::Ref<engine::Text> TotalStar;
    std::int32_t temp = 0;
    /// A throttle kick was given less than kKickSeconds ago.
    bool isThurst = false;
    /// Tilt buttons held.
    bool RotForward = false;
    bool RotBackward = false;

    /// The running level's controller, or null.
    static StuntManager* Instance();

    // Controls (the display's buttons and the desktop keys).
    void RaceDown();
    void RaceUp();
    void TiltForward();
    void TiltForwardUp();
    void TiltBackward();
    void TiltBackwardUp();
    /// One nitro shot (the display counts the shots).
    void NitroClick();
    /// A star was picked up: one more in the balance, and it flies off.
    void UpdateStars(engine::SceneObject& coinss);
    /// Scores the level and plays the win (the end trigger calls it).
    void LevelComplete();
    /// The rider fell: the failed panel, then time stops 1 s later. Ignored once the level
    /// is completed or already failed.
    void LevelFailed();
    void PauseLevel();
    void Reseme();
    /// Leaves for the vehicle choice.
    void ManinMenu();
    /// Rides the level again.
    void Restart();
    /// Loads the named scene.
    void Next11(const std::string& levelName);

    /// The vehicle's body and controller, when there is a vehicle.
    engine::RigidBody* CarBody() const;
    MotorbikeController* Car() const;
    /// The level failed (until a restart).
    bool Failed() const { return failed_; }
    bool Paused() const { return paused_; }
    /// The vehicle's mass as spawned, which the heavy moments (the height cap, the end of
    /// a flip) give back.
    float CarMass() const { return carMass_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void SpawnVehicle();
    bool CheckLevelNumber();
    void ResetDisplay();
    void PlaceNitroRefills();
    void FlyHelicopter();
    void SetCom(const engine::Vector3& offset);
    void ShowStarBalance();
    void DesktopControls();
    void HeightCap();
    engine::Routine Soundwait();
    engine::Routine startWaitt();
    engine::Routine ThurstWait();
    engine::Routine speedWait();
    engine::Routine WinWait();
    engine::Routine Waittt();

    // The vehicle's mass as spawned, given back after the heavy moments.
    float carMass_ = 800.0f;
    bool failed_ = false;
    bool paused_ = false;
    // The win has moved "LevelNumber" on: Return rides the next level.
    bool advanced_ = false;
    // Which controls the desktop keys hold down.
    bool keyThrottle_ = false;
    bool keyForward_ = false;
    bool keyBackward_ = false;

    static inline engine::Ref<StuntManager> instance_;
};

} // namespace game
