#include "RRSeries.h"

#include "ECGProcessor.h"
#include "StatisticsHelper.h"

#include <QDebug>

#include <algorithm>

RRSeries RRSeries::fromPeaks(const QList<double> &peaksMs, KavrolinthCommon::DimensionRR unit)
{
    RRSeries series;
    series.unit = unit;
    series.rrIntervals = intervalsFromPeaks(peaksMs);
    // Only intervals a heart can produce take part in the outlier marking:
    // one from a damaged peak list (a time of -1e10 ms saturates to the
    // lowest int) would move its median and overflow its negation. The others
    // are rejected as they are; the marking negates what it rejects, so an
    // interval that was negative already (peaks out of order) stays so.
    QList<int> plausible;
    plausible.reserve(series.rrIntervals.size());
    for (int interval : std::as_const(series.rrIntervals)) {
        if (isPlausibleInterval(interval))
            plausible.append(interval);
    }
    const QList<int> marked = ECGProcessor::markRROutliers(plausible);
    series.rrMarked.reserve(series.rrIntervals.size());
    qsizetype next = 0;
    for (int interval : std::as_const(series.rrIntervals)) {
        if (isPlausibleInterval(interval))
            series.rrMarked.append(marked.at(next++));
        else
            series.rrMarked.append(interval < 0 ? interval : -interval);
    }
    series.rrValid = validIntervals(series.rrMarked);
    if (series.rrValid.isEmpty()) {
        if (!series.rrMarked.isEmpty())
            qDebug() << "Filtered values is empty!";
        return series;
    }
    series.rrValidInUnit = inUnit(series.rrValid, unit);
    series.rrMarkedInUnit = inUnit(series.rrMarked, unit);
    series.rhythmogram.reserve(series.rrMarkedInUnit.size());
    for (int value : std::as_const(series.rrMarkedInUnit))
        series.rhythmogram.append(float(value));
    return series;
}

QList<int> RRSeries::intervalsFromPeaks(const QList<double> &peaksMs)
{
    QList<int> intervals;
    if (peaksMs.size() < 2)
        return intervals;
    intervals.reserve(peaksMs.size() - 1);
    // Peaks far apart (or read from a damaged file) give a defined, saturated
    // interval instead of an overflowing conversion.
    for (qsizetype i = 1; i < peaksMs.size(); ++i)
        intervals.append(truncateToInt(peaksMs.at(i) - peaksMs.at(i - 1)));
    return intervals;
}

bool RRSeries::isPlausibleInterval(int intervalMs)
{
    return intervalMs >= 0 && intervalMs <= LongestIntervalMs;
}

QList<int> RRSeries::validIntervals(const QList<int> &marked)
{
    QList<int> valid;
    valid.reserve(marked.size());
    for (int value : marked) {
        if (value > 0)
            valid.append(value);
    }
    return valid;
}

QList<int> RRSeries::inUnit(const QList<int> &ms, KavrolinthCommon::DimensionRR unit)
{
    // Milliseconds stay as they are; a trip through float would round
    // intervals of several hours.
    if (unit != KavrolinthCommon::BPM)
        return ms;
    QList<int> converted;
    converted.reserve(ms.size());
    for (int value : ms)
        converted.append(truncateToInt(KavrolinthCommon::toDimension(float(value), unit)));
    return converted;
}

QList<int> RRSeries::window(const QList<int> &values, int offset)
{
    const qsizetype start = std::max(0, offset);
    if (start >= values.size())
        return {};
    return values.mid(start, WindowLength);
}
