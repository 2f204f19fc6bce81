/*
 * Statistics and in-place thresholding over caller-owned arrays, with no state shared between
 * calls. Denoising cuts the array into blocks, derives a threshold from each block's own deviation
 * and length, and sets the values within it to 0. The median-based spread is a separate estimate
 * that the denoising does not use.
 */
#include "Signal.h"

#include <algorithm>
#include <cmath>

Signal::~Signal() = default;

double Signal::mean(const double *p, int n)
{
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += p[i];
    return sum / n;
}

double Signal::standardDeviation(const double *p, int n)
{
    if (n < 2)
        return 0.0;
    const double m = mean(p, n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (p[i] - m) * (p[i] - m);
    return std::sqrt(sum / (n - 1));
}

void Signal::minMax(const double *p, int n, double *min, double *max)
{
    // With no values, min and max are left unwritten.
    if (n <= 0)
        return;
    *min = p[0];
    *max = p[0];
    for (int i = 1; i < n; ++i) {
        if (p[i] < *min)
            *min = p[i];
        if (p[i] > *max)
            *max = p[i];
    }
}

void Signal::hardThreshold(double *p, int n, double threshold, double factor)
{
    for (int i = 0; i < n; ++i) {
        if (std::fabs(p[i]) <= threshold)
            p[i] *= factor;
    }
}

void Signal::softThreshold(double *p, int n, double threshold, double factor)
{
    // Keeps the curve continuous at the threshold: with threshold 4 and factor 0.25 the shrink is
    // 3, so 4 becomes 1, 5 becomes 2 and -6 becomes -3.
    const double shrink = (1.0 - factor) * threshold;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(p[i]) <= threshold)
            p[i] *= factor;
        else if (p[i] > 0.0)
            p[i] -= shrink;
        else
            p[i] += shrink;
    }
}

namespace {

double thresholdFactor(int kind, int length)
{
    const double b = length;
    // For 256 values the factors are about 3.33 for kind 1, 3.81 for kind 2 and 1.41 for any other
    // kind.
    switch (kind) {
    case 1:
        return std::sqrt(2.0 * std::log(b));
    case 2:
        return std::sqrt(2.0 * std::log(b * std::log(b)));
    default:
        return 0.3936 + 0.1829 * std::log(b);
    }
}

void thresholdBlock(double *p, int length, int kind, bool soft)
{
    const double threshold = Signal::blockThreshold(p, length, kind);
    if (soft)
        Signal::softThreshold(p, length, threshold, 0.0);
    else
        Signal::hardThreshold(p, length, threshold, 0.0);
}

} // namespace

void Signal::denoiseBlocks(double *p, int n, int blockLength, int kind, bool soft)
{
    if (n <= 0 || blockLength <= 0)
        return;
    const int blocks = n / blockLength;
    for (int b = 0; b < blocks; ++b)
        thresholdBlock(p + b * blockLength, blockLength, kind, soft);
    // The tail is cut by its own deviation and length: with blocks of 8, 22 values leave 6 that
    // are thresholded, 20 leave 4 untouched.
    const int rest = n % blockLength;
    if (rest >= 6)
        thresholdBlock(p + blocks * blockLength, rest, kind, soft);
}

double Signal::blockThreshold(const double *p, int length, int kind)
{
    return standardDeviation(p, length) * thresholdFactor(kind, length);
}

double Signal::robustSpread(const double *p, int n, std::vector<double> &scratch)
{
    if (n < 1)
        return 0.0;
    scratch.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        scratch[std::size_t(i)] = std::fabs(p[i]);
    // For an even n this is the upper of the two middle values: 1, -2, 3, -4 gives 3, hence about
    // 4.45. The partial sort reorders scratch, never p.
    const auto middle = scratch.begin() + n / 2;
    std::nth_element(scratch.begin(), middle, scratch.end());
    return *middle / 0.6745;
}
