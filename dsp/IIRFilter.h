#pragma once

#include "AbstractFilter.h"

// General recursive filter, single precision, in one of two forms:
// - direct form: y[n] = sum b[k]*x[n-k] - sum a[k]*y[n-k], with a[0] scaled to 1,
//   summed from the oldest term to the newest;
// - cascade: the sample passes through direct-form sections in order, and the
//   result is multiplied by an overall gain.
// Reset returns the filter to the state of a newly built one.
class IIRFilter final : public AbstractFilter
{
    Q_OBJECT
public:
    // Direct form from copies of both coefficient lists; every coefficient is
    // divided by a[0]. Empty lists or a[0] of 0 give a pass-through.
    IIRFilter(const QList<float> *b, const QList<float> *a, QObject *parent = nullptr);
    // Cascade form: each inner list of 2d values holds d numerator then d
    // denominator coefficients of one section.
    IIRFilter(const QList<QList<float>> *sections, float gain, QObject *parent = nullptr);
    ~IIRFilter() override;

    void Reset() override;

    // Direct-form coefficients after scaling (empty in the cascade form).
    QList<float> numerator() const { return m_b; }
    QList<float> denominator() const { return m_a; }
    float gain() const { return m_gain; }
    qsizetype sectionCount() const { return m_sections.size(); }
    const IIRFilter *section(qsizetype i) const { return m_sections.at(i); }

    // True when every section's (or the direct form's) denominator keeps the
    // recursion bounded.
    bool isStable() const;

    // The per-sample step without the virtual call, for filters built on this one.
    inline float step(float x);
    // The block step without the virtual call; src may equal dst.
    void stepBlock(const float *src, float *dst, qsizetype n);

protected:
    float InternalProcess(float x) override { return step(x); }
    void InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride) override;

private:
    // Runs the sections inside its own sample loops.
    friend class FilterChain;

    // A section with three coefficients on each side (every Butterworth section
    // and the notch), run from plain members instead of the lists.
    struct Biquad
    {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        // The general form's arithmetic, unrolled.
        float step(float x)
        {
            float y = b0 * x;
            y += b2 * x2;
            y += b1 * x1;
            y -= a2 * y2;
            y -= a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    float directStep(float x) { return m_isBiquad ? m_biquad.step(x) : generalStep(x); }
    float generalStep(float x);
    // Runs one block through every section, then applies the gain.
    void cascadeBlock(const float *src, float *dst, qsizetype n);

    QList<float> m_b;
    QList<float> m_a;
    QList<float> m_xHistory; // most recent input first (general form)
    QList<float> m_yHistory; // most recent output first (general form)
    float m_gain = 1.0f;
    QList<IIRFilter *> m_sections;
    bool m_passThrough = false;
    bool m_isBiquad = false;
    bool m_allBiquads = false; // cascade of biquads only
    Biquad m_biquad;
};

inline float IIRFilter::step(float x)
{
    if (m_sections.isEmpty())
        return directStep(x);
    float y = x;
    for (IIRFilter *s : std::as_const(m_sections))
        y = s->directStep(y);
    return y * m_gain;
}
