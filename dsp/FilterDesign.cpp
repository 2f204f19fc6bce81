#include "FilterDesign.h"

#include <cmath>
#include <vector>

namespace FilterDesign {

bool frequencyUsable(double f, double fs)
{
    return fs > 0.0 && f > 0.0 && f < fs / 2.0 && std::isfinite(fs);
}

int atLeastFirstOrder(int order)
{
    return order < 1 ? 1 : order;
}

bool denominatorStable(const float *a, int count)
{
    if (count < 1 || !(a[0] != 0.0f) || !allFinite(a, count))
        return false;
    // Step-down (Schur-Cohn) recursion: all reflection coefficients below 1 in
    // magnitude exactly when all roots lie inside the unit circle.
    std::vector<double> p(a, a + count);
    for (double &v : p)
        v /= double(a[0]);
    for (int m = count - 1; m >= 1; --m) {
        const double k = p[m];
        if (!(std::fabs(k) < 1.0))
            return false;
        const double scale = 1.0 - k * k;
        std::vector<double> q(m);
        for (int i = 0; i < m; ++i)
            q[i] = (p[i] - k * p[m - i]) / scale;
        p.swap(q);
    }
    return true;
}

bool allFinite(const float *values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

double singleBelowBound(float limit)
{
    if (!(limit > 0.0f))
        return 0.0;
    // Doubles round to limit from halfway between it and the next float below
    // on; infinity takes over from halfway above FLT_MAX (2^128 as a double).
    // The sum of two neighbouring floats is exact in double.
    const double upper = std::isinf(limit) ? std::ldexp(1.0, 128) : double(limit);
    const double halfway = (double(std::nextafter(limit, 0.0f)) + upper) / 2.0;
    // Exactly halfway, the tie goes to the neighbour with an even last bit;
    // FLT_MAX ends in an odd one, so there the tie already overflows.
    if (std::isinf(limit))
        return halfway;
    return float(halfway) >= limit ? halfway : std::nextafter(halfway, HUGE_VAL);
}

CompactSection butterworthCompactSection(double t, int i, int sectionCount)
{
    const double t2 = t * t;
    const double r = std::sin((2 * i + 1) * M_PI / (4.0 * sectionCount));
    const double s = t2 + 2.0 * t * r + 1.0;
    CompactSection c{t2, 2.0 * t2, t2, 2.0 * (1.0 - t2), -(t2 - 2.0 * t * r + 1.0)};
    if (s != 0.0)
        for (double &v : c)
            v /= s;
    return c;
}

} // namespace FilterDesign
