#pragma once
// Audio clips: WAV (PCM, 8 or 16 bit) and Ogg Vorbis files, decoded to interleaved 16-bit
// samples. A clip asked to stream keeps its file's bytes undecoded instead, so the audio
// module can decode music as it plays; a clip streams when a sidecar NAME.audio.json beside
// the sound says {"stream": true}.

#include "engine/scene/resources_kind.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A sound: its format, and either its samples or (streamed) its encoded file.
class AudioClip final : public Asset {
public:
    enum class Format { Wav, OggVorbis };

    /// At most this many channels (7.1 surround).
    static constexpr int kMaxChannels = 8;

    /// The resource loader: NAME.wav, else NAME.ogg.
    static const AssetKind& Kind();
    /// Reads a WAV file held in memory; null, with `error` saying why, when it is not PCM
    /// of 8 or 16 bits with 1 to kMaxChannels channels. A data chunk longer than the file
    /// is cut to the whole frames present.
    static std::shared_ptr<AudioClip> FromWav(std::vector<unsigned char> bytes, bool stream,
                                              std::string& error);
    /// Reads an Ogg Vorbis file held in memory (decoded unless `stream`); null, with
    /// `error` saying why, when it does not decode.
    static std::shared_ptr<AudioClip> FromOgg(std::vector<unsigned char> bytes, bool stream,
                                              std::string& error);

    Format SourceFormat() const { return format_; }
    int Channels() const { return channels_; }
    /// Frames per second.
    int SampleRate() const { return sampleRate_; }
    /// Samples per channel.
    std::int64_t FrameCount() const { return frames_; }
    /// Seconds.
    double Length() const { return sampleRate_ > 0 ? double(frames_) / sampleRate_ : 0.0; }
    /// True when the clip kept its encoded bytes instead of samples.
    bool Streamed() const { return !encoded_.empty(); }
    /// Interleaved 16-bit samples, FrameCount() × Channels() of them; empty when streamed.
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    /// The whole file of a streamed clip; empty otherwise.
    const std::vector<unsigned char>& EncodedBytes() const { return encoded_; }
    /// A streamed WAV clip: where its samples start in EncodedBytes, and their size in
    /// bits (8 or 16). 0 for other clips.
    std::size_t WavDataOffset() const { return wavDataOffset_; }
    int WavBits() const { return wavBits_; }

private:
    AudioClip() = default;

    Format format_ = Format::Wav;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::int64_t frames_ = 0;
    std::size_t wavDataOffset_ = 0;
    int wavBits_ = 0;
    std::vector<std::int16_t> samples_;
    std::vector<unsigned char> encoded_;
};

} // namespace engine
