#include "ZipPathGuard.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool inside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool ZipPathGuard::resolve(const QString &targetFolder, const QString &entryName, QString *path, QString *reason)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.endsWith(QLatin1Char('/'))) {
        *reason = tr("not a file name");
        return false;
    }
    if (name.startsWith(QLatin1Char('/'))) {
        *reason = tr("absolute path");
        return false;
    }
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter()) {
        *reason = tr("drive letter");
        return false;
    }
    if (name.contains(QChar(0))) {
        *reason = tr("not a file name");
        return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..")) {
            *reason = tr("leads out of the target folder");
            return false;
        }
    }

    const QFileInfo targetInfo(targetFolder);
    QString target = targetInfo.canonicalFilePath();
    if (target.isEmpty())
        target = QDir::cleanPath(targetInfo.absoluteFilePath());
    const QString joined = QDir::cleanPath(target + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    if (!inside(joined, target)) {
        *reason = tr("leads out of the target folder");
        return false;
    }
    // Folders below the target that already exist may be links elsewhere.
    for (QString folder = QFileInfo(joined).path(); inside(folder, target) || folder == target;
         folder = QFileInfo(folder).path()) {
        const QFileInfo info(folder);
        if (!info.exists())
            continue;
        const QString canonical = info.canonicalFilePath();
        if (canonical != target && !inside(canonical, target)) {
            *reason = tr("leads out of the target folder");
            return false;
        }
        break;
    }
    if (QFileInfo(joined).isSymLink()) {
        *reason = tr("would write through a symbolic link");
        return false;
    }
    *path = joined;
    return true;
}
