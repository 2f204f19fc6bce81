#pragma once

#include "AbstractFilter.h"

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
    struct State
    {
        double lastInput = 0.0;
        double prediction = 0.0; // interference expected at the next sample
        double lastEstimate = 0.0;
    };
    inline float step(State &s, float x) const;

    float m_fs = 0.0f;
    float m_f0 = 0.0f;
    double m_W = 0.0; // 2*cos(2*pi*f0/fs): s[n+1] = W*s[n] - s[n-1]
    double m_stepLimit = 0.0;
    // Smallest |e| (single precision) whose scaled value reaches the step limit.
    float m_fullStepFrom = 0.0f;
    State m_state;
    bool m_active = false;
};
