#pragma once

#include <QtGlobal>

// The conversions between the times of a record and its sample positions.
//
// Each is taken in double precision: a record two days long at 2000 Hz holds
// 3.5e8 samples, far past the 2^24 that single precision counts to the
// sample, while a double holds such a position to a ten-millionth of a
// sample. Times in ms are those R peaks are stored in, times in seconds
// those of screen positions and annotations; rates in Hz (samples per
// second, above 0).
class SampleTime
{
public:
    // The sample a time in ms lies on: the nearest one, halves away from
    // zero (the sample of an R peak, whose time is the sample's own, or a
    // whole millisecond near it in older analyses). -1 for a time that is
    // not a number.
    static qint64 nearestToMs(double ms, double rate);
    // The sample shown at a time in seconds: the last one at or before it.
    // A time short of a sample by no more than a millionth of a sample, as
    // a decimal time such as 172799.999 s comes out of binary arithmetic,
    // counts as on it. -1 for a time that is not a number.
    static qint64 atOrBefore(double seconds, double rate);
    // The time of a sample in ms: its own time, not rounded (as the R-peak
    // detection gives it), so it maps back to the same sample at any rate.
    static double ms(qint64 sample, double rate);
};
