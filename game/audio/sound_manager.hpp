#pragma once
// The sound manager: the members the race session and the core call.

#include "engine/audio/audio_system.hpp"
#include "game/core/singleton.hpp"

namespace game {

/// Plays music and effects. So far it keeps the state its callers can observe (which
/// music plays, whether the last-seconds warning runs) without any audio; playback comes
/// with the audio subsystem.
class SoundManager : public Singleton<SoundManager> {
public:
    enum class GeneralSoundType { BackFromBoost = 0, MissionCompleted = 1 };

    bool inGameMusicPlaying = false;
    bool offGameMusicPlaying = false;
    bool endingTimePlaying = false;
    int endingTimeStarts = 0;
    int clicks = 0;
    int bonusSounds = 0;
    int generalSounds = 0;
    int deviceMusicChecks = 0;
    int advertPauses = 0;
    float volumeBeforeAdvert = 1.0f;

    void PlayOffGameMusic() {
        inGameMusicPlaying = false;
        offGameMusicPlaying = true;
    }
    void PlayInGameMusic() {
        offGameMusicPlaying = false;
        inGameMusicPlaying = true;
    }
    bool IsInGameMusicPlaying() const { return inGameMusicPlaying; }
    void ResetIngameMusic() { inGameMusicPlaying = false; }
    void PlayGeneralGameSound(GeneralSoundType) { ++generalSounds; }
    void PlayBonusCollected(int) { ++bonusSounds; }
    void Click() { ++clicks; }
    void PlayEndingTimeSound() {
        endingTimePlaying = true;
        ++endingTimeStarts;
    }
    void StopEndingTimeSound() { endingTimePlaying = false; }
    void UpdateDeviceMusicPlaying() { ++deviceMusicChecks; }
    void OnPause() {}
    void OnResume() {}

    /// A full-screen advert covers the game: everything goes quiet until it closes, as on a
    /// phone, where the game goes to the background behind it. Calls pair up.
    void PauseForAdvert() {
        if (advertPauses++ > 0)
            return;
        if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
            volumeBeforeAdvert = audio->MasterVolume();
            audio->SetMasterVolume(0.0f);
        }
    }
    void ResumeAfterAdvert() {
        if (advertPauses == 0 || --advertPauses > 0)
            return;
        if (engine::AudioSystem* audio = engine::AudioSystem::Current())
            audio->SetMasterVolume(volumeBeforeAdvert);
    }
    bool PausedForAdvert() const { return advertPauses > 0; }

    static void Describe(engine::TypeBuilder& b) {
        b.Message<&SoundManager::OnPause>("OnPause");
        b.Message<&SoundManager::OnResume>("OnResume");
    }

protected:
    // Going with its scene while an advert shows must not leave the game silent.
    void OnDestroy() override {
        if (advertPauses > 0) {
            advertPauses = 1;
            ResumeAfterAdvert();
        }
    }
};

} // namespace game
