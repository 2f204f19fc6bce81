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
// Wavelet samples worked out ahead of a short signal, so that the next window
// a little longer finds the wavelet already sampled.
constexpr int kSampledAhead = 4096;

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
    m_real = nullptr;
    m_imaginary = nullptr;
    m_reversedReal = nullptr;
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
    m_real = nullptr;
    m_imaginary = nullptr;
    m_reversedReal = nullptr;
    for (StoredWavelet &stored : m_stored)
        stored = StoredWavelet();
    m_nextStored = 0;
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
    // The positive side is sampled until enough samples have become
    // negligible (that index is the support half-length) or the signal ends:
    // a stored wavelet whose end was found answers every length, one cut
    // short by its signal only the lengths up to that.
    StoredWavelet *found = nullptr;
    for (StoredWavelet &stored : m_stored) {
        if (stored.support > 0 && stored.kind == m_kind && stored.parameter == m_parameter
            && stored.scale == scale && (stored.truncated || n <= stored.support)) {
            found = &stored;
            break;
        }
    }
    if (!found) {
        found = &m_stored[m_nextStored];
        m_nextStored = (m_nextStored + 1) % kStoredWavelets;
        std::vector<double> positiveRe;
        std::vector<double> positiveIm;
        int negligible = 0;
        const int limit = std::max(n, kSampledAhead);
        int support = limit;
        bool truncated = false;
        for (int i = 0; i < limit; ++i) {
            double re = 0.0;
            double im = 0.0;
            waveletAt(i / scale, &re, &im);
            if (std::fabs(re) < kNegligible)
                ++negligible;
            if (negligible > kNegligibleSamples) {
                support = i;
                truncated = true;
                break;
            }
            positiveRe.push_back(re);
            if (complex)
                positiveIm.push_back(im);
        }

        const int centre = support - 1;
        const std::size_t taps = support > 0 ? std::size_t(2 * support - 1) : 0;
        found->real.assign(taps, 0.0);
        found->imaginary.assign(complex ? taps : 0, 0.0);
        for (int i = 0; i < support; ++i) {
            found->real[centre + i] = positiveRe[i];
            if (complex)
                found->imaginary[centre + i] = positiveIm[i];
        }
        for (int i = -(support - 1); i < 0; ++i) {
            double re = 0.0;
            double im = 0.0;
            waveletAt(i / scale, &re, &im);
            found->real[centre + i] = re;
            if (complex)
                found->imaginary[centre + i] = im;
        }
        found->reversedReal.assign(found->real.rbegin(), found->real.rend());
        found->kind = m_kind;
        found->parameter = m_parameter;
        found->scale = scale;
        found->support = support;
        found->truncated = truncated;
    }
    m_support = std::min(n, found->support);
    m_truncated = found->truncated && n > found->support;
    // The middle 2 m_support - 1 samples of the stored wavelet.
    const int skip = found->support - m_support;
    m_real = found->real.data() + skip;
    m_reversedReal = found->reversedReal.data() + skip;
    m_imaginary = complex ? found->imaginary.data() + skip : nullptr;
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
        m_before[k] = sampleAt(k - outside);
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
    const int to = from + count;
    if (isComplex(m_kind) || m_support <= 0) {
        for (int a = from; a < to; ++a)
            out[a - from] = convolveAtOf(signal, a, m_scale);
        return;
    }
    if (CpuFeatures::avx())
        sideBySideAvx(signal, from, count, out);
    else
        sideBySide<16>(signal, from, count, out);
}

template <typename T>
void CWT::sideBySideAvx(const T *signal, int from, int count, double *out) const
{
    sideBySide<32>(signal, from, count, out);
}

// Several outputs are summed side by side where their sums have the same
// shape: each keeps its own order of additions, so the values are those of
// convolveAt, but the chains of additions overlap. The shape is set by whether
// the wavelet reaches past the start and past the end: in a long signal
// neither, in a window shorter than the wavelet (the T and P searches) both,
// for nearly every output. Wider groups keep more additions under way than
// one chain's latency allows; the widest fits the registers of the
// instruction set.
template <int widest, typename T>
KAV_INLINE_BODY void CWT::sideBySide(const T *signal, int from, int count, double *out) const
{
    const int n = m_sampleCount;
    const int to = from + count;
    const int support = m_support;
    auto sameShape = [&](int a, int lanes, bool *pastStart, bool *pastEnd) {
        const int last = a + lanes - 1;
        if (last >= to)
            return false;
        *pastStart = last <= support - 1;
        *pastEnd = a >= n - support;
        return (*pastStart || a >= support - 1) && (*pastEnd || last <= n - support);
    };
    int a = from;
    while (a < to) {
        bool pastStart = false;
        bool pastEnd = false;
        if (widest >= 32 && sameShape(a, 32, &pastStart, &pastEnd)) {
            outputsSideBySide<32>(signal, a, pastStart, pastEnd, out + (a - from));
            a += 32;
        } else if (widest >= 16 && sameShape(a, 16, &pastStart, &pastEnd)) {
            outputsSideBySide<16>(signal, a, pastStart, pastEnd, out + (a - from));
            a += 16;
        } else if (sameShape(a, 8, &pastStart, &pastEnd)) {
            outputsSideBySide<8>(signal, a, pastStart, pastEnd, out + (a - from));
            a += 8;
        } else if (sameShape(a, 4, &pastStart, &pastEnd)) {
            outputsSideBySide<4>(signal, a, pastStart, pastEnd, out + (a - from));
            a += 4;
        } else {
            out[a - from] = convolveAtOf(signal, a, m_scale);
            ++a;
        }
    }
}

// Output a + u sums, in convolveAt's order: the signal's samples the wavelet
// covers, each times its tap; then, where the wavelet reaches past the start,
// m_before[a + u + q] * re[q] for the support - 1 - a - u positions before
// the signal; then, where it reaches past the end, m_after[q] * re[support -
// 1 - a - u + n + q] for the a + u + support - n positions after it. Where
// the lanes' sums differ in length, the shared part runs side by side and
// each lane finishes alone. The reversed wavelet turns the falling tap index
// of the lanes into a rising one.
template <int lanes, typename T>
KAV_INLINE_BODY void CWT::outputsSideBySide(const T *signal, int a, bool pastStart, bool pastEnd,
                            double *out) const
{
    const int n = m_sampleCount;
    const int support = m_support;
    const double *re = m_real;
    const double *reversed = m_reversedReal;
    double sums[lanes] = {};
    if (pastStart) {
        // Every lane starts at sample 0; lane u ends at a + u + support - 1.
        const int shared = pastEnd ? n : a + support;
        for (int j = 0; j < shared; ++j) {
            const double x = signal[j];
            const double *w = reversed + (support - 1 + a - j);
            for (int u = 0; u < lanes; ++u)
                sums[u] += x * w[u];
        }
        if (!pastEnd) {
            for (int u = 1; u < lanes; ++u) {
                for (int j = shared; j <= a + u + support - 1; ++j)
                    sums[u] += signal[j] * re[support - 1 - a - u + j];
            }
        }
    } else {
        // Lane u starts at sample a + u - support + 1 with tap 0 and ends at
        // the last tap or the last sample.
        const T *x = signal + (a - support + 1);
        const int shared = pastEnd ? n - (a + lanes - support) : 2 * support - 1;
        for (int k = 0; k < shared; ++k) {
            const double w = re[k];
            for (int u = 0; u < lanes; ++u)
                sums[u] += x[k + u] * w;
        }
        if (pastEnd) {
            for (int u = 0; u + 1 < lanes; ++u) {
                for (int k = shared; k < n - (a + u - support + 1); ++k)
                    sums[u] += x[k + u] * re[k];
            }
        }
    }
    if (pastStart) {
        // The last lane reaches least far before the start.
        const double *before = m_before.data();
        const int shared = support - 1 - a - (lanes - 1);
        for (int q = 0; q < shared; ++q) {
            const double w = re[q];
            const double *x = before + a + q;
            for (int u = 0; u < lanes; ++u)
                sums[u] += x[u] * w;
        }
        for (int u = 0; u + 1 < lanes; ++u) {
            for (int q = shared; q < support - 1 - a - u; ++q)
                sums[u] += before[a + u + q] * re[q];
        }
    }
    if (pastEnd) {
        // The first lane reaches least far past the end.
        const double *after = m_after.data();
        const int shared = a + support - n;
        for (int q = 0; q < shared; ++q) {
            const double x = after[q];
            const double *w = reversed + (support - 1 + a - n - q);
            for (int u = 0; u < lanes; ++u)
                sums[u] += x * w[u];
        }
        for (int u = 1; u < lanes; ++u) {
            for (int q = shared; q < a + u + support - n; ++q)
                sums[u] += after[q] * re[support - 1 - a - u + n + q];
        }
    }
    for (int u = 0; u < lanes; ++u)
        out[u] = normalise(sums[u], 0.0, m_scale);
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
    const double *re = m_real;
    const double *im = m_imaginary;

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
        const double x = m_before[p + support - 1];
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
