#pragma once

#include "VersionInfo.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>


class NTimer;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Asks the update server whether a newer version of the program exists and
// publishes the answer through `versionFound`. The request names the program,
// its version, the system locale and the operating system; the server alone
// decides whether the answer is valid.
//
// The server's address is a setting (setBaseUrl); while it is empty, and it
// is empty until set, nothing is asked. At most one background request is
// pending at a time, two requests are at least five whole seconds apart by
// NClock's monotonic clock, and every request gives up when no bytes move for
// transferTimeout() milliseconds.
//
// One process-wide instance, created on first use; GUI thread only.
class VersionChecker : public QObject
{
    Q_OBJECT
public:
    static VersionChecker *Instance();

    // The endpoint, for example "https://<update server>/repo/version.php".
    static QString baseUrl();
    static void setBaseUrl(const QString &url);
    // In milliseconds; 30000 unless changed, values below 1 count as 1.
    static int transferTimeout();
    static void setTransferTimeout(int milliseconds);
    // Starts (or restarts) the periodic check with a period of periodSeconds,
    // at least 5 s, and checks at once. With `enabled` false it only makes
    // sure the timer exists and leaves a running one as it is.
    static void StartChecking(bool enabled, int periodSeconds);
    // One background check with the program's name, appVersion(true) and the
    // system locale's name.
    static void FindNewVersionAsync();
    // A check that blocks in a nested event loop and returns the answer (also
    // kept as the last answer); emits nothing. The default record when no
    // address is set.
    static VersionInfo findNewVersion(const QString &app, const QString &version, const QString &locale);
    static VersionInfo findNewVersion(const QString &locale);
    // The most recent answer; the default record before the first.
    static VersionInfo LastVersion();
    // False while a background request is pending.
    static bool isReady();
    // The periodic timer; null before the first StartChecking.
    static const QTimer *checkTimer();

signals:
    void versionFound(VersionInfo info);

protected:
    VersionChecker();

    void findNewVersionAsync();
    void findNewVersionAsync(const QString &app, const QString &version, const QString &locale);
    // baseUrl() + "?app=...&version=...&locale=...&platform=...&os=...&osversion=...",
    // every value percent-encoded.
    static QUrl fetchUrl(const QString &app, const QString &version, const QString &locale);
    // The record of one reply body; the default record for anything but a
    // JSON object. Keys of the wrong type keep their defaults, and a link that
    // is not an https address is dropped.
    static VersionInfo parseVersionInfo(const QByteArray &body);
    // Takes one reply body as the answer of a background check: parsed,
    // kept as the last answer and announced through versionFound. The
    // network reply handler ends here; tests hand bodies in directly.
    static void acceptReply(const QByteArray &body);

private:
    void handleReply(QNetworkReply *reply);

    NTimer *m_timer = nullptr;
    VersionInfo m_last;
    qint64 m_lastRequest = 0;
    QNetworkAccessManager *m_manager = nullptr;
    bool m_ready = true;
};
