#pragma once

#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kavtest {

// Catches an open() of one of the FIFOs that waits for a writer, the fault
// of a reader that does not refuse special files: a thread of its own looks,
// again and again, at the system call each thread of this process is in
// (/proc/self/task/*/syscall); one that sits in an open of a FIFO of the list
// without O_NONBLOCK is caught, and the FIFO's other end is opened, which
// lets the reader go on to its end (or the writer on until the watch ends). Whether a reader is caught depends on
// what it does, not on how fast the machine runs it. Linux only; elsewhere
// it catches nothing.
class FifoOpenWatch
{
public:
    explicit FifoOpenWatch(QStringList fifos);
    ~FifoOpenWatch();
    FifoOpenWatch(const FifoOpenWatch &) = delete;
    FifoOpenWatch &operator=(const FifoOpenWatch &) = delete;

    // Ends the watch; what it caught stays.
    void stop();
    // Whether a thread waited in an open of one of the FIFOs.
    bool caught() const { return m_caught; }

private:
    void run();

    QStringList m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::atomic<bool> m_caught{false};
    std::thread m_thread;
};

} // namespace kavtest
