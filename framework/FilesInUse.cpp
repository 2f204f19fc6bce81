/*
 * Keeps a process-wide list of the files in use, each with its kind of use and its owner, and
 * answers whether a path meets one of them. hold and release change the list under its lock and
 * call the observer after letting that lock go, so the observer may ask for the holds. Queries
 * compare paths with their links resolved, while release goes by the path text as it was given.
 */
#include "FilesInUse.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMutex>

namespace {

struct Hold
{
    QString path;
    QString place; // with every link resolved (as held)
    FilesInUse::Use use;
    // Only compared, never followed.
    const void *owner;
};

QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QList<Hold> &holds()
{
    static QList<Hold> list;
    return list;
}

// Apart from the holds' lock: the observer asks for the holds.
QMutex &observerLock()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(FilesInUse::Use)> &observer()
{
    static std::function<void(FilesInUse::Use)> function;
    return function;
}

void notify(FilesInUse::Use use)
{
    // Held during the call, so once setObserver returns, the former function is no longer running.
    // The observer must therefore not call hold, release or setObserver itself.
    const QMutexLocker locker(&observerLock());
    if (observer())
        observer()(use);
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

void FilesInUse::hold(const QStringList &paths, Use use, const void *owner)
{
    // Resolved before the lock is taken, so that slow file system access does not hold up other
    // threads.
    QList<Hold> added;
    added.reserve(paths.size());
    for (const QString &path : paths)
        added.append({path, resolved(path), use, owner});
    {
        const QMutexLocker locker(&lock());
        holds().append(added);
    }
    notify(use);
}

void FilesInUse::release(const QStringList &paths, Use use, const void *owner)
{
    {
        const QMutexLocker locker(&lock());
        QList<Hold> &list = holds();
        for (const QString &path : paths) {
            // Takes away one matching entry per path given, the newest first: a path held twice by
            // one owner stays held until its second release. A path without a match is passed
            // over.
            for (qsizetype i = list.size() - 1; i >= 0; --i) {
                const Hold &hold = list.at(i);
                if (hold.path == path && hold.use == use && hold.owner == owner) {
                    list.removeAt(i);
                    break;
                }
            }
        }
    }
    notify(use);
}

QStringList FilesInUse::held(Use use)
{
    QStringList paths;
    const QMutexLocker locker(&lock());
    for (const Hold &hold : std::as_const(holds())) {
        if (hold.use == use && !paths.contains(hold.path))
            paths.append(hold.path);
    }
    return paths;
}

void FilesInUse::setObserver(std::function<void(Use use)> function)
{
    const QMutexLocker locker(&observerLock());
    observer() = std::move(function);
}

namespace {

QString heldBy(const QString &path, FilesInUse::Use *use, const void *except, bool transfersOnly)
{
    // Asked for every record of a listing, mostly while nothing is held:
    // the links of the path are followed only when there is a file to meet.
    {
        const QMutexLocker locker(&lock());
        if (holds().isEmpty())
            return QString();
    }
    const QString place = resolved(path);
    // The "/" keeps "/d/rec1" from matching a file in "/d/rec10", while a folder still meets the
    // files held below it.
    const QString inside = place + QLatin1Char('/');
    const QMutexLocker locker(&lock());
    for (const Hold &hold : std::as_const(holds())) {
        // A null `except` leaves no owner out.
        if ((except && hold.owner == except) || (transfersOnly && hold.use == FilesInUse::Use::Recording))
            continue;
        if (hold.place == place || hold.place.startsWith(inside)) {
            // Written only on a match; with an empty result *use keeps its former value.
            if (use)
                *use = hold.use;
            return hold.path;
        }
    }
    return QString();
}

} // namespace

QString FilesInUse::heldAt(const QString &path, Use *use, const void *except)
{
    return heldBy(path, use, except, false);
}

QString FilesInUse::heldByTransfer(const QString &path, Use *use)
{
    return heldBy(path, use, nullptr, true);
}
