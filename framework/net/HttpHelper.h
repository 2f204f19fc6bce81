#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// Simple web requests for code that can afford to wait: a GET and a form
// POST that block their caller in a nested event loop (so timers, input and
// other events of the thread are processed meanwhile), their JSON variants,
// and a parser of the query part of an address.
//
// Every request gives up when no bytes move for transferTimeout()
// milliseconds; a failed request (unreachable host, SSL error, time-out)
// gives an empty body and, for the JSON variants, a null document. An error
// status with a body gives that body.
//
// Instance() exists only to send `progress`; all requests are static.
class HttpHelper : public QObject
{
    Q_OBJECT
public:
    static HttpHelper *Instance();

    // The transfer time-out of every request, in milliseconds (30000 unless
    // changed; values below 1 count as 1).
    static int transferTimeout();
    static void setTransferTimeout(int milliseconds);

    // The reply body of a GET, empty on failure. Every SSL error's text is
    // appended to *sslErrors (one after the other, no separator) when the
    // pointer is not null; SSL errors are never ignored.
    static QByteArray get(const QString &url, QString *sslErrors = nullptr);
    static QJsonDocument getJson(const QString &url);

    // A POST of the fields as an "application/x-www-form-urlencoded" body:
    // name=value pairs in key order, every value via QVariant::toString(),
    // names and values fully percent-encoded. The reply body, empty on failure.
    static QByteArray post(const QString &url, const QMap<QString, QVariant> &fields);
    static QJsonDocument postJson(const QString &url, const QMap<QString, QVariant> &fields);

    // The names and values of the query (the text after the first "?"):
    // pairs split at "&", empty pairs and empty names skipped, the name
    // trimmed, both percent-decoded as UTF-8, "+" kept as a plus sign, a pair
    // without "=" has an empty value, and a later pair wins over an earlier
    // one of the same name.
    static QMap<QString, QString> parseUrl(const QString &url);

signals:
    void progress(QString url, qlonglong bytesReceived, qlonglong bytesTotal);

protected:
    void emitProgress(const QString &url, qint64 received, qint64 total);

private:
    HttpHelper() = default;
};
