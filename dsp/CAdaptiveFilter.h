#pragma once

#include "AbstractFilter.h"

// Adaptive mains canceller: tracks a sinusoid of the interference frequency f0
// in the signal and subtracts it, correcting the tracked amplitude and phase by
// at most a fixed step per sample. Configure with init(); before init, or for
// f0 outside (0, fs/2), samples pass through unchanged. Reset keeps the tracked
// state (only init clears it).
class CAdaptiveFilter : public AbstractFilter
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

private:
    float m_fs = 0.0f;
    float m_f0 = 0.0f;
    double m_W = 0.0;           // 2*cos(2*pi*f0/fs): s[n+1] = W*s[n] - s[n-1]
    double m_lastInput = 0.0;
    double m_prediction = 0.0;  // interference expected at the next sample
    double m_lastEstimate = 0.0;
    double m_stepLimit = 0.0;
    bool m_active = false;
};
