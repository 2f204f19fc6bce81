#pragma once

#include "ThreadLoopControl.h"

#include <QThread>

#include <atomic>

// A thread with a processing loop for repeated background work. A subclass
// supplies doStep(); while the thread is working, each pass runs one step and
// pauses briefly when processing is on, or idles for a longer pause when it
// is off, then handles the thread's own pending events and emits idle().
//
// Threads: init(), finish() and the processing switches are for the owning
// thread; beginWork() and doStep() run in the worker, endWork() in the
// thread that calls finish(). The flags are atomic, so no lock is needed to
// switch them; the pauses are meant to be set before init().
//
// Lifetime: no loop outlives its object. The destructor stops the loop and
// waits for the worker to end (cutting short any pause). A subclass whose
// doStep() uses its own members must call stopAndWait() first thing in its
// own destructor, since by the time this base destructor runs those members
// are gone while a step may still be running.
class VXThread : public QThread
{
    Q_OBJECT
public:
    explicit VXThread(QObject *parent = nullptr);
    ~VXThread() override;

    // Sets working and starts the worker (with the inherited priority)
    // unless its loop is already running.
    void init();
    // init(), then processing on.
    void initAndStart();
    // endWork(), then working cleared; the loop ends after its current pass.
    // Does not wait: see stopAndWait().
    void finish();
    // Clears working and waits until the worker has ended; returns at once
    // when it never ran. From the worker itself it only clears working.
    void stopAndWait();

    // A step that is running is never interrupted.
    void startProcessing() { setIsProcessing(true); }
    void stopProcessing() { setIsProcessing(false); }
    void setIsProcessing(bool value) { processing = value; }

    bool isWorking() const { return control.isWorking(); }
    bool isProcessing() const { return processing; }
    // True while doStep() runs.
    bool isCurrentlyProcessing() const { return currentlyProcessing; }

    // Milliseconds slept after a step (default 10); also the longest time
    // spent on pending events per call. 0: steps run back to back and
    // events are handled without a time limit.
    void setStepPause(int ms) { stepPause = ms; }
    int getStepPause() const { return stepPause; }
    // Milliseconds slept by a pass without processing (default 100).
    void setIdlePause(int ms) { idlePause = ms; }
    int getIdlePause() const { return idlePause; }
    // Whether a processing pass sleeps after its step (default true).
    void setPauseAfterStep(bool value) { pauseAfterStep = value; }
    bool getPauseAfterStep() const { return pauseAfterStep; }

signals:
    // From the worker, after every pass.
    void idle();

protected:
    void run() override;

    // Once at the start of the loop, in the worker.
    virtual void beginWork() {}
    // One step of work, in the worker.
    virtual void doStep() = 0;
    // From finish(), in the calling thread, before working is cleared.
    virtual void endWork() {}

private:
    void processPendingEvents();

    std::atomic<bool> pauseAfterStep{true};
    std::atomic<int> stepPause{10};
    std::atomic<int> idlePause{100};
    std::atomic<bool> processing{false};
    std::atomic<bool> currentlyProcessing{false};
    ThreadLoopControl control;   // the working flag
};
