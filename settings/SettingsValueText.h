#pragma once

#include <QString>
#include <QVariant>

// Conversions shared by the metadata record and the settings file reader.
namespace SettingsValueText {

// Whether the type name (compared ignoring case) is "QPointF", "QPoint" or "QSize".
bool isPointOrSize(const QString &typeName);

// A QPointF, QPoint or QSize variant of the two numbers; the integer forms
// truncate toward zero and saturate at the int range (NaN gives 0).
// An invalid variant for any other type name.
QVariant pointOrSize(const QString &typeName, double a, double b);

} // namespace SettingsValueText
