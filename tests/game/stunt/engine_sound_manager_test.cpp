// The stunt bike's engine sound: the samples a gear plays (clamped to the list), the
// pitch drop per gear (also with one sample), and what each frame sets with the throttle
// open and shut.

#include "game/stunt/engine_sound_manager.hpp"

#include "engine/audio/audio_mixer_group.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/audio_clip.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "tests/engine/audio/audio_test_support.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace lanefire::test {
namespace {

using game::EngineSoundManager;

// A bike with the controller, three audio sources and the sound manager under test. The members
// are built in the order they are declared, so the sources sit on the bike as first, second and
// wind. The tests never hand them to the manager, so that order must stay as it is.
class EngineSoundTest : public EngineTest {
protected:
    engine::SceneObject& bike = Make("Bike");
    game::MotorbikeController& controller = bike.AddComponent<game::MotorbikeController>();
    engine::AudioSource& first = bike.AddComponent<engine::AudioSource>();
    engine::AudioSource& second = bike.AddComponent<engine::AudioSource>();
    engine::AudioSource& wind = bike.AddComponent<engine::AudioSource>();
    EngineSoundManager& sound = bike.AddComponent<EngineSoundManager>();
    std::shared_ptr<engine::AudioMixerGroup> mixer = std::make_shared<engine::AudioMixerGroup>();

    EngineSoundTest() {
        bike.AddComponent<engine::RigidBody>().useGravity = false;
        // The tests open the throttle themselves through isRunning, so the keyboard must not write
        // to it.
        controller.readKeys = false;
        // The fixture keeps its own hold on the mixer group, so a test can read back the
        // parameters set through the first source's output.
        first.output = mixer;
        // Starts away from 0, so the silence expected with the throttle shut has to come from the
        // manager.
        wind.volume = 1.0f;
    }
    // Replaces the list with n new clips of different pitch (200, 250, 300 Hz and so on). Sources
    // keep their old clips until the next gear change.
    void UseSamples(int n) {
        sound.Samples.clear();
        for (int i = 0; i < n; ++i)
            sound.Samples.push_back(ToneClip(200.0 + 50.0 * i, 0.05));
    }
};

TEST_F(EngineSoundTest, AGearPlaysItsSampleAndTheNextClampedToTheList) {
    // The samples must be in place before the first step, which picks the clips for gear 0.
    UseSamples(3);
    Step();
    EXPECT_EQ(sound.audioSource.Get(), &first);
    EXPECT_EQ(sound.audioSourceWind.Get(), &wind);
    EXPECT_EQ(sound.motorbikeController.Get(), &controller);
    // Started on gear 0: samples 0 and 1.
    EXPECT_EQ(first.clip, sound.Samples[0]);
    EXPECT_EQ(second.clip, sound.Samples[1]);
    struct Case {
        int gear, firstSample, secondSample;
    };
    // Gear g asks for samples g and g + 1, each held to 0..2 here: gear 2 wants 2 and 3 and gets 2
    // twice, gear -1 wants -1 and 0 and gets 0 twice.
    for (const Case c : {Case{1, 1, 2}, Case{2, 2, 2}, Case{7, 2, 2}, Case{-1, 0, 0}}) {
        sound.ChangeGearSound(c.gear);
        EXPECT_EQ(first.clip, sound.Samples[c.firstSample]) << "gear " << c.gear;
        EXPECT_EQ(second.clip, sound.Samples[c.secondSample]) << "gear " << c.gear;
    }
}

TEST_F(EngineSoundTest, WithoutSamplesNothingPlaysAndWithOneNothingDividesByZero) {
    UseSamples(0);
    Step();
    // An empty list has no index to clamp to, so -1 stands for no sample.
    EXPECT_EQ(sound.SampleIndex(2), -1);
    EXPECT_EQ(first.clip, nullptr);
    UseSamples(1);
    sound.ChangeGearSound(2);
    EXPECT_EQ(first.clip, sound.Samples[0]);
    // The drop divides by the sample count less one, which is 0 for a single sample.
    EXPECT_EQ(sound.GearPitchDrop(2), 0);
    UseSamples(4); // three gears and one more: gear / 3 in whole numbers
    EXPECT_EQ(sound.GearPitchDrop(2), 0);
    EXPECT_EQ(sound.GearPitchDrop(3), 1);
}

TEST_F(EngineSoundTest, ShutThrottleSilencesTheEngineSources) {
    UseSamples(2);
    Step(2);
    EXPECT_FALSE(first.Enabled());
    EXPECT_FALSE(second.Enabled());
    EXPECT_EQ(wind.volume, 0.0f);
}

TEST_F(EngineSoundTest, OpenThrottleSetsPitchAndMixerButPlaysSilent) {
    UseSamples(1);
    // A straight line from 0 to 1 gives back the rev position unchanged, which keeps the expected
    // pitch easy to work out.
    sound.EngineRpm = engine::AnimationCurve::Linear(0, 0, 1, 1);
    sound.EngineFlow = 1000.0f; // follow at once
    // Lets the manager start with the throttle still shut before it is opened.
    Step();
    controller.isRunning = true;
    Step(3);
    EXPECT_TRUE(first.Enabled());
    EXPECT_TRUE(second.Enabled());
    EXPECT_EQ(first.volume, 0.0f);
    EXPECT_EQ(second.volume, 0.0f);
    // Standing: the rev position is 0, so the pitch is the curve's 0 plus 1 (one sample
    // lowers nothing).
    EXPECT_NEAR(first.pitch, 1.0f, 1e-4f);
    // The pitch carried between frames must stay a number, or later frames would inherit the
    // error.
    EXPECT_TRUE(std::isfinite(sound.prevPitch));
    float value = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("VolumeCompensation", value));
    EXPECT_NEAR(value, sound.MasterVolume, 1e-4f);
    ASSERT_TRUE(mixer->GetFloat("Distortion", value));
    EXPECT_NEAR(value, 0.4f, 1e-4f);
}

} // namespace
} // namespace lanefire::test
