/*
 * Tests a widget that shows a settings object as tabs, one per property category. A test puts a
 * PropertyTabWidget over a settings fixture and inspects the QTabWidget inside it through two
 * helpers, one for the grid on a tab and one for the titles in their present order. Titles come
 * from the translator that initTestCase sets up, so it has to run first. Tabs are looked up by
 * title but moved by raw category text, and both kinds of lookup are checked. Changing the
 * fixture's signal switches row conditions and, through them, the visibility of tabs.
 */
#include <QtTest>

#include "ConditionalSettingsFixture.h"
#include "FakeTranslator.h"
#include "PropertyListControl.h"
#include "PropertySettingsFixture.h"
#include "PropertyTabWidget.h"
#include "PropertyTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

namespace {

using Wave = ConditionalSettingsFixture::Wave;

// Gives null for an index out of range or a page that is not a PropertyListControl, so a caller
// that dereferences the result relies on a category tab being there.
PropertyListControl *controlAt(PropertyTabWidget &tabs, int index)
{
    return qobject_cast<PropertyListControl *>(tabs.getTabWidget()->widget(index));
}

// Walks the QTabWidget itself rather than tabCount(), so hidden tabs and tabs added by hand would
// be listed too.
QStringList tabTexts(PropertyTabWidget &tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.getTabWidget()->count(); ++i)
        texts << tabs.getTabWidget()->tabText(i);
    return texts;
}

} // namespace

class tst_PropertyTabWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneTabPerCategoryInKeyOrder();
    void tabHidesWithItsRows();
    void movedTabKeepsItsRule();
    void titlesAndCategoriesFindTabs();
    void widgetsGoIntoTheTabsGrid();
    void editorsAndPaddingReachEveryGrid();
    void nullSettingsGiveEmptyWidget();
    void destroyedTabsAreNotReached();

private:
    // Held by the test object so that the translations outlast initTestCase and serve the tests
    // that follow.
    std::unique_ptr<FakeTranslator> translator;
};

void tst_PropertyTabWidget::initTestCase()
{
    // Keys are pairs of context and source text. The number that orders a category is part of the
    // source text and absent from the title; "Other" stands for the group without a category,
    // whose tab therefore reads "More".
    translator = std::make_unique<FakeTranslator>(QHash<QPair<QString, QString>, QString>{
        {{"Generic", "1.Common"}, "Common"},
        {{"Generic", "2.DataProcessing"}, "Processing"},
        {{"Generic", "3.UI"}, "Look"},
        {{"Generic", "Other"}, "More"}});
}

void tst_PropertyTabWidget::oneTabPerCategoryInKeyOrder()
{
    ConditionalSettingsFixture settings;
    PropertyTabWidget tabs(&settings);
    QCOMPARE(tabs.tabCount(), 4);
    QCOMPARE(tabTexts(tabs), QStringList({"Common", "Processing", "Look", "More"}));
    QTabBar *bar = tabs.getTabWidget()->tabBar();
    // The raw category stays in the tab data after the title is translated. For the uncategorised
    // group it is empty, yet that tab comes last.
    QCOMPARE(bar->tabData(0).toString(), QString("1.Common"));
    QCOMPARE(bar->tabData(3).toString(), QString());

    // Each tab is that category's grid with its conditions on.
    PropertyListControl *common = controlAt(tabs, 0);
    QVERIFY(common);
    QCOMPARE(common->contentsMargins(), QMargins(8, 8, 8, 8));
    // Three outcomes for a row: an editor in view, no editor at all, and an editor that exists but
    // starts hidden by its condition.
    QVERIFY(common->getWidgetInfo("Signal").editor);
    QVERIFY(!common->getWidgetInfo("AdvancedSettings").editor);
    QVERIFY(common->getWidgetInfo("HeartRate").editor->isHidden());

    // A tab added by hand raises the QTabWidget's count to 5, while tabCount() keeps to the 4
    // category tabs.
    tabs.addTab("Extra", new QLabel("extra"));
    QCOMPARE(tabs.getTabWidget()->count(), 5);
    QCOMPARE(tabs.tabCount(), 4);

    PropertySettingsFixture uncategorised;
    PropertyTabWidget single(&uncategorised);
    QCOMPARE(tabTexts(single), QStringList({"More"}));
}

void tst_PropertyTabWidget::tabHidesWithItsRows()
{
    ConditionalSettingsFixture settings;
    PropertyTabWidget tabs(&settings);
    QTabWidget *widget = tabs.getTabWidget();
    // Every row of "3.UI" wants the ECG signal.
    QVERIFY(!widget->isTabVisible(2));
    QVERIFY(widget->isTabVisible(0));
    settings.setSignal(Wave::ECG);
    QVERIFY(widget->isTabVisible(2));
    QVERIFY(!controlAt(tabs, 2)->getWidgetInfo("Marker").editor->isHidden());
    settings.setSignal(Wave::Sine);
    QVERIFY(!widget->isTabVisible(2));
    for (int i : {0, 1, 3})
        QVERIFY(widget->isTabVisible(i));
}

// The visibility of a tab follows the tab wherever it is moved, and the
// tab now at its old position is left alone.
void tst_PropertyTabWidget::movedTabKeepsItsRule()
{
    ConditionalSettingsFixture settings;
    PropertyTabWidget tabs(&settings);
    QTabWidget *widget = tabs.getTabWidget();

    // The category is matched without regard to case: "3.ui" finds "3.UI" at index 2 and takes it
    // to 0.
    tabs.moveTab("3.ui", 0, true);
    QCOMPARE(tabTexts(tabs), QStringList({"Look", "Common", "Processing", "More"}));
    // The moved tab is hidden at this point, and what ends up current is index 2, Processing.
    QCOMPARE(widget->currentIndex(), 2);
    QVERIFY(!widget->isTabVisible(0));

    settings.setSignal(Wave::ECG);
    QVERIFY(widget->isTabVisible(0));
    settings.setSignal(Wave::Random);
    QVERIFY(!widget->isTabVisible(0));
    // Index 2 is where the moved tab stood before; a rule tied to the position would have hidden
    // Processing here.
    QVERIFY(widget->isTabVisible(2));
    QCOMPARE(widget->widget(0), controlAt(tabs, 0));
    QVERIFY(controlAt(tabs, 0)->getWidgetInfo("Highlight").editor);
}

void tst_PropertyTabWidget::titlesAndCategoriesFindTabs()
{
    ConditionalSettingsFixture settings;
    PropertyTabWidget tabs(&settings);
    // Titles match without regard to case, and a raw category is not accepted as a title.
    QCOMPARE(tabs.tabIndex("processing"), 1);
    QCOMPARE(tabs.tabIndex("2.DataProcessing"), -1);
    QCOMPARE(tabs.tabIndex("Nowhere"), -1);

    const QStringList order = tabTexts(tabs);
    tabs.moveTab("Processing", 0, true);  // a title, not a category
    tabs.moveTab("9.Missing", 0, true);
    QCOMPARE(tabTexts(tabs), order);
    QCOMPARE(tabs.getTabWidget()->currentIndex(), 0);

    // Already in place: nothing moves, the same tab becomes current.
    tabs.moveTab("2.dataprocessing", 1, true);
    QCOMPARE(tabTexts(tabs), order);
    QCOMPARE(tabs.getTabWidget()->currentIndex(), 1);
    tabs.moveTab("", 0, false);  // the uncategorised group's raw text
    QCOMPARE(tabTexts(tabs).first(), QString("More"));
    // Processing was current at 1; putting "More" in front shifts it to 2, and it stays current
    // because the last argument was false.
    QCOMPARE(tabs.getTabWidget()->currentIndex(), 2);
}

void tst_PropertyTabWidget::widgetsGoIntoTheTabsGrid()
{
    ConditionalSettingsFixture settings;
    PropertyTabWidget tabs(&settings);
    PropertyListControl *processing = controlAt(tabs, 1);
    // Taken before the insert: row -1 puts the widget into rows - 1, the last row the grid already
    // counted.
    const int rows = processing->getLayout()->rowCount();

    auto *extra = new QLabel("below");
    tabs.addWidgetToLayout(tabs.tabIndex("Processing"), extra, -1, 0, 1, 2);
    QCOMPARE(processing->getLayout()->itemAtPosition(rows - 1, 0)->widget(), extra);
    int r, c, rowSpan, columnSpan;
    processing->getLayout()->getItemPosition(processing->getLayout()->indexOf(extra), &r, &c, &rowSpan,
                                             &columnSpan);
    QCOMPARE(columnSpan, 2);

    QLabel stray("stray");
    // With four tabs the valid indexes are 0 to 3, so 4 is the first one past the end. A refused
    // widget must stay without a parent.
    for (int bad : {-1, 4, 5}) {
        tabs.addWidgetToLayout(bad, &stray, -1, 0);
        QCOMPARE(stray.parentWidget(), nullptr);
    }
    tabs.addWidgetToLayout(0, nullptr, -1, 0);

    // After a move the position found by title still reaches that tab.
    tabs.moveTab("2.DataProcessing", 3, false);
    auto *moved = new QLabel("moved");
    tabs.addWidgetToLayout(tabs.tabIndex("Processing"), moved, 0, 0);
    QCOMPARE(moved->parentWidget(), extra->parentWidget());
}

void tst_PropertyTabWidget::editorsAndPaddingReachEveryGrid()
{
    ConditionalSettingsFixture settings;
    PropertyTabWidget tabs(&settings);
    tabs.setEditorsEnabled(false);
    tabs.setPadding(8);
    for (int i = 0; i < tabs.tabCount(); ++i) {
        PropertyListControl *control = controlAt(tabs, i);
        QCOMPARE(control->getLayout()->contentsMargins(), QMargins(8, 8, 8, 8));
        // Asking for a row past the end yields an info without an editor, which is what ends this
        // loop.
        for (int row = 0; control->getWidgetInfo(row).editor; ++row)
            QVERIFY(!control->getWidgetInfo(row).editor->isEnabled());
    }
    tabs.setEditorsEnabled(true);
    QVERIFY(controlAt(tabs, 0)->getWidgetInfo("Signal").editor->isEnabled());
}

// Without settings there is no QTabWidget at all, so the calls below must return quietly and leave
// the stray label unparented.
void tst_PropertyTabWidget::nullSettingsGiveEmptyWidget()
{
    PropertyTabWidget tabs(nullptr);
    QCOMPARE(tabs.getTabWidget(), nullptr);
    QCOMPARE(tabs.tabCount(), 0);
    QCOMPARE(tabs.tabIndex("Common"), -1);
    tabs.moveTab("1.Common", 0, true);
    QLabel stray("stray");
    tabs.addWidgetToLayout(0, &stray, -1, 0);
    tabs.setPadding(4);
    tabs.setEditorsEnabled(false);
    QCOMPARE(stray.parentWidget(), nullptr);
}

// The settings outlive the first widget, so a rule still bound to its tabs would be run by the
// signal changes after the reset. The survivor shows that the same settings still serve a new
// widget.
void tst_PropertyTabWidget::destroyedTabsAreNotReached()
{
    ConditionalSettingsFixture settings;
    auto tabs = std::make_unique<PropertyTabWidget>(&settings);
    tabs.reset();
    settings.setSignal(Wave::ECG);
    settings.setSignal(Wave::Random);
    kavtest::settle();
    PropertyTabWidget survivor(&settings);
    settings.setSignal(Wave::ECG);
    QVERIFY(survivor.getTabWidget()->isTabVisible(2));
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QTEST_MAIN(tst_PropertyTabWidget)
#include "tst_PropertyTabWidget.moc"
