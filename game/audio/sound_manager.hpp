#pragma once
// The racer's audio hub: music, pooled effect players, the music and sound switches, and
// pausing every source with the game clock and the application.

#include "engine/core/asset.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "engine/scene/audio_clip.hpp"
#include "game/core/singleton.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {
class AudioSource;
class SceneObject;
} // namespace engine

namespace game {

class PlayerSounds;

/// Plays the menu and race music, pools short players for interface clicks, pickups and
/// game cues, keeps the music and sound switches (stored as "sm_mu" and "sm_sf", 1 for
/// on), and pauses and resumes every audio source when the game clock or the application
/// pauses.
///
/// Music is either the menu piece (`musicSource`) or the race piece (`bgSource`);
/// `musicClip` names the one that counts as music now, which the music switch mutes and
/// the sound switch leaves alone. A pool plays on its first player that is not playing;
/// when all are busy the sound is skipped. Cues asked for while the game is paused do not
/// start, except interface clicks, which are heard once at the camera.
///
/// The scene's sources (what the switches and the music stop reach): every audio source
/// under the level's root (hidden ones too) while there is a level and
/// `useLevelRootToFindSources`, else every source of the running scenes; the manager's own
/// players are always among them.
class SoundManager : public Singleton<SoundManager> {
public:
    enum class GeneralGameSounds { BackFromBoost = 0, MissionCompleted = 1 };

    /// A positional effect player on an object of its own (a child of the manager's).
    struct FxSoundSource {
        engine::Ref<engine::SceneObject> go;
        engine::Ref<engine::AudioSource> s;

        static void Describe(engine::TypeBuilder& b);
    };

    /// Stored switch keys.
    static constexpr std::string_view kMusicKey = "sm_mu";
    static constexpr std::string_view kSoundsKey = "sm_sf";
    /// Interface players made with the manager.
    static constexpr int kInterfaceSources = 20;
    /// Volume of cues while the music is ducked.
    static constexpr float kDuckedVolume = 0.5f;
    /// Music volume a fade down ends at.
    static constexpr float kFadeDownVolume = 0.1f;
    /// Volume change per second of a music fade.
    static constexpr float kFadeRate = 0.6f;

    // --- clips (set in the scene) ---
    engine::AssetRef<engine::AudioClip> reachedMileStone;
    engine::AssetRef<engine::AudioClip> missionCompleted;
    engine::AssetRef<engine::AudioClip> pickupBackwash;
    engine::AssetRef<engine::AudioClip> pickupCoin;
    engine::AssetRef<engine::AudioClip> nitroStartClip;
    engine::AssetRef<engine::AudioClip> bang;
    engine::AssetRef<engine::AudioClip> engineLoop;
    engine::AssetRef<engine::AudioClip> metersGood;
    engine::AssetRef<engine::AudioClip> backToNormal;
    engine::AssetRef<engine::AudioClip> musicMainMenu;
    engine::AssetRef<engine::AudioClip> click;
    engine::AssetRef<engine::AudioClip> timeOutClip;
    /// The race music: the loaded world's (its track hands it over when made).
    engine::AssetRef<engine::AudioClip> ingameMusic;

    /// Music volume in the menus.
    float offGameBaseVolume = 1.0f;
    std::vector<FxSoundSource> fxSources;
    /// The player car's audio, found on the first frame of a music fade.
    engine::Ref<PlayerSounds> playerEngineSound;
    std::vector<engine::Ref<engine::AudioSource>> gameSoundsSources;
    std::vector<engine::Ref<engine::AudioSource>> interfaceSources;
    std::int32_t gameSourcesNumber = 5;
    std::int32_t fxSourcesNum = 2;
    /// A background-music fade is running.
    bool changeBgVolume = false;
    /// The music is ducked (cues play at kDuckedVolume).
    bool isMusicDownActive = false;
    bool musicOn = true;
    bool soundsOn = true;
    float fadeStartTime = -1.0f;
    float startVolume = 0.0f;
    float finalVolume = 0.0f;
    /// Seconds into the music when it was last paused or stopped.
    float lastMusicTime = 0.0f;
    /// Seconds into the last-seconds warning when it was paused.
    float endingTimeTime = 0.0f;
    float musicVol = 1.0f;
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> jingleSource;
    engine::Ref<engine::AudioSource> endingTimeSource;
    engine::Ref<engine::AudioSource> bgSource;
    engine::Ref<engine::AudioSource> bonusSource;
    engine::Ref<engine::AudioSource> metersSource;
    /// The music player started last.
    engine::Ref<engine::AudioSource> oldMusic;
    /// The clip that counts as music now; none while no music was chosen.
    engine::AssetRef<engine::AudioClip> musicClip;
    /// Pauses pause the music too.
    bool pauseMusic = true;
    bool useLevelRootToFindSources = true;
    /// The two switch buttons: each is told "SetToggleState" with the switch's state.
    engine::Ref<engine::SceneObject> musicTgl;
    engine::Ref<engine::SceneObject> soundTgl;

    /// Times the last-seconds warning was started (the in-race display and tests read it).
    int endingTimeStarts = 0;
    /// Cues asked for, played or skipped: clicks, bonus pickups, general cues.
    int clicks = 0;
    int bonusSounds = 0;
    int generalSounds = 0;
    /// Times the device's own music was checked after the application came back.
    int deviceMusicChecks = 0;
    /// The menu music was chosen last (the race music, or none, since).
    bool offGameMusicPlaying = false;

    // --- music ---
    void PlayOffGameMusic();
    void PlayInGameMusic();
    bool IsInGameMusicPlaying() const;
    void ResetIngameMusic();
    void StopOffGameMusic() { StopMusicSource(); }
    float MusicVolume() const { return musicVol; }
    void SetMusicVolume(float value);
    void UpdateDeviceMusicPlaying();
    /// Starts a fade of the race music down to kFadeDownVolume (true) or back up to 1.
    void bgVolumeControl(bool down);

    // --- cues ---
    void PlayGeneralGameSound(GeneralGameSounds soundType);
    void PlayBonusCollected(int bonusType);
    void PlayCheckpointSound();
    /// A near miss of the player's car: the back-wash whoosh on a cue player.
    void PlayNearMiss();
    void PlayMetersOk();
    void Click();
    void PlayEndingTimeSound();
    void StopEndingTimeSound();
    /// True: remembers where the warning is and stops it; false: continues it from there.
    void PauseEndingTimeSound(bool inPause);
    /// Plays `clip` on a free positional effect player at `position`; skipped when both
    /// are busy.
    void PlayFxAt(const engine::AssetRef<engine::AudioClip>& clip, const engine::Vector3& position);

    /// Plays `source` from its start while the game runs. While it is paused, only a source
    /// allowed to (`bPlayInPause`) is heard, once at the camera, if sounds are on. With
    /// sounds off the source is muted (it still runs, silently).
    void PlaySource(engine::AudioSource& source, bool bPlayInPause);
    /// Records where `source` is and whether it played, then stops it.
    void StopSource(engine::AudioSource& source);
    /// Stops the positional effect players and the jingle.
    void StopAllSources();

    // --- switches ---
    void ToggleMusicOnOff();
    void ToggleSoundsOnOff();

    // --- pause ---
    /// The game clock paused: every active source is paused (the music if `pauseMusic`).
    void OnPause();
    /// The game clock resumed: what the pause held plays on.
    void OnResume();
    void PauseMusicForced();
    void ResumeForced() { OnResume(); }
    void PlayerIsDead() {}

    /// A full-screen advert covers the game: everything goes quiet until it closes, as on a
    /// phone, where the game goes to the background behind it. Calls pair up.
    void PauseForAdvert();
    void ResumeAfterAdvert();
    bool PausedForAdvert() const { return advertPauses > 0; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAppPause(bool paused) override;
    // Going with its scene while an advert shows must not leave the game silent.
    void OnDestroy() override;

private:
    struct Recorded {
        engine::Ref<engine::AudioSource> source;
        bool playing = false;
        float time = 0.0f;
    };

    engine::AudioSource& AddPlayer(float volume, bool loop);
    engine::AudioSource* FreePlayer(const std::vector<engine::Ref<engine::AudioSource>>& pool);
    void PlayFromPool(const std::vector<engine::Ref<engine::AudioSource>>& pool,
                      const engine::AssetRef<engine::AudioClip>& clip, bool ducked,
                      bool bPlayInPause);
    void PlayMusicSource(engine::AudioSource& source);
    void StopMusicSource();
    void UpdateMusicOnOff();
    void SetToggle(const engine::Ref<engine::SceneObject>& button, bool on);
    void StoreSwitch(std::string_view key, bool on);
    bool ClockPaused() const;
    bool HoldsMusic(const engine::AudioSource& source) const;
    /// Fills `found_` with the scene's sources (see the class comment).
    void CollectSceneSources();
    /// Fills `found_` with every active source of the running scenes.
    void CollectActiveSources();
    Recorded& RecordFor(engine::AudioSource& source);
    const Recorded* FindRecord(const engine::AudioSource& source) const;
    /// Pauses every active source; those not paused already have their position and
    /// playing flag recorded for the resume.
    void PauseActiveSources();
    void FadeStep();

    std::vector<engine::AudioSource*> found_;
    std::vector<Recorded> recorded_;
    bool endingTimeRemembered_ = false;
    // The application's pause held the sources and no resume of the clock has given them
    // back yet.
    bool appPausedSources_ = false;
    int advertPauses = 0;
    float volumeBeforeAdvert = 1.0f;
};

/// Plays the audio source on its object whenever the object is shown, if sounds are on.
class PlaySound : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder&) {}

protected:
    void OnEnable() override;
};

} // namespace game
