#include "UncleanExitCheck.h"

#include "AppHelper.h"
#include "FilesInUse.h"
#include "GlobalConsole.h"
#include "RegularFile.h"
#include "UserNotices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// More than a marker ever names; a larger file is none of the program's.
constexpr qint64 kMarkerLimit = 1 << 20;

const QByteArray kRecordingKey = QByteArrayLiteral("recording");

// The path as the file system has it, for telling two names of one file.
QString samePlace(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

UncleanExitCheck::UncleanExitCheck(const QString &dataFolder) : m_marker(markerPath(dataFolder))
{
    const QFileInfo found(m_marker);
    m_previousRunUnclean = found.exists() || found.isSymLink();
    // What the last run was recording, read before the marker is written
    // anew; never through a link, which is none of the program's.
    if (m_previousRunUnclean && !found.isSymLink() && found.isFile() && found.size() <= kMarkerLimit) {
        QFile previous(m_marker);
        if (RegularFile::open(previous, QIODevice::ReadOnly))
            m_previousRecording = recordingIn(previous.read(kMarkerLimit));
    }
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
        marker.write(markerContent(QCoreApplication::applicationPid(), {}));
        marker.close();
        FilesInUse::setObserver([this](FilesInUse::Use use) {
            if (use == FilesInUse::Use::Recording)
                noteRecording();
        });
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
    if (!m_written)
        return;
    FilesInUse::setObserver({});
    QFile::remove(m_marker);
}

QByteArray UncleanExitCheck::markerContent(qint64 pid, const QStringList &recording)
{
    QByteArray content = QByteArray::number(pid) + '\n';
    for (const QString &path : recording)
        content += kRecordingKey + '\t' + QUrl::toPercentEncoding(path, QByteArrayLiteral("/")) + '\n';
    return content;
}

QStringList UncleanExitCheck::recordingIn(const QByteArray &content)
{
    QStringList paths;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0 || line.left(tab) != kRecordingKey)
            continue;
        const QString path = QUrl::fromPercentEncoding(line.mid(tab + 1));
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void UncleanExitCheck::noteRecording()
{
    const QMutexLocker locker(&m_writing);
    const QByteArray content = markerContent(QCoreApplication::applicationPid(),
                                             FilesInUse::held(FilesInUse::Use::Recording));
    QString reason = RegularFile::specialKind(m_marker);
    if (!reason.isEmpty())
        reason = QStringLiteral("%1, not a regular file").arg(reason);
#ifdef Q_OS_UNIX
    if (reason.isEmpty()) {
        // Written over from its start, then cut to its length: a kill in
        // between leaves a marker that still says the program ran.
        const int fd = ::open(QFile::encodeName(m_marker).constData(),
                              O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            if (::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size()
                || ::ftruncate(fd, content.size()) != 0)
                reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
        }
    }
#else
    if (reason.isEmpty()) {
        QFile marker(m_marker);
        if (RegularFile::open(marker, QIODevice::ReadWrite, &reason)
            && (marker.write(content) != content.size() || !marker.resize(content.size())))
            reason = marker.errorString();
    }
#endif
    if (reason.isEmpty() || m_toldUnwritable)
        return;
    m_toldUnwritable = true;
    GlobalConsole::writeItem(QStringLiteral("The marker %1 cannot be written (%2): a crash of this run cannot tell "
                                            "which records it was writing")
                                 .arg(QDir::toNativeSeparators(m_marker), reason),
                             QStringLiteral("FILES"));
    UserNotices::instance()->add(QCoreApplication::translate("UncleanExitCheck",
                                                             "The file %1 cannot be written (%2). Should the "
                                                             "program end unexpectedly while it records, the next "
                                                             "start cannot name the records it was writing.")
                                     .arg(QDir::toNativeSeparators(m_marker), reason));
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
    // Only what the last run was writing can be its doing; any other file
    // the repair cannot read was never a record the program wrote.
    QStringList written;
    for (const QString &path : std::as_const(m_previousRecording))
        written << samePlace(path);
    QList<EdfRecordRepair::Result> unrepaired;
    for (const EdfRecordRepair::Result &result : EdfRecordRepair::repairRecordsInFolder(recordsFolder)) {
        if (result.outcome == EdfRecordRepair::Outcome::Failed && written.contains(samePlace(result.path)))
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
