/*
 * Drives the motorbike's engine sound from its gear, revs and speed. OnStart takes the audio
 * sources and the controller; each frame OnFrame settles a rev value, changes the clips when the
 * gear changes, then eases the pitches toward a curve value and sets the mixer's parameters. The
 * two engine sources hold neighbouring gear samples, and the rev value, eased pitches and last
 * gear carry over between frames.
 */
#include "game/stunt/engine_sound_manager.hpp"

#include "engine/audio/audio_mixer_group.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/math/scalar.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/audio_clip.hpp"
#include "game/stunt/motorbike_controller.hpp"

#include <algorithm>
#include <cmath>

namespace game {

void EngineSoundManager::OnStart() {
    std::vector<engine::AudioSource*> sources;
    Object().FindComponents<engine::AudioSource>(sources);
    // The sources are told apart only by their order on the object: the first two for the engine,
    // the third for wind. Missing ones stay null, and each use checks for that.
    audioSource = sources.size() > 0 ? sources[0] : nullptr;
    audioSource2 = sources.size() > 1 ? sources[1] : nullptr;
    audioSourceWind = sources.size() > 2 ? sources[2] : nullptr;
    ChangeGearSound(0);
    MotorbikeController* bike = Object().FindComponent<MotorbikeController>();
    // The bike on the same object is preferred; otherwise one is looked up in the engine.
    if (!bike)
        bike = GetEngine().FindComponent<MotorbikeController>();
    motorbikeController = bike;
}

// Gears past the last sample reuse it: with 5 samples, gear 7 gives index 4. With no samples the
// result is -1, which ChangeGearSound takes as nothing to play.
std::int32_t EngineSoundManager::SampleIndex(std::int32_t gear) const {
    if (Samples.empty())
        return -1;
    return std::clamp(gear, 0, static_cast<std::int32_t>(Samples.size()) - 1);
}

// Integer division: with 5 samples there are 4 steps, so gears 0 to 3 drop nothing and gears 4 to
// 7 drop the pitch by 1. A single sample or none gives 0, which avoids dividing by zero.
std::int32_t EngineSoundManager::GearPitchDrop(std::int32_t gear) const {
    const auto steps = static_cast<std::int32_t>(Samples.size()) - 1;
    return steps > 0 ? gear / steps : 0;
}

void EngineSoundManager::ChangeGearSound(std::int32_t gear) {
    auto play = [this](const engine::Ref<engine::AudioSource>& source, std::int32_t g) {
        engine::AudioSource* s = source.Get();
        const std::int32_t index = SampleIndex(g);
        if (!s || index < 0)
            return;
        s->clip = Samples[static_cast<std::size_t>(index)];
        s->Play();
    };
    // The second source plays one gear ahead; in the top gear the clamp gives both the same clip.
    play(audioSource, gear);
    play(audioSource2, gear + 1);
}

void EngineSoundManager::OnFrame() {
    const MotorbikeController* bike = motorbikeController.Get();
    if (!bike)
        return;
    engine::AudioSource* first = audioSource.Get();
    engine::AudioSource* second = audioSource2.Get();
    engine::AudioSource* wind = audioSourceWind.Get();
    // A stopped bike skips the rest of the frame, so revs and pitches keep their last values until
    // it runs again.
    if (!bike->isRunning) {
        if (wind)
            wind->volume = 0.0f;
        if (first)
            first->SetEnabled(false);
        if (second)
            second->SetEnabled(false);
        return;
    }
    if (first)
        first->SetEnabled(true);
    if (second)
        second->SetEnabled(true);
    const float dt = GetEngine().GetTime().DeltaTime();
    const auto* input = GetEngine().GetService<engine::Input>();
    const bool wKey = input && input->GetKey(engine::KeyCode::W);
    if (revLimiter && wKey && revValue > 0.8f) {
        // The limiter builds on its own last value instead of the bike's. Passing 1 wraps round:
        // 1.15 becomes 0.15, which is then lifted to 0.85 to stay in the limiter. A wrap to 0.04
        // stays low, so the next frame reads the bike's revs again.
        revValue += dt * GetEngine().Rng().Range(1.0f, 3.0f);
        revValue -= std::floor(revValue);
        if (revValue > 0.1f && revValue < 0.2f)
            revValue = 0.85f;
    } else {
        revValue = bike->revValue;
    }
    const std::int32_t gear = bike->currentGear;
    // The throttle: the W key on a desktop, the throttle flag from the level's controls.
    const bool throttle = wKey || bike->isRunning;
    // Comparing with the last gear played keeps the clips from restarting every frame.
    if (gear != changed && (throttle || gear == 0)) {
        ChangeGearSound(gear);
        changed = gear;
    }
    const float drop = static_cast<float>(GearPitchDrop(gear));
    const engine::AnimationCurve& curve = throttle ? EngineRpm : EngineReleaseRpm;
    const float target = curve.Evaluate(revValue) + 1.0f - drop;
    // Capped at 1 so that a long frame lands on the target instead of overshooting: an EngineFlow
    // of 10 closes 0.2 of the gap in 0.02 s, and all of it from 0.1 s up.
    const float ease = std::min(1.0f, dt * EngineFlow);
    prevPitch += (target - prevPitch) * ease;
    prevPitch2 += (target - prevPitch2) * ease;
    crossFadeVolume = CrossFade.Evaluate(revValue);
    crossFadeVolume2 = CrossFade2.Evaluate(revValue);
    // Only the value handed to the source is clamped; the eased pitch itself is kept as it is.
    if (first)
        first->pitch = engine::scalar::Clamp(prevPitch, engine::AudioSource::kMinPitch,
                                             engine::AudioSource::kMaxPitch);
    if (second)
        second->pitch = engine::scalar::Clamp(prevPitch2, engine::AudioSource::kMinPitch,
                                              engine::AudioSource::kMaxPitch);
    const engine::RigidBody* body = bike->Body();
    const float speed = body ? body->Velocity().Magnitude() : 0.0f;
    // Stands in for a top speed of zero or less, which would break the divisions below.
    const float high = bike->highSpeed > 0.0f ? bike->highSpeed : 1.0f;
    if (first && first->output) {
        first->output->SetFloat("VolumeCompensation", MasterVolume - speed / high);
        // Rises with speed from 0.4 at rest to about 0.73 at highSpeed.
        first->output->SetFloat("Distortion", speed / high / 3.0f + 0.4f);
    }
    if (wind)
        wind->volume = 0.0f;
    if (first)
        first->volume = 0.0f;
    if (second)
        second->volume = 0.0f;
}

// The sources and the controller are not listed because OnStart finds them.
void EngineSoundManager::Describe(engine::TypeBuilder& b) {
    b.Field<&EngineSoundManager::MasterVolume>("MasterVolume")
        .Field<&EngineSoundManager::Samples>("Samples")
        .Field<&EngineSoundManager::EngineRpm>("EngineRpm")
        .Field<&EngineSoundManager::EngineReleaseRpm>("EngineReleaseRpm")
        .Field<&EngineSoundManager::CrossFade>("CrossFade")
        .Field<&EngineSoundManager::CrossFade2>("CrossFade2")
        .Field<&EngineSoundManager::revLimiter>("revLimiter")
        .Field<&EngineSoundManager::EngineFlow>("EngineFlow");
}

} // namespace game
