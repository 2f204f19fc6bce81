#include "SettingsValueText.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <cmath>
#include <limits>

namespace SettingsValueText {

bool isPointOrSize(const QString &typeName)
{
    for (const char *name : {"QPointF", "QPoint", "QSize"}) {
        if (typeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

QVariant pointOrSize(const QString &typeName, double a, double b)
{
    if (typeName.compare(QLatin1String("QPointF"), Qt::CaseInsensitive) == 0)
        return QPointF(a, b);
    if (typeName.compare(QLatin1String("QPoint"), Qt::CaseInsensitive) == 0)
        return QPoint(truncateToInt(a), truncateToInt(b));
    if (typeName.compare(QLatin1String("QSize"), Qt::CaseInsensitive) == 0)
        return QSize(truncateToInt(a), truncateToInt(b));
    return QVariant();
}

} // namespace SettingsValueText
