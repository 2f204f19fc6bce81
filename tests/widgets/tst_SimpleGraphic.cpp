/*
 * Checks SimpleGraphic by painting it into an image and measuring where known colours land. Most
 * tests strip the widget to its plot, fix the value range and set points, so that expected rows
 * and columns follow from plain arithmetic on a 200 × 100 area. The tests cover line levels, line
 * widths, bars, grid, zero line and bottom labels, and the last one sends enter and leave events
 * to a shown widget to check its tooltips. Every test builds its own widget, so only the
 * application-wide tooltip carries over between rows.
 */
#include <QtTest>

#include "PaintTestSupport.h"
#include "SimpleGraphic.h"

#include <QEnterEvent>
#include <QToolTip>

using kavtest::pixelAt;
using kavtest::sameColour;

namespace {

// The colours expected for indexes 0 to 3 when none has been set, and the one expected for grid
// and bottom line. They are written out here, so a change to the widget's defaults has to be
// repeated.
const QColor first(0x11, 0x55, 0x99);
const QColor second(0x99, 0x55, 0x11);
const QColor third(0x55, 0x99, 0x11);
const QColor fourth(0xCC, 0x33, 0x00);
const QColor gridColour(0xAA, 0xAA, 0xAA);

// 200 × 100 and nothing but the graphics: no labels, no bottom line, so
// the plot is the whole widget and a value v of the range [lo, hi] sits at
// y = 100 − (v − lo) × 100 / (hi − lo).
void bare(SimpleGraphic &graphic, int width = 200, int height = 100)
{
    graphic.resize(width, height);
    graphic.setTextVisible(false, false);
    graphic.setBottomLineVisible(false);
}

// The middle row of the pixels of the colour in one column (-1 when none).
double lineRow(const QImage &image, int x, const QColor &colour)
{
    // The + 1 turns pixel indexes into an edge coordinate: a two-pixel line on rows 49 and 50
    // gives (49 + 50 + 1) / 2 = 50.0, the y of its level.
    const QRect found = kavtest::colourBounds(image, colour, 8, QRect(x, 0, 1, image.height()));
    return found.isEmpty() ? -1 : (found.top() + found.bottom() + 1) / 2.0;
}

} // namespace

using Series = QList<QList<float>>;

// Each name_data() slot supplies the rows for the slot called name(), which runs once for each of
// them.
class tst_SimpleGraphic : public QObject
{
    Q_OBJECT
private slots:
    void lineLevels_data()
    {
        QTest::addColumn<Series>("graphics");
        QTest::addColumn<QList<float>>("fixedRange");   // empty: none
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("row");
        using Range = QList<float>;
        // By the formula above bare(), 10 in 0..20 gives 100 − 10 × 100 / 20 = 50, and in the next
        // row 5 in −10..10 gives 100 − 15 × 100 / 20 = 25.
        QTest::newRow("fixed 0..20, level 10") << Series{{10, 10, 10}} << Range({0, 20}) << 50 << 50.0;
        QTest::newRow("fixed -10..10, level 5") << Series{{5, 5, 5}} << Range({-10, 10}) << 50 << 25.0;
        // Four points over 200 pixels: 50 apart; the climb from 0 to 20 in
        // the range 0..20 crosses the middle column half-way up.
        QTest::newRow("rising") << Series{{0, 20, 20, 20}} << Range() << 25 << 50.0;
        // The range is the last non-empty graphic's (2..4), not the union
        // (0..4): the level 3 sits half-way up, not three quarters.
        QTest::newRow("last graphic decides")
            << Series{{0, 3, 3, 3}, {2, 4}, {}} << Range() << 125 << 50.0;
        // A flat graphic has no range of its own: its level is the middle.
        QTest::newRow("flat") << Series{{7, 7, 7}} << Range() << 50 << 50.0;
        // With equal ends the formula would divide by zero; the level is expected in the middle,
        // as for flat data.
        QTest::newRow("flat fixed range") << Series{{4, 4, 4}} << Range({4, 4}) << 50 << 50.0;
    }
    void lineLevels()
    {
        QFETCH(Series, graphics);
        QFETCH(QList<float>, fixedRange);
        QFETCH(int, column);
        QFETCH(double, row);

        SimpleGraphic graphic;
        bare(graphic);
        // The position in the series is the graphic's index, so graphic 0, the one measured below,
        // is drawn in the first colour.
        for (int i = 0; i < graphics.size(); ++i)
            graphic.setPoints(i, graphics[i]);
        if (!fixedRange.isEmpty())
            graphic.setFixedYRange(fixedRange[0], fixedRange[1]);
        const QImage image = kavtest::grabImage(&graphic);
        // One pixel of slack allows for rounding. A missing line gives -1, which is too far from
        // any expected row to pass.
        QVERIFY(qAbs(lineRow(image, column, first) - row) <= 1.0);
    }

    void linesAreTwoPixelsUnlessSet()
    {
        SimpleGraphic graphic;
        bare(graphic);
        graphic.setFixedYRange(0, 20);
        graphic.setPoints(0, {10, 10, 10});
        // Graphic 1 gets the width of 6 while graphic 0 keeps its default, so the heights below
        // also show that a width set for one index, or for -1, does not reach the other graphic.
        graphic.setPoints(1, {5, 5, 5});
        graphic.setGraphicWidth(6, 1);
        graphic.setGraphicWidth(20, -1);   // ignored
        const QImage image = kavtest::grabImage(&graphic);
        // Tolerance 0 counts only pixels of the exact colour, so a blended edge row would not add
        // to the height.
        QCOMPARE(kavtest::colourBounds(image, first, 0, QRect(50, 0, 1, 100)).height(), 2);
        QCOMPARE(kavtest::colourBounds(image, second, 0, QRect(50, 0, 1, 100)).height(), 6);
        // Level 5 in 0..20 lies at 100 − 25 = 75, and a wider line must stay centred on it.
        QCOMPARE(lineRow(image, 50, second), 75.0);
    }

    void oneValueDrawsNoLineButABar()
    {
        SimpleGraphic graphic;
        bare(graphic);
        graphic.setFixedYRange(0, 10);
        graphic.setPoints({5});
        // A line needs two points to run between, so nothing but the white background may appear.
        QCOMPARE(kavtest::inkCount(kavtest::grabImage(&graphic), graphic.rect(), Qt::white, 0), 0);

        graphic.setDrawingStyle(SimpleGraphic::Drawing_Bars);
        // One point fills the width: a bar from 1 to 198, half the height.
        QCOMPARE(kavtest::colourBounds(kavtest::grabImage(&graphic), first), QRect(1, 50, 198, 50));
    }

    // Three inputs that leave nothing to plot: too little width, a negative index, and a graphic
    // without values.
    void backgroundOnly_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("graphicIndex");
        QTest::addColumn<QList<float>>("values");
        QTest::newRow("9 pixels wide") << 9 << 0 << QList<float>{1, 2, 3};
        QTest::newRow("no graphic") << 200 << -1 << QList<float>{1, 2, 3};
        QTest::newRow("only an empty graphic") << 200 << 0 << QList<float>{};
    }
    void backgroundOnly()
    {
        QFETCH(int, width);
        QFETCH(int, graphicIndex);
        QFETCH(QList<float>, values);
        const QColor background(0x20, 0x30, 0x40);

        // A header and a tick scale are set although neither should show: with nothing to plot,
        // text and grid have to stay away too, not just the graphic.
        SimpleGraphic graphic(QStringLiteral("Header"));
        graphic.resize(width, 100);
        graphic.setBackgroundColor(background);
        graphic.setHorizontalPointTickScale(1);
        graphic.setPoints(graphicIndex, values);
        const QImage image = kavtest::grabImage(&graphic);
        // inkCount counts the pixels that differ from the given colour, so 0 means the whole image
        // is background.
        QCOMPARE(kavtest::inkCount(image, image.rect(), background, 0), 0);
    }

    void bars_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QList<QRect>>("bars");
        // 50 pixels per point: a pixel of gap on each side.
        QTest::newRow("gaps") << 200 << QList<float>{10, 5, 20, 0}
                              << QList<QRect>{{1, 50, 48, 50}, {51, 75, 48, 25}, {101, 0, 48, 100}};
        // 4 pixels per point: no gap, so the bars touch.
        QTest::newRow("touching") << 40 << QList<float>{20, 20, 20, 20, 20, 20, 20, 20, 20, 20}
                                  << QList<QRect>{{0, 0, 40, 100}};
    }
    void bars()
    {
        QFETCH(int, width);
        QFETCH(QList<float>, values);
        QFETCH(QList<QRect>, bars);

        SimpleGraphic graphic;
        bare(graphic, width);
        graphic.setFixedYRange(0, 20);
        graphic.setDrawAsBars(true);
        graphic.setPoints(values);
        const QImage image = kavtest::grabImage(&graphic);
        for (const QRect &bar : bars) {
            // The slot is the bar's columns at full height, so paint above the expected top would
            // enlarge the bounds and fail. The ink count then shows that the bar has no holes,
            // which bounds alone would miss.
            const QRect slot(bar.left(), 0, bar.width(), 100);
            QCOMPARE(kavtest::colourBounds(image, first, 0, slot), bar);
            QCOMPARE(kavtest::inkCount(image, bar, first, 0), 0);
        }
        // Only the 50-pixel spacing has gaps: point 0 owns columns 0 to 49 and its bar fills 1 to
        // 48, leaving 0 and 49, and likewise 50 and 99 for point 1. Row 99 is where even the
        // lowest bar would show.
        if (width == 200) {
            for (int gap : {0, 49, 50, 99})
                QVERIFY2(!sameColour(pixelAt(image, gap, 99), first), qPrintable(QString::number(gap)));
        }
    }

    void separateBarsTakeColoursByPoint()
    {
        SimpleGraphic graphic;
        bare(graphic);
        graphic.setFixedYRange(0, 10);
        graphic.setDrawingStyle(SimpleGraphic::Drawing_SeparateBars);
        // The points go to graphic 2, yet the first bar is expected in the first colour: in this
        // style the point's index picks the colour, not the graphic's.
        graphic.setPoints(2, {10, 10, 10, 10, 10});
        graphic.setGraphicColor(Qt::magenta, 4);
        graphic.setGraphicColor(Qt::green, -1);   // ignored
        const QImage image = kavtest::grabImage(&graphic);
        const QList<QColor> expected{first, second, third, fourth, QColor(Qt::magenta)};
        // Five points over 200 pixels are 40 apart, so j * 40 + 20 is the middle of bar j; values
        // at the top of the range make row 50 lie inside each bar.
        for (int j = 0; j < expected.size(); ++j)
            QCOMPARE(pixelAt(image, j * 40 + 20, 50), expected[j]);

        // Without the magenta set for index 4, the fifth bar goes back to the first colour, as
        // only four defaults are expected.
        graphic.clearGraphicColors();
        QCOMPARE(pixelAt(kavtest::grabImage(&graphic), 4 * 40 + 20, 50), first);
    }

    void grid_data()
    {
        QTest::addColumn<float>("pointsPerTick");
        QTest::addColumn<float>("unitsPerTick");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("rows");
        // Range 0..20 over 100 pixels, 4 points over 200 pixels.
        QTest::newRow("every point, every 5 units") << 1.0f << 5.0f << QList<int>{0, 50, 100, 150} << QList<int>{25, 50, 75};
        // Two points per tick are 2 × 50 = 100 pixels, so lines fall at 0 and 100. A scale of 0
        // turns that direction off, here the rows and in the next case the columns.
        QTest::newRow("every other point") << 2.0f << 0.0f << QList<int>{0, 100} << QList<int>{};
        QTest::newRow("every 10 units") << 0.0f << 10.0f << QList<int>{} << QList<int>{50};
        // Spacings far below a pixel are not drawn (and must not hang).
        QTest::newRow("tiny ticks") << 1e-9f << 1e-9f << QList<int>{} << QList<int>{};
    }
    void grid()
    {
        QFETCH(float, pointsPerTick);
        QFETCH(float, unitsPerTick);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);

        SimpleGraphic graphic;
        bare(graphic);
        graphic.setFixedYRange(0, 20);
        graphic.setPoints({20, 20, 20, 20});   // along the top edge, out of the way
        graphic.setHorizontalPointTickScale(pointsPerTick);
        graphic.setVerticalPointTickScale(unitsPerTick);
        const QImage image = kavtest::grabImage(&graphic);
        QList<int> foundColumns;
        // Two rows are probed so that a horizontal grid line cannot make every column match; 60
        // and 90 lie clear of the expected rows 25, 50 and 75.
        for (int x = 0; x < 200; ++x) {
            if (sameColour(pixelAt(image, x, 60), gridColour) && sameColour(pixelAt(image, x, 90), gridColour))
                foundColumns << x;
        }
        QList<int> foundRows;
        // Columns 30 and 170 lie clear of the expected vertical lines for the same reason.
        // Starting at 5 skips the graphic drawn along the top edge.
        for (int y = 5; y < 100; ++y) {
            if (sameColour(pixelAt(image, 30, y), gridColour) && sameColour(pixelAt(image, 170, y), gridColour))
                foundRows << y;
        }
        QCOMPARE(foundColumns, columns);
        QCOMPARE(foundRows, rows);
    }

    void zeroLineAndBottomLine()
    {
        SimpleGraphic graphic;
        graphic.resize(200, 100);
        graphic.setTextVisible(false, false);
        graphic.setFixedYRange(-10, 10);
        graphic.setPoints({10, 10, 10});
        QImage image = kavtest::grabImage(&graphic);
        // Zero is the middle of −10..10, hence row 50. The bottom line was not switched off here,
        // so it takes the last row, in the grid colour.
        QCOMPARE(pixelAt(image, 120, 50), QColor(Qt::black));
        QCOMPARE(pixelAt(image, 120, 99), gridColour);

        // No zero line when the range does not cross zero.
        graphic.setFixedYRange(0, 10);
        image = kavtest::grabImage(&graphic);
        // Zero is now the lower end of the range, which does not count as crossing, so no black
        // pixel may remain anywhere.
        QCOMPARE(kavtest::colourBounds(image, Qt::black), QRect());
    }

    void bottomLabelsSkipAfterAWideOne()
    {
        SimpleGraphic graphic;
        graphic.setBottomLineVisible(false);
        graphic.setTextYVisible(false);
        graphic.setTextColor(Qt::red);
        // White on the white background hides the grid, which would otherwise count as ink in the
        // label slots.
        graphic.setGridPen(QPen(Qt::white));
        QFont font = graphic.font();
        // This font only measures and is never set on the widget, so the size has to match the one
        // the labels are drawn in, or the spacing below is off.
        font.setPixelSize(14);
        const QFontMetrics metrics(font);
        // The second label is a little wider than its spacing (its advance +
        // 2 exceeds it) while its ink stays inside the spacing.
        const QString wide = QStringLiteral("WIDE      ");
        // One less than the advance, so the label overruns its slot by a hair; the trailing blanks
        // make up the excess and leave no ink in the next slot.
        const int spacing = metrics.horizontalAdvance(wide) - 1;
        graphic.resize(4 * spacing, 80);
        graphic.setFixedYRange(0, 10);
        graphic.setPoints({5, 5, 5, 5});
        graphic.setCustomTextGrid(QList<QString>{QStringLiteral("A"), wide, QStringLiteral("B"), QStringLiteral("C")});
        const QImage image = kavtest::grabImage(&graphic);
        const int labelTop = 80 - metrics.height();
        // Each slot starts at its point's x. Only the strip one text line high at the bottom is
        // searched, which keeps the graphic itself out of the count.
        const auto inkInSlot = [&](int slot) {
            return kavtest::inkCount(image, QRect(slot * spacing + 1, labelTop, spacing - 1, 80 - labelTop), Qt::white);
        };
        QVERIFY(inkInSlot(0) > 0);
        QVERIFY(inkInSlot(1) > 0);
        QCOMPARE(inkInSlot(2), 0);   // "B" skipped
        // The label after the skipped one shows again, so a wide label costs only the neighbour it
        // runs into.
        QVERIFY(inkInSlot(3) > 0);
    }

    void tooltipShowsTheValueUnderTheCursor_data()
    {
        QTest::addColumn<SimpleGraphic::DrawingStyle>("style");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QString>("text");
        // Four points over 200 pixels are 50 apart: x = 60 falls in bar 1 (2.25), x = 100 is
        // exactly line point 2 (3.5), x = 160 falls in bar 3 (4.0, shown as "4") and x = 10 in bar
        // 0, whose 1.5 is expected as the whole percentage "2%".
        QTest::newRow("bar") << SimpleGraphic::Drawing_Bars << QPoint(60, 90) << "2.25";
        QTest::newRow("line point") << SimpleGraphic::Drawing_Lines << QPoint(100, 10) << "3.5";
        QTest::newRow("separate bar") << SimpleGraphic::Drawing_SeparateBars << QPoint(160, 90) << "4";
        QTest::newRow("local value") << SimpleGraphic::Drawing_SeparateBarsLocalValue << QPoint(10, 90) << "2%";
    }
    void tooltipShowsTheValueUnderTheCursor()
    {
        QFETCH(SimpleGraphic::DrawingStyle, style);
        QFETCH(QPoint, cursor);
        QFETCH(QString, text);

        SimpleGraphic graphic;
        bare(graphic);
        graphic.setDrawingStyle(style);
        graphic.setPoints({1.5f, 2.25f, 3.5f, 4.0f});
        graphic.showTooltips(true);
        graphic.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graphic));
        // The tooltip belongs to the whole application, so one left from the previous row is
        // hidden before the new one is awaited.
        QToolTip::hideText();
        QCursor::setPos(graphic.mapToGlobal(cursor));
        // The event is sent by hand, so the test does not depend on the window system reporting
        // the moved cursor. Its three positions are local, scene and global.
        QEnterEvent enter{QPointF(cursor), QPointF(cursor), QPointF(graphic.mapToGlobal(cursor))};
        QCoreApplication::sendEvent(&graphic, &enter);
        // repaint() paints at once, where update() would only queue a paint, so the widget has
        // drawn itself with the cursor inside before the tooltip is awaited.
        graphic.repaint();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&graphic, &leave);
        // Hiding a tooltip can take effect after a short delay, so the state is polled instead of
        // checked once.
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(tst_SimpleGraphic)
#include "tst_SimpleGraphic.moc"
