/*
 * Filters samples through cascaded Butterworth sections whose coefficient and state lists are
 * filled together by the constructor and share an index. Separately, calcCoefs computes a
 * symmetric set of impulse-response taps, whose count sets the length of the delay line at Reset.
 * The two paths share no data, so changing the taps leaves the filtered output as it is.
 */
#include "FIRfilter.h"

#include "FilterDesign.h"

#include <cmath>

FIRfilter::FIRfilter(FilterTypeEnum type, WindowTypeEnum window, int order, float fs, float fc, QObject *parent)
    : AbstractFilter(FiniteResponse, QStringLiteral("FIRFilter"), parent)
{
    Q_UNUSED(window);
    m_order = FilterDesign::atLeastFirstOrder(order);
    // Each section covers two orders, so an odd order goes up by one: 5 becomes 6, giving three
    // sections.
    m_order += m_order % 2;
    // Outside (0, fs/2) the prewarped frequency is infinite or negative and the
    // sections would be unstable.
    if (!FilterDesign::frequencyUsable(fc, fs))
        return;
    // Mirroring keeps the frequency inside (0, fs/2): with fs 250, 40 becomes 85. Negating the odd
    // coefficients below turns that low-pass back into a high-pass at 40.
    if (type == HighPass)
        fc = fs / 2.0f - fc;
    const int n = m_order / 2;
    const double angle = M_PI * fc / fs;
    const double t = std::sin(angle) / std::cos(angle);
    for (int i = 0; i < n; ++i) {
        FilterDesign::CompactSection c = FilterDesign::butterworthCompactSection(t, i, n);
        if (type == HighPass) {
            c[1] = -c[1];
            c[3] = -c[3];
        }
        m_sectionCoefficients.append(QList<double>(c.begin(), c.end()));
        m_sectionStates.append(QList<double>(5, 0.0));
    }
}

void FIRfilter::Reset()
{
    // Also resizes the line to the current tap count, which is zero until calcCoefs has run.
    m_delayLine.fill(0.0f, m_taps.size());
}

float FIRfilter::InternalProcess(float x)
{
    const qsizetype n = m_sectionCoefficients.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The result is narrowed to float after each section, not just at the end, so the rounding
        // is part of the output.
        x = float(FilterDesign::compactStep(m_sectionCoefficients.at(i).constData(),
                                            m_sectionStates[i].data(), x));
    }
    return x;
}

void FIRfilter::calcCoefs(FilterTypeEnum type, int order, float f1, float f2, float fs)
{
    order = FilterDesign::atLeastFirstOrder(order);
    m_taps.fill(0.0f, order + 1);
    const double w1 = 2.0 * M_PI * f1 / fs;
    const double w2 = 2.0 * M_PI * f2 / fs;
    float *taps = m_taps.data();

    if (order % 2 == 0) {
        // Odd tap count, symmetric around the centre tap M.
        const int M = order / 2;
        // The centre is the limit of the side formula as v goes to 0, where the division would
        // fail. A low-pass with f1 25 and fs 250 gets 0.2.
        double centre = 0.0;
        switch (type) {
        case LowPass:
            centre = 2.0 * f1 / fs;
            break;
        case HighPass:
            centre = 1.0 - 2.0 * f2 / fs;
            break;
        case BandPass:
            centre = 2.0 * (f2 - f1) / fs;
            break;
        case BandStop:
            centre = 1.0 - 2.0 * (f2 - f1) / fs;
            break;
        }
        taps[M] = float(centre);
        // Order 4 has M = 2: v = 1 fills taps 3 and 1, v = 2 fills 4 and 0. The all-pass term is
        // zero at whole distances, so only the centre carries its 1.
        for (int v = 1; v <= M; ++v) {
            const double bandPass = (std::sin(v * w2) - std::sin(v * w1)) / (v * M_PI);
            double side = 0.0;
            switch (type) {
            case LowPass:
                side = std::sin(v * w1) / (v * M_PI);
                break;
            case HighPass:
                side = -std::sin(v * w2) / (v * M_PI);
                break;
            case BandPass:
                side = bandPass;
                break;
            case BandStop:
                side = -bandPass;
                break;
            }
            taps[M + v] = taps[M - v] = float(side);
        }
        return;
    }

    // Even tap count, mirrored around the middle at half-integer distances u;
    // sin(u*pi)/(u*pi) is the all-pass term shifted by half a sample.
    const int half = (order + 1) / 2;
    // Order 3 has half = 2: l = 1 fills taps 1 and 2, l = 2 fills 0 and 3. The distance u starts
    // at 0.5, so no division by zero arises.
    for (int l = 1; l <= half; ++l) {
        const double u = l - 0.5;
        const double bandPass = (std::sin(u * w2) - std::sin(u * w1)) / (u * M_PI);
        const double allPass = std::sin(u * M_PI) / (u * M_PI);
        double value = 0.0;
        switch (type) {
        case LowPass:
            value = std::sin(u * w1) / (u * M_PI);
            break;
        case HighPass:
            value = allPass - std::sin(u * w2) / (u * M_PI);
            break;
        case BandPass:
            value = bandPass;
            break;
        case BandStop:
            value = allPass - bandPass;
            break;
        }
        taps[half - l] = taps[half - 1 + l] = float(value);
    }
}
