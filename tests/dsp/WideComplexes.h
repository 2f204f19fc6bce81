#pragma once

// The shared reference ECG (record 100) with wide ventricular complexes put
// into its rhythm, and the reference beats moved to match. Header-only so
// that the tests and the accuracy benchmark build the very same set.
//
// How the set is made, all from one seeded generator (the same seed gives
// the same set on every platform):
// - Beat after beat of the record, an event follows the previous one after
//   2 to 12 normal beats (uniform), so runs of close events occur as in an
//   arrhythmia episode.
// - Each event is one of four kinds, in turn at random:
//   premature with a full compensatory pause (the next normal beat two RR
//   after the one before the complex), premature replacing the next normal
//   beat (that beat is cut out, the rhythm resumes one RR after the complex),
//   escape after a pause replacing the next normal beat, and escape after a
//   pause inserted before the next normal beat (which follows one RR later).
//   Premature complexes come at 60-80 % of the RR before them, escape
//   complexes at 150-200 %.
// - The rhythm is stretched by a splice in the diastole of the beat before
//   the complex (0.36 s after its R wave, before the complex's onset): the
//   record runs to the cut, a stretch is inserted that ramps straight from
//   the sample at the cut to the sample where the record resumes (the same
//   cut, or the same point of the next beat when that beat is replaced), and
//   the record goes on. Every later reference beat moves with the splice.
// - The complex itself is drawn into the inserted stretch: 120-200 ms wide,
//   either monophasic (a raised cosine over the whole width) or biphasic (a
//   main lobe over the first 60 % and an opposite lobe of half its size over
//   the last half), of either polarity, its peak-to-peak size 0.5 to 2 times
//   the median peak-to-peak size of the record's complexes, followed by a
//   broad T wave of the opposite sign (a quarter of that size, 250 ms wide,
//   its apex 200 ms after the complex ends). Its reference beat is the apex
//   of the main lobe.

#include "NoiseStress.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace widecomplexes {

constexpr std::uint64_t kSeed = 20261215;

enum class Kind { PrematureCompensated, PrematureReplacing, EscapeReplacing, EscapeInserted };

struct Set
{
    QList<float> samples; // µV, in the polarity of the source
    QList<int> beats;     // all reference beats, samples, ascending
    QList<int> wide;      // the inserted complexes' reference beats
};

// Raised cosine of the given width (samples) starting at from, height 1.
inline void addLobe(std::vector<double> &x, double from, double width, double height)
{
    const int first = std::max(0, int(std::floor(from)));
    const int last = std::min(int(x.size()) - 1, int(std::ceil(from + width)));
    for (int i = first; i <= last; ++i) {
        const double t = (double(i) - from) / width;
        if (t > 0.0 && t < 1.0)
            x[std::size_t(i)] += height * 0.5 * (1.0 - std::cos(2.0 * M_PI * t));
    }
}

// source: the record (R waves upward or downward, as given); beats: its
// reference beats. The drawn complexes' polarity is relative to the
// source's, so the set negated is the same set in the other polarity.
inline Set make(const QList<float> &source, const QList<int> &beats, double rate,
                std::uint64_t seed = kSeed)
{
    noisestress::Gaussian g(seed);
    auto uniform = [&g](double lo, double hi) { return lo + (hi - lo) * g.uniform(); };
    const double normalSize = std::sqrt(8.0 * noisestress::signalPower(source, beats, rate));
    const int diastole = int(0.36 * rate);

    Set set;
    std::vector<double> out;
    out.reserve(std::size_t(source.size() * 1.2));
    int copied = 0; // source samples [0, copied) are in out
    auto copyTo = [&](int to) {
        for (; copied < to; ++copied)
            out.push_back(source[copied]);
    };
    // Source position p as it lands in out.
    auto shifted = [&](int p) { return p - copied + int(out.size()); };

    int nextEvent = 2 + int(uniform(0.0, 11.0));
    int b = 0;
    while (b + 3 < beats.size()) {
        if (b < nextEvent) {
            copyTo(beats[b] + 1);
            set.beats.append(shifted(beats[b]));
            ++b;
            continue;
        }
        const Kind kind = Kind(std::min(3, int(uniform(0.0, 4.0))));
        const bool premature = kind == Kind::PrematureCompensated || kind == Kind::PrematureReplacing;
        const bool replacing = kind == Kind::PrematureReplacing || kind == Kind::EscapeReplacing;
        const double rr = beats[b] - beats[b - 1];
        const double coupling = premature ? uniform(0.6, 0.8) : uniform(1.5, 2.0);
        const double width = uniform(0.12, 0.2) * rate;
        const bool biphasic = uniform(0.0, 1.0) < 0.5;
        const double sign = uniform(0.0, 1.0) < 0.5 ? 1.0 : -1.0;
        const double size = normalSize * uniform(0.5, 2.0);

        // The main lobe's apex is the complex's beat; it lies at coupling x RR
        // after the beat before.
        const double apexOffset = (biphasic ? 0.3 : 0.5) * width;
        const double apex = beats[b - 1] + coupling * rr; // in source positions before the splice
        const int cut = std::min(beats[b - 1] + diastole, int(apex - apexOffset) - int(0.02 * rate));
        const int resume = replacing ? beats[b] + (cut - beats[b - 1]) : cut;
        // The beat after the complex: two RR after the beat before it when
        // compensated, otherwise one RR after the complex.
        const int after = replacing ? b + 1 : b;
        const double afterAt = kind == Kind::PrematureCompensated ? beats[b - 1] + 2.0 * rr : apex + rr;
        const int inserted = std::max(0, int(std::lround(afterAt - (cut + (beats[after] - resume)))));

        copyTo(cut);
        const double from = out.empty() ? source[cut] : out.back();
        const double to = source[resume];
        const std::size_t start = out.size();
        for (int k = 0; k < inserted; ++k)
            out.push_back(from + (to - from) * (k + 1) / (inserted + 1));
        copied = resume;

        const double onset = double(start) + (apex - apexOffset - cut);
        std::vector<double> complex(out.size() + std::size_t(rate), 0.0);
        if (biphasic) {
            addLobe(complex, onset, 0.6 * width, sign * size * 2.0 / 3.0);
            addLobe(complex, onset + 0.5 * width, 0.5 * width, -sign * size / 3.0);
        } else {
            addLobe(complex, onset, width, sign * size);
        }
        addLobe(complex, onset + width + 0.2 * rate - 0.125 * rate, 0.25 * rate, -sign * size / 4.0);
        // The complex and its T wave reach past the inserted stretch only
        // into the diastole the record resumes with; draw them there too.
        copyTo(std::min(int(source.size()), copied + int(rate)));
        for (std::size_t i = start; i < out.size() && i < complex.size(); ++i)
            out[i] += complex[i];

        const int wideBeat = int(std::lround(onset + apexOffset));
        set.beats.append(wideBeat);
        set.wide.append(wideBeat);
        b = after;
        nextEvent = b + 2 + int(uniform(0.0, 11.0));
    }
    copyTo(int(source.size()));
    for (; b < beats.size(); ++b)
        set.beats.append(shifted(beats[b]));
    set.samples = QList<float>(qsizetype(out.size()));
    for (std::size_t i = 0; i < out.size(); ++i)
        set.samples[qsizetype(i)] = float(out[i]);
    return set;
}

} // namespace widecomplexes
