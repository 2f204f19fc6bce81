#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// Lowers the rate of a long ECG by a whole factor for the R-peak search. The
// anti-alias low-pass is a symmetric windowed sinc centred on each kept
// sample, so it delays nothing: an R wave keeps its place, within a sample of
// the lower rate. Only the kept samples are worked out, so the cost is the
// length of the filter per kept sample.
class EcgDecimator
{
public:
    // The largest whole factor that leaves at least lowestRate Hz; 1 (keep
    // every sample) when rate is below twice lowestRate or either is not a
    // positive number.
    static int factorFor(double rate, double lowestRate);

    // Samples 0, factor, 2 factor, ... of the low-passed signal (the last one
    // at or before n - 1). The filter passes up to about 0.4 times the lower
    // rate and stops from its half (its Nyquist frequency) up; the signal is
    // mirrored about its end samples where the filter reaches past them. A
    // factor below 2 copies the signal. stopped, when given, is asked every
    // few milliseconds of the work; once it says true the result is empty.
    static std::vector<float> decimate(const float *signal, qsizetype n, int factor,
                                       const std::function<bool()> &stopped = {});

    // The filter's taps for a factor (2 x 8 x factor + 1 of them, summing to 1).
    static std::vector<float> taps(int factor);
};
