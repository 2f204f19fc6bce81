#include "CAdaptiveFilter.h"

#include "FilterDesign.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr float kSqrt2 = float(M_SQRT2);

// The correction for a residual change of magnitude ae (single precision).
double scaledStep(float ae, double limit)
{
    return std::min(limit, double(ae / kSqrt2));
}

// a when u >= v, else b (NaN included), without a branch: the sign of the
// residual change is as good as random on a noisy signal, and the choice sits on
// the sample-to-sample dependency chain.
inline double selectAtLeast(double u, double v, double a, double b)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d mask = _mm_cmpge_sd(_mm_set_sd(u), _mm_set_sd(v));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(a)), _mm_andnot_pd(mask, _mm_set_sd(b))));
#else
    const std::uint64_t mask = 0 - std::uint64_t(u >= v);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask)
                                 | (std::bit_cast<std::uint64_t>(b) & ~mask));
#endif
}

} // namespace

CAdaptiveFilter::CAdaptiveFilter(QObject *parent)
    : AbstractFilter(FiniteResponse, QStringLiteral("Adapt"), parent)
{
}

void CAdaptiveFilter::init(float fs, float f0)
{
    m_fs = fs;
    m_f0 = f0;
    m_state = State();
    // A negative step limit would push the estimate away from the signal, and
    // at 0 Hz or fs/2 the tracked "sinusoid" is a ramp: both run away.
    m_active = FilterDesign::frequencyUsable(f0, fs);
    if (!m_active) {
        m_W = 0.0;
        m_stepLimit = 0.0;
        return;
    }
    m_W = 2.0 * std::cos(2.0 * M_PI * f0 / fs);
    m_stepLimit = 2.0 * f0 / M_SQRT2 / 50.0;
    // The scaled step grows monotonically with |e|: from this value on it is
    // always the limit, so the step needs no division on the common path.
    float from = float(m_stepLimit * M_SQRT2);
    while (from > 0.0f && scaledStep(std::nextafter(from, 0.0f), m_stepLimit) >= m_stepLimit)
        from = std::nextafter(from, 0.0f);
    while (scaledStep(from, m_stepLimit) < m_stepLimit)
        from = std::nextafter(from, INFINITY);
    m_fullStepFrom = from;
}

void CAdaptiveFilter::Reset()
{
}

inline float CAdaptiveFilter::step(State &s, float x) const
{
    // The wanted signal changes little between two samples, so a change of the
    // residual (input minus estimate) is blamed on the estimate.
    const double fresh = x - s.prediction;
    const double before = s.lastInput - s.lastEstimate;
    const double e = fresh - before;
    s.lastInput = x;
    const float ae = std::fabs(float(e));
    double step = m_stepLimit;
    if (!(ae >= m_fullStepFrom)) [[unlikely]]
        step = scaledStep(ae, m_stepLimit);
    // Both outcomes are prepared before the sign of e is known. A difference of
    // doubles is >= 0 exactly when the minuend is >= the subtrahend (and a NaN
    // fails both), so the sign is read from the operands, a step earlier.
    const double up = s.prediction + step;
    const double down = s.prediction - step;
    const double nextUp = m_W * up - s.lastEstimate;
    const double nextDown = m_W * down - s.lastEstimate;
    const double estimate = selectAtLeast(fresh, before, up, down);
    s.prediction = selectAtLeast(fresh, before, nextUp, nextDown);
    s.lastEstimate = estimate;
    return float(x - estimate);
}

float CAdaptiveFilter::InternalProcess(float x)
{
    return m_active ? step(m_state, x) : x;
}

void CAdaptiveFilter::InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    if (!m_active) {
        for (qsizetype i = 0; i < n; ++i)
            dst[i * stride] = src[i * stride];
        return;
    }
    State s = m_state;
    for (qsizetype i = 0; i < n; ++i)
        dst[i * stride] = step(s, src[i * stride]);
    m_state = s;
}
