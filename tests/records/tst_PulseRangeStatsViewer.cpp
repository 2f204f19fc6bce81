#include <QtTest>

#include "PulseRangeCalculator.h"
#include "PulseRangeLayout.h"
#include "PulseRangeStatsViewer.h"
#include "support/PanelTestSupport.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace P = PulseRangeLayout;

namespace {

QList<PulseRangeSample> samples(std::initializer_list<std::pair<int, int>> maxMin)
{
    QList<PulseRangeSample> list;
    for (auto [max, min] : maxMin) {
        PulseRangeSample sample;
        sample.max = max;
        sample.min = min;
        list.append(sample);
    }
    return list;
}

} // namespace

// The pulse-range panel: the scale and grid, bars and their values, the
// tooltip, the reload after a rewrite of the analysis file, and a file that
// cannot be written.
class tst_PulseRangeStatsViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationLook());
    }

    void scaleAndGrid()
    {
        QCOMPARE(P::topValue(samples({{95, 60}, {130, 70}})), 130);
        QCOMPARE(P::topValue(samples({{95, 60}, {131, 70}})), 140);
        QCOMPARE(P::topValue(samples({{65, 50}, {40, 30}})), 70);
        QCOMPARE(P::topValue({}), 70);
        // 10 per step until a label line fits between two lines.
        QCOMPARE(P::valueStep(2.0, 16), 10);
        QCOMPARE(P::valueStep(1.0, 16), 20);
        QCOMPARE(P::valueStep(0.3, 16), 80);
        QCOMPARE(P::valueStep(0.0, 16), 0);
        QCOMPARE(P::barWidth(P::barStep(400, 30, 2)), 30);  // capped at the axis width + 2
        QCOMPARE(P::barWidth(P::barStep(400, 30, 200)), 1);
        QCOMPARE(P::barWidth(3.5), 3);
    }

    void toolTipTable()
    {
        QCOMPARE(P::toolTip(samples({{95, 60}, {88, 55}})),
                 QStringLiteral("<table cellpadding=\"1\"><tr><td style=\"text-align: right\">95</td><td>/</td><td>60</td></tr>"
                                "<tr><td style=\"text-align: right\">88</td><td>/</td><td>55</td></tr></table>"));
        QVERIFY(P::toolTip({}).isEmpty());
    }

    void barsAndValues()
    {
        PulseRangeStatsViewer panel;
        panel.resize(240, 232);
        panel.setSamples(samples({{120, 60}, {80, 80}}));
        const QImage image = kavtest::paintedImage(&panel);
        const QColor maxFill("#CC3300");
        const QColor minFill("#881144");
        QVERIFY(!kavtest::colourBounds(image, maxFill).isEmpty());
        QVERIFY(!kavtest::colourBounds(image, minFill).isEmpty());
        // The second period's maximum equals its minimum: its value is
        // written above the bar in the maximum's outline colour.
        // Bars 28 px apart from the axis column: the second starts past x 54.
        const QRect second = kavtest::colourBounds(image, minFill, 0, QRect(56, 0, 100, image.height()));
        QVERIFY(!second.isEmpty());
        const QRect above(second.left(), 0, second.width(), second.top() - 1);
        QVERIFY(!kavtest::colourBounds(image, QColor("#A32900"), 60, above).isEmpty());

        // Many periods: narrow bars, no values and no period numbers.
        QList<PulseRangeSample> many;
        for (int i = 0; i < 100; ++i)
            many += samples({{100, 60}});
        panel.setSamples(many);
        const QImage narrow = kavtest::paintedImage(&panel);
        // Bars this narrow are their outline's colour alone.
        const int axisBottom = kavtest::colourBounds(narrow, QColor("#6D0E36")).bottom();
        QVERIFY(kavtest::inkBounds(narrow, QRect(40, axisBottom + 2, 200, 232 - axisBottom - 2), Qt::white, 100).isEmpty());
    }

    // A day of one-minute periods on a panel a few hundred pixels wide:
    // each pixel column shows the lowest minimum and the highest maximum
    // of the periods that share it, not whichever of them came last.
    void periodsSharingAColumnShowTheirRange()
    {
        struct Expected
        {
            int x;
            int min;
            int max;
        };
        const auto check = [](const QList<P::Bar> &bars, const QList<Expected> &expected) {
            QCOMPARE(bars.size(), expected.size());
            for (qsizetype i = 0; i < bars.size(); ++i) {
                QCOMPARE(bars.at(i).x, expected.at(i).x);
                QCOMPARE(bars.at(i).min, expected.at(i).min);
                QCOMPARE(bars.at(i).max, expected.at(i).max);
            }
        };
        const QList<PulseRangeSample> five = samples({{100, 60}, {150, 40}, {90, 70}, {100, 60}, {110, 65}});
        check(P::bars(five, 10.5, 0.25), {{10, 40, 150}, {11, 60, 110}});
        // Wider periods each begin on the column their left edge falls on.
        check(P::bars(five, 10.5, 2.5), {{10, 60, 100}, {13, 40, 150}, {15, 70, 90}, {18, 60, 100}, {20, 65, 110}});
        check(P::bars(five, 10.5, 1), {{10, 60, 100}, {11, 40, 150}, {12, 70, 90}, {13, 60, 100}, {14, 65, 110}});
        check(P::bars(five, 10.5, 1.5), {{10, 60, 100}, {12, 40, 150}, {13, 70, 90}, {15, 60, 100}, {16, 65, 110}});
        check(P::bars({}, 10.5, 0.25), {});

        // Every column holds a period reaching 150 and one down to 40,
        // the last of its periods any of them.
        QList<PulseRangeSample> day;
        for (int i = 0; i < 2880; ++i)
            day += samples({{i % 7 == 2 ? 150 : 100, i % 7 == 4 ? 40 : 60}});
        PulseRangeStatsViewer panel;
        panel.resize(240, 232);
        panel.setSamples(day);
        const QImage image = kavtest::paintedImage(&panel);
        const QColor minLine("#6D0E36");
        const QColor maxLine("#A32900");
        const QRect maxBounds = kavtest::colourBounds(image, maxLine);
        QVERIFY(maxBounds.width() > 150);
        const int baseline = kavtest::colourBounds(image, minLine, 40).bottom();
        // The scale reaches 150: the maxima fill the plot's height.
        const double perBeat = (baseline - maxBounds.top()) / 150.0;
        for (int x = maxBounds.left() + 2; x < maxBounds.right() - 2; ++x) {
            const QRect column(x, 0, 1, image.height());
            const QRect minBounds = kavtest::colourBounds(image, minLine, 40, column);
            QVERIFY2(!minBounds.isEmpty(), qPrintable(QString::number(x)));
            QVERIFY2(std::abs((baseline - minBounds.top()) / perBeat - 40) < 3, qPrintable(QString::number(x)));
            QVERIFY2(std::abs((baseline - kavtest::colourBounds(image, maxLine, 40, column).top()) / perBeat - 150) < 3,
                     qPrintable(QString::number(x)));
        }
    }

    // Periods of 100 / 60 among which some reach 140 and others fall to 40:
    // on the chart exactly the columns of those periods (the column they
    // share with others where a period is narrower than a pixel, the bar's
    // width otherwise) reach 140 or fall below 50, none beside them.
    void columnsShowTheirOwnPeriods_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("pixelsPerPeriod"); // 0: a day of minutes
        QTest::addColumn<int>("highEvery");          // one period of so many reaches 140
        QTest::addColumn<int>("lowEvery");           // one of so many falls to 40
        QTest::newRow("a day, one high period") << 240 << 0.0 << 0 << 0;
        QTest::newRow("a pixel each") << 300 << 1.0 << 3 << 4;
        QTest::newRow("a pixel and a half each") << 300 << 1.5 << 3 << 4;
        QTest::newRow("two and a half pixels each") << 300 << 2.5 << 3 << 4;
        QTest::newRow("three pixels each") << 300 << 3.0 << 2 << 5;
        QTest::newRow("wide bars") << 400 << 9.0 << 3 << 4;
    }

    void columnsShowTheirOwnPeriods()
    {
        QFETCH(int, width);
        QFETCH(double, pixelsPerPeriod);
        QFETCH(int, highEvery);
        QFETCH(int, lowEvery);
        PulseRangeStatsViewer panel;
        panel.resize(width, 232);
        const QFontMetrics metrics = panel.getFontMetrics();
        const int axisWidth = metrics.horizontalAdvance(QStringLiteral("XXX")) + 2;
        const double x0 = axisWidth + 1;
        // The plot's columns: from the one after the axis's to the last.
        const int count = pixelsPerPeriod > 0 ? int((width - axisWidth - 1) / pixelsPerPeriod) : 1440;
        QList<int> high;
        QList<int> low;
        QList<PulseRangeSample> periods;
        for (int i = 0; i < count; ++i) {
            const bool isHigh = highEvery > 0 ? i % highEvery == 1 : i == 500;
            const bool isLow = lowEvery > 0 ? i % lowEvery == 2 : i == 1000;
            if (isHigh)
                high.append(i);
            if (isLow)
                low.append(i);
            periods += samples({{isHigh ? 140 : 100, isLow ? 40 : 60}});
        }
        panel.setSamples(periods);
        const double step = P::barStep(width, axisWidth, count);
        QCOMPARE(step < 1, pixelsPerPeriod == 0);
        // A period's columns: the one its left edge falls on, and as many
        // more as the bars are wide.
        const int columns = step < 1 ? 1 : P::barWidth(step);
        const auto columnsOf = [&](const QList<int> &indexes) {
            QSet<int> set;
            for (int i : indexes)
                for (int c = 0; c < columns; ++c)
                    set.insert(int(std::floor(x0 + i * step)) + c);
            return set;
        };

        const QImage image = kavtest::paintedImage(&panel);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("pulse-range-columns-%1")
                                             .arg(QString(QTest::currentDataTag()).replace(' ', '-'))));
        const QColor maxLine("#A32900");
        const QColor maxFill("#CC3300");
        const QColor minLine("#6D0E36");
        const QColor minFill("#881144");
        const auto is = [&image](int x, int y, const QColor &line, const QColor &fill) {
            const QColor c = kavtest::pixelAt(image, x, y);
            return kavtest::sameColour(c, line, 8) || kavtest::sameColour(c, fill, 8);
        };
        // The scale's top is 140, and the bars stand on the axis.
        const int top = kavtest::colourBounds(image, maxLine, 8).top();
        const int base = kavtest::colourBounds(image, minLine, 8).bottom();
        QVERIFY(base - top > 100);
        const double perBeat = (base - top) / 140.0;
        const int above120 = base - int(120 * perBeat);
        const int below50 = base - int(50 * perBeat);
        QSet<int> reach;
        QSet<int> fall;
        for (int x = 0; x < image.width(); ++x) {
            if (is(x, above120, maxLine, maxFill))
                reach.insert(x);
            // Only the minimum's bar shows low down; the maximum's shows
            // above 50 wherever a period stands.
            if (is(x, base - 2, minLine, minFill) && !is(x, below50, minLine, minFill)
                && is(x, below50, maxLine, maxFill))
                fall.insert(x);
        }
        QCOMPARE(reach, columnsOf(high));
        QCOMPARE(fall, columnsOf(low));
    }

    // The chart ends with the record's last periods, also where more
    // periods than pixels share each column (a day of minutes on a narrow
    // panel): the last period alone reaches 150, the first alone falls to
    // 30, and both show, on the plot's first and last columns.
    void chartEndsWithTheLastPeriods_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::newRow("a day of minutes, 120 pixels wide") << 120 << 1440;
        QTest::newRow("a day of minutes, 240 pixels wide") << 240 << 1440;
        QTest::newRow("a day of half minutes") << 300 << 2880;
        QTest::newRow("a few more periods than columns") << 300 << 280;
        QTest::newRow("a column each") << 300 << -1;
        QTest::newRow("two columns each") << 300 << -2;
        QTest::newRow("three columns each") << 301 << -3;
        QTest::newRow("wide bars") << 400 << 10;
    }

    void chartEndsWithTheLastPeriods()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        PulseRangeStatsViewer panel;
        panel.resize(width, 232);
        const int axisWidth = panel.getFontMetrics().horizontalAdvance(QStringLiteral("XXX")) + 2;
        // Negative: so many whole columns per period, as many as fit.
        if (count < 0)
            count = (width - axisWidth - 1) / -count;
        QList<PulseRangeSample> periods;
        for (int i = 0; i < count; ++i)
            periods += samples({{i == count - 1 ? 150 : 100, i == 0 ? 30 : 60}});
        panel.setSamples(periods);

        // The layout: every bar inside the width, the last one ending on
        // its last column.
        const double step = P::barStep(width, axisWidth, count);
        const int barWidth = step < 1 ? 1 : P::barWidth(step);
        const QList<P::Bar> bars = P::bars(periods, axisWidth + 1, step);
        QVERIFY(!bars.isEmpty());
        QCOMPARE(bars.first().x, axisWidth + 1);
        QCOMPARE(bars.first().min, 30);
        QCOMPARE(bars.last().max, 150);
        QVERIFY2(bars.last().x + barWidth - 1 <= width - 1, qPrintable(QString::number(bars.last().x)));
        if (step <= 1)
            QCOMPARE(bars.last().x, width - 1);

        // The painted chart: the maximum of 150 stands on the last bar's
        // columns, the minimum of 30 on the first's.
        const QImage image = kavtest::paintedImage(&panel);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("pulse-range-end-%1")
                                             .arg(QString(QTest::currentDataTag()).replace(' ', '-'))));
        const QColor maxLine("#A32900");
        const QColor minLine("#6D0E36");
        const int top = kavtest::colourBounds(image, maxLine, 8).top();
        const int base = kavtest::colourBounds(image, minLine, 8).bottom();
        QVERIFY(base - top > 100);
        const double perBeat = (base - top) / 150.0;
        // Above 120 only the last period's bar: the columns it covers.
        const QRect highest = kavtest::colourBounds(image, maxLine, 8, QRect(0, 0, width, base - int(120 * perBeat)));
        QVERIFY2(!highest.isEmpty(), "the last period is not drawn");
        QCOMPARE(highest.right(), bars.last().x + barWidth - 1);
        QCOMPARE(highest.left(), bars.last().x);
        // At 45 every minimum's bar stands but the first's, whose maximum's
        // bar shows there instead.
        const int at45 = base - int(45 * perBeat);
        QList<int> low;
        for (int x = 0; x < width; ++x) {
            const QColor c = kavtest::pixelAt(image, x, at45);
            if (kavtest::sameColour(c, maxLine, 8) || kavtest::sameColour(c, QColor("#CC3300"), 8))
                low.append(x);
        }
        QVERIFY2(!low.isEmpty(), "the first period is not drawn");
        QCOMPARE(low.first(), axisWidth + 1);
        QCOMPARE(low.last(), axisWidth + barWidth);
    }

    void reloadAfterRecalculation()
    {
        QTemporaryDir dir;
        auto experiment = std::make_unique<Experiment>(dir.filePath("rec.edf"), false);
        kavtest::setIntervals(*experiment, QList<int>(150, 800));
        PulseRangeStatsViewer panel;
        PulseRangeStatsViewer::enableRecalcMenu(&panel);
        QCOMPARE(panel.contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!PulseRangeStatsViewer::recalcMenu(&panel)); // no analysis, no menu
        panel.setExperiment(experiment.get());
        QCOMPARE(panel.samples().size(), 2);
        QCOMPARE(panel.samples().at(0).max, 75);
        QVERIFY(panel.failure().isEmpty());
        QVERIFY(panel.toolTip().contains("75"));

        experiment->rrMarked = QList<int>(40, 1000);
        std::unique_ptr<QMenu> menu(PulseRangeStatsViewer::recalcMenu(&panel));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        kavtest::deliverQueued();
        QCOMPARE(panel.samples().size(), 1);
        QCOMPARE(panel.samples().at(0).max, 60);
    }

    void fileThatCannotBeWrittenIsTriedOnce()
    {
        QTemporaryDir dir;
        // A "folder" that is a file cannot take the file, for root too.
        QVERIFY(kavtest::writeFileContent(dir.filePath("gone"), "not a folder"));
        auto experiment = std::make_unique<Experiment>(dir.filePath("gone/rec.edf"), false);
        kavtest::setIntervals(*experiment, QList<int>(150, 800));
        QSignalSpy calculated(experiment.get(), &Experiment::pulseRangeCalculated);
        PulseRangeStatsViewer panel;
        panel.setExperiment(experiment.get());
        kavtest::deliverQueued(6);
        QCOMPARE(calculated.count(), 1);
        QVERIFY(panel.samples().isEmpty());
        QVERIFY(panel.failure().contains("rec-bp.csv.settings"));
        QCOMPARE(panel.toolTip(), panel.failure());
        panel.resize(240, 200);
        const QImage image = kavtest::paintedImage(&panel);
        QVERIFY(!kavtest::colourBounds(image, QColor("#999999"), 30).isEmpty());
    }

    void titleFollowsTheBloodPressureMode()
    {
        PulseRangeStatsViewer panel;
        PulseRangeCalculator::bloodPressureMode = true;
        panel.show();
        const QString pressure = panel.getTitle();
        panel.hide();
        PulseRangeCalculator::bloodPressureMode = false;
        panel.show();
        QVERIFY(pressure != panel.getTitle());
        QCOMPARE(panel.getTitle(), QCoreApplication::translate("PulseRangeStatsViewer", "Pulse range"));
    }
};

QTEST_MAIN(tst_PulseRangeStatsViewer)
#include "tst_PulseRangeStatsViewer.moc"
