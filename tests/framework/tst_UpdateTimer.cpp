#include <QtTest>

#include "NTimer.h"
#include "UpdateTimer.h"

namespace {

QTimer *internalTimer(UpdateTimer &debouncer)
{
    return debouncer.findChild<QTimer *>();
}

// Collects the debug messages written while it lives.
class DebugCapture
{
public:
    DebugCapture() { s_messages.clear(); m_previous = qInstallMessageHandler(&DebugCapture::handler); }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg)
            s_messages << message;
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class tst_UpdateTimer : public QObject
{
    Q_OBJECT
private slots:
    void singleStartGivesOneUpdateAfterTheQuietTime()
    {
        UpdateTimer debouncer(25, 8);
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        QElapsedTimer clock;
        clock.start();
        debouncer.start();
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(2000));
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 23, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(40);
        QCOMPARE(spy.count(), 1);
    }

    void updateComesFromTheEventLoopOnly()
    {
        UpdateTimer debouncer(0, 8);
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        debouncer.start();
        debouncer.start();
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(1000));
        QCOMPARE(spy.count(), 1);
    }

    // A long burst postpones the update only maxUpdates - 1 times; the calls
    // from then on leave the pending update where it is. The event loop does
    // not run during the burst, so the remaining time shows which calls re-armed.
    void burstIsPostponedBoundedTimes()
    {
        UpdateTimer debouncer(25, 4);
        QTimer *timer = internalTimer(debouncer);
        QVERIFY(timer);
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        QElapsedTimer sinceStart;

        for (int call = 1; call <= 3; ++call) {
            QThread::msleep(5);
            sinceStart.start();
            debouncer.start();
            QVERIFY(timer->isActive());
            // A coarse timer may be set up to 5 % short of its interval.
            QVERIFY2(timer->remainingTime() >= 23 - sinceStart.elapsed() - 1,
                     qPrintable(QStringLiteral("call %1 did not re-arm").arg(call)));
        }
        // 15 ms on, a timer left alone has at most 10 ms to go (plus the 5 %
        // by which a coarse timer may move); a re-armed one about 25.
        QThread::msleep(15);
        for (int call = 4; call <= 10; ++call) {
            debouncer.start();
            QVERIFY2(timer->remainingTime() <= 15, qPrintable(QStringLiteral("call %1 re-armed").arg(call)));
        }
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 1);

        // After the update the count starts over: the next call arms again.
        debouncer.start();
        QVERIFY(timer->isActive());
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 2);
    }

    void cancelDropsThePendingUpdate()
    {
        UpdateTimer debouncer(10, 3);
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        for (int i = 0; i < 5; ++i)
            debouncer.start();
        // A tick that is already queued when cancel() comes must not turn
        // into an update either.
        QVERIFY(QMetaObject::invokeMethod(internalTimer(debouncer), "timeout", Qt::DirectConnection));
        debouncer.cancel();
        QTest::qWait(40);
        QCOMPARE(spy.count(), 0);

        // The cancelled burst had reached maxUpdates; a new one still arms.
        debouncer.start();
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 1);
    }

    // A tick queued before cancel() and start() in the same turn belongs to
    // the cancelled request: the new one waits its full quiet time.
    void cancelThenStartWaitsTheQuietTime_data()
    {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("cancel, then start") << true;
        QTest::newRow("start re-arms") << false;
    }
    void cancelThenStartWaitsTheQuietTime()
    {
        QFETCH(bool, cancelFirst);
        UpdateTimer debouncer(30, 8);
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        debouncer.start();
        QVERIFY(QMetaObject::invokeMethod(internalTimer(debouncer), "timeout", Qt::DirectConnection));
        if (cancelFirst)
            debouncer.cancel();
        QElapsedTimer clock;
        clock.start();
        debouncer.start();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QVERIFY(spy.wait(2000));
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 28, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(50);
        QCOMPARE(spy.count(), 1);
    }

    void setTimeoutDropsThePendingUpdate()
    {
        UpdateTimer debouncer(10, 8);
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        debouncer.start();
        debouncer.setTimeout(15);
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(internalTimer(debouncer)->interval(), 15);
    }

    void maxUpdatesBelowTwoNeverArms_data()
    {
        QTest::addColumn<int>("maxUpdates");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
    }
    void maxUpdatesBelowTwoNeverArms()
    {
        QFETCH(int, maxUpdates);
        UpdateTimer debouncer(5, quint8(maxUpdates));
        QSignalSpy spy(&debouncer, &UpdateTimer::update);
        for (int i = 0; i < 5; ++i)
            debouncer.start();
        QVERIFY(!internalTimer(debouncer)->isActive());
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }

    void infoStorage()
    {
        UpdateTimer debouncer(25, 4);
        QObject info;
        debouncer.setInfoObject(&info);
        debouncer.setInfoValue(7);
        QCOMPARE(debouncer.getInfoObject(), &info);
        QCOMPARE(debouncer.getInfoValue(), 7);
    }

    void namedTimerTracesStopAndDestruction()
    {
        DebugCapture capture;
        {
            NTimer anonymous;
            anonymous.start(1000);
            anonymous.stop();
            QVERIFY(!anonymous.isActive());
            QCOMPARE(capture.messages(), QStringList());
        }
        QCOMPARE(capture.messages(), QStringList{QStringLiteral("Destroy ntimer")});

        NTimer named;
        named.setObjectName(QStringLiteral("tick"));
        named.start(1000);
        named.stop();
        QVERIFY(!named.isActive());
        QCOMPARE(capture.messages().last(), QStringLiteral("tick stopped"));
    }
};

QTEST_GUILESS_MAIN(tst_UpdateTimer)
#include "tst_UpdateTimer.moc"
