#pragma once
// Loudness of a sound: integrated loudness on the K-weighted, gated scale (LUFS) and the
// sample peak (dBFS). Shared by the sound synthesiser, which mixes to it, and the
// loudness check, which measures what is committed.

#include <algorithm>
#include <cmath>
#include <vector>

namespace loudness {

/// A second-order filter section (direct form I), coefficients normalised by a0.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/// The K-weighting's two stages for `rate` frames per second: a high shelf of about
/// +4 dB above 1.5 kHz (the head's effect) and a high-pass near 38 Hz, made from their
/// analogue prototypes so any rate gets the same curve.
inline void KWeighting(double rate, Biquad& shelf, Biquad& highPass) {
    constexpr double kPi = 3.14159265358979323846;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(kPi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(kPi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
}

struct Measure {
    /// Integrated loudness, LUFS; -inf for silence.
    double lufs = -INFINITY;
    /// Largest sample magnitude, dBFS; -inf for silence.
    double peakDb = -INFINITY;
};

/// Measures mono samples in [-1, 1] at `rate`. Loudness is gated in 400 ms blocks that
/// overlap by 75 %: blocks below -70 LUFS are dropped, then those more than 10 LU below
/// the mean of the rest. A sound shorter than one block is measured as one block of its
/// own length. `loops` measures a seamless loop as it sounds repeating: the filters run
/// over it once before measuring, so its start follows on from its end.
inline Measure Measured(const std::vector<double>& samples, double rate, bool loops = false) {
    Measure m;
    if (samples.empty())
        return m;
    double peak = 0.0;
    for (double v : samples)
        peak = std::max(peak, std::fabs(v));
    m.peakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -INFINITY;

    Biquad shelf, highPass;
    KWeighting(rate, shelf, highPass);
    if (loops)
        for (double v : samples)
            highPass.Run(shelf.Run(v));
    std::vector<double> squared(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double k = highPass.Run(shelf.Run(samples[i]));
        squared[i] = k * k;
    }
    const auto blockOf = [](double meanSquare) {
        return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -INFINITY;
    };
    const std::size_t block = static_cast<std::size_t>(0.4 * rate);
    const std::size_t hop = block / 4;
    std::vector<double> blocks; // mean squares
    if (samples.size() < block) {
        double sum = 0.0;
        for (double v : squared)
            sum += v;
        blocks.push_back(sum / double(squared.size()));
    } else {
        // A loop's blocks wrap round its end; a one-shot's stop at it.
        const std::size_t starts =
            loops ? samples.size() / hop : (samples.size() - block) / hop + 1;
        for (std::size_t b = 0; b < starts; ++b) {
            double sum = 0.0;
            for (std::size_t i = 0; i < block; ++i)
                sum += squared[(b * hop + i) % squared.size()];
            blocks.push_back(sum / double(block));
        }
    }
    const auto gatedMean = [&](double threshold) {
        double sum = 0.0;
        int n = 0;
        for (double ms : blocks)
            if (blockOf(ms) > threshold) {
                sum += ms;
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0)
        return m;
    const double relative = gatedMean(blockOf(absolute) - 10.0);
    m.lufs = blockOf(relative);
    return m;
}

} // namespace loudness
