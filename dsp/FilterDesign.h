#pragma once

#include <array>

// Small design helpers shared by the sample filters. Frequencies in Hz.
namespace FilterDesign {

// True when a cut-off or centre frequency can be designed at sampling rate fs:
// strictly between 0 and fs/2. NaN and a rate of 0 or less give false. A filter
// stage whose frequency fails this passes its samples through unchanged.
bool frequencyUsable(double f, double fs);

// A design order below 1 counts as 1.
int atLeastFirstOrder(int order);

// True when the polynomial a[0] + a[1]z^-1 + ... + a[n]z^-n (a[0] != 0) has every
// root strictly inside the unit circle, i.e. a recursion with this denominator
// cannot grow without bound.
bool denominatorStable(const float *a, int count);

// True when every value is finite.
bool allFinite(const float *values, int count);

// The bound b for which a double d has |d| < b exactly when its single-precision
// rounding has |float(d)| < limit (limit >= 0, may be infinite; 0 or NaN give 0,
// which nothing is below). Lets a loop test the magnitude before rounding it.
double singleBelowBound(float limit);

// One second-order Butterworth low-pass section in the compact form used by the
// double-precision cascades: {b0, b1, b2, d1, d2} for
// y = b0*x + b1*x1 + b2*x2 + d1*y1 + d2*y2 (feedback terms already negated).
// t is the prewarped frequency tan(pi*fc/fs); section i of sectionCount.
using CompactSection = std::array<double, 5>;
CompactSection butterworthCompactSection(double t, int i, int sectionCount);

// State row {x, x1, x2, y1, y2} of a compact section.
using CompactState = std::array<double, 5>;

// One step of a compact section; x is the section input, the result its output.
// c points at {b0, b1, b2, d1, d2}, s at {x, x1, x2, y1, y2}.
inline double compactStep(const double *c, double *s, double x)
{
    const double y = c[0] * x + c[1] * s[1] + c[2] * s[2] + c[3] * s[3] + c[4] * s[4];
    s[4] = s[3];
    s[2] = s[1];
    s[1] = x;
    s[3] = y;
    s[0] = x;
    return y;
}

} // namespace FilterDesign
