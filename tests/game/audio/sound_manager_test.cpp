// The racer's sound manager on the loopback mixer: the stored switches and what they
// silence, pausing and resuming every source with the game clock and the application,
// the cue pools (reused, never grown, a full pool skips), the music pieces and the fade,
// the last-seconds warning, and the world's race music handed over by its track.

#include "game/audio/sound_manager.hpp"

#include "engine/render/camera.hpp"
#include "game/audio/player_sounds.hpp"
#include "game/core/level_root.hpp"
#include "game/core/time_manager.hpp"
#include "game/track/track_controller.hpp"
#include "game/track/world_road.hpp"
#include "game/ui/ui_manager.hpp"
#include "tests/engine/audio/audio_test_support.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

using game::SoundManager;

struct Level final : game::LevelRoot {
    engine::SceneObject* root = nullptr;
    engine::SceneObject& Root() const override { return *root; }
};

/// A racer-like scene: the clock, a level whose tree holds the manager (so the clock's
/// pause notices reach it), a camera, and clips for every cue.
class SoundManagerTest : public AudioTest {
protected:
    engine::SceneObject& clockObject = Make("TimeManager");
    game::TimeManager& time = clockObject.AddComponent<game::TimeManager>();
    engine::SceneObject& levelObject = Make("LevelManager");
    Level level;
    engine::AssetRef<engine::AudioClip> menu = ToneClip(220, 2.0, true, 0.3);
    engine::AssetRef<engine::AudioClip> race = ToneClip(330, 2.0, true, 0.3);
    engine::AssetRef<engine::AudioClip> coin = ToneClip(880, 0.3, false, 0.3);
    engine::AssetRef<engine::AudioClip> tick = ToneClip(1000, 1.0, false, 0.3);
    SoundManager* sound = nullptr;

    SoundManagerTest() {
        level.root = &levelObject;
        engine.SetService<game::LevelRoot>(&level);
        Make("Camera").AddComponent<engine::Camera>();
    }
    ~SoundManagerTest() override { engine.SetService<game::LevelRoot>(nullptr); }

    /// Makes the manager (reading the stored switches) under the level, or at the scene's
    /// root where the clock's notices do not reach it, and starts it.
    SoundManager& Create(bool inLevel = true) {
        engine::SceneObject& o = Make("SoundManager", inLevel ? &levelObject : nullptr);
        o.SetActive(false);
        sound = &o.AddComponent<SoundManager>();
        sound->musicMainMenu = menu;
        sound->ingameMusic = race;
        sound->pickupCoin = coin;
        sound->pickupBackwash = tick;
        sound->click = coin;
        sound->backToNormal = coin;
        sound->reachedMileStone = coin;
        sound->timeOutClip = tick;
        o.SetActive(true);
        Step();
        return *sound;
    }
    int BusyCuePlayers() const {
        int n = 0;
        for (const auto& s : sound->gameSoundsSources)
            n += s->IsPlaying() ? 1 : 0;
        return n;
    }
    std::size_t SourcesOnManager() const {
        std::vector<engine::AudioSource*> all;
        sound->Object().FindComponentsBelow<engine::AudioSource>(all, true);
        return all.size();
    }
};

TEST_F(SoundManagerTest, StoredSwitchesAreOnOnlyWhenExactlyOne) {
    struct Case {
        std::optional<int> music, sounds;
        bool musicOn, soundsOn;
    };
    const Case cases[] = {{std::nullopt, std::nullopt, true, true},
                          {1, 1, true, true},
                          {0, 1, false, true},
                          {2, 0, false, false},
                          {1, -1, true, false}};
    for (const Case& c : cases) {
        prefs.DeleteAll();
        if (c.music)
            prefs.SetInt("sm_mu", *c.music);
        if (c.sounds)
            prefs.SetInt("sm_sf", *c.sounds);
        SoundManager& s = Create();
        EXPECT_EQ(s.musicOn, c.musicOn) << "sm_mu " << c.music.value_or(99);
        EXPECT_EQ(s.soundsOn, c.soundsOn) << "sm_sf " << c.sounds.value_or(99);
        // Music off: the menu piece starts, but muted.
        EXPECT_EQ(s.musicSource->mute, !c.musicOn);
        engine.Destroy(s.Object());
        Step();
    }
}

TEST_F(SoundManagerTest, SwitchesAreStoredAndSilenceOnlyTheirOwnSources) {
    SoundManager& s = Create();
    ASSERT_TRUE(s.musicSource->IsPlaying());
    engine::SceneObject& car = Make("Car", &levelObject);
    engine::AudioSource& engineLoop = car.AddComponent<engine::AudioSource>();
    engineLoop.clip = ToneClip(100, 1.0, false, 0.3);
    engineLoop.loop = true;
    engineLoop.Play();

    s.ToggleMusicOnOff();
    EXPECT_EQ(prefs.GetInt("sm_mu", 7), 0);
    EXPECT_TRUE(s.musicSource->mute);
    EXPECT_FALSE(engineLoop.mute);
    s.ToggleMusicOnOff();
    EXPECT_EQ(prefs.GetInt("sm_mu", 7), 1);
    EXPECT_FALSE(s.musicSource->mute);

    s.ToggleSoundsOnOff();
    EXPECT_EQ(prefs.GetInt("sm_sf", 7), 0);
    EXPECT_TRUE(engineLoop.mute);
    EXPECT_FALSE(s.musicSource->mute);
    // With sounds off a cue still starts, silently; a near miss is a cue too.
    s.PlayBonusCollected(0);
    EXPECT_EQ(BusyCuePlayers(), 1);
    s.PlayNearMiss();
    EXPECT_EQ(BusyCuePlayers(), 2);
    EXPECT_TRUE(s.gameSoundsSources[0]->mute);

    // What the mix holds: music off and sounds off together are silence.
    s.ToggleMusicOnOff();
    Settle();
    EXPECT_LT(Render(0.05).Peak(), 1e-4f);
    s.ToggleMusicOnOff();
    Settle();
    EXPECT_GT(Render(0.05).Peak(), 0.05f);
}

TEST_F(SoundManagerTest, TheGameClockPausesAndResumesEverySource) {
    SoundManager& s = Create();
    s.PlayInGameMusic();
    ASSERT_TRUE(s.IsInGameMusicPlaying());
    EXPECT_FALSE(s.musicSource->IsPlaying()); // the menu piece gave way
    s.PlayEndingTimeSound();
    Render(0.3);
    const double warningAt = s.endingTimeSource->Time();
    ASSERT_GT(warningAt, 0.2);

    time.PauseGame();
    EXPECT_TRUE(s.bgSource->IsPaused());
    EXPECT_TRUE(s.endingTimeSource->IsPaused());
    Settle();
    EXPECT_LT(Render(0.05).Peak(), 1e-4f);

    // While paused a cue does not start; a click is heard once, at the camera.
    const int voices = audio->ActiveVoiceCount();
    s.PlayBonusCollected(0);
    EXPECT_EQ(BusyCuePlayers(), 0);
    EXPECT_EQ(audio->ActiveVoiceCount(), voices);
    s.Click();
    EXPECT_EQ(audio->ActiveVoiceCount(), voices + 1);

    time.ResumeGame();
    EXPECT_TRUE(s.bgSource->IsPlaying());
    EXPECT_TRUE(s.endingTimeSource->IsPlaying());
    EXPECT_NEAR(s.endingTimeSource->Time(), warningAt, 0.05);
}

TEST_F(SoundManagerTest, AClickWhilePausedWithSoundsOffPlaysNothing) {
    prefs.SetInt("sm_sf", 0);
    SoundManager& s = Create();
    time.PauseGame();
    const int voices = audio->ActiveVoiceCount();
    s.Click();
    EXPECT_EQ(audio->ActiveVoiceCount(), voices);
}

TEST_F(SoundManagerTest, TheApplicationPausesAndResumesEverySource) {
    struct Case {
        const char* what;
        bool gamePausedFirst;
        bool byFocus;
        bool inLevel;
    };
    for (const Case c : {Case{"background", false, false, true}, Case{"focus", false, true, true},
                         Case{"background, game paused", true, false, true},
                         Case{"background, manager outside the level", false, false, false}}) {
        SoundManager& s = Create(c.inLevel);
        s.PlayInGameMusic();
        s.PlayEndingTimeSound();
        Render(0.1);
        if (c.gamePausedFirst)
            time.PauseGame();
        const auto leave = [&](bool away) {
            if (c.byFocus)
                engine.NotifyAppFocus(!away);
            else
                engine.NotifyAppPause(away);
        };
        leave(true);
        EXPECT_FALSE(s.endingTimeSource->IsPlaying()) << c.what;
        Settle();
        EXPECT_LT(Render(0.05).Peak(), 1e-4f) << c.what;
        leave(false);
        Settle();
        if (c.gamePausedFirst) {
            // Back into a paused game: everything stays held until the game resumes.
            EXPECT_TRUE(s.bgSource->IsPaused()) << c.what;
            EXPECT_LT(Render(0.05).Peak(), 1e-4f) << c.what;
            time.ResumeGame();
        }
        EXPECT_TRUE(s.bgSource->IsPlaying()) << c.what;
        EXPECT_TRUE(s.endingTimeSource->IsPlaying()) << c.what;
        EXPECT_GT(Render(0.05).Peak(), 0.05f) << c.what;
        engine.Destroy(s.Object());
        Step();
    }
}

TEST_F(SoundManagerTest, TheCuePoolIsReusedAndNeverGrows) {
    SoundManager& s = Create();
    const std::size_t sources = SourcesOnManager();
    ASSERT_EQ(s.gameSoundsSources.size(), 5u);
    // Six coins in quick succession: the sixth is skipped while five players are busy.
    for (int i = 0; i < 6; ++i)
        s.PlayBonusCollected(0);
    EXPECT_EQ(BusyCuePlayers(), 5);
    // Once they have played out, the next coins take the same players again.
    Render(0.4);
    EXPECT_EQ(BusyCuePlayers(), 0);
    for (int i = 0; i < 3; ++i)
        s.PlayBonusCollected(0);
    EXPECT_EQ(BusyCuePlayers(), 3);
    EXPECT_EQ(SourcesOnManager(), sources);
    // Only the coin (bonus type 0) has a sound.
    s.PlayBonusCollected(1);
    EXPECT_EQ(BusyCuePlayers(), 3);
    // Ducked music plays cues at half volume.
    s.bgVolumeControl(true);
    s.PlayGeneralGameSound(SoundManager::GeneralGameSounds::BackFromBoost);
    EXPECT_EQ(BusyCuePlayers(), 4);
    EXPECT_FLOAT_EQ(s.gameSoundsSources[3]->volume, SoundManager::kDuckedVolume);
}

TEST_F(SoundManagerTest, StoppingTheWarningSilencesItAndPausingItContinuesWhereItWas) {
    SoundManager& s = Create();
    s.PlayEndingTimeSound();
    Render(0.4);
    s.PauseEndingTimeSound(true);
    EXPECT_FALSE(s.endingTimeSource->IsPlaying());
    const float at = s.endingTimeTime;
    EXPECT_GT(at, 0.3f);
    s.PauseEndingTimeSound(false);
    EXPECT_TRUE(s.endingTimeSource->IsPlaying());
    EXPECT_NEAR(s.endingTimeSource->Time(), at, 0.02);
    // The end of a run stops it for good.
    s.StopEndingTimeSound();
    EXPECT_FALSE(s.endingTimeSource->IsPlaying());
    s.PauseEndingTimeSound(false); // nothing remembered: stays stopped
    EXPECT_FALSE(s.endingTimeSource->IsPlaying());
}

TEST_F(SoundManagerTest, WithoutMusicClipsTheMusicCallsDoNothing) {
    SoundManager& s = Create();
    s.ResetIngameMusic();
    s.ingameMusic.reset();
    s.musicMainMenu.reset();
    s.PlayInGameMusic();
    EXPECT_FALSE(s.IsInGameMusicPlaying());
    s.PlayOffGameMusic();
    EXPECT_FALSE(s.musicSource->IsPlaying());
    s.ToggleMusicOnOff();
    s.SetMusicVolume(0.5f);
    ExpectNoErrors();
}

TEST_F(SoundManagerTest, AFadeTakesTheRaceMusicAndTheCarEngineDownAndBack) {
    SoundManager& s = Create();
    s.PlayInGameMusic();
    engine::SceneObject& car = Make("Car", &levelObject);
    engine.Tags().Add("Player");
    car.SetTag("Player");
    game::PlayerSounds& carSounds = car.AddComponent<game::PlayerSounds>();
    s.bgVolumeControl(true);
    Step(30); // half a second: 1 - 0.3
    EXPECT_NEAR(s.bgSource->volume, 0.7f, 0.03f);
    EXPECT_FLOAT_EQ(carSounds.engineSource->volume, s.bgSource->volume);
    Step(60);
    EXPECT_FLOAT_EQ(s.bgSource->volume, SoundManager::kFadeDownVolume);
    EXPECT_FALSE(s.changeBgVolume);
    s.bgVolumeControl(false);
    Step(120);
    EXPECT_FLOAT_EQ(s.bgSource->volume, 1.0f);
    EXPECT_FLOAT_EQ(carSounds.engineSource->volume, 1.0f);
}

TEST_F(SoundManagerTest, PlaySoundPlaysWhenShownOnlyWithSoundsOn) {
    SoundManager& s = Create();
    for (const bool on : {true, false}) {
        if (s.soundsOn != on)
            s.ToggleSoundsOnOff();
        engine::SceneObject& o = Make("Banner");
        o.SetActive(false);
        engine::AudioSource& source = o.AddComponent<engine::AudioSource>();
        source.clip = coin;
        source.playOnEnable = false;
        o.AddComponent<game::PlaySound>();
        o.SetActive(true);
        EXPECT_EQ(source.IsPlaying(), on) << "sounds " << on;
    }
}

TEST_F(SoundManagerTest, ACheckpointRingsOnAFreeInterfacePlayer) {
    SoundManager& s = Create();
    Make("UIManager").AddComponent<game::UIManager>().OnCheckpointEnter();
    int ringing = 0;
    for (const auto& p : s.interfaceSources)
        ringing += p->IsPlaying() && p->clip == s.reachedMileStone ? 1 : 0;
    EXPECT_EQ(ringing, 1);
}

struct OneWorld final : game::WorldRoad {
    game::TrackSetup setup;
    engine::AssetRef<engine::AudioClip> music;
    game::WorldRoadView CurrentRoad() const override { return {setup, nullptr, nullptr, music}; }
};

TEST_F(SoundManagerTest, AWorldsTrackHandsItsRaceMusicToTheManager) {
    SoundManager& s = Create();
    OneWorld world;
    world.music = ToneClip(440, 1.0, true, 0.3);
    game::TrackController::StageConfiguration stage;
    stage.ambientIdList = {game::EndlessTrack::TrackID::WORLD_CHUNK_1};
    world.setup.stageConfiguration = {stage};
    engine.SetService<game::WorldRoad>(&world);
    Make("Track").AddComponent<game::TrackController>();
    EXPECT_EQ(s.ingameMusic, world.music);
    s.PlayInGameMusic();
    EXPECT_EQ(s.bgSource->clip, world.music);
    // A world without music of its own leaves the manager's.
    world.music.reset();
    Make("Track2").AddComponent<game::TrackController>();
    EXPECT_NE(s.ingameMusic, nullptr);
    engine.SetService<game::WorldRoad>(nullptr);
}

} // namespace
} // namespace lanefire::test
