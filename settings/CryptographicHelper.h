#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QObject>
#include <QString>

class VXSettings;

// A fingerprint of a sequence of values: each value is appended to an
// internal text followed by ";", and a one-way digest of that text is
// returned as lower-case hexadecimal. Nothing is enciphered, whatever the
// names of the two result operations say. Two settings objects holding the
// same values give the same text, since compact JSON orders members by name.
class CryptographicHelper : public QObject
{
    Q_OBJECT
public:
    explicit CryptographicHelper(QObject *parent = nullptr);

    CryptographicHelper &operator<<(int value);
    // Both with 6 significant digits, so 0.1f and 0.1 append the same text.
    CryptographicHelper &operator<<(float value);
    CryptographicHelper &operator<<(double value);
    CryptographicHelper &operator<<(QString value);
    // The bytes read as UTF-8.
    CryptographicHelper &operator<<(QByteArray value);
    // Each element followed by ";"; an empty list appends nothing.
    CryptographicHelper &operator<<(QList<int> values);
    // The object's compact JSON text; a null pointer appends nothing.
    CryptographicHelper &operator<<(VXSettings *settings);

    // The digest of the UTF-8 bytes of text, or of the accumulated text when
    // text is empty. Leaves the accumulated text as it is.
    QString encrypt(QCryptographicHash::Algorithm algorithm, QString text = QString());
    // The digest of the accumulated text's Latin-1 bytes; characters outside
    // Latin-1 become "?" first.
    QString encryptLatin(QCryptographicHash::Algorithm algorithm);

    QString getInternalString() const;
    void reset();

private:
    CryptographicHelper &append(const QString &text);

    QString internal;
};
