#include "ZipFileSteps.h"

#include "FileIdentity.h"

#include <QFile>

#include <atomic>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

std::atomic<ZipFileSteps *> installed{nullptr};

// The file systems of sticks and cards, whose files have no owners and
// modes of their own.
constexpr long kFat = 0x4d44;         // msdos, vfat
constexpr long kExFat = 0x2011bab0;   // exfat

bool syncDescriptor(int fd)
{
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

int ZipFileSteps::createNew(int folder, const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    int fd = -1;
    do {
        fd = ::openat(folder, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool ZipFileSteps::link(int folder, const QString &existing, const QString &name)
{
    // Without AT_SYMLINK_FOLLOW: a link at `existing` gets a second name
    // itself, nothing it leads to does.
    return ::linkat(folder, QFile::encodeName(existing).constData(), folder, QFile::encodeName(name).constData(), 0)
           == 0;
}

bool ZipFileSteps::rename(int folder, const QString &from, const QString &to)
{
    return ::renameat(folder, QFile::encodeName(from).constData(), folder, QFile::encodeName(to).constData()) == 0;
}

bool ZipFileSteps::remove(int folder, const QString &name)
{
    return ::unlinkat(folder, QFile::encodeName(name).constData(), 0) == 0;
}

bool ZipFileSteps::flush(int fd, const QString &)
{
    return syncDescriptor(fd);
}

bool ZipFileSteps::flushFolder(int folder, const QString &)
{
    // Some file systems keep no names to flush apart from their files'.
    return syncDescriptor(folder) || errno == EINVAL || errno == EROFS;
}

ZipFileSteps::FileSystem ZipFileSteps::fileSystem(int fd)
{
    FileSystem kept;
    kept.lastingNumbers = FileIdentity::lastingNumbers(fd);
    // A program's file system on a disk may keep modes of its own.
    struct statfs system{};
    if (::fstatfs(fd, &system) == 0 && (long(system.f_type) == kFat || long(system.f_type) == kExFat))
        kept.ownersAndModes = false;
    return kept;
}

bool ZipFileSteps::writeWhole(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size_t(size));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        data += wrote;
        size -= wrote;
    }
    return true;
}

ZipFileSteps &ZipFileSteps::current()
{
    static ZipFileSteps plain;
    ZipFileSteps *steps = installed.load();
    return steps ? *steps : plain;
}

ZipFileSteps *ZipFileSteps::install(ZipFileSteps *steps)
{
    return installed.exchange(steps);
}
