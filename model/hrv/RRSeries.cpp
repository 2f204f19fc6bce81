#include "RRSeries.h"

#include "ECGProcessor.h"
#include "ListEdit.h"
#include "StatisticsHelper.h"

#include <QDebug>

#include <algorithm>

namespace {

// The lengths a plausible interval can have, 0 included.
constexpr qsizetype kLengths = qsizetype(RRSeries::LongestIntervalMs) + 1;

bool accepted(int marked)
{
    return marked > 0;
}

// An interval as the series marks it: a plausible one by the band of the
// plausible intervals' median, the others rejected as they are (negated,
// or left negative).
int markedInterval(int interval, const ECGProcessor::RRBand &band)
{
    if (RRSeries::isPlausibleInterval(interval))
        return band.mark(interval);
    return interval < 0 ? interval : -interval;
}

QList<float> asFloats(const QList<int> &values)
{
    return QList<float>(values.cbegin(), values.cend());
}

// Every list after rrIntervals made from it with the band.
void markAll(RRSeries &series, const ECGProcessor::RRBand &band)
{
    series.rrMarked = QList<int>(series.rrIntervals.size());
    std::transform(series.rrIntervals.cbegin(), series.rrIntervals.cend(), series.rrMarked.begin(),
                   [band](int interval) { return markedInterval(interval, band); });
    series.rrValid = RRSeries::validIntervals(series.rrMarked);
    if (series.rrValid.isEmpty()) {
        if (!series.rrMarked.isEmpty())
            qDebug() << "Filtered values is empty!";
        series.rrValidInUnit.clear();
        series.rrMarkedInUnit.clear();
        series.rhythmogram.clear();
        return;
    }
    series.rrValidInUnit = RRSeries::inUnit(series.rrValid, series.unit);
    series.rrMarkedInUnit = RRSeries::inUnit(series.rrMarked, series.unit);
    series.rhythmogram = asFloats(series.rrMarkedInUnit);
    // Each list of its own, with room for the intervals of peaks added by
    // hand: update() changes them in place.
    for (QList<int> *list : {&series.rrIntervals, &series.rrMarked, &series.rrValid, &series.rrMarkedInUnit,
                             &series.rrValidInUnit})
        list->reserve(ListEdit::roomToGrow(list->size()));
    series.rhythmogram.reserve(ListEdit::roomToGrow(series.rhythmogram.size()));
}

// count entries of list from `from` become those of with.
template <typename T>
void splice(QList<T> &list, qsizetype from, qsizetype count, const QList<T> &with)
{
    const qsizetype overwritten = std::min(count, with.size());
    std::copy(with.cbegin(), with.cbegin() + overwritten, list.begin() + from);
    if (with.size() > count) {
        list.insert(from + count, with.size() - count, T());
        std::copy(with.cbegin() + count, with.cend(), list.begin() + from + count);
    } else if (count > with.size()) {
        list.remove(from + overwritten, count - overwritten);
    }
}

} // namespace

void RRSeries::PlausibleCounts::add(int interval, int change)
{
    counts[size_t(interval)] += change;
    total += change;
}

int RRSeries::PlausibleCounts::median() const
{
    if (total <= 0)
        return 0;
    // The two middle ranks of the sorted list, one rank for an odd count.
    const qsizetype lowerRank = (total - 1) / 2;
    const qsizetype upperRank = total / 2;
    qint64 lower = -1;
    qint64 upper = -1;
    qsizetype seen = 0;
    for (size_t length = 0; length < counts.size(); ++length) {
        seen += counts[length];
        if (lower < 0 && seen > lowerRank)
            lower = qint64(length);
        if (seen > upperRank) {
            upper = qint64(length);
            break;
        }
    }
    return int(double(lower + upper) * 0.5);
}

RRSeries RRSeries::fromPeaks(const QList<double> &peaksMs, KavrolinthCommon::DimensionRR unit,
                             PlausibleCounts *counts)
{
    RRSeries series;
    series.unit = unit;
    series.rrIntervals = intervalsFromPeaks(peaksMs);
    // Only intervals a heart can produce take part in the outlier marking:
    // one from a damaged peak list (a time of -1e10 ms saturates to the
    // lowest int) would move its median and overflow its negation. The others
    // are rejected as they are; the marking negates what it rejects, so an
    // interval that was negative already (peaks out of order) stays so.
    PlausibleCounts own;
    PlausibleCounts &lengths = counts ? *counts : own;
    lengths.counts.assign(size_t(kLengths), 0);
    lengths.total = 0;
    for (int interval : std::as_const(series.rrIntervals)) {
        if (isPlausibleInterval(interval))
            lengths.add(interval, 1);
    }
    markAll(series, ECGProcessor::rrBand(lengths.median()));
    return series;
}

void RRSeries::update(RRSeries &series, PlausibleCounts &counts, const QList<double> &before,
                      const QList<double> &after)
{
    const qsizetype intervalsBefore = before.size() - 1;
    const bool updatable = before.size() >= 2 && after.size() >= 2 && series.rrIntervals.size() == intervalsBefore
                           && series.rrMarked.size() == intervalsBefore
                           && series.rrMarkedInUnit.size() == intervalsBefore
                           && series.rhythmogram.size() == intervalsBefore && !series.rrValid.isEmpty()
                           && series.rrValidInUnit.size() == series.rrValid.size()
                           && qsizetype(counts.counts.size()) == kLengths;
    if (!updatable) {
        series = fromPeaks(after, series.unit, &counts);
        return;
    }
    if (before.size() == after.size() && before.constData() == after.constData())
        return;
    const auto [prefix, suffix] = ListEdit::between(before, after);
    if (prefix == before.size() && before.size() == after.size())
        return;
    // The intervals between two kept peaks on the same side of the edit stay.
    const qsizetype from = std::max<qsizetype>(prefix - 1, 0);
    const qsizetype keptAtEnd = std::max<qsizetype>(suffix - 1, 0);
    const qsizetype gone = before.size() - 1 - keptAtEnd - from;
    QList<int> intervals(after.size() - 1 - keptAtEnd - from);
    for (qsizetype i = 0; i < intervals.size(); ++i)
        intervals[i] = truncateToInt(after.at(from + i + 1) - after.at(from + i));

    const ECGProcessor::RRBand bandBefore = ECGProcessor::rrBand(counts.median());
    for (qsizetype i = from; i < from + gone; ++i) {
        if (isPlausibleInterval(series.rrIntervals.at(i)))
            counts.add(series.rrIntervals.at(i), -1);
    }
    for (int interval : std::as_const(intervals)) {
        if (isPlausibleInterval(interval))
            counts.add(interval, 1);
    }
    splice(series.rrIntervals, from, gone, intervals);
    const ECGProcessor::RRBand band = ECGProcessor::rrBand(counts.median());
    if (band != bandBefore) {
        markAll(series, band);
        return;
    }

    QList<int> marked(intervals.size());
    std::transform(intervals.cbegin(), intervals.cend(), marked.begin(),
                   [band](int interval) { return markedInterval(interval, band); });
    const QList<int> valid = validIntervals(marked);
    const auto markedBegin = series.rrMarked.cbegin();
    const qsizetype validFrom = std::count_if(markedBegin, markedBegin + from, accepted);
    const qsizetype validGone = std::count_if(markedBegin + from, markedBegin + from + gone, accepted);
    if (series.rrValid.size() - validGone + valid.size() == 0) {
        markAll(series, band);
        return;
    }
    const QList<int> markedInUnit = inUnit(marked, series.unit);
    splice(series.rrMarked, from, gone, marked);
    splice(series.rrMarkedInUnit, from, gone, markedInUnit);
    splice(series.rhythmogram, from, gone, asFloats(markedInUnit));
    splice(series.rrValid, validFrom, validGone, valid);
    splice(series.rrValidInUnit, validFrom, validGone, inUnit(valid, series.unit));
}

QList<int> RRSeries::intervalsFromPeaks(const QList<double> &peaksMs)
{
    if (peaksMs.size() < 2)
        return {};
    QList<int> intervals(peaksMs.size() - 1);
    // Peaks far apart (or read from a damaged file) give a defined, saturated
    // interval instead of an overflowing conversion.
    for (qsizetype i = 1; i < peaksMs.size(); ++i)
        intervals[i - 1] = truncateToInt(peaksMs.at(i) - peaksMs.at(i - 1));
    return intervals;
}

bool RRSeries::isPlausibleInterval(int intervalMs)
{
    return intervalMs >= 0 && intervalMs <= LongestIntervalMs;
}

QList<int> RRSeries::validIntervals(const QList<int> &marked)
{
    QList<int> valid(std::count_if(marked.cbegin(), marked.cend(), accepted));
    std::copy_if(marked.cbegin(), marked.cend(), valid.begin(), accepted);
    return valid;
}

QList<int> RRSeries::inUnit(const QList<int> &ms, KavrolinthCommon::DimensionRR unit)
{
    // Milliseconds stay as they are; a trip through float would round
    // intervals of several hours.
    if (unit != KavrolinthCommon::BPM)
        return ms;
    QList<int> converted(ms.size());
    std::transform(ms.cbegin(), ms.cend(), converted.begin(), [unit](int value) {
        return truncateToInt(KavrolinthCommon::toDimension(float(value), unit));
    });
    return converted;
}

QList<int> RRSeries::window(const QList<int> &values, int offset)
{
    const qsizetype start = std::max(0, offset);
    if (start >= values.size())
        return {};
    return values.mid(start, WindowLength);
}
