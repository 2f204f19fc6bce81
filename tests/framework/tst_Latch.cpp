#include <QtTest>

#include "Latch.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// The latch the worker tests hold their workers in: a test that ends while
// a worker is held must not leave the worker in a latch that is gone.
class tst_Latch : public QObject
{
    Q_OBJECT
private slots:
    // The test goes without opening the latch, as one whose check failed
    // does: the held worker is let go at once, and the latch stays until it
    // has left, rather than the worker waking in freed memory when its hold
    // gives up.
    void itsEndLetsTheHeldWorkerGoFirst()
    {
        std::atomic<int> outcome = -1;
        std::optional<std::thread> worker;
        const auto joined = qScopeGuard([&] {
            if (worker)
                worker->join();
        });
        {
            kavtest::Latch latch;
            worker.emplace([&] { outcome = latch.hold(std::chrono::milliseconds(300)) ? 1 : 0; });
            QVERIFY(latch.reached());
        }
        worker->join();
        worker.reset();
        QCOMPARE(outcome.load(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_Latch)
#include "tst_Latch.moc"
