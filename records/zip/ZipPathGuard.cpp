/*
 * Maps the name of an archive entry to a path below a target folder, or refuses it with a reason,
 * and makes the folders such a path needs. place() judges the name as text first, then asks
 * folder() where the deepest existing folder on the way really lies, then looks at the place
 * itself. createFolders() uses no verdict of a guard: it walks down from the target and tests the
 * levels for links as it goes.
 */
#include "ZipPathGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The added slash keeps "/data/recs2" from counting as inside "/data/recs". The folder itself is
// not inside either, so callers that accept it compare for equality too.
bool inside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

// canonicalFilePath() is empty for a folder that does not exist; the cleaned absolute path stands
// in then.
QString canonicalTarget(const QString &targetFolder)
{
    const QFileInfo info(targetFolder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

ZipPathGuard::ZipPathGuard(const QString &targetFolder) : m_target(canonicalTarget(targetFolder)) {}

bool ZipPathGuard::resolve(const QString &targetFolder, const QString &entryName, QString *path, QString *reason)
{
    return ZipPathGuard(targetFolder).place(entryName, path, reason);
}

// Folders below the target that already exist may be links elsewhere: the
// deepest existing one on the way to `path` must lie inside the target.
const ZipPathGuard::Folder &ZipPathGuard::folder(const QString &path)
{
    // Entries of one folder share one look at the disk. A folder made after that look keeps its
    // first verdict.
    if (const auto found = m_folders.constFind(path); found != m_folders.cend())
        return *found;
    Folder verdict;
    // Climbs from `path` towards the target. With only "/t/a" there, "/t/a/b" is passed over and
    // "/t/a" judged, so `exists` stays false while a link at "/t/a" is still found out.
    for (QString folder = path; inside(folder, m_target) || folder == m_target; folder = QFileInfo(folder).path()) {
        const QFileInfo info(folder);
        if (!info.exists())
            continue;
        verdict.exists = folder == path;
        const QString canonical = info.canonicalFilePath();
        if (canonical != m_target && !inside(canonical, m_target))
            verdict.refusal = tr("leads out of the target folder");
        break;
    }
    return *m_folders.insert(path, verdict);
}

// Sets *path and *exists only for an accepted entry and *reason only for a refused one; `exists`
// may be null.
bool ZipPathGuard::place(const QString &entryName, QString *path, QString *reason, bool *exists)
{
    QString name = entryName;
    // Comes before the checks so that they see one separator: "..\x" is caught as "../x", and "\x"
    // as an absolute path.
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
    // A NUL would cut the name short where the system takes it; no control
    // character is in a name the clean-up after an ended import acts on.
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        *reason = tr("not a file name");
        return false;
    }
    // Looked at in place: an archive of many entries makes no list of
    // parts for each.
    for (const QStringView part : QStringView(name).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Refused even where it would stay inside, as in "a/../b"; a name such as "a..b" passes.
        if (part == QLatin1String("..")) {
            *reason = tr("leads out of the target folder");
            return false;
        }
    }

    // Drops "." and doubled slashes, so "a//./b" ends as "a/b" below the target. An entry named
    // "." becomes the target itself, which inside() refuses.
    const QString joined = QDir::cleanPath(m_target + QLatin1Char('/') + name);
    if (!inside(joined, m_target)) {
        *reason = tr("leads out of the target folder");
        return false;
    }
    const Folder &in = folder(joined.left(joined.lastIndexOf(QLatin1Char('/'))));
    if (!in.refusal.isEmpty()) {
        *reason = in.refusal;
        return false;
    }
    // Nothing can be in a folder that is not there.
    bool there = false;
    if (in.exists) {
        const QFileInfo info(joined);
        // Asked before exists(), which follows links and would report one with a missing target as
        // nothing there.
        if (info.isSymLink()) {
            *reason = tr("would write through a symbolic link");
            return false;
        }
        there = info.exists();
    }
    if (exists)
        *exists = there;
    *path = joined;
    return true;
}

// `folder` is a full path, not one relative to the target. Levels made before a failure stay.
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
        // An existing name is no error here; the openat() below finds out whether it is a folder.
        if (::mkdirat(level, name.constData(), 0777) != 0 && errno != EEXIST) {
            *reason = tr("cannot create the folder \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
            break;
        }
        // Each level is opened from its parent's descriptor without following a link, so a name
        // swapped for a link after mkdirat() fails here instead of leading elsewhere.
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
        // One descriptor is held between turns; after a break it is still the parent's, and the
        // close after the loop ends it.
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
        // mkdir() makes one level only, which is enough since the turn before left the parent in
        // place.
        if (info.exists() ? !info.isDir() : !QDir(target).mkdir(path)) {
            *reason = tr("cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
#endif
}
