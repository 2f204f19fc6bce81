/*
 * Checks a source of time that normally passes on the system's clocks and that a fake can replace
 * for as long as the fake object lives. It has two readings: the wall clock, which can be set back
 * and forth, and a monotonic one for measuring spans.
 */
#include <QtTest>

#include "FakeClock.h"
#include "NClock.h"

class tst_NClock : public QObject
{
    Q_OBJECT
private slots:
    void followsTheSystemClockUntilReplaced()
    {
        QVERIFY(!NClock::isReplaced());
        // The reading is held between two direct ones, so the check needs no tolerance, however
        // slowly the test runs.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 now = NClock::currentMSecsSinceEpoch();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(before <= now && now <= after);
    }

    // The monotonic clock keeps the pace of real time, in milliseconds.
    void monotonicClockCountsMilliseconds()
    {
        QElapsedTimer timer;
        timer.start();
        const qint64 first = NClock::monotonicMs();
        QTest::qSleep(20);
        const qint64 second = NClock::monotonicMs();
        const qint64 elapsed = timer.elapsed();
        // The upper bound is the time measured, not 20 ms, because a sleep may last longer on a
        // busy machine. The extra millisecond covers rounding: readings at 0.5 and 21.4 ms give
        // 21, while a span of 20.9 ms is counted as 20.
        QVERIFY2(second - first >= 19 && second - first <= elapsed + 1,
                 qPrintable(QStringLiteral("%1 ms read over %2 ms").arg(second - first).arg(elapsed)));
    }

    void fakeClockMovesOnlyWhenTold()
    {
        // Read before the fake takes over, to compare with the system's monotonic clock once it is
        // back.
        const qint64 systemMonotonic = NClock::monotonicMs();
        {
            FakeClock clock(1000);
            QVERIFY(NClock::isReplaced());
            QCOMPARE(NClock::currentMSecsSinceEpoch(), qint64(1000));
            // The monotonic start value has no meaning of its own, so the checks below use
            // differences from it.
            const qint64 monotonic = NClock::monotonicMs();
            QCOMPARE(monotonic, clock.monotonicNow());
            clock.advance(12345);
            QCOMPARE(NClock::currentMSecsSinceEpoch(), qint64(13345));
            QCOMPARE(NClock::monotonicMs(), monotonic + 12345);
            QCOMPARE(NClock::currentDateTime(), QDateTime::fromMSecsSinceEpoch(13345));
            QCOMPARE(NClock::currentDateTime().timeSpec(), Qt::LocalTime);
            clock.set(FakeClock::kStart);
            QCOMPARE(NClock::currentDateTime().toUTC(),
                     QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
            // Both clocks have moved by the same amount since the start at 1000: first 12345, then
            // the rest of the way to kStart.
            QCOMPARE(NClock::monotonicMs(), monotonic + FakeClock::kStart - 1000);
            // The system's date and time set back and forth: the monotonic
            // clock does not follow.
            const qint64 before = NClock::monotonicMs();
            clock.stepWall(-3600 * 1000);
            // One hour back and then two hours forward leave the wall clock one hour ahead of
            // kStart.
            QCOMPARE(NClock::currentMSecsSinceEpoch(), FakeClock::kStart - 3600 * 1000);
            clock.stepWall(7200 * 1000);
            QCOMPARE(NClock::currentMSecsSinceEpoch(), FakeClock::kStart + 3600 * 1000);
            QCOMPARE(NClock::monotonicMs(), before);
        }
        // Gone with the fake: the system's clocks again.
        QVERIFY(!NClock::isReplaced());
        // A minute is generous for a slow machine and still far too little for a leftover of the
        // fake's time to pass.
        QVERIFY(qAbs(NClock::currentMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);
        const qint64 monotonicAfter = NClock::monotonicMs();
        QVERIFY(monotonicAfter >= systemMonotonic && monotonicAfter - systemMonotonic < 60000);
    }
};

QTEST_GUILESS_MAIN(tst_NClock)
#include "tst_NClock.moc"
