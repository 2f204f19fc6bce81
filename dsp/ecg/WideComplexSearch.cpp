#include "WideComplexSearch.h"

#include "StatisticsHelper.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>
#include <utility>

namespace {

// The coarse detail of a sample is the difference between the samples this
// many seconds after and before it (the detail of a Haar wavelet of that
// half-width on the signal's running sum). It sees the slopes of a complex
// 120 to 200 ms wide at more than half its height, and a P or T wave at a
// small part of theirs.
constexpr double kCoarseHalfWidth = 0.02;
// A gap between found complexes holds a wide complex when its coarse detail
// reaches this share of the median of the complexes around it and this many
// times the median of the gaps around it (their P and T waves and noise).
// In record 100 the gaps reach about a tenth of the complexes; a wide
// complex of half the height of the normal ones reaches a third.
constexpr double kWideOfComplexes = 0.2;
constexpr double kWideOverGaps = 2.0;
// Complexes and gaps on either side that set those medians, and the local
// rhythm: enough that a few wide complexes or missed beats among them do
// not move the median, few enough to follow a change of rate within half a
// minute.
constexpr int kWideNeighbours = 16;
// The edges of a gap this close to a found complex are left out: its own
// slopes reach that far at the coarse scale.
constexpr double kWideGapMargin = 0.08;
// The slopes of a wide complex are the samples around its steepest one
// whose coarse detail is at least this share of it, within the longest
// complex either side; the complex is marked at most maxQrsDuration less
// this long.
constexpr double kWideEdge = 0.35;
constexpr double kWideSpanSpare = 0.02;
// A ventricular complex is wide: its slopes, at the coarse scale, span this
// long at least. The coarse scale spreads any deflection over twice its
// half-width (40 ms), so a narrow one (an electrode spike, or the sharp R
// wave of a normal complex that noise hid from the fine scale) spans 40 to
// 55 ms; the slopes of a complex 120 ms wide or more span 75 ms and more,
// even in noise.
constexpr double kNarrowestSpan = 0.06;
// A narrower complex is a beat only as one of the usual, conducted ones
// that noise hid from the fine scale, and then it has their shape: the
// signal within this many seconds of it correlates by this much at least
// with the mean of the complexes found around it (this many either side),
// at the best of the shifts within kTemplateShift. Such lost beats reach
// 0.8 and more in noise; spikes and slopes of noise bursts stay below.
constexpr double kTemplateHalfWidth = 0.1;
constexpr double kTemplateShift = 0.05;
constexpr int kTemplateComplexes = 8;
constexpr double kUsualShape = 0.8;
// The T wave of a wide complex is wide and large too, up to about half its
// height, but with a fifth of its coarse detail or less (a third for the
// slow part of record 100's one ventricular complex); within a QT interval
// of a wide complex a wave needs this share of its detail to count. The T
// waves of the usual complexes are in every gap and set the gaps' median
// instead.
constexpr double kWideShadow = 0.4;
// A complex the fine scale found casts that shadow when its coarse detail
// exceeds the usual one this many times: a ventricular complex whose sharp
// part the fine scale saw.
constexpr double kUnusualComplex = 1.2;

// Where a wide complex can be a beat. No two beats come closer than the
// heart's refractory period (about 200 ms for humans; the rates here are
// those of the template's time scale, so it shrinks with it for rodents).
constexpr double kRefractory = 0.2;
// Beyond that a beat must fit the local rhythm (the median interval r
// between the complexes around): a beat that comes before the rhythm's time
// is a premature one, and the heart then waits about a full interval for
// the next (a compensatory pause, or the rhythm set anew); one that comes
// well after it is an escape beat at the end of a pause. An extra complex
// inside an interval of the usual length is noise far more often than an
// interpolated beat, and either way both halves of the interval are
// outliers of the heart rate variability; it is left out. This share of r
// is what the rhythm's own variation may take off the pause after a
// premature beat or must add to the wait before an escape beat.
constexpr double kRhythmTolerance = 0.2;
// No beat comes sooner than this share of r after the beat before it (a
// premature one after the beat before, the next one after an escape beat):
// earlier, it would fall into the T wave (the QT interval is about half the
// interval at usual rates), where artefacts after a beat lie too.
constexpr double kShortestCoupling = 0.5;
// A wide complex stands out of its surroundings: within this many seconds
// either side, away from the complexes found and its own slopes, nothing
// reaches this share of its coarse detail. Its own T wave reaches half of
// it at most; inside a stretch of noise the noise itself reaches it.
constexpr double kSurroundings = 0.5;
constexpr double kNoiseOfComplex = 1.0;

struct Span
{
    int first = 0;
    int last = 0;
    double level = 0.0;
};

// A wide complex the coarse scale found, before it is judged.
struct Candidate
{
    int first = 0; // its slopes
    int last = 0;
    int beat = 0; // where it is marked, centred
    int markFrom = 0;
    int markTo = 0;
    int clearFrom = 0; // what the filtering left around it goes
    int clearTo = 0;
    double level = 0.0;
    bool accepted = false;
};

template <typename T>
double coarseSlope(const T *x, int n, int i, int h)
{
    return double(x[std::min(i + h, n - 1)]) - double(x[std::max(i - h, 0)]);
}

template <typename T>
double coarseDetail(const T *x, int n, int i, int h)
{
    return std::fabs(coarseSlope(x, n, i, h));
}

} // namespace

WideComplexSearch::WideComplexSearch(const Limits &limits) : m_limits(limits)
{
}

// The complexes the filtering left are the stretches (pauses shorter than
// the pause that parts a complex from activity beside it closed) longer than
// minLength and no longer than maxDuration; shorter ones are dropped later
// anyway, and longer ones are noise or what the fine scale saw of a wide
// complex, so the gaps run over them.
template <typename T>
void WideComplexSearch::mark(const T *x, int n, std::vector<quint64> &mask, double *filtered,
                             const std::function<bool()> &stopped) const
{
    // A day holds a hundred thousand complexes, each looked at over its
    // surroundings: the stop is asked between groups of them.
    constexpr int kBetweenStops = 1024;
    const auto stopAsked = [&stopped](int k) { return stopped && k % kBetweenStops == 0 && stopped(); };
    const double rate = m_limits.rate;
    const double minLength = m_limits.minLength;
    const double maxDuration = m_limits.maxDuration;
    const int quiet = m_limits.quiet;
    auto active = [&mask](int k) { return ((mask[std::size_t(k) >> 6] >> (k & 63)) & 1) != 0; };
    const int merge = std::max(1, m_limits.pause);
    const int longest = int(maxDuration * rate);
    std::vector<std::pair<int, int>> complexes;
    std::vector<int> noise; // starts of stretches far too long for any complex
    for (int k = 0; k < n;) {
        if (!active(k)) {
            ++k;
            continue;
        }
        int last = k;
        for (int j = k + 1; j < n && j - last <= merge; ++j) {
            if (active(j))
                last = j;
        }
        if (last - k + 1 > minLength && last - k < longest)
            complexes.emplace_back(k, last);
        else if (last - k >= longest + 2 * quiet)
            noise.push_back(k);
        k = last + 1;
    }
    const int c = int(complexes.size());
    if (c < 3)
        return;
    const int h = std::max(1, int(kCoarseHalfWidth * rate));
    const int margin = int(kWideGapMargin * rate);
    const int shadow = int(m_limits.maxQt * rate);
    std::vector<double> complexLevel(std::size_t(c), 0.0);
    for (int k = 0; k < c; ++k) {
        if (stopAsked(k))
            return;
        const auto [first, last] = complexes[std::size_t(k)];
        for (int i = std::max(0, first - h); i <= std::min(n - 1, last + h); ++i)
            complexLevel[std::size_t(k)] = std::max(complexLevel[std::size_t(k)], coarseDetail(x, n, i, h));
    }
    // Gap k lies between complexes k and k + 1.
    std::vector<double> gapLevel(std::size_t(c - 1), 0.0);
    for (int k = 0; k + 1 < c; ++k) {
        if (stopAsked(k))
            return;
        const int from = complexes[std::size_t(k)].second + margin;
        const int to = complexes[std::size_t(k + 1)].first - margin;
        for (int i = from; i <= to; ++i)
            gapLevel[std::size_t(k)] = std::max(gapLevel[std::size_t(k)], coarseDetail(x, n, i, h));
    }
    const int halfSpan = int((maxDuration - kWideSpanSpare) * rate / 2.0);
    const int least = int(minLength) + 2;
    std::vector<double> around;
    std::vector<Span> taken;
    std::vector<Candidate> candidates;
    // The beats of the gap so far (the complexes either side and the wide
    // complexes accepted in it), ascending, and the local rhythm; both set
    // when the gap's first wide complex is judged.
    std::vector<int> beats;
    double rhythm = 0.0;
    auto centre = [&complexes](int k) {
        return (complexes[std::size_t(k)].first + complexes[std::size_t(k)].second) / 2;
    };
    std::vector<double> intervals;
    auto localRhythm = [&](int k) {
        intervals.clear();
        for (int j = std::max(0, k - kWideNeighbours); j <= std::min(c - 2, k + kWideNeighbours); ++j)
            intervals.push_back(double(centre(j + 1) - centre(j)));
        return median(intervals);
    };
    const double refractory = kRefractory * rate;
    auto canBeBeat = [refractory](int beat, const std::vector<int> &known, double rhythm) {
        const auto next = std::upper_bound(known.begin(), known.end(), beat);
        const double coupling = beat - *std::prev(next);
        const double pause = *next - beat;
        if (coupling < refractory || pause < refractory)
            return false;
        const bool premature = coupling >= kShortestCoupling * rhythm && pause >= (1.0 - kRhythmTolerance) * rhythm;
        const bool escape =
            coupling >= (1.0 + kRhythmTolerance) * rhythm && pause >= kShortestCoupling * rhythm;
        return premature || escape;
    };
    const int reach = int(kSurroundings * rate);
    // Whether sample i lies on a complex the filtering found or its slopes.
    auto nearComplex = [&complexes, margin](int i) {
        const auto after = std::upper_bound(complexes.begin(), complexes.end(), std::make_pair(i, INT_MAX));
        return (after != complexes.end() && after->first - margin <= i)
            || (after != complexes.begin() && std::prev(after)->second + margin >= i);
    };
    auto standsOut = [&](const Candidate &candidate) {
        const double limit = kNoiseOfComplex * candidate.level;
        const int lo = std::max(0, candidate.first - reach);
        const int hi = std::min(n - 1, candidate.last + reach);
        for (int i = lo; i <= hi; ++i) {
            if (i >= candidate.first - quiet && i <= candidate.last + quiet) {
                i = candidate.last + quiet;
                continue;
            }
            if (coarseDetail(x, n, i, h) >= limit && !nearComplex(i))
                return false;
        }
        return true;
    };
    const int narrowest = int(kNarrowestSpan * rate);
    const int halfWindow = int(kTemplateHalfWidth * rate);
    const int shift = int(kTemplateShift * rate);
    std::vector<double> usualShape;
    // Whether a narrow complex centred at beat has the shape of the usual
    // complexes around gap k (Pearson correlation over the window).
    auto looksUsual = [&](int beat, int k) {
        usualShape.assign(std::size_t(2 * halfWindow + 1), 0.0);
        int count = 0;
        for (int j = std::max(0, k - kTemplateComplexes + 1); j <= std::min(c - 1, k + kTemplateComplexes); ++j) {
            const int at = centre(j);
            if (at - halfWindow < 0 || at + halfWindow >= n)
                continue;
            for (int t = -halfWindow; t <= halfWindow; ++t)
                usualShape[std::size_t(t + halfWindow)] += double(x[at + t]);
            ++count;
        }
        if (count == 0)
            return false;
        const double length = double(usualShape.size());
        double mean = 0.0;
        for (double v : usualShape)
            mean += v / length;
        double spread = 0.0;
        for (double &v : usualShape) {
            v -= mean;
            spread += v * v;
        }
        for (int s = -shift; s <= shift; ++s) {
            const int at = beat + s;
            if (at - halfWindow < 0 || at + halfWindow >= n)
                continue;
            double own = 0.0;
            for (int t = -halfWindow; t <= halfWindow; ++t)
                own += double(x[at + t]) / length;
            double product = 0.0;
            double ownSpread = 0.0;
            for (int t = -halfWindow; t <= halfWindow; ++t) {
                const double v = double(x[at + t]) - own;
                product += usualShape[std::size_t(t + halfWindow)] * v;
                ownSpread += v * v;
            }
            if (product >= kUsualShape * std::sqrt(spread * ownSpread) && product > 0.0)
                return true;
        }
        return false;
    };
    for (int k = 0; k + 1 < c; ++k) {
        if (stopAsked(k))
            return;
        const int lo = std::max(0, k - kWideNeighbours);
        const int hi = std::min(c - 2, k + kWideNeighbours);
        around.assign(gapLevel.begin() + lo, gapLevel.begin() + hi + 1);
        const double gaps = median(around);
        around.assign(complexLevel.begin() + lo, complexLevel.begin() + hi + 2);
        const double usual = median(around);
        const double bar = std::max(kWideOfComplexes * usual, kWideOverGaps * gaps);
        if (!(gapLevel[std::size_t(k)] > bar))
            continue;
        // A gap with noise in it is left as it is.
        const auto noiseAfter = std::upper_bound(noise.begin(), noise.end(), complexes[std::size_t(k)].second);
        if (noiseAfter != noise.end() && *noiseAfter < complexes[std::size_t(k + 1)].first)
            continue;
        // Every wide complex of the gap, the steepest first; each keeps the
        // next a quiet gap away from the slopes it spans, and casts its
        // shadow over its T wave, as the complex before the gap does.
        const int from = complexes[std::size_t(k)].second + quiet;
        const int to = complexes[std::size_t(k + 1)].first - quiet;
        const double before = complexLevel[std::size_t(k)];
        taken.assign(1, {complexes[std::size_t(k)].first, complexes[std::size_t(k)].second,
                         before > kUnusualComplex * usual ? before : 0.0});
        candidates.clear();
        beats.clear();
        while (from + least <= to) {
            int steepest = -1;
            double level = bar;
            for (int i = from; i <= to; ++i) {
                const double d = coarseDetail(x, n, i, h);
                if (!(d > level))
                    continue;
                bool free = true;
                for (const Span &span : taken) {
                    free = free && (i < span.first - quiet || i > span.last + quiet)
                        && (i > span.first + shadow || d > kWideShadow * span.level);
                }
                if (free) {
                    level = d;
                    steepest = i;
                }
            }
            if (steepest < 0)
                break;
            // Its slopes: the samples around the steepest one at the edge
            // level or above, within the longest complex either side.
            const double edge = kWideEdge * level;
            const int lowest = std::max(from, steepest - 2 * halfSpan);
            const int highest = std::min(to, steepest + 2 * halfSpan);
            int first = steepest;
            int last = steepest;
            for (int i = lowest; i <= highest; ++i) {
                if (coarseDetail(x, n, i, h) >= edge) {
                    first = std::min(first, i);
                    last = std::max(last, i);
                }
            }
            // A wide complex falls quiet on one side at least; slopes that
            // go on both ways are an oscillation, and the gap is left as
            // it is.
            if (first == lowest && last == highest)
                break;
            taken.push_back({first, last, level});
            // Slopes that run on from the complex before (or into the one
            // after) without falling to the edge level belong to it: the
            // slow part of a wide complex whose sharp part the fine scale
            // found.
            if ((first == from && coarseDetail(x, n, from - 1, h) >= edge)
                || (last == to && coarseDetail(x, n, to + 1, h) >= edge))
                continue;
            // The complex lies between its steepest slope and the steepest
            // one of the other sign nearby (its other flank); it is marked
            // centred there and no longer than a complex may be.
            const double sign = coarseSlope(x, n, steepest, h) > 0.0 ? 1.0 : -1.0;
            int flank = steepest;
            for (int i = lowest; i <= highest; ++i) {
                if (-sign * coarseSlope(x, n, i, h) > -sign * coarseSlope(x, n, flank, h))
                    flank = i;
            }
            const int middle = flank == steepest ? (first + last) / 2 : (steepest + flank) / 2;
            Candidate candidate;
            candidate.first = first;
            candidate.last = last;
            candidate.beat = middle;
            candidate.level = level;
            candidate.markFrom = std::max({first, middle - halfSpan, from});
            candidate.markTo = std::min({last, middle + halfSpan, to});
            if (candidate.markTo - candidate.markFrom + 1 < least) {
                candidate.markFrom = std::max(from, middle - least / 2);
                candidate.markTo = std::min(to, candidate.markFrom + least);
            }
            candidate.clearFrom = std::max(complexes[std::size_t(k)].second + 1, first - quiet);
            candidate.clearTo = std::min(complexes[std::size_t(k + 1)].first - 1, last + quiet);
            if (beats.empty()) {
                rhythm = localRhythm(k);
                beats = {centre(k), centre(k + 1)};
            }
            candidate.accepted = canBeBeat(middle, beats, rhythm) && standsOut(candidate)
                && (last - first >= narrowest || looksUsual(middle, k));
            if (candidate.accepted)
                beats.insert(std::upper_bound(beats.begin(), beats.end(), middle), middle);
            candidates.push_back(candidate);
        }
        for (const Candidate &candidate : candidates) {
            if (!candidate.accepted)
                continue;
            for (int i = candidate.clearFrom; i <= candidate.clearTo; ++i) {
                const quint64 bit = quint64(1) << (i & 63);
                const bool inside = i >= candidate.markFrom && i <= candidate.markTo;
                if (inside)
                    mask[std::size_t(i) >> 6] |= bit;
                else
                    mask[std::size_t(i) >> 6] &= ~bit;
                if (filtered) {
                    // The coarse detail stands for the complex; where it
                    // passes 0 the least value that is not 0 does.
                    const double d = coarseSlope(x, n, i, h);
                    filtered[i] = !inside ? 0.0 : d != 0.0 ? d : std::numeric_limits<double>::min();
                }
            }
        }
    }
}

template void WideComplexSearch::mark<float>(const float *, int, std::vector<quint64> &, double *,
                                             const std::function<bool()> &) const;
template void WideComplexSearch::mark<double>(const double *, int, std::vector<quint64> &, double *,
                                              const std::function<bool()> &) const;
