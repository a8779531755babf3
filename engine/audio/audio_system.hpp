#pragma once
// The audio system: mixes every playing source for the listener, on the sound device or
// on an offline renderer that makes samples on request.

#include "engine/core/asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/math/vector3.hpp"
#include "engine/scene/audio_clip.hpp"

#include <memory>
#include <span>

namespace engine {

class AudioSource;
class AudioListener;
namespace detail {
struct AudioAccess;
} // namespace detail

/// Where the mix goes.
enum class AudioBackend {
    /// The default sound device; with none, the loopback renderer (one information line).
    Device,
    /// Nothing is played: RenderLoopback makes the samples on request (tests, headless).
    Loopback,
};

/// Makes the sound components and the clip and mixer-group assets known to scene files.
/// The audio system does it when made; a run without one calls it to load scenes that
/// hold sources. Safe to call again.
void RegisterAudioTypes();

/// Mixes the engine's audio sources. Create it with the engine (and destroy it before the
/// engine): it adds itself as an engine system and as the engine's AudioSystem service,
/// and registers AudioSource and AudioListener for scene files.
///
/// Each physics step it measures the velocities of spatial sources and of the listener;
/// each frame (Render) it brings sources' settings and positions to the mixer, refills the
/// buffers of streamed clips and frees finished one-shots. Streamed clips play from a
/// queue of a few short buffers, so music costs little memory. When the application goes
/// to the background every playing sound pauses, and it resumes on return.
///
/// The output limiter is on: many loud sounds together are turned down smoothly instead
/// of clipping.
class AudioSystem final : public EngineSystem {
public:
    /// Frames per second of the loopback renderer (stereo, 32-bit float).
    static constexpr int kLoopbackRate = 44100;
    /// Sounds that may play at once (sources that have played hold one each while enabled,
    /// one-shots one each while they sound).
    static constexpr int kMaxVoices = 192;

    /// The system on `backend`; null, with an error line, when not even the loopback
    /// renderer can be made (the game then runs silent).
    static std::unique_ptr<AudioSystem> Create(Engine& engine, AudioBackend backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The AudioSystem of Engine::Current(), or null.
    static AudioSystem* Current();
    /// The engine this system serves.
    Engine& GetEngine() const;

    /// True when mixing to the loopback renderer (asked for, or no device opened).
    bool IsLoopback() const;
    /// Output frames per second.
    int SampleRate() const;
    /// Loopback only: brings every source up to date (as Render does), then mixes
    /// `interleavedStereo.size() / 2` frames of left, right samples into it, refilling
    /// streamed clips as it goes. False, leaving the buffer alone, on a real device.
    bool RenderLoopback(std::span<float> interleavedStereo);

    /// 0 to 1, applied to everything.
    float MasterVolume() const;
    /// Values outside 0 to 1 are held to the range.
    void SetMasterVolume(float volume);

    /// Plays `clip` once at a world position (spatial, full volume within 1 m, silent from
    /// 500 m), at `volume` (0 to 1). A streamed or missing clip is refused with an error.
    void PlayClipAtPoint(const AssetRef<AudioClip>& clip, const Vector3& position,
                         float volume = 1.0f);

    /// Voices sounding now (playing or paused), one-shots included.
    int ActiveVoiceCount() const;

    /// Measures the velocities of spatial sources and listeners.
    void FixedStep(float stepSeconds) override;
    /// Brings settings and positions to the mixer, refills streams, frees finished one-shots.
    void Render() override;
    /// Pauses every sounding voice (true) and resumes those it paused (false).
    void AppPause(bool paused) override;

private:
    friend struct detail::AudioAccess;
    struct Impl;
    explicit AudioSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
