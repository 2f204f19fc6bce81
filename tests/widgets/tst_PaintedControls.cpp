/*
 * Paints RoundToggle, NSlider and NEllipse into images and checks single pixels, and drives the
 * first two with mouse events to check their values and signals. Pixel positions are worked out
 * from the geometry each control is expected to draw, so a change in its drawing means new sample
 * points here. Toggles come in two kinds: those bound to the theme take their colours from the
 * shared StyleHelper, the others keep fixed ones. The selected theme stays in force after a test,
 * so tests that depend on it choose it themselves.
 */
#include <QtTest>

#include "NEllipse.h"
#include "NSlider.h"
#include "PaintTestSupport.h"
#include "RoundToggle.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"

#include <limits>

using kavtest::grabImage;
using kavtest::sameColour;

namespace {

// The colours of a toggle not bound to the theme; toggleFollowsTheTheme() checks that such a
// toggle really has them.
const QColor off(0x77, 0x77, 0x77);
const QColor on(0x00, 0xCC, 0xFF);

// Delivers the event straight to the widget, with no search for the widget under the cursor, so x
// may lie outside it, as in the rows with -20 and 500. "button" is the one that caused the event
// and "held" those down afterwards: a move has no causing button, and a left release no longer has
// the left one in "held".
void sendMouse(QWidget *widget, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held)
{
    const QPointF local(x, widget->height() / 2);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class tst_PaintedControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Needed before any selectTheme() below and before a toggle bound to the theme is made.
        kavtest::registerApplicationThemes(StyleHelper::Instance());
    }

    // --- RoundToggle ---

    // Samples in widget pixels; the control is painted one pixel in from
    // the top left. 48 × 24: a knob 22 across, a track 7 high between rows
    // 8 and 15; 48 × 12: a knob 10 across, a track at its minimum height of
    // 6 between rows 3 and 9.
    void toggleShapes_data()
    {
        // Points in "filled" must have the colour of the state; those in "empty" must clearly
        // differ from it. They sit just off the expected edges, so a shifted or resized shape is
        // noticed.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QList<QPoint>>("filled");
        QTest::addColumn<QList<QPoint>>("empty");
        // Off puts the knob at the left, centred on x 12. (12, 3) is near its top, (36, 11) and
        // (44, 11) lie on the track, and (36, 4) and (36, 19) above and below it.
        QTest::newRow("off") << QSize(48, 24) << false
                             << QList<QPoint>{{12, 12}, {12, 3}, {36, 11}, {44, 11}}
                             << QList<QPoint>{{36, 4}, {36, 19}, {30, 6}};
        // The off row mirrored, each x replaced by 48 - x: the knob centre goes from 12 to 36, the
        // track points from 36 and 44 to 12 and 4, and the empty one from 30 to 18.
        QTest::newRow("on") << QSize(48, 24) << true
                            << QList<QPoint>{{36, 12}, {36, 3}, {12, 11}, {4, 11}}
                            << QList<QPoint>{{12, 4}, {12, 19}, {18, 6}};
        // At this height the knob's centre is (6, 6). Rows 5 and 7 fall on the track, rows 1 and
        // 10 just outside it.
        QTest::newRow("low, off") << QSize(48, 12) << false
                                  << QList<QPoint>{{6, 6}, {30, 5}, {30, 7}}
                                  << QList<QPoint>{{30, 1}, {30, 10}};
    }
    void toggleShapes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, checked);
        QFETCH(QList<QPoint>, filled);
        QFETCH(QList<QPoint>, empty);

        // The false keeps the toggle away from the theme, so the fixed colours above apply
        // whatever theme is selected.
        RoundToggle toggle(nullptr, false);
        // The constructor sets a minimum of 48 × 24, which would hold the 48 × 12 row at full
        // height. It has to be cleared before resize().
        toggle.setMinimumSize(0, 0);
        toggle.resize(size);
        toggle.setIsChecked(checked);
        const QColor colour = checked ? on : off;
        const QImage image = grabImage(&toggle);
        // The point is given as the failure message, since the line number alone would not tell
        // which one in the list was wrong.
        for (const QPoint &point : filled)
            QVERIFY2(sameColour(image.pixelColor(point), colour), qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        for (const QPoint &point : empty)
            QVERIFY2(!sameColour(image.pixelColor(point), colour, 40), qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
    }

    void toggleFlipsOnLeftRelease()
    {
        RoundToggle toggle(nullptr, false);
        QCOMPARE(toggle.minimumSize(), QSize(48, 24));
        QCOMPARE(toggle.getIsChecked(), false);
        QSignalSpy changed(&toggle, &RoundToggle::isCheckedChanged);
        QSignalSpy clicked(&toggle, &RoundToggle::clicked);

        // Only the left button may flip the toggle, so neither signal is expected from the right
        // or middle one.
        QTest::mouseRelease(&toggle, Qt::RightButton);
        QTest::mouseRelease(&toggle, Qt::MiddleButton);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(clicked.count(), 0);

        // Sent without a press before it: the release alone flips the state and counts as the
        // click.
        QTest::mouseRelease(&toggle, Qt::LeftButton);
        QCOMPARE(toggle.getIsChecked(), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(clicked.count(), 1);

        QTest::mouseRelease(&toggle, Qt::LeftButton);
        QCOMPARE(toggle.getIsChecked(), false);
        QCOMPARE(clicked.count(), 2);

        // Setting is not clicking, and setting the same value says nothing.
        toggle.setChecked(false);
        // Still 2, from the two left releases, because the toggle was already off. Turning it on
        // from code then adds a change but no click.
        QCOMPARE(changed.count(), 2);
        toggle.setIsChecked(true);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(toggle.property("isChecked").toBool(), true);
    }

    void toggleFollowsTheTheme()
    {
        StyleHelper *theme = StyleHelper::Instance();
        theme->selectTheme(QStringLiteral("light"));
        // On the heap so that it can be deleted before the last theme change. Made without
        // arguments, it takes its colours from the theme, so the light theme has to be selected
        // first.
        auto *toggle = new RoundToggle;
        QCOMPARE(toggle->getToggledColor(), QColor("#C44"));
        QCOMPARE(toggle->getUntoggledColor(), QColor("#E6E6E6"));

        QSignalSpy untoggled(toggle, &RoundToggle::untoggledColorChanged);
        theme->selectTheme(QStringLiteral("dark"));
        QCOMPARE(toggle->getUntoggledColor(), QColor("#363636"));
        QCOMPARE(untoggled.count(), 1);
        toggle->resize(48, 24);
        // The point is the knob's centre in the off state at 48 × 24, so it shows that the new
        // colour is also painted and not only returned by the getter.
        QCOMPARE(grabImage(toggle).pixelColor(12, 12), QColor("#363636"));

        // An unbound toggle keeps its own colours.
        RoundToggle own(nullptr, false);
        theme->selectTheme(QStringLiteral("light"));
        QCOMPARE(own.getUntoggledColor(), off);
        QCOMPARE(own.getToggledColor(), on);

        // The deleted toggle must not be reached by the theme change that follows, or it would act
        // on freed memory.
        delete toggle;
        theme->selectTheme(QStringLiteral("dark"));   // no binding left to run
    }

    // --- NSlider ---

    // The position for a mouse x: the range spread over the width less the
    // 10-pixel handle, cut to whole steps and held inside the range.
    void sliderPosition_data()
    {
        QTest::addColumn<qlonglong>("minimum");
        QTest::addColumn<qlonglong>("maximum");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("x");
        QTest::addColumn<qlonglong>("position");
        const qlonglong lowest = std::numeric_limits<qlonglong>::min();
        const qlonglong highest = std::numeric_limits<qlonglong>::max();
        // Width 110 less the handle leaves 100 pixels of travel, so over a range of 100 the
        // position equals x.
        QTest::newRow("middle") << 0LL << 100LL << 110 << 50 << 50LL;
        // 59 of 100 pixels over a range of 10 is 5.9, cut to 5 and not rounded to 6.
        QTest::newRow("truncated") << 0LL << 10LL << 110 << 59 << 5LL;
        // The last column, 109, already lies beyond the 100 pixels of travel and is held at the
        // end, as 500 is further down.
        QTest::newRow("right end") << 0LL << 100LL << 110 << 109 << 100LL;
        QTest::newRow("left of the widget") << 0LL << 100LL << 110 << -20 << 0LL;
        QTest::newRow("right of the widget") << 0LL << 100LL << 110 << 500 << 100LL;
        // A quarter of the span of 2000 is 500, counted from the minimum: -1000 + 500 = -500.
        QTest::newRow("negative range") << -1000LL << 1000LL << 110 << 25 << -500LL;
        // The result fits in 64 bits, but 33 times the range, 1.32e20, does not. Multiplying first
        // in plain 64-bit integers would overflow.
        QTest::newRow("wide range") << 0LL << 4000000000000000000LL << 110 << 33 << 1320000000000000000LL;
        // The span, 2^64 - 1, is itself too large for a signed 64-bit number. Half of it, cut to
        // 9223372036854775807 and added to the lowest value, gives -1.
        QTest::newRow("full 64 bits, middle") << lowest << highest << 110 << 50 << -1LL;
        QTest::newRow("full 64 bits, right") << lowest << highest << 110 << 100 << highest;
        QTest::newRow("empty range") << 7LL << 7LL << 110 << 60 << 7LL;
        // No wider than the handle: one pixel of travel, no division by zero.
        QTest::newRow("handle wide, left") << 0LL << 100LL << 10 << 0 << 0LL;
        // With a single pixel of travel, x 5 is already past the end and gives the maximum.
        QTest::newRow("handle wide, right") << 0LL << 100LL << 10 << 5 << 100LL;
    }
    void sliderPosition()
    {
        QFETCH(qlonglong, minimum);
        QFETCH(qlonglong, maximum);
        QFETCH(int, width);
        QFETCH(int, x);
        QFETCH(qlonglong, position);

        NSlider slider;
        // A minimum size would keep the slider from shrinking to the 10 pixels that the last rows
        // need.
        slider.setMinimumSize(0, 0);
        slider.resize(width, 20);
        slider.setRange(minimum, maximum);
        QSignalSpy clicked(&slider, &NSlider::positionClicked);
        // A press alone sets the position; no release follows, so exactly one positionClicked is
        // expected, carrying the position just set.
        sendMouse(&slider, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(slider.getPosition(), position);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toLongLong(), position);
    }

    void sliderSignals()
    {
        NSlider slider;
        // At this width, and with the default range of 0 to 100, one pixel of travel is one step.
        // The mouse x therefore reads directly as the position here and in sliderDrag().
        slider.resize(110, 20);
        QSignalSpy changed(&slider, &NSlider::positionChanged);
        QSignalSpy clicked(&slider, &NSlider::positionClicked);
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(109, 10));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toLongLong(), 100);
        // A click is a press and a release and both may report, so only the last value and a
        // minimum count are fixed.
        QVERIFY(clicked.count() >= 1);
        QCOMPARE(clicked.last().at(0).toLongLong(), 100);

        changed.clear();
        clicked.clear();
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(109, 10));
        // The second click lands on the position already held: no change is signalled, but the
        // click still is. Listeners for user input should use positionClicked.
        QCOMPARE(changed.count(), 0);
        QVERIFY(clicked.count() >= 1);
        QCOMPARE(clicked.last().at(0).toLongLong(), 100);
        // Tracking is on only while a drag lasts; sliderDrag() sees it on after the press and off
        // again after the release.
        QVERIFY(!slider.hasMouseTracking());
        QCOMPARE(slider.cursor().shape(), Qt::PointingHandCursor);
    }

    void sliderDrag()
    {
        NSlider slider;
        slider.resize(110, 20);
        QSignalSpy changed(&slider, &NSlider::positionChanged);
        sendMouse(&slider, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(slider.hasMouseTracking());
        QList<qlonglong> seen;
        for (int x : {20, 40, 60}) {
            sendMouse(&slider, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
            seen << slider.getPosition();
        }
        // The brackets around the list are needed: the preprocessor would otherwise take the
        // commas inside the braces as separators of macro arguments.
        QCOMPARE(seen, (QList<qlonglong>{20, 40, 60}));
        // Moving without the left button does nothing.
        sendMouse(&slider, QEvent::MouseMove, 90, Qt::NoButton, Qt::RightButton);
        QCOMPARE(slider.getPosition(), 60);
        // The release sets the position too. The pointer may have moved since the last move event,
        // here from 60 to 70.
        sendMouse(&slider, QEvent::MouseButtonRelease, 70, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(slider.getPosition(), 70);
        QVERIFY(!slider.hasMouseTracking());
        // One change each for the press at 10, the moves to 20, 40 and 60, and the release at 70.
        // The move with the right button adds none.
        QCOMPARE(changed.count(), 5);
    }

    void sliderSettersHoldTheRange()
    {
        NSlider slider;
        // No range has been set, so 250 is held at the default maximum of 100.
        slider.setPosition(250);
        QCOMPARE(slider.getPosition(), 100);
        slider.setRange(300, 200);   // either order
        QCOMPARE(slider.getMinimum(), 200);
        QCOMPARE(slider.getMaximum(), 300);
        // The position of 100 fell below the new range and was lifted to its minimum. setRange()
        // has to correct the position as well as the limits.
        QCOMPARE(slider.getPosition(), 200);
        slider.setPosition(-5);
        QCOMPARE(slider.getPosition(), 200);
    }

    // 110 × 20: a track of 100 from x 5 over rows 10..19; the fill inside
    // it covers (position / range) of 98 pixels from x 6; the handle hangs
    // from the top at the fill's end.
    void sliderPaint_data()
    {
        QTest::addColumn<qlonglong>("position");
        QTest::addColumn<int>("fillEnd");   // last filled column, 0: none
        QTest::newRow("empty") << 0LL << 0;
        // Half of 98 is 49 columns, from 6 to 54. The full fill of 98 ends at 103, one column
        // short of the track's last.
        QTest::newRow("half") << 50LL << 54;
        QTest::newRow("full") << 100LL << 103;
    }
    void sliderPaint()
    {
        QFETCH(qlonglong, position);
        QFETCH(int, fillEnd);
        const QColor trackColour(0xCC, 0xCC, 0xCC);
        const QColor fillColour(0x11, 0x55, 0x99);
        const QColor handleColour(0x33, 0x33, 0x33);

        // The grab shows the page's colour around the handle; in the dark
        // theme that is nearly the handle's own.
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        NSlider slider;
        slider.resize(110, 20);
        // Set from code, so the fill and handle must follow the value without any mouse event.
        slider.setPosition(position);
        const QImage image = grabImage(&slider);
        const QRect fill = kavtest::colourBounds(image, fillColour);
        // 0 stands for no fill at all. The width worked out in the other branch would be negative
        // for it.
        if (fillEnd == 0) {
            QVERIFY(fill.isEmpty());
        } else {
            // The width comes from the first and last columns: 54 - 6 + 1 = 49, written as fillEnd
            // - 5. Rows 11 to 18 leave one row of track above and below.
            QCOMPARE(fill, QRect(6, 11, fillEnd - 5, 8));
        }
        // Column 104 is the last of the track and lies beyond the longest fill, so it keeps the
        // track's colour at each position.
        QCOMPARE(image.pixelColor(104, 15), trackColour);
        // Fill width plus half the handle: 5 when empty, 54 at half and 103 when full.
        const int handleMiddle = (fillEnd == 0 ? 0 : fillEnd - 5) + 5;
        QCOMPARE(image.pixelColor(handleMiddle, 3), handleColour);
        // Eight columns right of the middle is past the handle's half width of 5. When full that
        // is column 111, outside the 110-pixel image, which is why this pixel is read through
        // pixelAt().
        QVERIFY(!sameColour(kavtest::pixelAt(image, handleMiddle + 8, 3), handleColour, 40));
    }

    void sliderColours()
    {
        NSlider slider;
        slider.resize(110, 20);
        // At 50 the fill covers columns 6 to 54 and the handle is centred on 54. The samples below
        // therefore hit the track at 90, the fill at 30 and the handle at 54.
        slider.setPosition(50);
        slider.setTrackColor(Qt::yellow);
        slider.setFillColor(Qt::green);
        slider.setHandleColor(Qt::magenta);
        const QImage image = grabImage(&slider);
        QCOMPARE(image.pixelColor(90, 15), QColor(Qt::yellow));
        QCOMPARE(image.pixelColor(30, 15), QColor(Qt::green));
        QCOMPARE(image.pixelColor(54, 3), QColor(Qt::magenta));
    }

    // --- NEllipse ---

    void ellipseShapes_data()
    {
        QTest::addColumn<bool>("circle");
        QTest::addColumn<float>("stroke");
        QTest::addColumn<QList<int>>("brushAt");    // x on the middle row of a 100 × 40 widget
        QTest::addColumn<QList<int>>("strokeAt");
        QTest::addColumn<QList<int>>("clearAt");
        // Without the circle option the shape spans the whole width, so points 2 pixels from
        // either end are filled.
        QTest::newRow("ellipse") << false << 0.0f << QList<int>{2, 50, 97} << QList<int>{} << QList<int>{};
        // The smaller side, 40, sets a radius of 20 around x 50, so the circle runs from 30 to 70.
        // The points 32 and 68 are just inside, 28 and 72 just outside.
        QTest::newRow("circle") << true << 0.0f << QList<int>{32, 50, 68} << QList<int>{} << QList<int>{28, 72};
        // The outline is drawn inside: radius 20 less 4, the pen centred on it.
        QTest::newRow("circle with outline") << true << 4.0f << QList<int>{40, 50, 60} << QList<int>{34, 66}
                                             << QList<int>{30, 70};
    }
    void ellipseShapes()
    {
        QFETCH(bool, circle);
        QFETCH(float, stroke);
        QFETCH(QList<int>, brushAt);
        QFETCH(QList<int>, strokeAt);
        QFETCH(QList<int>, clearAt);

        NEllipse ellipse;
        ellipse.resize(100, 40);
        ellipse.setAsCircle(circle);
        ellipse.setStroke(Qt::blue, stroke);
        ellipse.setBrush(QBrush(Qt::red));
        const QImage image = grabImage(&ellipse);
        for (int x : brushAt)
            QVERIFY2(sameColour(image.pixelColor(x, 20), Qt::red, 20), qPrintable(QString::number(x)));
        for (int x : strokeAt)
            QVERIFY2(sameColour(image.pixelColor(x, 20), Qt::blue, 20), qPrintable(QString::number(x)));
        for (int x : clearAt) {
            // Must differ from both colours, so neither the fill nor the outline may reach this
            // point.
            const QColor pixel = image.pixelColor(x, 20);
            QVERIFY2(!sameColour(pixel, Qt::red, 60) && !sameColour(pixel, Qt::blue, 60), qPrintable(QString::number(x)));
        }
    }

    void ellipseConstructors()
    {
        NEllipse plain;
        QVERIFY(plain.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(plain.testAttribute(Qt::WA_NoSystemBackground));
        QVERIFY(!plain.testAttribute(Qt::WA_PaintOnScreen));

        // The last two arguments are width and height, and 0 leaves that side free. The width
        // therefore stays 30 in both resizes while the height follows to 50 and 70.
        NEllipse sized(QBrush(Qt::green), Qt::black, 0, 30, 0);
        sized.resize(100, 50);
        QCOMPARE(sized.size(), QSize(30, 50));
        sized.resize(100, 70);
        QCOMPARE(sized.size(), QSize(30, 70));
        // The middle of the 30 × 70 widget, inside the shape at this size.
        QCOMPARE(grabImage(&sized).pixelColor(15, 35), QColor(Qt::green));

        NEllipse fixedBoth(QBrush(Qt::green), Qt::black, 0, 30, 20);
        // Equal minimum and maximum sizes mean that the widget is fixed in both directions.
        QCOMPARE(fixedBoth.minimumSize(), QSize(30, 20));
        QCOMPARE(fixedBoth.maximumSize(), QSize(30, 20));
    }
};

QTEST_MAIN(tst_PaintedControls)
#include "tst_PaintedControls.moc"
