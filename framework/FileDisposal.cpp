/*
 * Removes files in two steps on Unix: the name goes at once, while an open descriptor keeps the
 * data until ValueDisposal destroys its holder. remove() calls hold() before the removal and
 * close() after it. Elsewhere QFile removes the file in one step.
 */
#include "FileDisposal.h"

#include "TemporaryFileSteps.h"
#include "ValueDisposal.h"

#include <QFile>

#include <mutex>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::mutex &hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(int)> &closeHook()
{
    static std::function<void(int)> hook;
    return hook;
}

#ifdef Q_OS_UNIX
// The descriptor that holds the last of a removed file: closing it frees the
// file's data, the slow part of a removal.
class HeldDescriptor
{
public:
    explicit HeldDescriptor(int fd) : m_fd(fd) {}
    // The source is left with -1, so only the last holder closes the descriptor.
    HeldDescriptor(HeldDescriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    HeldDescriptor(const HeldDescriptor &) = delete;
    HeldDescriptor &operator=(const HeldDescriptor &) = delete;
    HeldDescriptor &operator=(HeldDescriptor &&) = delete;
    ~HeldDescriptor()
    {
        if (m_fd < 0)
            return;
        {
            // The lock is held while the hook runs, so a hook must not call setCloseHookForTests()
            // itself.
            const std::lock_guard lock(hookMutex());
            if (closeHook())
                closeHook()(m_fd);
        }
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
    // What the name leads to stays while it goes.
    const int fd = hold(path);
    if (!TemporaryFileSteps::current().remove(path)) {
        // Saved first, since ::close() may overwrite errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = qt_error_string(error);
        return false;
    }
    // When hold() gave -1, the removal has still succeeded and this does nothing.
    close(fd);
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

int FileDisposal::hold(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    // The name may change after lstat: O_NOFOLLOW refuses a symbolic link, O_NONBLOCK keeps a FIFO
    // from blocking the open, and fstat checks what was really opened.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened = {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    Q_UNUSED(path)
    return -1;
#endif
}

void FileDisposal::close(int fd)
{
#ifdef Q_OS_UNIX
    if (fd >= 0)
        ValueDisposal::dispose(HeldDescriptor(fd));
#else
    Q_UNUSED(fd)
#endif
}

void FileDisposal::settle()
{
    ValueDisposal::settle();
}

void FileDisposal::setCloseHookForTests(std::function<void(int fd)> hook)
{
    const std::lock_guard lock(hookMutex());
    closeHook() = std::move(hook);
}
