// The loudness meter the sound tools mix and check with: a full-scale 997 Hz sine reads
// -3.01 LUFS at any rate, level follows amplitude, silence is gated out, and the peak is
// the largest sample.

#include "tools/loudness/loudness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lanefire::test {
namespace {

std::vector<double> Sine(double hz, double amplitude, double seconds, double rate) {
    std::vector<double> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * double(i) / rate);
    return s;
}

TEST(LoudnessMeter, ReadsTheReferenceToneAndFollowsItsLevel) {
    struct Case {
        double rate, amplitude, lufs, peakDb;
    };
    for (const Case c : {Case{48000, 1.0, -3.01, 0.0}, Case{22050, 1.0, -3.01, 0.0},
                         Case{44100, 0.1, -23.01, -20.0}, Case{22050, 0.5, -9.03, -6.02}}) {
        const loudness::Measure m = loudness::Measured(Sine(997, c.amplitude, 3.0, c.rate), c.rate);
        EXPECT_NEAR(m.lufs, c.lufs, 0.1) << c.rate << " Hz, amplitude " << c.amplitude;
        EXPECT_NEAR(m.peakDb, c.peakDb, 0.05) << c.rate << " Hz, amplitude " << c.amplitude;
    }
}

TEST(LoudnessMeter, SilenceIsGatedOutAndLowRumbleWeighsLess) {
    std::vector<double> tone = Sine(997, 0.5, 2.0, 48000);
    std::vector<double> gapped(tone);
    gapped.resize(tone.size() * 3, 0.0); // four seconds of silence after it
    const double alone = loudness::Measured(tone, 48000).lufs;
    EXPECT_NEAR(loudness::Measured(gapped, 48000).lufs, alone, 0.5);
    EXPECT_EQ(loudness::Measured(std::vector<double>(48000, 0.0), 48000).lufs, -INFINITY);
    // The K-weighting's high-pass: 30 Hz counts for less than 1 kHz at the same level.
    EXPECT_LT(loudness::Measured(Sine(30, 0.5, 2.0, 48000), 48000).lufs, alone - 1.0);
}

} // namespace
} // namespace lanefire::test
