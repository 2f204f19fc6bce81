/*
 * Drives a subclass's steps in a worker loop, with ThreadLoopControl deciding when it starts and
 * ends.
 */
#include "VXThread.h"

#include <QCoreApplication>
#include <QEventLoop>

VXThread::VXThread(QObject *parent) : QThread(parent) {}

VXThread::~VXThread()
{
    stopAndWait();
}

void VXThread::init()
{
    control.startWorking(this);
}

void VXThread::initAndStart()
{
    init();
    startProcessing();
}

void VXThread::finish()
{
    endWork();
    control.stopWorking();
}

void VXThread::stopAndWait()
{
    control.stopWorking();
    if (QThread::currentThread() != this)
        wait();
}

void VXThread::processPendingEvents()
{
    // Read once, since another thread may change it between test and use.
    const int limit = stepPause;
    if (limit > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, limit);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void VXThread::run()
{
    beginWork();
    while (control.continuePass()) {
        if (processing) {
            currentlyProcessing = true;
            doStep();
            currentlyProcessing = false;
            if (pauseAfterStep && stepPause > 0)
                control.pause(stepPause);
        } else {
            // startProcessing() does not wake this pause, so the first step can come up to
            // idlePause milliseconds later.
            control.pause(idlePause);
        }
        // run() does not enter exec(), so this call delivers events queued for objects living in
        // the worker.
        processPendingEvents();
        emit idle();
    }
}
