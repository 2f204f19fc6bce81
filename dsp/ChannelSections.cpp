#include "ChannelSections.h"

#include "IIRFilter.h"

#include <algorithm>

namespace {

// One lane per channel of a group; on the baseline the compiler splits it in
// two halves of four.
using Lanes = float __attribute__((vector_size(ChannelSections::kGroup * sizeof(float))));

// Frames per pass of a pair of sections: a group's tile stays in the first
// cache level while every section goes over it.
constexpr qsizetype kTile = 256;

// Values kept per section and group: x1, x2, y1, y2.
constexpr int kStateValues = 4;

// Vectors go by pointer between these helpers: inlined, they compile for the
// caller's instruction set, and no vector crosses a call.
KAV_INLINE_BODY void load(Lanes *v, const float *p)
{
    __builtin_memcpy(v, p, sizeof *v);
}

KAV_INLINE_BODY void store(float *p, const Lanes *v)
{
    __builtin_memcpy(p, v, sizeof *v);
}

KAV_INLINE_BODY void broadcast(Lanes *v, float value)
{
    for (int k = 0; k < ChannelSections::kGroup; ++k)
        (*v)[k] = value;
}

// One section's coefficients and one lane group's state of it, in registers.
struct Running
{
    Lanes b0, b1, b2, a1, a2, gain;
    Lanes x1, x2, y1, y2;
};

KAV_INLINE_BODY void begin(Running *r, const ChannelSections::Section &s, const float *state)
{
    broadcast(&r->b0, s.b0), broadcast(&r->b1, s.b1), broadcast(&r->b2, s.b2);
    broadcast(&r->a1, s.a1), broadcast(&r->a2, s.a2), broadcast(&r->gain, s.gain);
    load(&r->x1, state), load(&r->x2, state + ChannelSections::kGroup);
    load(&r->y1, state + 2 * ChannelSections::kGroup), load(&r->y2, state + 3 * ChannelSections::kGroup);
}

KAV_INLINE_BODY void end(const Running &r, float *state)
{
    store(state, &r.x1), store(state + ChannelSections::kGroup, &r.x2);
    store(state + 2 * ChannelSections::kGroup, &r.y1), store(state + 3 * ChannelSections::kGroup, &r.y2);
}

// IIRFilter's section step, term by term, then the gain; *v in, *v out.
KAV_INLINE_BODY void step(Running &r, Lanes *v)
{
    const Lanes x = *v;
    Lanes y = r.b0 * x;
    y = y + r.b2 * r.x2;
    y = y + r.b1 * r.x1;
    y = y - r.a2 * r.y2;
    y = y - r.a1 * r.y1;
    r.x2 = r.x1;
    r.x1 = x;
    r.y2 = r.y1;
    r.y1 = y;
    *v = y * r.gain;
}

// Section p (and with Pair section q after it) over n frames of one group.
template<bool Pair>
KAV_INLINE_BODY void runSections(const ChannelSections::Section &p, const ChannelSections::Section &q, float *pState,
                                 float *qState, float *at, qsizetype n, qsizetype stride)
{
    Running rp, rq;
    begin(&rp, p, pState);
    if constexpr (Pair)
        begin(&rq, q, qState);
    for (qsizetype i = 0; i < n; ++i, at += stride) {
        Lanes v;
        load(&v, at);
        step(rp, &v);
        if constexpr (Pair)
            step(rq, &v);
        store(at, &v);
    }
    end(rp, pState);
    if constexpr (Pair)
        end(rq, qState);
}

bool isBiquad(const IIRFilter &iir)
{
    // A first denominator coefficient of 0 leaves the filter a pass-through;
    // any other is scaled to 1.
    return iir.sectionCount() == 0 && iir.numerator().size() == 3 && iir.denominator().size() == 3
           && iir.denominator().first() != 0.0f;
}

ChannelSections::Section sectionOf(const IIRFilter &iir)
{
    const QList<float> b = iir.numerator();
    const QList<float> a = iir.denominator();
    return {b[0], b[1], b[2], a[1], a[2], 1.0f};
}

} // namespace

bool ChannelSections::append(const IIRFilter *iir, QList<Section> *sections)
{
    if (!iir)
        return true;
    if (iir->sectionCount() == 0) {
        if (isBiquad(*iir)) {
            sections->append(sectionOf(*iir));
            return true;
        }
        // Without coefficients on either side, or without a first denominator
        // coefficient, it passes its input through.
        return iir->numerator().isEmpty() || iir->denominator().isEmpty()
               || iir->denominator().first() == 0.0f;
    }
    QList<Section> cascade;
    for (qsizetype k = 0; k < iir->sectionCount(); ++k) {
        if (!isBiquad(*iir->section(k)))
            return false;
        cascade.append(sectionOf(*iir->section(k)));
    }
    cascade.last().gain = iir->gain();
    sections->append(cascade);
    return true;
}

ChannelSections::ChannelSections(const QList<Section> &sections, int channels)
    : m_sections(sections), m_channels(std::max(0, channels))
{
    m_stride = (qsizetype(m_channels) + kGroup - 1) / kGroup * kGroup;
    m_state.assign(size_t(m_sections.size() * m_stride * kStateValues), 0.0f);
}

void ChannelSections::process(float *frames, qsizetype count)
{
    if (m_sections.isEmpty() || m_stride == 0 || count <= 0)
        return;
    if (CpuFeatures::avx())
        runAvx(frames, count);
    else
        runBaseline(frames, count);
}

template<bool Avx>
KAV_INLINE_BODY void ChannelSections::run(float *frames, qsizetype count)
{
    const qsizetype groups = m_stride / kGroup;
    const qsizetype sectionCount = m_sections.size();
    for (qsizetype tile = 0; tile < count; tile += kTile) {
        const qsizetype n = std::min(count - tile, kTile);
        for (qsizetype g = 0; g < groups; ++g) {
            float *first = frames + tile * m_stride + g * kGroup;
            // Two sections at a time, so that their recursions overlap; each
            // frame still meets the sections in order.
            for (qsizetype s = 0; s < sectionCount; s += 2) {
                float *ps = m_state.data() + (s * groups + g) * kStateValues * kGroup;
                if (s + 1 < sectionCount) {
                    float *qs = m_state.data() + ((s + 1) * groups + g) * kStateValues * kGroup;
                    runSections<true>(m_sections[s], m_sections[s + 1], ps, qs, first, n, m_stride);
                } else {
                    runSections<false>(m_sections[s], m_sections[s], ps, ps, first, n, m_stride);
                }
            }
        }
    }
}

void ChannelSections::runAvx(float *frames, qsizetype count)
{
    run<true>(frames, count);
}

void ChannelSections::runBaseline(float *frames, qsizetype count)
{
    run<false>(frames, count);
}
