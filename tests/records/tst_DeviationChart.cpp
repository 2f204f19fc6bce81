/*
 * Tests the layout arithmetic first by calling its functions with plain numbers, then the widget
 * by the pixels of the picture it paints. Qt Test runs a slot once for each row its _data partner
 * adds, so a new case is a new row. The tests build their own histograms and charts and share only
 * the application look set before them. The painted test works out the plot's geometry again with
 * its own margins, so a change to the chart's margins has to be made there too.
 */
#include <QtTest>

#include "DeviationChart.h"
#include "DeviationLayout.h"
#include "support/PanelTestSupport.h"

namespace D = DeviationLayout;

// The deviation chart: its per-cent arithmetic in whole numbers, the
// tooltip table, the axis steps, and the bars painted to their share.
class tst_DeviationChart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set once before the other slots, as the painted colours are compared with the theme's.
        QVERIFY(kavtest::useApplicationLook());
    }

    void percentagesScaleFromTheWholeTopPercent()
    {
        // The counts add up to 30, so the largest, 12, is 40 % and the others follow from it: 9 *
        // 40 / 12 = 30 %, 6 * 40 / 12 = 20 %.
        const QMap<int, int> histogram{{800, 3}, {810, 9}, {820, 12}, {830, 6}};
        QCOMPARE(D::total(histogram), 30);
        QCOMPARE(D::topPercent(12, 30), 40);
        const QString tip = D::toolTip(histogram, 12);
        QVERIFY(tip.startsWith("<table cellpadding=\"2\">"));
        QVERIFY(tip.contains("<tr><td><b>800</b>:</td><td style=\"text-align: right\">10.00%</td>"
                             "<td style=\"text-align: right\">(3)</td></tr>"));
        for (const char *share : {"30.00%", "40.00%", "20.00%"})
            QVERIFY2(tip.contains(share), share);

        // 37 of 300 is 12.33 %: the largest bar is labelled 12 at full height.
        QCOMPARE(D::topPercent(37, 300), 12);
        // The arguments are the bar's count, the top per cent and the largest count: 37 * 12 / 37
        // gives 12, not 12.33.
        QCOMPARE(D::percent(37, 12, 37), 12.0f);
        // A total of zero gives zero instead of a division by it.
        QCOMPARE(D::topPercent(5, 0), 0);
        QVERIFY(D::toolTip({}, 0).isEmpty());
    }

    // The step is the width left beside a 30 px axis shared among the keys, in whole pixels and at
    // least 1: (400 - 30) / 60 = 6.17 gives 6, and 70 / 200 gives 1. The period is how many bars
    // one label spans, rounded up: 22 / 6 = 3.67 gives 4, so every fourth bar is labelled.
    void barsAndLabels_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("keys");
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("period");
        QTest::newRow("60 keys on 400 px") << 400.0 << 60 << 22.0 << 6 << 4;
        QTest::newRow("few keys, every bar labelled") << 400.0 << 5 << 22.0 << 74 << 1;
        QTest::newRow("more keys than pixels") << 100.0 << 200 << 22.0 << 1 << 22;
    }
    void barsAndLabels()
    {
        QFETCH(double, width);
        QFETCH(int, keys);
        QFETCH(double, labelWidth);
        QFETCH(int, step);
        QFETCH(int, period);
        QCOMPARE(D::barStep(width, 30, keys), step);
        QCOMPARE(D::labelPeriod(labelWidth, step), period);
    }

    // The expected step is the smallest of 0.5, 1, 2, 4, 8 and 16 whose ticks lie at least a 16 px
    // line apart. With 100 px for 40 %, one per cent is 2.5 px, so 4 gives 10 px and 8 gives 20
    // px. With 20 px for 100 % even 16 gives only 3.2 px, and the step stays there.
    void tickSteps_data()
    {
        QTest::addColumn<double>("plotHeight");
        QTest::addColumn<int>("top");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::newRow("tall plot, small share: half per cent") << 400.0 << 10 << 0.5 << 1;
        QTest::newRow("shorter: whole per cent") << 200.0 << 10 << 1.0 << 0;
        QTest::newRow("short: doubling") << 100.0 << 40 << 8.0 << 0;
        QTest::newRow("never past 16") << 20.0 << 100 << 16.0 << 0;
    }
    void tickSteps()
    {
        QFETCH(double, plotHeight);
        QFETCH(int, top);
        QFETCH(double, step);
        QFETCH(int, decimals);
        const D::Ticks ticks = D::ticks(16, plotHeight, top);
        QCOMPARE(ticks.step, step);
        QCOMPARE(ticks.decimals, decimals);
    }

    // The "%" over the axis takes the top line: a tick close under the top
    // keeps its grid line but gives up its label.
    void tickLabelsClearTheUnit_data()
    {
        QTest::addColumn<double>("plotHeight");
        QTest::addColumn<int>("top");
        QTest::addColumn<QList<double>>("labelled");
        QTest::addColumn<QList<double>>("unlabelled");
        // The tick at 36 lies at 180 - 36 * 180 / 38 = 9.5 px, less than the 16 px its label needs
        // to clear the unit. With a top of 40 in the next row it lies at 18 px and keeps its
        // label.
        QTest::newRow("last tick close under the top") << 180.0 << 38 << QList<double>{4, 8, 12, 16, 20, 24, 28, 32}
                                                        << QList<double>{36};
        QTest::newRow("last tick a line under the top") << 180.0 << 40 << QList<double>{4, 8, 12, 16, 20, 24, 28, 32, 36}
                                                         << QList<double>{};
        QTest::newRow("half per cent steps end a step under the top")
            << 400.0 << 3 << QList<double>{0.5, 1, 1.5, 2, 2.5} << QList<double>{};
        // With a top of zero no marks may come back, so the division by top in the test's loop is
        // not reached.
        QTest::newRow("no share") << 180.0 << 0 << QList<double>{} << QList<double>{};
    }
    void tickLabelsClearTheUnit()
    {
        QFETCH(double, plotHeight);
        QFETCH(int, top);
        QFETCH(QList<double>, labelled);
        QFETCH(QList<double>, unlabelled);
        const double line = 16;
        QList<double> withLabel, withoutLabel;
        for (const D::Tick &mark : D::tickMarks(line, plotHeight, top)) {
            // y runs downwards from the top of the plot: zero per cent lies at plotHeight, the top
            // per cent at 0.
            QVERIFY(qAbs(mark.y - (plotHeight - mark.value * plotHeight / top)) < 1e-9);
            // The label's box (a line high, centred on its tick) below the unit's.
            if (mark.labelled)
                QVERIFY(mark.y - line / 2 >= line / 2);
            (mark.labelled ? withLabel : withoutLabel).append(mark.value);
        }
        QCOMPARE(withLabel, labelled);
        QCOMPARE(withoutLabel, unlabelled);
    }

    void paintedBars()
    {
        auto experiment = kavtest::bareExperiment();
        experiment->histogram = {{800, 3}, {810, 9}, {820, 12}, {830, 6}};
        experiment->histogramMaxCount = 12;
        DeviationChart chart;
        chart.resize(300, 232);
        chart.setExperiment(experiment.get());
        QVERIFY(chart.toolTip().contains("40.00%"));
        const QImage image = kavtest::paintedImage(&chart);

        // Measured for the image the chart was painted on, so that the text sizes fit its
        // resolution.
        const QFontMetrics metrics(chart.getFont(), const_cast<QImage *>(&image));
        const double axis = metrics.horizontalAdvance("10.25") + 2;
        const double plotHeight = 232 - (metrics.height() + 2) - 5 - 32;
        const int step = int((300 - axis) / 4);
        const QColor accent("#CC4444");
        // Looks down a column one pixel wide through the middle of bar j and gives its top
        // relative to the plot, which starts 32 px down. A missing bar gives -1, which none of the
        // checks below accepts.
        const auto barTop = [&](int j) {
            const int x = int(j * step + axis) + step / 2;
            const QRect bar = kavtest::colourBounds(image, accent, 0, QRect(x, 0, 1, image.height()));
            return bar.isEmpty() ? -1 : bar.top() - 32;
        };
        QCOMPARE(barTop(2), 0);                                   // 820: the full plot height
        QVERIFY(qAbs(barTop(0) - int(plotHeight * 0.75)) <= 1);   // 800: 10 of 40 %
        QVERIFY(qAbs(barTop(3) - int(plotHeight * 0.5)) <= 1);    // 830: 20 of 40 %
        // This point is 8 px below the plot's top at the right edge, above the last bar, which
        // rises only half way.
        QCOMPARE(image.pixelColor(299, 40), kavtest::themeColour("--n-bg"));
    }

    void nothingToPaint()
    {
        DeviationChart chart;
        chart.resize(200, 150);
        chart.setExperiment(nullptr);
        QVERIFY(chart.toolTip().isEmpty());
        // The picture starts out magenta, so a pixel still magenta shows that the chart painted
        // nothing there, not even its background.
        QCOMPARE(kavtest::paintedImage(&chart, Qt::magenta).pixelColor(100, 100), QColor(Qt::magenta));
        auto experiment = kavtest::bareExperiment();
        experiment->histogram = {{0, 4}, {5, 2}};
        experiment->histogramMaxCount = 4;
        chart.setExperiment(experiment.get());
        QCOMPARE(kavtest::paintedImage(&chart, Qt::magenta).pixelColor(100, 100), QColor(Qt::magenta));
        // A largest bin under one per cent still draws, scaled from the counts.
        QMap<int, int> flat;
        // Even keys get 1 and odd keys 2, together 450: the largest share is 2 / 450 = 0.44 %,
        // which is zero in whole per cent, so bar heights cannot be scaled from that.
        for (int key = 600; key < 900; ++key)
            flat.insert(key, key % 2 + 1);
        experiment->histogram = flat;
        experiment->histogramMaxCount = 2;
        chart.setExperiment(experiment.get());
        const QImage image = kavtest::paintedImage(&chart);
        QVERIFY(!kavtest::colourBounds(image, QColor("#CC4444")).isEmpty());
    }
};

QTEST_MAIN(tst_DeviationChart)
#include "tst_DeviationChart.moc"
