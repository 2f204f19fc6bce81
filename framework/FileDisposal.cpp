#include "FileDisposal.h"

#include "TemporaryFileSteps.h"
#include "ValueDisposal.h"

#include <QFile>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The descriptor that holds the last of a removed file: closing it frees the
// file's data, the slow part of a removal.
class HeldDescriptor
{
public:
    explicit HeldDescriptor(int fd) : m_fd(fd) {}
    HeldDescriptor(HeldDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    HeldDescriptor(const HeldDescriptor &) = delete;
    HeldDescriptor &operator=(const HeldDescriptor &) = delete;
    HeldDescriptor &operator=(HeldDescriptor &&) = delete;
    ~HeldDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};
#endif

} // namespace

bool FileDisposal::remove(const QString &path, QString *why)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Only a regular file is held open (a FIFO or a device is never opened,
    // a link never followed): what the name leads to stays while it goes.
    int fd = -1;
    struct stat status = {};
    if (::lstat(name.constData(), &status) == 0 && S_ISREG(status.st_mode)) {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened = {};
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
            ::close(fd);
            fd = -1;
        }
    }
    if (!TemporaryFileSteps::current().remove(path)) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = qt_error_string(error);
        return false;
    }
    if (fd >= 0)
        ValueDisposal::dispose(HeldDescriptor(fd));
    return true;
#else
    QFile file(path);
    if (file.remove())
        return true;
    if (why)
        *why = file.errorString();
    return false;
#endif
}

void FileDisposal::settle()
{
    ValueDisposal::settle();
}
