/*
 * A second thread waits on a condition variable and ends the process unless the destructor sets
 * the flag in time.
 */
#include "Deadline.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kavtest {

Deadline::Deadline(int milliseconds, const QByteArray &what)
{
    m_watch = std::thread([this, milliseconds, what] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_finished; })) {
            std::fprintf(stderr, "FAIL: %s did not end within %d ms\n", what.constData(), milliseconds);
            std::fflush(stderr);
            // Runs no destructors or exit handlers, which could wait for the hanging step; hence
            // the flush before it.
            std::_Exit(1);
        }
    });
}

Deadline::~Deadline()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_one();
    m_watch.join();
}

} // namespace kavtest
