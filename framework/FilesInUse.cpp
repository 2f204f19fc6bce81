#include "FilesInUse.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QHash>

namespace {

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

// Held path -> its place with every link resolved (as held).
QHash<QString, QString> &held()
{
    static QHash<QString, QString> paths;
    return paths;
}

QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there (yet): its folder may still be reached through a link.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

void FilesInUse::hold(const QStringList &paths)
{
    const QMutexLocker locker(&lock());
    for (const QString &path : paths)
        held().insert(path, resolved(path));
}

void FilesInUse::release(const QStringList &paths)
{
    const QMutexLocker locker(&lock());
    for (const QString &path : paths)
        held().remove(path);
}

QString FilesInUse::heldAt(const QString &path)
{
    // Asked for every record of a listing, mostly while nothing records:
    // the links of the path are followed only when there is a file to meet.
    {
        const QMutexLocker locker(&lock());
        if (held().isEmpty())
            return QString();
    }
    const QString place = resolved(path);
    const QString inside = place + QLatin1Char('/');
    const QMutexLocker locker(&lock());
    for (auto it = held().cbegin(); it != held().cend(); ++it) {
        if (it.value() == place || it.value().startsWith(inside))
            return it.key();
    }
    return QString();
}
