#pragma once

#include <QDateTime>

// The lowest and highest heart rate of one period, beats per minute (with
// PulseRangeCalculator::bloodPressureMode: the lower and upper value). A
// minimum of 0 means no range.
struct PulseRangeSample
{
    QDateTime time; // when the period ended; invalid for a range taken on demand
    int min = 0;
    int max = 0;
};
