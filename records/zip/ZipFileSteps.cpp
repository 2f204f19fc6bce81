#include "ZipFileSteps.h"

#include <QFile>

#include <atomic>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

std::atomic<ZipFileSteps *> installed{nullptr};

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
