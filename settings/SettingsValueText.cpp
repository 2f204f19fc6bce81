#include "SettingsValueText.h"

#include "StatisticsHelper.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

namespace SettingsValueText {

bool isPointOrSize(const QString &typeName)
{
    for (const char *name : {"QPointF", "QPoint", "QSize"}) {
        if (typeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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
