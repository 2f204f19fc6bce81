#include "CAdaptiveFilter.h"

#include "FilterDesign.h"

#include <algorithm>
#include <cmath>

CAdaptiveFilter::CAdaptiveFilter(QObject *parent)
    : AbstractFilter(FiniteResponse, QStringLiteral("Adapt"), parent)
{
}

void CAdaptiveFilter::init(float fs, float f0)
{
    m_fs = fs;
    m_f0 = f0;
    m_lastInput = m_prediction = m_lastEstimate = 0.0;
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
}

void CAdaptiveFilter::Reset()
{
}

float CAdaptiveFilter::InternalProcess(float x)
{
    if (!m_active)
        return x;
    // The wanted signal changes little between two samples, so a change of the
    // residual (input minus estimate) is blamed on the estimate.
    const double e = (x - m_prediction) - (m_lastInput - m_lastEstimate);
    m_lastInput = x;
    const double step = std::min(m_stepLimit, double(std::fabs(float(e)) / float(M_SQRT2)));
    const double estimate = e >= 0.0 ? m_prediction + step : m_prediction - step;
    const float out = float(x - estimate);
    m_prediction = m_W * estimate - m_lastEstimate;
    m_lastEstimate = estimate;
    return out;
}
