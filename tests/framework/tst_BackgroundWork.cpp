#include <QtTest>

#include "BackgroundWork.h"
#include "Latch.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace {

// Counts its instances: a result a stop drops must still be destroyed.
struct Counted
{
    explicit Counted(int v) : value(v) { ++alive; }
    Counted(const Counted &other) : value(other.value) { ++alive; }
    ~Counted() { --alive; }
    int value;
    static inline std::atomic<int> alive{0};
};

// Notes the thread it is destroyed on, as a result, or in what the work or
// done captured, that owns a reader or a file would have to be let go there.
struct DestroyedOn
{
    explicit DestroyedOn(std::shared_ptr<std::atomic<QThread *>> on) : thread(std::move(on)) {}
    DestroyedOn(const DestroyedOn &) = default;
    DestroyedOn(DestroyedOn &&other) noexcept : thread(std::move(other.thread)) {}
    ~DestroyedOn()
    {
        if (thread)
            thread->store(QThread::currentThread());
    }
    std::shared_ptr<std::atomic<QThread *>> thread;
};

} // namespace

class tst_BackgroundWork : public QObject
{
    Q_OBJECT
private slots:
    void resultAndProgressReachTheContextThread();
    void workReturningNothing();
    void stopDropsWhatIsQueuedAndEndsTheWork_data();
    void stopDropsWhatIsQueuedAndEndsTheWork();
    void aNewStartStopsTheRunBefore();
    void finishHandsTheResultOverAtOnce();
    void everythingOfARunEndsOnTheContextThread_data();
    void everythingOfARunEndsOnTheContextThread();
    void abandonedWorkEndsOnItsOwn();
    void abandonMeetingTheLastHandOverLeavesNothing();
    void aLoweredWorkerLeavesTheOtherThreadsAlone();
};

// Progress arrives in order, then the result, on the thread of the context;
// the work ran on another named thread.
void tst_BackgroundWork::resultAndProgressReachTheContextThread()
{
    QObject context;
    BackgroundWork work;
    QList<int> progress;
    std::optional<QString> result;
    QString workerName;
    QThread *ranOn = nullptr;
    work.start(
        &context, QStringLiteral("Test work"),
        [&workerName, &ranOn](const BackgroundWork::Control &) {
            workerName = QThread::currentThread()->objectName();
            ranOn = QThread::currentThread();
            return QStringLiteral("done");
        },
        [&result](QString text) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            result = text;
        });
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, QStringLiteral("done"));
    QCOMPARE(workerName, QStringLiteral("Test work"));
    QVERIFY(ranOn != QCoreApplication::instance()->thread());

    work.start(
        &context, QStringLiteral("Test work"),
        [&progress](const BackgroundWork::Control &control) {
            for (int p = 1; p <= 5; ++p)
                control.post([p, &progress] { progress.append(p); });
            return 0;
        },
        [&progress](int) { progress.append(100); });
    QTRY_COMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 100}));
    QVERIFY(!work.isRunning());
}

void tst_BackgroundWork::workReturningNothing()
{
    QObject context;
    BackgroundWork work;
    bool ran = false;
    bool told = false;
    work.start(&context, QStringLiteral("Plain"), [&ran](const BackgroundWork::Control &) { ran = true; },
               [&told] { told = true; });
    work.wait();
    QVERIFY(ran);
    QVERIFY(!told); // only through the event queue
    QTRY_VERIFY(told);
}

// A stop while the work runs ends it (it reads the flag), and a stop after
// it ended but before its result's turn in the queue drops the result; both
// destroy the result and deliver nothing, progress included.
void tst_BackgroundWork::stopDropsWhatIsQueuedAndEndsTheWork_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("while it runs") << true;
    QTest::newRow("after it ended, before its result's turn") << false;
    QTest::newRow("asked without waiting, while it runs") << true;
}

void tst_BackgroundWork::stopDropsWhatIsQueuedAndEndsTheWork()
{
    QFETCH(bool, whileRunning);
    QObject context;
    int delivered = 0;
    {
        BackgroundWork work;
        std::binary_semaphore started(0);
        std::atomic<bool> sawStop{false};
        work.start(
            &context, QStringLiteral("Stopped"),
            [&, whileRunning](const BackgroundWork::Control &control) {
                control.post([&delivered] { ++delivered; });
                started.release();
                while (whileRunning && !control.stopped())
                    QThread::yieldCurrentThread();
                sawStop = control.stopped();
                return Counted(7);
            },
            [&delivered](Counted) { ++delivered; });
        started.acquire();
        const bool withoutWaiting = QByteArray(QTest::currentDataTag()).startsWith("asked");
        if (!whileRunning)
            work.wait();
        if (withoutWaiting) {
            work.requestStop();
            QCoreApplication::sendPostedEvents();
            work.wait();
        } else {
            work.stop();
        }
        QCOMPARE(sawStop.load(), whileRunning);
        QVERIFY(!work.isRunning());
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered, 0);
    QCOMPARE(Counted::alive.load(), 0);
}

void tst_BackgroundWork::aNewStartStopsTheRunBefore()
{
    QObject context;
    BackgroundWork work;
    QStringList results;
    std::atomic<bool> firstStopped{false};
    work.start(
        &context, QStringLiteral("First"),
        [&firstStopped](const BackgroundWork::Control &control) {
            while (!control.stopped())
                QThread::yieldCurrentThread();
            firstStopped = true;
            return QStringLiteral("first");
        },
        [&results](QString text) { results.append(text); });
    work.start(&context, QStringLiteral("Second"), [](const BackgroundWork::Control &) { return QStringLiteral("second"); },
               [&results](QString text) { results.append(text); });
    QVERIFY(firstStopped);
    QTRY_COMPARE(results, QStringList{QStringLiteral("second")});
}

// For a taker that cannot wait for the event queue: done runs inside
// finish(), once; the queued hand-over comes to nothing.
void tst_BackgroundWork::finishHandsTheResultOverAtOnce()
{
    QObject context;
    BackgroundWork work;
    QList<int> results;
    work.start(&context, QStringLiteral("Finished"), [](const BackgroundWork::Control &) { return 42; },
               [&results](int value) { results.append(value); });
    work.finish();
    QCOMPARE(results, QList<int>{42});
    QCoreApplication::sendPostedEvents();
    QCOMPARE(results, QList<int>{42});

    // Once handed over through the queue, a finish has nothing more to give.
    work.start(&context, QStringLiteral("Finished"), [](const BackgroundWork::Control &) { return 7; },
               [&results](int value) { results.append(value); });
    QTRY_COMPARE(results, (QList<int>{42, 7}));
    work.finish();
    QCOMPARE(results, (QList<int>{42, 7}));
}

// The result (taken by done, or dropped by a stop), and what the work and
// done captured, are destroyed on the context's thread, however the run ends.
void tst_BackgroundWork::everythingOfARunEndsOnTheContextThread_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("handed over") << QStringLiteral("queue");
    QTest::newRow("finished") << QStringLiteral("finish");
    QTest::newRow("stopped while running") << QStringLiteral("stop");
    QTest::newRow("stop asked, then destroyed") << QStringLiteral("request");
    QTest::newRow("stopped once its result is queued") << QStringLiteral("stop queued");
}

void tst_BackgroundWork::everythingOfARunEndsOnTheContextThread()
{
    QFETCH(QString, ending);
    const auto fresh = [] { return std::make_shared<std::atomic<QThread *>>(nullptr); };
    const auto result = fresh();
    const auto workCapture = fresh();
    const auto doneCapture = fresh();
    QObject context;
    bool delivered = false;
    {
        BackgroundWork work;
        std::binary_semaphore started(0);
        work.start(
            &context, QStringLiteral("Ends"),
            [&started, result, kept = DestroyedOn(workCapture), ending](const BackgroundWork::Control &control) {
                started.release();
                while ((ending == "stop" || ending == "request") && !control.stopped())
                    QThread::yieldCurrentThread();
                return DestroyedOn(result);
            },
            [&delivered, kept = DestroyedOn(doneCapture)](DestroyedOn) { delivered = true; });
        started.acquire();
        if (ending == "queue") {
            QTRY_VERIFY(delivered);
        } else if (ending == "finish") {
            work.finish();
            QVERIFY(delivered);
        } else if (ending == "stop") {
            work.stop();
        } else if (ending == "request") {
            work.requestStop();
        } else {
            while (work.isRunning())
                QThread::yieldCurrentThread();
            work.stop();
        }
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered, ending == "queue" || ending == "finish");
    QThread *const home = QThread::currentThread();
    QCOMPARE(result->load(), home);
    QCOMPARE(workCapture->load(), home);
    QCOMPARE(doneCapture->load(), home);
}

// A stop that does not wait: it returns while the work is held, and the
// context and the work's owner may go at once. The work, let on, sees the
// stop and ends; nothing it posts or returns arrives, and what it returned
// and captured is destroyed on the main thread once it has ended.
void tst_BackgroundWork::abandonedWorkEndsOnItsOwn()
{
    const auto result = std::make_shared<std::atomic<QThread *>>(nullptr);
    const auto workCapture = std::make_shared<std::atomic<QThread *>>(nullptr);
    kavtest::Latch latch;
    int delivered = 0;
    std::atomic<bool> sawStop{false};
    {
        auto context = std::make_unique<QObject>();
        BackgroundWork work;
        work.start(
            context.get(), QStringLiteral("Abandoned"),
            [&, result, kept = DestroyedOn(workCapture)](const BackgroundWork::Control &control) {
                latch.hold(std::chrono::seconds(5));
                sawStop = control.stopped();
                control.post([&delivered] { ++delivered; });
                return DestroyedOn(result);
            },
            [&delivered](DestroyedOn) { ++delivered; });
        QVERIFY(latch.reached());
        work.abandon();
        QVERIFY2(latch.holding(), "abandon() waited for the work");
        context.reset();
    }
    QVERIFY2(latch.holding(), "the owner's end waited for the work");
    latch.open();
    QTRY_COMPARE(result->load(), QThread::currentThread());
    QCOMPARE(workCapture->load(), QThread::currentThread());
    QVERIFY(sawStop);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered, 0);
}

// abandon() as the work ends: the work, told to stop, returns and hands its
// result over at once, and its thread may end before abandon() watches it.
// In every round the work, its thread and its result still go (a filtered
// copy's reader holds its file open and its name taken until then).
void tst_BackgroundWork::abandonMeetingTheLastHandOverLeavesNothing()
{
    constexpr int kRounds = 300;
    QCOMPARE(Counted::alive.load(), 0);
    QObject context;
    for (int round = 0; round < kRounds; ++round) {
        // Shared: an abandoned work may look at it after the round.
        const auto running = std::make_shared<std::atomic<bool>>(false);
        // From no wait at all to about as long as abandon() takes to
        // watch the thread.
        const int lag = (round % 30) * 40;
        BackgroundWork work;
        work.start(
            &context, QStringLiteral("Abandoned at its end"),
            [running, lag](const BackgroundWork::Control &control) {
                *running = true;
                while (!control.stopped()) {
                }
                for (volatile int spin = 0; spin < lag; spin = spin + 1) {
                }
                return Counted(1);
            },
            [](Counted) { QFAIL("an abandoned result was handed over"); });
        while (!running->load())
            std::this_thread::yield();
        work.abandon();
    }
    QTRY_COMPARE_WITH_TIMEOUT(Counted::alive.load(), 0, 3000);
}

// A worker that gives way lowers itself and the threads it starts after, by
// the steps asked and no lower than the lowest; the thread that started it
// (the window's) keeps its share.
void tst_BackgroundWork::aLoweredWorkerLeavesTheOtherThreadsAlone()
{
#ifndef __linux__
    QSKIP("a niceness per thread is Linux's");
#else
    const auto niceness = [] { return getpriority(PRIO_PROCESS, 0); };
    const int before = niceness();
    int lowered = 0;
    int lowest = 0;
    int ofItsOwnThread = 0;
    std::thread([&] {
        BackgroundWork::lowerThisThread(3);
        lowered = niceness();
        std::thread([&] { ofItsOwnThread = niceness(); }).join();
        BackgroundWork::lowerThisThread(40);
        lowest = niceness();
    }).join();
    QCOMPARE(lowered, std::min(before + 3, 19));
    QCOMPARE(ofItsOwnThread, lowered);
    QCOMPARE(lowest, 19);
    QCOMPARE(niceness(), before);
#endif
}

QTEST_GUILESS_MAIN(tst_BackgroundWork)
#include "tst_BackgroundWork.moc"
