/*
 * Lists, copies and removes folder trees, saves and appends to files, and handles the texts around
 * them: sizes, suffixes and Base64. A save enters through replaceFileWith or
 * replaceFileIfUnchanged, which take the path's lock from writeLock and keep it until writeWhole
 * has filled a ReplacingFile and committed it. writeWhole takes no lock itself and relies on its
 * caller holding one. appendWhole works on the file in place instead and takes back its own
 * partial write when it fails. The recursive listings return names relative to the folder asked
 * for and put the leading path on afterwards, which CopyFolderStructure uses to rebuild a tree
 * elsewhere.
 */
#include "FileUtilities.h"

#include "RegularFile.h"
#include "ReplacingFile.h"
#include "TextHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One of a few locks per path, so that two writers of the same file take
// turns; writers of different files rarely share one, and never wait long.
QMutex &writeLock(const QString &path)
{
    static QMutex locks[31];
    // Absolute and cleaned before hashing, so "x/../a.xml" and "a.xml" of one folder come to the
    // same lock.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return locks[qHash(key) % std::size(locks)];
}

bool writeWhole(const QString &path, const std::function<QString(int fd)> &write, QString *error);

const QRegularExpression &forbiddenFileNameCharacters()
{
    static const QRegularExpression re(QStringLiteral("[/\\\\:*?<>\"]"));
    return re;
}

const QRegularExpression &wildcardRuns()
{
    // Takes the pattern part off an extension: "*.edf" and ".edf" both become "edf".
    static const QRegularExpression re(QStringLiteral("[*.]+"));
    return re;
}

// folder ends with "/". ancestors holds the canonical paths of the folders
// being listed above this one: a link back to one of them is listed but not
// entered, which ends link cycles without hiding any folder.
QList<QString> subfolders(const QString &folder, bool fullPaths, bool recursive,
                          QSet<QString> ancestors)
{
    QList<QString> result;
    // The set is passed by value, so each branch knows only the folders above itself: two sibling
    // links to one folder are both entered, while a link back up is not.
    ancestors.insert(QFileInfo(folder).canonicalFilePath());

    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : entries) {
        // This also drops "." and "..", which QDir::Dirs lists and which would lead the recursion
        // back to the folder itself or its parent.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString entry = FileUtilities::FolderSlash(name);
        const QString path = folder + entry;
        result.append(fullPaths ? path : entry);
        if (!recursive)
            continue;
        // Compared by canonical path, since a link has a name of its own and only its resolved
        // place shows that it leads back. The entry is already in the result here.
        if (ancestors.contains(QFileInfo(path).canonicalFilePath()))
            continue;
        // The level below is asked for relative names, so the prefix is added once per level: "x/"
        // found under "a/" becomes "a/x/", or "/r/a/x/" with full paths from "/r/".
        const QString prefix = fullPaths ? path : entry;
        const QList<QString> below = subfolders(path, false, true, ancestors);
        for (const QString &item : below)
            result.append(prefix + item);
    }
    return result;
}

} // namespace

QString FileUtilities::FolderSlash(QString path)
{
    if (path.isEmpty())
        return path;
    // Backslashes go first, so that a doubled one becomes "//" and is then folded by the next
    // step.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool FileUtilities::createIfNotExists(QString path)
{
    // QDir::exists() is false for a plain file of that name; mkpath() then fails, and the caller
    // gets false.
    if (QDir(path).exists())
        return true;
    // Made from the working directory: QDir(path).mkpath(path) would resolve
    // a relative path against itself and nest it ("a/b/a/b").
    const bool made = QDir().mkpath(path);
    qDebug() << "MKPATH" << path << made;
    return made;
}

QString FileUtilities::folderWriteProblem(const QString &folder)
{
    // An empty folder means the working directory. The path is made absolute so that the climb
    // below can reach the root.
    const QString absolute = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath();
    createIfNotExists(absolute);
    // Opening a real file asks the system itself, which also covers read-only mounts and full
    // disks that permission bits do not show. QTemporaryFile removes the probe when it goes out of
    // scope.
    QTemporaryFile probe(absolute + QStringLiteral("/.write-probe-XXXXXX"));
    if (probe.open())
        return QString();
    // Where the folder could not be made, the nearest part of the path that
    // stands says why (a file in the way, a read-only parent).
    QString standing = absolute;
    // Climbs one part at a time: with only "/data" present, "/data/x/y" goes to "/data/x" and then
    // "/data". The second condition ends the loop at the root, whose parent is itself.
    while (!QFileInfo::exists(standing) && QFileInfo(standing).dir().path() != standing)
        standing = QFileInfo(standing).dir().path();
    if (standing != absolute) {
        // When the standing part can be written after all, the first probe's reason is returned
        // instead.
        QTemporaryFile nearer(standing + QStringLiteral("/.write-probe-XXXXXX"));
        if (!nearer.open())
            return nearer.errorString();
    }
    return probe.errorString();
}

QList<QString> FileUtilities::GetSubfolders(QString folder, bool fullPaths, bool recursive)
{
    return subfolders(FolderSlash(folder), fullPaths, recursive, {});
}

QList<QString> FileUtilities::getFilesOfType(QString folder, QString extension, bool recursive,
                                             bool fullPaths)
{
    return getFilesOfTypes(folder, {extension}, recursive, fullPaths);
}

QList<QString> FileUtilities::getFilesOfTypes(QString folder, QList<QString> extensions,
                                              bool recursive, bool fullPaths)
{
    QList<QString> result;
    QDir dir(folder);
    if (!dir.exists())
        return result;
    QString base = dir.absolutePath();
    // For the root this leaves an empty base, so that base + "/" + name gives "/name" and not
    // "//name". The listing of subfolders below turns the empty base back into "/".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);

    QStringList filters;
    for (QString extension : std::as_const(extensions)) {
        // An empty extension adds no filter. When no filter is left at all, the folder is listed
        // without one, which is how getFilesOfType with an empty extension gets every entry.
        if (extension.isEmpty())
            continue;
        filters.append(QStringLiteral("*.") + extension.remove(wildcardRuns()));
    }
    if (!filters.isEmpty())
        dir.setNameFilters(filters);

    const QStringList entries = dir.entryList(QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : entries)
        result.append(fullPaths ? base + QLatin1Char('/') + name : name);

    if (recursive) {
        // Links are not followed here, so a link cycle cannot recurse forever.
        const QStringList subdirs = QDir(base.isEmpty() ? QStringLiteral("/") : base)
                                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                   QDir::Name | QDir::IgnoreCase);
        for (const QString &sub : subdirs) {
            const QString subPath = base + QLatin1Char('/') + sub;
            // Asked for relative names whatever the caller wants, as the full or relative prefix
            // is put on here. The name filters do not apply to the folders entered, so matches
            // below a folder with any name are found.
            const QList<QString> below = getFilesOfTypes(subPath, extensions, true, false);
            for (const QString &item : below)
                result.append(fullPaths ? subPath + QLatin1Char('/') + item
                                        : sub + QLatin1Char('/') + item);
        }
    }
    return result;
}

void FileUtilities::CopyFolderStructure(QString source, QString target, bool copyFiles)
{
    // The file listing below gives absolute paths; an absolute source lets
    // each of them be mapped to the target by its leading part.
    source = FolderSlash(QDir(FolderSlash(source)).absolutePath());
    target = FolderSlash(target);
    createIfNotExists(target);

    const QList<QString> folders = GetSubfolders(source, false, true);
    for (const QString &folder : folders)
        createIfNotExists(target + folder);

    if (!copyFiles)
        return;
    // The empty extension lists folders as well. Their counterparts were made above, and
    // QFile::copy refuses a target that exists, so they are passed over just as existing files
    // are.
    const QList<QString> files = getFilesOfType(source, QString(), true, true);
    for (const QString &file : files) {
        if (!file.startsWith(source))
            continue;
        // Only the leading source part is swapped: the same text further down
        // the path names a different folder.
        QFile::copy(file, target + file.mid(source.size()));
    }
}

bool FileUtilities::clearFolder(QString folder, bool removeFolderItself)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    // The folder is made again even after a partial removal, and the result tells of the removal
    // alone.
    const bool removed = dir.removeRecursively();
    if (!removeFolderItself)
        QDir().mkpath(folder);
    return removed;
}

bool FileUtilities::replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return replaceFileWith(path, [&bytes](int fd) { return writeAll(fd, bytes); }, error);
}

bool FileUtilities::replaceFileWith(const QString &path, const std::function<QString(int fd)> &write, QString *error)
{
    // Held while `write` runs. QMutex is not recursive, so `write` must not save through this
    // class: even another path may share the lock, and the thread would wait for itself.
    const QMutexLocker locker(&writeLock(path));
    return writeWhole(path, write, error);
}

std::optional<QByteArray> FileUtilities::readRegularFile(const QString &path)
{
    QFile file(path);
    // Asked first, so that a FIFO never blocks the open.
    if (!QFileInfo::exists(path) || !RegularFile::specialKind(path).isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, which is different from nullopt; replaceFileIfUnchanged
    // relies on that to tell an empty file from a missing one.
    return file.readAll();
}

bool FileUtilities::replaceFileIfUnchanged(const QString &path, const std::optional<QByteArray> &expected,
                                           const QByteArray &bytes, bool *changed, QString *error)
{
    // Taken before the file is read again, so no other save made through this class can come
    // between the comparison and the write.
    const QMutexLocker locker(&writeLock(path));
    // nullopt equals nullopt: a caller that found no file earlier passes nullopt, and its save
    // goes ahead while there is still none.
    if (readRegularFile(path) != expected) {
        if (changed)
            *changed = true;
        // With the error empty and *changed set, the caller can tell this refusal from a failed
        // write, which leaves *changed false and gives a reason.
        if (error)
            error->clear();
        return false;
    }
    if (changed)
        *changed = false;
    // writeWhole and not replaceFile, which would lock the same mutex a second time and never
    // return.
    return writeWhole(path, [&bytes](int fd) { return writeAll(fd, bytes); }, error);
}

int FileUtilities::newFileMode()
{
#ifdef Q_OS_UNIX
    // Read, not set and set back: umask() is process-wide, and a file made
    // on another thread between the two calls would get the wrong mode.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal text: "Umask:" followed by 0022 gives 022, and 0666 less that
                // is 0644.
                const int mask = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok)
                    return 0666 & ~mask;
            }
        }
    }
    // Reached only when no usable line was found above. umask() cannot be read without setting it,
    // so the old value is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~int(mask);
#else
    return 0666;
#endif
}

namespace {

bool writeWhole(const QString &path, const std::function<QString(int fd)> &write, QString *error)
{
    QString reason;
    // Dropped unless committed: a failed write leaves the file as it was.
    ReplacingFile out(path);
    bool ok = out.open(&reason);
    if (ok) {
        // The reason doubles as the success flag: an empty one lets commit() run, any other skips
        // it, and `out` is dropped uncommitted on return.
        reason = write(out.handle());
        ok = reason.isEmpty() && out.commit(&reason);
    }
    if (error)
        *error = ok ? QString() : reason;
    return ok;
}

} // namespace

QString FileUtilities::writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    // A short write moves on by what was taken: of 10 bytes with 4 written, the next call gets the
    // remaining 6. No bytes at all is a success without a call.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        // Zero sets no errno and would repeat forever, so the loop ends and the general message
        // below is returned.
        if (written == 0)
            break;
        data += written;
        left -= written;
    }
    if (left == 0)
        return QString();
    return QCoreApplication::translate("FileUtilities", "could not write all %1 bytes").arg(bytes.size());
}

QString FileUtilities::appendWhole(const QString &path, const QByteArray &bytes)
{
    // Reads errno, so it has to be called right after the failing call, before close() or anything
    // else can change it.
    const auto systemReason = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const QByteArray name = QFile::encodeName(path);
    bool made = false;
    // Tried without O_CREAT first, so that `made` is true only for a file this call created. With
    // O_EXCL a file that appears between the two opens makes the second one fail, and is never
    // mistaken for our own and removed.
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        made = fd >= 0;
    }
    if (fd < 0)
        return systemReason();
    // Keeps the size to cut back to, and the device and inode that tell this file from a later one
    // of the same name.
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const QString why = systemReason();
        ::close(fd);
        return why;
    }
    QString why = writeAll(fd, bytes);
    // A file system that takes the bytes first and finds no room for them
    // later says so here.
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = systemReason();
    if (!why.isEmpty()) {
        // Taking back what was written needs no room, unlike a copy of the
        // file written whole beside it would, which a full disk refuses.
        if (made) {
            struct stat there {};
            // The name may lead to another file by now; it is removed only while it still leads to
            // the one opened here.
            if (::stat(name.constData(), &there) == 0 && there.st_dev == before.st_dev
                && there.st_ino == before.st_ino)
                ::unlink(name.constData());
        } else if (S_ISREG(before.st_mode) && ::ftruncate(fd, before.st_size) != 0) {
            why += QStringLiteral("; ")
                   + QCoreApplication::translate("FileUtilities", "the part written stays at the file's end: %1")
                         .arg(systemReason());
        }
    }
    ::close(fd);
    return why;
}

QString FileUtilities::setAsideDamaged(const QString &path, QString *error)
{
    QString copy = path + QStringLiteral(".damaged");
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well to
    // count that name as taken.
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = path + QStringLiteral(".%1.damaged").arg(n);
    QFile file(path);
    // QFile::rename does not overwrite, so a file that takes the name after the loop makes this
    // fail and is not lost.
    if (!file.rename(copy)) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    if (error)
        error->clear();
    return copy;
}

bool FileUtilities::removeFile(QString path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    // The two bits are added to those present, so the other permissions stay as they were if the
    // removal fails.
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool removed = file.remove();
    if (!removed)
        qDebug() << "REMOVE BAD" << path << file.errorString();
    return removed;
}

qint64 FileUtilities::dirsize(QString folder)
{
    qint64 total = 0;
    // Leaving links out keeps a file from being counted twice and a link cycle from recursing
    // without end. Without QDir::Hidden, hidden entries do not come up.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (entry.isDir())
            total += dirsize(folder + QLatin1Char('/') + name);
        else
            total += entry.size();
    }
    return total;
}

qint64 FileUtilities::filesize(QString path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QString FileUtilities::filesizeNice(qint64 bytes, int precision)
{
    // Only marked for translation here; the lookup happens at each call, so a language installed
    // later takes effect.
    static const char *const units[] = {
        QT_TRANSLATE_NOOP("Filesize", "B"),  QT_TRANSLATE_NOOP("Filesize", "KB"),
        QT_TRANSLATE_NOOP("Filesize", "MB"), QT_TRANSLATE_NOOP("Filesize", "GB"),
        QT_TRANSLATE_NOOP("Filesize", "TB"),
    };
    double x = double(bytes);
    int divisions = 0;
    // Strictly greater, so 1024 stays "1024 B", while 1536 is divided once and gives "1.50 KB"
    // with precision 2.
    while (x > 1024) {
        x /= 1024;
        ++divisions;
    }
    // The count is checked because the loop has no upper limit and could run past the table.
    const QString unit = divisions < int(std::size(units))
                             ? QCoreApplication::translate("Filesize", units[divisions])
                             : QString();
    return QString::number(x, 'f', divisions == 0 ? 0 : precision) + QLatin1Char(' ') + unit;
}

QString FileUtilities::filesizeNice(QString path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return filesizeNice(info.size(), 2);
}

QString FileUtilities::filename(QString path, bool withExtension)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    if (!withExtension) {
        const QString suffix = info.suffix();
        // One more than the suffix, for its dot: "a.tar.gz" loses 3 characters and gives "a.tar".
        if (!suffix.isEmpty())
            name.chop(suffix.size() + 1);
    }
    return name;
}

QString FileUtilities::filetype(QString path)
{
    return TextHelper::FileExtension(path);
}

QString FileUtilities::replaceFileSuffix(QString path, QString newSuffix)
{
    const QString suffix = QFileInfo(path).suffix();
    // Without a suffix there is nothing to replace, and the empty result tells the caller so.
    if (suffix.isEmpty())
        return QString();
    // Only the suffix at the end: the same text in a folder name must stay.
    path.chop(suffix.size());
    // The dot was left in place, so newSuffix comes without one: "x.edf" with "txt" gives "x.txt".
    return path + newSuffix;
}

bool FileUtilities::acceptableFileName(QString name)
{
    return !name.contains(forbiddenFileNameCharacters());
}

QString FileUtilities::base64_encode(QByteArray bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QString FileUtilities::base64_encode(QString text)
{
    return base64_encode(text.toUtf8());
}

QByteArray FileUtilities::base64_decode(const QByteArray &base64)
{
    return QByteArray::fromBase64(base64);
}

QByteArray FileUtilities::base64_decode_as_bytes(QString base64)
{
    return base64_decode(base64.toUtf8());
}

QString FileUtilities::base64_decode(QString base64)
{
    return QString::fromUtf8(base64_decode_as_bytes(base64));
}

QString FileUtilities::base64_decodeFromPercentEncoding(QString text)
{
    // No replacement yields a "%", so their order does not matter: "YQ%3D%3D" becomes "YQ==",
    // which decodes to "a".
    text.replace(QStringLiteral("%2B"), QStringLiteral("+"));
    text.replace(QStringLiteral("%3D"), QStringLiteral("="));
    text.replace(QStringLiteral("%2F"), QStringLiteral("/"));
    text.replace(QStringLiteral("%2C"), QStringLiteral(","));
    return base64_decode(text);
}

QString FileUtilities::base64_decodeFromPercentEncoding(QByteArray text)
{
    return base64_decodeFromPercentEncoding(QString::fromUtf8(text));
}
