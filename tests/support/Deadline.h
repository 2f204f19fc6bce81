#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kavtest {

// Ends the test program with a message when the scope it guards has not
// ended within the given time: a step that may hang (and grow memory while
// it does) fails at once instead of holding the suite until the CTest time
// limit. The guarded code runs on the calling thread as usual.
class Deadline
{
public:
    Deadline(int milliseconds, const QByteArray &what);
    ~Deadline();
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

} // namespace kavtest
