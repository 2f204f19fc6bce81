#include "EcgDecimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Taps either side of the centre, per unit of the factor: a transition band of
// about a fifth of the lower rate, and better than 50 dB in the stop band.
constexpr int kHalfLengthPerFactor = 8;
// Cut-off (half amplitude) as a share of the lower rate; the Hamming window's
// transition runs from about 0.35 to 0.55 of it, so what folds back lands
// above 0.45 of the lower rate, far above any part of a QRS complex.
constexpr double kCutoff = 0.45;

qsizetype mirrored(qsizetype i, qsizetype n)
{
    if (n == 1)
        return 0;
    // One reflection suffices unless the filter is longer than the signal.
    while (i < 0 || i >= n) {
        if (i < 0)
            i = -i;
        if (i >= n)
            i = 2 * (n - 1) - i;
    }
    return i;
}

} // namespace

int EcgDecimator::factorFor(double rate, double lowestRate)
{
    if (!(rate > 0.0) || !(lowestRate > 0.0) || !std::isfinite(rate))
        return 1;
    const double factor = std::floor(rate / lowestRate);
    return factor >= 2.0 ? int(std::min(factor, 1024.0)) : 1;
}

std::vector<float> EcgDecimator::taps(int factor)
{
    factor = std::max(factor, 1);
    const int half = kHalfLengthPerFactor * factor;
    const int length = 2 * half + 1;
    const double fc = kCutoff / factor; // cycles per input sample
    std::vector<double> h(length);
    double sum = 0.0;
    for (int k = 0; k < length; ++k) {
        const int t = k - half;
        const double ideal = t == 0 ? 2.0 * fc : std::sin(2.0 * std::numbers::pi * fc * t) / (std::numbers::pi * t);
        const double window = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * k / (length - 1));
        h[k] = ideal * window;
        sum += h[k];
    }
    // Unit gain at 0 Hz, so the amplitudes the annotator compares with its
    // limits stay as they are.
    std::vector<float> out(length);
    for (int k = 0; k < length; ++k)
        out[k] = float(h[k] / sum);
    return out;
}

std::vector<float> EcgDecimator::decimate(const float *signal, qsizetype n, int factor,
                                          const std::function<bool()> &stopped)
{
    if (!signal || n <= 0)
        return {};
    if (factor < 2)
        return std::vector<float>(signal, signal + n);
    const std::vector<float> h = taps(factor);
    const qsizetype half = qsizetype(h.size() / 2);
    const qsizetype count = (n - 1) / factor + 1;
    // Filled as it goes: zeroing a day's copy first takes long enough on its
    // own to keep a stop waiting.
    std::vector<float> out;
    out.reserve(std::size_t(count));
    const float *w = h.data();
    const int length = int(h.size());
    // About a megasample of input per question, whatever the factor.
    const qsizetype between = std::max<qsizetype>(1, (qsizetype(1) << 20) / factor);
    for (qsizetype j = 0; j < count; ++j) {
        if (stopped && j % between == 0 && stopped())
            return {};
        const qsizetype centre = j * factor;
        const qsizetype first = centre - half;
        double sum = 0.0;
        if (first >= 0 && first + length <= n) {
            // The common case, kept free of index checks so it vectorises.
            const float *x = signal + first;
            float partial[8] = {};
            int k = 0;
            for (; k + 8 <= length; k += 8) {
                for (int u = 0; u < 8; ++u)
                    partial[u] += x[k + u] * w[k + u];
            }
            for (int u = 0; u < 8; ++u)
                sum += partial[u];
            for (; k < length; ++k)
                sum += double(x[k]) * w[k];
        } else {
            for (int k = 0; k < length; ++k)
                sum += double(signal[mirrored(first + k, n)]) * w[k];
        }
        out.push_back(float(sum));
    }
    return out;
}
