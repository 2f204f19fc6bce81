/*
 * Checks the layout functions with plain numbers, without a widget. Most tests are pairs: a _data
 * slot fills a table, and Qt Test then runs the slot of the same name once for each row. Inputs
 * and results are pixels, interval values or positions in a list. A negative interval is a
 * rejected one, and the modes 0, 1 and 2 give all intervals, the accepted ones, and the accepted
 * ones smoothed. A series patched by update must equal one made by build in each mode.
 */
#include <QtTest>

#include "RhythmogrammLayout.h"

namespace L = RhythmogrammLayout;

// The intervallogram's arithmetic: bar geometry, ticks, the series of each
// mode, the bar under a pointer and the scrolling after the analysis window.
class tst_RhythmogrammLayout : public QObject
{
    Q_OBJECT
private slots:
    void barGeometry_data()
    {
        // Qt Test matches row values to columns by order and exact type, so the width is written
        // 700.0 and not 700.
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("visible");
        // 700 / 1000 is under one pixel, so the bar takes the minimum of 2 px, and 700 / 2 = 350
        // bars fit.
        QTest::newRow("1000 on 700") << 700.0 << 1000 << 2 << 350;
        // 700 / 20 would be 35 px; the cap of 10 leaves the right of the plot empty.
        QTest::newRow("all fit, wide bars capped") << 700.0 << 20 << 10 << 20;
        QTest::newRow("all fit, 7 px") << 700.0 << 100 << 7 << 100;
        // Only whole bars count: 3 px hold one bar of 2 px.
        QTest::newRow("narrow plot") << 3.0 << 50 << 2 << 1;
    }
    void barGeometry()
    {
        QFETCH(double, plotWidth);
        QFETCH(int, count);
        QFETCH(int, barWidth);
        QFETCH(int, visible);
        QCOMPARE(L::barWidth(plotWidth, count), barWidth);
        QCOMPARE(L::visibleCount(plotWidth, barWidth, count), visible);
    }

    void scrollIsPulledBackToTheLastBar()
    {
        // The largest scroll is count minus visible, 1000 - 350 = 650, which keeps the last bar at
        // the right edge.
        QCOMPARE(L::clampScroll(900, 350, 1000), 650);
        QCOMPARE(L::clampScroll(100, 350, 1000), 100);
        // When every bar is visible the largest scroll is 20 - 20 = 0.
        QCOMPARE(L::clampScroll(5, 20, 20), 0);
    }

    void ticks_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("base");
        QTest::addColumn<int>("lineHeight");
        QTest::addColumn<double>("plotHeight");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("labels");
        // Step 100 makes 18 steps of 300 / 18 = 16.7 px, enough for a 16 px line; step 50 would
        // leave 8.3 px. The maximum gets a label, the base does not.
        QTest::newRow("1800 on 300 px") << 1800.0 << 0.0 << 16 << 300.0 << 100
                                        << QStringList{"1800", "1700", "1600", "1500", "1400", "1300", "1200", "1100",
                                                       "1000", "900", "800", "700", "600", "500", "400", "300",
                                                       "200", "100"};
        // With a step in whole thousands the labels shorten to K; with step 100 above, 1000 stays
        // in full.
        QTest::newRow("thousands") << 9000.0 << 0.0 << 16 << 80.0 << 2000
                                   << QStringList{"8K", "6K", "4K", "2K"};
        // The range is 96 - 61 = 35, but ticks fall on multiples of the step, not at 61 + 10, 61 +
        // 20.
        QTest::newRow("from the minimum") << 96.0 << 61.0 << 16 << 100.0 << 10
                                          << QStringList{"90", "80", "70"};
        QTest::newRow("nothing fits") << 1e7 << 0.0 << 16 << 20.0 << 50000 << QStringList();
    }
    void ticks()
    {
        QFETCH(double, maximum);
        QFETCH(double, base);
        QFETCH(int, lineHeight);
        QFETCH(double, plotHeight);
        QFETCH(int, step);
        QFETCH(QStringList, labels);
        QCOMPARE(L::tickStep(maximum - base, lineHeight, plotHeight), step);
        // An empty label list marks a row that checks the step alone.
        if (labels.isEmpty())
            return;
        QStringList shown;
        for (int tick : L::ticks(maximum, base, step))
            shown << L::tickLabel(tick, step);
        QCOMPARE(shown, labels);
    }

    void seriesOfEachMode()
    {
        const QList<int> marked{800, -400, 820, 840, -300};
        const L::Series all = L::build(marked, 0);
        QCOMPARE(all.values, (QList<float>{800, -400, 820, 840, -300}));
        // The extremes come from magnitudes: the rejected -300 gives a minimum of 300, though the
        // values keep their signs.
        QCOMPARE(all.minimum, 300.0f);
        QCOMPARE(all.maximum, 840.0f);
        QCOMPARE(all.sourcePositions, (QList<int>{0, 1, 2, 3, 4}));

        const L::Series filtered = L::build(marked, 1);
        QCOMPARE(filtered.values, (QList<float>{800, 820, 840}));
        QCOMPARE(filtered.minimum, 800.0f);
        // Display position -> source position; the trailing rejected entry
        // leaves one key past the values.
        QCOMPARE(filtered.sourcePositions, (QList<int>{0, 2, 3, 4}));
        // showsSource takes a source position: 2 is the accepted 820, 1 the rejected -400.
        QVERIFY(filtered.showsSource(2));
        QVERIFY(!filtered.showsSource(1));

        // Seven of the eight entries are accepted, so -5 neither takes a place nor pulls the
        // average down.
        const L::Series smooth = L::build({800, 800, 800, 800, 800, 900, -5, 900}, 2);
        QCOMPARE(smooth.values.size(), 7);
        QCOMPARE(smooth.values.first(), 800.0f);
        // 840 is the mean of the five accepted values from position 2 on: (800 + 800 + 800 + 900 +
        // 900) / 5.
        QCOMPARE(smooth.values.at(2), 840.0f);
        QVERIFY(smooth.maximum <= 900.0f && smooth.minimum >= 800.0f);

        QVERIFY(L::build({}, 0).values.isEmpty());
    }

    // An edit of one peak changes the intervals in a few places: the series
    // made from the one before, where they differ, is the series built anew.
    void updateEqualsBuild_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        const QList<int> day{800, 810, -300, 790, 805, 820, -1500, 800, 815, 790, 800, -420};
        // Replaces a run of intervals in a copy of day; inserting at at + i keeps the new ones in
        // the order given.
        const auto edited = [&day](int at, int removed, const QList<int> &inserted) {
            QList<int> list = day;
            list.remove(at, removed);
            for (int i = 0; i < inserted.size(); ++i)
                list.insert(at + i, inserted.at(i));
            return list;
        };
        QTest::newRow("nothing changed") << day << day;
        // Removing a peak joins two intervals; adding one splits one; moving
        // one changes two.
        QTest::newRow("remove at the start") << day << edited(0, 2, {1610});
        // The joined interval is the sum of the two it replaces, 805 + 820 = 1625.
        QTest::newRow("remove in the middle") << day << edited(4, 2, {1625});
        QTest::newRow("remove the last peak") << day << edited(11, 1, {});
        QTest::newRow("add at the start") << day << edited(0, 1, {-100, -700});
        QTest::newRow("add in the middle") << day << edited(5, 1, {-400, -420});
        QTest::newRow("add after the last peak") << day << edited(12, 0, {-900});
        QTest::newRow("move at the start") << day << edited(0, 2, {805, 805});
        // A moved peak keeps the sum of its neighbours: 800 + 815 = 805 + 810.
        QTest::newRow("move in the middle") << day << edited(7, 2, {805, 810});
        QTest::newRow("move the last peak") << day << edited(11, 1, {800});
        QTest::newRow("a rejection elsewhere changes") << day << edited(6, 1, {1500});
        // Modes 1 and 2 go from two values to none here, so the extremes have nothing to come
        // from.
        QTest::newRow("everything rejected") << QList<int>{800, 810} << QList<int>{-800, -810};
        QTest::newRow("all but one removed") << day << QList<int>{-800};
        QTest::newRow("to nothing") << day << QList<int>();
        QTest::newRow("from nothing") << QList<int>() << day;
    }
    void updateEqualsBuild()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        for (int mode : {0, 1, 2}) {
            L::Series series = L::build(before, mode);
            // The series must hold the result for before when update is called, since only the
            // differences between the lists are worked in. The floats are then compared exactly,
            // so no rounding may build up.
            L::update(series, before, after, mode);
            const L::Series built = L::build(after, mode);
            // The row name does not tell the mode, so a failure message carries it.
            const QByteArray context = "mode " + QByteArray::number(mode);
            QVERIFY2(series.values == built.values, context);
            QVERIFY2(series.sourcePositions == built.sourcePositions, context);
            QVERIFY2(series.minimum == built.minimum, context);
            QVERIFY2(series.maximum == built.maximum, context);
        }
    }

    void barUnderPointer_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("index");
        QTest::newRow("first bar") << 28.0 << 0 << 0;
        // (41 - 28) / 4 gives the fourth bar on screen, 3, and the scroll of 10 makes it 13.
        QTest::newRow("fourth bar, scrolled") << 28.0 + 3 * 4 + 1 << 10 << 13;
        // The scroll must not turn a place left of the bars into a valid index: -18 px is over
        // four bars back, and 10 minus that would still be positive.
        QTest::newRow("left of the bars") << 10.0 << 10 << -1;
        QTest::newRow("past the last bar") << 28.0 + 4 * 50 << 0 << -1;
    }
    void barUnderPointer()
    {
        QFETCH(double, x);
        QFETCH(int, scroll);
        QFETCH(int, index);
        QCOMPARE(L::barAt(x, 28, 4, scroll, 40), index);
    }

    void scrollFollowsTheWindow_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("rejected");
        QTest::addColumn<int>("expected");
        QTest::newRow("window in view") << 10 << 0 << 0 << 0;
        // 450 fits a window of 300 intervals: 500 + 300 - 350.
        QTest::newRow("window past the view ends at the right edge") << 500 << 0 << 0 << 450;
        QTest::newRow("window before the view starts at the left edge") << 100 << 400 << 0 << 100;
        // The offset counts accepted intervals while the scroll counts bars, so three rejected
        // ones before the window move 100 to 103.
        QTest::newRow("rejected bars shift the start") << 100 << 400 << 3 << 103;
        QTest::newRow("held at the scroll bar's end") << 900 << 0 << 0 << 650;
    }
    void scrollFollowsTheWindow()
    {
        QFETCH(int, offset);
        QFETCH(int, scroll);
        QFETCH(int, rejected);
        QFETCH(int, expected);
        QCOMPARE(L::scrollForWindow(offset, scroll, 350, rejected, 650), expected);
    }
};

QTEST_MAIN(tst_RhythmogrammLayout)
#include "tst_RhythmogrammLayout.moc"
