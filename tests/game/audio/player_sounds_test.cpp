// The player car's sounds: the engine pitch against speed (a table, and a loopback render
// at two speeds), silence at a standstill and when dead, the restart after a car change
// on game time, and the three one-shot players.

#include "game/audio/player_sounds.hpp"

#include "game/audio/sound_manager.hpp"
#include "game/core/car_kinematics.hpp"
#include "game/core/time_manager.hpp"
#include "tests/engine/audio/audio_test_support.hpp"

#include <gtest/gtest.h>

namespace lanefire::test {
namespace {

using game::PlayerSounds;

/// The car's driving component as its sounds see it.
class FakeCar : public engine::Behaviour, public game::CarKinematics {
public:
    float speed = 0.0f;
    bool dead = false;
    float ForwardSpeed() const override { return speed; }
    bool IsDead() const override { return dead; }
};

class PlayerSoundsTest : public AudioTest {
protected:
    game::TimeManager& time = Make("TimeManager").AddComponent<game::TimeManager>();
    game::SoundManager& manager = MakeManager();
    engine::SceneObject& carObject = Make("Player");
    FakeCar& car = carObject.AddComponent<FakeCar>();
    PlayerSounds& sounds = carObject.AddComponent<PlayerSounds>();

    PlayerSoundsTest() {
        // The listener sits on the car, so distance costs nothing.
        carObject.AddComponent<engine::AudioListener>();
        Step();
    }
    game::SoundManager& MakeManager() {
        engine::SceneObject& o = Make("SoundManager");
        o.SetActive(false);
        auto& m = o.AddComponent<game::SoundManager>();
        // A 100 Hz loop: the engine's pitch shows as its frequency.
        m.engineLoop = ToneClip(100, 1.0, false, 0.5);
        m.bang = ToneClip(300, 0.5, false, 0.3);
        m.nitroStartClip = ToneClip(600, 0.5, false, 0.3);
        o.SetActive(true);
        return m;
    }
    int BusyOneShots() const {
        int n = 0;
        for (const auto& s : sounds.playerSources)
            n += s->IsPlaying() ? 1 : 0;
        return n;
    }
};

TEST_F(PlayerSoundsTest, EnginePitchFollowsSpeed) {
    EXPECT_FALSE(sounds.engineSource->IsPlaying()); // standing still: silent
    struct Case {
        float speed, pitch;
    };
    for (const Case c : {Case{1, 0.515f}, Case{63, 1.445f}, Case{100, 2.0f}, Case{126.7f, 2.4f},
                         Case{200, 2.4f}}) {
        car.speed = c.speed;
        Step();
        EXPECT_TRUE(sounds.engineSource->IsPlaying()) << c.speed;
        EXPECT_NEAR(sounds.engineSource->pitch, c.pitch, 1e-4f) << "speed " << c.speed;
    }
    car.dead = true;
    Step();
    EXPECT_FLOAT_EQ(sounds.engineSource->pitch, sounds.minEnginePitch);
}

TEST_F(PlayerSoundsTest, TheEngineSoundsHigherAtHigherSpeed) {
    sounds.OnStartGame(); // volume 1
    car.speed = 20;       // pitch 0.8: 80 Hz
    Step();
    Settle();
    const double slow = Render(0.5).Frequency();
    car.speed = 80; // pitch 1.7: 170 Hz
    Step();
    Settle();
    const double fast = Render(0.5).Frequency();
    EXPECT_NEAR(slow, 80.0, 4.0);
    EXPECT_NEAR(fast, 170.0, 6.0);
}

TEST_F(PlayerSoundsTest, ADeadOrPausedCarDoesNotStartItsEngine) {
    car.speed = 50;
    car.dead = true;
    Step();
    EXPECT_FALSE(sounds.engineSource->IsPlaying());
    car.dead = false;
    time.PauseGame();
    Step();
    EXPECT_FALSE(sounds.engineSource->IsPlaying());
    time.ResumeGame();
    Step();
    EXPECT_TRUE(sounds.engineSource->IsPlaying());
}

TEST_F(PlayerSoundsTest, ACarChangeRestartsTheEngineVolumeAfterOneSecondOfGameTime) {
    sounds.OnChangePlayerCar();
    EXPECT_FLOAT_EQ(sounds.engineSource->volume, 1.0f);
    EXPECT_FLOAT_EQ(sounds.engineSourceDelayTimer, 1.0f);
    sounds.OnPausePlayerEngine();
    EXPECT_FLOAT_EQ(sounds.engineSource->volume, 0.0f);
    // The paused game holds the countdown.
    time.PauseGame();
    Step(90);
    EXPECT_FLOAT_EQ(sounds.engineSource->volume, 0.0f);
    time.ResumeGame();
    Step(50);
    EXPECT_FLOAT_EQ(sounds.engineSource->volume, 0.0f);
    Step(15);
    EXPECT_FLOAT_EQ(sounds.engineSource->volume, 1.0f);
    EXPECT_FLOAT_EQ(sounds.engineSourceDelayTimer, -1.0f);
}

TEST_F(PlayerSoundsTest, AFourthOneShotWhileThreePlayIsSkipped) {
    carObject.Send(engine::MessageId("PlayPlayerSound"), game::PlayerSoundsType::Hit);
    sounds.OnNitroActive(true);
    sounds.OnNitroActive(false); // only a start has a sound
    sounds.OnBackwashActive(true);
    EXPECT_EQ(BusyOneShots(), 3);
    EXPECT_EQ(sounds.playerSources[0]->clip, manager.bang);
    EXPECT_EQ(sounds.playerSources[1]->clip, manager.nitroStartClip);
    sounds.PlayPlayerSound(game::PlayerSoundsType::Hit);
    EXPECT_EQ(BusyOneShots(), 3);
    EXPECT_EQ(sounds.playerSources[2]->clip, manager.nitroStartClip);
    // Played out, they serve again.
    Render(0.6);
    sounds.PlayPlayerSound(game::PlayerSoundsType::Hit);
    EXPECT_EQ(BusyOneShots(), 1);
}

TEST_F(PlayerSoundsTest, ACopiedCarKeepsItsOwnPlayersWithoutGrowing) {
    std::vector<engine::AudioSource*> before;
    carObject.FindComponents<engine::AudioSource>(before);
    engine::SceneObject& copy = engine.Copy(carObject);
    std::vector<engine::AudioSource*> after;
    copy.FindComponents<engine::AudioSource>(after);
    EXPECT_EQ(after.size(), before.size());
    const PlayerSounds* copied = copy.FindComponent<PlayerSounds>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(&copied->engineSource->Object(), &copy);
}

} // namespace
} // namespace lanefire::test
