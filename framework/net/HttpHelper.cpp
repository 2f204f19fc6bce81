/*
 * Performs HTTP requests that look synchronous to the caller. get() and post() build a request
 * with the shared time-out, start it on a manager of their own and leave the waiting to finish(),
 * which runs a nested event loop and returns the body. Failures are written to the debug output
 * and not reported through the return value. Download progress of get() is announced through the
 * shared Instance(), and the JSON variants just parse the returned body.
 */
#include "HttpHelper.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QUrl>

namespace {

// In milliseconds; read when a request is built, so a change does not affect requests already
// under way.
int g_transferTimeout = 30000;

QNetworkRequest makeRequest(const QString &url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setTransferTimeout(g_transferTimeout);
    return request;
}

// Waits for the reply in a nested event loop and hands back its whole body.
QByteArray finish(QNetworkReply *reply)
{
    // Other events of this thread are handled while the loop runs, so the caller's objects may be
    // called again before the request returns.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal is past and the loop would wait for a quit
    // that does not come.
    if (!reply->isFinished())
        loop.exec();
    // An aborted reply (time-out) is closed and has nothing to read.
    QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // An HTTP error status such as 404 is logged here too, yet the body the server sent with it is
    // still returned.
    if (reply->error() != QNetworkReply::NoError)
        qDebug() << "HttpHelper:" << reply->url().toString() << reply->errorString();
    reply->deleteLater();
    return body;
}

} // namespace

HttpHelper *HttpHelper::Instance()
{
    static HttpHelper *instance = new HttpHelper();
    return instance;
}

int HttpHelper::transferTimeout()
{
    return g_transferTimeout;
}

void HttpHelper::setTransferTimeout(int milliseconds)
{
    // At least 1, because Qt takes a time-out of 0 as none at all.
    g_transferTimeout = qMax(1, milliseconds);
}

void HttpHelper::emitProgress(const QString &url, qint64 received, qint64 total)
{
    emit progress(url, received, total);
}

QByteArray HttpHelper::get(const QString &url, QString *sslErrors)
{
    // Must live until finish() returns, since the manager owns its replies and destroys them with
    // itself.
    QNetworkAccessManager manager;
    QObject::connect(&manager, &QNetworkAccessManager::sslErrors, &manager,
                     [sslErrors](QNetworkReply *, const QList<QSslError> &errors) {
                         // The errors are noted but not ignored, so Qt lets the request fail.
                         // Several texts are appended to the caller's string without a separator.
                         for (const QSslError &error : errors) {
                             if (sslErrors)
                                 sslErrors->append(error.errorString());
                             qDebug() << "HttpHelper: SSL error:" << error;
                         }
                     });
    QNetworkReply *reply = manager.get(makeRequest(url));
    // The address is captured by value, so that listeners can tell parallel downloads apart. Qt
    // reports a total of -1 when the size is not known.
    QObject::connect(reply, &QNetworkReply::downloadProgress, Instance(),
                     [url](qint64 received, qint64 total) { Instance()->emitProgress(url, received, total); });
    return finish(reply);
}

QJsonDocument HttpHelper::getJson(const QString &url)
{
    // An empty body or one that is not valid JSON gives a null document, so a failed request and a
    // malformed answer look the same.
    return QJsonDocument::fromJson(get(url, nullptr));
}

QByteArray HttpHelper::post(const QString &url, const QMap<QString, QVariant> &fields)
{
    // Encoded by hand rather than through QUrlQuery, which leaves "+" as it
    // is: a form decoder would read it as a blank.
    QByteArray body;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        // The fields go out in key order: "a b" with "1+1" and "c" with "x" become
        // a%20b=1%2B1&c=x.
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value().toString());
    }
    QNetworkAccessManager manager;
    QNetworkRequest request = makeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, body);
    if (!reply) {
        qDebug() << "There was no reply available";
        return QByteArray();
    }
    return finish(reply);
}

QJsonDocument HttpHelper::postJson(const QString &url, const QMap<QString, QVariant> &fields)
{
    return QJsonDocument::fromJson(post(url, fields));
}

// For "p?a=1&b&=2&a=3" the result holds a with "3" and b with an empty value: a later duplicate
// replaces the earlier one, and a pair without a name is skipped.
QMap<QString, QString> HttpHelper::parseUrl(const QString &url)
{
    QMap<QString, QString> result;
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    if (question < 0)
        return result;
    const QStringList pairs = url.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // Split at the first equals sign, so "k=x=y" gives k the value "x=y". Splitting comes
        // before decoding, so an encoded %26 or %3D stays part of its name or value.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString rawName = equals < 0 ? pair : pair.left(equals);
        const QString name = QUrl::fromPercentEncoding(rawName.trimmed().toUtf8());
        if (name.isEmpty())
            continue;
        const QString value = equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
        result.insert(name, value);
    }
    return result;
}
