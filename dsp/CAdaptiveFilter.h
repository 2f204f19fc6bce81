#pragma once

#include "AbstractFilter.h"
#include "CpuFeatures.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KAV_ADAPTIVE_SSE2 1
#endif

// Adaptive mains canceller: tracks a sinusoid of the interference frequency f0
// in the signal and subtracts it, correcting the tracked amplitude and phase by
// at most a fixed step per sample. Configure with init(); before init, or for
// f0 outside (0, fs/2), samples pass through unchanged. Reset keeps the tracked
// state (only init clears it).
class CAdaptiveFilter final : public AbstractFilter
{
public:
    explicit CAdaptiveFilter(QObject *parent = nullptr);

    // fs: sampling rate, f0: interference frequency, both in Hz. Starts the
    // estimate from zero.
    void init(float fs, float f0);

    void Reset() override;

    float fs() const { return m_fs; }
    float f0() const { return m_f0; }
    // Largest correction of the estimate per sample, in microvolts.
    double stepLimit() const { return m_stepLimit; }

protected:
    float InternalProcess(float x) override;
    void InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride) override;

private:
    // Runs the canceller inside its own sample loops.
    friend class FilterChain;

    struct State
    {
        double lastInput = 0.0;
        double prediction = 0.0; // interference expected at the next sample
        double lastEstimate = 0.0;
    };
    class Kernel;

    // The block loop, built for the baseline and for AVX (see CpuFeatures).
    void runBlock(const float *src, float *dst, qsizetype n, qsizetype stride);
    KAV_TARGET_AVX void runBlockAvx(const float *src, float *dst, qsizetype n, qsizetype stride);

    float m_fs = 0.0f;
    float m_f0 = 0.0f;
    double m_W = 0.0; // 2*cos(2*pi*f0/fs): s[n+1] = W*s[n] - s[n-1]
    double m_stepLimit = 0.0;
    // Smallest |e| (single precision) whose scaled value reaches the step limit.
    float m_fullStepFrom = 0.0f;
    // The same test made on |e| before rounding: |e| < m_belowFrom.
    double m_belowFrom = 0.0;
    State m_state;
    bool m_active = false;
};

// The canceller step with the running values held in locals over a loop: load
// them from an active filter, step, then save them back.
//
// Each prediction needs the previous sample's correction, so the step is a
// chain of dependent operations from one sample to the next; everything here
// keeps that chain short without changing a single result:
// - the correction is the step limit whenever |e| has reached the threshold
//   found at init (the scaled value is monotonic in |e|); below it the
//   single-precision quotient is below the limit and needs no min;
// - at the limit, both possible next predictions are prepared before the sign
//   of e is known and one is picked without a branch (the sign is as good as
//   random on a noisy signal);
// - the next prediction is worked out both ways, below and at the limit, before
//   the branch between them: which one applies is hard to foresee on a real ECG,
//   and after a wrong guess the right value is then already under way instead
//   of starting late;
// - the branch tests |e| against the threshold moved to double precision, so it
//   does not wait for the rounding to single precision;
// - with SSE2 the values stay in vector registers, so no move between register
//   kinds or clearing of unused lanes lands on the chain; with AVX (see
//   CpuFeatures) the pick is one blend.
class CAdaptiveFilter::Kernel
{
public:
    explicit Kernel(const CAdaptiveFilter &f);
    void save(CAdaptiveFilter &f) const;
    KAV_INLINE_BODY float step(float x);

private:
#ifdef KAV_ADAPTIVE_SSE2
    // Lane 0 of a where e >= 0 in lane 0, of b otherwise (NaN included).
    static KAV_INLINE_BODY __m128d pickRising(__m128d e, __m128d a, __m128d b);
    // Makes the compiler compute a value here, ahead of the branch that uses it.
    static KAV_INLINE_BODY void computedHere(__m128d &v);

    __m128d m_W, m_limit, m_magnitude, m_lastInput, m_prediction, m_lastEstimate;
    __m128 m_sqrt2;
    double m_belowFrom;
#else
    double m_W, m_limit, m_lastInput, m_prediction, m_lastEstimate;
    float m_fullStepFrom;
#endif
};

#ifdef KAV_ADAPTIVE_SSE2

inline CAdaptiveFilter::Kernel::Kernel(const CAdaptiveFilter &f)
{
    m_W = _mm_set_sd(f.m_W);
    m_limit = _mm_set_sd(f.m_stepLimit);
    m_magnitude = _mm_castsi128_pd(_mm_set_epi64x(0, 0x7fffffffffffffffLL));
    m_lastInput = _mm_set_sd(f.m_state.lastInput);
    m_prediction = _mm_set_sd(f.m_state.prediction);
    m_lastEstimate = _mm_set_sd(f.m_state.lastEstimate);
    m_sqrt2 = _mm_set_ss(float(M_SQRT2));
    m_belowFrom = f.m_belowFrom;
}

inline void CAdaptiveFilter::Kernel::save(CAdaptiveFilter &f) const
{
    f.m_state.lastInput = _mm_cvtsd_f64(m_lastInput);
    f.m_state.prediction = _mm_cvtsd_f64(m_prediction);
    f.m_state.lastEstimate = _mm_cvtsd_f64(m_lastEstimate);
}

KAV_INLINE_BODY __m128d CAdaptiveFilter::Kernel::pickRising(__m128d e, __m128d a, __m128d b)
{
#if defined(__GNUC__) || defined(__clang__)
    // Written as a vector compare and select, it becomes a compare and a blend
    // where the caller is built for AVX, and a compare with and/and-not/or
    // otherwise. The other lane's result is never used.
    using Doubles = double __attribute__((vector_size(16)));
    const Doubles zero = {0.0, 0.0};
    return __m128d(Doubles(e) >= zero ? Doubles(a) : Doubles(b));
#else
    const __m128d rising = _mm_cmple_sd(_mm_setzero_pd(), e);
    return _mm_or_pd(_mm_and_pd(rising, a), _mm_andnot_pd(rising, b));
#endif
}

KAV_INLINE_BODY void CAdaptiveFilter::Kernel::computedHere(__m128d &v)
{
#if defined(__GNUC__) || defined(__clang__)
    asm("" : "+x"(v));
#else
    (void)v;
#endif
}

KAV_INLINE_BODY float CAdaptiveFilter::Kernel::step(float xf)
{
    // The wanted signal changes little between two samples, so a change of the
    // residual (input minus estimate) is blamed on the estimate.
    const __m128d x = _mm_set_sd(double(xf));
    const __m128d fresh = _mm_sub_sd(x, m_prediction);
    const __m128d before = _mm_sub_sd(m_lastInput, m_lastEstimate);
    const __m128d e = _mm_sub_sd(fresh, before);
    m_lastInput = x;

    // Below the limit, adding the quotient with the sign of e is exactly adding
    // or subtracting its magnitude (e = -0 only arises at a prediction of +0,
    // where both give +0). The quotient stays a single-precision division.
    const __m128 fe = _mm_cvtsd_ss(_mm_setzero_ps(), e);
    __m128d estimateBelow = _mm_add_sd(m_prediction, _mm_cvtss_sd(m_limit, _mm_div_ss(fe, m_sqrt2)));
    __m128d predictionBelow = _mm_sub_sd(_mm_mul_sd(m_W, estimateBelow), m_lastEstimate);

    // At the limit: e >= 0 (false for NaN, which takes the minus side).
    const __m128d up = _mm_add_sd(m_prediction, m_limit);
    const __m128d down = _mm_sub_sd(m_prediction, m_limit);
    __m128d estimateAtLimit = pickRising(e, up, down);
    __m128d predictionAtLimit = pickRising(e, _mm_sub_sd(_mm_mul_sd(m_W, up), m_lastEstimate),
                                           _mm_sub_sd(_mm_mul_sd(m_W, down), m_lastEstimate));
    computedHere(estimateBelow);
    computedHere(predictionBelow);
    computedHere(estimateAtLimit);
    computedHere(predictionAtLimit);

    // |e| < m_belowFrom is |float(e)| < m_fullStepFrom; false for NaN, whose
    // correction is the limit, as min(limit, NaN) gives.
    if (_mm_cvtsd_f64(_mm_and_pd(m_magnitude, e)) < m_belowFrom) {
        m_lastEstimate = estimateBelow;
        m_prediction = predictionBelow;
    } else {
        m_lastEstimate = estimateAtLimit;
        m_prediction = predictionAtLimit;
    }
    // Keeps the two sides a branch: a select would wait for the division.
    computedHere(m_lastEstimate);
    computedHere(m_prediction);
    return float(_mm_cvtsd_f64(_mm_sub_sd(x, m_lastEstimate)));
}

#else

inline CAdaptiveFilter::Kernel::Kernel(const CAdaptiveFilter &f)
    : m_W(f.m_W),
      m_limit(f.m_stepLimit),
      m_lastInput(f.m_state.lastInput),
      m_prediction(f.m_state.prediction),
      m_lastEstimate(f.m_state.lastEstimate),
      m_fullStepFrom(f.m_fullStepFrom)
{
}

inline void CAdaptiveFilter::Kernel::save(CAdaptiveFilter &f) const
{
    f.m_state.lastInput = m_lastInput;
    f.m_state.prediction = m_prediction;
    f.m_state.lastEstimate = m_lastEstimate;
}

inline float CAdaptiveFilter::Kernel::step(float xf)
{
    const double x = xf;
    const double e = (x - m_prediction) - (m_lastInput - m_lastEstimate);
    m_lastInput = x;
    const float fe = float(e);
    double estimate;
    if (std::fabs(fe) < m_fullStepFrom)
        estimate = m_prediction + double(fe / float(M_SQRT2));
    else
        estimate = e >= 0.0 ? m_prediction + m_limit : m_prediction - m_limit;
    m_prediction = m_W * estimate - m_lastEstimate;
    m_lastEstimate = estimate;
    return float(x - estimate);
}

#endif
