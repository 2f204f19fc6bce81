#include "FileDisposal.h"

#include <QFile>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Closes the descriptors that hold the last of removed files, one after the
// other: each close frees its file's data, the slow part of a removal. Its
// destructor, at the program's end, closes what is left first.
class Closer
{
public:
    ~Closer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_queued.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(int fd)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_fds.push_back(fd);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_queued.notify_one();
    }

    void settle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_fds.empty() && !m_closing; });
    }

private:
    void run()
    {
        // Not the name of the thread that first removed a file, which a new
        // thread takes over.
        pthread_setname_np(pthread_self(), "File disposal");
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_queued.wait(lock, [this] { return !m_fds.empty() || m_ending; });
            if (m_fds.empty())
                return;
            const int fd = m_fds.front();
            m_fds.pop_front();
            m_closing = true;
            lock.unlock();
            ::close(fd);
            lock.lock();
            m_closing = false;
            if (m_fds.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_idle;
    std::deque<int> m_fds;
    bool m_closing = false;
    bool m_ending = false;
    std::thread m_thread;
};

Closer &closer()
{
    static Closer instance;
    return instance;
}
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
    if (::unlink(name.constData()) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = qt_error_string(error);
        return false;
    }
    if (fd >= 0)
        closer().add(fd);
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
#ifdef Q_OS_UNIX
    closer().settle();
#endif
}
