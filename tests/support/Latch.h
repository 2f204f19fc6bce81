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
//
// The end of the latch opens it and waits until every held worker has left
// hold(): a test that fails, or returns, while a worker is held must not
// leave the worker waiting in a latch that is gone. A worker that has yet to
// call hold() is the test's to outlive: it keeps the latch until that
// worker has passed it or ended.
class Latch
{
public:
    using Duration = std::chrono::milliseconds;

    Latch() = default;
    ~Latch();
    Latch(const Latch &) = delete;
    Latch &operator=(const Latch &) = delete;

    // On the held thread; false when the hold gave up.
    bool hold(Duration timeout = std::chrono::seconds(20));
    // On the test's thread: true once a worker is held.
    bool reached(Duration timeout = std::chrono::seconds(20));
    // Whether a worker is held at this moment.
    bool holding() const;
    // Whether a hold gave up before the latch was opened: whoever opens it
    // waited for the held worker meanwhile, or did not open it in time.
    bool gaveUp() const;
    void open();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_reached = false;
    bool m_open = false;
    bool m_gaveUp = false;
};

} // namespace kavtest
