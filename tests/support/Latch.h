#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kavtest {

// Holds a worker at a point of its work until the test opens it: the worker
// calls hold(), the test waits until one is held (reached), looks at what
// holds meanwhile, then open()s. A hold gives up after its timeout, so that
// code that waits for the held worker ends the test with a failure instead
// of hanging it. Once open, holds pass at once.
class Latch
{
public:
    using Duration = std::chrono::milliseconds;

    // On the held thread; false when the hold gave up.
    bool hold(Duration timeout = std::chrono::seconds(20));
    // On the test's thread: true once a worker is held.
    bool reached(Duration timeout = std::chrono::seconds(20));
    // Whether a worker is held at this moment.
    bool holding() const;
    void open();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_reached = false;
    bool m_open = false;
};

} // namespace kavtest
