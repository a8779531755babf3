/*
 * Runs a stunt level from spawning the vehicle to the win or fail panel, and records stars and
 * unlocked levels in the preferences. OnEnable puts the chosen vehicle on the track; OnStart
 * checks the level number, resets the display and starts the countdown that hands over the
 * controls. DesktopControls turns keys and controller into the same throttle, tilt and nitro calls
 * that are registered as messages, and the physics step applies the tilt they leave set. Timed
 * sequences are routines that look up the display, sounds and bike again after a wait. The flags
 * for paused, failed and ended decide which input and which outcome still counts.
 */
#include "game/stunt/stunt_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sounds.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/my_ui.hpp"
#include "game/stunt/stunt_prefs.hpp"

#include <charconv>
#include <string>
#include <string_view>

namespace game {

using engine::Vector3;
namespace prefs = stunt_prefs;

namespace {

constexpr std::string_view kLevelChoiceScene = "CarSelection2";
constexpr std::string_view kVehicleChoiceScene = "CarSelection";

// Goes through the current engine and gives null when there is no engine or no scene service, so
// callers test it before loading a scene.
engine::SceneManager* Scenes() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<engine::SceneManager>() : nullptr;
}

const std::string& ActiveSceneName(engine::Engine& engine) {
    if (const engine::SceneManager* scenes = engine.GetService<engine::SceneManager>())
        return scenes->ActiveSceneName();
    return engine.ActiveScene().Name();
}

// The level index of a scene named "Stunt N", or -1.
int LevelOfScene(std::string_view name) {
    if (!name.starts_with(prefs::kLevelScenePrefix))
        return -1;
    name.remove_prefix(prefs::kLevelScenePrefix.size());
    int level = -1;
    // The number must fill the rest of the name. "Stunt 3" gives 3; "Stunt 3b" stops before the
    // end and gives -1, as does a name with nothing after the prefix.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), level);
    if (error != std::errc() || end != name.data() + name.size())
        return -1;
    return level >= 0 && level < prefs::kLevelCount ? level : -1;
}

bool ValidLevel(std::int32_t level) {
    return level >= 0 && level < prefs::kLevelCount;
}

// Shows or hides child `index` of an object, when it has one.
void ShowChild(engine::SceneObject* parent, std::size_t index, bool shown) {
    if (parent && index < parent->GetTransform().ChildCount())
        parent->GetTransform().Child(index).SetActive(shown);
}

void SetClickable(engine::SceneObject* object) {
    if (object)
        if (auto* image = object->FindComponent<engine::Image>())
            image->raycastTarget = true;
}

void SetExhaustColour(engine::SceneObject* exhaust, const engine::Color& colour) {
    // The particle system is read from the second child, so an exhaust with fewer than two
    // children keeps its colour.
    if (!exhaust || exhaust->GetTransform().ChildCount() < 2)
        return;
    if (auto* effect = exhaust->GetTransform().Child(1).FindComponent<engine::ParticleSystem>())
        effect->startColor = colour;
}

} // namespace

// Filled in by OnStart, so code that runs before the level has started must expect null.
StuntManager* StuntManager::Instance() {
    return instance_.Get();
}

// Looked up on each call. Null before the vehicle is spawned or when it has no body, which callers
// treat as nothing to push.
engine::RigidBody* StuntManager::CarBody() const {
    const engine::SceneObject* car = currentCars.Get();
    return car ? car->FindComponent<engine::RigidBody>() : nullptr;
}

MotorbikeController* StuntManager::Car() const {
    const engine::SceneObject* car = currentCars.Get();
    return car ? car->FindComponent<MotorbikeController>() : nullptr;
}

// --- level start ---

void StuntManager::OnCreate() {
    engine::Time& time = GetEngine().GetTime();
    // Pausing and falling set the time scale to 0 on the engine's clock, which is not part of the
    // scene. Without this a level loaded from either state could start frozen.
    time.SetTimeScale(1.0f);
    time.SetTargetFrameRate(60);
    StartCam = Cams.empty() ? engine::Ref<engine::SceneObject>() : Cams.front();
    SetShown(CompletePanel, false);
    StartRoutine(Soundwait());
    if (MyUI* ui = MyUI::Instance())
        ui->setText();
    if (prefs::Get(prefs::kMyAd) == 1) {
        // Cleared before it is shown: an advert owed is shown at most once. The date-gated
        // advert comes with the advertising work; until then the debt just lapses.
        prefs::Set(prefs::kMyAd, 0);
    }
}

void StuntManager::OnEnable() {
    engine::Time& time = GetEngine().GetTime();
    time.SetTimeScale(1.0f);
    time.SetTargetFrameRate(60);
    SpawnVehicle();
    if (MyUI* ui = MyUI::Instance()) {
        // The controls stay off until startWaitt has finished the countdown.
        ui->ControllerOff();
        ui->LatStayingPoint = EndPoint;
        ui->CurrentCar = currentCars;
        // Called last, after the end point and the vehicle it has to work with are handed over;
        // the vehicle in turn needs SpawnVehicle to have run.
        ui->CalculateDistance();
    }
}

void StuntManager::SpawnVehicle() {
    if (currentCars)
        return; // enabled again: the run keeps its vehicle
    if (Cars.empty()) {
        engine::log::Error("StuntManager: the level lists no vehicle to ride");
        return;
    }
    std::int32_t index = prefs::Get(prefs::kCarNumber);
    // The negative test comes first, because a negative index cast to an unsigned type would turn
    // into a huge one. An empty slot is also replaced by the first vehicle, which may itself be
    // empty and is therefore tested again below.
    if (index < 0 || static_cast<std::size_t>(index) >= Cars.size() || !Cars[index]) {
        engine::log::Error(
            "StuntManager: \"CarNumber\" {} is not one of this level's {} vehicles; riding the "
            "first",
            index, Cars.size());
        index = 0;
    }
    const engine::SceneObject* source = Cars[static_cast<std::size_t>(index)].Get();
    if (!source) {
        engine::log::Error("StuntManager: the level's first vehicle is missing");
        return;
    }
    Vector3 position{};
    engine::Quaternion rotation = engine::Quaternion::Identity();
    if (const engine::SceneObject* start = StartingPoint.Get()) {
        position = start->GetTransform().Position();
        rotation = start->GetTransform().Rotation();
    } else {
        engine::log::Error("StuntManager: the level has no start marker; starting at the origin");
    }
    // The copy keeps the marker's rotation and starts 1 m above it, so it drops onto the track.
    engine::SceneObject& car =
        GetEngine().Copy(*source, position + Vector3{0.0f, 1.0f, 0.0f}, rotation);
    // The listed vehicle may be switched off in the scene, so the copy is switched on explicitly.
    car.SetActive(true);
    currentCars = &car;
    if (engine::RigidBody* body = car.FindComponent<engine::RigidBody>()) {
        body->angularDrag = 2.0f;
        // Kept before anything changes the mass, because HeightCap makes the bike heavier for a
        // while and needs the original to restore.
        carMass_ = body->mass;
    }
}

void StuntManager::OnStart() {
    instance_ = this;
    // With an invalid level number the scene is being left, so neither the countdown nor the
    // display reset is started.
    if (!CheckLevelNumber())
        return;
    ShowStarBalance();
    // Raised from 0 to 1 in any scene but that of level 0, and put back to 0 by LevelComplete.
    if (ActiveSceneName(GetEngine()) != prefs::LevelScene(0) && prefs::Get(prefs::kSad) == 0)
        prefs::Set(prefs::kSad, 1);
    GetEngine().GetTime().SetTimeScale(1.0f);
    StartRoutine(startWaitt());
    if (engine::SceneObject* panel = CompletePanel.Get())
        if (panel->GetTransform().ChildCount() > 0) {
            engine::SceneObject& first = panel->GetTransform().Child(0);
            if (first.GetTransform().ChildCount() > 3)
                SetClickable(&first.GetTransform().Child(3));
        }
    FlyHelicopter();
    ResetDisplay();
    // Stretched far more across and upwards than along the track, so a bike arriving high or off
    // to one side still meets it.
    if (engine::SceneObject* end = GetEngine().Find("EndCollider"))
        end->GetTransform().SetLocalScale({50.0f, 50.0f, 2.2f});
    PlaceNitroRefills();
    if (engine::SceneObject* fireworks = FireWorkork.Get()) {
        // The count is unsigned, so each subtraction is guarded; with no children, n - 1 would
        // wrap to a huge index.
        const std::size_t n = fireworks->GetTransform().ChildCount();
        if (n >= 1)
            ShowChild(fireworks, n - 1, false);
        if (n >= 2)
            ShowChild(fireworks, n - 2, false);
    }
}

// "LevelNumber" names the level being played. Out of the levels' range (a damaged store)
// the run cannot be scored, so the player goes back to the level choice; a level started
// by its own name (not from the level choice) makes its index the one being played.
bool StuntManager::CheckLevelNumber() {
    const std::int32_t stored = prefs::Get(prefs::kLevelNumber);
    if (!ValidLevel(stored)) {
        engine::log::Error("StuntManager: \"LevelNumber\" {} is not a level (0 to {}); back to "
                           "the level choice",
                           stored, prefs::kLevelCount - 1);
        if (engine::SceneManager* scenes = Scenes())
            scenes->LoadScene(kLevelChoiceScene);
        return false;
    }
    // The title, the unlocking and the step to the next level all read the stored number, so it
    // has to match the scene before they run. Starting level 3 with 5 stored writes 3; a scene
    // without a level name leaves the stored number alone.
    const int own = LevelOfScene(ActiveSceneName(GetEngine()));
    if (own >= 0 && own != stored) {
        engine::log::Info("StuntManager: playing level {} (\"LevelNumber\" was {})", own, stored);
        prefs::Set(prefs::kLevelNumber, own);
    }
    return true;
}

void StuntManager::ResetDisplay() {
    MyUI* ui = MyUI::Instance();
    if (!ui)
        return;
    // Levels are stored from 0 and shown from 1, so index 0 reads "Level 1".
    if (engine::Text* title = ui->LLevelNumber.Get())
        title->text.assign("Level ").append(std::to_string(prefs::Get(prefs::kLevelNumber) + 1));
    ui->isEnd = false;
    // DesktopControls ignores throttle, tilt and nitro while this is false, which keeps the keys
    // dead during the countdown.
    ui->isStarted = false;
    ui->counter = 0;
    SetShown(ui->PausePanel, false);
    SetShown(ui->FailedPanel, false);
    SetShown(ui->CompletedPanel, false);
    SetShown(ui->timerObj, false);
    ui->nitroCounter = MyUI::kStartShots;
    if (engine::SceneObject* nitro = ui->nitroObj.Get()) {
        // Hidden until the countdown is over; startWaitt shows it and sets the same three children
        // again.
        nitro->SetActive(false);
        SetClickable(nitro);
        ShowChild(nitro, 1, false);
        ShowChild(nitro, 2, false);
        ShowChild(nitro, 3, true);
    }
}

void StuntManager::FlyHelicopter() {
    engine::SceneObject* heli = Helicopter.Get();
    const engine::SceneObject* end = EndPoint.Get();
    engine::TweenSystem* tweens = engine::TweenSystem::Current();
    if (!heli || !end || !tweens)
        return;
    const Vector3 target = end->GetTransform().Position() + Vector3{0.0f, 2.0f, 100.0f};
    // One pass lasts the end's distance along z at 7 m/s; an end at or behind the start
    // leaves the helicopter where it is.
    const float seconds = end->GetTransform().Position().z / 7.0f;
    // An end at z 350 gives a pass of 50 seconds. The negated test turns away a NaN along with
    // zero and negative values.
    if (!(seconds > 0.0f))
        return;
    engine::TweenOptions options;
    options.duration = seconds;
    options.ease = engine::EaseType::Linear;
    options.loop = engine::LoopType::Restart;
    options.local = true;
    tweens->MoveTo(*heli, target, options);
}

void StuntManager::PlaceNitroRefills() {
    Rotators = GetEngine().Find("Rotators");
    const engine::SceneObject* marks = Rotators.Get();
    const engine::SceneObject* refill = NitroTemplate.Get();
    if (!marks || !refill)
        return;
    const engine::Quaternion turn = engine::Quaternion::Euler(0.0f, -80.0f, 0.0f);
    const engine::Transform& t = marks->GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        const engine::SceneObject& mark = t.Child(i);
        // Each active mark gets one refill, 1 m up and 2 m further along z, so switching a mark
        // off takes its refill out of the level.
        if (!mark.ActiveInHierarchy())
            continue;
        GetEngine()
            .Copy(*refill, mark.GetTransform().Position() + Vector3{0.0f, 1.0f, 2.0f}, turn)
            .SetActive(true);
    }
}

// The sounds come 0.5, 2.5, 4.5, 6.5 and 7.5 seconds after the start. The numbers on the display
// run in startWaitt with their own step, so changing one timing does not move the other.
engine::Routine StuntManager::Soundwait() {
    co_await engine::WaitSeconds{0.5f};
    if (sounds* s = sounds::Instance())
        sounds::Play(s->S3);
    co_await engine::WaitSeconds{2.0f};
    if (sounds* s = sounds::Instance())
        sounds::Play(s->S2);
    co_await engine::WaitSeconds{2.0f};
    if (sounds* s = sounds::Instance())
        sounds::Play(s->S1);
    co_await engine::WaitSeconds{2.0f};
    if (sounds* s = sounds::Instance())
        sounds::Play(s->go);
    co_await engine::WaitSeconds{1.0f};
    if (sounds* s = sounds::Instance())
        sounds::Play(s->RaceSound);
}

engine::Routine StuntManager::startWaitt() {
    if (!MyUI::Instance()) {
        prefs::Set(prefs::kOnce, 0);
        co_return;
    }
    for (std::size_t i = 0;; ++i) {
        // Fetched again on each round, since the display may have gone during the wait; the
        // countdown then ends without turning the controls on.
        MyUI* ui = MyUI::Instance();
        if (!ui)
            co_return;
        if (i >= ui->Numbers.size())
            break;
        // Copied before the wait, so hiding the number afterwards does not reach back into the
        // display's list.
        const engine::Ref<engine::SceneObject> number = ui->Numbers[i];
        SetShown(number, true);
        co_await engine::WaitSeconds{kCountdownStep};
        SetShown(number, false);
    }
    // Needs no null test: the loop ends right after finding the display, with no wait in between.
    MyUI* ui = MyUI::Instance();
    ui->ControllerON();
    if (engine::SceneObject* nitro = ui->nitroObj.Get()) {
        nitro->SetActive(true);
        ui->setText();
        SetClickable(nitro);
        ShowChild(nitro, 1, false);
        ShowChild(nitro, 2, false);
        ShowChild(nitro, 3, true);
    }
    prefs::Set(prefs::kOnce, 0);
}

// --- steps ---

void StuntManager::OnPhysicsStep() {
    // The tilt buttons push every physics step they are held (not every frame, so the
    // tilt is as strong at 30 frames per second as at 60).
    if (AutoRotate)
        return;
    engine::RigidBody* body = CarBody();
    if (!body)
        return;
    // Positive torque about x turns the nose down and negative turns it up; with both held they
    // cancel. As an acceleration it does not depend on the mass, which other steps here change.
    if (RotForward)
        body->AddTorque({kTiltAcceleration, 0.0f, 0.0f}, engine::ForceMode::Acceleration);
    if (RotBackward)
        body->AddTorque({-kTiltAcceleration, 0.0f, 0.0f}, engine::ForceMode::Acceleration);
}

void StuntManager::OnFrame() {
    DesktopControls();
    HeightCap();
}

void StuntManager::HeightCap() {
    engine::SceneObject* car = currentCars.Get();
    engine::RigidBody* body = CarBody();
    if (!car || !body)
        return;
    engine::Transform& t = car->GetTransform();
    Vector3 p = t.Position();
    // The position is clamped on every frame spent above the cap, and only the height is touched,
    // so the bike keeps moving along the track.
    if (p.y >= kHeightCap) {
        p.y = kHeightCap;
        t.SetPosition(p);
        // The extra mass and the downward push are given once per spell. The counter leaves 0 in
        // this same frame, and a new spell can begin only after it has run out and the mass is
        // restored.
        if (HCounter == 0) {
            body->mass = kHeightCapMass;
            body->AddForce({0.0f, -1000.0f, 0.0f}, engine::ForceMode::Acceleration);
            isHight = true;
        }
    }
    if (isHight) {
        ++HCounter;
        if (HCounter >= kHeightCapFrames) {
            body->mass = carMass_;
            HCounter = 0;
            isHight = false;
        }
    }
}

void StuntManager::DesktopControls() {
    const auto* input = GetEngine().GetService<engine::Input>();
    if (!input)
        return;
    using engine::InputAction;
    // One press toggles the pause. After a fall or a finish it does nothing, so the pause panel
    // cannot open over the other two.
    if (input->BackPressed() || input->ActionPressed(InputAction::Pause)) {
        if (paused_)
            Reseme();
        else if (!failed_ && !isEnd)
            PauseLevel();
    }
    // Works in any state, paused and failed included. It returns at once so that no control call
    // reaches a level that is being reloaded.
    if (input->GetKeyDown(engine::KeyCode::R)) {
        Restart();
        return;
    }
    if (input->ActionPressed(InputAction::Confirm)) {
        if (failed_) {
            Restart();
            return;
        }
        // Set by WinWait once the stored number names the next level, so confirming loads that
        // one. Before that, the same call would load the level just finished.
        if (advanced_) {
            Next11(prefs::LevelScene(prefs::Get(prefs::kLevelNumber)));
            return;
        }
    }
    const MyUI* ui = MyUI::Instance();
    // When this turns false, all three wishes below turn false too, so keys still held at a pause
    // or a fall are released through the ordinary release calls.
    const bool on = ui && ui->isStarted && !paused_ && !failed_ && !isEnd;
    const float stick = input->GetControllerAxis(engine::ControllerAxis::LeftX);
    // The throttle counts as pressed past half its travel, and the stick as a tilt past half of
    // its own.
    const bool throttle = on && input->Throttle() > 0.5f;
    const bool backward = on && (input->ActionHeld(InputAction::Left) || stick < -0.5f);
    const bool forward = on && (input->ActionHeld(InputAction::Right) || stick > 0.5f);

    // RaceDown plays a sound and may give a kick, so it is called on the press or when something
    // else has stopped the bike, not on every frame of holding.
    const MotorbikeController* bike = Car();
    // Held through a nitro shot, whose end lets the throttle go: take it up again.
    if (throttle && (!keyThrottle_ || (bike && !bike->isRunning)))
        RaceDown();
    else if (!throttle && keyThrottle_)
        RaceUp();
    keyThrottle_ = throttle;
    // Only changes lead to a call, so idle keys do not cancel a tilt that is held through the
    // messages.
    if (backward != keyBackward_)
        backward ? TiltBackward() : TiltBackwardUp();
    keyBackward_ = backward;
    if (forward != keyForward_)
        forward ? TiltForward() : TiltForwardUp();
    keyForward_ = forward;
    // The display is known to exist here, as it is part of the condition. The shot goes through
    // its button and not straight to this class, because the display keeps the count of shots.
    if (on && input->ActionPressed(InputAction::Nitro))
        MyUI::Instance()->NitroClick();
}

// --- controls ---

void StuntManager::SetCom(const Vector3& offset) {
    if (MotorbikeController* bike = Car())
        bike->com = offset;
}

void StuntManager::RaceDown() {
    if (sounds* s = sounds::Instance())
        sounds::Play(s->BikeSound);
    MotorbikeController* bike = Car();
    if (bike) {
        SetShown(bike->Exaust, true);
        bike->isRunning = true;
    }
    // The flag limits the forward kick to one per kKickSeconds, so tapping the throttle quickly
    // does not stack kicks.
    if (!isThurst) {
        isThurst = true;
        if (engine::RigidBody* body = CarBody())
            body->AddForce({0.0f, 0.0f, kKick}, engine::ForceMode::Acceleration);
        StartRoutine(ThurstWait());
    }
}

engine::Routine StuntManager::ThurstWait() {
    co_await engine::WaitSeconds{kKickSeconds};
    isThurst = false;
}

// Harmless to call without a press before it. The kick flag is left to ThurstWait, so letting go
// and pressing again does not earn an early second kick.
void StuntManager::RaceUp() {
    if (sounds* s = sounds::Instance())
        sounds::Stop(s->BikeSound);
    if (MotorbikeController* bike = Car()) {
        SetShown(bike->Exaust, false);
        bike->isRunning = false;
    }
}

// Moves the centre of mass and sets the flag only; the turning itself is done by OnPhysicsStep for
// as long as the flag stands.
void StuntManager::TiltForward() {
    SetCom(kTiltCom);
    RotForward = true;
}

void StuntManager::TiltForwardUp() {
    SetCom(kRideCom);
    RotForward = false;
}

void StuntManager::TiltBackward() {
    SetCom(kTiltCom);
    RotBackward = true;
}

void StuntManager::TiltBackwardUp() {
    SetCom(kRideCom);
    RotBackward = false;
}

void StuntManager::NitroClick() {
    if (engine::RigidBody* body = CarBody()) {
        body->AddForce({0.0f, 0.0f, kKick}, engine::ForceMode::Acceleration);
        // Doubles every component, not just the forward one: 20 m/s ahead while falling at 3
        // becomes 40 ahead and 6 down.
        body->SetVelocity(body->Velocity() * 2.0f);
    }
    // Runs the throttle for the length of the shot, whether or not the player holds it, and adds
    // its own kick if none is running.
    RaceDown();
    if (const MotorbikeController* bike = Car()) {
        SetShown(bike->Exaust, true);
        SetExhaustColour(bike->Exaust.Get(), engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    }
    StartRoutine(speedWait());
}

engine::Routine StuntManager::speedWait() {
    co_await engine::WaitSeconds{kNitroSeconds};
    // Ends the throttle even if the key is still down; DesktopControls notices that the bike has
    // stopped running and presses again on a later frame.
    RaceUp();
    if (const MotorbikeController* bike = Car())
        SetExhaustColour(bike->Exaust.Get(), engine::Color::White());
    // Given as an impulse, so unlike the kicks its effect depends on the bike's mass.
    if (engine::RigidBody* body = CarBody())
        body->AddForce({0.0f, kNitroLanding, 0.0f}, engine::ForceMode::Impulse);
}

// --- stars and the end ---

void StuntManager::ShowStarBalance() {
    if (engine::Text* text = TotalStar.Get())
        text->text = std::to_string(prefs::Get(prefs::kTotalStar));
}

void StuntManager::UpdateStars(engine::SceneObject& coinss) {
    if (sounds* s = sounds::Instance())
        sounds::Play(s->CoinSound);
    // Stored at once and not at the finish, so stars picked up before a fall or a restart stay in
    // the balance.
    temp = prefs::Get(prefs::kTotalStar) + 1;
    prefs::Set(prefs::kTotalStar, temp);
    ShowStarBalance();
    if (engine::TweenSystem* tweens = engine::TweenSystem::Current()) {
        engine::TweenOptions options;
        options.duration = 1.0f;
        options.ease = engine::EaseType::Linear;
        // The star drifts 10 m to the side, 5 up and 5 ahead of where it was, within one second.
        tweens->MoveTo(coinss, coinss.GetTransform().Position() + Vector3{-10.0f, 5.0f, 5.0f},
                       options);
    }
}

void StuntManager::LevelComplete() {
    prefs::Set(prefs::kSad, 0);
    if (sounds* s = sounds::Instance())
        sounds::Play(s->completionSound);
    const std::string& scene = ActiveSceneName(GetEngine());
    // The completed count is guarded by a mark under the scene's name, and the unlocking by a
    // separate mark under the level's index. Riding a finished level again changes neither.
    if (prefs::Get(scene) == 0) {
        prefs::Set(scene, 1);
        prefs::Set(prefs::kLevelsCompleted, prefs::Get(prefs::kLevelsCompleted) + 1);
    }
    // Must be read before WinWait moves the stored number on, half a second later.
    const std::int32_t level = prefs::Get(prefs::kLevelNumber);
    const std::string done = prefs::LevelDoneKey(level);
    // Finishing level 4 for the first time with kLocked at 3 raises it to 5; finishing level 2
    // with it at 5 leaves it there, since 3 is not greater.
    if (prefs::Get(done) == 0) {
        prefs::Set(done, 1);
        // Only ever grows: completing an early level again, or for the first time after
        // a later one was unlocked, keeps the levels open that were open.
        if (level + 1 > prefs::Get(prefs::kLocked))
            prefs::Set(prefs::kLocked, level + 1);
    }
    SetShown(FireWorkork, true);
    SetShown(FireWorkork2, true);
    // Set straight away and not after the first wait, so a tumble just past the end cannot turn
    // the win into a fall.
    isEnd = true;
    StartRoutine(WinWait());
}

// Counted from the finish, the stored level moves on at 0.5 seconds, the bike's mass changes at
// 3.5 and the completed panel shows at 5.5.
engine::Routine StuntManager::WinWait() {
    co_await engine::WaitSeconds{0.5f};
    if (sounds* s = sounds::Instance())
        sounds::Stop(s->BikeSound);
    isEnd = true;
    if (MyUI* ui = MyUI::Instance())
        ui->isEnd = true;
    std::int32_t next = prefs::Get(prefs::kLevelNumber) + 1;
    // After the last level the count wraps round to the first, which keeps the stored number
    // within the range CheckLevelNumber accepts.
    if (next >= prefs::kLevelCount)
        next = 0;
    prefs::Set(prefs::kLevelNumber, next);
    advanced_ = true;
    co_await engine::WaitSeconds{3.0f};
    if (engine::RigidBody* body = CarBody())
        body->mass = kWinMass;
    co_await engine::WaitSeconds{2.0f};
    if (MyUI* ui = MyUI::Instance())
        ui->ShowLevelCompleted();
    GetEngine().GetTime().SetTimeScale(1.0f);
    SetShown(FireWorkork2, false);
}

void StuntManager::LevelFailed() {
    // The first outcome stands: a fall after the finish, or a second fall, changes nothing.
    if (isEnd || failed_)
        return;
    failed_ = true;
    // Stops the bike's sound and thrust here, since the throttle may still be held at the moment
    // of the fall.
    RaceUp();
    if (MyUI* ui = MyUI::Instance())
        ui->ShowLevelFail();
    StartRoutine(Waittt());
}

engine::Routine StuntManager::Waittt() {
    // Leaves a second of motion for the fall to be seen before time stops. Restart and ManinMenu
    // set the scale back to 1.
    co_await engine::WaitSeconds{1.0f};
    GetEngine().GetTime().SetTimeScale(0.0f);
}

void StuntManager::PauseLevel() {
    paused_ = true;
    if (MyUI* ui = MyUI::Instance())
        ui->ShowPauesePop();
    // Frames have to keep running at a scale of 0, because the press that resumes the level is
    // read in OnFrame.
    GetEngine().GetTime().SetTimeScale(0.0f);
}

void StuntManager::Reseme() {
    paused_ = false;
    GetEngine().GetTime().SetTimeScale(1.0f);
    SetShown(PausePanel, false);
    if (MyUI* ui = MyUI::Instance())
        ui->Resume();
}

void StuntManager::ManinMenu() {
    // The clock outlives the scene, so leaving from a pause or a fall without this would carry the
    // stopped time into the menu.
    GetEngine().GetTime().SetTimeScale(1.0f);
    if (engine::SceneManager* scenes = Scenes())
        scenes->LoadScene(kVehicleChoiceScene);
}

void StuntManager::Restart() {
    GetEngine().GetTime().SetTimeScale(1.0f);
    if (engine::SceneManager* scenes = Scenes())
        scenes->ReloadScene();
}

// Leaves the time scale as it is; a level loaded this way sets it to 1 in its own OnCreate.
void StuntManager::Next11(const std::string& levelName) {
    if (engine::SceneManager* scenes = Scenes())
        scenes->LoadScene(levelName);
}

// The strings are the names under which fields and messages are registered, spelling included, so
// changing one affects whatever refers to it by name.
void StuntManager::Describe(engine::TypeBuilder& b) {
    b.Field<&StuntManager::Cars>("Cars")
        .Field<&StuntManager::StartingPoint>("StartingPoint")
        .Field<&StuntManager::NitroTemplate>("NitroTemplate")
        .Field<&StuntManager::Helicopter>("Helicopter")
        .Field<&StuntManager::Cams>("Cams")
        .Field<&StuntManager::CompletePanel>("CompletePanel")
        .Field<&StuntManager::FireWorkork>("FireWorkork")
        .Field<&StuntManager::FireWorkork2>("FireWorkork2")
        .Field<&StuntManager::EndPoint>("EndPoint")
        .Field<&StuntManager::PausePanel>("PausePanel")
        .Field<&StuntManager::TotalStar>("TotalStar");
    b.Message<&StuntManager::RaceDown>("RaceDown")
        .Message<&StuntManager::RaceUp>("RaceUp")
        .Message<&StuntManager::TiltForward>("TiltForward")
        .Message<&StuntManager::TiltForwardUp>("TiltForwardUp")
        .Message<&StuntManager::TiltBackward>("TiltBackward")
        .Message<&StuntManager::TiltBackwardUp>("TiltBackwardUp")
        .Message<&StuntManager::NitroClick>("NitroClick")
        .Message<&StuntManager::LevelComplete>("LevelComplete")
        .Message<&StuntManager::LevelFailed>("LevelFailed")
        .Message<&StuntManager::PauseLevel>("PauseLevel")
        .Message<&StuntManager::Reseme>("Reseme")
        .Message<&StuntManager::ManinMenu>("ManinMenu")
        .Message<&StuntManager::Restart>("Restart")
        .Message<&StuntManager::Next11>("Next11");
}

} // namespace game
