/*
 * Sends the program's identity to a configured address and turns the JSON reply into a record. The
 * timer and the direct background call share one guarded request method, whose reply comes back
 * through handleReply and acceptReply to be stored and announced. The blocking variant uses a
 * network manager of its own, so it neither obeys nor changes the guards, yet it stores its answer
 * in the same place.
 */
#include "VersionChecker.h"

#include "AppHelper.h"
#include "NClock.h"
#include "NTimer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <limits>

namespace {

QString g_baseUrl;
int g_transferTimeout = 30000;

// The spacing of requests is an interval: the system's date and time set
// back must not hold the next one back for as long.
qint64 nowInSeconds()
{
    return NClock::monotonicMs() / 1000;
}

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(g_transferTimeout);
    return request;
}

QByteArray bodyOf(QNetworkReply *reply)
{
    // A reply aborted by the time-out is closed and has nothing to read.
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

// Escapes the characters that separate parameters, so a value cannot end its own: "a&b" becomes
// "a%26b".
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Only an https address is offered to the user to open.
QString httpsLinkOrEmpty(const QString &text)
{
    // Strict parsing rejects a malformed address instead of repairing it, and the host test drops
    // forms such as "https:page".
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty())
        return text;
    return QString();
}

} // namespace

VersionChecker::VersionChecker()
{
    // Lets versionFound carry its record through queued connections.
    qRegisterMetaType<VersionInfo>("VersionInfo");
}

VersionChecker *VersionChecker::Instance()
{
    static VersionChecker *instance = new VersionChecker();
    return instance;
}

QString VersionChecker::baseUrl()
{
    return g_baseUrl;
}

void VersionChecker::setBaseUrl(const QString &url)
{
    g_baseUrl = url;
}

int VersionChecker::transferTimeout()
{
    return g_transferTimeout;
}

void VersionChecker::setTransferTimeout(int milliseconds)
{
    // Qt reads a transfer time-out of 0 as none at all, so the floor of 1 keeps a silent server
    // from holding a request open.
    g_transferTimeout = qMax(1, milliseconds);
}

void VersionChecker::StartChecking(bool enabled, int periodSeconds)
{
    VersionChecker *self = Instance();
    // Made once and kept, so a repeated call adds no second connection that would check twice per
    // tick.
    if (!self->m_timer) {
        self->m_timer = new NTimer();
        connect(self->m_timer, &QTimer::timeout, self, [self] { self->findNewVersionAsync(); },
                Qt::QueuedConnection);
    }
    if (!enabled)
        return;
    // Computed in 64 bits, then capped to the int the timer takes: 3 gives 5000 ms, while 3000000
    // would give 3000000000 and becomes 2147483647.
    const qint64 milliseconds = qint64(qMax(periodSeconds, 5)) * 1000;
    self->m_timer->start(int(qMin<qint64>(milliseconds, std::numeric_limits<int>::max())));
    self->findNewVersionAsync();
}

void VersionChecker::FindNewVersionAsync()
{
    Instance()->findNewVersionAsync();
}

void VersionChecker::findNewVersionAsync()
{
    findNewVersionAsync(QCoreApplication::applicationName(), AppHelper::appVersion(true),
                        QLocale::system().name());
}

void VersionChecker::findNewVersionAsync(const QString &app, const QString &version, const QString &locale)
{
    // A refused call is dropped, not queued.
    if (!m_ready || g_baseUrl.isEmpty())
        return;
    const qint64 now = nowInSeconds();
    // Zero stands for no request so far. Seconds are whole: after a request at 100, one at 104 is
    // refused and one at 105 goes out.
    if (m_lastRequest != 0 && now - m_lastRequest <= 4)
        return;
    m_lastRequest = now;
    m_ready = false;
    if (!m_manager) {
        m_manager = new QNetworkAccessManager();
        connect(m_manager, &QNetworkAccessManager::finished, this, &VersionChecker::handleReply,
                Qt::QueuedConnection);
    }
    m_manager->get(makeRequest(fetchUrl(app, version, locale)));
}

void VersionChecker::handleReply(QNetworkReply *reply)
{
    // The ready flag is raised last, so a slot called directly by versionFound still finds the
    // request pending and cannot start another.
    acceptReply(bodyOf(reply));
    reply->deleteLater();
    m_ready = true;
}

void VersionChecker::acceptReply(const QByteArray &body)
{
    VersionChecker *self = Instance();
    const VersionInfo info = parseVersionInfo(body);
    // Stored before the signal, so a slot that asks LastVersion gets this same answer. An empty
    // body arrives as the default record and replaces the previous answer too.
    self->m_last = info;
    emit self->versionFound(info);
}

VersionInfo VersionChecker::findNewVersion(const QString &app, const QString &version, const QString &locale)
{
    if (g_baseUrl.isEmpty())
        return VersionInfo();
    QEventLoop loop;
    QNetworkAccessManager manager;
    connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QNetworkReply *reply = manager.get(makeRequest(fetchUrl(app, version, locale)));
    // A reply that has already finished may send no further signal to end the loop.
    if (!reply->isFinished())
        loop.exec();
    const VersionInfo info = parseVersionInfo(bodyOf(reply));
    reply->deleteLater();
    Instance()->m_last = info;
    return info;
}

VersionInfo VersionChecker::findNewVersion(const QString &locale)
{
    return findNewVersion(QCoreApplication::applicationName(), AppHelper::appVersion(true), locale);
}

VersionInfo VersionChecker::LastVersion()
{
    return Instance()->m_last;
}

bool VersionChecker::isReady()
{
    return Instance()->m_ready;
}

const QTimer *VersionChecker::checkTimer()
{
    return Instance()->m_timer;
}

QUrl VersionChecker::fetchUrl(const QString &app, const QString &version, const QString &locale)
{
    const QString address = g_baseUrl + QStringLiteral("?app=") + encoded(app)
                            + QStringLiteral("&version=") + encoded(version)
                            + QStringLiteral("&locale=") + encoded(locale)
                            + QStringLiteral("&platform=") + encoded(AppHelper::OS())
                            + QStringLiteral("&os=") + encoded(AppHelper::OSName())
                            + QStringLiteral("&osversion=") + encoded(AppHelper::OSVersion());
    return QUrl(address, QUrl::TolerantMode);
}

VersionInfo VersionChecker::parseVersionInfo(const QByteArray &body)
{
    // A body that is not a JSON object gives an empty object, so each lookup below fails its type
    // test and the defaults stay. A "valid" sent as the string "true" likewise leaves the flag
    // false.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    VersionInfo info;
    const auto text = [&object](const char *key, QString &field) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            field = value.toString();
    };
    const auto flag = [&object](const char *key, bool &field) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isBool())
            field = value.toBool();
    };
    text("version", info.version);
    text("link", info.link);
    text("changelog", info.changelog);
    text("info", info.info);
    text("date", info.date);
    flag("critical", info.critical);
    flag("valid", info.valid);
    info.link = httpsLinkOrEmpty(info.link);
    return info;
}
