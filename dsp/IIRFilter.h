#pragma once

#include "AbstractFilter.h"

// General recursive filter, single precision, in one of two forms:
// - direct form: y[n] = sum b[k]*x[n-k] - sum a[k]*y[n-k], with a[0] scaled to 1;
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

protected:
    float InternalProcess(float x) override;

private:
    float directStep(float x);

    QList<float> m_b;
    QList<float> m_a;
    QList<float> m_xHistory; // most recent input first
    QList<float> m_yHistory; // most recent output first
    float m_gain = 1.0f;
    QList<IIRFilter *> m_sections;
    bool m_passThrough = false;
};
