/*
 * Decides whether an indicator value can be shown and makes the text of its table cell.
 */
#include "CalcResult.h"

#include <cmath>

bool CalcResult::isDefined(double value)
{
    constexpr double intRange = 2147483648.0; // 2^31
    return std::isfinite(value) && value >= 0 && value < intRange;
}

QString CalcResult::valueText(int precision) const
{
    const double v = value;
    if (!isDefined(v))
        return undefinedText();
    if (isInteger)
        return QString::number(std::llround(v));
    // 1234.9 gives 1234; exactly 1000 keeps its decimals.
    if (v > 1000)
        return QString::number(qint64(std::floor(v)));
    return QString::number(v, 'f', precision);
}
