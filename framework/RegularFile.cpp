/*
 * Tells regular files from folders, FIFOs, devices and sockets before they are opened. open() asks
 * specialKind() first and hands a special file to refuse(), which logs it; only then does it try
 * the real open, whose failure is reported to the caller but not logged here.
 */
#include "RegularFile.h"

#include "GlobalConsole.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// An empty result means a regular file, and callers test for just that.
QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QCoreApplication::translate("RegularFile", "a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("RegularFile", "a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("RegularFile", "a device");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("RegularFile", "a socket");
    return QCoreApplication::translate("RegularFile", "not a regular file");
}
#endif

void refuse(const QString &path, const QString &kind, QString *error)
{
    // The caller gets the reason without the path; the console entry has both.
    const QString reason = QStringLiteral("%1, not a regular file").arg(kind);
    GlobalConsole::writeItem(QStringLiteral("Not opened: %1 is %2").arg(path, reason), QStringLiteral("FILES"));
    if (error)
        *error = reason;
}

} // namespace

QString RegularFile::specialKind(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    // stat() follows links, so a link is judged by its target. When it fails, as for a missing
    // path, the result is empty and the open that follows gives the error.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return kindOf(st.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QCoreApplication::translate("RegularFile", "a folder") : QStringLiteral("a device or other special file");
#endif
}

bool RegularFile::open(QFile &file, QIODevice::OpenMode mode, QString *error)
{
    // Asking what the path is never blocks, unlike opening it; a file
    // swapped for a FIFO between the two would take a deliberate hand.
    const QString path = file.fileName();
    const QString kind = specialKind(path);
    if (!kind.isEmpty()) {
        refuse(path, kind, error);
        return false;
    }
    if (!file.open(mode)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
