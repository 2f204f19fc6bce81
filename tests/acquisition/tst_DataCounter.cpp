#include <QtTest>

#include "DataCounter.h"
#include "FakeClock.h"

// A block: milliseconds after the previous one (or after the start), samples.
using Arrivals = QList<QPair<int, int>>;

class tst_DataCounter : public QObject
{
    Q_OBJECT
private slots:
    void dataRate_data()
    {
        QTest::addColumn<Arrivals>("arrivals");
        QTest::addColumn<int>("thenMs");
        QTest::addColumn<double>("rate");

        QTest::newRow("nothing counted") << Arrivals{} << 0 << 0.0;
        // The only block is this millisecond's: no span to divide by.
        QTest::newRow("one block just now") << Arrivals{{0, 12}} << 0 << 0.0;
        QTest::newRow("two blocks in one millisecond") << Arrivals{{0, 6}, {0, 6}} << 0 << 0.0;
        QTest::newRow("one block a second ago") << Arrivals{{0, 250}} << 1000 << 250.0;
        QTest::newRow("steady 125 Hz in 50 ms blocks")
            << Arrivals{{0, 6}, {50, 6}, {50, 7}, {50, 6}, {50, 6}} << 50 << 31.0 * 1000.0 / 250.0;
        QTest::newRow("all blocks older than the window") << Arrivals{{0, 100}, {10, 100}} << 3100 << 0.0;
        // The first block left the window; the span starts at the second.
        QTest::newRow("window cuts the oldest")
            << Arrivals{{0, 500}, {2000, 100}, {1000, 100}} << 500 << 200.0 * 1000.0 / 1500.0;
        QTest::newRow("empty blocks count nothing") << Arrivals{{0, 0}, {100, -3}} << 100 << 0.0;
    }

    void dataRate()
    {
        QFETCH(Arrivals, arrivals);
        QFETCH(int, thenMs);
        QFETCH(double, rate);

        FakeClock clock;
        DataCounter counter;
        for (const auto &[afterMs, samples] : arrivals) {
            clock.advance(afterMs);
            counter.addFrame(samples);
        }
        clock.advance(thenMs);
        QCOMPARE(counter.dataRate(), rate);
    }

    void keepsOnlyTheWindow()
    {
        FakeClock clock;
        DataCounter counter;
        for (int i = 0; i < 1000; ++i) {
            counter.addFrame(5);
            clock.advance(50);
        }
        // 3000 ms of 50 ms blocks, the block on the edge included.
        QCOMPARE(counter.frames.size(), 61);
        QCOMPARE(counter.packets(), 5000);
        QCOMPARE(counter.lastDataTimestamp(), clock.monotonicNow() - 50);
    }

    // The rate is taken over real time: the system's date and time set
    // forward or back between blocks changes neither the rate nor the time
    // data last came.
    void systemTimeStepChangesNothing_data()
    {
        QTest::addColumn<qint64>("wallStepMs");
        QTest::newRow("set forward an hour") << 3600000LL;
        QTest::newRow("set back an hour") << -3600000LL;
    }
    void systemTimeStepChangesNothing()
    {
        QFETCH(qint64, wallStepMs);
        FakeClock clock;
        DataCounter counter;
        for (int i = 0; i < 20; ++i) {
            counter.addFrame(5);
            clock.advance(50);
            if (i == 10)
                clock.stepWall(wallStepMs);
        }
        // 20 blocks of 5 samples over a second.
        QCOMPARE(counter.frames.size(), 20);
        QCOMPARE(counter.dataRate(), 100.0);
        QCOMPARE(counter.lastDataTimestamp(), clock.monotonicNow() - 50);
    }

    void resetAndTime()
    {
        FakeClock clock;
        DataCounter counter;
        QCOMPARE(counter.intervalMS(), 3000);
        QCOMPARE(counter.lostPackets, -1);
        counter.addFrame(10);
        clock.advance(700);

        counter.reset(-1);
        QCOMPARE(counter.packets(), 0);
        QVERIFY(counter.frames.isEmpty());
        QCOMPARE(counter.lastDataTimestamp(), clock.monotonicNow());
        QCOMPARE(counter.intervalMS(), 3000);

        counter.start(5000);
        QCOMPARE(counter.intervalMS(), 5000);
        counter.reset(0);
        QCOMPARE(counter.intervalMS(), 5000);

        clock.advance(1234);
        counter.updateTime();
        QCOMPARE(counter.lastDataTimestamp(), clock.monotonicNow());
        QCOMPARE(counter.packets(), 0);
        // An empty block is no sign of data.
        clock.advance(1);
        counter.addFrame(0);
        QCOMPARE(counter.lastDataTimestamp(), clock.monotonicNow() - 1);

        counter.setIntervalMs(100);
        QCOMPARE(counter.intervalMS(), 100);
    }
};

QTEST_GUILESS_MAIN(tst_DataCounter)
#include "tst_DataCounter.moc"
