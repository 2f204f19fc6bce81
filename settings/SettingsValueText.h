#pragma once

#include <QByteArrayView>
#include <QMetaEnum>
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

// Prepares a value for a property of the given type, where the library's own
// conversion would do harm: a number for an integer type narrower than 64
// bits is clamped to that type's range ("300" gives 255 for an unsigned
// char, not 44), a NaN for such a type is refused, and so are a size with a
// negative side and a point with a coordinate that is not finite. False when the value is refused; any other value is left
// to the library.
bool fitToPropertyType(QMetaType type, QVariant &value);

// Prepares a value for an enumeration property: a key (or, for flags, keys
// joined by "|") or a number that names a value of the enumeration becomes
// that value. False for anything else: a number naming no value would be
// stored in a variable that cannot hold it.
bool fitToEnumeration(const QMetaEnum &enumeration, QVariant &value);

// UTF-8 as a settings file's text: U+FFFD for every byte that is not part
// of a character, and a leading U+FEFF kept (QString::fromUtf8 drops it, and
// with it a zero-width space a user pasted at a text's start).
QString utf8Text(QByteArrayView bytes);

// The bytes of a text stored in base64 (encoding="base64"), and the text
// they hold: UTF-8, in which a code unit of a pair standing alone (UTF-8
// has no form for it) is written as a character of its own would be, so
// that a text pasted with half a pair comes back as it was. Bytes that are
// not UTF-8 read as utf8Text reads them.
QByteArray storedBytes(QStringView text);
QString storedText(QByteArrayView bytes);

} // namespace SettingsValueText
