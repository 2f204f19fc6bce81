/*
 * Edits scale values through spin boxes and checks them against the settings object the widgets
 * were built on. In the first test two editors share one settings object, so a change in either
 * must reach the settings and then the other editor. The second test finds the same kind of editor
 * inside a button's menu, without opening the menu.
 */
#include <QtTest>

#include "DravisoneSettings.h"
#include "ECGGraphicSettingsButton.h"
#include "GraphicScaleSettingsWidget.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QSpinBox>
#include <QWidgetAction>

// The ECG view's scale editors: both instances edit the same two settings.
class tst_GraphicScaleSettings : public QObject
{
    Q_OBJECT
private slots:
    void editorsWriteTheSettingsAndFollowThem();
    void buttonMenuHoldsTheEditors();
};

namespace {

// The search is recursive, so nested spin boxes count too; callers rely on the order, index 0
// being horizontal and 1 vertical.
QList<QSpinBox *> spinBoxes(QWidget *widget)
{
    return widget->findChildren<QSpinBox *>();
}

} // namespace

void tst_GraphicScaleSettings::editorsWriteTheSettingsAndFollowThem()
{
    // Declared before the widgets that take its address, so it is destroyed after them.
    DravisoneSettings settings;
    GraphicScaleSettingsWidget row(&settings, QStringLiteral("VisualXOfflineMMPerSecond"),
                                   QStringLiteral("VisualYOfflineScaleuVPerMM"), QBoxLayout::LeftToRight);
    GraphicScaleSettingsWidget column(&settings, QStringLiteral("VisualXOfflineMMPerSecond"),
                                      QStringLiteral("VisualYOfflineScaleuVPerMM"), QBoxLayout::TopToBottom);
    const QList<QSpinBox *> inRow = spinBoxes(&row), inColumn = spinBoxes(&column);
    QCOMPARE(inRow.size(), 2);
    QCOMPARE(inColumn.size(), 2);
    // The horizontal editor comes first.
    QCOMPARE(inRow.at(0)->value(), settings.getVisualXOfflineMMPerSecond());
    QCOMPARE(inRow.at(1)->value(), settings.getVisualYOfflineScaleuVPerMM());

    inRow.at(0)->setValue(120);
    QCOMPARE(settings.getVisualXOfflineMMPerSecond(), 120);
    // The setting must change within setValue(), but the other editor may follow later:
    // QTRY_COMPARE runs the event loop while it waits.
    QTRY_COMPARE(inColumn.at(0)->value(), 120);
    inColumn.at(1)->setValue(70);
    QCOMPARE(settings.getVisualYOfflineScaleuVPerMM(), 70);
    QTRY_COMPARE(inRow.at(1)->value(), 70);
    // Out of range cannot be entered.
    inRow.at(0)->setValue(5000);
    // The spin box clamps 5000 to its maximum, so 1000 is stored.
    QCOMPARE(settings.getVisualXOfflineMMPerSecond(), 1000);
    // Bypasses the editors: given 0, the row must still show 1.
    settings.setVisualYOfflineScaleuVPerMM(0);
    QTRY_COMPARE(inRow.at(1)->value(), 1);
}

void tst_GraphicScaleSettings::buttonMenuHoldsTheEditors()
{
    DravisoneSettings settings;
    ECGGraphicSettingsButton button(&settings);
    QVERIFY(button.isFlat());
    QVERIFY(button.text().isEmpty());
    QCOMPARE(button.iconSize(), QSize(20, 20));
    QVERIFY(button.menu());
    // value(0) gives null for an empty menu, so the check below fails instead of the test
    // crashing.
    auto *action = qobject_cast<QWidgetAction *>(button.menu()->actions().value(0));
    QVERIFY(action);
    // findChild() looks only at descendants, so the editors must sit inside the action's widget,
    // not be that widget.
    auto *editors = action->defaultWidget()->findChild<GraphicScaleSettingsWidget *>();
    QVERIFY(editors);
    spinBoxes(editors).at(0)->setValue(30);
    QCOMPARE(settings.getVisualXOfflineMMPerSecond(), 30);
}

QTEST_MAIN(tst_GraphicScaleSettings)
#include "tst_GraphicScaleSettings.moc"
