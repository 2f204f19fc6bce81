/*
 * Renders BarChart into images and checks what was painted by looking for red pixels, with no
 * access to the chart's internals. Most tests set no bar colour, so they rely on red being the
 * colour a new chart gives its bars. Bounds of the red area give the bar's edges, and its bottom
 * row marks where the text rows begin. Setter limits are checked through the getters instead.
 */
#include <QtTest>

#include "BarChart.h"
#include "PaintTestSupport.h"

using kavtest::colourBounds;
using kavtest::grabImage;

namespace {

const QColor red(Qt::red);

// Four 200-pixel-wide slots of 50, nothing written under the bars: the bars
// take the whole height.
void bareChart(BarChart &chart, int height = 100)
{
    chart.setShowNames(false);
    chart.setShowValues(false);
    chart.resize(200, height);
}

// The rectangle covers x from index * 50 to index * 50 + 49, so neighbouring slots share no pixel.
// It matches only the 200-pixel, four-bar chart made with bareChart.
QRect slotOf(int index, int height) { return QRect(index * 50, 0, 50, height); }

} // namespace

class tst_BarChart : public QObject
{
    Q_OBJECT
private slots:
    void barsSitInTheMiddleOfTheirSlots()
    {
        BarChart chart(4);
        bareChart(chart);
        chart.setValues(QList<double>{1, 1, 1, 1});
        const QImage image = grabImage(&chart);
        for (int i = 0; i < 4; ++i) {
            const QRect bar = colourBounds(image, red, 0, slotOf(i, 100));
            // A 50-pixel slot with a 40-pixel bar leaves 5 on either side; the bar of slot 2
            // starts at 100 + 5 = 105.
            QCOMPARE(bar.left(), 5 + 50 * i);
            QVERIFY(bar.width() >= 40 && bar.width() <= 41);   // 40, and the outline's right column
            QCOMPARE(bar.top(), 0);
            QCOMPARE(bar.bottom(), 99);
        }
    }

    void barHeights_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("minBarHeight");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("top");   // -1: no bar
        // The top is 100 minus the bar's height: 0.5 of the range gives 50 pixels and top 50. In
        // the next row (20 - 10) / (50 - 10) is a quarter, so 25 pixels and top 75.
        QTest::newRow("half") << 0.0 << 1.0 << 0 << 0.5 << 50;
        QTest::newRow("quarter of an offset range") << 10.0 << 50.0 << 0 << 20.0 << 75;
        QTest::newRow("above the maximum fills") << 0.0 << 1.0 << 0 << 2.0 << 0;
        QTest::newRow("below the minimum") << 0.0 << 1.0 << 0 << -1.0 << -1;
        QTest::newRow("minimum height") << 0.0 << 1.0 << 3 << 0.0 << 97;
        // The minimum height is a floor and is not added: half the range is already 50 pixels, so
        // the top stays at 50 and does not move to 47.
        QTest::newRow("minimum height under a tall bar") << 0.0 << 1.0 << 3 << 0.5 << 50;
        // Maximum minus minimum is zero here, so no share of the range can be computed; the chart
        // must draw no bar.
        QTest::newRow("range without width") << 1.0 << 1.0 << 0 << 1.0 << -1;
    }
    void barHeights()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, minBarHeight);
        QFETCH(double, value);
        QFETCH(int, top);

        BarChart chart(4);
        bareChart(chart);
        chart.setMinMax(minimum, maximum);
        chart.setMinBarHeight(ushort(minBarHeight));
        chart.setValues(QList<double>{value});
        const QImage image = grabImage(&chart);
        const QRect bar = colourBounds(image, red, 0, slotOf(0, 100));
        // A default QRect also reports top 0, just like a bar of full height, so an empty result
        // is turned into -1 before comparing.
        QCOMPARE(bar.isEmpty() ? -1 : bar.top(), top);
        if (!bar.isEmpty())
            QCOMPARE(bar.bottom(), 99);
    }

    // The application sets its font in pixels; the rows under the bars must
    // still leave room for a line of that font.
    void rowsUnderTheBarsHoldTheText_data()
    {
        QTest::addColumn<bool>("names");
        QTest::addColumn<bool>("values");
        QTest::addColumn<int>("rows");
        QTest::newRow("names") << true << false << 1;
        QTest::newRow("values") << false << true << 1;
        QTest::newRow("both") << true << true << 2;
    }
    void rowsUnderTheBarsHoldTheText()
    {
        QFETCH(bool, names);
        QFETCH(bool, values);
        QFETCH(int, rows);

        BarChart chart(2);
        QFont font(QStringLiteral("Roboto Condensed"));
        // A font sized in pixels reports a point size of -1, so row heights must come from the
        // font's metrics and not from its point size.
        font.setPixelSize(16);
        chart.setFont(font);
        chart.resize(200, 150);
        chart.setShowNames(names);
        chart.setShowValues(values);
        chart.setBar(0, QStringLiteral("Alpha"), red, Qt::SolidPattern);
        chart.setValues(QList<double>{1, 1});
        const QImage image = grabImage(&chart);
        // Only the left slot, x 0 to 99, is searched, because setBar made just that bar red
        // explicitly. Its value fills the range, so its lowest red row is the end of the plot.
        const int plotBottom = colourBounds(image, red, 0, QRect(0, 0, 100, 150)).bottom();
        // Measured at run time because Qt substitutes another family when this one is not
        // installed.
        const int lineHeight = QFontMetrics(font).height();
        QVERIFY2(150 - plotBottom >= rows * lineHeight,
                 qPrintable(QStringLiteral("%1 rows of %2 pixels under y %3").arg(rows).arg(lineHeight).arg(plotBottom)));
        // The first row (names alone, or values) sits right under the bars.
        const QRect firstRow(0, plotBottom + 1, 200, (150 - plotBottom) / rows);
        QVERIFY(kavtest::inkCount(image, firstRow, Qt::white) > 0);
    }

    void valueTextShowsTheValueItself()
    {
        // Same value, different ranges: the bars differ, the value row not.
        const auto valueRow = [](double value, double maximum) {
            // Both bars end at the same plot bottom whatever their height, so the copied strips
            // have equal size and can be compared pixel by pixel.
            BarChart chart(1);
            chart.setShowNames(false);
            chart.resize(100, 100);
            chart.setMinMax(0, maximum);
            chart.setPrecision(1);
            chart.setValues(QList<double>{value});
            const QImage image = grabImage(&chart);
            const int plotBottom = colourBounds(image, red).bottom();
            return image.copy(0, plotBottom + 1, 100, 100 - plotBottom - 1);
        };
        // With maximum 1 the value 2 is cut to a full bar, with 10 it fills a fifth; the text must
        // read the same in both.
        QCOMPARE(valueRow(2, 1), valueRow(2, 10));
        // Both bars are full here, so only the text can differ. This also keeps two blank rows
        // from passing the comparison above.
        QVERIFY(valueRow(2, 1) != valueRow(1, 1));
    }

    void nameAlignment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("atTheLeft");
        QTest::newRow("short, centred") << "A" << false;
        QTest::newRow("wider than the slot, at the left") << "Extraordinarily long name" << true;
    }
    void nameAlignment()
    {
        QFETCH(QString, name);
        QFETCH(bool, atTheLeft);

        BarChart chart(4);
        chart.setShowValues(false);
        chart.resize(200, 100);
        chart.setBarName(1, name);
        const QImage image = grabImage(&chart);
        const int plotBottom = colourBounds(image, red).bottom();
        const QRect nameRow(50, plotBottom + 1, 50, 100 - plotBottom - 1);
        // Uniting a null rectangle with another gives the other, so the first ink pixel needs no
        // special case.
        QRect ink;
        for (int y = nameRow.top(); y <= nameRow.bottom(); ++y) {
            for (int x = nameRow.left(); x <= nameRow.right(); ++x) {
                if (!kavtest::sameColour(image.pixelColor(x, y), Qt::white, 40))
                    ink |= QRect(x, y, 1, 1);
            }
        }
        // Without this check an empty rectangle, whose left is 0, would give 0 - 50 < 4 and count
        // as left-aligned.
        QVERIFY(!ink.isEmpty());
        // Ink starting at x 52 is 2 pixels into the slot and counts as at the left; ink starting
        // at 70 is 20 in and counts as centred.
        QCOMPARE(ink.left() - 50 < 4, atTheLeft);
    }

    void settersKeepTheirLimits()
    {
        BarChart chart(4);
        // Four bars ask for 40 pixels and two, further down, for 20: ten for each bar.
        QCOMPARE(chart.minimumWidth(), 40);
        chart.setBarWidthRatio(2);
        QCOMPARE(chart.getBarWidthRatio(), 1.0);
        chart.setBarWidthRatio(0);
        QCOMPARE(chart.getBarWidthRatio(), 0.001);

        chart.setBar(9, QStringLiteral("x"), Qt::blue, Qt::SolidPattern);   // ignored
        chart.setBarName(2, QStringLiteral("Third"));
        QCOMPARE(chart.getBarName(2), QStringLiteral("Third"));
        QCOMPARE(chart.getBarName(9), QString());

        // Values beyond the fourth bar are dropped, and reading an index outside the chart gives
        // 0.
        chart.setValues(QList<double>{1, 2, 3, 4, 5, 6});
        QCOMPARE(chart.getBarValue(3), 4.0);
        QCOMPARE(chart.getBarValue(4), 0.0);
        // A list shorter than the chart changes only the bars it reaches; bar 1 keeps its 2.
        chart.setValues(QList<double>{7});
        QCOMPARE(chart.getBarValue(0), 7.0);
        QCOMPARE(chart.getBarValue(1), 2.0);
        // The pointer overload gets no length, so the array has one entry for each of the four
        // bars.
        const double values[] = {9, 8, 7, 6};
        chart.setValues(values);
        QCOMPARE(chart.getBarValue(3), 6.0);
        chart.setValues(static_cast<const double *>(nullptr));   // ignored
        QCOMPARE(chart.getBarValue(0), 9.0);

        // Changing the amount clears the bars that remain too: bar 0 held 9 and now reads 0. Index
        // 2 is simply out of range by now.
        chart.setBarAmount(2);
        QCOMPARE(chart.getBarAmount(), 2);
        QCOMPARE(chart.getBarName(2), QString());
        QCOMPARE(chart.getBarValue(0), 0.0);
        QCOMPARE(chart.minimumWidth(), 20);
    }

    void fullWidthBarsAndNoBars()
    {
        BarChart chart(4);
        bareChart(chart);
        chart.setBarWidthRatio(2);
        chart.setValues(QList<double>{1, 1, 1, 1});
        // The ratio 2 is limited to 1, so the bar starts at the slot's own edge, x 50, with no
        // margin.
        QCOMPARE(colourBounds(grabImage(&chart), red, 0, slotOf(1, 100)).left(), 50);

        chart.setBarAmount(0);
        const QImage empty = grabImage(&chart);
        // The image's own corner pixel is the reference, so the test needs no assumption about the
        // background colour, only that the image is uniform.
        QCOMPARE(kavtest::inkCount(empty, empty.rect(), empty.pixelColor(0, 0), 0), 0);
    }
};

QTEST_MAIN(tst_BarChart)
#include "tst_BarChart.moc"
