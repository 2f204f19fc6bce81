#include "ZipFileSteps.h"

#include <QFile>

#include <atomic>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

std::atomic<ZipFileSteps *> installed{nullptr};

bool syncDescriptor(int fd)
{
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

int ZipFileSteps::createNew(const QString &path)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool ZipFileSteps::link(const QString &existing, const QString &name)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
}

bool ZipFileSteps::rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool ZipFileSteps::remove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool ZipFileSteps::flush(int fd, const QString &)
{
    return syncDescriptor(fd);
}

bool ZipFileSteps::flushFolder(const QString &folder)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool flushed = syncDescriptor(fd);
    const int reason = errno;
    ::close(fd);
    errno = reason;
    // Some file systems keep no names to flush apart from their files'.
    return flushed || errno == EINVAL || errno == EROFS;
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
