#pragma once
// An audio source: plays a clip from its object, flat (2D) or placed in the world (3D).

#include "engine/audio/audio_mixer_group.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/component.hpp"
#include "engine/math/vector3.hpp"
#include "engine/scene/audio_clip.hpp"

namespace engine {

class AudioSystem;
namespace detail {
struct AudioAccess;
} // namespace detail

/// Plays a clip. Settings are plain fields, read when it plays and again every frame, so
/// a change is heard from the next frame on (or at once through the loopback renderer).
///
/// Flat sources (`spatial` false) play at their volume whatever their place. Spatial ones
/// are heard from their object's world position: full volume up to `minDistance` from the
/// listener, falling linearly to silence at `maxDistance` and beyond, with the Doppler
/// shift of their velocity relative to the listener's, both measured from how their
/// objects moved between physics steps. Stereo clips are never placed: they play as they
/// are.
///
/// Without an AudioSystem in the engine, a source keeps its settings and plays nothing.
/// Disabling it (or its object) stops it, one-shots included.
class AudioSource final : public Component {
public:
    /// What Play plays; none plays nothing.
    AssetRef<AudioClip> clip;
    /// The group the sound goes through (its volume applies); none sends straight out.
    AssetRef<AudioMixerGroup> output;
    /// 0 to 1 (values outside are held to the range).
    float volume = 1.0f;
    /// Playback speed and pitch: 2 plays an octave higher and twice as fast. Held
    /// between kMinPitch and kMaxPitch.
    float pitch = 1.0f;
    /// Starts over at the end of the clip instead of stopping.
    bool loop = false;
    /// Silent while true, but the clip goes on running.
    bool mute = false;
    /// Plays the clip each time the source is enabled (its creation included).
    bool playOnEnable = true;
    /// Placed in the world (3D) with distance fall-off and Doppler; false plays it flat.
    bool spatial = false;
    /// Metres: full volume up to here (spatial sources).
    float minDistance = 1.0f;
    /// Metres: silent from here on (spatial sources).
    float maxDistance = 500.0f;

    /// The range pitch is held to.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 4.0f;

    /// Plays `clip` from its start, or from the position given with SetTime since it last
    /// played; a source already playing starts over.
    void Play();
    /// Stops the clip (and this source's one-shots); the position goes back to 0.
    void Stop();
    /// Holds the clip where it is; Resume continues from there.
    void Pause();
    /// Continues a paused clip; does nothing otherwise.
    void Resume();
    /// Plays `oneShot` once over whatever this source plays, with this source's settings
    /// and volume × `volumeScale`; Stop and disabling end it too. Streamed clips cannot
    /// play this way (an error line says so).
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1.0f);

    /// True while the clip plays, also while only the application's pause holds it (not
    /// after Pause, nor once a clip without loop has ended).
    bool IsPlaying() const;
    /// True between Pause and Resume (or the next Play or Stop).
    bool IsPaused() const;
    /// Seconds into the clip: where it plays, where it is paused, or where it will start.
    double Time() const;
    /// Moves playback to `seconds` into the clip (held within the clip); a source that is
    /// not playing starts there at its next Play or Resume.
    void SetTime(double seconds);
    /// m/s, measured between the last two physics steps (spatial sources).
    Vector3 Velocity() const { return velocity_; }

    /// Registers the settings above as fields, and Play, Stop, Pause and Resume as messages.
    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::AudioAccess;

    AudioSystem* system_ = nullptr;
    int voice_ = -1;        // the system's voice this source plays through, or -1
    int registered_ = -1;   // index in the system's list of enabled sources
    double startAt_ = -1.0; // seconds set by SetTime while not playing; -1 when none
    Vector3 lastPosition_{};
    Vector3 velocity_{};
    bool measured_ = false; // lastPosition_ holds a physics step's position
};

} // namespace engine
