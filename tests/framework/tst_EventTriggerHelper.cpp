/*
 * Feeds short number series into EventTriggerHelper and checks the state returned by addValue, the
 * values still held and the signals sent. A value is cut to the range, joins a window of the
 * newest values, and the state flips only when a full window lies wholly on the other side of the
 * threshold. TriggerLog records the signals as text, so a test can compare both their order and
 * their number. Fed values announce only a change, while clear and setIsTriggered announce every
 * call.
 */
#include <QtTest>

#include "EventTriggerHelper.h"

#include <cmath>

namespace {

// The trigger's signals in emission order: "on"/"off" for triggerChanged,
// "triggered"/"untriggered" for the edge signals.
class TriggerLog : public QObject
{
public:
    explicit TriggerLog(EventTriggerHelper *trigger)
    {
        connect(trigger, &EventTriggerHelper::triggerChanged, this,
                [this](bool on) { log << (on ? QStringLiteral("on") : QStringLiteral("off")); });
        connect(trigger, &EventTriggerHelper::triggered, this, [this] { log << QStringLiteral("triggered"); });
        connect(trigger, &EventTriggerHelper::untriggered, this, [this] { log << QStringLiteral("untriggered"); });
    }
    // Hands over the record and empties it, so each check sees only the signals sent since the
    // previous take.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

} // namespace

class tst_EventTriggerHelper : public QObject
{
    Q_OBJECT
private slots:
    // Each row feeds values into a default trigger (threshold 50, window 3,
    // range 0..100) and checks the state after every value.
    void switching_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<bool>>("states");
        QTest::newRow("needs a full window") << QList<double>{60, 60, 60, 60}
                                             << QList<bool>{false, false, true, true};
        QTest::newRow("threshold counts as above") << QList<double>{50, 50, 50} << QList<bool>{false, false, true};
        QTest::newRow("all below switches off")
            << QList<double>{60, 60, 60, 40, 40, 40} << QList<bool>{false, false, true, true, true, false};
        // From the fourth value on, the windows are 60 60 40, then 60 40 60, then 40 60 40. None
        // lies wholly below 50, so the state holds.
        QTest::newRow("mixed window keeps on")
            << QList<double>{60, 60, 60, 40, 60, 40} << QList<bool>{false, false, true, true, true, true};
        QTest::newRow("mixed window keeps off") << QList<double>{60, 40, 60, 60} << QList<bool>{false, false, false, false};
        // NaN is not simply skipped: otherwise the fourth value would complete three 60s and
        // switch on.
        QTest::newRow("NaN keeps the state")
            << QList<double>{60, 60, qQNaN(), 60, 60} << QList<bool>{false, false, false, false, false};
        QTest::newRow("clamped above") << QList<double>{1e9, 1e9, 1e9} << QList<bool>{false, false, true};
    }
    void switching()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<bool>, states);
        EventTriggerHelper trigger;
        for (qsizetype i = 0; i < values.size(); ++i)
            QCOMPARE(trigger.addValue(values.at(i)), states.at(i));
    }

    void switchesAreAnnouncedOnce()
    {
        EventTriggerHelper trigger;
        TriggerLog log(&trigger);
        // The third 60 fills the window and switches; the fourth finds the state already on and
        // must add nothing to the log.
        for (int i = 0; i < 4; ++i)
            trigger.addValue(60);
        QCOMPARE(log.take(), (QStringList{"on", "triggered"}));
        for (int i = 0; i < 4; ++i)
            trigger.addValue(10);
        QCOMPARE(log.take(), (QStringList{"off", "untriggered"}));
    }

    void valuesAreClampedToTheRange()
    {
        EventTriggerHelper trigger;
        trigger.addValue(150);
        trigger.addValue(-5);
        trigger.addValue(42);
        trigger.addValue(7);
        // 150 went in first, so the fourth value pushed it out of the window of three; -5 is held
        // as 0.
        QCOMPARE(trigger.values(), (QList<double>{0, 42, 7}));

        // With the bounds crossed every value ends at the upper one.
        EventTriggerHelper crossed(50, 3, 80, 20);
        crossed.addValue(10);
        crossed.addValue(90);
        QCOMPARE(crossed.values(), (QList<double>{20, 20}));
    }

    void windowSizeBelowOneMeansEveryValueDecides()
    {
        EventTriggerHelper trigger(50, 0);
        QVERIFY(trigger.addValue(70));
        QVERIFY(!trigger.addValue(30));

        EventTriggerHelper resized;
        resized.addValue(70);
        resized.addValue(70);
        // Two values do not fill the window of three. After the resize to -3 a single value
        // decides, and the older 70s are gone from the window.
        resized.setAccumulatorSize(-3);
        QVERIFY(resized.addValue(70));
        QCOMPARE(resized.values(), QList<double>{70});
    }

    void thresholdChangeAppliesToTheWindow()
    {
        EventTriggerHelper trigger;
        trigger.addValue(30);
        trigger.addValue(30);
        // The window holds the values, not earlier verdicts: the two 30s fed under threshold 50
        // count as above once it is 20.
        trigger.setThreshold(20);
        QVERIFY(trigger.addValue(30));
    }

    void forcedStatesAlwaysAnnounce()
    {
        EventTriggerHelper trigger;
        TriggerLog log(&trigger);
        trigger.clear();
        QCOMPARE(log.take(), (QStringList{"off", "untriggered"}));
        trigger.setIsTriggered(true);
        trigger.setIsTriggered(true);
        QCOMPARE(log.take(), (QStringList{"on", "triggered", "on", "triggered"}));
        QVERIFY(trigger.isTriggered());

        // One value leaves the window unfilled, so the forced state stays on and no signal is
        // sent. The log below therefore holds just the pair from clear.
        trigger.addValue(60);
        trigger.clear();
        QVERIFY(!trigger.isTriggered());
        QVERIFY(trigger.values().isEmpty());
        QCOMPARE(log.take(), (QStringList{"off", "untriggered"}));
    }
};

QTEST_GUILESS_MAIN(tst_EventTriggerHelper)
#include "tst_EventTriggerHelper.moc"
