#include "engine/scene/audio_clip.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"

#include "engine/scene/resources_json.hpp"

// The decoder's implementation is compiled into the stb library already.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {

namespace {

using detail::Json;
using detail::ParseJsonBytes;

constexpr const char* kExpected = "a WAV (PCM, 8 or 16 bit) or Ogg Vorbis sound";
constexpr int kMaxSampleRate = 384000;
// A decoded clip may hold at most this many samples (128 MiB): longer sounds stream.
constexpr std::size_t kMaxDecodedSamples = std::size_t(64) << 20;
// The most memory the Vorbis decoder may use while it works (its tables and buffers).
constexpr std::size_t kMaxVorbisArena = std::size_t(32) << 20;

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// --- Vorbis header checks --------------------------------------------------------------
//
// The decoder trusts the sizes in a stream's three header packets: a damaged comment
// length makes it allocate gigabytes and loop over them, and codebook sizes overflow its
// size arithmetic. These checks read the headers first, with limits far above what an
// encoder writes.

constexpr std::uint64_t kMaxCodebookValues = 1u << 22; // entries × dimensions of one book

/// The first three packets of the stream the file starts with (the Vorbis headers).
bool HeaderPackets(const std::vector<unsigned char>& b,
                   std::vector<std::vector<unsigned char>>& out, std::string& error) {
    std::vector<unsigned char> packet;
    std::uint32_t serial = 0;
    for (std::size_t at = 0; out.size() < 3;) {
        if (at + 27 > b.size() || std::memcmp(b.data() + at, "OggS", 4) != 0 || b[at + 4] != 0) {
            error = "damaged Ogg page before the end of the Vorbis headers";
            return false;
        }
        const std::size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) {
            error = "damaged Ogg page before the end of the Vorbis headers";
            return false;
        }
        const std::uint32_t pageSerial = Le32(b.data() + at + 14);
        if (at == 0)
            serial = pageSerial;
        std::size_t body = at + 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t length = b[at + 27 + i];
            if (body + length > b.size()) {
                error = "Ogg page cut short";
                return false;
            }
            if (pageSerial == serial) {
                packet.insert(packet.end(), b.begin() + static_cast<std::ptrdiff_t>(body),
                              b.begin() + static_cast<std::ptrdiff_t>(body + length));
                // A lacing value below 255 ends the packet.
                if (length < 255 && out.size() < 3) {
                    out.push_back(std::move(packet));
                    packet.clear();
                }
            }
            body += length;
        }
        at = body;
    }
    return true;
}

/// Vorbis packs header fields from the least significant bit of each byte up.
class BitReader {
public:
    explicit BitReader(const std::vector<unsigned char>& bytes)
        : bytes_(bytes) {}
    bool Read(int bits, std::uint32_t& out) {
        out = 0;
        for (int i = 0; i < bits; ++i, ++position_) {
            if (position_ >= bytes_.size() * 8)
                return false;
            out |= std::uint32_t((bytes_[position_ / 8] >> (position_ % 8)) & 1u) << i;
        }
        return true;
    }
    bool Skip(std::uint64_t bits) {
        if (bits > bytes_.size() * 8 - position_)
            return false;
        position_ += bits;
        return true;
    }

private:
    const std::vector<unsigned char>& bytes_;
    std::uint64_t position_ = 0;
};

int BitsFor(std::uint32_t value) {
    int bits = 0;
    for (; value; value >>= 1)
        ++bits;
    return bits;
}

/// The largest r with r^dimensions <= entries.
std::uint64_t Lookup1Values(std::uint64_t entries, std::uint64_t dimensions) {
    std::uint64_t r = 0;
    for (;;) {
        std::uint64_t power = 1;
        for (std::uint64_t d = 0; d < dimensions && power <= entries; ++d)
            power *= r + 1;
        if (power > entries)
            return r;
        ++r;
    }
}

bool CheckCodebook(BitReader& in) {
    std::uint32_t sync = 0;
    std::uint32_t dimensions = 0;
    std::uint32_t entries = 0;
    std::uint32_t ordered = 0;
    if (!in.Read(24, sync) || sync != 0x564342 || !in.Read(16, dimensions) ||
        !in.Read(24, entries) || !in.Read(1, ordered) || dimensions == 0 || entries == 0 ||
        std::uint64_t(entries) * dimensions > kMaxCodebookValues)
        return false;
    std::uint32_t v = 0;
    if (ordered) {
        std::uint32_t length = 0;
        if (!in.Read(5, length))
            return false;
        for (std::uint32_t entry = 0; entry < entries;) {
            if (++length > 32 || !in.Read(BitsFor(entries - entry), v) || v > entries - entry)
                return false;
            entry += v;
        }
    } else {
        std::uint32_t sparse = 0;
        if (!in.Read(1, sparse))
            return false;
        for (std::uint32_t entry = 0; entry < entries; ++entry) {
            std::uint32_t present = 1;
            if ((sparse && !in.Read(1, present)) || (present && !in.Read(5, v)))
                return false;
        }
    }
    std::uint32_t lookup = 0;
    if (!in.Read(4, lookup) || lookup > 2)
        return false;
    if (lookup == 0)
        return true;
    std::uint32_t valueBits = 0;
    if (!in.Skip(64) || !in.Read(4, valueBits) || !in.Skip(1))
        return false;
    const std::uint64_t values =
        lookup == 1 ? Lookup1Values(entries, dimensions) : std::uint64_t(entries) * dimensions;
    return values > 0 && in.Skip(values * (valueBits + 1));
}

bool CheckVorbisHeaders(const std::vector<unsigned char>& bytes, std::string& error) {
    std::vector<std::vector<unsigned char>> packets;
    if (!HeaderPackets(bytes, packets, error))
        return false;
    const auto isHeader = [](const std::vector<unsigned char>& p, unsigned char kind) {
        return p.size() >= 7 && p[0] == kind && std::memcmp(p.data() + 1, "vorbis", 6) == 0;
    };
    if (!isHeader(packets[0], 1) || packets[0].size() < 30 || !isHeader(packets[1], 3) ||
        !isHeader(packets[2], 5)) {
        error = "not a Vorbis stream (its header packets are missing)";
        return false;
    }
    // Comments: a vendor string, then a count of strings, each with its length first.
    const std::vector<unsigned char>& comments = packets[1];
    std::size_t at = 7;
    const auto string = [&] {
        if (at + 4 > comments.size())
            return false;
        const std::size_t length = Le32(comments.data() + at);
        at += 4;
        if (length > comments.size() - at)
            return false;
        at += length;
        return true;
    };
    if (!string() || at + 4 > comments.size()) {
        error = "damaged comment header";
        return false;
    }
    std::size_t count = Le32(comments.data() + at);
    at += 4;
    if (count > (comments.size() - at) / 4) {
        error = "damaged comment header";
        return false;
    }
    while (count--)
        if (!string()) {
            error = "damaged comment header";
            return false;
        }
    BitReader setup(packets[2]);
    std::uint32_t books = 0;
    if (!setup.Skip(7 * 8) || !setup.Read(8, books)) {
        error = "damaged setup header";
        return false;
    }
    for (std::uint32_t i = 0; i <= books; ++i)
        if (!CheckCodebook(setup)) {
            error = "damaged or oversized codebook " + std::to_string(i) + " in the setup header";
            return false;
        }
    return true;
}

/// Whether the sidecar NAME.audio.json asks the clip to stream; bad values get an error
/// line and "no".
bool WantsStream(const Resources& resources, std::string_view name) {
    const std::filesystem::path file = resources.FileOf(name, ".audio.json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return false;
    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) {
        log::Error("{}: {}; the clip \"{}\" is decoded", file.string(), error, name);
        return false;
    }
    Json json;
    if (!ParseJsonBytes(bytes, json, error)) {
        log::Error("{} at \"\": {}; the clip \"{}\" is decoded", file.string(), error, name);
        return false;
    }
    if (!json.is_object()) {
        log::Error("{} at \"\": expected a JSON object such as {{\"stream\": true}}; the clip "
                   "\"{}\" is decoded",
                   file.string(), name);
        return false;
    }
    const auto it = json.find("stream");
    if (it == json.end())
        return false;
    if (!it->is_boolean()) {
        log::Error("{} at \"/stream\": expected true or false; the clip \"{}\" is decoded",
                   file.string(), name);
        return false;
    }
    return it->get<bool>();
}

std::shared_ptr<Asset> LoadClip(Resources& resources, std::string_view name) {
    std::error_code ec;
    std::filesystem::path file = resources.FileOf(name, ".wav");
    bool wav = true;
    if (!std::filesystem::exists(file, ec)) {
        const std::filesystem::path ogg = resources.FileOf(name, ".ogg");
        if (!std::filesystem::exists(ogg, ec)) {
            Resources::LogFailure(name, file, resources.MissingFile(name), kExpected);
            return nullptr;
        }
        file = ogg;
        wav = false;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) {
        Resources::LogFailure(name, file, error, kExpected);
        return nullptr;
    }
    const bool stream = WantsStream(resources, name);
    std::shared_ptr<AudioClip> clip = wav ? AudioClip::FromWav(std::move(bytes), stream, error)
                                          : AudioClip::FromOgg(std::move(bytes), stream, error);
    if (!clip) {
        Resources::LogFailure(name, file, error, kExpected);
        return nullptr;
    }
    return clip;
}

void ListClips(const Resources& resources, std::string_view folder,
               std::vector<std::string>& names) {
    resources.ListFiles(folder, ".wav", names);
    std::vector<std::string> oggs;
    resources.ListFiles(folder, ".ogg", oggs);
    // A name with both files is the WAV one (what Load picks); list it once.
    for (std::string& ogg : oggs)
        if (std::find(names.begin(), names.end(), ogg) == names.end())
            names.push_back(std::move(ogg));
}

} // namespace

const AssetKind& AudioClip::Kind() {
    static const AssetKind kind{TypeKeyOf<AudioClip>(), "audio clip", &LoadClip, &ListClips};
    return kind;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::vector<unsigned char> bytes, bool stream,
                                              std::string& error) {
    const unsigned char* d = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    const unsigned char* fmt = nullptr;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= size && !data;) {
        const std::size_t length = Le32(d + at + 4);
        const std::size_t body = at + 8;
        const std::size_t present = size - body;
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            if (length < 16 || length > present) {
                error = "damaged format chunk";
                return nullptr;
            }
            fmt = d + body;
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            data = d + body;
            // Recorders that stream to disk may leave the length unset or too long.
            dataSize = std::min(length, present);
        }
        if (length > present)
            break;
        at = body + length + (length & 1); // chunks are padded to even lengths
    }
    if (!fmt) {
        error = "no format chunk before the data";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    std::uint16_t tag = Le16(fmt);
    const int channels = Le16(fmt + 2);
    const std::uint32_t rate = Le32(fmt + 4);
    const int blockAlign = Le16(fmt + 12);
    const int bits = Le16(fmt + 14);
    if (tag == 0xFFFE && Le32(fmt - 4) >= 26) // the extensible form names its real format
        tag = Le16(fmt + 24);
    if (tag != 1) {
        error = tag == 3 ? "floating-point samples"
                         : "compressed samples (format " + std::to_string(tag) + ")";
        return nullptr;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples";
        return nullptr;
    }
    if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > kMaxSampleRate ||
        blockAlign != channels * bits / 8) {
        error = "impossible format (" + std::to_string(channels) + " channels, " +
                std::to_string(rate) + " Hz, " + std::to_string(blockAlign) + "-byte frames)";
        return nullptr;
    }
    const std::size_t frames = dataSize / static_cast<std::size_t>(blockAlign);
    if (frames == 0) {
        error = "holds no samples";
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->format_ = Format::Wav;
    clip->channels_ = channels;
    clip->sampleRate_ = static_cast<int>(rate);
    clip->frames_ = static_cast<std::int64_t>(frames);
    if (stream) {
        clip->wavDataOffset_ = static_cast<std::size_t>(data - d);
        clip->wavBits_ = bits;
        clip->encoded_ = std::move(bytes);
        return clip;
    }
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    clip->samples_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        clip->samples_[i] = bits == 16 ? static_cast<std::int16_t>(Le16(data + 2 * i))
                                       : static_cast<std::int16_t>((data[i] - 128) * 256);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromOgg(std::vector<unsigned char> bytes, bool stream,
                                              std::string& error) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
        error = "not an Ogg file (no OggS page)";
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "too large";
        return nullptr;
    }
    if (!CheckVorbisHeaders(bytes, error))
        return nullptr;
    // The decoder takes all its memory from this arena instead of the heap and the
    // stack: whatever a damaged stream makes it do, it can neither leak nor overflow
    // the stack, and the arena goes when the clip is made.
    std::vector<char> arena;
    int code = 0;
    stb_vorbis* vorbis = nullptr;
    for (std::size_t size = std::size_t(256) << 10; size <= kMaxVorbisArena && !vorbis; size *= 2) {
        arena.resize(size);
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        vorbis =
            stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc);
        if (code != VORBIS_outofmem)
            break;
    }
    if (!vorbis) {
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->format_ = Format::OggVorbis;
    clip->channels_ = info.channels;
    clip->sampleRate_ = static_cast<int>(info.sample_rate);
    if (info.channels < 1 || info.channels > kMaxChannels || info.sample_rate < 1 ||
        info.sample_rate > static_cast<unsigned>(kMaxSampleRate)) {
        stb_vorbis_close(vorbis);
        error = "unsupported stream (" + std::to_string(info.channels) + " channels, " +
                std::to_string(info.sample_rate) + " Hz)";
        return nullptr;
    }
    if (stream) {
        clip->frames_ = stb_vorbis_stream_length_in_samples(vorbis);
    } else {
        const std::size_t channels = static_cast<std::size_t>(info.channels);
        std::vector<short> chunk(4096 * channels);
        for (;;) {
            const int got = stb_vorbis_get_samples_short_interleaved(
                vorbis, info.channels, chunk.data(), static_cast<int>(chunk.size()));
            if (got <= 0)
                break;
            const std::size_t n = static_cast<std::size_t>(got) * channels;
            if (clip->samples_.size() + n > kMaxDecodedSamples) {
                stb_vorbis_close(vorbis);
                error = "too long to decode (ask for it to stream)";
                return nullptr;
            }
            clip->samples_.insert(clip->samples_.end(), chunk.begin(),
                                  chunk.begin() + static_cast<std::ptrdiff_t>(n));
        }
        clip->frames_ = static_cast<std::int64_t>(clip->samples_.size() / channels);
    }
    stb_vorbis_close(vorbis);
    if (clip->frames_ == 0) {
        error = "holds no samples";
        return nullptr;
    }
    if (stream)
        clip->encoded_ = std::move(bytes);
    return clip;
}

} // namespace engine
