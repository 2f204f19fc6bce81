/*
 * Tests two worker thread classes: VXThread, which is subclassed and calls virtual hooks, and
 * NBackgroundThread, which emits doWork for its receivers. The tests start, pause, stop, restart
 * and destroy the workers, and check which thread the code ran in and that no worker outlives its
 * object. Results pass from worker to test through atomics, and semaphores hold a step in place
 * where the timing has to be exact. Counts that grow in the background are polled with a time
 * limit, and proof that a loop still runs is taken from growth beyond a saved count.
 */
#include <QtTest>

#include "NBackgroundThread.h"
#include "VXThread.h"

#include <QElapsedTimer>
#include <QSemaphore>

#include <atomic>
#include <memory>

namespace {

// Counts its calls and remembers where they ran. doStep can be held at a
// gate, so a test decides when a step ends.
class CountingThread : public VXThread
{
public:
    // The worker calls the overrides below and uses these members, so it has to be joined before
    // they are destroyed; the base destructor would run too late for that. Only then can
    // workerObject be deleted from this thread. It is null if the worker never began, which delete
    // accepts.
    ~CountingThread() override
    {
        stopAndWait();
        delete workerObject.load();
    }

    std::atomic<int> begins{0};
    std::atomic<int> steps{0};
    std::atomic<int> ends{0};
    std::atomic<int> idles{0};
    std::atomic<QThread *> beginThread{nullptr};
    std::atomic<QThread *> stepThread{nullptr};
    std::atomic<QThread *> endThread{nullptr};
    // Lives in the worker from its first pass on; receives queued calls.
    std::atomic<QObject *> workerObject{nullptr};

    // A plain bool, so it must be set before the thread is started and left alone while it runs.
    bool gated = false;
    // A step releases entered on arrival and then waits for gate. A test acquires entered to know
    // that a step is in progress, and releases gate to let it end.
    QSemaphore entered;
    QSemaphore gate;

protected:
    void beginWork() override
    {
        beginThread = QThread::currentThread();
        // beginWork runs again after a restart, and the object from the first run is then kept.
        if (!workerObject)
            workerObject = new QObject;
        // Raised last, so a test that sees the new count also finds beginThread and workerObject
        // set. doStep likewise stores its thread before counting.
        ++begins;
    }
    void doStep() override
    {
        stepThread = QThread::currentThread();
        ++steps;
        if (gated) {
            entered.release();
            gate.acquire();
        }
    }
    void endWork() override
    {
        endThread = QThread::currentThread();
        ++ends;
    }
};

void countIdles(CountingThread &thread)
{
    // Without a context object the lambda runs directly in the emitting thread. It needs no event
    // loop in the test thread, but what it touches has to be atomic.
    QObject::connect(&thread, &VXThread::idle, [&thread] { ++thread.idles; });
}

// The worker's own end, seen from inside it.
void watchEnd(QThread &thread, std::atomic<bool> &ended)
{
    // QThread emits finished from the worker before wait() can return, so after a join the flag is
    // certain to be set.
    QObject::connect(&thread, &QThread::finished, [&ended] { ended = true; });
}

} // namespace

class tst_WorkerThreads : public QObject
{
    Q_OBJECT
private slots:
    // --- VXThread ---

    void idlesWithoutProcessing()
    {
        CountingThread thread;
        thread.setIdlePause(1);
        countIdles(thread);
        thread.init();
        QVERIFY(thread.isWorking());
        // Several idle rounds prove that the loop is turning, which gives meaning to the step
        // count of 0 below.
        QTRY_VERIFY(thread.idles >= 3);

        QCOMPARE(thread.steps.load(), 0);
        QCOMPARE(thread.begins.load(), 1);
        QCOMPARE(thread.beginThread.load(), static_cast<QThread *>(&thread));

        thread.finish();
        QVERIFY(!thread.isWorking());
        QCOMPARE(thread.ends.load(), 1);
        // endWork has run by the time finish() returns, and in the thread that called finish(),
        // unlike beginWork, which runs in the worker.
        QCOMPARE(thread.endThread.load(), QThread::currentThread());
        QVERIFY(thread.wait(5000));
    }

    // Steps run in the worker, and the worker handles calls queued to its
    // own objects between steps, with or without a time limit on them.
    void processingRunsStepsAndEvents_data()
    {
        QTest::addColumn<int>("stepPause");
        QTest::addColumn<bool>("pauseAfterStep");
        QTest::newRow("pause after step") << 1 << true;
        QTest::newRow("no pause after step") << 1 << false;
        QTest::newRow("step pause 0") << 0 << true;
    }
    void processingRunsStepsAndEvents()
    {
        QFETCH(int, stepPause);
        QFETCH(bool, pauseAfterStep);

        CountingThread thread;
        thread.setStepPause(stepPause);
        thread.setPauseAfterStep(pauseAfterStep);
        thread.initAndStart();
        QTRY_VERIFY(thread.steps >= 5);
        QCOMPARE(thread.stepThread.load(), static_cast<QThread *>(&thread));

        std::atomic<QThread *> calledIn{nullptr};
        QTRY_VERIFY(thread.workerObject != nullptr);
        // A queued call runs in the thread its target object lives in, and only when that thread
        // processes events, so this shows that the worker does so while stepping.
        QMetaObject::invokeMethod(
            thread.workerObject.load(), [&calledIn] { calledIn = QThread::currentThread(); }, Qt::QueuedConnection);
        QTRY_COMPARE(calledIn.load(), static_cast<QThread *>(&thread));

        thread.finish();
        QVERIFY(thread.wait(5000));
    }

    void stopProcessingLetsTheStepEnd()
    {
        CountingThread thread;
        thread.gated = true;
        thread.setIdlePause(1);
        countIdles(thread);
        thread.initAndStart();
        QVERIFY(thread.entered.tryAcquire(1, 5000));

        // The step is held at the gate here. Stopping neither interrupts it nor waits for it, so
        // the thread still counts as processing until the gate opens.
        thread.stopProcessing();
        QVERIFY(thread.isCurrentlyProcessing());
        QCOMPARE(thread.steps.load(), 1);

        thread.gate.release();
        QTRY_VERIFY(!thread.isCurrentlyProcessing());
        const int idlesAfterStep = thread.idles;
        // Three further idle rounds give the loop time to start another step, so the count staying
        // at 1 shows that none follows.
        QTRY_VERIFY(thread.idles >= idlesAfterStep + 3);
        QCOMPARE(thread.steps.load(), 1);
    }

    // init() on a running loop only sets the flag; once the loop has ended,
    // it starts the worker again.
    void restartsAfterFinish()
    {
        CountingThread thread;
        thread.setIdlePause(1);
        countIdles(thread);
        thread.init();
        QTRY_VERIFY(thread.idles >= 1);
        thread.init();
        QCOMPARE(thread.begins.load(), 1);

        thread.finish();
        QVERIFY(thread.wait(5000));
        // The same object is started a second time, and beginWork runs once more, giving 2. The
        // init() on the running loop added nothing.
        thread.init();
        QTRY_COMPARE(thread.begins.load(), 2);
        QVERIFY(thread.isRunning());
    }

    // Ending and starting again in quick succession never leaves the
    // working flag set without a loop to honour it.
    void rapidFinishAndInit()
    {
        CountingThread thread;
        thread.setIdlePause(0);
        thread.setStepPause(0);
        // Each start may arrive while the previous loop is still ending, and each finish before
        // the new loop has begun. Many rounds with no pauses make both overlaps likely.
        for (int i = 0; i < 200; ++i) {
            thread.initAndStart();
            thread.finish();
        }
        thread.initAndStart();
        const int steps = thread.steps;
        // More than ten new steps cannot be a leftover of an earlier round; they need a loop that
        // is running now.
        QTRY_VERIFY(thread.steps > steps + 10);
    }

    // The base destructor itself stops the loop and joins the worker, even
    // in the middle of a long idle pause.
    void destructionStopsAndJoins()
    {
        std::atomic<bool> ended{false};
        auto thread = std::make_unique<CountingThread>();
        // Ten minutes, against a limit of one minute below: a join that sat out the pause would
        // fail clearly, while a slow machine still passes.
        thread->setIdlePause(600000);
        countIdles(*thread);
        watchEnd(*thread, ended);
        thread->init();
        // Waits until the loop has begun, since otherwise the destruction might meet a thread that
        // had not got as far as its pause.
        QTRY_VERIFY(thread->begins == 1);

        QElapsedTimer clock;
        clock.start();
        // Runs ~CountingThread, whose stopAndWait() comes before the base destructor. The flag is
        // declared ahead of the thread, so it is still alive when the worker sets it.
        thread.reset();
        QVERIFY(ended);
        QVERIFY2(clock.elapsed() < 60000, "the idle pause was not cut short");
    }

    void destructionWhileStepping()
    {
        std::atomic<bool> ended{false};
        auto thread = std::make_unique<CountingThread>();
        thread->setStepPause(0);
        watchEnd(*thread, ended);
        thread->initAndStart();
        QTRY_VERIFY(thread->steps > 10);
        thread.reset();
        QVERIFY(ended);
    }

    // The destructor at the end of the scope is part of the test: it has to return although there
    // is no worker to join.
    void destroyingANeverStartedThread()
    {
        CountingThread thread;
        QVERIFY(!thread.isWorking());
        QVERIFY(!thread.isRunning());
    }

    // --- NBackgroundThread ---

    void backgroundEmitsUntilStopped()
    {
        std::atomic<int> work{0};
        std::atomic<QThread *> workThread{nullptr};
        // The second argument false leaves the thread stopped until startWorking(), so the
        // connections are in place before the first doWork.
        NBackgroundThread thread(0, false);
        connect(&thread, &NBackgroundThread::doWork, [&] {
            workThread = QThread::currentThread();
            ++work;
        });
        QVERIFY(!thread.isWorking());
        QVERIFY(!thread.isRunning());
        QCOMPARE(work.load(), 0);

        thread.startWorking();
        QVERIFY(thread.isWorking());
        QTRY_VERIFY(work >= 50);
        QVERIFY(thread.isRunning());
        QCOMPARE(workThread.load(), static_cast<QThread *>(&thread));

        thread.stopWorking();
        // Here stopping ends the thread itself, whereas a VXThread goes on idling after
        // stopProcessing().
        QTRY_VERIFY(!thread.isRunning());
        QVERIFY(thread.wait(5000));
        // Read after the join, so the count is final and any growth later comes from the restarted
        // worker.
        const int afterStop = work;
        QVERIFY(!thread.isCurrentlyProcessing());

        thread.startWorking();
        QTRY_VERIFY(work > afterStop + 10);
    }

    void backgroundStartsOnceWhileRunning()
    {
        std::atomic<int> starts{0};
        std::atomic<int> work{0};
        NBackgroundThread thread(1, false);
        connect(&thread, &QThread::started, [&starts] { ++starts; });
        connect(&thread, &NBackgroundThread::doWork, [&work] { ++work; });

        thread.startWorking();
        QTRY_VERIFY(work >= 2);
        thread.startWorking();
        thread.startWorking();
        // The further rounds give a wrongly repeated start time to show up before the starts are
        // counted.
        QTRY_VERIFY(work >= 5);
        QCOMPARE(starts.load(), 1);
    }

    void backgroundProcessingFlag()
    {
        QSemaphore entered;
        QSemaphore gate;
        std::atomic<bool> hold{true};
        NBackgroundThread thread(0, false);
        connect(&thread, &NBackgroundThread::doWork, [&] {
            // exchange() returns true only for the first call, so one round is held and later ones
            // pass freely. A single release of the gate is therefore enough.
            if (hold.exchange(false)) {
                entered.release();
                gate.acquire();
            }
        });
        thread.startWorking();
        QVERIFY(entered.tryAcquire(1, 5000));
        QVERIFY(thread.isCurrentlyProcessing());
        thread.stopWorking();
        // stopWorking() does not cut off a receiver that is still running: the flag stays set
        // until the handler returns.
        QVERIFY(thread.isCurrentlyProcessing());
        gate.release();
        QVERIFY(thread.wait(5000));
        QVERIFY(!thread.isCurrentlyProcessing());
        QVERIFY(!thread.isRunning());
    }

    // startNow begins working at once; destruction cuts the pause short and
    // joins the worker.
    void backgroundStartNowAndDestruction()
    {
        std::atomic<bool> ended{false};
        std::atomic<int> work{0};
        QElapsedTimer clock;
        {
            // Without the second argument the thread works from construction on, before the
            // connections below exist, so an early doWork may go uncounted. The block ends the
            // thread's life while ended, work and clock are still there to be used.
            NBackgroundThread thread(600000);
            connect(&thread, &NBackgroundThread::doWork, [&work] { ++work; });
            watchEnd(thread, ended);
            QVERIFY(thread.isWorking());
            // Waits for a running worker with no doWork in progress, so the time measured is that
            // of ending a waiting thread.
            QTRY_VERIFY(thread.isRunning() && !thread.isCurrentlyProcessing());
            clock.start();
        }
        QVERIFY(ended);
        QVERIFY2(clock.elapsed() < 60000, "the pause was not cut short");
    }

    void backgroundRapidStopAndStart()
    {
        std::atomic<int> work{0};
        NBackgroundThread thread(0, false);
        connect(&thread, &NBackgroundThread::doWork, [&work] { ++work; });
        // A start may meet a worker that is still on its way out from the stop before. The last
        // start must not be lost in that gap, which the growth of the count then proves.
        for (int i = 0; i < 200; ++i) {
            thread.startWorking();
            thread.stopWorking();
        }
        thread.startWorking();
        const int before = work;
        QTRY_VERIFY(work > before + 10);
        QVERIFY(thread.isRunning());
    }
};

QTEST_MAIN(tst_WorkerThreads)
#include "tst_WorkerThreads.moc"
