#pragma once

#include "AbstractFilter.h"

class IIRFilter;

// Fixed second-order notch: a pole pair at radius R = 1 - 3*|bw|/fs beside a
// zero pair on the unit circle at f0, with gain 1 at 0 Hz and fs/2.
// Frequencies in Hz. A centre frequency outside (0, fs/2), or a bandwidth of
// fs/3 or more (no pole radius left), gives a pass-through.
class NotchFilter : public AbstractFilter
{
    Q_OBJECT
public:
    NotchFilter(float fs, float f0, float bw, QObject *parent = nullptr);
    ~NotchFilter() override;

    void Reset() override;

    FilterTypeEnum notchType() const { return m_notchType; }
    // The recursion as built; null for a pass-through.
    const IIRFilter *iir() const { return m_active ? m_iir : nullptr; }

protected:
    float InternalProcess(float x) override;
    void InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride) override;

    // Writes three numerator and three denominator coefficients into the two
    // existing three-element lists: BandStop gives the notch, BandPass the
    // matching resonator; other types leave both lists as they are.
    static void Calculate(QList<float> *b, QList<float> *a, FilterTypeEnum type, float fs, float f0, float bw);

private:
    // Runs the sections inside its own sample loops.
    friend class FilterChain;

    IIRFilter *m_iir = nullptr;
    FilterTypeEnum m_notchType = BandStop;
    bool m_active = false;
};
