/*
 * Gathers values as text in one member and hashes that text. The text keeps growing over calls
 * until reset() empties it, so the digest depends on the order of the values as well as on the
 * values themselves.
 */
#include "CryptographicHelper.h"

#include "VXSettings.h"

namespace {

QString digest(QCryptographicHash::Algorithm algorithm, const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

} // namespace

CryptographicHelper::CryptographicHelper(QObject *parent)
    : QObject(parent)
{
}

CryptographicHelper &CryptographicHelper::append(const QString &text)
{
    // The separator keeps neighbours apart: 1 then 23 gives "1;23;", while 12 then 3 gives
    // "12;3;".
    internal += text;
    internal += QLatin1Char(';');
    return *this;
}

CryptographicHelper &CryptographicHelper::operator<<(int value)
{
    return append(QString::number(value));
}

CryptographicHelper &CryptographicHelper::operator<<(float value)
{
    return *this << double(value);
}

CryptographicHelper &CryptographicHelper::operator<<(double value)
{
    // Large and small magnitudes switch to an exponent: 1234567.0 is appended as "1.23457e+06;".
    return append(QString::number(value, 'g', 6));
}

CryptographicHelper &CryptographicHelper::operator<<(QString value)
{
    return append(value);
}

CryptographicHelper &CryptographicHelper::operator<<(QByteArray value)
{
    return append(QString::fromUtf8(value));
}

CryptographicHelper &CryptographicHelper::operator<<(QList<int> values)
{
    for (int value : std::as_const(values))
        *this << value;
    return *this;
}

CryptographicHelper &CryptographicHelper::operator<<(VXSettings *settings)
{
    if (!settings)
        return *this;
    return append(settings->saveToJsonString(QJsonDocument::Compact));
}

QString CryptographicHelper::encrypt(QCryptographicHash::Algorithm algorithm, QString text)
{
    // A text passed in is hashed as it stands, without the ";" that accumulated values carry.
    return digest(algorithm, (text.isEmpty() ? internal : text).toUtf8());
}

QString CryptographicHelper::encryptLatin(QCryptographicHash::Algorithm algorithm)
{
    return digest(algorithm, internal.toLatin1());
}

QString CryptographicHelper::getInternalString() const
{
    return internal;
}

void CryptographicHelper::reset()
{
    internal.clear();
}
