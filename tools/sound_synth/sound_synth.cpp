// Makes every sound of the game: the effects as 16-bit mono WAV files at 22050 Hz, the
// music as Ogg Vorbis with the sidecars that make it stream. Music is mixed to -16 LUFS
// with its peaks held under -1.5 dBFS; effects peak at -1.5 dBFS at most.
//
//   lanefire-sound-synth --out assets/audio
//   lanefire-sound-synth --check assets/audio --out <scratch folder>
//
// The output must be the same bytes on every machine, so the maths is plain: sines from
// a polynomial (no libm), noise from a fixed-seed integer generator, envelopes as
// polynomials of time, note frequencies from a table of equal-tempered ratios, and
// no fused multiply-adds (the build turns contraction off). Loops are rendered into a
// ring of exactly their length, so a note's tail that runs past the end sounds at the
// start: the loop point cannot click.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tools/loudness/loudness.hpp"
#include "tools/sound_synth/ogg_vorbis.hpp"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMusicLufs = -16.0;
constexpr double kMusicCeiling = 0.8414; // -1.5 dBFS
constexpr double kEffectPeak = 0.8414;   // -1.5 dBFS
constexpr double kEffectLufs = -14.0;    // effects sit a little above the music
constexpr double kEngineLufs = -18.0;    // engine loops run all race long, under the music
constexpr double kAmbienceLufs = -20.0;  // a bed under everything (the wind)

// --- primitives -----------------------------------------------------------------------

/// sin(2π × cycles), from an odd polynomial on [-π/2, π/2] (error below 1e-7).
double Sine(double cycles) {
    const double x = cycles - std::floor(cycles);
    double t = (x < 0.5 ? x : x - 1.0) * 2.0 * kPi;
    if (t > kPi / 2)
        t = kPi - t;
    else if (t < -kPi / 2)
        t = -kPi - t;
    const double t2 = t * t;
    return t * (1.0 -
                t2 / 6.0 *
                    (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0 * (1.0 - t2 / 110.0)))));
}

/// Noise in [-1, 1] from a 32-bit xorshift generator.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : state_(seed ? seed : 1u) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

/// Equal-tempered frequency of a note, in semitones from A4 (440 Hz).
double Note(int semitonesFromA4) {
    static const double kRatio[12] = {1.0,
                                      1.0594630943592953,
                                      1.1224620483093730,
                                      1.1892071150027210,
                                      1.2599210498948732,
                                      1.3348398541700344,
                                      1.4142135623730951,
                                      1.4983070768766815,
                                      1.5874010519681994,
                                      1.6817928305074290,
                                      1.7817974362806785,
                                      1.8877486253633868};
    int octave = 0;
    int n = semitonesFromA4;
    while (n < 0) {
        n += 12;
        --octave;
    }
    octave += n / 12;
    double f = 440.0 * kRatio[n % 12];
    for (; octave > 0; --octave)
        f *= 2.0;
    for (; octave < 0; ++octave)
        f *= 0.5;
    return f;
}

// Note names as semitones from A4.
constexpr int C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2;
constexpr int C5 = 3, E5 = 7, G5 = 10, B5 = 14, C6 = 15, E6 = 19, G6 = 22, A6 = 24;

/// Falls from 1 to 0 over `length` seconds as (1 - t/length)^2; 0 after.
double Decay(double t, double length) {
    if (t >= length)
        return 0.0;
    const double u = 1.0 - t / length;
    return u * u;
}

/// Rises linearly over `attack`, holds, falls linearly over the last `release` seconds.
double Envelope(double t, double length, double attack, double release) {
    if (t < 0.0 || t >= length)
        return 0.0;
    double g = 1.0;
    if (attack > 0.0 && t < attack)
        g = t / attack;
    if (release > 0.0 && t > length - release)
        g = std::min(g, (length - t) / release);
    return g;
}

/// A sound being made: a ring of samples (loops) or a plain buffer (one-shots).
struct Sound {
    std::vector<double> s;
    bool ring = false;

    explicit Sound(double seconds, bool loop = false)
        : s(static_cast<std::size_t>(seconds * kRate + 0.5), 0.0)
        , ring(loop) {}

    std::size_t Size() const { return s.size(); }
    void Add(std::size_t at, double v) {
        if (ring)
            s[at % s.size()] += v;
        else if (at < s.size())
            s[at] += v;
    }
    /// Adds `length` seconds of `voice(t)` from `start` seconds.
    void Place(double start, double length, const std::function<double(double)>& voice) {
        const auto first = static_cast<std::size_t>(start * kRate + 0.5);
        const auto count = static_cast<std::size_t>(length * kRate + 0.5);
        for (std::size_t i = 0; i < count; ++i)
            Add(first + i, voice(double(i) / kRate));
    }
    /// Scales the whole sound so its loudest sample is `peak` of full scale.
    void Normalize(double peak) {
        double most = 0.0;
        for (double v : s)
            most = std::max(most, std::fabs(v));
        if (most > 0.0)
            for (double& v : s)
                v = v * (peak / most);
    }
};

/// One-pole low-pass over a ring (twice round, so the start follows on from the end).
void LowPassRing(std::vector<double>& s, double a) {
    double y = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (double& v : s) {
            y += a * (v - y);
            if (pass == 1)
                v = y;
        }
}

// --- instruments ----------------------------------------------------------------------

double Pluck(double t, double hz, double length) {
    return (Sine(hz * t) + 0.45 * Sine(2 * hz * t) + 0.2 * Sine(3 * hz * t)) * Decay(t, length) *
           Envelope(t, length, 0.004, 0.0);
}

double Square(double t, double hz) {
    return Sine(hz * t) + Sine(3 * hz * t) / 3 + Sine(5 * hz * t) / 5 + Sine(7 * hz * t) / 7;
}

double Saw(double t, double hz, int harmonics) {
    double v = 0.0;
    for (int h = 1; h <= harmonics; ++h)
        v += Sine(h * hz * t) / h;
    return v;
}

double Bell(double t, double hz, double length) {
    return (Sine(hz * t) + 0.5 * Sine(2.76 * hz * t) * Decay(t, length * 0.5) +
            0.25 * Sine(5.4 * hz * t) * Decay(t, length * 0.25)) *
           Decay(t, length) * Envelope(t, length, 0.003, 0.0);
}

/// A kick: a sine falling from 120 Hz to 45 Hz; its phase is the integral of the sweep.
double Kick(double t) {
    const double sweep = 0.12;
    const double u = std::min(t, sweep);
    const double phase = 120.0 * u - (75.0 / (2.0 * sweep)) * u * u + 45.0 * (t - u);
    return Sine(phase) * Decay(t, 0.3);
}

// --- the sounds -----------------------------------------------------------------------

Sound Click() {
    Sound s(0.04);
    Noise n(11);
    s.Place(0, 0.04, [&](double t) {
        return (0.6 * n.Next() * Decay(t, 0.008) + Sine(2000 * t) * Decay(t, 0.03));
    });
    s.Normalize(0.7);
    return s;
}

Sound WheelTick() {
    Sound s(0.03);
    Noise n(12);
    s.Place(0, 0.03, [&](double t) {
        return Sine(1250 * t) * Decay(t, 0.025) + 0.4 * n.Next() * Decay(t, 0.004);
    });
    s.Normalize(0.7);
    return s;
}

Sound Coin() {
    Sound s(0.45);
    s.Place(0.0, 0.08, [](double t) { return Square(t, Note(B5)) * Decay(t, 0.2); });
    s.Place(0.07, 0.38, [](double t) { return Square(t, Note(E6)) * Decay(t, 0.38); });
    s.Normalize(0.8);
    return s;
}

Sound Star() {
    Sound s(0.5);
    const int notes[] = {E6, G6, A6 + 7};
    for (int i = 0; i < 3; ++i)
        s.Place(0.06 * i, 0.5 - 0.06 * i,
                [&, i](double t) { return Bell(t, Note(notes[i]), 0.4); });
    s.Normalize(0.8);
    return s;
}

Sound Hit() {
    Sound s(0.6);
    Noise n(13);
    double y = 0.0;
    s.Place(0, 0.6, [&](double t) {
        y += 0.25 * (n.Next() - y);
        const double thump = Sine(90.0 * t - 60.0 * t * t) * Decay(t, 0.35);
        return 1.2 * y * Decay(t, 0.45) + thump;
    });
    s.Normalize(kEffectPeak);
    return s;
}

Sound Nitro() {
    Sound s(1.0);
    Noise n(14);
    double y = 0.0;
    s.Place(0, 1.0, [&](double t) {
        // The noise opens up as the boost builds, under a tone rising from 200 to 800 Hz.
        const double a = 0.05 + 0.5 * t;
        y += a * (n.Next() - y);
        const double tone = Sine(200.0 * t + 300.0 * t * t);
        return (y + 0.3 * tone) * Envelope(t, 1.0, 0.05, 0.4);
    });
    s.Normalize(kEffectPeak);
    return s;
}

Sound PickupBackwash() {
    Sound s(0.55);
    Noise n(15);
    double y = 0.0;
    s.Place(0, 0.55, [&](double t) {
        y += 0.3 * (n.Next() - y);
        return (Sine(900.0 * t - 545.0 * t * t) + 0.4 * y) * Envelope(t, 0.55, 0.01, 0.3);
    });
    s.Normalize(0.8);
    return s;
}

Sound Arpeggio(const std::vector<int>& notes, double step, double ring, double seconds) {
    Sound s(seconds);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double hz = Note(notes[i]);
        s.Place(step * double(i), seconds - step * double(i),
                [=](double t) { return Bell(t, hz, ring); });
    }
    s.Normalize(0.8);
    return s;
}

Sound Beep(double hz, double seconds) {
    Sound s(seconds);
    s.Place(0, seconds,
            [=](double t) { return Square(t, hz) * Envelope(t, seconds, 0.005, seconds * 0.4); });
    s.Normalize(0.7);
    return s;
}

Sound TimeWarning() {
    // Five seconds of ticks, twice a second, the last second's faster and higher.
    Sound s(5.0);
    for (int i = 0; i < 10; ++i)
        s.Place(0.5 * i, 0.12, [](double t) { return Square(t, 1000) * Decay(t, 0.12); });
    for (int i = 0; i < 4; ++i)
        s.Place(4.0 + 0.25 * i, 0.1, [](double t) { return Square(t, 1400) * Decay(t, 0.1); });
    s.Normalize(0.7);
    return s;
}

/// Engine samples of the stunt bike, one per gear and one more.
constexpr int kBikeGearSamples = 5;

/// An engine: harmonics of `hz` (whole cycles per loop) and a periodic rasp of noise.
Sound EngineLoop(double hz, int harmonics, double rasp, std::uint32_t seed) {
    Sound s(1.0, true);
    Noise n(seed);
    std::vector<double> noise(s.Size());
    for (double& v : noise)
        v = n.Next();
    LowPassRing(noise, 0.2);
    for (std::size_t i = 0; i < s.Size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            v += Sine(h * hz * t) / (0.6 + 0.4 * h);
        // The rasp swells with each firing (once per cycle of the base).
        const double firing = 0.5 + 0.5 * Sine(hz * t);
        s.s[i] = v + rasp * noise[i] * firing;
    }
    s.Normalize(0.7);
    return s;
}

Sound Wind() {
    Sound s(2.0, true);
    Noise n(16);
    for (double& v : s.s)
        v = n.Next();
    LowPassRing(s.s, 0.04);
    for (std::size_t i = 0; i < s.Size(); ++i)
        s.s[i] *= 0.6 + 0.4 * Sine(0.5 * double(i) / kRate);
    s.Normalize(0.5);
    return s;
}

/// A music loop: `bars` bars of four beats at `bpm`, chords of three notes each a bar.
struct Song {
    double bpm;
    std::vector<std::vector<int>> chords; // one a bar: root (bass) first
    bool driving;                         // race music: busier drums, bass on eighths
    std::uint32_t seed;
    // A lead line: per bar, eight eighth-note steps, each an index into the chord (0 to 2,
    // +3 an octave up) or -1 for a rest. Empty: no lead.
    std::vector<std::vector<int>> lead = {};
    int arpOctave = 12; // the arpeggio's transposition from the chord, semitones
};

Sound Music(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    const double length = bar * double(song.chords.size());
    Sound s(length, true);
    Noise n(song.seed);
    for (std::size_t b = 0; b < song.chords.size(); ++b) {
        const std::vector<int>& chord = song.chords[b];
        const double at = bar * double(b);
        // Pad: the chord held for the bar.
        for (int note : chord) {
            const double hz = Note(note);
            s.Place(at, bar + 0.3, [=](double t) {
                return 0.12 * (Sine(hz * t) + 0.3 * Sine(2.003 * hz * t)) *
                       Envelope(t, bar + 0.3, 0.25, 0.5);
            });
        }
        // Bass: the root two octaves down, on beats (eighths when driving).
        const double bassHz = Note(chord[0] - 24);
        const int bassNotes = song.driving ? 8 : 4;
        for (int i = 0; i < bassNotes; ++i) {
            const double step = bar / bassNotes;
            s.Place(at + step * i, step, [=](double t) {
                return 0.35 * Saw(t, bassHz, 6) * Decay(t, step * 1.1) *
                       Envelope(t, step, 0.004, 0.01);
            });
        }
        // Arpeggio on sixteenths, up and down the chord an octave higher.
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int i = 0; i < 16; ++i) {
            const double hz = Note(chord[static_cast<std::size_t>(order[i % 8])] + song.arpOctave);
            const double gain = (i % 4 == 0) ? 0.22 : 0.15;
            s.Place(at + beat / 4 * i, 0.3, [=](double t) { return gain * Pluck(t, hz, 0.28); });
        }
        // Lead: a soft square an octave or two above the chord.
        if (!song.lead.empty()) {
            const std::vector<int>& line = song.lead[b % song.lead.size()];
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] < 0)
                    continue;
                const int idx = line[i] % 3;
                const int up = line[i] >= 3 ? 36 : 24;
                const double hz = Note(chord[static_cast<std::size_t>(idx)] + up - 12);
                const double len = beat / 2 * 0.95;
                s.Place(at + beat / 2 * double(i), len, [=](double t) {
                    return 0.16 * (Sine(hz * t) + 0.25 * Sine(3 * hz * t)) *
                           Envelope(t, len, 0.01, len * 0.5) * (1.0 + 0.1 * Sine(5.0 * t));
                });
            }
        }
        // Drums.
        for (int i = 0; i < 4; ++i) {
            const double t0 = at + beat * i;
            if (song.driving || i % 2 == 0)
                s.Place(t0, 0.3, [](double t) { return 0.7 * Kick(t); });
            if (i % 2 == 1) {
                std::vector<double> hit(static_cast<std::size_t>(0.2 * kRate));
                for (double& v : hit)
                    v = n.Next();
                s.Place(t0, 0.2, [&](double t) {
                    const auto k = std::min(hit.size() - 1, static_cast<std::size_t>(t * kRate));
                    return (song.driving ? 0.35 : 0.2) * (hit[k] + 0.5 * Sine(180 * t)) *
                           Decay(t, 0.18);
                });
            }
            const int hats = song.driving ? 4 : 2;
            for (int h = 0; h < hats; ++h) {
                double y = 0.0;
                s.Place(t0 + beat / hats * h, 0.05, [&](double t) {
                    const double x = n.Next();
                    y += 0.5 * (x - y);
                    return 0.1 * (x - y) * Decay(t, 0.05);
                });
            }
        }
    }
    return s;
}

// --- mixing ---------------------------------------------------------------------------

/// Brings a music loop to kMusicLufs, rounding off the few peaks above the ceiling with a
/// soft knee (a limiter with no memory, so the loop stays seamless).
void MixMusic(Sound& sound) {
    const double knee = kMusicCeiling * 0.75;
    for (int pass = 0; pass < 4; ++pass) {
        const loudness::Measure m = loudness::Measured(sound.s, kRate, sound.ring);
        const double gain = std::pow(10.0, (kMusicLufs - m.lufs) / 20.0);
        for (double& v : sound.s) {
            const double x = v * gain;
            const double a = std::fabs(x);
            if (a <= knee) {
                v = x;
                continue;
            }
            const double room = kMusicCeiling - knee;
            const double y = knee + room * std::tanh((a - knee) / room);
            v = x < 0 ? -y : y;
        }
    }
}

/// Brings an effect to `lufs`, or as near as its peak allows (kEffectPeak at most), so
/// that no effect stands out or drowns.
Sound MixEffect(Sound sound, double lufs = kEffectLufs) {
    const loudness::Measure m = loudness::Measured(sound.s, kRate, sound.ring);
    double peak = 0.0;
    for (double v : sound.s)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0)
        return sound;
    const double gain = std::min(std::pow(10.0, (lufs - m.lufs) / 20.0), kEffectPeak / peak);
    for (double& v : sound.s)
        v *= gain;
    return sound;
}

// --- output ---------------------------------------------------------------------------

std::vector<unsigned char> Wav(const Sound& sound) {
    std::vector<unsigned char> b;
    b.reserve(44 + 2 * sound.Size()); // the header and the samples: one allocation
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(t[i]));
    };
    const auto frames = static_cast<std::uint32_t>(sound.Size());
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (double v : sound.s) {
        const double scaled = std::floor(std::clamp(v, -1.0, 1.0) * 32767.0 + 0.5);
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled)), 2);
    }
    return b;
}

std::vector<unsigned char> Text(const char* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

struct Output {
    std::string file;
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> Ogg(Sound sound) {
    MixMusic(sound);
    return sound_synth::EncodeOgg(sound.s, kRate, 0.4f);
}

// The music loops: the menu's easy I-vi-IV-V in C, and one driving piece per world.
Song MenuSong() {
    return {120,
            {{C4, E4, G4},
             {A4 - 12, C4, E4},
             {F4, A4, C5},
             {G4, B4, D4 + 12},
             {C4, E4, G4},
             {A4 - 12, C4, E4},
             {F4, A4, C5},
             {G4, B4, D4 + 12}},
            false,
            21,
            {{2, -1, 1, -1, 0, -1, 1, 2}, {-1, -1, 2, 1, 0, -1, -1, -1}},
            12};
}

// The coast: i-VI-III-VII in A minor at 150 beats a minute.
Song CoastSong() {
    return {150,
            {{A4 - 12, C4, E4},
             {F4 - 12, A4 - 12, C4},
             {C4, E4, G4},
             {G4 - 12, B4 - 12, D4},
             {A4 - 12, C4, E4},
             {F4 - 12, A4 - 12, C4},
             {C4, E4, G4},
             {G4 - 12, B4 - 12, D4}},
            true,
            22,
            {{0, -1, 2, -1, 3, 2, -1, 1}, {0, -1, 1, 2, -1, 2, 1, -1}},
            12};
}

// The desert: a dusky i-iv-v-i in D minor with a Phrygian step, at 140.
Song DesertSong() {
    return {140,
            {{D4 - 12, F4 - 12, A4 - 12},
             {G4 - 12, B4 - 13, D4},
             {E4 - 12 - 1, G4 - 12, B4 - 13},
             {D4 - 12, F4 - 12, A4 - 12},
             {D4 - 12, F4 - 12, A4 - 12},
             {B4 - 13 - 12 + 12, D4, F4},
             {C4, E4, G4},
             {A4 - 12, C4 + 1, E4}},
            true,
            23,
            {{0, -1, -1, 2, -1, 1, 0, -1}, {3, -1, 2, -1, 1, -1, 2, -1}},
            24};
}

// The city: a bright I-V-vi-IV in E at 160, under city lights.
Song CitySong() {
    return {160,
            {{E4 - 12, G4 - 12 + 1, B4 - 12},
             {B4 - 12, D4 + 1, F4 + 1},
             {C4 + 1, E4, G4 + 1},
             {A4 - 12, C4 + 1, E4},
             {E4 - 12, G4 - 12 + 1, B4 - 12},
             {B4 - 12, D4 + 1, F4 + 1},
             {C4 + 1, E4, G4 + 1},
             {A4 - 12, C4 + 1, E4}},
            true,
            24,
            {{0, 1, 2, -1, 2, 1, 0, -1}, {3, -1, 2, 1, -1, 1, 2, -1}},
            12};
}

struct MusicFile {
    const char* name; // without extension
    Song song;
};

std::vector<MusicFile> MusicFiles() {
    return {{"music_menu", MenuSong()},
            {"music_race", CoastSong()},
            {"music_race_desert", DesertSong()},
            {"music_race_city", CitySong()}};
}

std::vector<Output> MakeAll() {
    const char* stream = "{\"stream\": true}\n";
    std::vector<Output> out;
    out.push_back({"back_to_normal.wav", Wav(MixEffect(Arpeggio({G5, C5}, 0.12, 0.35, 0.5)))});
    out.push_back({"bike_engine.wav", Wav(MixEffect(EngineLoop(90.0, 12, 0.5, 31), kEngineLufs))});
    // The stunt bike's engine by gear: each gear a little higher and rougher than the last,
    // and one more for the cross-fade above the top gear.
    for (int gear = 0; gear < kBikeGearSamples; ++gear) {
        std::string name = "bike_engine_";
        name.append(std::to_string(gear)).append(".wav");
        out.push_back({name, Wav(MixEffect(EngineLoop(70.0 + 16.0 * gear, 12, 0.4 + 0.06 * gear,
                                                      static_cast<std::uint32_t>(40 + gear)),
                                           kEngineLufs))});
    }
    out.push_back({"checkpoint.wav", Wav(MixEffect(Arpeggio({C6, E6, G6}, 0.09, 0.45, 0.7)))});
    out.push_back({"click.wav", Wav(MixEffect(Click()))});
    out.push_back({"coin.wav", Wav(MixEffect(Coin()))});
    out.push_back({"countdown_beep.wav", Wav(MixEffect(Beep(880.0, 0.25)))});
    out.push_back({"countdown_go.wav", Wav(MixEffect(Beep(1760.0, 0.6)))});
    out.push_back({"engine_loop.wav", Wav(MixEffect(EngineLoop(50.0, 8, 0.35, 32), kEngineLufs))});
    out.push_back({"hit.wav", Wav(MixEffect(Hit()))});
    out.push_back(
        {"level_complete.wav", Wav(MixEffect(Arpeggio({C5, E5, G5, C6, E6, G6}, 0.14, 1.0, 2.0)))});
    out.push_back({"meters_good.wav", Wav(MixEffect(Arpeggio({E6, A6}, 0.08, 0.3, 0.4)))});
    out.push_back(
        {"mission_completed.wav", Wav(MixEffect(Arpeggio({C5, E5, G5, C6}, 0.12, 0.9, 1.5)))});
    for (const MusicFile& m : MusicFiles()) {
        out.push_back({std::string(m.name) + ".audio.json", Text(stream)});
        out.push_back({std::string(m.name) + ".ogg", Ogg(Music(m.song))});
    }
    out.push_back({"nitro.wav", Wav(MixEffect(Nitro()))});
    out.push_back({"pickup_backwash.wav", Wav(MixEffect(PickupBackwash()))});
    out.push_back({"star.wav", Wav(MixEffect(Star()))});
    out.push_back({"time_warning.wav", Wav(MixEffect(TimeWarning()))});
    out.push_back({"wheel_tick.wav", Wav(MixEffect(WheelTick()))});
    out.push_back({"wind.wav", Wav(MixEffect(Wind(), kAmbienceLufs))});
    return out;
}

/// A committed Ogg file that differs in its bytes from the generator's (another build of
/// the encoder) is current when it decodes to the same music: as many samples, and the
/// difference from the generator's samples well below the music (10 dB or more).
bool SameMusic(const std::vector<unsigned char>& committed, const std::string& file) {
    for (const MusicFile& m : MusicFiles()) {
        if (file != std::string(m.name) + ".ogg")
            continue;
        Sound sound = Music(m.song);
        MixMusic(sound);
        std::vector<double> decoded;
        int rate = 0;
        std::string error;
        if (!sound_synth::DecodeOgg(committed, decoded, rate, error) || rate != kRate ||
            decoded.size() != sound.s.size())
            return false;
        double signal = 0.0, noise = 0.0;
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            signal += sound.s[i] * sound.s[i];
            noise += (decoded[i] - sound.s[i]) * (decoded[i] - sound.s[i]);
        }
        return noise * 10.0 <= signal;
    }
    return false;
}

bool ReadFile(const std::filesystem::path& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage() {
    std::fprintf(stderr, "usage: lanefire-sound-synth --out DIR [--check ASSETS_AUDIO_DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::filesystem::path check;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--check" && i + 1 < argc)
            check = argv[++i];
        else
            return Usage();
    }
    if (out.empty())
        return Usage();
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::vector<Output> files = MakeAll();
    for (const Output& f : files)
        if (!WriteFile(out / f.file, f.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", (out / f.file).string().c_str());
            return 1;
        }
    if (check.empty())
        return 0;
    int stale = 0;
    for (const Output& f : files) {
        std::vector<unsigned char> committed;
        const std::filesystem::path path = check / f.file;
        if (!ReadFile(path, committed)) {
            std::printf("%s is missing\n", path.string().c_str());
            ++stale;
        } else if (committed != f.bytes && !SameMusic(committed, f.file)) {
            std::printf("%s differs from the generator's output (%s)\n", path.string().c_str(),
                        (out / f.file).string().c_str());
            ++stale;
        }
    }
    if (stale) {
        std::printf("%d sound file(s) are not current; regenerate them with\n"
                    "  cmake --build <build dir> --target sounds\n"
                    "(or lanefire-sound-synth --out assets/audio) and commit the result.\n",
                    stale);
        return 1;
    }
    std::printf("all %zu sound files are current\n", files.size());
    return 0;
}
