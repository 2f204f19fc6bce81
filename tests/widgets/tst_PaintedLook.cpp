/*
 * Builds one panel holding the kit's widgets, shows it once, and then grabs it as an image under
 * the light and the dark theme. The widgets live in static members, so the bindings made while the
 * panel is built can reach them again when a theme is selected. A grab is saved as a picture and
 * then probed: points given in a widget's own coordinates are mapped to the panel and compared
 * with the colour the current theme gives for a variable. The themes must be registered before the
 * panel is built, and the panel must be exposed before it is grabbed.
 */
#include <QtTest>

#include "BarChart.h"
#include "FPSWidget.h"
#include "FakeClock.h"
#include "FrameRateCounter.h"
#include "GaugeWidget.h"
#include "ImageHolder.h"
#include "ImageHolderViewer.h"
#include "ImageWidget.h"
#include "NEllipse.h"
#include "NSlider.h"
#include "PaintTestSupport.h"
#include "RoundToggle.h"
#include "SimpleGraphic.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// Looks the variable up in the theme selected at the moment of the call, so the same expression
// yields the light value in one data row and the dark value in the next.
QColor theme(const char *name)
{
    return StyleHelper::ThemeColor(QString::fromLatin1(name));
}

} // namespace

// Renders every self-painted kit widget in both themes to
// painted-<theme>.png beside the test executable (for a person to look at),
// each bound to the theme the way a page of the application binds it, and
// checks the pixels that carry the theme.
class tst_PaintedLook : public QObject
{
    Q_OBJECT
private slots:
    // The themes are registered before buildPanel() because its bindings look theme variables up
    // by name. A failed check inside buildPanel() returns from that helper alone, but Qt Test
    // still records the failure and then skips the test functions.
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        buildPanel();
    }

    // Both rows work on the same panel, so the dark row also proves that widgets already shown
    // follow a switch.
    void themedPixels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void themedPixels()
    {
        QFETCH(QString, name);
        StyleHelper::Instance()->selectTheme(name);
        // Lets work queued by the theme switch run before the panel is grabbed.
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(panel);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("painted-") + name));
        const bool dark = StyleHelper::Instance()->isDark();
        // A literal, because the accent is expected to be the same in both themes.
        const QColor accent("#C44");

        // Line graph: background, grid, the series and its text.
        QCOMPARE(at(image, lines, QPoint(lines->width() - 3, 30)), theme("--n-bg"));
        QCOMPARE(at(image, lines, QPoint(50, 25)), theme("--n-grid-line"));
        QCOMPARE(extreme(image, lines, QRect(0, 0, 60, 18), dark), theme("--n-text"));
        // Searches a column one pixel wide and 120 high, at x 150 of the graph, for the accent.
        // The rectangle is in panel coordinates, hence the mapTo() on its corner.
        const QRect level = kavtest::colourBounds(image, accent, 8, QRect(lines->mapTo(panel, QPoint(150, 0)), QSize(1, 120)));
        QVERIFY(!level.isEmpty());
        // 800 lies half-way through the range 600 to 1000, and the line is expected at y 51 of the
        // graph, give or take 3, so a centre from 48 to 54 passes.
        QVERIFY(qAbs(level.center().y() - lines->mapTo(panel, QPoint(0, 51)).y()) <= 3);   // 800 of 600..1000

        // Bar graph: bars in the accent up to their values.
        QCOMPARE(at(image, bars, QPoint(30, 95)), accent);
        // Same column as the probe before, but near the top: the bar has to end somewhere between
        // y 95 and y 20.
        QCOMPARE(at(image, bars, QPoint(30, 20)), theme("--n-bg"));

        // Bar chart on the panel background.
        QCOMPARE(at(image, chart, QPoint(chart->width() / 2 - 1, 10)), theme("--n-sub-bg"));
        QCOMPARE(at(image, chart, QPoint(30, 60)), accent);

        // Gauge: the arc in the accent on the idle track, the disc in the
        // background colour.
        QCOMPARE(ring(image, 200), accent);
        // At value 62 the arc has passed 200 degrees, just below nine o'clock on the left, but has
        // not reached -40 degrees at the lower right.
        QCOMPARE(ring(image, -40), theme("--n-idle-bg"));
        // The point is about 22 pixels from the centre at (70, 70), well inside the ring, which is
        // read at a radius of 52.5.
        QCOMPARE(at(image, gauge, QPoint(50, 80)), theme("--n-bg"));

        // Toggles bind themselves: the accent when on, the button colour off.
        QCOMPARE(at(image, toggleOn, QPoint(36, 12)), accent);
        QCOMPARE(at(image, toggleOff, QPoint(12, 12)), theme("--n-btn-bg"));

        QCOMPARE(at(image, slider, QPoint(30, 15)), accent);
        QCOMPARE(at(image, ellipse, QPoint(20, 20)), accent);
        // The picture keeps its shape: the panel shows above it.
        QCOMPARE(at(image, viewer, QPoint(70, 2)), theme("--n-bg"));
        // The left end of the gradient, half-way down the box. The tolerance of 12 allows for the
        // gradient having moved on slightly at x 1 and for scaling.
        QVERIFY(kavtest::sameColour(at(image, viewer, QPoint(1, 52)), QColor(0x11, 0x55, 0x99), 12));
        QCOMPARE(extreme(image, fps, fps->rect(), dark), theme("--n-text"));
    }

    // Children go with the panel, including the holder and the counter, which were given it as
    // parent. If setup stopped before buildPanel(), the pointer is still null and the delete does
    // nothing.
    void cleanupTestCase()
    {
        delete panel;
    }

private:
    // Widgets are created without a parent and become children of the panel through its layouts.
    // Fixed sizes keep the probe points in themedPixels() valid, so a change of size or data here
    // means checking those points again.
    void buildPanel()
    {
        panel = new QFrame;
        panel->setObjectName(QStringLiteral("winbg"));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(12, 12, 12, 12);

        lines = new SimpleGraphic(QStringLiteral("RR, ms"));
        lines->setFixedSize(300, 120);
        lines->setFixedYRange(600, 1000);
        // A flat series gives a horizontal line, so the column searched in themedPixels() meets it
        // at one known height. The second series takes another colour variable and is not
        // measured.
        lines->setPoints(0, {800, 800, 800, 800, 800, 800});
        lines->setPoints(1, {650, 700, 900, 950, 850, 700});
        lines->setHorizontalPointTickScale(1);
        lines->setVerticalPointTickScale(100);
        lines->setTextGridStyle(SimpleGraphic::TextGrid_Time);
        grid->addWidget(lines, 0, 0, 1, 2);

        bars = new SimpleGraphic;
        bars->setFixedSize(300, 120);
        bars->setDrawAsBars(true);
        bars->setFixedYRange(0, 10);
        // No series index is given here; the check expects these bars in the accent, which the
        // binding below sets for series 0.
        bars->setPoints({3, 6, 9, 4, 7, 2, 5, 8});
        bars->setHorizontalPointTickScale(2);
        grid->addWidget(bars, 1, 0, 1, 2);

        for (SimpleGraphic *graphic : {lines, bars}) {
            // The pointer is captured by value because the loop variable is gone when the callback
            // runs again on a later theme switch. Colours are looked up inside the callback for
            // the same reason: values fetched outside it would stay those of the first theme.
            StyleHelper::Link(graphic, [graphic] {
                graphic->setBackgroundColor(theme("--n-bg"));
                graphic->setTextColor(theme("--n-text"));
                graphic->setGridPen(QPen(theme("--n-grid-line")));
                graphic->setGraphicColor(theme("--n-accent"), 0);
                graphic->setGraphicColor(theme("--n-link-text"), 1);
                graphic->update();
            });
        }

        chart = new BarChart(3);
        chart->setFixedSize(150, 140);
        chart->setValues(QList<double>{0.8, 0.45, 0.2});
        chart->setBarName(0, QStringLiteral("LF"));
        chart->setBarName(1, QStringLiteral("HF"));
        chart->setBarName(2, QStringLiteral("VLF"));
        // The patterned bar is there for the saved picture; the chart's probes at x 30 and x 74
        // stay clear of it.
        chart->setBarStyle(2, Qt::Dense4Pattern);
        // Needs no capture, since chart is a static member.
        StyleHelper::Link(chart, [] {
            chart->setBackgroundColor(theme("--n-sub-bg"));
            chart->setTextColor(theme("--n-text"));
            chart->setBarColorToAll(theme("--n-accent"));
        });
        grid->addWidget(chart, 2, 0);

        gauge = new GaugeWidget;
        gauge->setFixedSize(140, 140);
        gauge->setValue(62);
        StyleHelper::Link(gauge, [] {
            // For the gauge, the background colour is the idle part of the ring, while the round
            // colour fills the disc in the middle.
            gauge->setBackgroundColor(theme("--n-idle-bg"));
            gauge->setBarColor(theme("--n-accent"));
            gauge->setRoundColor(theme("--n-bg"));
            gauge->setTextColor(theme("--n-text"));
            gauge->update();
        });
        grid->addWidget(gauge, 2, 1);

        toggleOn = new RoundToggle;
        toggleOn->setFixedSize(48, 24);
        toggleOn->setIsChecked(true);
        toggleOff = new RoundToggle;
        toggleOff->setFixedSize(48, 24);
        slider = new NSlider;
        slider->setFixedSize(150, 20);
        slider->setPosition(40);
        StyleHelper::Link(slider, [] {
            slider->setTrackColor(theme("--n-idle-bg"));
            slider->setFillColor(theme("--n-accent"));
            slider->setHandleColor(theme("--n-text"));
        });
        ellipse = new NEllipse;
        ellipse->setFixedSize(40, 40);
        ellipse->setAsCircle(true);
        StyleHelper::Link(ellipse, [] {
            ellipse->setBrush(theme("--n-accent"));
            ellipse->setStroke(theme("--n-text"), 2);
        });
        auto *controls = new QHBoxLayout;
        controls->addWidget(toggleOn);
        controls->addWidget(toggleOff);
        controls->addWidget(slider);
        controls->addWidget(ellipse);
        grid->addLayout(controls, 3, 0, 1, 2);

        holder = new ImageHolder(panel);
        QImage picture(160, 90, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 160, 0);
        gradient.setColorAt(0, QColor(0x11, 0x55, 0x99));
        gradient.setColorAt(1, QColor(0xCC, 0x33, 0x00));
        // The fill covers the whole picture, which matters because a new QImage starts with
        // undefined pixels.
        painter.fillRect(picture.rect(), gradient);
        // Painting has to be finished before the image is handed on.
        painter.end();
        holder->setImage(picture);
        viewer = new ImageHolderViewer;   // a 16:9 picture in a 4:3 box: bands above and below
        viewer->setFixedSize(140, 105);
        grid->addWidget(viewer, 4, 0);
        // Mirrored left to right for comparison by eye. No check reads it, so it has no member.
        auto *still = new ImageWidget;
        still->setFixedSize(140, 105);
        still->setImage(picture.mirrored(true, false));
        grid->addWidget(still, 4, 1);

        counter = new FrameRateCounter(panel);
        fps = new FPSWidget(counter);
        fps->setSuffix(QStringLiteral(" fps"));
        grid->addWidget(fps, 5, 0, 1, 2);

        viewer->setImageHolder(holder);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        FakeClock clock;
        // The clock moves on after a frame is counted, so the three frames fall at 0, 40 and 80
        // from the start. Evenly spaced fake time keeps the rate shown independent of the
        // machine's speed.
        for (int frame = 0; frame < 3; ++frame, clock.advance(40))
            counter->nextFrame();
    }

    // The widget must lie inside the panel, as mapTo() needs an ancestor, and image pixels must
    // match panel coordinates one to one. Alpha is forced to opaque so that comparisons depend on
    // red, green and blue alone.
    static QColor at(const QImage &image, QWidget *widget, QPoint point)
    {
        QColor colour = image.pixelColor(widget->mapTo(panel, point));
        colour.setAlpha(255);
        return colour;
    }

    // The gauge's ring at an angle (degrees, counter-clockwise from three
    // o'clock), half-way between its disc and its rim.
    static QColor ring(const QImage &image, double degrees)
    {
        // For the 140 pixel gauge the centre is (70, 70) and the radius 140 * 3 / 8 = 52.5, so 200
        // degrees gives the point (21, 88). The sine is subtracted because y grows downwards on
        // screen.
        const double radians = degrees * M_PI / 180.0;
        const QPointF centre(gauge->width() / 2.0, gauge->height() / 2.0);
        const double radius = gauge->width() * 3 / 8.0;
        return at(image, gauge,
                  QPoint(int(std::lround(centre.x() + radius * std::cos(radians))),
                         int(std::lround(centre.y() - radius * std::sin(radians)))));
    }

    // The darkest (light theme) or lightest (dark theme) pixel of an area:
    // the colour of the text written there.
    static QColor extreme(const QImage &image, QWidget *widget, QRect area, bool lightest)
    {
        // Starts from the opposite end of the scale so that real pixels replace it. Antialiased
        // text has many blended pixels, and the strongest one is taken as the pure text colour;
        // nothing else in the area may be stronger. An empty area returns the starting colour.
        QColor found = lightest ? QColor(Qt::black) : QColor(Qt::white);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor colour = at(image, widget, QPoint(x, y));
                if (lightest ? colour.lightness() > found.lightness() : colour.lightness() < found.lightness())
                    found = colour;
            }
        }
        return found;
    }

    // Static, so that the static helpers and the callbacks without captures can use these
    // pointers.
    static inline QFrame *panel = nullptr;
    static inline SimpleGraphic *lines = nullptr;
    static inline SimpleGraphic *bars = nullptr;
    static inline BarChart *chart = nullptr;
    static inline GaugeWidget *gauge = nullptr;
    static inline RoundToggle *toggleOn = nullptr;
    static inline RoundToggle *toggleOff = nullptr;
    static inline NSlider *slider = nullptr;
    static inline NEllipse *ellipse = nullptr;
    static inline ImageHolder *holder = nullptr;
    static inline ImageHolderViewer *viewer = nullptr;
    static inline FrameRateCounter *counter = nullptr;
    static inline FPSWidget *fps = nullptr;
};

QTEST_MAIN(tst_PaintedLook)
#include "tst_PaintedLook.moc"
