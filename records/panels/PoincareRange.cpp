/*
 * Plain arithmetic on ranges, without widget or painter, used by PoincarePlot both when it stores
 * a range and when it paints.
 */
#include "PoincareRange.h"

#include <algorithm>
#include <cmath>

namespace PoincareRange {

Range rounded(Range range, int step)
{
    // With a step of 10, 55 to 248 becomes 50 to 250.
    Range result{double(int(std::floor(range.minimum / step)) * step),
                 double(int(std::ceil(range.maximum / step)) * step)};
    if (result.minimum >= result.maximum)
        result.maximum = result.minimum + step;
    return result;
}

Range converted(Range range, KavrolinthCommon::DimensionRR from, KavrolinthCommon::DimensionRR to)
{
    if (from == to)
        return range;
    const double limit = to == KavrolinthCommon::MS ? kMaxMs : kMaxBpm;
    const auto bound = [&](double value) {
        if (value == 0)
            return limit;
        return std::clamp(double(KavrolinthCommon::convert(float(value), from, to)), 0.0, limit);
    };
    const double a = bound(range.minimum);
    const double b = bound(range.maximum);
    // From MS to BPM a minimum of 0 turns into 1000, so the two bounds have to be put in order
    // again.
    return {std::min(a, b), std::max(a, b)};
}

Range ofPoints(const QList<int> &points)
{
    if (points.isEmpty())
        return {};
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end());
    return {double(*lo), double(*hi)};
}

double gridStep(double labelWidth, double scale, double step)
{
    double g = step;
    // With labels 30 wide and a scale of 0.5, 10 grows to 20, 40 and 80. The cap also ends the
    // loop when the scale is 0.
    for (int i = 0; i < 10 && labelWidth > scale * g; ++i)
        g = g > 0 ? g * 2 : g / 2;
    return g;
}

} // namespace PoincareRange
