/*
 * Checks PoincarePlot by driving it through its public setters, boxes and button, then reading
 * back ranges, signals, box values and painted pixels. Table-driven cases feed rounding and unit
 * conversion, where one range is held in both BPM and milliseconds. The painting tests render the
 * widget to an image through the kavtest helpers and look for crosses by colour. Each test builds
 * its own plot, so no state passes between tests except the look applied once at the start.
 */
#include <QtTest>

#include "PoincarePlot.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "support/PanelTestSupport.h"

#include <QDoubleSpinBox>
#include <QPushButton>

namespace {

using Range = PoincareRange::Range;

// Reddish pixels (the crosses) inside area.
int reddish(const QImage &image, QRect area = QRect())
{
    // A null area means the whole image; any other is clipped to it so pixelColor is never asked
    // for a point outside. If nothing is left after clipping, the loops do not run and the count
    // is 0.
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Comparing red with green leaves out white, grey and black, whose channels are equal.
            count += c.red() - c.green() > 50 ? 1 : 0;
        }
    }
    return count;
}

int crossInk(const QImage &image, QPointF centre, int radius)
{
    // The square is centred on the truncated point: radius 2 gives 5 by 5 pixels.
    return reddish(image, QRect(int(centre.x()) - radius, int(centre.y()) - radius, 2 * radius + 1, 2 * radius + 1));
}

} // namespace

// Lets Range be stored in a QVariant, which addColumn<Range> and QFETCH rely on.
Q_DECLARE_METATYPE(PoincareRange::Range)

// The Poincare plot: its two ranges kept ordered and rounded in both units,
// the automatic range, the header controls and the crosses painted where
// the intervals put them.
class tst_PoincarePlot : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests; if it fails, QtTest skips them, as the colour checks
    // depend on this look.
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationLook());
    }

    void rounding_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("roundedMinimum");
        QTest::addColumn<double>("roundedMaximum");
        QTest::newRow("whole steps stay") << 0.0 << 600.0 << 0.0 << 600.0;
        // The minimum goes down and the maximum up to a multiple of 10: 55 to 50, 57 to 60.
        QTest::newRow("outward") << 55.0 << 57.0 << 50.0 << 60.0;
        QTest::newRow("empty grows by a step") << 60.0 << 60.0 << 60.0 << 70.0;
        // Reversed bounds are not swapped: the minimum of 90 stays and the maximum becomes one
        // step more, 100.
        QTest::newRow("reversed") << 90.0 << 40.0 << 90.0 << 100.0;
    }
    void rounding()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, roundedMinimum);
        QFETCH(double, roundedMaximum);
        QCOMPARE(PoincareRange::rounded({minimum, maximum}), (Range{roundedMinimum, roundedMaximum}));

        // Through the plot in BPM, the boxes follow.
        PoincarePlot plot;
        QSignalSpy bpm(&plot, &PoincarePlot::rangeBpmChanged);
        QSignalSpy ms(&plot, &PoincarePlot::rangeMsChanged);
        plot.setRange(int(minimum), int(maximum), true);
        QCOMPARE(plot.rangeBpm(), (Range{roundedMinimum, roundedMaximum}));
        QCOMPARE(plot.minimumBpmBox()->value(), roundedMinimum);
        QCOMPARE(plot.maximumBpmBox()->value(), roundedMaximum);
        // One call announces both units, once each, although only BPM values were given.
        QCOMPARE(bpm.count(), 1);
        QCOMPARE(ms.count(), 1);
        QVERIFY(plot.rangeMs().minimum < plot.rangeMs().maximum);
    }

    void unitConversionKeepsTheRangeOrdered_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<Range>("ms");
        QTest::addColumn<Range>("bpm");
        // The units convert by 60000 / value, which turns the order round: 200 BPM gives the
        // minimum of 300 ms and 40 BPM the maximum of 1500 ms.
        QTest::newRow("40-200 BPM") << int(KavrolinthCommon::BPM) << 40.0 << 200.0 << Range{300, 1500} << Range{40, 200};
        QTest::newRow("300-1500 ms") << int(KavrolinthCommon::MS) << 300.0 << 1500.0 << Range{300, 1500} << Range{40, 200};
        // 60000 / 600 gives 100 ms, but 0 BPM has no finite interval, so the maximum is expected
        // at 2000 ms.
        QTest::newRow("from 0 BPM: no longest interval") << int(KavrolinthCommon::BPM) << 0.0 << 600.0
                                                         << Range{100, 2000} << Range{0, 600};
        // 333 and 777 widen to 330 and 780; 60000 / 780 is about 76.9, down to 70, and 60000 / 330
        // about 181.8, up to 190.
        QTest::newRow("uneven bounds round outward") << int(KavrolinthCommon::MS) << 333.0 << 777.0
                                                     << Range{330, 780} << Range{70, 190};
    }
    void unitConversionKeepsTheRangeOrdered()
    {
        QFETCH(int, unit);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(Range, ms);
        QFETCH(Range, bpm);
        PoincarePlot plot;
        // The unit is set first because the bounds that follow are given in it.
        plot.setDimension(unit);
        plot.setRange(int(minimum), int(maximum), false);
        QCOMPARE(plot.rangeMs(), ms);
        QCOMPARE(plot.rangeBpm(), bpm);
        QCOMPARE(plot.minimumMsBox()->value(), ms.minimum);
        QCOMPARE(plot.maximumMsBox()->value(), ms.maximum);
    }

    void rangeInBpmShownInMs()
    {
        PoincarePlot plot;
        plot.setDimension(KavrolinthCommon::MS);
        QSignalSpy bpm(&plot, &PoincarePlot::rangeBpmChanged);
        plot.setRangeBpm(40, 200);
        QCOMPARE(plot.rangeMs(), (Range{300, 1500}));
        QCOMPARE(bpm.last().at(0).toDouble(), 40.0);
        QCOMPARE(bpm.last().at(1).toDouble(), 200.0);
        plot.setRange(10, -1, true); // a negative maximum is ignored
        // The minimum of 10 is dropped together with the negative maximum.
        QCOMPARE(plot.rangeMs(), (Range{300, 1500}));
    }

    void boxesEditTheRangeOfTheirUnit()
    {
        PoincarePlot plot;
        plot.setDimension(KavrolinthCommon::MS);
        plot.setRange(300, 1500, false);
        QSignalSpy ms(&plot, &PoincarePlot::rangeMsChanged);
        plot.maximumMsBox()->setValue(1205);
        // The box is corrected from 1205 to 1210 after the edit, yet that must not announce the
        // range a second time.
        QCOMPARE(ms.count(), 1);
        QCOMPARE(plot.rangeMs(), (Range{300, 1210}));
        QCOMPARE(plot.maximumMsBox()->value(), 1210.0);
    }

    void autoScaleButtonAndBoxes()
    {
        PoincarePlot plot;
        // Child widgets report isVisible() only once their window is shown.
        plot.show();
        QSignalSpy toggled(&plot, &PoincarePlot::autoScaleOnChanged);
        QVERIFY(plot.minimumBpmBox()->isVisible());
        QVERIFY(!plot.minimumMsBox()->isVisible());
        plot.autoScaleButton()->click();
        QCOMPARE(toggled.count(), 1);
        QVERIFY(plot.autoScale());
        QVERIFY(!plot.minimumBpmBox()->isVisible() && !plot.maximumBpmBox()->isVisible());
        plot.setAutoScale(false);
        QCOMPARE(toggled.count(), 2);
        QVERIFY(!plot.autoScaleButton()->isChecked());
        plot.setDimension(KavrolinthCommon::MS);
        QVERIFY(plot.minimumMsBox()->isVisible() && plot.maximumMsBox()->isVisible());
        QVERIFY(!plot.minimumBpmBox()->isVisible());
    }

    void autoScaleTakesTheDataRange()
    {
        auto experiment = kavtest::bareExperiment();
        kavtest::setIntervals(*experiment, {612, 800, 1044, 700});
        PoincarePlot plot;
        plot.setDimension(KavrolinthCommon::MS);
        plot.setExperiment(experiment.get());
        plot.setAutoScale(true);
        plot.resize(300, 300);
        // Connected after the setters, so the signal counted below has to come while the plot is
        // being painted.
        QSignalSpy ms(&plot, &PoincarePlot::rangeMsChanged);
        kavtest::paintedImage(&plot);
        QVERIFY(ms.count() >= 1);
        QCOMPARE(plot.rangeMs(), (Range{610, 1050}));
        QCOMPARE(plot.minimumMsBox()->value(), 610.0);
        QCOMPARE(plot.maximumMsBox()->value(), 1050.0);
    }

    void crossesWhereTheIntervalsPutThem()
    {
        auto experiment = kavtest::bareExperiment();
        kavtest::setIntervals(*experiment, {500, 800, 700});
        // Leaves one pair, so one cross: the later interval, 700, gives x and the earlier, 800,
        // gives y.
        experiment->segments[0].start = 1; // the window: 800, 700
        PoincarePlot plot;
        plot.setDimension(KavrolinthCommon::MS);
        plot.setRange(600, 1000, false);
        plot.setExperiment(experiment.get());
        plot.resize(300, 332);
        const QImage image = kavtest::paintedImage(&plot);

        // Measuring against the image keeps the label sizes in step with the device painted on.
        const QFontMetrics metrics(plot.getFont(), const_cast<QImage *>(&image));
        const int labelWidth = metrics.horizontalAdvance(QStringLiteral("1000")) + 2;
        const int lineHeight = metrics.height() + 4;
        const int w = 300 - labelWidth / 2;
        const int h = 300;
        // The plot is a square, limited by the width beside the labels or the height above the
        // bottom label line. With labelWidth 30 and lineHeight 18, w is 285 and the side min(255,
        // 282) = 255.
        const int plotSize = std::min(w - labelWidth, h - lineHeight);
        const double scale = plotSize / 400.0;
        const double top = 32 + (h - std::min(w, h));
        // Y grows downwards in the image, so the value is taken off the bottom edge. Over the 400
        // ms range the cross lies a quarter of the way across and halfway up.
        const QPointF cross((700 - 600) * scale + labelWidth, top + plotSize - (800 - 600) * scale);
        QVERIFY2(crossInk(image, cross, 2) >= 3, qPrintable(QStringLiteral("%1,%2").arg(cross.x()).arg(cross.y())));
        // Equal counts mean no reddish pixel lies outside the 5 by 5 square.
        QCOMPARE(reddish(image), crossInk(image, cross, 2));
        // The background is the theme's.
        QCOMPARE(image.pixelColor(plot.width() - 2, 40), kavtest::themeColour("--n-bg"));
    }

    void singlePointAndNoAnalysis()
    {
        auto experiment = kavtest::bareExperiment();
        kavtest::setIntervals(*experiment, {800});
        PoincarePlot plot;
        plot.resize(300, 300);
        const QImage nothing = kavtest::paintedImage(&plot, Qt::magenta);
        // Without an experiment the magenta the image was filled with must survive in the middle.
        QCOMPARE(nothing.pixelColor(150, 150), QColor(Qt::magenta));

        plot.setExperiment(experiment.get());
        const QImage single = kavtest::paintedImage(&plot);
        // A single interval forms no pair, so there is no cross, though the background and other
        // ink below the header are still painted.
        QCOMPARE(reddish(single), 0);
        QCOMPARE(single.pixelColor(plot.width() - 2, 40), kavtest::themeColour("--n-bg"));
        QVERIFY(!kavtest::inkBounds(single, QRect(0, 40, 300, 260), kavtest::themeColour("--n-bg")).isEmpty());
    }
};

QTEST_MAIN(tst_PoincarePlot)
#include "tst_PoincarePlot.moc"
