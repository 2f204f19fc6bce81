/*
 * Turns loosely typed input, such as a number or a text, into values a property can hold, and
 * converts texts to and from stored bytes. The functions share no state, so they may be called in
 * any order. The two fit functions change the variant in place and may return true while leaving
 * it alone: true means the value can be passed on, not that it was converted. The last two
 * functions mirror each other in how they treat half a surrogate pair and leave all other text to
 * ordinary UTF-8 conversion.
 */
#include "SettingsValueText.h"

#include "StatisticsHelper.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QStringDecoder>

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
    // Clamping comes before the cast, because casting a double outside T's range is undefined. The
    // limits of types up to 32 bits are exact as doubles. For an unsigned char, 300.7 is truncated
    // to 300 and clamped to 255.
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
    // A variant not yet of the point or size type is passed on unchecked, since there are no
    // coordinates to judge yet.
    const int id = type.id();
    if (id == QMetaType::QPointF) {
        if (value.metaType().id() != QMetaType::QPointF)
            return true;
        const QPointF point = value.toPointF();
        return std::isfinite(point.x()) && std::isfinite(point.y());
    }
    if (id == QMetaType::QSize) {
        if (value.metaType().id() != QMetaType::QSize)
            return true;
        const QSize size = value.toSize();
        return size.width() >= 0 && size.height() >= 0;
    }
    // The 64-bit types are left out: a double cannot hold each of their values, so clamping
    // through one could change a valid number.
    const bool narrowInteger = id == QMetaType::Char || id == QMetaType::SChar
        || id == QMetaType::UChar || id == QMetaType::Short || id == QMetaType::UShort
        || id == QMetaType::Int || id == QMetaType::UInt;
    double number = 0.0;
    if (!narrowInteger || !numberOf(value, number))
        return true;
    // A NaN compares false with both limits and would pass through the clamp into the cast; an
    // infinity simply ends at a limit.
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

bool fitToEnumeration(const QMetaEnum &enumeration, QVariant &value)
{
    if (!enumeration.isValid())
        return true;
    const int id = value.metaType().id();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QByteArray text = value.toByteArray().trimmed();
        bool named = false;
        // Keys are tried before numbers. A text such as "2" names no key and falls through to the
        // numeric check below.
        const int keyed = enumeration.isFlag() ? enumeration.keysToValue(text.constData(), &named)
                                               : enumeration.keyToValue(text.constData(), &named);
        if (named) {
            value = keyed;
            return true;
        }
    }
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    // The range is checked before narrowing; otherwise 4294967297 could wrap to 1 and pass as a
    // named value.
    if (!isNumber || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    const int candidate = int(number);
    if (enumeration.isFlag()) {
        // Every bit set must belong to some flag.
        const QByteArray keys = enumeration.valueToKeys(candidate);
        bool named = false;
        // With only the flags 1 and 2 defined, 5 turns into the key of 1 and back into 1, so it is
        // refused. Zero, no flag set, is accepted even without a key.
        if (enumeration.keysToValue(keys.constData(), &named) != candidate || !named)
            return candidate == 0;
    } else if (!enumeration.valueToKey(candidate)) {
        return false;
    }
    value = candidate;
    return true;
}

QString utf8Text(QByteArrayView bytes)
{
    // Stateless treats the bytes as complete, so a sequence cut off at the end becomes U+FFFD
    // instead of being held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray storedBytes(QStringView text)
{
    QByteArray bytes;
    // Three bytes for each code unit is the most UTF-8 needs: a surrogate pair takes four bytes
    // for its two units.
    bytes.reserve(text.size() * 3);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c))
            continue;
        // The run before the lone surrogate is encoded normally, the surrogate itself by hand:
        // D83D becomes ED A0 BD.
        bytes += text.sliced(from, i - from).toUtf8();
        bytes += char(0xE0 | (c >> 12));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
        from = i + 1;
    }
    bytes += text.sliced(from).toUtf8();
    return bytes;
}

QString storedText(QByteArrayView bytes)
{
    QString text;
    qsizetype from = 0;
    // An ordinary character starting with ED has a second byte of 80 to 9F, so it never matches
    // this pattern.
    for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
        // ED A0..BF 80..BF: a code unit of a pair, alone.
        if (uchar(bytes.at(i)) != 0xED || (uchar(bytes.at(i + 1)) & 0xE0) != 0xA0
            || (uchar(bytes.at(i + 2)) & 0xC0) != 0x80)
            continue;
        text += utf8Text(bytes.sliced(from, i - from));
        // ED A0 BD gives D000 | 0800 | 003D, which is D83D again.
        text += QChar(char16_t(0xD000 | ((uchar(bytes.at(i + 1)) & 0x3F) << 6) | (uchar(bytes.at(i + 2)) & 0x3F)));
        i += 2;
        from = i + 1;
    }
    text += utf8Text(bytes.sliced(from));
    return text;
}

} // namespace SettingsValueText
