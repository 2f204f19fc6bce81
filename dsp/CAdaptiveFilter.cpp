#include "CAdaptiveFilter.h"

#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace {

// The correction for a residual change of magnitude ae (single precision).
double scaledStep(float ae, double limit)
{
    return std::min(limit, double(ae / float(M_SQRT2)));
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
        m_fullStepFrom = 0.0f;
        m_belowFrom = 0.0;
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
    m_belowFrom = FilterDesign::singleBelowBound(from);
}

void CAdaptiveFilter::Reset()
{
}

float CAdaptiveFilter::InternalProcess(float x)
{
    if (!m_active)
        return x;
    Kernel k(*this);
    const float y = k.step(x);
    k.save(*this);
    return y;
}

KAV_INLINE_BODY void CAdaptiveFilter::runBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    Kernel k(*this);
    for (qsizetype i = 0; i < n; ++i)
        dst[i * stride] = k.step(src[i * stride]);
    k.save(*this);
}

void CAdaptiveFilter::runBlockAvx(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    runBlock(src, dst, n, stride);
}

void CAdaptiveFilter::InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    if (!m_active) {
        for (qsizetype i = 0; i < n; ++i)
            dst[i * stride] = src[i * stride];
        return;
    }
    if (CpuFeatures::avx())
        runBlockAvx(src, dst, n, stride);
    else
        runBlock(src, dst, n, stride);
}
