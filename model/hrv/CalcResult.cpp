#include "CalcResult.h"

#include <cmath>

QString CalcResult::valueText(int precision) const
{
    constexpr double intRange = 2147483648.0; // 2^31
    const double v = value;
    if (!std::isfinite(v) || v < 0 || std::abs(v) >= intRange)
        return QStringLiteral("-");
    if (isInteger)
        return QString::number(std::llround(v));
    if (v > 1000)
        return QString::number(qint64(std::floor(v)));
    return QString::number(v, 'f', precision);
}
