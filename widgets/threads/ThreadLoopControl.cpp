#include "ThreadLoopControl.h"

#include <QThread>

#include <chrono>

void ThreadLoopControl::startWorking(QThread *thread)
{
    std::lock_guard<std::mutex> lock(mutex);
    working = true;
    if (loopRunning)
        return;
    // A loop that has just decided to end may still be returning from run(),
    // and start() does nothing until it has.
    thread->wait();
    loopRunning = true;
    thread->start(QThread::InheritPriority);
}

void ThreadLoopControl::stopWorking()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        working = false;
    }
    wake.notify_all();
}

bool ThreadLoopControl::continuePass()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (working)
        return true;
    loopRunning = false;
    return false;
}

void ThreadLoopControl::pause(int ms)
{
    if (ms <= 0)
        return;
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !working; });
}
