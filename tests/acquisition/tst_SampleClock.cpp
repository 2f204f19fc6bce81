/*
 * Checks that SampleClock turns elapsed time into whole samples without drifting, bursting or
 * losing the fraction between ticks. A test creates a FakeClock first and then the pacer, and
 * calls tick() once to fix the starting point. From then on it moves the clock by hand and
 * compares what tick() returns with the time that passed.
 */
#include <QtTest>

#include "FakeClock.h"
#include "SampleClock.h"

class tst_SampleClock : public QObject
{
    Q_OBJECT
private slots:
    void exactOverIrregularTicks_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<int>>("gapsMs");

        const QList<int> jitter{50, 49, 51, 73, 12, 50, 1, 0, 99, 50, 47, 53, 250, 3, 50};
        QTest::newRow("125 Hz") << 125.0 << jitter;
        QTest::newRow("10 Hz") << 10.0 << jitter;
        QTest::newRow("333 Hz") << 333.0 << jitter;
        QTest::newRow("2000 Hz") << 2000.0 << jitter;
        QTest::newRow("fractional rate") << 62.5 << jitter;
        // At 333 Hz a gap of 1 ms is worth 0.333 samples, so most ticks return 0 and only the
        // carried fraction ever makes up a whole sample.
        QTest::newRow("one millisecond at a time") << 333.0 << QList<int>(3000, 1);
        QTest::newRow("steady 40 ms") << 256.0 << QList<int>(500, 40);
    }

    void exactOverIrregularTicks()
    {
        QFETCH(double, rate);
        QFETCH(QList<int>, gapsMs);

        FakeClock clock;
        SampleClock pacer;
        pacer.setRate(rate);
        QCOMPARE(pacer.tick(), 0); // starts the clock
        qint64 totalMs = 0;
        qint64 delivered = 0;
        for (int gap : gapsMs) {
            clock.advance(gap);
            totalMs += gap;
            const int due = pacer.tick();
            QVERIFY(due >= 0);
            // Summing before comparing exposes rounding that builds up. At 125 Hz the first gaps
            // of 50, 49 and 51 ms bring the total to 6.25, 12.375 and 18.75 samples, so these
            // three ticks return 6 each.
            delivered += due;
            // Never ahead of time, never a whole sample behind.
            QCOMPARE(delivered, qint64(std::floor(double(totalMs) * rate / 1000.0)));
            QVERIFY(pacer.sampleFraction() >= 0.0 && pacer.sampleFraction() < 1.0);
        }
    }

    void restartForgetsTheTimeBefore()
    {
        FakeClock clock;
        SampleClock pacer;
        pacer.setRate(1000.0);
        pacer.tick();
        clock.advance(20);
        QCOMPARE(pacer.tick(), 20);
        clock.advance(3600 * 1000);
        pacer.restart();
        // restart() leaves no start time behind, so the next tick() returns 0 and takes the
        // present moment as its start; the hour is not owed.
        QCOMPARE(pacer.lastTickMs(), qint64(0));
        QCOMPARE(pacer.tick(), 0);
        QCOMPARE(pacer.lastTickMs(), clock.monotonicNow());
        clock.advance(50);
        QCOMPARE(pacer.tick(), 50);
    }

    // Only real time is owed, up to the longest catch-up: a change of the
    // system's date and time between two ticks neither bursts nor stalls.
    void gapsThatAreNotOwed_data()
    {
        QTest::addColumn<qint64>("passedMs");
        QTest::addColumn<qint64>("wallStepMs");
        QTest::addColumn<int>("due");

        QTest::newRow("longest catch-up") << SampleClock::kMaxCatchUpMs << 0LL << int(SampleClock::kMaxCatchUpMs);
        // Beyond the limit the whole gap is dropped, not shortened to kMaxCatchUpMs.
        QTest::newRow("held up for an hour") << qint64(3600 * 1000) << 0LL << 0;
        QTest::newRow("system time set back a minute") << 20LL << qint64(-60 * 1000) << 20;
        QTest::newRow("system time set forward 2 s") << 20LL << 2000LL << 20;
        QTest::newRow("system time set forward an hour") << 20LL << qint64(3600 * 1000) << 20;
    }

    void gapsThatAreNotOwed()
    {
        QFETCH(qint64, passedMs);
        QFETCH(qint64, wallStepMs);
        QFETCH(int, due);

        FakeClock clock;
        SampleClock pacer;
        pacer.setRate(1000.0);
        pacer.tick();
        clock.advance(passedMs / 2);
        // The wall clock jumps in the middle of the gap, while the two advances still add up to
        // passedMs.
        clock.stepWall(wallStepMs);
        clock.advance(passedMs - passedMs / 2);
        QCOMPARE(pacer.tick(), due);
        // Either way it paces on from here.
        clock.advance(30);
        QCOMPARE(pacer.tick(), 30);
    }

    void rateChangeKeepsWhatWasDue()
    {
        FakeClock clock;
        SampleClock pacer;
        pacer.setRate(125.0);
        pacer.tick();
        clock.advance(20); // 2.5 samples due
        QCOMPARE(pacer.tick(), 2);
        QCOMPARE(pacer.sampleFraction(), 0.5);
        pacer.setRate(250.0);
        QCOMPARE(pacer.samplesPerMs(), 0.25);
        clock.advance(2); // 0.5 + 0.5
        QCOMPARE(pacer.tick(), 1);
        QCOMPARE(pacer.sampleFraction(), 0.0);
        // Rates not above 0 are ignored.
        pacer.setRate(0.0);
        pacer.setRate(-5.0);
        pacer.setRate(qQNaN());
        clock.advance(40);
        // 40 ms at the surviving 0.25 samples per ms gives 10.
        QCOMPARE(pacer.tick(), 10);
    }

    void noRateNoSamples()
    {
        FakeClock clock;
        SampleClock pacer;
        pacer.tick();
        clock.advance(500);
        QCOMPARE(pacer.tick(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_SampleClock)
#include "tst_SampleClock.moc"
