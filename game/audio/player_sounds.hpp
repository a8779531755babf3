#pragma once
// The player car's sounds: the engine loop and the one-shot car sounds.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/core/player_sounds_type.hpp"

#include <vector>

namespace engine {
class AudioSource;
}

namespace game {

class CarKinematics;

/// Sits on the player's car. Runs the looping engine sound, whose pitch rises with the
/// car's speed (idle pitch at a standstill, 2.4 from about 127 m/s on), and three
/// positional players for the hit and nitro sounds. Clips come from the sound manager and
/// everything plays through its PlaySource, so the sound switch and the game's pause hold
/// here too.
class PlayerSounds : public engine::Behaviour {
public:
    /// One-shot players made with the component.
    static constexpr int kPlayerSources = 3;
    /// Pitch gained per m/s of speed.
    static constexpr float kPitchPerSpeed = 0.015f;
    static constexpr float kMaxEnginePitch = 2.4f;

    std::vector<engine::Ref<engine::AudioSource>> playerSources;
    engine::Ref<engine::AudioSource> engineSource;
    /// Counts down (game seconds) after a car change; off while negative.
    float engineSourceDelayTimer = -1.0f;
    float minEnginePitch = 0.5f;

    /// The engine pitch at `speed` m/s for a car that is not dead.
    float EnginePitch(float speed) const;

    /// A free one-shot player plays the hit or nitro sound; skipped when all three are busy.
    void PlayPlayerSound(PlayerSoundsType soundType);
    void OnNitroActive(bool active);
    void OnBackwashActive(bool active);
    /// "PlayNearMissSound" from the car's effects: the sound manager's whoosh.
    void PlayNearMissSound();
    void OnStartGame();
    void OnChangePlayerCar();
    void OnPausePlayerEngine();
    void OnRestartPlayerEngine();
    void UpdatePlayerEngineVolume(float vol);

    /// The car's driving component on the same object; null before the scene starts.
    const CarKinematics* Kinematics() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    void FindKinematics();

    const CarKinematics* playerKinematics = nullptr;
    engine::Ref<engine::Component> kinematicsComponent_;
};

} // namespace game
