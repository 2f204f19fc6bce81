/*
 * Drives three widgets without a user and reads the outcome back from their child widgets, getters
 * and signals. The image widget swaps its child when the state changes, the progress bar passes
 * its setters on to a bar and a label, and the ratio widget computes the largest inner rectangle
 * that fits its window. Signal spies are created after the set-up calls whose signals should not
 * count. Replaced children may go through deferred deletion, which the tests flush before they
 * look.
 */
#include <QtTest>

#include "AspectRatioWidget.h"
#include "MultiStateImageWidget.h"
#include "MultilineProgressBar.h"
#include "WidgetTestSupport.h"

#include <QImage>
#include <QLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

// The state icon, the progress bar with its text laid over, and the frame
// that keeps its inner area at a ratio.
class tst_DisplayWidgets : public QObject
{
    Q_OBJECT
private slots:
    // A state whose file is an SVG is shown by a flat push button, a PNG by a label; the
    // upper-case suffix in check.SVG must count as SVG too.
    void stateSwitching()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString png = dir.filePath(QStringLiteral("off.png"));
        // Four times too wide for the 16 × 16 widget: scaled by 16/64 with its ratio kept it comes
        // out as 16 × 8, the pixmap size compared below.
        QImage image(64, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(png));

        MultiStateImageWidget widget;
        QCOMPARE(widget.size(), QSize(16, 16));
        widget.addState(QStringLiteral("on"), QStringLiteral(":/icons/check.SVG"));
        widget.addState(QStringLiteral("off"), png);
        QSignalSpy changed(&widget, &MultiStateImageWidget::stateChanged);

        widget.setState(QStringLiteral("on"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.takeFirst().at(0).toString(), QStringLiteral("on"));
        auto *button = qobject_cast<QPushButton *>(widget.stateWidget());
        QVERIFY(button);
        QVERIFY(button->isFlat());
        QCOMPARE(button->parentWidget(), &widget);

        // Neither the current state nor an unknown name may emit or rebuild anything. takeFirst()
        // emptied the spy above, so the count stands at 0 again.
        widget.setState(QStringLiteral("on"));
        widget.setState(QStringLiteral("unknown"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(widget.stateWidget(), button);
        QCOMPARE(widget.state(), QStringLiteral("on"));

        // QPointer turns null when the button is destroyed; a plain pointer would dangle and prove
        // nothing.
        QPointer<QPushButton> previous = button;
        widget.setState(QStringLiteral("off"));
        QCOMPARE(changed.count(), 1);
        auto *label = qobject_cast<QLabel *>(widget.stateWidget());
        QVERIFY(label);
        QCOMPARE(label->pixmap().size(), QSize(16, 8));
        kavtest::flushDeferredDeletes();
        QVERIFY(!previous);
        // One item: the label took the button's place in the layout instead of joining it.
        QCOMPARE(widget.layout()->count(), 1);
    }

    void progressBarTexts()
    {
        MultilineProgressBar bar;
        QCOMPARE(bar.bar()->orientation(), Qt::Vertical);
        QVERIFY(bar.label()->wordWrap());
        bar.setBarColor(Qt::red);
        QCOMPARE(bar.bar()->styleSheet(), QStringLiteral("QProgressBar::chunk {background:#ff0000}"));
        bar.setTextColor(QColor(0x12, 0x34, 0x56));
        QCOMPARE(bar.label()->styleSheet(), QStringLiteral("QLabel { color : #123456}"));
        // The range comes first, because QProgressBar ignores a value outside it; 15 lies between
        // 10 and 20.
        bar.setMin(10);
        bar.setMax(20);
        bar.setValue(15);
        QCOMPARE(bar.bar()->value(), 15);
        bar.setText(QStringLiteral("Loading"));
        QCOMPARE(bar.label()->text(), QStringLiteral("Loading"));
    }

    // The ratio is width over height. The full width is used where its height fits: 400 / 2.0 =
    // 200 fits into 300, but not into 100, where the height rules and the width becomes 100 × 2.0
    // = 200. 100 / 3.0 = 33.3 is cut to 33.
    void aspectFitting_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QSize>("inner");
        QTest::newRow("wide enough: full width") << 2.0 << QSize(400, 300) << QSize(400, 200);
        QTest::newRow("too flat: full height") << 2.0 << QSize(400, 100) << QSize(200, 100);
        QTest::newRow("truncated") << 3.0 << QSize(100, 100) << QSize(100, 33);
        QTest::newRow("exact") << 0.5 << QSize(100, 200) << QSize(100, 200);
    }
    void aspectFitting()
    {
        QFETCH(double, ratio);
        QFETCH(QSize, outer);
        QFETCH(QSize, inner);
        AspectRatioWidget widget(ratio, nullptr);
        auto *content = new QLabel(QStringLiteral("content"));
        widget.setInnerWidget(content);
        // Qt holds back the resize event of a hidden widget until it is shown, so spies created
        // between resize() and show() still catch the first fitting.
        widget.resize(outer);
        QSignalSpy resized(&widget, &AspectRatioWidget::resized);
        QSignalSpy scale(&widget, &AspectRatioWidget::changedScale);
        widget.show();
        QVERIFY(!resized.isEmpty());
        QCOMPARE(resized.last(), (QVariantList{inner.width(), inner.height()}));
        QCOMPARE(content->size(), inner);
        // Minimum and maximum both equal to the inner size pin the content, so a layout cannot
        // stretch it off the ratio.
        QCOMPARE(content->minimumSize(), inner);
        QCOMPARE(content->maximumSize(), inner);
        // Without an original size there is no scale.
        QCOMPARE(scale.count(), 0);
        QCOMPARE(widget.getCurrentScale(), 0.0);
    }

    void aspectScale()
    {
        AspectRatioWidget widget;
        widget.resize(400, 400);
        widget.show();
        QSignalSpy scale(&widget, &AspectRatioWidget::changedScale);
        QSignalSpy ratio(&widget, &AspectRatioWidget::changedAspectRatio);
        QSignalSpy original(&widget, &AspectRatioWidget::changedOriginalSize);
        QSignalSpy resized(&widget, &AspectRatioWidget::resized);

        // 800 / 600 in a 400 × 400 window gives 400 × 300 inside, and the scale is inner width
        // over original width: 400 / 800 = 0.5.
        widget.setAspectRatio(800, 600);
        QCOMPARE(original.count(), 1);
        QCOMPARE(original.at(0), (QVariantList{800.0, 600.0}));
        QCOMPARE(ratio.count(), 1);
        QCOMPARE(ratio.at(0).at(0).toDouble(), 800.0 / 600.0);
        QCOMPARE(widget.getOriginalSize(), QSize(800, 600));
        QCOMPARE(resized.last(), (QVariantList{400, 300}));
        QCOMPARE(scale.count(), 1);
        QCOMPARE(scale.at(0).at(0).toDouble(), 0.5);
        QCOMPARE(widget.getCurrentScale(), 0.5);

        // Taller, same inner width: no new scale.
        widget.resize(400, 500);
        QCOMPARE(resized.last(), (QVariantList{400, 300}));
        QCOMPARE(scale.count(), 1);

        // The same ratio at another original size changes the scale all the same.
        widget.setAspectRatio(QSize(400, 300));
        // 800 / 600 and 400 / 300 are one ratio, so its signal stays away, while the scale goes
        // from 400 / 800 to 400 / 400.
        QCOMPARE(ratio.count(), 1);
        QCOMPARE(scale.count(), 2);
        QCOMPARE(widget.getCurrentScale(), 1.0);

        // A zero width or height gives no usable ratio: the call leaves the original size, the
        // signals and the fitting as they were.
        const int before = resized.count();
        widget.setAspectRatio(0, 600);
        widget.setAspectRatio(600, 0);
        QCOMPARE(original.count(), 2);
        QCOMPARE(resized.count(), before);
        QCOMPARE(widget.getOriginalSize(), QSize(400, 300));
    }

    void aspectInnerWidgetReplaced()
    {
        AspectRatioWidget widget(2.0, nullptr);
        widget.resize(200, 200);
        widget.show();
        QPointer<QLabel> first = new QLabel;
        widget.setInnerWidget(first);
        QCOMPARE(first->size(), QSize(200, 100));
        auto *second = new QLabel;
        widget.setInnerWidget(second);
        // Lets a deferred delete of the replaced label run before the check that it is gone.
        kavtest::flushDeferredDeletes();
        QVERIFY(!first);
        QCOMPARE(second->size(), QSize(200, 100));
        // Resizing after the first one went must not touch it.
        widget.resize(100, 100);
        QCOMPARE(second->size(), QSize(100, 50));
        // With null as the inner widget there is no size to compare; the step demands just that
        // both calls return.
        widget.setInnerWidget(nullptr);
        widget.resize(300, 300);
    }
};

// The macro's main() creates the QApplication that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_DisplayWidgets)
#include "tst_DisplayWidgets.moc"
