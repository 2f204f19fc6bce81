/*
 * Feeds blocks of made-up samples to a SignalGraphic, grabs the widget as an image and compares
 * single pixels, the cursor and the pending counts with values worked out from the scale. Samples
 * given to addData() wait until a grab paints them, so each test adds, grabs and only then looks
 * at the cursor or the picture. Most tests share setUp(), whose round scale makes positions easy
 * to compute, and flat traces, whose height is known exactly. Ruler tests send mouse events
 * through dragRuler() and call renderOverlay() before they grab.
 */
#include <QtTest>

#include "SignalGraphic.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "ThemeTestSupport.h"

#include <QMouseEvent>

#include <cmath>

namespace {

// The colour a channel named ECG gets; the tests search for it in the picture to find the trace.
const QColor kEcgColour(0xCC, 0x44, 0x44);

// A flat block draws a level line, so its height follows from one multiplication.
QList<float> constant(int count, float value)
{
    return QList<float>(count, value);
}

// Compares red, green and blue exactly and masks out alpha. A pixel blended with the background by
// smoothing does not count as a match.
bool hasColour(const QImage &image, const QColor &colour)
{
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF))
                return true;
    return false;
}

// A widget at a known scale: 4 px/mm, 25 mm/s, 250 Hz (0.4 px per sample),
// 10 µV/mm (0.4 px per µV).
void setUp(SignalGraphic &graphic, const QStringList &names, QSize size = QSize(400, 200))
{
    // These values make 100 px a second, so the default width of 400 px holds 4 s or 1000 samples.
    // Pixel positions throughout the tests rest on them.
    graphic.setPixelsPerMm(4.0);
    graphic.setSpeed(25);
    graphic.setSamplingRate(250);
    graphic.setVerticalScale(10);
    graphic.setChannelNames(names);
    graphic.resize(size);
    graphic.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graphic));
}

} // namespace

// Each test makes its own display, so cursor, buffer and channel gains start afresh.
class tst_SignalGraphic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
    }

    // Times up to 1000 ms stay in ms, 1500 becomes seconds with two decimals and 61000 minutes and
    // seconds; a negative time stays in ms. Amplitudes change to mV at 1000 already, and by size
    // whatever the sign: -1500 uV is -1.50 mV.
    void formatting_data()
    {
        QTest::addColumn<bool>("time");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        // The separator is taken from the same helper class the program has, so the rows hold
        // where a comma is used.
        const QString point = TextHelper::numDecimalSeparator();
        QTest::newRow("1000 ms") << true << 1000 << "1000 ms";
        QTest::newRow("1500 ms") << true << 1500 << "1" + point + "50 s";
        QTest::newRow("61000 ms") << true << 61000 << "1 m 1 s";
        QTest::newRow("999 ms") << true << 999 << "999 ms";
        QTest::newRow("0 ms") << true << 0 << "0 ms";
        QTest::newRow("-1500 ms") << true << -1500 << "-1500 ms";
        QTest::newRow("-1500 uV") << false << -1500 << "-1" + point + "50 mV";
        QTest::newRow("999 uV") << false << 999 << "999 uV";
        QTest::newRow("1000 uV") << false << 1000 << "1" + point + "00 mV";
        QTest::newRow("0 uV") << false << 0 << "0 uV";
        QTest::newRow("61000 uV") << false << 61000 << "61" + point + "00 mV";
    }
    void formatting()
    {
        QFETCH(bool, time);
        QFETCH(int, value);
        QFETCH(QString, expected);
        QCOMPARE(time ? SignalGraphic::formatTime(value) : SignalGraphic::formatAmplitude(value), expected);
    }

    // At 96 dpi a millimetre is 3.7795 px, so 25 mm/s is 94.49 px a second and a sample at 250 Hz
    // is 0.37795 px. 1000 px then hold 2645.8 samples, counted as 2645 whole ones, or about 10.58
    // s.
    void scalesAtNinetySixDpi()
    {
        SignalGraphic graphic;
        graphic.resize(1000, 300);
        graphic.setPixelsPerMm(96.0 / 25.4);
        graphic.setSpeed(25);
        graphic.setSamplingRate(250);
        graphic.setVerticalScale(10);
        QVERIFY(std::abs(graphic.pixelsPerSample() - 0.37795) < 1e-4);
        QCOMPARE(graphic.minimumPendingSamples(), 6);
        QCOMPARE(graphic.visibleSamples(), 2645);
        QVERIFY(std::abs(graphic.pixelsPerMicrovolt() - 96.0 / 25.4 / 10.0) < 1e-9);
        QVERIFY(std::abs(graphic.visibleSeconds() - 1000 / (96.0 / 25.4) / 25.0) < 1e-9);
    }

    void bufferKeepsTwiceTheVisibleSamples()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG"), QStringLiteral("B")});
        const int visible = graphic.visibleSamples();
        QCOMPARE(visible, 1000); // 400 px at 0.4 px per sample
        graphic.addData({constant(3 * visible, 0), constant(10, 0)});
        // 3000 samples came in for the first channel and 2000 stay. The limit and the count belong
        // to each channel: the second keeps its 10, and later has 15 while the first remains at
        // its limit.
        QCOMPARE(graphic.pendingSamples(), (QList<int>{2 * visible, 10}));
        // A block with more lists than channels feeds the known ones only.
        graphic.addData({constant(5, 0), constant(5, 0), constant(5, 0)});
        QCOMPARE(graphic.pendingSamples(), (QList<int>{2 * visible, 15}));
        // Painting takes all the pending samples of both channels, however many there were.
        graphic.grab();
        QCOMPARE(graphic.pendingSamples(), (QList<int>{0, 0}));
    }

    void longBlockRestartsTheSweepAtTheLeft()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG")});
        graphic.addData({constant(100, 0)});
        graphic.grab();
        // 100 samples at 0.4 px each.
        QVERIFY(std::abs(graphic.cursor() - 40.0) < 1e-6);
        const int visible = graphic.visibleSamples();
        // 1050 samples are 420 px. Drawn on from x = 40 they would end at 460, beyond the 400 px
        // width; the sweep starts over with the last 1000 and ends at 400.
        graphic.addData({constant(visible + 50, 0)});
        graphic.grab();
        // Only the newest screenful is drawn, from x = 0.
        QVERIFY(std::abs(graphic.cursor() - visible * graphic.pixelsPerSample()) < 1e-6);
    }

    void constantBlockDrawnAboveItsBaseline()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG")});
        // A single channel has its baseline in the middle of the 200 px height.
        QCOMPARE(graphic.baselines(), QList<double>{100.0});
        graphic.addData({constant(250, 100.0f)});
        const QImage image = graphic.grab().toImage();
        // 100 µV at 0.4 px per µV: 40 px above the baseline.
        const int traceY = int(100.0 - 100.0 * graphic.pixelsPerMicrovolt());
        QCOMPARE(traceY, 60);
        // 250 samples cover x = 0 to 100, so the three probes lie well inside the trace.
        for (int x : {20, 50, 90})
            QCOMPARE(image.pixelColor(x, traceY), kEcgColour);
        // Neither the baseline nor a point 2 px below the trace has its colour: the trace is a
        // thin line and the space under it is not filled.
        QVERIFY(image.pixelColor(50, 100) != kEcgColour);
        QVERIFY(image.pixelColor(50, traceY + 2) != kEcgColour);
        // The channel's own gain multiplies its samples.
        graphic.setChannelScale(0, 0.5);
        // There is one channel, so index 7 is out of range; the call must leave channel 0 with its
        // gain of 0.5.
        graphic.setChannelScale(7, 3.0); // ignored
        graphic.addData({constant(250, 100.0f)});
        const QImage halved = graphic.grab().toImage();
        // The sweep went on from x = 100.
        QCOMPARE(halved.pixelColor(150, 80), kEcgColour);
    }

    // A trace that runs through a channel's name does not cross it out: the
    // name stands on a veil of the background, the trace goes on beside it.
    void namesStayReadableOverTheirTraces()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG")});
        const double baseline = graphic.baselines().at(0);
        // Rebuilds the place of the name from the font metrics: 16 px type, its text baseline 3 px
        // above the channel's. A change to how the name is placed has to be made here too.
        QFont font = graphic.font();
        font.setPixelSize(16);
        const QFontMetrics metrics(font);
        // 10 µV at 0.4 px per µV: 4 px above the baseline, through the name.
        graphic.addData({constant(900, 10.0f)});
        const QImage image = graphic.grab().toImage();
        const int traceY = int(baseline - 4);
        const QRect name(1, int(baseline) - 3 - metrics.ascent(), metrics.horizontalAdvance(QStringLiteral("ECG")) + 4,
                         metrics.ascent() + metrics.descent());
        // Makes sure that the trace's height does fall inside the name's box; otherwise the loop
        // below would pass without testing anything.
        QVERIFY(name.contains(QPoint(name.center().x(), traceY)));
        // 900 samples reach x = 360, so at 200, clear of the name, the trace must be there.
        QCOMPARE(image.pixelColor(200, traceY), kEcgColour);
        for (int x = name.left() + 1; x < name.right(); ++x)
            QVERIFY2(image.pixelColor(x, traceY) != kEcgColour, qPrintable(QString::number(x)));
    }

    void hiddenChannelIsNotDrawn()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG"), QStringLiteral("B"), QStringLiteral("C")});
        // Taken before the channel is hidden, and checked against a fixed value so that the search
        // below looks for a colour different from the ECG one.
        const QColor hiddenColour = graphic.channelStyles().at(2).color;
        QCOMPARE(hiddenColour, QColor(0x11, 0x99, 0x99));
        graphic.setVisibleChannels({QStringLiteral("ECG"), QStringLiteral("B")});
        QCOMPARE(graphic.baselines().size(), 2);
        graphic.addData({constant(300, 50), constant(300, -50), constant(300, 20)});
        const QImage image = graphic.grab().toImage();
        QVERIFY(hasColour(image, kEcgColour));
        QVERIFY(!hasColour(image, hiddenColour));
        // The hidden channel's samples are taken by the paint as well. If they stayed, they would
        // pile up while the channel is hidden.
        QCOMPARE(graphic.pendingSamples(), (QList<int>{0, 0, 0}));
    }

    // ECG, X, Y and Z have colours of their own and use up no step of the common row: O1, the
    // second of the other names, gets the row's second colour. After six colours the row starts
    // again, so C4, the seventh, has the same colour as Fp1.
    void channelColours()
    {
        SignalGraphic graphic;
        graphic.setChannelNames({"Fp1", "ECG", "X", "Y", "Z", "O1", "O2", "T3", "T4", "C3", "C4"});
        QList<QColor> colours;
        for (const SignalChannelStyle &style : graphic.channelStyles())
            colours.append(style.color);
        QCOMPARE(colours, (QList<QColor>{QColor("#115599"), QColor("#CC4444"), QColor("#BD1414"),
                                         QColor("#20BD14"), QColor("#0019D6"), QColor("#119999"),
                                         QColor("#119944"), QColor("#885544"), QColor("#991155"),
                                         QColor("#661199"), QColor("#115599")}));
    }

    // Both marks fall on x = 200, where 500 samples end. Equal texts are not merged: the first box
    // starts 5 px from the top and the second directly under it, at the same x.
    void annotationsAtOneCursorAreStacked()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG")});
        graphic.addData({constant(500, 0)});
        graphic.grab();
        graphic.addAnnotationMark(QStringLiteral("Eyes closed"));
        graphic.addAnnotationMark(QStringLiteral("Eyes closed"));
        const QList<QRect> boxes = graphic.labelBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0).y(), 5);
        QCOMPARE(boxes.at(1).y(), 5 + boxes.at(0).height());
        QCOMPARE(boxes.at(1).x(), boxes.at(0).x());
    }

    // No device yet (rate 0) or a zero scale: nothing is drawn, nothing
    // divides by zero, and the ruler can still be dragged.
    void zeroRateOrScaleDrawsNothing_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("scale");
        QTest::newRow("rate 0") << 0.0 << 25.0 << 10.0;
        QTest::newRow("speed 0") << 250.0 << 0.0 << 10.0;
        QTest::newRow("scale 0") << 250.0 << 25.0 << 0.0;
    }
    void zeroRateOrScaleDrawsNothing()
    {
        QFETCH(double, rate);
        QFETCH(double, speed);
        QFETCH(double, scale);
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG")});
        // setUp() has already set a good scale; the row's values replace it, one of them zero,
        // before any samples arrive.
        graphic.setSamplingRate(rate);
        graphic.setSpeed(speed);
        graphic.setVerticalScale(scale);
        graphic.addData({constant(500, 100)});
        const QImage image = graphic.grab().toImage();
        QVERIFY(!hasColour(image, kEcgColour));
        // Visible seconds come from a division by the speed, so the row with speed 0 would give
        // infinity without a guard.
        QVERIFY(std::isfinite(graphic.visibleSeconds()));
        // Nothing is compared after the drag; it is enough that the ruler gets through with a zero
        // scale.
        dragRuler(graphic, QPoint(50, 150), QPoint(120, 40));
    }

    // There are no channels here and the rate is 0. The test has no comparisons after the drags:
    // it passes when each one returns.
    void rulerOnAnEmptyDisplay()
    {
        SignalGraphic graphic;
        graphic.resize(300, 200);
        graphic.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graphic));
        graphic.setSamplingRate(0);
        dragRuler(graphic, QPoint(10, 10), QPoint(100, 100));
        dragRuler(graphic, QPoint(10, 10), QPoint(11, 11)); // too short to show
        SignalGraphic empty; // never sized: no layers at all
        dragRuler(empty, QPoint(0, 0), QPoint(20, 20));
    }

    void rulerShowsAmplitudeAndTime()
    {
        SignalGraphic graphic;
        setUp(graphic, {QStringLiteral("ECG")});
        const QImage before = graphic.grab().toImage();
        // The button stays down, so the ruler is still on display when the next picture is taken.
        // Its vertical leg runs at x = 100 from y = 150 to 50, and the probe at y = 100 is its
        // middle.
        dragRuler(graphic, QPoint(100, 150), QPoint(200, 50), false);
        const QImage during = graphic.grab().toImage();
        // The ruler's colour appears along its vertical leg.
        QCOMPARE(during.pixelColor(100, 100), QColor(0x11, 0x55, 0x99));
        // Rules out that a grid line had this colour at the same point before the drag.
        QVERIFY(before.pixelColor(100, 100) != QColor(0x11, 0x55, 0x99));
        QTest::mouseRelease(&graphic, Qt::LeftButton, {}, QPoint(200, 50));
        // The overlay is drawn again after the release, so that the grab shows it without the
        // ruler. No samples were added in between, so the pixel must be exactly as it was.
        graphic.renderOverlay();
        QCOMPARE(graphic.grab().toImage().pixelColor(100, 100), before.pixelColor(100, 100));
    }

    // The live tab applies the theme's colours; rendered here as the user
    // sees them, in light and in dark, to PNG files beside the test.
    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void look()
    {
        QFETCH(QString, theme);
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        // Has to come before the ThemeColor() calls, which read the colours of the selected theme.
        StyleHelper::Instance()->selectTheme(theme);
        SignalGraphic graphic;
        graphic.setSecondsLabels(true);
        const QColor background = StyleHelper::ThemeColor("--n-bg", Qt::white);
        graphic.setColor(SignalGraphic::Background, background);
        graphic.setColor(SignalGraphic::GridLine, StyleHelper::ThemeColor("--n-grid-line", QColor("#E0E0E0")));
        graphic.setColor(SignalGraphic::GridSubLine, StyleHelper::ThemeColor("--n-grid-sub-line", QColor("#E0E0E0")));
        graphic.setColor(SignalGraphic::SecondLines, StyleHelper::ThemeColor("--n-grid-time", QColor("#B9B9B9")));
        const QColor text = StyleHelper::ThemeColor("--n-text", Qt::black);
        graphic.setColor(SignalGraphic::ChannelText, text);
        setUp(graphic, {"ECG", "Fp1", "Fp2", "X"}, QSize(800, 400));
        QList<QList<float>> block(4);
        // 1500 samples are 6 s and end at x = 600 of the 800 px.
        for (int i = 0; i < 1500; ++i) {
            const double t = i / 250.0;
            const double phase = std::fmod(t, 1.0);
            // A half sine of 900 µV in the first 40 ms of each second, 10 samples at 250 Hz, with
            // a slow 30 µV wave between the peaks.
            block[0].append(float(phase < 0.04 ? 900 * std::sin(phase / 0.04 * M_PI) : 30 * std::sin(2 * M_PI * t)));
            block[1].append(float(40 * std::sin(2 * M_PI * 10 * t)));
            block[2].append(float(25 * std::sin(2 * M_PI * 6 * t + 1)));
            block[3].append(float(60 * std::sin(2 * M_PI * 0.5 * t)));
        }
        graphic.addData(block);
        // Paints the block first, which moves the cursor to x = 600, so that the annotation stands
        // at the end of these samples and not at the left edge.
        graphic.grab();
        graphic.addAnnotationMark(QStringLiteral("Eyes closed"));
        // One more second, flat in all four channels, takes the sweep past the mark to x = 700.
        // The right-hand 100 px stay free of traces for the background check.
        block = QList<QList<float>>(4, constant(250, 0));
        graphic.addData(block);
        const QImage image = graphic.grab().toImage();
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/look-signalgraphic-%1.png").arg(theme);
        QVERIFY2(image.save(file), qPrintable(file));
        // Far from grid lines and traces: the theme's background.
        QCOMPARE(image.pixelColor(790, 395), background);
        QVERIFY(hasColour(image, kEcgColour));
        QVERIFY(hasColour(image, text));

        // The seconds' labels are text, not grid: their grey ink reaches 4.5:1
        // against the page (the traces' colours are left out of the count).
        QFont font = graphic.font();
        font.setPixelSize(16);
        const QFontMetrics metrics(font);
        const int secondX = 100; // 4 px/mm, 25 mm/s: a second every 100 px
        // The box where the first second's label stands: 2 px to the right of its line, with the
        // text baseline 3 px above the bottom edge.
        const QRect label(secondX + 2, graphic.height() - 3 - metrics.ascent(),
                          metrics.horizontalAdvance(QStringLiteral("1 s")) + 2, metrics.ascent());
        // 1.0 is the contrast of a colour with itself, the lowest there is.
        double strongest = 1.0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only neutral pixels count, those with equal red, green and blue. Smoothed edges
                // of the letters are paler than their strokes, so the strongest pixel stands for
                // the ink.
                if (pixel.red() == pixel.green() && pixel.green() == pixel.blue())
                    strongest = std::max(strongest, StyleHelper::ContrastRatio(pixel, background));
            }
        }
        QVERIFY2(strongest >= 4.5, qPrintable(QString::number(strongest)));
    }

private:
    // Sends the events straight to the widget, so the real pointer is not needed. With release set
    // to false it returns with the button still down, and the caller has to send the release.
    static void dragRuler(SignalGraphic &graphic, QPoint from, QPoint to, bool release = true)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, graphic.mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&graphic, &press);
        // In a move no button changes, hence NoButton, while the held left button is given in the
        // state after it. In the release below it is the other way round: the left button changes
        // and none is held any more.
        QMouseEvent move(QEvent::MouseMove, to, graphic.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&graphic, &move);
        // Draws the ruler's layer at once and paints the widget, so both run with the ruler
        // showing even if the caller looks at no picture.
        graphic.renderOverlay();
        graphic.grab();
        if (release) {
            QMouseEvent up(QEvent::MouseButtonRelease, to, graphic.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QCoreApplication::sendEvent(&graphic, &up);
            graphic.renderOverlay();
        }
    }
};

QTEST_MAIN(tst_SignalGraphic)
#include "tst_SignalGraphic.moc"
