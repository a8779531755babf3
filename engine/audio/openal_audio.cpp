// The audio system on OpenAL Soft: the only file of the engine that sees OpenAL.
//
// Every sound plays through a voice: one OpenAL source, bound to the AudioSource it plays
// for (kept while that source is enabled), to a one-shot of such a source, or to a clip
// played at a point. Decoded clips are uploaded once into one OpenAL buffer each, kept
// while the clip lives. Streamed clips play from a queue of kStreamBuffers short buffers
// that Render refills; the loopback renderer refills them between short pieces, so any
// length can be rendered in one call.
//
// Coordinates: the engine's axes are left-handed (z forward), OpenAL's right-handed (the
// listener looks down -z by default), so z changes sign on the way in.

#include "engine/audio/audio_access.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/clip_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/scene/resources.hpp"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr int kStreamBuffers = 4;
constexpr int kStreamChunkFrames = 4096;
constexpr int kMaxStreams = 8;
// Frames the loopback renderer mixes between two refills of the streams' queues: well
// under one stream buffer, so a queue never runs dry inside one RenderLoopback.
constexpr int kLoopbackChunk = 1024;
constexpr float kSpeedOfSound = 343.3f;
// Settings of a clip played at a point.
constexpr float kPointMinDistance = 1.0f;
constexpr float kPointMaxDistance = 500.0f;

// True when the kernel's sound layer lists at least one card. Without the list (no sound
// layer at all, as in a container) there is none either.
bool AnySoundCard() {
#if defined(__linux__)
    std::FILE* cards = std::fopen("/proc/asound/cards", "r");
    if (!cards)
        return false;
    // A card's entry starts with its number (" 0 [PCH  ]: HDA-Intel ..."); with none the
    // file says "--- no soundcards ---".
    bool found = false;
    char line[256];
    while (!found && std::fgets(line, sizeof line, cards)) {
        const char* c = line;
        while (*c == ' ')
            ++c;
        found = *c >= '0' && *c <= '9';
    }
    std::fclose(cards);
    return found;
#else
    return true;
#endif
}

// The mixer library reads its settings from the environment once, at its first call, so
// this runs before every device is opened; a player's own settings are kept.
// - Our own line says when no device opens: the library's lines about each back end it
//   tried would only repeat it (ALSOFT_LOGLEVEL 0 is "none").
// - With no sound card, the back ends that go through ALSA (alsa itself, sndio and
//   PortAudio on top of it) can only fail, and ALSA's default error handler says so in
//   eight lines on stderr (the handler is ALSA's to replace, and we do not link ALSA).
//   They are left out; the rest (a sound server, OSS) is still tried, in the usual order. The
//   trailing comma means "and every other back end": without it the list is empty.
void QuietSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (!AnySoundCard())
        setenv("ALSOFT_DRIVERS", "-alsa,-sndio,-port,", 0);
}

ALenum FormatFor(int channels) {
    switch (channels) {
    case 1:
        return AL_FORMAT_MONO16;
    case 2:
        return AL_FORMAT_STEREO16;
    case 4:
        return alGetEnumValue("AL_FORMAT_QUAD16");
    case 6:
        return alGetEnumValue("AL_FORMAT_51CHN16");
    case 7:
        return alGetEnumValue("AL_FORMAT_61CHN16");
    case 8:
        return alGetEnumValue("AL_FORMAT_71CHN16");
    default:
        return 0;
    }
}

float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void SetVector(ALuint source, ALenum what, const Vector3& v) {
    alSource3f(source, what, v.x, v.y, -v.z);
}

// A streamed clip's queue and decoder.
struct Stream {
    detail::ClipStream decoder;
    std::array<ALuint, kStreamBuffers> buffers{};
    // The clip frame each buffer starts at, and its length; indexed like `buffers`.
    std::array<std::int64_t, kStreamBuffers> start{};
    std::array<int, kStreamBuffers> frames{};
    int head = 0;   // the buffer OpenAL plays first
    int queued = 0; // buffers in the queue, from head on
    std::vector<std::int16_t> chunk;
    bool ended = false; // the decoder is through and the clip does not loop
    bool inUse = false;
};

struct Voice {
    ALuint source = 0;
    bool inUse = false;
    AudioSource* owner = nullptr; // null for a clip played at a point
    bool oneShot = false;
    AssetRef<AudioClip> clip;
    Stream* stream = nullptr;
    float volumeScale = 1.0f;
    bool userPaused = false;
    bool appPaused = false;
    Vector3 point{};
    // What OpenAL holds now, so unchanged settings cost no call.
    float gain = -1.0f;
    float pitch = -1.0f;
    int looping = -1;
    int relative = -1;
    float minDistance = -1.0f;
    float maxDistance = -1.0f;
};

struct ClipBuffer {
    std::weak_ptr<AudioClip> clip;
    const AudioClip* key = nullptr;
    ALuint buffer = 0;
};

ALint StateOf(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

struct AudioSystem::Impl {
    Engine& engine;
    AudioSystem* self = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int rate = 0;
    float master = 1.0f;
    bool appPaused = false;
    std::vector<Voice> voices;
    std::array<Stream, kMaxStreams> streams;
    std::vector<ClipBuffer> buffers;
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;

    explicit Impl(Engine& e)
        : engine(e) {
        voices.resize(kMaxVoices);
        buffers.reserve(64);
        sources.reserve(256);
        listeners.reserve(4);
    }

    void Use() const {
        if (alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }

    // --- clips ---

    ALuint BufferOf(const AssetRef<AudioClip>& clip) {
        for (const ClipBuffer& b : buffers)
            if (b.key == clip.get() && !b.clip.expired())
                return b.buffer;
        const ALenum format = FormatFor(clip->Channels());
        if (format <= 0) {
            log::Error("audio clip \"{}\": {} channels cannot be played", clip->Name(),
                       clip->Channels());
            return 0;
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        const std::vector<std::int16_t>& samples = clip->Samples();
        alBufferData(buffer, format, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                     clip->SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            log::Error("audio clip \"{}\": the mixer refused its samples", clip->Name());
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers.push_back(ClipBuffer{clip, clip.get(), buffer});
        return buffer;
    }

    // Buffers whose clip is gone: no voice can use them (voices hold their clips).
    void DropDeadBuffers() {
        for (std::size_t i = 0; i < buffers.size();) {
            if (buffers[i].clip.expired()) {
                alDeleteBuffers(1, &buffers[i].buffer);
                buffers[i] = buffers.back();
                buffers.pop_back();
            } else {
                ++i;
            }
        }
    }

    // --- voices ---

    Voice* AcquireVoice(AudioSource* owner, bool oneShot, std::string_view what) {
        for (Voice& v : voices) {
            if (v.inUse)
                continue;
            if (v.source == 0) {
                alGetError();
                alGenSources(1, &v.source);
                if (alGetError() != AL_NO_ERROR) {
                    v.source = 0;
                    break;
                }
            }
            v.inUse = true;
            v.owner = owner;
            v.oneShot = oneShot;
            v.volumeScale = 1.0f;
            v.userPaused = false;
            v.appPaused = false;
            v.gain = v.pitch = v.minDistance = v.maxDistance = -1.0f;
            v.looping = v.relative = -1;
            return &v;
        }
        log::Error("audio: every voice is busy; {} does not play", what);
        return nullptr;
    }

    int IndexOf(const Voice& v) const { return static_cast<int>(&v - voices.data()); }

    // Stops the voice and lets go of its clip; it stays with its owner.
    void Halt(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        if (v.stream) {
            v.stream->decoder.Close();
            v.stream->inUse = false;
            v.stream->queued = 0;
            v.stream = nullptr;
        }
        v.clip.reset();
        v.userPaused = false;
        v.appPaused = false;
    }

    void Release(Voice& v) {
        Halt(v);
        v.inUse = false;
        v.owner = nullptr;
        v.oneShot = false;
    }

    void StopOneShotsOf(const AudioSource& owner) {
        for (Voice& v : voices)
            if (v.inUse && v.oneShot && v.owner == &owner)
                Release(v);
    }

    // Brings the voice's settings up to date with its owner (or its point).
    void Sync(Voice& v) {
        float gain = v.volumeScale;
        float pitch = 1.0f;
        bool loop = false;
        bool spatial = true;
        float minD = kPointMinDistance;
        float maxD = kPointMaxDistance;
        Vector3 position = v.point;
        Vector3 velocity{};
        if (const AudioSource* s = v.owner) {
            gain *= s->mute ? 0.0f : Clamp01(s->volume);
            if (s->output)
                gain *= Clamp01(s->output->volume);
            pitch = std::isfinite(s->pitch)
                        ? std::clamp(s->pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch)
                        : 1.0f;
            loop = s->loop && !v.oneShot && !v.stream;
            spatial = s->spatial;
            minD = std::isfinite(s->minDistance) ? std::max(s->minDistance, 0.0f) : 1.0f;
            maxD = std::isfinite(s->maxDistance) ? s->maxDistance : 500.0f;
            position = s->Object().GetTransform().Position();
            velocity = s->Velocity();
        }
        gain = Clamp01(gain);
        maxD = std::max(maxD, minD + 0.001f);
        if (gain != v.gain)
            alSourcef(v.source, AL_GAIN, v.gain = gain);
        if (pitch != v.pitch)
            alSourcef(v.source, AL_PITCH, v.pitch = pitch);
        if (int(loop) != v.looping)
            alSourcei(v.source, AL_LOOPING, (v.looping = loop) ? AL_TRUE : AL_FALSE);
        if (int(!spatial) != v.relative) {
            v.relative = !spatial;
            alSourcei(v.source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, spatial ? 1.0f : 0.0f);
            if (!spatial) {
                SetVector(v.source, AL_POSITION, Vector3{});
                SetVector(v.source, AL_VELOCITY, Vector3{});
            }
        }
        if (spatial) {
            if (minD != v.minDistance)
                alSourcef(v.source, AL_REFERENCE_DISTANCE, v.minDistance = minD);
            if (maxD != v.maxDistance)
                alSourcef(v.source, AL_MAX_DISTANCE, v.maxDistance = maxD);
            SetVector(v.source, AL_POSITION, position);
            SetVector(v.source, AL_VELOCITY, velocity);
        }
    }

    void SyncListener() {
        alListenerf(AL_GAIN, master);
        Vector3 position{};
        Vector3 forward = Vector3::Forward();
        Vector3 up = Vector3::Up();
        Vector3 velocity{};
        if (!listeners.empty()) {
            const AudioListener& l = *listeners.back();
            const Transform& t = l.Object().GetTransform();
            position = t.Position();
            forward = t.Forward();
            up = t.Up();
            velocity = l.Velocity();
        }
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        alListener3f(AL_VELOCITY, velocity.x, velocity.y, -velocity.z);
        const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    // --- streams ---

    Stream* AcquireStream(const AssetRef<AudioClip>& clip) {
        for (Stream& s : streams) {
            if (s.inUse)
                continue;
            std::string error;
            if (!s.decoder.Open(*clip, error)) {
                log::Error("audio clip \"{}\": {}", clip->Name(), error);
                return nullptr;
            }
            if (s.buffers[0] == 0)
                alGenBuffers(kStreamBuffers, s.buffers.data());
            s.chunk.resize(static_cast<std::size_t>(kStreamChunkFrames) *
                           static_cast<std::size_t>(clip->Channels()));
            s.inUse = true;
            s.ended = false;
            s.head = 0;
            s.queued = 0;
            return &s;
        }
        log::Error("audio: {} streamed clips play already; \"{}\" does not play", kMaxStreams,
                   clip->Name());
        return nullptr;
    }

    // Decodes the next piece into buffer `index` and queues it; false when nothing is left.
    bool QueueNext(Voice& v, int index) {
        Stream& s = *v.stream;
        const AudioClip& clip = *v.clip;
        const bool loop = v.owner && v.owner->loop;
        // A buffer holds one pass only, so that each buffer's start frame tells the
        // position; a loop's next pass starts the next buffer.
        if (loop && s.decoder.Position() >= clip.FrameCount())
            s.decoder.Seek(0);
        const std::int64_t start = s.decoder.Position();
        int filled = 0;
        while (filled < kStreamChunkFrames && !s.ended) {
            const int got = s.decoder.Read(s.chunk.data() + filled * clip.Channels(),
                                           kStreamChunkFrames - filled);
            filled += got;
            if (got == 0) {
                if (!loop || start == s.decoder.Position())
                    s.ended = true; // the end, or a clip that yields nothing even from its start
                break;
            }
        }
        if (filled == 0)
            return false;
        s.start[index] = start;
        s.frames[index] = filled;
        alBufferData(s.buffers[index], FormatFor(clip.Channels()), s.chunk.data(),
                     static_cast<ALsizei>(static_cast<std::size_t>(filled) *
                                          static_cast<std::size_t>(clip.Channels()) *
                                          sizeof(std::int16_t)),
                     clip.SampleRate());
        alSourceQueueBuffers(v.source, 1, &s.buffers[index]);
        ++s.queued;
        return true;
    }

    // Empties the queue and fills it again from `frame`.
    void RestartStream(Voice& v, std::int64_t frame) {
        Stream& s = *v.stream;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        s.queued = 0;
        s.head = 0;
        s.ended = false;
        s.decoder.Seek(frame);
        for (int i = 0; i < kStreamBuffers; ++i)
            if (!QueueNext(v, i))
                break;
    }

    void Refill(Voice& v) {
        Stream& s = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0 && s.queued > 0; --processed) {
            ALuint done = 0;
            alSourceUnqueueBuffers(v.source, 1, &done);
            const int index = s.head;
            s.head = (s.head + 1) % kStreamBuffers;
            --s.queued;
            if (!s.ended)
                QueueNext(v, index);
        }
        // A queue that ran dry before its refill stops the source: start it again.
        if (s.queued > 0 && !v.userPaused && !v.appPaused && StateOf(v.source) == AL_STOPPED)
            alSourcePlay(v.source);
        if (s.queued == 0 && s.ended)
            Halt(v);
    }

    void RefillStreams() {
        for (Voice& v : voices)
            if (v.inUse && v.stream)
                Refill(v);
    }

    double StreamTime(const Voice& v) const {
        const Stream& s = *v.stream;
        if (s.queued == 0)
            return 0.0;
        ALint offset = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        int index = s.head;
        for (int i = 0; i < s.queued - 1 && offset >= s.frames[index]; ++i) {
            offset -= s.frames[index];
            index = (index + 1) % kStreamBuffers;
        }
        return double(s.start[index] + offset) / v.clip->SampleRate();
    }

    // --- playing ---

    // Starts `clip` on `v` at `seconds` (held within the clip).
    bool Start(Voice& v, const AssetRef<AudioClip>& clip, double seconds) {
        Halt(v);
        const double length = clip->Length();
        seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
        const auto frame = std::min<std::int64_t>(
            static_cast<std::int64_t>(seconds * clip->SampleRate()), clip->FrameCount() - 1);
        v.clip = clip;
        if (clip->Streamed()) {
            v.stream = AcquireStream(clip);
            if (!v.stream) {
                v.clip.reset();
                return false;
            }
            Sync(v);
            RestartStream(v, frame);
        } else {
            const ALuint buffer = BufferOf(clip);
            if (buffer == 0) {
                v.clip.reset();
                return false;
            }
            Sync(v);
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(v.source, AL_SAMPLE_OFFSET,
                      static_cast<ALint>(std::max<std::int64_t>(frame, 0)));
        }
        alSourcePlay(v.source);
        if (appPaused) {
            alSourcePause(v.source);
            v.appPaused = true;
        }
        return true;
    }

    // Moves a playing (or application-paused) voice to `seconds` into its clip.
    void Seek(Voice& v, double seconds) {
        const auto frame = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(seconds * v.clip->SampleRate()), 0, v.clip->FrameCount() - 1);
        if (v.stream) {
            RestartStream(v, frame);
            alSourcePlay(v.source);
            if (v.appPaused || v.userPaused)
                alSourcePause(v.source);
        } else {
            alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
        }
    }

    void Update() {
        Use();
        SyncListener();
        for (Voice& v : voices) {
            if (!v.inUse)
                continue;
            if (v.oneShot && !v.appPaused && !v.userPaused && StateOf(v.source) == AL_STOPPED) {
                Release(v);
                continue;
            }
            Sync(v);
        }
        RefillStreams();
        DropDeadBuffers();
    }

    void Measure(Vector3 position, Vector3& last, Vector3& velocity, bool& measured,
                 float stepSeconds) {
        velocity =
            measured && stepSeconds > 0.0f ? (position - last) * (1.0f / stepSeconds) : Vector3{};
        last = position;
        measured = true;
    }
};

// --- the system ---

AudioSystem::AudioSystem(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {
    impl_->self = this;
}

void RegisterAudioTypes() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
    // Scene files name clips and mixer groups before any code has loaded one.
    Resources::RegisterType<AudioMixerGroup>();
    AssetKindOf<AudioClip>();
}

std::unique_ptr<AudioSystem> AudioSystem::Create(Engine& engine, AudioBackend backend) {
    ALCdevice* device = nullptr;
    bool loopback = backend == AudioBackend::Loopback;
    QuietSoundLibraries();
    if (!loopback) {
        device = alcOpenDevice(nullptr);
        if (!device) {
            log::Info("audio: no sound device opens; mixing to the loopback renderer, so "
                      "nothing will be heard");
            loopback = true;
        }
    }
    if (loopback) {
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!device || !alcIsRenderFormatSupportedSOFT(device, kLoopbackRate, ALC_STEREO_SOFT,
                                                       ALC_FLOAT_SOFT)) {
            if (device)
                alcCloseDevice(device);
            log::Error("audio: the loopback renderer cannot be made; the game runs silent");
            return nullptr;
        }
    }
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES,        224,     ALC_STEREO_SOURCES, 32,
                                      ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE};
    if (loopback) {
        // Plain stereo panning (no head-related filters) so rendered samples are the same
        // on every machine.
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT, ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE});
    }
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        alcCloseDevice(device);
        log::Error("audio: the mixer cannot start (error {:#x}); the game runs silent",
                   static_cast<unsigned>(alcGetError(device)));
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(engine);
    impl->device = device;
    impl->context = context;
    impl->loopback = loopback;
    alcMakeContextCurrent(context);
    ALCint rate = kLoopbackRate;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    impl->rate = rate;
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    alSpeedOfSound(kSpeedOfSound);
    alDopplerFactor(1.0f);

    std::unique_ptr<AudioSystem> system(new AudioSystem(std::move(impl)));
    RegisterAudioTypes();
    engine.AddSystem(*system);
    engine.SetService<AudioSystem>(system.get());
    // What is enabled already joins now.
    std::vector<AudioListener*> listeners;
    engine.FindComponents<AudioListener>(listeners);
    for (AudioListener* l : listeners)
        if (l->IsLive())
            detail::AudioAccess::Register(*system, *l);
    std::vector<AudioSource*> sources;
    engine.FindComponents<AudioSource>(sources);
    for (AudioSource* s : sources)
        if (s->IsLive())
            detail::AudioAccess::Register(*system, *s);
    return system;
}

AudioSystem::~AudioSystem() {
    Impl& m = *impl_;
    m.engine.RemoveSystem(*this);
    if (m.engine.GetService<AudioSystem>() == this)
        m.engine.SetService<AudioSystem>(nullptr);
    m.Use();
    for (Voice& v : m.voices) {
        if (v.inUse)
            m.Release(v);
        if (v.source)
            alDeleteSources(1, &v.source);
    }
    for (Stream& s : m.streams)
        if (s.buffers[0])
            alDeleteBuffers(kStreamBuffers, s.buffers.data());
    for (ClipBuffer& b : m.buffers)
        alDeleteBuffers(1, &b.buffer);
    detail::AudioAccess::DetachAll(*this);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
}

AudioSystem* AudioSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetService<AudioSystem>() : nullptr;
}

Engine& AudioSystem::GetEngine() const {
    return impl_->engine;
}
bool AudioSystem::IsLoopback() const {
    return impl_->loopback;
}
int AudioSystem::SampleRate() const {
    return impl_->rate;
}
float AudioSystem::MasterVolume() const {
    return impl_->master;
}

void AudioSystem::SetMasterVolume(float volume) {
    impl_->master = Clamp01(volume);
    impl_->Use();
    alListenerf(AL_GAIN, impl_->master);
}

bool AudioSystem::RenderLoopback(std::span<float> interleavedStereo) {
    Impl& m = *impl_;
    if (!m.loopback)
        return false;
    m.Update();
    const std::size_t frames = interleavedStereo.size() / 2;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min<std::size_t>(kLoopbackChunk, frames - done);
        alcRenderSamplesSOFT(m.device, interleavedStereo.data() + 2 * done,
                             static_cast<ALCsizei>(n));
        done += n;
        m.RefillStreams();
    }
    return true;
}

void AudioSystem::PlayClipAtPoint(const AssetRef<AudioClip>& clip, const Vector3& position,
                                  float volume) {
    if (!clip || clip->Streamed()) {
        log::Error("audio: PlayClipAtPoint needs a decoded clip (\"{}\" is {})",
                   clip ? clip->Name() : "", clip ? "streamed" : "missing");
        return;
    }
    Impl& m = *impl_;
    m.Use();
    Voice* v = m.AcquireVoice(nullptr, true, "a clip played at a point");
    if (!v)
        return;
    v->point = position;
    v->volumeScale = Clamp01(volume);
    if (!m.Start(*v, clip, 0.0))
        m.Release(*v);
}

int AudioSystem::ActiveVoiceCount() const {
    int count = 0;
    impl_->Use();
    for (const Voice& v : impl_->voices)
        if (v.inUse && v.clip &&
            (v.stream || v.userPaused || v.appPaused || StateOf(v.source) != AL_STOPPED))
            ++count;
    return count;
}

void AudioSystem::FixedStep(float stepSeconds) {
    detail::AudioAccess::Measure(*this, stepSeconds);
}

void AudioSystem::Render() {
    impl_->Update();
}

void AudioSystem::AppPause(bool paused) {
    Impl& m = *impl_;
    if (paused == m.appPaused)
        return;
    m.Use();
    m.appPaused = paused;
    for (Voice& v : m.voices) {
        if (!v.inUse || !v.clip)
            continue;
        if (paused) {
            if (!v.userPaused && (v.stream || StateOf(v.source) != AL_STOPPED)) {
                alSourcePause(v.source);
                v.appPaused = true;
            }
        } else if (v.appPaused) {
            v.appPaused = false;
            if (!v.userPaused)
                alSourcePlay(v.source);
        }
    }
}

// --- the components' side ---

namespace detail {

void AudioAccess::Register(AudioSystem& system, AudioSource& source) {
    if (source.system_ == &system)
        return;
    AudioSystem::Impl& m = *system.impl_;
    source.system_ = &system;
    source.registered_ = static_cast<int>(m.sources.size());
    source.measured_ = false;
    source.velocity_ = Vector3{};
    m.sources.push_back(&source);
}

void AudioAccess::Unregister(AudioSystem& system, AudioSource& source) {
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    m.StopOneShotsOf(source);
    if (source.voice_ >= 0)
        m.Release(m.voices[static_cast<std::size_t>(source.voice_)]);
    source.voice_ = -1;
    if (source.registered_ >= 0) {
        const auto at = static_cast<std::size_t>(source.registered_);
        m.sources[at] = m.sources.back();
        m.sources[at]->registered_ = source.registered_;
        m.sources.pop_back();
    }
    source.registered_ = -1;
    source.system_ = nullptr;
    source.startAt_ = -1.0;
}

void AudioAccess::Register(AudioSystem& system, AudioListener& listener) {
    if (listener.registered_)
        return;
    listener.registered_ = true;
    listener.measured_ = false;
    listener.velocity_ = Vector3{};
    system.impl_->listeners.push_back(&listener);
}

void AudioAccess::Unregister(AudioSystem& system, AudioListener& listener) {
    auto& list = system.impl_->listeners;
    list.erase(std::remove(list.begin(), list.end(), &listener), list.end());
    listener.registered_ = false;
}

void AudioAccess::Measure(AudioSystem& system, float stepSeconds) {
    AudioSystem::Impl& m = *system.impl_;
    for (AudioSource* s : m.sources) {
        if (s->spatial) {
            m.Measure(s->Object().GetTransform().Position(), s->lastPosition_, s->velocity_,
                      s->measured_, stepSeconds);
        } else {
            // A source made spatial later starts measuring afresh, not from a stale place.
            s->measured_ = false;
            s->velocity_ = Vector3{};
        }
    }
    for (AudioListener* l : m.listeners)
        m.Measure(l->Object().GetTransform().Position(), l->lastPosition_, l->velocity_,
                  l->measured_, stepSeconds);
}

void AudioAccess::DetachAll(AudioSystem& system) {
    AudioSystem::Impl& m = *system.impl_;
    for (AudioSource* s : m.sources) {
        s->system_ = nullptr;
        s->voice_ = -1;
        s->registered_ = -1;
    }
    m.sources.clear();
    for (AudioListener* l : m.listeners)
        l->registered_ = false;
    m.listeners.clear();
}

namespace {

// The voice a source plays through, made on its first Play.
// (A template: the system's Impl is private to those it befriends.)
template <class Mixer>
Voice* VoiceOf(Mixer& m, int& voiceIndex, AudioSource& owner, bool make) {
    if (voiceIndex >= 0)
        return &m.voices[static_cast<std::size_t>(voiceIndex)];
    if (!make)
        return nullptr;
    Voice* v = m.AcquireVoice(&owner, false, "a source");
    if (v)
        voiceIndex = m.IndexOf(*v);
    return v;
}

} // namespace

void AudioAccess::Play(AudioSystem& system, AudioSource& source) {
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    const double at = std::max(source.startAt_, 0.0);
    source.startAt_ = -1.0;
    if (!source.clip) {
        if (Voice* v = VoiceOf(m, source.voice_, source, false))
            m.Halt(*v);
        return;
    }
    if (Voice* v = VoiceOf(m, source.voice_, source, true))
        m.Start(*v, source.clip, at);
}

void AudioAccess::Stop(AudioSystem& system, AudioSource& source) {
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    source.startAt_ = -1.0;
    m.StopOneShotsOf(source);
    if (Voice* v = VoiceOf(m, source.voice_, source, false))
        m.Halt(*v);
}

void AudioAccess::Pause(AudioSystem& system, AudioSource& source) {
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    for (Voice& v : m.voices)
        if (v.inUse && v.owner == &source && v.clip && !v.userPaused) {
            v.userPaused = true;
            alSourcePause(v.source);
        }
}

void AudioAccess::Resume(AudioSystem& system, AudioSource& source) {
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    Voice* own = VoiceOf(m, source.voice_, source, false);
    if (own && own->clip && own->userPaused && source.startAt_ >= 0.0) {
        m.Seek(*own, source.startAt_);
        source.startAt_ = -1.0;
    }
    for (Voice& v : m.voices)
        if (v.inUse && v.owner == &source && v.clip && v.userPaused) {
            v.userPaused = false;
            if (m.appPaused)
                v.appPaused = true;
            else
                alSourcePlay(v.source);
        }
}

void AudioAccess::PlayOneShot(AudioSystem& system, AudioSource& source,
                              const AssetRef<AudioClip>& clip, float volumeScale) {
    if (!clip || clip->Streamed()) {
        log::Error("audio source on \"{}\": PlayOneShot needs a decoded clip (\"{}\" is {})",
                   source.Object().Name(), clip ? clip->Name() : "", clip ? "streamed" : "missing");
        return;
    }
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    Voice* v = m.AcquireVoice(&source, true, "a one-shot");
    if (!v)
        return;
    v->volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    if (!m.Start(*v, clip, 0.0))
        m.Release(*v);
}

bool AudioAccess::IsPlaying(const AudioSystem& system, const AudioSource& source) {
    const AudioSystem::Impl& m = *system.impl_;
    if (source.voice_ < 0)
        return false;
    const Voice& v = m.voices[static_cast<std::size_t>(source.voice_)];
    if (!v.clip || v.userPaused)
        return false;
    if (v.appPaused)
        return true;
    m.Use();
    const ALint state = StateOf(v.source);
    // A stream whose queue ran dry is still playing: the next refill restarts it.
    return state == AL_PLAYING || (v.stream && !(v.stream->ended && v.stream->queued == 0));
}

bool AudioAccess::IsPaused(const AudioSystem& system, const AudioSource& source) {
    if (source.voice_ < 0)
        return false;
    const Voice& v = system.impl_->voices[static_cast<std::size_t>(source.voice_)];
    return v.clip && v.userPaused;
}

double AudioAccess::Time(const AudioSystem& system, const AudioSource& source) {
    if (source.startAt_ >= 0.0)
        return source.startAt_;
    const AudioSystem::Impl& m = *system.impl_;
    if (source.voice_ < 0)
        return 0.0;
    const Voice& v = m.voices[static_cast<std::size_t>(source.voice_)];
    if (!v.clip)
        return 0.0;
    m.Use();
    if (v.stream)
        return m.StreamTime(v);
    const ALint state = StateOf(v.source);
    if (state != AL_PLAYING && state != AL_PAUSED)
        return 0.0;
    ALdouble seconds = 0.0;
    alGetSourcedSOFT(v.source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void AudioAccess::SetTime(AudioSystem& system, AudioSource& source, double seconds) {
    AudioSystem::Impl& m = *system.impl_;
    m.Use();
    Voice* v = VoiceOf(m, source.voice_, source, false);
    const AudioClip* clip = v && v->clip ? v->clip.get() : source.clip.get();
    const double length = clip ? clip->Length() : 0.0;
    seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
    bool running = v && v->clip && !v->userPaused;
    if (running && !v->stream) {
        const ALint state = StateOf(v->source);
        running = state == AL_PLAYING || state == AL_PAUSED;
    }
    if (running) {
        m.Seek(*v, seconds);
        source.startAt_ = -1.0;
    } else {
        // Kept for the next Play or Resume, so that setting a position and then playing
        // continues from there.
        source.startAt_ = seconds;
    }
}

} // namespace detail

// AudioSource's playback lives here, beside the mixer it drives.

void AudioSource::Play() {
    if (system_)
        detail::AudioAccess::Play(*system_, *this);
}
void AudioSource::Stop() {
    if (system_)
        detail::AudioAccess::Stop(*system_, *this);
    startAt_ = -1.0;
}
void AudioSource::Pause() {
    if (system_)
        detail::AudioAccess::Pause(*system_, *this);
}
void AudioSource::Resume() {
    if (system_)
        detail::AudioAccess::Resume(*system_, *this);
}
void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
    if (system_)
        detail::AudioAccess::PlayOneShot(*system_, *this, oneShot, volumeScale);
}
bool AudioSource::IsPlaying() const {
    return system_ && detail::AudioAccess::IsPlaying(*system_, *this);
}
bool AudioSource::IsPaused() const {
    return system_ && detail::AudioAccess::IsPaused(*system_, *this);
}
double AudioSource::Time() const {
    if (!system_)
        return std::max(startAt_, 0.0);
    return detail::AudioAccess::Time(*system_, *this);
}
void AudioSource::SetTime(double seconds) {
    if (system_) {
        detail::AudioAccess::SetTime(*system_, *this, seconds);
        return;
    }
    const double length = clip ? clip->Length() : 0.0;
    startAt_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
}

} // namespace engine
