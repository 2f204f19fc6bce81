/*
 * Paints a gauge into an image and judges it by single pixels. The bar starts at 225 degrees and
 * covers 270 degrees times the value's share of the range, so it ends at 225 - 270 × share, and
 * the tests look a few degrees to both sides of that. The share is held between 0 and 1, whereas
 * the text shows the value itself, cut to a whole number. Below a height of 70 pixels the text is
 * left out.
 */
#include <QtTest>

#include "GaugeWidget.h"
#include "PaintTestSupport.h"

#include <cmath>

using kavtest::grabImage;
using kavtest::sameColour;

namespace {

// Three clearly different colours, so that a single pixel tells which part of the gauge covers it.
const QColor track(0xDD, 0xDD, 0xDD);
const QColor bar(0x11, 0x55, 0x99);
const QColor disc(0x88, 0x88, 0x88);

void colour(GaugeWidget &gauge)
{
    gauge.setBackgroundColor(track);
    gauge.setBarColor(bar);
    gauge.setRoundColor(disc);
    gauge.setTextColor(Qt::black);
}

// The pixel at the angle (degrees, counter-clockwise from three o'clock)
// between the disc (radius 50) and the rim (radius 99) of a 200 × 200 gauge.
QColor ringAt(const QImage &image, double degrees)
{
    // Image rows count downwards, hence the minus for the sine; 75 lies midway between the two
    // radii, away from their soft edges. 90 degrees gives (100, 25), 180 gives (25, 100).
    const double radians = degrees * M_PI / 180.0;
    return image.pixelColor(int(std::lround(100 + 75 * std::cos(radians))),
                            int(std::lround(100 - 75 * std::sin(radians))));
}

// Inside the disc, where only the text is drawn.
const QRect textArea(60, 80, 80, 40);

QImage gaugeImage(float minimum, float maximum, float value, int height = 200)
{
    // A new gauge for each image, so no value or range carries over.
    GaugeWidget gauge;
    colour(gauge);
    gauge.resize(200, height);
    gauge.setRange(minimum, maximum);
    gauge.setValue(value);
    return grabImage(&gauge);
}

} // namespace

class tst_GaugeWidget : public QObject
{
    Q_OBJECT
private slots:
    // The arc starts at the lower left (225 degrees) and grows clockwise
    // over 270 degrees to the lower right; the bottom quarter stays open.
    void arcFollowsTheValue_data()
    {
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<float>("value");
        QTest::addColumn<QList<double>>("barAngles");
        QTest::addColumn<QList<double>>("trackAngles");
        QTest::newRow("minimum") << 0.0f << 100.0f << 0.0f << QList<double>{} << QList<double>{220, 180, 90, 0, -40};
        // Half the range: 225 - 135 = 90, so 95 is still bar and 85 already track.
        QTest::newRow("middle") << 0.0f << 100.0f << 50.0f << QList<double>{220, 180, 95} << QList<double>{85, 0, -40};
        QTest::newRow("maximum") << 0.0f << 100.0f << 100.0f << QList<double>{220, 90, 0, -40} << QList<double>{};
        QTest::newRow("above the maximum") << 0.0f << 100.0f << 150.0f << QList<double>{220, -40} << QList<double>{};
        QTest::newRow("below the minimum") << 0.0f << 100.0f << -20.0f << QList<double>{} << QList<double>{220, -40};
        // The share counts from the minimum: (100 - 50) / (150 - 50) = 0.5.
        QTest::newRow("middle of an offset range") << 50.0f << 150.0f << 100.0f << QList<double>{95} << QList<double>{85};
        // 225 - 67.5 = 157.5, between the two angles.
        QTest::newRow("quarter") << 0.0f << 4.0f << 1.0f << QList<double>{160} << QList<double>{150};
        // A range without width would mean a division by zero; the whole arc has to stay track.
        QTest::newRow("range without width") << 5.0f << 5.0f << 5.0f << QList<double>{} << QList<double>{220, -40};
    }
    void arcFollowsTheValue()
    {
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        QFETCH(float, value);
        QFETCH(QList<double>, barAngles);
        QFETCH(QList<double>, trackAngles);

        const QImage image = gaugeImage(minimum, maximum, value);
        for (double angle : barAngles)
            QVERIFY2(sameColour(ringAt(image, angle), bar), qPrintable(QString::number(angle)));
        for (double angle : trackAngles)
            QVERIFY2(sameColour(ringAt(image, angle), track), qPrintable(QString::number(angle)));
        // Straight down lies in the open quarter, where neither bar nor track may be drawn.
        const QColor open = ringAt(image, 270);
        QVERIFY(!sameColour(open, bar, 30) && !sameColour(open, track, 10));
        // 40 pixels below the centre is inside the disc but under textArea, which ends at row 119,
        // so the text does not get in the way.
        QCOMPARE(image.pixelColor(100, 140), disc);
    }

    // A value set before a narrower range must not carry the arc past its
    // track.
    void rangeSetAfterTheValue()
    {
        GaugeWidget gauge;
        colour(gauge);
        gauge.resize(200, 200);
        gauge.setValue(50);
        gauge.setRange(0, 10);
        const QImage image = grabImage(&gauge);
        // 50 in a range of 0 to 10 fills the arc to its end at -45 degrees and no further.
        QVERIFY(sameColour(ringAt(image, -40), bar));
        QVERIFY(!sameColour(ringAt(image, 270), bar, 30));

        gauge.setRange(0, 200);
        // Whether 50 was kept (a quarter, up to 157.5 degrees) or cut to 10 (up to 211.5), 85 lies
        // beyond the bar.
        QVERIFY(sameColour(ringAt(grabImage(&gauge), 85), track));
    }

    // Compares just the text area, since the arcs for 33.9 and 33.0 differ.
    void textShowsTheWholePercent()
    {
        // The text is the value cut to a whole number, even beyond the range.
        QCOMPARE(gaugeImage(0, 100, 33.9f).copy(textArea), gaugeImage(0, 100, 33.0f).copy(textArea));
        QVERIFY(gaugeImage(0, 100, 33.9f).copy(textArea) != gaugeImage(0, 100, 34.0f).copy(textArea));
        // Both arcs are full here; the text alone tells 150 from 100.
        QVERIFY(gaugeImage(0, 100, 150).copy(textArea) != gaugeImage(0, 100, 100).copy(textArea));
        QVERIFY(kavtest::inkCount(gaugeImage(0, 100, 50), textArea, disc) > 0);
    }

    void noTextBelowSeventyPixels_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("text");
        QTest::newRow("60") << 60 << false;
        QTest::newRow("69") << 69 << false;
        QTest::newRow("70") << 70 << true;
    }
    void noTextBelowSeventyPixels()
    {
        QFETCH(int, height);
        QFETCH(bool, text);
        const QImage image = gaugeImage(0, 100, 50, height);
        // A small box at the centre, where the text would be; it has to stay within the disc even
        // when the gauge is 60 pixels high.
        const QRect middle(90, height / 2 - 5, 20, 10);
        QCOMPARE(kavtest::inkCount(image, middle, disc) > 0, text);
    }
};

QTEST_MAIN(tst_GaugeWidget)
#include "tst_GaugeWidget.moc"
