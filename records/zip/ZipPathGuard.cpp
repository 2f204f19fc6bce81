#include "ZipPathGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool inside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

QString canonicalTarget(const QString &targetFolder)
{
    const QFileInfo info(targetFolder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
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

    const QString target = canonicalTarget(targetFolder);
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

bool ZipPathGuard::createFolders(const QString &targetFolder, const QString &folder, QString *reason)
{
    const QString target = canonicalTarget(targetFolder);
    const QString wanted = QDir::cleanPath(folder);
    if (wanted == target)
        return true;
    if (!inside(wanted, target)) {
        *reason = tr("leads out of the target folder");
        return false;
    }
    const QStringList parts = wanted.mid(target.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
#ifdef Q_OS_UNIX
    int level = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (level < 0) {
        *reason = tr("cannot open the folder \"%1\": %2")
                      .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QString path = target;
    bool ok = true;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(part);
        if (::mkdirat(level, name.constData(), 0777) != 0 && errno != EEXIST) {
            *reason = tr("cannot create the folder \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
            break;
        }
        const int next = ::openat(level, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            struct stat st {};
            const bool link = ::fstatat(level, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            *reason = link ? tr("would write through a symbolic link")
                           : tr("\"%1\" is not a folder").arg(QDir::toNativeSeparators(path));
            ok = false;
            break;
        }
        ::close(level);
        level = next;
    }
    ::close(level);
    return ok;
#else
    QString path = target;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink()) {
            *reason = tr("would write through a symbolic link");
            return false;
        }
        if (info.exists() ? !info.isDir() : !QDir(target).mkdir(path)) {
            *reason = tr("cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
#endif
}
