#pragma once

#include "KavrolinthCommon.h"

#include <QList>
#include <QMap>

// Histogram of the analysis window with bins one unit wide, its sparse edges
// trimmed: from each end inwards, bins whose count is not above
// ceil(maxCount / 100) are dropped up to the first bin that is.
struct RRHistogram
{
    QMap<int, int> bins; // value in the unit -> count; values that do not occur are no keys
    int maxCount = 0;    // the largest count, taken before trimming

    // values: intervals in ms. They are converted to `unit` and truncated
    // toward zero, then the window from `offset` (at most
    // RRSeries::WindowLength values) is counted. An empty window gives an
    // empty histogram with maxCount 0. A window in which no value occurs
    // more than once loses every bin.
    static RRHistogram make(const QList<int> &values, int offset, KavrolinthCommon::DimensionRR unit);
};
