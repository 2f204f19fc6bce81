/*
 * Checks how PulseRangeCalculator turns beat intervals in milliseconds into a lowest and highest
 * pulse per minute. Values are collected during a period; when it ends, the range goes into the
 * history, a signal is sent and collecting starts afresh. Most tests end a period directly by
 * calling finishPeriod, so they need no waiting, and only one lets the real timer run out. The
 * blood pressure mode is a static flag shared by all calculators, so it has to be reset between
 * tests.
 */
#include "PulseRangeCalculator.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

class tst_PulseRangeCalculator : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void range_data();
    void range();
    void currentRangeChangesNothing();
    void periodStep();
    void timerEndsPeriods();
    void startRestartsThePeriod();
    void nonPositiveSecondsStopThePeriods_data();
    void nonPositiveSecondsStopThePeriods();
    void clearEmptiesValuesAndHistory();

private:
    // Calls the slot by name through the meta-object system. Caller and object are in the same
    // thread, so the slot has finished when this returns. A failed QVERIFY leaves only this
    // helper, not the test that called it.
    static void finishPeriod(PulseRangeCalculator *calculator)
    {
        QVERIFY(QMetaObject::invokeMethod(calculator, "finishPeriod"));
    }
};

void tst_PulseRangeCalculator::cleanup()
{
    // Qt Test runs cleanup() after each test function and data row, even a failed one, so the flag
    // cannot leak into the next.
    PulseRangeCalculator::bloodPressureMode = false;
}

void tst_PulseRangeCalculator::range_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<bool>("bloodPressure");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    // The pulse is 60000 divided by the interval, so the longest interval gives the minimum, 60000
    // / 1000 = 60, and the shortest the maximum, 60000 / 600 = 100.
    QTest::newRow("600 and 1000 ms") << QList<float>{1000, 600, 800} << false << 60 << 100;
    // In this mode 1 is added to the minimum and 50 to the maximum.
    QTest::newRow("blood pressure offsets") << QList<float>{1000, 600, 800} << true << 61 << 150;
    // 60000 / 750.5 is about 79.95, which is cut to 79.
    QTest::newRow("truncated, not rounded") << QList<float>{750.5f, 1000} << false << 60 << 79;
    QTest::newRow("nothing collected") << QList<float>() << false << 0 << 0;
    // The offsets are not applied to an empty range, so it stays 0 to 0 and not 1 to 50.
    QTest::newRow("nothing collected, blood pressure") << QList<float>() << true << 0 << 0;
    QTest::newRow("all intervals equal") << QList<float>{800, 800} << false << 75 << 75;
    QTest::newRow("one interval, blood pressure") << QList<float>{800} << true << 76 << 125;
    // If -600 or 0 were kept, they would produce a negative or infinite pulse. Only 1000 and 800
    // count here.
    QTest::newRow("non-positive values left out") << QList<float>{0, 1000, -600, 800} << false << 60 << 75;
    QTest::newRow("only non-positive values") << QList<float>{0, -600} << false << 0 << 0;
    const int most = std::numeric_limits<int>::max();
    // 60000 / 1e-6 is 6e10, too large for an int, so the result is capped at the largest int.
    QTest::newRow("absurdly short interval") << QList<float>{1e-6f, 1000} << false << 60 << most;
    // The cap must also hold with the offset, since adding 50 to the largest int would overflow.
    QTest::newRow("absurdly short, blood pressure") << QList<float>{1e-6f, 1000} << true << 61 << most;
    // Here the quotient exceeds even the range of float, so in float arithmetic it would be
    // infinite before the cap applies.
    QTest::newRow("shortest float") << QList<float>{1e-45f, 1000} << false << 60 << most;
}

void tst_PulseRangeCalculator::range()
{
    QFETCH(QList<float>, values);
    QFETCH(bool, bloodPressure);
    QFETCH(int, min);
    QFETCH(int, max);
    PulseRangeCalculator::bloodPressureMode = bloodPressure;

    PulseRangeCalculator calculator;
    for (float v : values)
        calculator.addValue(v);
    const PulseRangeSample current = calculator.currentRange();
    QCOMPARE(current.min, min);
    QCOMPARE(current.max, max);
    // The range of a running period carries no time; a time is set once the period is finished.
    QVERIFY(!current.time.isValid());

    // A finished period gives the same range.
    QSignalSpy spy(&calculator, &PulseRangeCalculator::pulseRangeCalculated);
    finishPeriod(&calculator);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), min);
    QCOMPARE(spy.at(0).at(1).toInt(), max);
}

void tst_PulseRangeCalculator::currentRangeChangesNothing()
{
    PulseRangeCalculator calculator;
    QSignalSpy spy(&calculator, &PulseRangeCalculator::pulseRangeCalculated);
    calculator.addValue(600);
    calculator.addValue(1000);
    QCOMPARE(calculator.currentRange().max, 100);
    QCOMPARE(calculator.currentRange().max, 100);
    QVERIFY(calculator.history().isEmpty());
    QCOMPARE(spy.size(), 0);
}

void tst_PulseRangeCalculator::periodStep()
{
    PulseRangeCalculator calculator;
    // -1 can never be a history size, so it would reveal that the signal did not arrive.
    int historyAtSignal = -1;
    connect(&calculator, &PulseRangeCalculator::pulseRangeCalculated, this,
            [&] { historyAtSignal = int(calculator.history().size()); });

    const QDateTime before = QDateTime::currentDateTime();
    calculator.addValue(600);
    calculator.addValue(1000);
    finishPeriod(&calculator);
    // The sample is already in the history when the signal is sent, so receivers can read it
    // there.
    QCOMPARE(historyAtSignal, 1);
    // The period starts empty: a period without values is still recorded.
    QCOMPARE(calculator.currentRange().max, 0);
    finishPeriod(&calculator);
    QCOMPARE(historyAtSignal, 2);

    const QList<PulseRangeSample> history = calculator.history();
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[0].min, 60);
    QCOMPARE(history[0].max, 100);
    QVERIFY(history[0].time >= before && history[0].time <= QDateTime::currentDateTime());
    QCOMPARE(history[1].min, 0);
    QCOMPARE(history[1].max, 0);
    QVERIFY(history[1].time.isValid());
}

void tst_PulseRangeCalculator::timerEndsPeriods()
{
    PulseRangeCalculator calculator;
    QSignalSpy spy(&calculator, &PulseRangeCalculator::pulseRangeCalculated);
    calculator.addValue(750);
    calculator.start(1);
    // Runs the event loop until the first signal, or for at most 3 s, which leaves ample room for
    // the one-second period.
    QVERIFY(spy.wait(3000));
    QCOMPARE(spy.at(0).at(0).toInt(), 80);
    QCOMPARE(calculator.history().size(), 1);
}

void tst_PulseRangeCalculator::startRestartsThePeriod()
{
    PulseRangeCalculator calculator;
    // The timer is created by start() as a child of the calculator, which is how the tests can
    // find it.
    QVERIFY(!calculator.findChild<QTimer *>());
    calculator.start(60);
    auto *timer = calculator.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 60000);

    calculator.addValue(600);
    calculator.start(60);
    QCOMPARE(calculator.findChildren<QTimer *>().size(), 1);
    calculator.start(10);
    // The old pointer shows the new interval, so the restart reused the timer.
    QCOMPARE(timer->interval(), 10000);
    // Values added before a restart belong to the running period.
    QCOMPARE(calculator.currentRange().max, 100);
}

void tst_PulseRangeCalculator::nonPositiveSecondsStopThePeriods_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
}

void tst_PulseRangeCalculator::nonPositiveSecondsStopThePeriods()
{
    QFETCH(int, seconds);
    PulseRangeCalculator fresh;
    fresh.start(seconds);
    const auto *none = fresh.findChild<QTimer *>();
    // A calculator that was never started may have no timer at all or an idle one; both are
    // accepted.
    QVERIFY(!none || !none->isActive());

    PulseRangeCalculator running;
    QSignalSpy spy(&running, &PulseRangeCalculator::pulseRangeCalculated);
    running.addValue(600);
    running.start(5);
    running.start(seconds);
    const auto *timer = running.findChild<QTimer *>();
    QVERIFY(timer && !timer->isActive());
    // If 0 had been taken as an interval of 0 ms, the timer would be due at once and could fire
    // here.
    QCoreApplication::processEvents();
    QCOMPARE(spy.size(), 0);
    QCOMPARE(running.currentRange().max, 100);
}

void tst_PulseRangeCalculator::clearEmptiesValuesAndHistory()
{
    PulseRangeCalculator calculator;
    calculator.addValue(600);
    // Moves the 600 into the history, while the 700 added next stays in the running period, so
    // clear() has something to empty in both places.
    finishPeriod(&calculator);
    calculator.addValue(700);
    calculator.clear();
    QVERIFY(calculator.history().isEmpty());
    QCOMPARE(calculator.currentRange().max, 0);
}

// The timer tests need an event loop, so this main creates a core application object.
QTEST_GUILESS_MAIN(tst_PulseRangeCalculator)
#include "tst_PulseRangeCalculator.moc"
