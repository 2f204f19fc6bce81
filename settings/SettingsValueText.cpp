#include "SettingsValueText.h"

#include "StatisticsHelper.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <algorithm>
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

namespace {

template <typename T>
QVariant clampedTo(double value)
{
    const double lower = double(std::numeric_limits<T>::lowest());
    const double upper = double(std::numeric_limits<T>::max());
    return QVariant::fromValue(T(std::clamp(std::trunc(value), lower, upper)));
}

// The value as a number when it is one, or a text holding a whole number.
// Other texts are left to the library, which refuses them for an integer.
bool numberOf(const QVariant &value, double &number)
{
    bool ok = false;
    const int id = value.metaType().id();
    if (id == QMetaType::QString || id == QMetaType::QByteArray)
        number = double(value.toLongLong(&ok));
    else
        number = value.toDouble(&ok);
    return ok;
}

} // namespace

bool fitToPropertyType(QMetaType type, QVariant &value)
{
    const int id = type.id();
    if (id == QMetaType::QSize) {
        if (value.metaType().id() != QMetaType::QSize)
            return true;
        const QSize size = value.toSize();
        return size.width() >= 0 && size.height() >= 0;
    }
    const bool narrowInteger = id == QMetaType::Char || id == QMetaType::SChar
        || id == QMetaType::UChar || id == QMetaType::Short || id == QMetaType::UShort
        || id == QMetaType::Int || id == QMetaType::UInt;
    double number = 0.0;
    if (!narrowInteger || !numberOf(value, number))
        return true;
    if (std::isnan(number))
        return false;
    switch (id) {
    case QMetaType::Char: value = clampedTo<char>(number); break;
    case QMetaType::SChar: value = clampedTo<signed char>(number); break;
    case QMetaType::UChar: value = clampedTo<uchar>(number); break;
    case QMetaType::Short: value = clampedTo<short>(number); break;
    case QMetaType::UShort: value = clampedTo<ushort>(number); break;
    case QMetaType::Int: value = clampedTo<int>(number); break;
    default: value = clampedTo<uint>(number); break;
    }
    return true;
}

} // namespace SettingsValueText
