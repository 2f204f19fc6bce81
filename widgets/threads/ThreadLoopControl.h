#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

class QThread;

// The start and stop of a worker thread's loop, shared by the kit's thread
// classes. The owning thread switches `working`; the loop asks at the start
// of every pass whether to go on, and its pauses end early once working is
// cleared, so a stop never waits out a long pause.
//
// Starting again just as a loop decides to end is safe: the decision and the
// start take the same lock, so the working flag is never left set without a
// loop to honour it.
class ThreadLoopControl
{
public:
    // Sets working; when no loop runs, waits until the thread has returned
    // from its last run() and starts it with the inherited priority.
    void startWorking(QThread *thread);
    // Clears working and wakes a pause.
    void stopWorking();
    // In the loop, at the start of a pass: true to go on; false when working
    // is cleared, and the loop counts as ended from then on.
    bool continuePass();
    // In the loop: sleeps ms milliseconds, or less once working is cleared.
    void pause(int ms);

    bool isWorking() const { return working; }
    // From startWorking() until continuePass() returns false.
    bool isLoopRunning() const { return loopRunning; }

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> working{false};
    std::atomic<bool> loopRunning{false};
};
