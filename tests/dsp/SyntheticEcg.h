#pragma once

// A synthetic ECG for the annotator's tests, header-only so that the tests
// of the annotator and of its parts draw the same one.

#include <cmath>
#include <random>
#include <vector>

namespace syntheticecg {

inline double gauss(double t, double centre, double width)
{
    const double u = (t - centre) / width;
    return std::exp(-u * u / 2);
}

// A synthetic ECG in millivolts: P, Q, R, S and T waves around each R time,
// a slow baseline wander and a little noise.
struct SyntheticEcg
{
    double rate = 360.0;
    std::vector<double> samples;
    std::vector<int> rPeaks;
};

inline SyntheticEcg syntheticEcg(double rate, const std::vector<double> &rrSeconds, double rAmplitude = 1.2,
                          double noise = 0.01)
{
    SyntheticEcg ecg;
    ecg.rate = rate;
    std::vector<double> rTimes;
    double t = 0.6;
    for (double rr : rrSeconds) {
        rTimes.push_back(t);
        t += rr;
    }
    const double duration = t + 0.6;
    const int n = int(duration * rate);
    ecg.samples.assign(n, 0.0);
    std::mt19937 rng(11);
    std::normal_distribution<double> jitter(0.0, noise);
    for (int i = 0; i < n; ++i) {
        const double s = i / rate;
        double v = 0.15 * std::sin(2 * M_PI * 0.25 * s) + jitter(rng);
        for (double r : rTimes) {
            if (std::fabs(s - r) > 0.6)
                continue;
            v += 0.15 * gauss(s, r - 0.16, 0.025);
            v += -0.12 * gauss(s, r - 0.03, 0.008);
            v += rAmplitude * gauss(s, r, 0.010);
            v += -0.3 * gauss(s, r + 0.03, 0.009);
            v += 0.3 * gauss(s, r + 0.25, 0.045);
        }
        ecg.samples[i] = v;
    }
    for (double r : rTimes)
        ecg.rPeaks.push_back(int(std::lround(r * rate)));
    return ecg;
}

} // namespace syntheticecg
