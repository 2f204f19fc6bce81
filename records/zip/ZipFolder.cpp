/*
 * Holds one folder open and turns a path below it into the descriptor of the folder it lies in and
 * a last name. open() comes first: before it, folderOf() and folder() fail with EINVAL. Both cut
 * the path down with relative(), and below() then walks the rest level by level, keeping what it
 * opens in m_below. close() ends every descriptor handed out, and open() starts with it.
 */
#include "ZipFolder.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openFolderAt(int at, const QString &name, int flags)
{
    const QByteArray encoded = QFile::encodeName(name);
    int fd = -1;
    do {
        fd = ::openat(at, encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

ZipFolder::~ZipFolder()
{
    close();
}

bool ZipFolder::open(const QString &path)
{
    // Closed first, so a failed open leaves no earlier folder in use.
    close();
    const int fd = openFolderAt(AT_FDCWD, path, 0);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    // The same folder by its real path, for names spelt from that: taken
    // only while it still leads to the folder opened.
    char buffer[PATH_MAX];
    struct stat opened{};
    struct stat real{};
    // When any of these checks fails, m_real stays empty and only paths spelt from m_path are
    // matched.
    if (::realpath(QFile::encodeName(m_path).constData(), buffer) && ::stat(buffer, &real) == 0
        && ::fstat(fd, &opened) == 0 && real.st_dev == opened.st_dev && real.st_ino == opened.st_ino)
        m_real = QFile::decodeName(buffer);
    return true;
}

void ZipFolder::close()
{
    for (const int fd : std::as_const(m_below))
        ::close(fd);
    m_below.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_real.clear();
}

bool ZipFolder::relative(const QString &path, QString *relative) const
{
    for (const QString &base : {m_path, m_real}) {
        if (base.isEmpty())
            continue;
        if (path == base) {
            relative->clear();
            return true;
        }
        // With the slash, "/data/rec" does not take "/data/records/R.edf" for its own.
        const QString start = withSlash(base);
        if (path.size() > start.size() && path.startsWith(start)) {
            *relative = path.mid(start.size());
            return true;
        }
    }
    return false;
}

int ZipFolder::folderOf(const QString &path, QString *name, bool below)
{
    QString rest;
    if (m_fd < 0 || !relative(path, &rest) || rest.isEmpty()) {
        errno = EINVAL;
        return -1;
    }
    const QStringList parts = rest.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Refused before anything is opened: ".." would lead out of the folder.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
            errno = EINVAL;
            return -1;
        }
    }
    if (!below && parts.size() > 1) {
        errno = EINVAL;
        return -1;
    }
    *name = parts.last();
    // "Study/R.edf" leaves 11 - 5 - 1 = 5 characters, "Study"; a bare "R.edf" gives -1, raised to
    // 0, which means this folder itself.
    return this->below(rest.left(qMax<qsizetype>(0, rest.size() - name->size() - 1)));
}

int ZipFolder::folder(const QString &path)
{
    QString rest;
    if (m_fd < 0 || !relative(path, &rest)) {
        errno = EINVAL;
        return -1;
    }
    if (rest.isEmpty())
        return m_fd;
    QString name;
    // Called for its check of the parts; the parent it opens is then found in m_below.
    const int parent = folderOf(path, &name);
    if (parent < 0)
        return -1;
    return below(rest);
}

// Calls itself for the parent first: "a/b" opens "a" from m_fd, then "b" from the descriptor of
// "a".
int ZipFolder::below(const QString &relative)
{
    if (relative.isEmpty())
        return m_fd;
    if (const auto it = m_below.constFind(relative); it != m_below.cend())
        return it.value();
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const int parent = below(slash < 0 ? QString() : relative.left(slash));
    if (parent < 0)
        return -1;
    // A link here, put in the folder's place, is refused (ELOOP), never
    // followed.
    const int fd = openFolderAt(parent, relative.mid(slash + 1), O_NOFOLLOW);
    if (fd >= 0)
        m_below.insert(relative, fd);
    return fd;
}
