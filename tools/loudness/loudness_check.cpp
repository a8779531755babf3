// Measures every clip of the game: integrated loudness (LUFS, K-weighted and gated) and
// sample peak (dBFS), and checks the mix: music at -16 LUFS (within 1 LU) and below full
// scale, effects peaking under -1 dBFS and loud enough to be heard (-24 LUFS or more).
// Every clip the racer's sound manager and the worlds name must exist.
//
//   lanefire-loudness --assets assets          (prints the table; fails on a bad clip)

#include "tools/loudness/loudness.hpp"
#include "tools/sound_synth/ogg_vorbis.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kMusicLufs = -16.0;
constexpr double kMusicTolerance = 1.0;
constexpr double kMusicPeakDb = 0.0;
constexpr double kEffectPeakDb = -1.0;
constexpr double kEffectFloorLufs = -24.0;

// False only when the file does not open. An empty file reads as zero bytes and is left for the
// decoder to reject.
bool ReadFile(const fs::path& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Joins `bytes` bytes, lowest first: 0x44 0xAC gives 0xAC44, or 44100. There is no bounds check,
// so the caller must know that `at + bytes` lies inside `b`; more than 4 bytes would shift past
// the 32-bit result.
std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint32_t(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

/// 16-bit PCM WAV to mono samples (channels averaged).
bool DecodeWav(const std::vector<unsigned char>& b, std::vector<double>& out, int& rate,
               std::string& error) {
    // The size test has to come first, as the two tags are read through raw iterators.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = "not a WAV file";
        return false;
    }
    int channels = 0, bits = 0;
    // Walks the RIFF chunks, each an 8-byte header (a four-letter id and a length) followed by its
    // body. The loop condition keeps that whole header inside the file before it is read.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at),
                             b.begin() + static_cast<long>(at) + 4);
        const std::size_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // A chunk that claims more bytes than the file has ends the walk, so a cut-off data chunk
        // comes out as "no samples".
        if (body + size > b.size())
            break;
        // The last field needed, the bit depth, ends at byte 16 of the body, hence the least size
        // accepted.
        if (id == "fmt " && size >= 16) {
            channels = static_cast<int>(Le(b, body + 2, 2));
            rate = static_cast<int>(Le(b, body + 4, 4));
            bits = static_cast<int>(Le(b, body + 14, 2));
        } else if (id == "data") {
            // The format chunk must come before the data: until it has been seen, both `bits` and
            // `channels` are 0 and the file is refused here.
            if (bits != 16 || channels < 1) {
                error = "only 16-bit PCM is measured";
                return false;
            }
            // Rounds down to whole frames: 10 bytes of stereo make 2 frames of 4 bytes, and the
            // last 2 bytes are ignored.
            const std::size_t frames = size / (2 * static_cast<std::size_t>(channels));
            out.assign(frames, 0.0);
            for (std::size_t f = 0; f < frames; ++f) {
                double sum = 0.0;
                for (int c = 0; c < channels; ++c) {
                    // The cast to a signed type restores negative samples: 0xFFFF becomes -1 and
                    // 0x8000 becomes -32768, which scales to exactly -1.0.
                    const auto v = static_cast<std::int16_t>(
                        Le(b,
                           body + (f * static_cast<std::size_t>(channels) +
                                   static_cast<std::size_t>(c)) *
                                      2,
                           2));
                    sum += v / 32768.0;
                }
                out[f] = sum / channels;
            }
            return true;
        }
        // RIFF pads odd chunks to an even length without counting the pad byte in the size: a body
        // at 20 with size 5 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    error = "no samples";
    return false;
}

/// "audio/NAME" of a clip field, or empty.
void Collect(const nlohmann::json& j, std::set<std::string>& names) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: "audio/horn" adds "horn", while "x/audio/horn" adds nothing.
        if (s.rfind("audio/", 0) == 0)
            names.insert(s.substr(6));
    } else if (j.is_object() || j.is_array()) {
        // Iterating an object yields its values, not its keys, so the walk finds clip names at any
        // depth and under any field name.
        for (const auto& item : j)
            Collect(item, names);
    }
}

bool ReadJson(const fs::path& path, nlohmann::json& out) {
    std::ifstream in(path);
    if (!in)
        return false;
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing, which the
    // next line turns into false.
    out = nlohmann::json::parse(in, nullptr, false);
    return !out.is_discarded();
}

// Looks for a true "stream" flag in NAME.audio.json beside the clip; main holds flagged clips to
// the music limits and the rest to the effect limits. A side file that is missing or does not
// parse makes the clip an effect.
bool Streamed(const fs::path& audio, const std::string& name) {
    nlohmann::json side;
    return ReadJson(audio / (name + ".audio.json"), side) && side.value("stream", false);
}

// Exit code 2 marks a bad command line, apart from the 1 that main returns for faults.
int Usage() {
    std::fprintf(stderr, "usage: lanefire-loudness --assets ASSETS_DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    fs::path assets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--assets" as the last argument has no value to take and falls through to the usage
        // text.
        if (arg == "--assets" && i + 1 < argc)
            assets = argv[++i];
        else
            return Usage();
    }
    if (assets.empty())
        return Usage();
    const fs::path audio = assets / "audio";
    int faults = 0;

    // The clips the racer lists: its sound manager's and the worlds' race music.
    std::set<std::string> listed;
    for (const fs::path& file :
         {assets / "templates" / "SoundManager.json", assets / "config" / "GameConfigs.json"}) {
        nlohmann::json j;
        // A list that cannot be read is counted and skipped rather than ending the run, so one run
        // reports as many problems as it can.
        if (!ReadJson(file, j)) {
            std::printf("%s does not read\n", file.string().c_str());
            ++faults;
            continue;
        }
        Collect(j, listed);
    }
    std::set<std::string> all;
    std::error_code ec;
    // With an error code the constructor gives an empty range for a missing folder instead of
    // throwing; each listed clip is then reported as absent below.
    for (const auto& entry : fs::directory_iterator(audio, ec)) {
        const fs::path p = entry.path();
        // The stem drops the extension, so horn.wav and horn.ogg share one entry and are measured
        // once.
        if (p.extension() == ".wav" || p.extension() == ".ogg")
            all.insert(p.stem().string());
    }
    for (const std::string& name : listed)
        if (!all.count(name)) {
            std::printf("audio/%s is listed but there is no such clip\n", name.c_str());
            ++faults;
        }

    std::printf("%-22s %-6s %9s %9s  %s\n", "clip", "kind", "LUFS", "peak dBFS", "");
    for (const std::string& name : all) {
        const bool music = Streamed(audio, name);
        std::vector<unsigned char> bytes;
        std::vector<double> samples;
        int rate = 0;
        std::string error;
        // The WAV wins when both forms exist; the Ogg file is measured only when it stands alone.
        const bool ogg =
            fs::exists(audio / (name + ".ogg")) && !fs::exists(audio / (name + ".wav"));
        const fs::path file = audio / (name + (ogg ? ".ogg" : ".wav"));
        const bool decoded =
            ReadFile(file, bytes) && (ogg ? sound_synth::DecodeOgg(bytes, samples, rate, error)
                                          : DecodeWav(bytes, samples, rate, error));
        // A WAV header may carry a rate of 0, which would decode without error but cannot be
        // measured.
        if (!decoded || rate <= 0) {
            std::printf("%-22s does not decode: %s\n", name.c_str(), error.c_str());
            ++faults;
            continue;
        }
        const loudness::Measure m = loudness::Measured(samples, rate, music);
        std::string verdict;
        if (music) {
            // The limits are written as negated passes so that a NaN measurement, for which every
            // comparison is false, fails instead of slipping through. Music passes from -17 to -15
            // LUFS, both ends included.
            if (!(std::fabs(m.lufs - kMusicLufs) <= kMusicTolerance))
                verdict = "music not at -16 LUFS";
            else if (!(m.peakDb < kMusicPeakDb))
                verdict = "music clips";
        } else {
            // A peak of exactly -1.0 dBFS already fails. Only the first failing limit is named, so
            // a clip that breaks both shows just its peak.
            if (!(m.peakDb < kEffectPeakDb))
                verdict = "peak at or above -1 dBFS";
            else if (!(m.lufs >= kEffectFloorLufs))
                verdict = "too quiet";
        }
        if (!verdict.empty())
            ++faults;
        // Clips that the racer does not list are measured and counted like the others; they only
        // get a note at the end of the row.
        std::printf("%-22s %-6s %9.1f %9.2f  %s%s\n", name.c_str(), music ? "music" : "effect",
                    m.lufs, m.peakDb, verdict.c_str(),
                    listed.count(name) ? "" : " (not the racer's)");
    }
    if (faults) {
        std::printf("%d clip(s) fail the mix; regenerate with the sound synthesiser\n", faults);
        return 1;
    }
    std::printf("all %zu clips pass the mix\n", all.size());
    return 0;
}
