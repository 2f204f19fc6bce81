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
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 now = NClock::currentMSecsSinceEpoch();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(before <= now && now <= after);
    }

    void fakeClockMovesOnlyWhenTold()
    {
        {
            FakeClock clock(1000);
            QVERIFY(NClock::isReplaced());
            QCOMPARE(NClock::currentMSecsSinceEpoch(), qint64(1000));
            clock.advance(12345);
            QCOMPARE(NClock::currentMSecsSinceEpoch(), qint64(13345));
            QCOMPARE(NClock::currentDateTime(), QDateTime::fromMSecsSinceEpoch(13345));
            QCOMPARE(NClock::currentDateTime().timeSpec(), Qt::LocalTime);
            clock.set(FakeClock::kStart);
            QCOMPARE(NClock::currentDateTime().toUTC(),
                     QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
        }
        // Gone with the fake: the system clock again.
        QVERIFY(!NClock::isReplaced());
        QVERIFY(qAbs(NClock::currentMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }
};

QTEST_GUILESS_MAIN(tst_NClock)
#include "tst_NClock.moc"
