#pragma once

#include "ThreadLoopControl.h"

#include <QThread>

#include <atomic>

// A ready-made worker that emits doWork() over and over, with a fixed pause
// after each emission, while it is working. A receiver connected directly
// runs in the worker inside the pass; one living in another thread gets the
// call queued, and the loop does not wait for it.
//
// Threads: startWorking() and stopWorking() are for the owning thread.
//
// Lifetime: no loop outlives its object. The destructor stops the loop,
// cutting short its pause, and waits for the worker to end; a directly
// connected receiver that is still inside doWork() finishes first.
class NBackgroundThread : public QThread
{
    Q_OBJECT
public:
    // With startNow the loop begins working at once, as startWorking() does.
    explicit NBackgroundThread(unsigned int pauseMs = 1000, bool startNow = true);
    ~NBackgroundThread() override;

    // Sets working and, unless the loop is running, starts the worker with
    // the inherited priority.
    void startWorking();
    // Clears working; the loop ends after its current emission, without
    // finishing its pause.
    void stopWorking();
    // stopWorking(), then waits until the worker has ended. From the worker
    // itself it only stops.
    void stopAndWait();

    bool isWorking() const { return control.isWorking(); }
    // Whether the loop runs (the class's own flag, not QThread's).
    bool isRunning() const { return control.isLoopRunning(); }
    // True while doWork() is being emitted.
    bool isCurrentlyProcessing() const { return currentlyProcessing; }
    unsigned int pauseMs() const { return pause; }

signals:
    // From the worker, once per pass.
    void doWork();

protected:
    void run() override;

private:
    const unsigned int pause;
    std::atomic<bool> currentlyProcessing{false};
    ThreadLoopControl control;   // the working and running flags
};
