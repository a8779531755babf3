/*
 * Runs the sounds of one car: a looping engine source whose pitch follows the speed, and a small
 * pool of one-shot sources for hits and nitro. OnCreate makes the sources, OnStart looks up the
 * driving component, and OnFrame then reads that component to start the loop and set its pitch.
 * Clips come from the SoundManager, which also does the playing when there is one. Messages
 * registered in Describe let other objects trigger one-shots or change the engine's volume. The
 * engine's start and its restart countdown both wait while the game clock is paused.
 */
#include "game/audio/player_sounds.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/scene_object.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/car_kinematics.hpp"
#include "game/core/time_manager.hpp"

#include <algorithm>

namespace game {

namespace {
bool ClockPaused() {
    const TimeManager* time = TimeManager::FindInstance();
    return time && time->MasterSource().IsPaused();
}

// With no time manager no time passes, so the countdown in OnFrame stands still.
float ClockDelta() {
    const TimeManager* time = TimeManager::FindInstance();
    return time ? time->MasterSource().DeltaTime() : 0.0f;
}

engine::AudioSource& AddCarSource(engine::SceneObject& car, float volume, bool loop,
                                  float minDistance) {
    engine::AudioSource& s = car.AddComponent<engine::AudioSource>();
    s.playOnEnable = false;
    s.volume = volume;
    s.loop = loop;
    s.spatial = true;
    s.minDistance = minDistance;
    // The engine fades out sooner than the hits and nitro, which carry.
    s.maxDistance = loop ? 60.0f : 150.0f;
    return s;
}
} // namespace

void PlayerSounds::OnCreate() {
    // A copied car brings its players along (the fields point at the copies).
    if (playerSources.empty())
        for (int i = 0; i < kPlayerSources; ++i)
            playerSources.emplace_back(&AddCarSource(Object(), 1.0f, false, 10.0f));
    // The loop is made at volume 0, so it can already run unheard until a game start, a car change
    // or a volume call raises it.
    if (!engineSource) {
        engine::AudioSource& s = AddCarSource(Object(), 0.0f, true, 1.0f);
        s.pitch = minEnginePitch;
        // The manager may not exist yet; OnFrame then fills in the clip just before the first
        // play.
        if (const SoundManager* manager = SoundManager::FindInstance())
            s.clip = manager->engineLoop;
        engineSource = &s;
    }
}

void PlayerSounds::FindKinematics() {
    playerKinematics = nullptr;
    kinematicsComponent_ = nullptr;
    for (std::size_t i = 0; i < Object().ComponentCount(); ++i) {
        engine::Component& c = Object().ComponentAt(i);
        if (auto* k = dynamic_cast<const CarKinematics*>(&c); k && !c.IsDestroyed()) {
            playerKinematics = k;
            kinematicsComponent_ = &c;
            return;
        }
    }
}

// The raw pointer cannot tell when its component is gone, but the reference to that same component
// can, so the pointer is handed out only while the reference holds.
const CarKinematics* PlayerSounds::Kinematics() const {
    return kinematicsComponent_ ? playerKinematics : nullptr;
}

void PlayerSounds::OnStart() {
    FindKinematics();
}

// With the default idle pitch, 40 m/s gives 0.5 + 40 * 0.015 = 1.1. Reversing clamps to the idle
// pitch. minEnginePitch must not exceed kMaxEnginePitch, because std::clamp needs ordered bounds.
float PlayerSounds::EnginePitch(float speed) const {
    return std::clamp(minEnginePitch + speed * kPitchPerSpeed, minEnginePitch, kMaxEnginePitch);
}

void PlayerSounds::OnFrame() {
    engine::AudioSource* engine = engineSource.Get();
    const CarKinematics* car = Kinematics();
    if (engine && car) {
        const float speed = car->ForwardSpeed();
        const bool dead = car->IsDead();
        // A paused loop is left for the manager's resume to continue, and a dead car does not
        // start its loop again.
        if (speed > 0.0f && !engine->IsPlaying() && !engine->IsPaused() && !dead &&
            !ClockPaused()) {
            if (SoundManager* manager = SoundManager::FindInstance()) {
                if (!engine->clip)
                    engine->clip = manager->engineLoop;
                manager->PlaySource(*engine, false);
            } else {
                engine->Play();
            }
        }
        if (dead)
            engine->pitch = minEnginePitch;
        else if (engine->IsPlaying())
            engine->pitch = EnginePitch(speed);
    }
    // Zero still counts as running; only a value below it fires. With frames of 0.4 s, 1.0 goes to
    // 0.6, 0.2 and then -0.2, so the third frame restores the volume and switches the timer off.
    if (engineSourceDelayTimer >= 0.0f && !ClockPaused()) {
        engineSourceDelayTimer -= ClockDelta();
        if (engineSourceDelayTimer < 0.0f) {
            engineSourceDelayTimer = -1.0f;
            OnRestartPlayerEngine();
        }
    }
}

void PlayerSounds::PlayPlayerSound(PlayerSoundsType soundType) {
    SoundManager* manager = SoundManager::FindInstance();
    if (!manager)
        return;
    for (const engine::Ref<engine::AudioSource>& ref : playerSources) {
        engine::AudioSource* s = ref.Get();
        // A paused player is still busy: it holds a sound that the resume will finish.
        if (!s || s->IsPlaying() || s->IsPaused())
            continue;
        s->clip = soundType == PlayerSoundsType::Hit ? manager->bang : manager->nitroStartClip;
        manager->PlaySource(*s, false);
        return;
    }
}

void PlayerSounds::OnNitroActive(bool active) {
    if (active)
        PlayPlayerSound(PlayerSoundsType::Nitro);
}

void PlayerSounds::OnBackwashActive(bool active) {
    if (active)
        PlayPlayerSound(PlayerSoundsType::Nitro);
}

void PlayerSounds::PlayNearMissSound() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->PlayNearMiss();
}

void PlayerSounds::OnStartGame() {
    if (engine::AudioSource* s = engineSource.Get()) {
        s->Stop();
        s->volume = 1.0f;
        s->pitch = minEnginePitch;
    }
}

// The countdown ends by setting full volume again, which overrides a volume change made during
// that second.
void PlayerSounds::OnChangePlayerCar() {
    if (engine::AudioSource* s = engineSource.Get()) {
        s->Stop();
        s->pitch = minEnginePitch;
        s->volume = 1.0f;
    }
    engineSourceDelayTimer = 1.0f;
}

// The loop keeps running at volume 0, so restarting the engine only has to raise the volume.
void PlayerSounds::OnPausePlayerEngine() {
    UpdatePlayerEngineVolume(0.0f);
}

void PlayerSounds::OnRestartPlayerEngine() {
    UpdatePlayerEngineVolume(1.0f);
}

void PlayerSounds::UpdatePlayerEngineVolume(float vol) {
    if (engine::AudioSource* s = engineSource.Get())
        s->volume = vol;
}

void PlayerSounds::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerSounds::playerSources>("playerSources")
        .Field<&PlayerSounds::engineSource>("engineSource")
        .Field<&PlayerSounds::minEnginePitch>("minEnginePitch");
    b.Message<&PlayerSounds::PlayPlayerSound>("PlayPlayerSound");
    b.Message<&PlayerSounds::OnNitroActive>("OnNitroActive");
    b.Message<&PlayerSounds::OnBackwashActive>("OnBackwashActive");
    b.Message<&PlayerSounds::PlayNearMissSound>("PlayNearMissSound");
    b.Message<&PlayerSounds::OnStartGame>("OnStartGame");
    b.Message<&PlayerSounds::OnChangePlayerCar>("OnChangePlayerCar");
    b.Message<&PlayerSounds::OnPausePlayerEngine>("OnPausePlayerEngine");
    b.Message<&PlayerSounds::OnRestartPlayerEngine>("OnRestartPlayerEngine");
}

} // namespace game
