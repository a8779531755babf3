#pragma once
// Decodes a streamed clip (one that kept its file's bytes) a piece at a time. Internal to
// the audio module.

#include "engine/scene/audio_clip.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct stb_vorbis;

namespace engine::detail {

/// Reads 16-bit interleaved frames of a streamed WAV or Ogg Vorbis clip from any position.
/// Reading allocates nothing once Open has sized the decoder's memory, and Open reuses it.
class ClipStream {
public:
    ClipStream() = default;
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    /// Starts reading `clip` (which must stay alive until Close) at frame 0; false with
    /// `error` set when the clip is not streamed or does not decode.
    bool Open(const AudioClip& clip, std::string& error);
    void Close();
    bool IsOpen() const { return clip_ != nullptr; }

    /// Decodes up to `frames` frames into `out` (room for frames × channels samples);
    /// returns how many, 0 at the end of the clip.
    int Read(std::int16_t* out, int frames);
    /// Moves to `frame` (held within the clip); false when the decoder cannot.
    bool Seek(std::int64_t frame);
    /// The frame the next Read starts at.
    std::int64_t Position() const { return position_; }

private:
    const AudioClip* clip_ = nullptr;
    stb_vorbis* vorbis_ = nullptr;
    std::vector<char> arena_;
    std::int64_t position_ = 0;
};

} // namespace engine::detail
