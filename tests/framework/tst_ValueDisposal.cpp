#include <QtTest>

#include "ValueDisposal.h"

#include <QMap>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Notes the thread and the order it was destroyed in; one may be held up in
// its destructor until the test lets it go.
struct Probe
{
    struct Log
    {
        std::mutex mutex;
        std::condition_variable released;
        bool holding = false;
        QList<int> order;
        QList<Qt::HANDLE> threads;
    };

    Probe(Log *log, int number, bool holds = false) : log(log), number(number), holds(holds) {}
    Probe(Probe &&other) noexcept
        : log(std::exchange(other.log, nullptr)), number(other.number), holds(other.holds)
    {
    }
    ~Probe()
    {
        if (!log)
            return;
        std::unique_lock lock(log->mutex);
        if (holds)
            log->released.wait(lock, [this] { return !log->holding; });
        log->order.append(number);
        log->threads.append(QThread::currentThreadId());
    }

    Log *log;
    int number;
    bool holds;
};

} // namespace

class tst_ValueDisposal : public QObject
{
    Q_OBJECT
private slots:
    void valuesGoOnAnotherThreadInTheirOrder();
    void theCallerDoesNotWaitForADestructor();
    void aMapHandedOverIsEmptiedAtOnce();
};

void tst_ValueDisposal::valuesGoOnAnotherThreadInTheirOrder()
{
    Probe::Log log;
    for (int i = 0; i < 5; ++i)
        ValueDisposal::dispose(Probe(&log, i));
    ValueDisposal::settle();
    QCOMPARE(log.order, QList<int>({0, 1, 2, 3, 4}));
    for (Qt::HANDLE thread : std::as_const(log.threads))
        QVERIFY(thread != QThread::currentThreadId());
}

// A destructor that takes long holds up the disposal thread, not the one
// that handed the value over.
void tst_ValueDisposal::theCallerDoesNotWaitForADestructor()
{
    Probe::Log log;
    log.holding = true;
    // Lets the destructor go in the end should the hand-over wait for it.
    std::thread safety([&log] {
        std::unique_lock lock(log.mutex);
        log.released.wait_for(lock, std::chrono::seconds(5), [&log] { return !log.holding; });
        log.holding = false;
        log.released.notify_all();
    });
    ValueDisposal::dispose(Probe(&log, 1, true));
    ValueDisposal::dispose(Probe(&log, 2));
    bool untouched = false;
    {
        const std::lock_guard lock(log.mutex);
        untouched = log.order.isEmpty();
        log.holding = false;
    }
    log.released.notify_all();
    safety.join();
    QVERIFY(untouched);
    ValueDisposal::settle();
    QCOMPARE(log.order, QList<int>({1, 2}));
}

void tst_ValueDisposal::aMapHandedOverIsEmptiedAtOnce()
{
    QMap<int, QString> markers;
    for (int i = 0; i < 1000; ++i)
        markers.insert(i, QStringLiteral("R"));
    // The one copy of the data left goes with the map handed over.
    const QMap<int, QString> kept = markers;
    ValueDisposal::dispose(std::exchange(markers, {}));
    QVERIFY(markers.isEmpty());
    ValueDisposal::settle();
    QCOMPARE(kept.size(), 1000);
    QCOMPARE(kept.value(999), QStringLiteral("R"));
}

QTEST_GUILESS_MAIN(tst_ValueDisposal)
#include "tst_ValueDisposal.moc"
