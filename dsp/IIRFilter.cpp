/*
 * Runs a recursive filter over single samples or whole blocks, either as one direct form or as a
 * cascade of child filters that are direct forms themselves. The constructors scale the
 * coefficients and settle which path later calls take: pass-through, plain biquad members or the
 * general lists. Blocks enter at stepBlock, which hands an all-biquad cascade to cascadeBlock and
 * otherwise steps sample by sample. Running values carry over from one block to the next until
 * Reset clears them.
 */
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
        // Copied first because the second loop turns m_a[0] into 1 on its first turn. With a = {2,
        // 4, 6} the result is {1, 2, 3}; dividing by the live element would leave {1, 4, 6}.
        const float a0 = m_a.first();
        for (float &v : m_b)
            v /= a0;
        for (float &v : m_a)
            v /= a0;
    }
    m_xHistory.fill(0.0f, m_b.size());
    m_yHistory.fill(0.0f, m_a.size());
    if (!m_passThrough && m_b.size() == 3 && m_a.size() == 3) {
        m_isBiquad = true;
        m_biquad.b0 = m_b[0], m_biquad.b1 = m_b[1], m_biquad.b2 = m_b[2];
        m_biquad.a1 = m_a[1], m_biquad.a2 = m_a[2];
    }
}

IIRFilter::IIRFilter(const QList<QList<float>> *sections, float gain, QObject *parent)
    : AbstractFilter(InfiniteResponse, QStringLiteral("IIRFilter"), parent), m_gain(gain)
{
    m_allBiquads = true;
    for (const QList<float> &row : *sections) {
        // A row of 6 gives b from values 0 to 2 and a from values 3 to 5, so a biquad. In an odd
        // row the last value is ignored.
        const qsizetype d = row.size() / 2;
        const QList<float> b = row.mid(0, d);
        const QList<float> a = row.mid(d, d);
        auto *section = new IIRFilter(&b, &a);
        m_allBiquads = m_allBiquads && section->m_isBiquad;
        m_sections.append(section);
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
    m_biquad.x1 = m_biquad.x2 = m_biquad.y1 = m_biquad.y2 = 0.0f;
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

float IIRFilter::generalStep(float x)
{
    if (m_passThrough)
        return x;
    const float *b = m_b.constData();
    const float *a = m_a.constData();
    float *xh = m_xHistory.data();
    float *yh = m_yHistory.data();
    // Summed from the oldest term to the newest, shifting the histories on the way.
    float y = b[0] * x;
    // Runs downwards so each slot takes its neighbour's old value before that is overwritten. For
    // three coefficients the sum order is b0, b2, b1, the same as in Biquad::step.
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

void IIRFilter::InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    if (stride != 1) {
        AbstractFilter::InternalProcessBlock(src, dst, n, stride);
        return;
    }
    stepBlock(src, dst, n);
}

void IIRFilter::stepBlock(const float *src, float *dst, qsizetype n)
{
    if (m_sections.isEmpty()) {
        if (!m_isBiquad) {
            for (qsizetype i = 0; i < n; ++i)
                dst[i] = generalStep(src[i]);
            return;
        }
        // Works on a local copy, since writes through dst could otherwise alias the float members
        // and force reloads. It must be stored back, or the next block would restart from old
        // state.
        Biquad q = m_biquad;
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = q.step(src[i]);
        m_biquad = q;
        return;
    }
    if (!m_allBiquads) {
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = step(src[i]);
        return;
    }
    cascadeBlock(src, dst, n);
}

void IIRFilter::cascadeBlock(const float *src, float *dst, qsizetype n)
{
    // Sections run two at a time over the block with their state in locals, so
    // the two recursions overlap; each sample still meets the sections in order.
    const qsizetype count = m_sections.size();
    const float gain = m_gain;
    const float *in = src;
    qsizetype s = 0;
    for (; s + 1 < count; s += 2) {
        Biquad p = m_sections[s]->m_biquad;
        Biquad q = m_sections[s + 1]->m_biquad;
        // The gain belongs after the last section only. With 4 sections the pair at s = 2 applies
        // it; with 5, both pairs skip it and the single section below does.
        if (s + 2 == count) {
            for (qsizetype i = 0; i < n; ++i)
                dst[i] = q.step(p.step(in[i])) * gain;
        } else {
            for (qsizetype i = 0; i < n; ++i)
                dst[i] = q.step(p.step(in[i]));
        }
        m_sections[s]->m_biquad = p;
        m_sections[s + 1]->m_biquad = q;
        in = dst;
    }
    if (s < count) {
        Biquad p = m_sections[s]->m_biquad;
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = p.step(in[i]) * gain;
        m_sections[s]->m_biquad = p;
    } else if (count == 0) {
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = src[i] * gain;
    }
}
