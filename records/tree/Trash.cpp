/*
 * Moves a file or folder into the desktop's trash and back out, and counts a move as done only
 * once the resulting path has the shape of a trash. A move first makes the home trash, then lets
 * the toolkit act, then checks where the file landed; from a wrong place it goes back through the
 * same restore that undoes a good move. Nothing is remembered between calls, so the caller keeps
 * the trashed path.
 */
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The user's trash, made (with its parents) when it is missing, as the
// desktop would: the toolkit makes only the last folder and otherwise
// falls back to the working folder.
bool makeHomeTrash(QString *error)
{
#ifdef Q_OS_WIN
    Q_UNUSED(error)
    return true;
#else
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    if (QFileInfo(trash).isDir())
        return true;
    // An empty data location would turn the trash path into "/Trash", so it is refused before
    // anything is created. The parents come first because mkdir makes one level only.
    if (data.isEmpty() || !QDir().mkpath(data)
        || !QDir().mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = Trash::tr("the trash folder \"%1\" cannot be created").arg(shown(trash));
        return false;
    }
    return true;
#endif
}

} // namespace

bool Trash::isTrashPlace(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path)
    return true;
#else
    if (!QDir::isAbsolutePath(path))
        return false;
    const QFileInfo files(QFileInfo(path).path());
    if (files.fileName() != QLatin1String("files"))
        return false;
    // For "/d/.Trash-1000/files/a.edf" this is "/d/.Trash-1000", the folder above "files".
    const QFileInfo trash(files.path());
    const QString name = trash.fileName();
    if (name == QLatin1String("Trash") || name.startsWith(QLatin1String(".Trash-")))
        return true;
    // In "/d/.Trash/1000/files/a.edf" the folder above "files" is "1000", so the one above that is
    // tested.
    return QFileInfo(trash.path()).fileName() == QLatin1String(".Trash");
#endif
}

bool Trash::moveToTrash(const QString &path, QString *trashedPath, QString *error)
{
    QString reason;
    if (!makeHomeTrash(&reason)) {
        *error = tr("Cannot move \"%1\" to the trash: %2").arg(shown(path), reason);
        return false;
    }
    QFile file(path);
    if (!file.moveToTrash()) {
        reason = file.errorString();
        if (reason.isEmpty() || file.error() == QFileDevice::NoError)
            reason = tr("the system has no trash for it");
        *error = tr("Cannot move \"%1\" to the trash: %2").arg(shown(path), reason);
        return false;
    }
    // After a successful move the QFile carries the new path.
    const QString trashed = file.fileName();
    if (!isTrashPlace(trashed)) {
        const QString place = QFileInfo(trashed).absoluteFilePath();
        if (!restore(trashed, path)) {
            *error = tr("\"%1\" was moved to \"%2\", which is not a trash folder, and cannot be put back")
                         .arg(shown(path), shown(place));
            return false;
        }
        *error = tr("Cannot move \"%1\" to the trash: the system put it in \"%2\", which is not a trash folder")
                     .arg(shown(path), shown(QFileInfo(place).path()));
        return false;
    }
    *trashedPath = trashed;
    return true;
}

bool Trash::restore(const QString &trashedPath, const QString &originalPath)
{
    // QFile::rename does not overwrite: a file that has since taken the original path makes this
    // fail, and the trash record stays.
    if (!QFile::rename(trashedPath, originalPath))
        return false;
    const QFileInfo info(trashedPath);
    QFile::remove(info.dir().absoluteFilePath(QStringLiteral("../info/") + info.fileName()
                                              + QStringLiteral(".trashinfo")));
    // The folders the toolkit made for a fallback outside a trash go again
    // when they are empty.
    if (!isTrashPlace(info.absoluteFilePath())) {
        QDir().rmdir(info.absolutePath());
        QDir().rmdir(QDir::cleanPath(info.absolutePath() + QStringLiteral("/../info")));
    }
    return true;
}
