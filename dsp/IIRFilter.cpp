#include "IIRFilter.h"

#include "FilterDesign.h"

IIRFilter::IIRFilter(const QList<float> *b, const QList<float> *a, QObject *parent)
    : AbstractFilter(InfiniteResponse, QStringLiteral("IIRFilter"), parent), m_b(*b), m_a(*a)
{
    // Without a leading denominator coefficient there is no recursion to run;
    // dividing by a zero one would fill every output with infinities.
    if (m_b.isEmpty() || m_a.isEmpty() || m_a.first() == 0.0f) {
        m_passThrough = true;
    } else {
        const float a0 = m_a.first();
        for (float &v : m_b)
            v /= a0;
        for (float &v : m_a)
            v /= a0;
    }
    m_xHistory.fill(0.0f, m_b.size());
    m_yHistory.fill(0.0f, m_a.size());
}

IIRFilter::IIRFilter(const QList<QList<float>> *sections, float gain, QObject *parent)
    : AbstractFilter(InfiniteResponse, QStringLiteral("IIRFilter"), parent), m_gain(gain)
{
    for (const QList<float> &row : *sections) {
        const qsizetype d = row.size() / 2;
        const QList<float> b = row.mid(0, d);
        const QList<float> a = row.mid(d, d);
        m_sections.append(new IIRFilter(&b, &a));
    }
}

IIRFilter::~IIRFilter()
{
    qDeleteAll(m_sections);
}

void IIRFilter::Reset()
{
    m_xHistory.fill(0.0f);
    m_yHistory.fill(0.0f);
    for (IIRFilter *s : std::as_const(m_sections))
        s->Reset();
}

bool IIRFilter::isStable() const
{
    if (!m_sections.isEmpty()) {
        for (const IIRFilter *s : m_sections)
            if (!s->isStable())
                return false;
        return true;
    }
    if (m_passThrough)
        return true;
    return FilterDesign::denominatorStable(m_a.constData(), int(m_a.size()));
}

float IIRFilter::InternalProcess(float x)
{
    if (!m_sections.isEmpty()) {
        float y = x;
        for (IIRFilter *s : std::as_const(m_sections))
            y = s->directStep(y);
        return y * m_gain;
    }
    return directStep(x);
}

float IIRFilter::directStep(float x)
{
    if (m_passThrough)
        return x;
    const float *b = m_b.constData();
    const float *a = m_a.constData();
    float *xh = m_xHistory.data();
    float *yh = m_yHistory.data();
    // Summed from the oldest term to the newest, shifting the histories on the way.
    float y = b[0] * x;
    for (qsizetype k = m_b.size() - 1; k >= 1; --k) {
        xh[k] = xh[k - 1];
        y += b[k] * xh[k];
    }
    xh[0] = x;
    for (qsizetype k = m_a.size() - 1; k >= 1; --k) {
        yh[k] = yh[k - 1];
        y -= a[k] * yh[k];
    }
    yh[0] = y;
    return y;
}
