#pragma once

// A second noise set for the shared reference ECG: artefacts of a moving
// electrode, which come and go, rather than the steady mixture of
// NoiseStress.h. Header-only so that the tests and the accuracy benchmark
// build the very same set.
//
// Four kinds of artefact, each from a generator of its own (seeds kSeed + 1
// to kSeed + 4 unless another base seed is given, so one kind can change
// without moving the others):
// - baseline steps: every 8 s on average (exponential spacing), the
//   baseline jumps within 2 to 20 ms by a height of normal spread and
//   returns with a time constant of 1 to 4 s, as a recorder's high-pass
//   brings it back;
// - baseline swings: every 10 s on average, 1 to 4 s of a sine of 0.5 to
//   3 Hz under a raised-cosine envelope;
// - bursts: every 6 s on average, 0.3 to 2 s of white noise band-passed to
//   1-20 Hz under a raised-cosine envelope, whose steepest stretches have
//   the slopes of a QRS complex;
// - isolated spikes: every 5 s on average, one triangle 4 to 16 ms wide of
//   either sign, half of them followed by an opposite one of the same width.
// Steps, swings and bursts are each scaled to unit mean power over the
// record and added with the power shares 0.3, 0.3 and 0.4. The artefacts
// come and go, so their level is that of the stretches they occupy (a
// step's first time constant, a swing, a burst): the sum is scaled so that
// the signal's power (as NoiseStress.h measures it) over the sum's mean
// power within those stretches is the signal-to-noise ratio asked for, as
// if the record were that noisy throughout. A spike is kSpikeHeight times
// the resulting noise level high (its power is a small part of the whole).
// At 12 dB a burst is about as noisy as the steady mixture of NoiseStress.h
// at 12 dB, a spike about a third of the median QRS height.

#include "NoiseStress.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace motionnoise {

constexpr std::uint64_t kSeed = 20261216;
constexpr double kSpikeHeight = 4.0;

// The time of the next event after t, with events every mean seconds on
// average.
inline double nextEvent(double t, double mean, noisestress::Gaussian &g)
{
    return t - mean * std::log(g.uniform());
}

inline double between(double lo, double hi, noisestress::Gaussian &g)
{
    return lo + (hi - lo) * g.uniform();
}

inline double raisedCosine(double u)
{
    return u > 0.0 && u < 1.0 ? 0.5 * (1.0 - std::cos(2.0 * M_PI * u)) : 0.0;
}

inline void occupy(std::vector<char> &present, std::size_t from, std::size_t to)
{
    std::fill(present.begin() + std::ptrdiff_t(std::min(from, present.size())),
              present.begin() + std::ptrdiff_t(std::min(to, present.size())), 1);
}

inline std::vector<double> steps(std::size_t n, double rate, std::uint64_t seed, std::vector<char> &present)
{
    noisestress::Gaussian g(seed);
    std::vector<double> x(n, 0.0);
    const double seconds = double(n) / rate;
    for (double t = nextEvent(0.0, 8.0, g); t < seconds; t = nextEvent(t, 8.0, g)) {
        const double height = g.next();
        const double rise = between(0.002, 0.02, g);
        const double tau = between(1.0, 4.0, g);
        const std::size_t from = std::size_t(t * rate);
        const std::size_t to = std::min(n, from + std::size_t((rise + 6.0 * tau) * rate));
        occupy(present, from, from + std::size_t((rise + tau) * rate));
        for (std::size_t i = from; i < to; ++i) {
            const double s = double(i) / rate - t;
            x[i] += s < rise ? height * s / rise : height * std::exp(-(s - rise) / tau);
        }
    }
    return x;
}

inline std::vector<double> swings(std::size_t n, double rate, std::uint64_t seed, std::vector<char> &present)
{
    noisestress::Gaussian g(seed);
    std::vector<double> x(n, 0.0);
    const double seconds = double(n) / rate;
    for (double t = nextEvent(0.0, 10.0, g); t < seconds; t = nextEvent(t, 10.0, g)) {
        const double length = between(1.0, 4.0, g);
        const double f = between(0.5, 3.0, g);
        const double phase = between(0.0, 2.0 * M_PI, g);
        const double height = g.next();
        const std::size_t from = std::size_t(t * rate);
        const std::size_t to = std::min(n, from + std::size_t(length * rate) + 1);
        occupy(present, from, to);
        for (std::size_t i = from; i < to; ++i) {
            const double s = double(i) / rate - t;
            x[i] += height * raisedCosine(s / length) * std::sin(2.0 * M_PI * f * s + phase);
        }
    }
    return x;
}

inline std::vector<double> bursts(std::size_t n, double rate, std::uint64_t seed, std::vector<char> &present)
{
    noisestress::Gaussian g(seed);
    const std::vector<double> band = noisestress::bandNoise(n, 1.0, 20.0, rate, g);
    std::vector<double> x(n, 0.0);
    const double seconds = double(n) / rate;
    for (double t = nextEvent(0.0, 6.0, g); t < seconds; t = nextEvent(t, 6.0, g)) {
        const double length = between(0.3, 2.0, g);
        const std::size_t from = std::size_t(t * rate);
        const std::size_t to = std::min(n, from + std::size_t(length * rate) + 1);
        occupy(present, from, to);
        for (std::size_t i = from; i < to; ++i)
            x[i] += band[i] * raisedCosine((double(i) / rate - t) / length);
    }
    return x;
}

inline std::vector<double> spikes(std::size_t n, double rate, std::uint64_t seed)
{
    noisestress::Gaussian g(seed);
    std::vector<double> x(n, 0.0);
    const double seconds = double(n) / rate;
    auto triangle = [&x, n, rate](double t, double width, double height) {
        const std::size_t from = std::size_t(std::max(0.0, t * rate));
        const std::size_t to = std::min(n, std::size_t((t + width) * rate) + 2);
        for (std::size_t i = from; i < to; ++i) {
            const double u = (double(i) / rate - t) / width;
            if (u > 0.0 && u < 1.0)
                x[i] += height * (1.0 - std::fabs(2.0 * u - 1.0));
        }
    };
    for (double t = nextEvent(0.0, 5.0, g); t < seconds; t = nextEvent(t, 5.0, g)) {
        const double width = between(0.004, 0.016, g);
        const double sign = g.uniform() < 0.5 ? 1.0 : -1.0;
        triangle(t, width, sign);
        if (g.uniform() < 0.5)
            triangle(t + width, width, -sign);
    }
    return x;
}

// x with the artefacts added at the signal-to-noise ratio snrDb (see above).
inline QList<float> noisy(const QList<float> &x, const QList<int> &beats, double rate, double snrDb,
                          std::uint64_t seed = kSeed)
{
    const std::size_t n = std::size_t(x.size());
    std::vector<char> present(n, 0);
    std::vector<double> kinds[] = {steps(n, rate, seed + 1, present), swings(n, rate, seed + 2, present),
                                   bursts(n, rate, seed + 3, present)};
    const double shares[] = {0.3, 0.3, 0.4};
    std::vector<double> noise(n, 0.0);
    for (int k = 0; k < 3; ++k) {
        noisestress::scaleToUnitPower(kinds[k]);
        const double gain = std::sqrt(shares[k]);
        for (std::size_t i = 0; i < n; ++i)
            noise[i] += gain * kinds[k][i];
    }
    double power = 0.0;
    std::size_t occupied = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (present[i]) {
            power += noise[i] * noise[i];
            ++occupied;
        }
    }
    const double unit = occupied > 0 && power > 0.0 ? std::sqrt(occupied / power) : 0.0;
    const std::vector<double> spiked = spikes(n, rate, seed + 4);
    const double gain = std::sqrt(noisestress::signalPower(x, beats, rate) / std::pow(10.0, snrDb / 10.0));
    QList<float> out(x.size());
    for (std::size_t i = 0; i < n; ++i)
        out[qsizetype(i)] = float(double(x[qsizetype(i)]) + gain * (unit * noise[i] + kSpikeHeight * spiked[i]));
    return out;
}

} // namespace motionnoise
