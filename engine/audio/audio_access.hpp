#pragma once
// How the audio components and the system's back end reach each other. Internal to the
// audio module.

#include "engine/core/asset.hpp"

namespace engine {
class AudioSystem;
class AudioSource;
class AudioListener;
class AudioClip;
} // namespace engine

namespace engine::detail {

struct AudioAccess {
    static void Register(AudioSystem& system, AudioSource& source);
    static void Unregister(AudioSystem& system, AudioSource& source);
    static void Register(AudioSystem& system, AudioListener& listener);
    static void Unregister(AudioSystem& system, AudioListener& listener);
    /// Velocities of spatial sources and listeners from their moves since the last step.
    static void Measure(AudioSystem& system, float stepSeconds);
    /// The system is going: every component forgets it.
    static void DetachAll(AudioSystem& system);

    static void Play(AudioSystem& system, AudioSource& source);
    static void Stop(AudioSystem& system, AudioSource& source);
    static void Pause(AudioSystem& system, AudioSource& source);
    static void Resume(AudioSystem& system, AudioSource& source);
    static void PlayOneShot(AudioSystem& system, AudioSource& source,
                            const AssetRef<AudioClip>& clip, float volumeScale);
    static bool IsPlaying(const AudioSystem& system, const AudioSource& source);
    static bool IsPaused(const AudioSystem& system, const AudioSource& source);
    static double Time(const AudioSystem& system, const AudioSource& source);
    static void SetTime(AudioSystem& system, AudioSource& source, double seconds);
};

} // namespace engine::detail
