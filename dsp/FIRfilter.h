#pragma once

#include "AbstractFilter.h"

// Butterworth cascade of second-order sections in double precision, kept in
// lists: HighPass is the high-pass at fc, any other type the low-pass at fc.
// The order is raised to even (at least 2). fc outside (0, fs/2) gives a
// pass-through. Beside it, calcCoefs generates ideal (unwindowed) impulse-
// response taps; the sample step does not use them. Reset clears the tap delay
// line and keeps the section states.
class FIRfilter : public AbstractFilter
{
    Q_OBJECT
public:
    // The window does not change the section design.
    enum WindowTypeEnum { Rectangular = 0 };

    FIRfilter(FilterTypeEnum type, WindowTypeEnum window, int order, float fs, float fc, QObject *parent = nullptr);

    void Reset() override;

    int order() const { return m_order; }
    qsizetype sectionCount() const { return m_sectionCoefficients.size(); }
    QList<float> taps() const { return m_taps; }
    QList<float> delayLine() const { return m_delayLine; }

protected:
    float InternalProcess(float x) override;

    // Fills the taps (order + 1 values) with the ideal impulse response of a
    // LowPass at f1, HighPass at f2, BandPass or BandStop between f1 and f2.
    void calcCoefs(FilterTypeEnum type, int order, float f1, float f2, float fs);

private:
    int m_order = 2;
    QList<QList<double>> m_sectionCoefficients; // {b0, b1, b2, d1, d2}
    QList<QList<double>> m_sectionStates;       // {x, x1, x2, y1, y2}
    QList<float> m_taps;
    QList<float> m_delayLine;
};
