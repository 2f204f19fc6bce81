/*
 * Wraps the Linux calls by which files are made, named, moved, removed and flushed, telling
 * failure by the return value and errno. Callers reach the steps through current(), which gives
 * the object set by install() or else a plain one built on first use. Paths pass through
 * QFile::encodeName to become the bytes the system takes.
 */
#include "TemporaryFileSteps.h"

#include "FileIdentity.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Atomic, so that any thread can read it; the object is not owned and must outlive its use.
std::atomic<TemporaryFileSteps *> installed{nullptr};

int openRetrying(const QString &path, int flags)
{
    int fd = -1;
    // A signal may interrupt the open before it is done; it is then asked again.
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

int TemporaryFileSteps::createUnnamed(const QString &folder)
{
    return openRetrying(folder, O_TMPFILE | O_RDWR | O_CLOEXEC);
}

int TemporaryFileSteps::createNew(const QString &path)
{
    return openRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW);
}

bool TemporaryFileSteps::name(int fd, const QString &path)
{
    // Through the descriptor's entry in /proc: linkat() with AT_EMPTY_PATH
    // asks a privilege the user has not.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // The entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to name the file behind it.
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW)
           == 0;
}

bool TemporaryFileSteps::rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool TemporaryFileSteps::place(const QString &from, const QString &to)
{
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, fromName.constData(), AT_FDCWD, toName.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors lead to the fallback; any other, EEXIST among them, is the answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a look first, the most it allows.
    struct stat status {};
    // lstat() sees a link itself, so a link to nothing still counts as a taken name.
    if (::lstat(toName.constData(), &status) == 0) {
        // lstat() succeeded and set no error, so the caller's errno is set by hand.
        errno = EEXIST;
        return false;
    }
    return ::rename(fromName.constData(), toName.constData()) == 0;
}

bool TemporaryFileSteps::remove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool TemporaryFileSteps::removeIn(int folder, const QByteArray &name)
{
    return ::unlinkat(folder, name.constData(), 0) == 0;
}

bool TemporaryFileSteps::lastingNumbers(int fd)
{
    return FileIdentity::lastingNumbers(fd);
}

bool TemporaryFileSteps::flush(int fd)
{
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

TemporaryFileSteps &TemporaryFileSteps::current()
{
    static TemporaryFileSteps plain;
    TemporaryFileSteps *steps = installed.load();
    return steps ? *steps : plain;
}

TemporaryFileSteps *TemporaryFileSteps::install(TemporaryFileSteps *steps)
{
    return installed.exchange(steps);
}
