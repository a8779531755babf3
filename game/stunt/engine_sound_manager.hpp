#pragma once
// The stunt bike's engine sound: samples by gear, pitch by where the speed is in the gear.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/animation_curve.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class MotorbikeController;

/// Follows the motorbike controller's gear and throttle flag on two engine sources and a
/// wind source (the first three audio sources of its object). Each gear plays its sample
/// on the first source and the next gear's on the second; their pitches follow curves over
/// where the speed is within the gear (one with the throttle open, one without), eased by
/// EngineFlow, and their cross-fade volumes come from two more curves. The output group
/// of the first source gets "VolumeCompensation" and "Distortion" from the speed.
///
/// The sources play at volume 0: the audible engine of the stunt mode is the level's
/// BikeSound; this component keeps the pitch, cross-fade and mixer values for it.
class EngineSoundManager : public engine::Behaviour {
public:
    float MasterVolume = 1.0f;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::AudioSource> audioSource2;
    engine::Ref<engine::AudioSource> audioSourceWind;
    /// One per gear and one more; a gear past the last plays the last.
    std::vector<engine::AssetRef<engine::AudioClip>> Samples;
    engine::Ref<MotorbikeController> motorbikeController;
    /// Pitch over the position in the gear, with and without throttle.
    engine::AnimationCurve EngineRpm;
    engine::AnimationCurve EngineReleaseRpm;
    /// Volumes of the two engine sources over the position in the gear.
    engine::AnimationCurve CrossFade;
    engine::AnimationCurve CrossFade2;
    /// The gear whose samples play.
    std::int32_t changed = 0;
    float prevPitch = 1.0f;
    float prevPitch2 = 1.0f;
    bool revLimiter = false;
    float revValue = 0.0f;
    /// How fast the pitch follows, per second.
    float EngineFlow = 1.0f;
    /// The cross-fade volumes the curves ask for (the sources play silent).
    float crossFadeVolume = 0.0f;
    float crossFadeVolume2 = 0.0f;

    /// The first source plays gear's sample, the second the next one's (both clamped to
    /// the samples there are).
    void ChangeGearSound(std::int32_t gear);
    /// The sample a gear plays: gear clamped to 0 … Samples.size() - 1; -1 without any.
    std::int32_t SampleIndex(std::int32_t gear) const;
    /// How much a gear lowers the pitch: gear / (samples - 1) in whole numbers, 0 with
    /// fewer than two samples.
    std::int32_t GearPitchDrop(std::int32_t gear) const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnFrame() override;
};

} // namespace game
