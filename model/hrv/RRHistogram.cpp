#include "RRHistogram.h"

#include "RRSeries.h"

#include <algorithm>
#include <cmath>

RRHistogram RRHistogram::make(const QList<int> &values, int offset, KavrolinthCommon::DimensionRR unit)
{
    RRHistogram histogram;
    const QList<int> window = RRSeries::window(values, offset);
    for (int value : RRSeries::inUnit(window, unit))
        ++histogram.bins[value];
    for (int count : std::as_const(histogram.bins))
        histogram.maxCount = std::max(histogram.maxCount, count);

    const int threshold = int(std::ceil(float(histogram.maxCount) / 100.0f));
    // A value between two keys has count 0 and would be dropped as well, so
    // walking the keys alone trims the same bins as walking every value of
    // the range, without a loop as long as the range.
    while (!histogram.bins.isEmpty() && histogram.bins.first() <= threshold)
        histogram.bins.erase(histogram.bins.begin());
    while (!histogram.bins.isEmpty() && histogram.bins.last() <= threshold)
        histogram.bins.erase(std::prev(histogram.bins.end()));
    return histogram;
}
