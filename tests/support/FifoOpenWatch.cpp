#include "FifoOpenWatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace kavtest {

namespace {

#ifdef Q_OS_LINUX
struct BlockingOpen
{
    QByteArray path;
    bool forWriting = false;
};

// The open the thread sits in, when it sits in one without O_NONBLOCK; none
// when it runs, or sits in another call.
std::optional<BlockingOpen> blockingOpenOf(const QString &task)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(task));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "running", or the call's number and its six arguments in hexadecimal.
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    if (fields.size() < 7)
        return std::nullopt;
    bool ok = false;
    const long number = fields.at(0).toLong(&ok);
    if (!ok)
        return std::nullopt;
    const auto argument = [&fields](int i) { return fields.at(i).toULongLong(nullptr, 16); };
    quint64 path = 0;
    quint64 flags = 0;
    if (number == SYS_openat) {
        path = argument(2);
        flags = argument(3);
#ifdef SYS_open
    } else if (number == SYS_open) {
        path = argument(1);
        flags = argument(2);
#endif
    } else {
        return std::nullopt;
    }
    if (flags & O_NONBLOCK)
        return std::nullopt;
    // Read as another process would: the call may have returned meanwhile
    // and its caller freed the name.
    char name[4096] = {};
    const iovec local{name, sizeof name - 1};
    const iovec remote{reinterpret_cast<void *>(path), sizeof name - 1};
    if (::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) <= 0)
        return std::nullopt;
    return BlockingOpen{QByteArray(name), (flags & O_ACCMODE) == O_WRONLY};
}
#endif

} // namespace

FifoOpenWatch::FifoOpenWatch(QStringList fifos) : m_fifos(std::move(fifos)), m_thread([this] { run(); })
{
}

FifoOpenWatch::~FifoOpenWatch()
{
    stop();
}

void FifoOpenWatch::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FifoOpenWatch::run()
{
#ifdef Q_OS_LINUX
    QList<QByteArray> names;
    for (const QString &fifo : std::as_const(m_fifos))
        names.append(QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(fifo))));
    const QString own = QString::number(::gettid());
    std::vector<int> ends;
    std::unique_lock lock(m_mutex);
    // A look every few milliseconds paces the watch; a reader that waits
    // for a writer waits until it is caught.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(5), [this] { return m_stopped; })) {
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            if (task == own)
                continue;
            const std::optional<BlockingOpen> opened = blockingOpenOf(task);
            if (!opened || !names.contains(opened->path))
                continue;
            m_caught = true;
            if (opened->forWriting) {
                // A reader for the writer, kept: what it writes goes into the
                // pipe instead of ending the program with SIGPIPE.
                const int fd = ::open(opened->path.constData(), O_RDONLY | O_NONBLOCK);
                if (fd >= 0)
                    ends.push_back(fd);
            } else {
                // A writer that goes at once: the reader reads the end of the file.
                const int fd = ::open(opened->path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    for (const int fd : ends)
        ::close(fd);
#endif
}

} // namespace kavtest
