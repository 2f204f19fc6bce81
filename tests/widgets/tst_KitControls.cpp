/*
 * Tests four small controls, each on its own and without shared fixture state. The slider is
 * checked for the value it takes from a click position, for the signals of each mouse button and
 * for what happens to wheel events. The table is checked for leaving its selection alone on a
 * right press, and the notifier for passing on a change. The vertical tabs are checked by geometry
 * and by looking at the drawn pixels, since the direction of the label text can't be read from a
 * property.
 */
#include <QtTest>

#include "CollectionNotifier.h"
#include "DirectJumpSlider.h"
#include "RightClickTable.h"
#include "VerticalTabBar.h"
#include "VerticalTabWidget.h"

#include <QLabel>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {

// Rebuilds the style option by hand, because QSlider's own initStyleOption is protected. The
// fields must match the slider's state, or the style computes the handle in the wrong place.
QRect handleRect(DirectJumpSlider &slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.upsideDown = slider.invertedAppearance();
    option.subControls = QStyle::SC_All;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

// The box around every pixel much darker than the background in the rectangle.
QRect inkBox(const QImage &image, QRect within)
{
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box. It
    // stays null, and so invalid, when no pixel is dark enough.
    QRect box;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
    // The rectangle must lie within the image.
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 90)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

// The table that ignores right presses, the vertical tabs, the slider that
// jumps to a click, and the collection's signal carrier.
class tst_KitControls : public QObject
{
    Q_OBJECT
private slots:
    void sliderJumps_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("value");
        // The value is maximum * x / width: 100 * 50 / 200 = 25, and 100 - 25 = 75 when inverted.
        QTest::newRow("quarter") << 100 << 200 << false << 50 << 25;
        QTest::newRow("quarter, inverted") << 100 << 200 << true << 50 << 75;
        // 10 * 299 / 300 is 9.97 and becomes 9, so a click on the last pixel does not reach the
        // maximum.
        QTest::newRow("truncated, not rounded") << 10 << 300 << false << 299 << 9;
        QTest::newRow("start") << 100 << 200 << false << 0 << 0;
    }
    void sliderJumps()
    {
        QFETCH(int, maximum);
        QFETCH(int, width);
        QFETCH(bool, inverted);
        QFETCH(int, x);
        QFETCH(int, value);
        DirectJumpSlider slider;
        QCOMPARE(slider.orientation(), Qt::Horizontal);
        slider.setRange(0, maximum);
        slider.setInvertedAppearance(inverted);
        // The width is the divisor of the click position, so the layout must not change it.
        slider.setFixedSize(width, 20);
        slider.show();
        QSignalSpy jump(&slider, &DirectJumpSlider::sliderJump);
        QSignalSpy released(&slider, &QSlider::sliderReleased);
        QSignalSpy right(&slider, &DirectJumpSlider::rightButtonPressed);

        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x, 10));
        QCOMPARE(slider.value(), value);
        // The "start" row clicks on the value the slider already has, and the jump is signalled
        // all the same.
        QCOMPARE(jump.count(), 1);
        QCOMPARE(jump.at(0).at(0).toInt(), value);
        // sliderReleased comes with the press, before the button is let go. The real release below
        // must not move the value again.
        QCOMPARE(released.count(), 1);
        QCOMPARE(right.count(), 0);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x, 10));
        QCOMPARE(slider.value(), value);
    }

    void sliderRightPresses()
    {
        DirectJumpSlider slider;
        slider.setRange(0, 100);
        slider.setFixedSize(200, 20);
        slider.setValue(0);
        slider.show();
        QSignalSpy right(&slider, &DirectJumpSlider::rightButtonPressed);
        QSignalSpy jump(&slider, &DirectJumpSlider::sliderJump);
        const QRect handle = handleRect(slider);
        QVERIFY(handle.isValid());
        // With the value 0 the handle is at the left end. This makes sure that x = 180, used
        // below, is clear of it.
        QVERIFY(handle.right() < 150);

        QTest::mousePress(&slider, Qt::RightButton, {}, handle.center());
        // A right press on the handle itself is not reported, one beside it is.
        QCOMPARE(right.count(), 0);
        QTest::mouseRelease(&slider, Qt::RightButton, {}, handle.center());
        QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(180, 10));
        QCOMPARE(right.count(), 1);
        QTest::mouseRelease(&slider, Qt::RightButton, {}, QPoint(180, 10));
        QTest::mousePress(&slider, Qt::MiddleButton, {}, QPoint(180, 10));
        QTest::mouseRelease(&slider, Qt::MiddleButton, {}, QPoint(180, 10));
        // The middle button adds nothing, and no right or middle press moved the slider.
        QCOMPARE(right.count(), 1);
        QCOMPARE(jump.count(), 0);
        QCOMPARE(slider.value(), 0);
    }

    void sliderWheel_data()
    {
        QTest::addColumn<bool>("pass");
        QTest::newRow("swallowed") << false;
        QTest::newRow("passed to the parent") << true;
    }
    void sliderWheel()
    {
        QFETCH(bool, pass);
        DirectJumpSlider slider;
        slider.setRange(0, 100);
        slider.setValue(50);
        slider.passWheelToParent = pass;
        const QPointF at(10, 10);
        // An angle delta of 120 is one notch of a common wheel and would move a plain QSlider.
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setAccepted(true);
        QCoreApplication::sendEvent(&slider, &wheel);
        QCOMPARE(slider.value(), 50);
        // Qt offers an ignored wheel event to the parent widget, so "not accepted" is what passing
        // it on means. The slider's value stays at 50 either way.
        QCOMPARE(wheel.isAccepted(), !pass);
    }

    void rightPressKeepsTheSelection()
    {
        RightClickTable table;
        table.setRowCount(3);
        table.setColumnCount(2);
        table.resize(300, 200);
        table.show();
        table.setCurrentCell(0, 0);
        const QModelIndexList selected = table.selectionModel()->selectedIndexes();
        // visualRect is in viewport coordinates, so the clicks are sent to the viewport and not to
        // the table.
        const QRect other = table.visualRect(table.model()->index(2, 1));
        QTest::mouseClick(table.viewport(), Qt::RightButton, {}, other.center());
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(table.currentColumn(), 0);
        QCOMPARE(table.selectionModel()->selectedIndexes(), selected);
        QVERIFY(!table.selectionModel()->isSelected(table.model()->index(2, 1)));
        // The left button still works as in any table.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, other.center());
        QCOMPARE(table.currentRow(), 2);
        QVERIFY(table.selectionModel()->isSelected(table.model()->index(2, 1)));
    }

    void verticalTabs()
    {
        VerticalTabWidget tabs;
        QVERIFY(qobject_cast<VerticalTabBar *>(tabs.tabBar()));
        QCOMPARE(tabs.tabPosition(), QTabWidget::West);
        tabs.addTab(new QLabel(QStringLiteral("one")), QStringLiteral("MMMMMMMM"));
        tabs.addTab(new QLabel(QStringLiteral("two")), QStringLiteral("MMMMMMMM"));
        tabs.resize(500, 300);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));

        QTabBar *bar = tabs.tabBar();
        // Both sides are in the coordinates of the tab widget, so this says that the bar ends
        // before the page begins.
        QVERIFY(bar->geometry().right() < tabs.currentWidget()->mapTo(&tabs, QPoint()).x());
        const QRect first = bar->tabRect(0);
        const QRect second = bar->tabRect(1);
        QVERIFY(second.top() >= first.bottom());
        QCOMPARE(second.left(), first.left());
        // A tab is as wide as its label is long.
        QVERIFY(first.width() > first.height());

        // The label is written across the tab, not down it.
        QImage image = bar->grab().toImage();
        image.setDevicePixelRatio(1);
        const qreal ratio = bar->grab().devicePixelRatio();
        // pixel() counts device pixels while tabRect is in logical ones. At a ratio of 2, a tab
        // starting at y = 40 starts at y = 80 in the image.
        const QRect inPixels(first.topLeft() * ratio, first.size() * ratio);
        // Three pixels are cut off at each edge to keep the tab's frame out of the measured label.
        const QRect ink = inkBox(image, inPixels.adjusted(3, 3, -3, -3));
        QVERIFY2(ink.isValid(), "no label drawn");
        // Eight wide letters in a row make a box far wider than high; turned by 90 degrees it
        // would be far higher than wide.
        QVERIFY2(ink.width() > 2 * ink.height(),
                 qPrintable(QStringLiteral("label box %1 x %2").arg(ink.width()).arg(ink.height())));
        // Written to the working directory for a look by eye; the test does not depend on it.
        image.save(QStringLiteral("vertical-tabs.png"));
    }

    void collectionNotifier()
    {
        CollectionNotifier notifier;
        QVERIFY(!notifier.parent());
        QSignalSpy any(&notifier, &CollectionNotifier::itemAnyPropertyChanged);
        // The slot is called directly, with no sending item, and must still raise the signal once.
        notifier.onItemChangedProperty();
        QCOMPARE(any.count(), 1);
    }
};

QTEST_MAIN(tst_KitControls)
#include "tst_KitControls.moc"
