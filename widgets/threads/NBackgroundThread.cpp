/*
 * Runs an emit-and-pause loop in a worker thread, with ThreadLoopControl deciding before each pass
 * whether it goes on.
 */
#include "NBackgroundThread.h"

#include <algorithm>
#include <limits>

NBackgroundThread::NBackgroundThread(unsigned int pauseMs, bool startNow) : pause(pauseMs)
{
    if (startNow)
        startWorking();
}

NBackgroundThread::~NBackgroundThread()
{
    stopAndWait();
}

void NBackgroundThread::startWorking()
{
    control.startWorking(this);
}

void NBackgroundThread::stopWorking()
{
    control.stopWorking();
}

void NBackgroundThread::stopAndWait()
{
    stopWorking();
    // A thread cannot wait for its own end.
    if (QThread::currentThread() != this)
        wait();
}

void NBackgroundThread::run()
{
    // The pause is passed on as an int; a larger value could turn negative and skip the pause.
    const int pauseMs = static_cast<int>(std::min<unsigned int>(pause, std::numeric_limits<int>::max()));
    while (control.continuePass()) {
        currentlyProcessing = true;
        emit doWork();
        currentlyProcessing = false;
        control.pause(pauseMs);
    }
    currentlyProcessing = false;
}
