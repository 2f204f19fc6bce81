/*
 * Checks a rate computed from frame time stamps, and the label that shows it. The rate is the
 * number of intervals in the window times 1000, divided by the milliseconds they span; a full
 * window holds one stamp more than it has intervals, and old stamps fall out as frames come. The
 * tests set the clock by hand and then report a frame, so the expected rates are exact. FPSWidget
 * follows its counter's signal and writes the rate with one decimal, but drops values while it is
 * hidden.
 */
#include <QtTest>

#include "FPSWidget.h"
#include "FakeClock.h"
#include "FrameRateCounter.h"

#include <QLabel>
#include <QLayout>

namespace {

// A counter on a clock the test moves by hand.
struct DrivenCounter
{
    // One frame at each time, in milliseconds after the clock's start.
    void framesAt(const QList<qint64> &times)
    {
        for (qint64 time : times) {
            // Times are absolute, not steps, and the clock must be set before the frame, which
            // takes its stamp from it.
            clock.set(FakeClock::kStart + time);
            counter.nextFrame();
        }
    }
    // Declared before the counter, so it is built first and destroyed last.
    FakeClock clock;
    FrameRateCounter counter;
};

// evenly(0, 100, 5) gives 0, 100, 200, 300, 400: count stamps, hence count - 1 intervals.
QList<qint64> evenly(qint64 start, qint64 step, int count)
{
    QList<qint64> times;
    for (int i = 0; i < count; ++i)
        times << start + step * i;
    return times;
}

} // namespace

class tst_FrameRateCounter : public QObject
{
    Q_OBJECT
private slots:
    void rate_data()
    {
        QTest::addColumn<int>("accumulator");   // 0: left at its default
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<double>("rate");
        QTest::newRow("first frame") << 0 << QList<qint64>{5000} << 0.0;
        QTest::newRow("50 ms apart") << 0 << QList<qint64>{5000, 5050} << 20.0;
        // No time between the frames would mean a division by zero; the expected 1000 is one
        // interval counted as 1 ms.
        QTest::newRow("same millisecond") << 0 << QList<qint64>{5000, 5000} << 1000.0;
        // Five stamps, but just the last three intervals count: 3 × 1000 / 300.
        QTest::newRow("window of 3") << 3 << evenly(0, 100, 5) << 10.0;
        // The window moves: after 12 frames the first one has left it, and
        // the last ten intervals span 10 ms × 9 + 200 ms.
        QTest::newRow("default window of 10") << 0 << (evenly(0, 10, 11) << 300) << 10.0 * 1000 / 290;
        // Three intervals over 100 ms give 3 × 1000 / 100, which is not the mean of the three
        // single rates.
        QTest::newRow("irregular") << 0 << QList<qint64>{0, 10, 40, 100} << 30.0;
        // -1 makes rate() pass 0. With one interval kept, 100 to 150 ms gives 20; with both it
        // would be 13.3.
        QTest::newRow("window of 0 acts as 1") << -1 << QList<qint64>{0, 100, 150} << 20.0;
    }
    void rate()
    {
        QFETCH(int, accumulator);
        QFETCH(QList<qint64>, times);
        QFETCH(double, rate);

        DrivenCounter driven;
        if (accumulator == -1)
            driven.counter.setAccumulator(0);
        else if (accumulator > 0)
            driven.counter.setAccumulator(accumulator);
        QSignalSpy changed(&driven.counter, &FrameRateCounter::frameRateChanged);
        driven.framesAt(times);
        QCOMPARE(driven.counter.getFrameRate(), rate);
        // One signal for each frame, the first included, whose rate is still 0.
        QCOMPARE(changed.count(), times.size());
        QCOMPARE(changed.last().at(0).toDouble(), rate);
    }

    void windowResizes()
    {
        DrivenCounter driven;
        driven.framesAt(evenly(0, 10, 11));   // 11 stamps, 10 intervals of 10 ms
        // After the shrink a single frame must bring the 11 stamps down to three, not drop one
        // stamp at a time.
        driven.counter.setAccumulator(2);
        driven.framesAt({200});                // 90, 100 and 200: 2 intervals
        QCOMPARE(driven.counter.getFrameRate(), 2.0 * 1000 / 110);
        driven.framesAt({220, 240});
        QCOMPARE(driven.counter.getFrameRate(), 2.0 * 1000 / 40);

        // Three stamps (200, 220, 240) are left from the smaller window; two more make the five
        // that four intervals need, and 200 to 260 is 60 ms. At 270 the stamp 200 falls out,
        // leaving 220 to 270.
        driven.counter.setAccumulator(4);      // grows as frames come
        driven.framesAt({250, 260});
        QCOMPARE(driven.counter.getFrameRate(), 4.0 * 1000 / 60);
        driven.framesAt({270});
        QCOMPARE(driven.counter.getFrameRate(), 4.0 * 1000 / 50);
    }

    void restartKeepsTheStamps()
    {
        DrivenCounter driven;
        driven.framesAt({0, 100});
        QSignalSpy changed(&driven.counter, &FrameRateCounter::frameRateChanged);
        driven.counter.restart();
        QCOMPARE(driven.counter.getFrameRate(), 0.0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), 0.0);
        // Stamps 0 and 100 survived the restart: 2 × 1000 / 200 = 10. Had they been cleared, this
        // would be a first frame with rate 0.
        driven.framesAt({200});
        QCOMPARE(driven.counter.getFrameRate(), 10.0);

        driven.counter.setFrameRate(3);
        // The same value again still emits: the restart, the frame at 200 and these two calls make
        // four signals.
        driven.counter.setFrameRate(3);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(driven.counter.property("frameRate").toDouble(), 3.0);
    }

    // Only real time counts: the system's date and time set back or forward
    // between two frames changes no rate.
    void systemTimeStepChangesNoRate()
    {
        DrivenCounter driven;
        driven.framesAt({1000, 1100, 1200});
        driven.clock.stepWall(-700);
        // 1200 - 700 = 500 on the stepped clock, so the frame belongs at 600, which in system time
        // is before the earlier frames.
        driven.framesAt({600}); // 100 ms after the last frame
        QCOMPARE(driven.counter.getFrameRate(), 10.0);
        driven.clock.stepWall(3600 * 1000);
        // advance() moves on from wherever the clock stands, so the hour need not be worked into
        // an absolute time for framesAt().
        driven.clock.advance(100);
        driven.counter.nextFrame();
        QCOMPARE(driven.counter.getFrameRate(), 10.0);
    }

    // --- FPSWidget ---

    void widgetShowsTheRateWithItsSuffix()
    {
        DrivenCounter driven;
        FPSWidget widget(&driven.counter);
        auto *label = widget.findChild<QLabel *>();
        QVERIFY(label);
        widget.setSuffix(QStringLiteral(" fps"));

        // Hidden: values are dropped.
        driven.counter.setFrameRate(12.5);
        QCOMPARE(label->text(), QString());

        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // One decimal, rounded: 29.97 becomes 30.0, and the two frames 40 ms apart give 1000 / 40
        // = 25.0.
        driven.counter.setFrameRate(29.97);
        QCOMPARE(label->text(), QStringLiteral("30.0 fps"));
        driven.framesAt({0, 40});
        QCOMPARE(label->text(), QStringLiteral("25.0 fps"));
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);   // the label's own text
        QCOMPARE(widget.layout()->itemAt(0)->alignment(), Qt::AlignRight);
    }

    void widgetSwitchesCounters()
    {
        FrameRateCounter first;
        FrameRateCounter second;
        FPSWidget widget(&first);
        auto *label = widget.findChild<QLabel *>();
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        QSignalSpy switched(&widget, &FPSWidget::counterChanged);
        widget.setCounter(&second);
        QCOMPARE(switched.count(), 1);
        QCOMPARE(widget.getCounter(), &second);
        // The first counter must no longer reach the label, which is still empty because no rate
        // has been shown yet.
        first.setFrameRate(1);
        QCOMPARE(label->text(), QString());
        second.setFrameRate(2);
        QCOMPARE(label->text(), QStringLiteral("2.0"));

        // A counter that goes away leaves the widget without one.
        auto *passing = new FrameRateCounter;
        widget.setCounter(passing);
        delete passing;
        QCOMPARE(widget.getCounter(), nullptr);
        // A counter that was dropped earlier can be set again and must then be followed anew.
        widget.setCounter(&first);
        first.setFrameRate(4);
        QCOMPARE(label->text(), QStringLiteral("4.0"));
    }
};

QTEST_MAIN(tst_FrameRateCounter)
#include "tst_FrameRateCounter.moc"
