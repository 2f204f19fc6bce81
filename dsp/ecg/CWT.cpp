#include "CWT.h"

#include <algorithm>
#include <cmath>

namespace {

// The wavelet formulas and normalisations use these rounded values of 2 pi and
// pi; stored results depend on them, so they stay.
constexpr double kTwoPi = 6.28;
constexpr double kPi = 3.14;

constexpr double kNegligible = 1e-7;
constexpr int kNegligibleSamples = 15;

double scaleFactor(int kind, double parameter)
{
    switch (kind) {
    case 0: return 0.22222;
    case 1: return 0.15833;
    case 2:
    case 3: return 1.0;
    case 4: return 0.1589 * parameter;
    case 5: return 0.2;
    case 6: return 0.16;
    case 7: return 0.224;
    case 8: return 0.272;
    case 9: return 0.316;
    case 10: return 0.354;
    case 11: return 0.388;
    case 12: return 0.42;
    default: return 1.0;
    }
}

bool isComplex(int kind)
{
    return kind == 3 || kind == 4;
}

} // namespace

CWT::~CWT()
{
    release();
}

void CWT::initTransform(int n, int kind, double parameter, double rate)
{
    m_sampleCount = n > 0 ? n : 0;
    m_kind = kind;
    m_parameter = parameter;
    if (rate != 0.0)
        m_samplingRate = rate;
    m_initialised = true;
    m_output.clear();
    m_real.clear();
    m_imaginary.clear();
    m_before.clear();
    m_after.clear();
    m_support = 0;
    m_truncated = false;
    m_signal = nullptr;
    m_floatSignal = nullptr;
}

std::vector<double> CWT::takeOutput()
{
    std::vector<double> output = std::move(m_output);
    release();
    return output;
}

void CWT::release()
{
    m_initialised = false;
    m_output = {};
    m_real = {};
    m_imaginary = {};
    m_before = {};
    m_after = {};
    m_support = 0;
    m_truncated = false;
    m_signal = nullptr;
    m_floatSignal = nullptr;
}

void CWT::waveletAt(double t, double *re, double *im) const
{
    const double e = std::exp(-t * t / 2.0);
    const double t2 = t * t;
    *im = 0.0;
    switch (m_kind) {
    case 0: *re = e * (1.0 - t2); break;
    case 1: *re = e * t; break;
    case 2: *re = e * (std::cos(kTwoPi * t) - std::sin(kTwoPi * t)); break;
    case 3:
        *re = e * std::cos(kTwoPi * t);
        *im = e * std::sin(kTwoPi * t);
        break;
    case 4: {
        const double w = m_parameter;
        const double k = std::exp(-w * w / 2.0);
        *re = e * (std::cos(w * t) - k);
        *im = e * (std::sin(w * t) - k);
        break;
    }
    case 5: *re = e; break;
    case 6: *re = -t * e; break;
    case 7: *re = (t2 - 1.0) * e; break;
    case 8: *re = (3.0 * t - t2 * t) * e; break;
    case 9: *re = (3.0 - 6.0 * t2 + t2 * t2) * e; break;
    case 10: *re = (10.0 * t2 * t - 15.0 * t - t2 * t2 * t) * e; break;
    case 11: *re = (45.0 * t2 - 15.0 - 15.0 * t2 * t2 + t2 * t2 * t2) * e; break;
    case 12:
        *re = (105.0 * t - 105.0 * t2 * t + 21.0 * t2 * t2 * t - t2 * t2 * t2 * t) * e;
        break;
    default: *re = 0.0; break;
    }
}

void CWT::sampleWavelet(double scale)
{
    const int n = m_sampleCount;
    const bool complex = isComplex(m_kind);

    // Positive side first, until enough samples have become negligible; that
    // index is the support half-length.
    std::vector<double> positiveRe;
    std::vector<double> positiveIm;
    int negligible = 0;
    m_truncated = false;
    m_support = n;
    for (int i = 0; i < n; ++i) {
        double re = 0.0;
        double im = 0.0;
        waveletAt(i / scale, &re, &im);
        if (std::fabs(re) < kNegligible)
            ++negligible;
        if (negligible > kNegligibleSamples) {
            m_support = i;
            m_truncated = true;
            break;
        }
        positiveRe.push_back(re);
        if (complex)
            positiveIm.push_back(im);
    }

    const int support = m_support;
    const int centre = support - 1;
    m_real.assign(support > 0 ? 2 * support - 1 : 0, 0.0);
    m_imaginary.assign(complex && support > 0 ? 2 * support - 1 : 0, 0.0);
    for (int i = 0; i < support; ++i) {
        m_real[centre + i] = positiveRe[i];
        if (complex)
            m_imaginary[centre + i] = positiveIm[i];
    }
    for (int i = -(support - 1); i < 0; ++i) {
        double re = 0.0;
        double im = 0.0;
        waveletAt(i / scale, &re, &im);
        m_real[centre + i] = re;
        if (complex)
            m_imaginary[centre + i] = im;
    }
}

template <typename T>
const double *CWT::transformOf(const T *signal, double frequency, bool mirror, double leftValue,
                               double rightValue)
{
    if (!m_initialised || m_sampleCount == 0)
        return nullptr;
    m_output.assign(m_sampleCount, 0.0);
    if (!signal)
        return m_output.data();
    prepare(signal, frequency, mirror, leftValue, rightValue);
    transformRange(0, m_sampleCount, m_output.data());
    return m_output.data();
}

const double *CWT::transform(const double *signal, double frequency, bool mirror,
                             double leftValue, double rightValue)
{
    return transformOf(signal, frequency, mirror, leftValue, rightValue);
}

const double *CWT::transform(const float *signal, double frequency, bool mirror, double leftValue,
                             double rightValue)
{
    return transformOf(signal, frequency, mirror, leftValue, rightValue);
}

void CWT::prepare(const double *signal, double frequency, bool mirror, double leftValue,
                  double rightValue)
{
    if (!m_initialised || m_sampleCount == 0 || !signal)
        return;
    m_signal = signal;
    m_floatSignal = nullptr;
    prepareWavelet(frequency, mirror, leftValue, rightValue);
}

void CWT::prepare(const float *signal, double frequency, bool mirror, double leftValue,
                  double rightValue)
{
    if (!m_initialised || m_sampleCount == 0 || !signal)
        return;
    m_signal = nullptr;
    m_floatSignal = signal;
    prepareWavelet(frequency, mirror, leftValue, rightValue);
}

void CWT::prepareWavelet(double frequency, bool mirror, double leftValue, double rightValue)
{
    m_mirror = mirror;
    m_leftValue = leftValue;
    m_rightValue = rightValue;
    m_scale = scaleFactor(m_kind, m_parameter) * m_samplingRate / frequency;
    sampleWavelet(m_scale);
    const int n = m_sampleCount;
    // The values the wavelet meets past either end, worked out once: a short
    // window (the T and P searches) reads them for nearly every output.
    const int outside = std::max(m_support - 1, 0);
    m_before.resize(outside);
    m_after.resize(outside);
    for (int k = 0; k < outside; ++k) {
        m_before[k] = sampleAt(-1 - k);
        m_after[k] = sampleAt(n + k);
    }
}

void CWT::transformRange(int from, int count, double *out) const
{
    if (!out || count <= 0)
        return;
    if (!hasSignal() || from < 0 || from + count > m_sampleCount) {
        std::fill(out, out + count, 0.0);
        return;
    }
    if (m_floatSignal)
        transformRangeOf(m_floatSignal, from, count, out);
    else
        transformRangeOf(m_signal, from, count, out);
}

template <typename T>
void CWT::transformRangeOf(const T *signal, int from, int count, double *out) const
{
    const int n = m_sampleCount;
    const int to = from + count;
    // Where the wavelet lies wholly inside the signal, several outputs are
    // summed side by side: each keeps its own order of additions, so the values
    // are those of convolveAt, but the chains of additions overlap.
    constexpr int kSideBySide = 8;
    int a = from;
    const int support = m_support;
    if (!isComplex(m_kind) && support > 0) {
        const int taps = 2 * support - 1;
        const double *re = m_real.data();
        const int lastInside = std::min(n - support, to - 1);
        for (; a < support - 1 && a < to; ++a)
            out[a - from] = convolveAtOf(signal, a, m_scale);
        for (; a + kSideBySide - 1 <= lastInside; a += kSideBySide) {
            const T *x = signal + a - (support - 1);
            double sums[kSideBySide] = {};
            for (int k = 0; k < taps; ++k) {
                const double w = re[k];
                for (int u = 0; u < kSideBySide; ++u)
                    sums[u] += x[k + u] * w;
            }
            for (int u = 0; u < kSideBySide; ++u)
                out[a - from + u] = normalise(sums[u], 0.0, m_scale);
        }
    }
    for (; a < to; ++a)
        out[a - from] = convolveAtOf(signal, a, m_scale);
}

double CWT::normalise(double sumRe, double sumIm, double scale) const
{
    double value = 0.0;
    switch (m_kind) {
    case 2: value = sumRe / std::sqrt(kTwoPi); break;
    case 3: value = std::sqrt(sumRe * sumRe + sumIm * sumIm) / std::sqrt(kTwoPi); break;
    case 4: value = std::sqrt(sumRe * sumRe + sumIm * sumIm) / std::pow(kPi, 0.25); break;
    default: value = sumRe; break;
    }
    return value / std::sqrt(scale);
}

double CWT::sampleAt(int position) const
{
    const int n = m_sampleCount;
    auto x = [this](int i) { return m_floatSignal ? double(m_floatSignal[i]) : m_signal[i]; };
    if (position < 0) {
        if (m_mirror)
            return x(-position);
        return m_leftValue != 0.0 ? m_leftValue : x(0);
    }
    if (m_mirror)
        return x(2 * (n - 1) - position);
    return m_rightValue != 0.0 ? m_rightValue : x(n - 1);
}

double CWT::convolveAt(int index, double scale) const
{
    if (!hasSignal() || m_support <= 0 || index < 0 || index >= m_sampleCount)
        return 0.0;
    return m_floatSignal ? convolveAtOf(m_floatSignal, index, scale)
                         : convolveAtOf(m_signal, index, scale);
}

template <typename T>
double CWT::convolveAtOf(const T *signal, int index, double scale) const
{
    const int n = m_sampleCount;
    const int support = m_support;
    const bool complex = isComplex(m_kind);
    const int centre = support - 1;
    // The wavelet value for a sample at position p lies at base + p.
    const int base = centre - index;
    const double *re = m_real.data();
    const double *im = m_imaginary.data();

    double sumRe = 0.0;
    double sumIm = 0.0;
    const int first = index - support + 1;
    const int last = index + support - 1;
    const int from = first > 0 ? first : 0;
    const int to = last < n - 1 ? last : n - 1;
    for (int j = from; j <= to; ++j) {
        sumRe += signal[j] * re[base + j];
        if (complex)
            sumIm += signal[j] * im[base + j];
    }
    // Where the wavelet reaches past the ends of the signal.
    for (int p = first; p < 0; ++p) {
        const double x = m_before[-1 - p];
        sumRe += x * re[base + p];
        if (complex)
            sumIm += x * im[base + p];
    }
    for (int p = n; p <= last; ++p) {
        const double x = m_after[p - n];
        sumRe += x * re[base + p];
        if (complex)
            sumIm += x * im[base + p];
    }

    return normalise(sumRe, sumIm, scale);
}
