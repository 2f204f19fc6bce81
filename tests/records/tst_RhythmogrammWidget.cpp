/*
 * Drives the real widget and checks what it paints and reports. Each test puts intervals into a
 * fresh experiment, hands it to the widget through show, paints into an image and then probes
 * pixels or reads the scroll state. The probes rest on a left margin of 28 px and on bars at most
 * 10 px wide, so widths such as 328 and 728 give plots of 300 and 700 px. Clicks, tooltips and
 * menu actions go through Qt's own events and actions.
 */
#include <QtTest>

#include "RhythmogrammWidget.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "support/PanelTestSupport.h"

#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Compared with probed pixels for exact equality, so a probe has to land inside a bar and not on a
// blended edge.
const QColor kNormal("#CC8888");
const QColor kRejected("#FF0000");
const QColor kSelected("#992222");
const QColor kWindow("#CC4444");

QList<int> flat(int count, int value)
{
    return QList<int>(count, value);
}

} // namespace

// The intervallogram painted: bar colours and heights probed at computed
// places, scrolling, clicks, tooltips and the mode menu.
class tst_RhythmogrammWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which would otherwise compare
        // colours under another look.
        QVERIFY(kavtest::useApplicationLook());
    }

    // Runs before each test and each data row, so scroll, mode and selection do not carry over.
    void init()
    {
        m_experiment = kavtest::bareExperiment();
        m_widget = std::make_unique<RhythmogrammWidget>();
        m_widget->setDimension(KavrolinthCommon::MS);
    }

    void cleanup()
    {
        // The widget goes first because it was given a plain pointer to the experiment.
        m_widget.reset();
        m_experiment.reset();
    }

    void barColours()
    {
        // 30 bars of 10 px on a 300 px plot: bar 5 rejected, the window
        // from the tenth accepted interval, bar 2 selected.
        QList<int> marked = flat(30, 800);
        marked[5] = -800;
        kavtest::setIntervals(*m_experiment, marked);
        // Set before show, which hands the experiment to the widget.
        m_experiment->segments[0].start = 10;
        show(328, 200);
        m_widget->setSelectedRR(2);
        const QImage image = kavtest::paintedImage(m_widget.get());
        QCOMPARE(m_widget->barWidth(), 10.0f);
        QVERIFY(!m_widget->scrollBar()->isVisible());

        const int bottom = m_widget->height() - m_widget->headerHeight() - 1; // the axis line
        // Probes the middle of bar i, the given number of pixels above the axis line. Adding the
        // header height turns plot rows into widget rows.
        const auto bar = [&](int i, int above) {
            return image.pixelColor(28 + i * 10 + 5, m_widget->headerHeight() + bottom - above);
        };
        QCOMPARE(bar(0, 3), kNormal);
        QCOMPARE(bar(2, 3), kSelected);
        QCOMPARE(bar(5, 3), kRejected);
        // The window start counts accepted intervals from zero. Bar 5 is rejected, so bar 10 is
        // accepted position 9 and bar 11 is position 10.
        QCOMPARE(bar(10, 3), kNormal);   // ninth accepted interval
        QCOMPARE(bar(11, 3), kWindow);   // tenth: the window starts
        QCOMPARE(bar(29, 3), kWindow);
        // Equal values all reach the top of the plot; a rejected one too.
        QCOMPARE(bar(0, bottom - 2), kNormal);
        QCOMPARE(bar(5, bottom - 2), kRejected);
        // This lands two pixels above the plot, in the header, and shows that the bar stops at the
        // top.
        QCOMPARE(bar(0, bottom + 2), QColor(Qt::white));
    }

    void heightFromTheMinimum()
    {
        kavtest::setIntervals(*m_experiment, {700, 800, 900});
        show(328, 200);
        m_widget->setFromMinimum(true);
        const QImage image = kavtest::paintedImage(m_widget.get());
        const int axis = m_widget->height() - 1;
        const int x = 28 + 5;
        // The first value is the minimum, so its height over the range is zero; the row next to
        // the axis is still painted to keep the bar visible.
        QCOMPARE(image.pixelColor(x, axis - 1), kWindow);
        QCOMPARE(image.pixelColor(x, axis - 2), QColor(Qt::white));
        // Bars of equal values from the minimum: no range, still 2 px, no fault.
        kavtest::setIntervals(*m_experiment, {800, 800});
        // The same experiment is handed over again so that the widget takes the changed intervals.
        m_widget->setExperiment(m_experiment.get());
        const QImage equal = kavtest::paintedImage(m_widget.get());
        QCOMPARE(equal.pixelColor(x, axis - 1), kWindow);
        QCOMPARE(equal.pixelColor(x, axis - 2), QColor(Qt::white));
    }

    void scrollBarForManyIntervals()
    {
        kavtest::setIntervals(*m_experiment, flat(1000, 800));
        show(728, 200);
        kavtest::paintedImage(m_widget.get());
        QCOMPARE(m_widget->barWidth(), 2.0f);
        QCOMPARE(m_widget->visibleCount(), 350);
        QVERIFY(m_widget->scrollBar()->isVisibleTo(m_widget.get()));
        // 1000 bars less the 350 visible ones leave 650 scroll positions past the first.
        QCOMPARE(m_widget->scrollBar()->maximum(), 650);
        QCOMPARE(m_widget->scrollBar()->pageStep(), 350);

        m_widget->scrollBar()->setValue(200);
        QCOMPARE(m_widget->scrollOffset(), 200);
    }

    void reportLeavesTheScreenScrollAlone()
    {
        kavtest::setIntervals(*m_experiment, flat(1000, 800));
        show(728, 200);
        kavtest::paintedImage(m_widget.get());
        // 600 is neither the start nor the end, 650, so a report that reset or clamped the
        // screen's scroll would show.
        m_widget->scrollBar()->setValue(600);

        QImage page(1200, 1600, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        m_widget->renderForReport(&painter);
        // Painting on the image has to end before its pixels are read.
        painter.end();
        QCOMPARE(m_widget->scrollOffset(), 600);
        QCOMPARE(m_widget->scrollBar()->value(), 600);
        // The report shows the end of the record: its own view, pulled back
        // to the last bar, past the analysis window.
        QCOMPARE(page.pixelColor(20 + 28 + 1, 20 + 32 + 300), kNormal);
    }

    void followsTheAnalysisWindow()
    {
        kavtest::setIntervals(*m_experiment, flat(1000, 800));
        show(728, 200);
        kavtest::paintedImage(m_widget.get());
        m_experiment->setSpectrumOffset(500);
        // The offset change reaches the widget through the event queue, so the scroll moves only
        // once queued events are delivered.
        QCOMPARE(m_widget->scrollOffset(), 0); // queued
        kavtest::deliverQueued();
        // The window lay to the right of the view, so it is brought in just far enough to end at
        // the right edge; 100 below lies to the left and becomes the first bar.
        QCOMPARE(m_widget->scrollOffset(), 450);
        kavtest::paintedImage(m_widget.get());
        m_experiment->setSpectrumOffset(100);
        kavtest::deliverQueued();
        QCOMPARE(m_widget->scrollOffset(), 100);
    }

    void clicks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("x");
        // The index is the place among the bars shown, original the place in the full list of
        // intervals. They part in filtered mode, where the rejected entry 5 has no bar and bar 5
        // is entry 6.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("original");
        QTest::newRow("original, fourth bar") << 0 << 28 + 3 * 10 + 4 << 3 << 3;
        QTest::newRow("filtered, past the rejected one") << 1 << 28 + 5 * 10 + 4 << 5 << 6;
        QTest::newRow("left of the bars") << 0 << 10 << -1 << -1;
        // The plot is 372 px wide, but 30 bars capped at 10 px end at x = 328, so 333 is inside
        // the widget and on no bar.
        QTest::newRow("right of the last bar") << 0 << 28 + 30 * 10 + 5 << -1 << -1;
    }
    void clicks()
    {
        QFETCH(int, mode);
        QFETCH(int, x);
        QFETCH(int, index);
        QFETCH(int, original);
        QList<int> marked = flat(30, 800);
        marked[5] = -800;
        kavtest::setIntervals(*m_experiment, marked);
        m_widget->setMode(mode);
        show(400, 200);
        QSignalSpy clicked(m_widget.get(), &RhythmogrammWidget::rrClicked);
        kavtest::paintedImage(m_widget.get());
        QTest::mouseClick(m_widget.get(), Qt::LeftButton, {}, QPoint(x, 100));
        if (index < 0) {
            QCOMPARE(clicked.count(), 0);
            // A miss sends no signal and leaves nothing selected.
            QCOMPARE(m_widget->selectedRR(), -1);
            return;
        }
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), index);
        QCOMPARE(clicked.at(0).at(1).toInt(), original);
        // The selection holds the source position, not the bar index.
        QCOMPARE(m_widget->selectedRR(), original);
    }

    void tooltip()
    {
        // The intervals set below are the differences of these peaks: 800, 810 and 820.
        m_experiment->peaks = {0, 800, 1610, 2430};
        kavtest::setIntervals(*m_experiment, {800, 810, 820});
        show(300, 200);
        kavtest::paintedImage(m_widget.get());
        // x = 41 is 13 px into the plot, which is bar 1. Sending the event directly avoids waiting
        // for the hover delay.
        QHelpEvent event(QEvent::ToolTip, QPoint(28 + 10 + 3, 100), m_widget->mapToGlobal(QPoint(41, 100)));
        QVERIFY(QCoreApplication::sendEvent(m_widget.get(), &event));
        // The time is that of the peak where the interval starts, 800 ms, and the number counts
        // from zero.
        QCOMPARE(QToolTip::text(), QStringLiteral("810.00 MS\n#1\n00:00.800"));
        // The tooltip is shared by the whole application, so it is taken down before the next
        // test.
        QToolTip::hideText();
    }

    void noData()
    {
        // A long record first, then one without intervals: no scroll bar stays.
        kavtest::setIntervals(*m_experiment, flat(1000, 800));
        show(300, 200);
        kavtest::paintedImage(m_widget.get());
        QVERIFY(m_widget->scrollBar()->isVisibleTo(m_widget.get()));
        kavtest::setIntervals(*m_experiment, {});
        m_widget->setExperiment(m_experiment.get());
        const QImage image = kavtest::paintedImage(m_widget.get());
        // Something other than white must be painted in the middle of the empty plot.
        QVERIFY(!kavtest::inkBounds(image, QRect(100, 100, 100, 40), Qt::white).isEmpty());
        QVERIFY(!m_widget->scrollBar()->isVisibleTo(m_widget.get()));
        QSignalSpy clicked(m_widget.get(), &RhythmogrammWidget::rrClicked);
        // With intervals present this point would hit a bar.
        QTest::mouseClick(m_widget.get(), Qt::LeftButton, {}, QPoint(50, 100));
        QCOMPARE(clicked.count(), 0);
    }

    void modeMenu()
    {
        QList<int> marked = flat(10, 800);
        marked[3] = -800;
        kavtest::setIntervals(*m_experiment, marked);
        show(300, 200);
        std::unique_ptr<QMenu> menu(m_widget->createContextMenu());
        const QList<QAction *> actions = menu->actions();
        // Actions are picked by position below, so a changed menu order has to be followed here.
        QCOMPARE(actions.size(), 5);
        QVERIFY(actions.at(2)->isChecked()); // Original
        QVERIFY(actions.at(4)->isChecked()); // height from 0
        actions.at(1)->trigger();
        QCOMPARE(m_widget->mode(), int(Experiment::Filtered));
        // Nine of ten remain, as entry 3 is rejected.
        QCOMPARE(m_widget->series().values.size(), 9);
        // Triggering a checked action unchecks it, so height from 0 gives way to height from the
        // minimum.
        actions.at(4)->trigger();
        QVERIFY(m_widget->fromMinimum());

        // Mode and height survive a new analysis.
        m_widget->setExperiment(m_experiment.get());
        QCOMPARE(m_widget->series().values.size(), 9);
        // A second menu is built to show that the check marks come from the widget's state.
        std::unique_ptr<QMenu> again(m_widget->createContextMenu());
        QVERIFY(again->actions().at(1)->isChecked());
        QVERIFY(!again->actions().at(4)->isChecked());
    }

private:
    // Waits until the window is exposed, so that clicks and painting meet a widget already laid
    // out at the given size.
    void show(int width, int height)
    {
        m_widget->setExperiment(m_experiment.get());
        m_widget->resize(width, height);
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    }

    // Declared before the widget, so it is also destroyed after it.
    std::unique_ptr<Experiment> m_experiment;
    std::unique_ptr<RhythmogrammWidget> m_widget;
};

// The main function made here creates the QApplication that widgets need before they can be built.
QTEST_MAIN(tst_RhythmogrammWidget)
#include "tst_RhythmogrammWidget.moc"
