#include "engine/audio/clip_stream.hpp"

// The decoder's implementation is compiled into the stb library already.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {
// The decoder takes its memory from one arena (no heap use while playing); it grows
// until the stream's tables fit, up to this.
constexpr std::size_t kMaxArena = std::size_t(32) << 20;
} // namespace

ClipStream::~ClipStream() {
    Close();
}

bool ClipStream::Open(const AudioClip& clip, std::string& error) {
    Close();
    if (!clip.Streamed()) {
        error = "the clip is not streamed";
        return false;
    }
    if (clip.SourceFormat() == AudioClip::Format::OggVorbis) {
        const std::vector<unsigned char>& bytes = clip.EncodedBytes();
        int code = 0;
        for (std::size_t size = std::max(arena_.size(), std::size_t(256) << 10);
             size <= kMaxArena && !vorbis_; size *= 2) {
            if (arena_.size() < size)
                arena_.resize(size);
            stb_vorbis_alloc alloc{arena_.data(), static_cast<int>(arena_.size())};
            vorbis_ =
                stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc);
            if (code != VORBIS_outofmem)
                break;
        }
        if (!vorbis_) {
            error = "the Ogg Vorbis stream does not decode (decoder error " + std::to_string(code) +
                    ")";
            return false;
        }
    }
    clip_ = &clip;
    position_ = 0;
    return true;
}

void ClipStream::Close() {
    if (vorbis_)
        stb_vorbis_close(vorbis_);
    vorbis_ = nullptr;
    clip_ = nullptr;
    position_ = 0;
}

int ClipStream::Read(std::int16_t* out, int frames) {
    if (!clip_ || frames <= 0)
        return 0;
    const int channels = clip_->Channels();
    const std::int64_t left = clip_->FrameCount() - position_;
    const int want =
        static_cast<int>(std::min<std::int64_t>(frames, std::max<std::int64_t>(left, 0)));
    if (want == 0)
        return 0;
    int got = 0;
    if (vorbis_) {
        got = stb_vorbis_get_samples_short_interleaved(vorbis_, channels, out, want * channels);
    } else {
        const std::vector<unsigned char>& bytes = clip_->EncodedBytes();
        const int bytesPerSample = clip_->WavBits() / 8;
        const std::size_t at =
            clip_->WavDataOffset() + static_cast<std::size_t>(position_) *
                                         static_cast<std::size_t>(channels) *
                                         static_cast<std::size_t>(bytesPerSample);
        const unsigned char* p = bytes.data() + at;
        const std::size_t count =
            static_cast<std::size_t>(want) * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = bytesPerSample == 2 ? static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8))
                                         : static_cast<std::int16_t>((p[i] - 128) * 256);
        got = want;
    }
    position_ += std::max(got, 0);
    return std::max(got, 0);
}

bool ClipStream::Seek(std::int64_t frame) {
    if (!clip_)
        return false;
    frame = std::clamp<std::int64_t>(frame, 0, clip_->FrameCount());
    if (vorbis_) {
        const int ok = frame == 0 ? stb_vorbis_seek_start(vorbis_)
                                  : stb_vorbis_seek(vorbis_, static_cast<unsigned>(frame));
        if (!ok)
            return false;
    }
    position_ = frame;
    return true;
}

} // namespace engine::detail
