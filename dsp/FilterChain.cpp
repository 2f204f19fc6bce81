#include "FilterChain.h"

#include "AbstractFilter.h"
#include "ButterworthFilter.h"
#include "CAdaptiveFilter.h"
#include "IIRFilter.h"
#include "NotchFilter.h"

#include <algorithm>
#include <typeinfo>

namespace {

// One vector lane per section.
constexpr int kMaxSections = 4;

// How many samples the sections' outputs run ahead of the canceller: enough
// that a mispredicted branch of the canceller, which throws away the work
// issued after it, never leaves the canceller waiting on a section.
constexpr qsizetype kLead = 8;

#ifdef KAV_ADAPTIVE_SSE2

// The sections as a wavefront: lane k holds section k and works on the sample
// 2k steps behind lane 0, taking as input what lane k-1 put out two steps
// earlier. Each lane does exactly the arithmetic of the scalar section (same
// products, same order of the sums, the gain as a separate product), so the
// results are bit for bit those of the sections run one after the other; the
// two-step spacing halves the time a sample waits on the section before it.
struct Wavefront
{
    __m128 b0, b1, b2, a1, a2, gain;
    __m128 x1, x2, y1, y2;
    __m128 out1 = _mm_setzero_ps(); // every lane's output one step ago
    __m128 out2 = _mm_setzero_ps(); // and two steps ago

    // Lanes that take part keep their running values; the others stay as they
    // were (while the wave fills at the start of a block and drains at its end).
    template<bool Partial>
    __m128 step(float input, __m128 active)
    {
        const __m128 x = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(out2), 4)), _mm_set_ss(input));
        __m128 y = _mm_mul_ps(b0, x);
        y = _mm_add_ps(y, _mm_mul_ps(b2, x2));
        y = _mm_add_ps(y, _mm_mul_ps(b1, x1));
        y = _mm_sub_ps(y, _mm_mul_ps(a2, y2));
        y = _mm_sub_ps(y, _mm_mul_ps(a1, y1));
        if constexpr (Partial) {
            const auto pick = [active](__m128 fresh, __m128 kept) {
                return _mm_or_ps(_mm_and_ps(active, fresh), _mm_andnot_ps(active, kept));
            };
            x2 = pick(x1, x2);
            x1 = pick(x, x1);
            y2 = pick(y1, y2);
            y1 = pick(y, y1);
        } else {
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        const __m128 out = _mm_mul_ps(y, gain);
        out2 = out1;
        out1 = out;
        return out;
    }
};

// Lanes working on a sample of the block at step t (lane k is at sample t - 2k).
template<int Count>
__m128 activeLanes(qsizetype t, qsizetype n)
{
    alignas(16) int mask[4] = {};
    for (int k = 0; k < Count; ++k)
        mask[k] = t - 2 * k >= 0 && t - 2 * k < n ? -1 : 0;
    return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i *>(mask)));
}

template<int Lane>
float lane(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, Lane));
}

#endif

} // namespace

struct FilterChain::Sections
{
    IIRFilter::Biquad *biquad[kMaxSections] = {};
    float gain[kMaxSections] = {}; // after each section; 1 where there is none (x*1 is x)
    int count = 0;

    bool add(IIRFilter::Biquad *q, float g)
    {
        // A section met twice would have to run its block twice in turn.
        if (count == kMaxSections || std::find(biquad, biquad + count, q) != biquad + count)
            return false;
        biquad[count] = q;
        gain[count] = g;
        ++count;
        return true;
    }
};

// Adds the stage's sections to those gathered; false, leaving them as they
// were, when the stage is no plain chain of second-order sections or they do
// not fit. The exact type is checked: a subclass may filter differently.
bool FilterChain::gather(AbstractFilter *stage, Sections *sections)
{
    Sections more = *sections;
    bool fits = false;
    const std::type_info &type = typeid(*stage);
    if (type == typeid(ButterworthFilter)) {
        auto *f = static_cast<ButterworthFilter *>(stage);
        fits = (!f->m_firstStageActive || gatherIir(f->m_firstStage, &more))
               && (!f->m_secondStageActive || gatherIir(f->m_secondStage, &more));
    } else if (type == typeid(NotchFilter)) {
        auto *f = static_cast<NotchFilter *>(stage);
        fits = !f->m_active || gatherIir(f->m_iir, &more);
    } else if (type == typeid(IIRFilter)) {
        fits = gatherIir(static_cast<IIRFilter *>(stage), &more);
    }
    if (fits)
        *sections = more;
    return fits;
}

bool FilterChain::gatherIir(IIRFilter *iir, Sections *sections)
{
    if (iir->m_sections.isEmpty()) {
        if (iir->m_passThrough)
            return true;
        return iir->m_isBiquad && sections->add(&iir->m_biquad, 1.0f);
    }
    if (!iir->m_allBiquads)
        return false;
    const qsizetype last = iir->m_sections.size() - 1;
    for (qsizetype k = 0; k <= last; ++k)
        if (!sections->add(&iir->m_sections[k]->m_biquad, k == last ? iir->m_gain : 1.0f))
            return false;
    return true;
}

template<int Count>
KAV_INLINE_BODY void FilterChain::runAhead(Sections &sections, CAdaptiveFilter &canceller, float *data, qsizetype n)
{
#ifdef KAV_ADAPTIVE_SSE2
    alignas(16) float v[10][4] = {};
    for (int k = 0; k < Count; ++k) {
        const IIRFilter::Biquad &q = *sections.biquad[k];
        v[0][k] = q.b0, v[1][k] = q.b1, v[2][k] = q.b2, v[3][k] = q.a1, v[4][k] = q.a2;
        v[5][k] = sections.gain[k];
        v[6][k] = q.x1, v[7][k] = q.x2, v[8][k] = q.y1, v[9][k] = q.y2;
    }
    Wavefront w;
    w.b0 = _mm_load_ps(v[0]), w.b1 = _mm_load_ps(v[1]), w.b2 = _mm_load_ps(v[2]);
    w.a1 = _mm_load_ps(v[3]), w.a2 = _mm_load_ps(v[4]), w.gain = _mm_load_ps(v[5]);
    w.x1 = _mm_load_ps(v[6]), w.x2 = _mm_load_ps(v[7]), w.y1 = _mm_load_ps(v[8]), w.y2 = _mm_load_ps(v[9]);

    // Sample j leaves the last lane at step j + behind; the canceller takes it
    // kLead steps later. Outputs overwrite inputs that were already read. The
    // canceller's step comes first in the loop: the oldest waiting operations
    // go first, so its chain does not queue behind the sections' work.
    constexpr qsizetype behind = 2 * (Count - 1);
    const qsizetype steps = n + behind;
    CAdaptiveFilter::Kernel kernel(canceller);
    qsizetype t = 0;
    qsizetype next = 0; // the canceller's next sample
    for (const qsizetype fill = std::min(behind, n); t < fill; ++t)
        w.step<true>(data[t], activeLanes<Count>(t, n));
    for (; t < n; ++t) {
        if (t - behind >= kLead) {
            data[next] = kernel.step(data[next]);
            ++next;
        }
        data[t - behind] = lane<Count - 1>(w.step<false>(data[t], __m128()));
    }
    for (; t < steps; ++t) {
        const float out = lane<Count - 1>(w.step<true>(0.0f, activeLanes<Count>(t, n)));
        if (t - behind >= 0)
            data[t - behind] = out;
    }
    for (; next < n; ++next)
        data[next] = kernel.step(data[next]);
    kernel.save(canceller);

    _mm_store_ps(v[6], w.x1), _mm_store_ps(v[7], w.x2), _mm_store_ps(v[8], w.y1), _mm_store_ps(v[9], w.y2);
    for (int k = 0; k < Count; ++k) {
        IIRFilter::Biquad &q = *sections.biquad[k];
        q.x1 = v[6][k], q.x2 = v[7][k], q.y1 = v[8][k], q.y2 = v[9][k];
    }
#else
    Q_UNUSED(sections);
    Q_UNUSED(canceller);
    Q_UNUSED(data);
    Q_UNUSED(n);
#endif
}

template<int Count>
void FilterChain::runAheadAvx(Sections &sections, CAdaptiveFilter &canceller, float *data, qsizetype n)
{
    runAhead<Count>(sections, canceller, data, n);
}

template<int Count>
void FilterChain::runAheadOn(Sections &sections, CAdaptiveFilter &canceller, float *data, qsizetype n)
{
    if (CpuFeatures::avx())
        runAheadAvx<Count>(sections, canceller, data, n);
    else
        runAhead<Count>(sections, canceller, data, n);
}

void FilterChain::process(const QList<AbstractFilter *> &stages, QList<float> *data)
{
    if (!data->isEmpty())
        process(stages, data->data(), data->size());
}

void FilterChain::process(const QList<AbstractFilter *> &stages, float *data, qsizetype n)
{
    if (n <= 0)
        return;
    for (qsizetype i = 0; i < stages.size();) {
#ifdef KAV_ADAPTIVE_SSE2
        Sections sections;
        qsizetype j = i;
        while (j < stages.size() && gather(stages[j], &sections))
            ++j;
        AbstractFilter *next = j < stages.size() ? stages[j] : nullptr;
        if (sections.count > 0 && next && typeid(*next) == typeid(CAdaptiveFilter)
            && static_cast<CAdaptiveFilter *>(next)->m_active) {
            auto &canceller = *static_cast<CAdaptiveFilter *>(next);
            switch (sections.count) {
            case 1: runAheadOn<1>(sections, canceller, data, n); break;
            case 2: runAheadOn<2>(sections, canceller, data, n); break;
            case 3: runAheadOn<3>(sections, canceller, data, n); break;
            default: runAheadOn<4>(sections, canceller, data, n); break;
            }
            i = j + 1;
            continue;
        }
#endif
        stages[i]->InternalProcessBlock(data, data, n, 1);
        ++i;
    }
}
