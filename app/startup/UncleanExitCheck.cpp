#include "UncleanExitCheck.h"

#include "AppHelper.h"
#include "GlobalConsole.h"
#include "RegularFile.h"
#include "UserNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#endif

UncleanExitCheck::UncleanExitCheck(const QString &dataFolder) : m_marker(markerPath(dataFolder))
{
    const QFileInfo found(m_marker);
    m_previousRunUnclean = found.exists() || found.isSymLink();
    QString reason;
    // A link in the marker's place is none of this program's: written
    // through, it would make or cut the file it points to, and leave it. One
    // to a regular file or to nothing is replaced by the marker; where it
    // cannot be removed (a folder the user may not write) the marker is not
    // written at all.
    if (found.isSymLink() && RegularFile::specialKind(m_marker).isEmpty()) {
        QFile link(m_marker);
        if (!link.remove())
            reason = link.errorString();
    }
    // Something else in the marker's place (a FIFO would hold the start in
    // open() for ever) is left alone and never removed. It says nothing about
    // the last run, so the records are checked as after a crash: the check
    // changes only records a killed writer left.
    QFile marker(m_marker);
    if (reason.isEmpty() && openMarker(marker, &reason)) {
        m_written = true;
        marker.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        return;
    }
    GlobalConsole::writeItem(QStringLiteral("The marker %1 cannot be used (%2): a crash of this run is not "
                                            "noticed at the next start")
                                 .arg(QDir::toNativeSeparators(m_marker), reason),
                             QStringLiteral("FILES"));
    UserNotices::instance()->add(markerText(m_marker, reason));
}

bool UncleanExitCheck::openMarker(QFile &marker, QString *reason)
{
#ifdef Q_OS_UNIX
    // Asked first, as every settings file is: a FIFO is never opened.
    const QString kind = RegularFile::specialKind(marker.fileName());
    if (!kind.isEmpty()) {
        *reason = QStringLiteral("%1, not a regular file").arg(kind);
        return false;
    }
    if (beforeOpen)
        beforeOpen(marker.fileName());
    // Never through a link, also one made after the removal above.
    const int fd = ::open(QFile::encodeName(marker.fileName()).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!marker.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = marker.errorString();
        return false;
    }
    return true;
#else
    return RegularFile::open(marker, QIODevice::WriteOnly | QIODevice::Truncate, reason);
#endif
}

QString UncleanExitCheck::markerText(const QString &marker, const QString &reason)
{
    return QCoreApplication::translate("UncleanExitCheck",
                                       "The file %1 cannot be written (%2). Should the program end unexpectedly "
                                       "during this run, its records are not checked and repaired at the next "
                                       "start.")
        .arg(QDir::toNativeSeparators(marker), reason);
}

UncleanExitCheck::~UncleanExitCheck()
{
    if (m_written)
        QFile::remove(m_marker);
}

QString UncleanExitCheck::markerPath(const QString &dataFolder)
{
    QString folder = QDir::fromNativeSeparators(dataFolder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral(".running");
}

QList<EdfRecordRepair::Result> UncleanExitCheck::repairRecords(const QString &recordsFolder) const
{
    if (!m_previousRunUnclean)
        return {};
    QList<EdfRecordRepair::Result> unrepaired;
    for (const EdfRecordRepair::Result &result : EdfRecordRepair::repairRecordsInFolder(recordsFolder)) {
        if (result.outcome == EdfRecordRepair::Outcome::Failed)
            unrepaired.append(result);
    }
    if (unrepaired.isEmpty())
        return unrepaired;
    QString text = QCoreApplication::translate("UncleanExitCheck",
                                               "The program did not close normally last time. These records "
                                               "could not be repaired and may not open:");
    for (const EdfRecordRepair::Result &result : std::as_const(unrepaired))
        text += QStringLiteral("\n\n") + QDir::toNativeSeparators(result.path) + QStringLiteral(": ") + result.reason;
    // Told once the window is up; the records stay listed as they are. The
    // box waits for nothing: a modal one would keep the user's close of the
    // main window from it until it is answered.
    QTimer::singleShot(0, QCoreApplication::instance(), [text] { AppHelper::warningAside(text); });
    return unrepaired;
}
