/*
 * Runs each sample through a chain of compact Butterworth sections built once in the constructor.
 * Coefficients and states are parallel vectors, one entry per section, and each section's output
 * feeds the next. When the constructor returns early both stay empty, so samples pass unchanged.
 */
#include "CFIRFilter.h"

#include <cmath>

CFIRFilter::CFIRFilter(int type, float fc, int order, float fs, int mirror, QObject *parent)
    : AbstractFilter(FiniteResponse, QStringLiteral("CFIR"), parent)
{
    // Written so that a NaN frequency or rate also ends in a pass-through.
    if (!(fc >= 0.01f && fc < fs / 2.0f))
        return;
    const bool mirrored = type == 1 && mirror != 0;
    if (mirrored)
        fc = fs / 2.0f - fc;
    m_type = type;
    m_order = FilterDesign::atLeastFirstOrder(order);
    m_fc = fc;
    m_mirror = mirror;

    const int n = m_order / 2;
    const double angle = M_PI * fc / fs;
    const double t = std::sin(angle) / std::cos(angle);
    m_coefficients.reserve(n);
    for (int i = 0; i < n; ++i) {
        FilterDesign::CompactSection c = FilterDesign::butterworthCompactSection(t, i, n);
        // Replacing z by -z flips only the odd powers, hence b1 and d1. With fs 250, a high-pass
        // at 10 is designed as a low-pass at 115.
        if (mirrored) {
            c[1] = -c[1];
            c[3] = -c[3];
        }
        m_coefficients.push_back(c);
    }
    m_state.assign(m_coefficients.size(), FilterDesign::CompactState{});
}

void CFIRFilter::Reset()
{
}

float CFIRFilter::InternalProcess(float x)
{
    const size_t n = m_coefficients.size();
    for (size_t i = 0; i < n; ++i)
        x = float(FilterDesign::compactStep(m_coefficients[i].data(), m_state[i].data(), x));
    return x;
}
