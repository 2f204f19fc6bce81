#pragma once

#include "KavrolinthCommon.h"

#include <QList>

// The value ranges of the Poincare plot: rounding to the grid step,
// conversion between the two RR units, the automatic range and the grid
// spacing.
namespace PoincareRange {

// Both units keep their range in whole multiples of this.
constexpr int kStep = 10;
// The largest value the range boxes take in each unit.
constexpr int kMaxMs = 2000;
constexpr int kMaxBpm = 1000;

struct Range
{
    double minimum = 0;
    double maximum = 0;
    bool operator==(const Range &other) const = default;
};

// Outward to whole steps; an empty range grows by one step.
Range rounded(Range range, int step = kStep);
// The same span in the other unit, still ordered (a short interval is a fast
// rate). A bound of 0 stands for no limit, which becomes the other unit's
// largest value; results are held within that unit's box range.
Range converted(Range range, KavrolinthCommon::DimensionRR from, KavrolinthCommon::DimensionRR to);
// The smallest and largest point; {0, 0} without points.
Range ofPoints(const QList<int> &points);
// The grid step: the unit step doubled (at most ten times) until a label
// fits between two lines.
double gridStep(double labelWidth, double scale, double step = kStep);

} // namespace PoincareRange
