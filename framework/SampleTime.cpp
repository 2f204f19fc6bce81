#include "SampleTime.h"

#include <algorithm>
#include <cmath>

namespace {

// Far past any record, yet a whole number a 64-bit integer holds.
constexpr double kFarthest = 4.0e18;

// The part of a sample by which a time may fall short of it: well above the
// error of a product of a rate and a time of a few days (some 1e-8 samples),
// well below any distance a user can point at (1e-6 of 0.5 ms at 2000 Hz is
// half a nanosecond).
constexpr double kShortfall = 1e-6;

qint64 whole(double samples)
{
    return qint64(std::clamp(samples, -kFarthest, kFarthest));
}

} // namespace

qint64 SampleTime::nearestToMs(double ms, double rate)
{
    const double samples = ms * rate / 1000.0;
    if (std::isnan(samples))
        return -1;
    return whole(std::round(samples));
}

qint64 SampleTime::atOrBefore(double seconds, double rate)
{
    const double samples = seconds * rate;
    if (std::isnan(samples))
        return -1;
    return whole(std::floor(samples + kShortfall));
}

double SampleTime::ms(qint64 sample, double rate)
{
    return double(sample) * 1000.0 / rate;
}
