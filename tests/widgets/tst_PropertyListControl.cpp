/*
 * Builds property grids from settings whose rows depend on one another and checks which rows and
 * labels exist, where they sit and when they hide. The helpers read the grid through its layout
 * and getWidgetInfo, so most checks need neither a visible window nor an event loop. The tests
 * cover the grid in its different modes: all categories, embedded, one category, one property, or
 * a single description. Changing a setting makes the grid evaluate its conditions where the mode
 * allows it, and the results show in the hidden state of the cells, the descriptions and the count
 * of visible properties. Later tests replace parts of a grid, edit through it and destroy it
 * before its settings.
 */
#include <QtTest>

#include "AbstractMetaDescription.h"
#include "BasePropertyView.h"
#include "ConditionalSettingsFixture.h"
#include "PropertyListControl.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using Wave = ConditionalSettingsFixture::Wave;

// The category labels of a grid, top to bottom, with their grid rows.
QList<QPair<int, QLabel *>> categoryLabels(PropertyListControl &control)
{
    // Filled by walking the rows downwards, so the list is in screen order and callers can rely on
    // positions such as labels.at(2).
    QList<QPair<int, QLabel *>> labels;
    QGridLayout *grid = control.getLayout();
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Null for an empty cell, as in the stretching row at the bottom. The item may also hold a
        // layout, whose widget() is null; qobject_cast passes null through.
        QLayoutItem *item = grid->itemAtPosition(row, 0);
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        // The object name is needed because a plain QLabel in column 0 need not be a category
        // label.
        if (label && label->objectName() == QLatin1String("propertyCategoryLabel"))
            labels.append({row, label});
    }
    return labels;
}

// Hidden labels are found too, since they stay in the layout. Null when no label has this text.
QLabel *categoryLabel(PropertyListControl &control, const QString &text)
{
    for (const auto &entry : categoryLabels(control)) {
        if (entry.second->text() == text)
            return entry.second;
    }
    return nullptr;
}

// Shown as far as the grid decides: neither cell of the row hidden.
bool rowShown(PropertyListControl &control, const QString &name)
{
    // Asks for isHidden and not isVisible: a child of a window that was never shown is not
    // visible, whatever the grid decided. The answer is also false for a name without a row and
    // for a row whose header was taken away.
    const auto info = control.getWidgetInfo(name);
    return info.editor && !info.editor->isHidden() && info.header && !info.header->isHidden();
}

QVariant savedValue(const QString &path, const QString &property)
{
    // A second settings object on the same file, so the value comes from disk and not from the
    // memory of the object under test. If loading fails, the invalid result makes the caller's
    // comparison fail.
    ConditionalSettingsFixture fresh(path);
    if (!fresh.reload())
        return QVariant();
    return fresh.getValue(property, QVariant());
}

} // namespace

// Each test makes its settings before its grid, so the grid is destroyed first unless a test
// resets it by hand. QtTest runs the slots in the order declared here and feeds each function from
// the one with the same name and "_data".
class tst_PropertyListControl : public QObject
{
    Q_OBJECT
private slots:
    void categoriesUnderLabelsInOrder();
    void oneCategoryHasNoLabel();
    void rowsFollowConditions_data();
    void rowsFollowConditions();
    void singleCategoryEvaluatesOnlyWhenManaged();
    void singleCategoryUnknownIsEmpty();
    void singleCategoryCountsRowsNamingNothingKnown();
    void singleProperty_data();
    void singleProperty();
    void descriptionRow();
    void addedWidgetsAndLayouts();
    void headerAndEditorWidths();
    void substituteHeaderAndEditor();
    void editingThroughGridWritesFile();
    void destroyedGridIsNotReached();
};

void tst_PropertyListControl::categoriesUnderLabelsInOrder()
{
    ConditionalSettingsFixture settings;
    PropertyListControl control(&settings);
    const auto labels = categoryLabels(control);
    QStringList texts;
    for (const auto &entry : labels)
        texts << entry.second->text();
    // Properties without a category come last, under "Other", and not in alphabetical order among
    // the rest.
    QCOMPARE(texts, QStringList({"1.Common", "2.DataProcessing", "3.UI", "Other"}));

    // Each label sits right above its own rows.
    const QHash<QString, QString> firstRowOf{{"1.Common", "Frequency"},
                                             {"2.DataProcessing", "AdvancedSettings"},
                                             {"Other", "Label"}};
    for (const auto &entry : labels) {
        QCOMPARE(entry.second->styleSheet(), QString("font-weight: bold"));
        QCOMPARE(entry.second->contentsMargins(), QMargins(0, 10, 0, 0));
        // The map has no entry for "3.UI"; its two rows are checked after the loop. For the others
        // the first row must follow the label directly: a label in row 4 would need its property
        // in row 5.
        if (firstRowOf.contains(entry.second->text()))
            QCOMPARE(control.getWidgetInfo(firstRowOf.value(entry.second->text())).row, entry.first + 1);
    }
    const int uiLabelRow = labels.at(2).first;
    QCOMPARE(control.getWidgetInfo("Highlight").row, uiLabelRow + 1);
    QCOMPARE(control.getWidgetInfo("Marker").row, uiLabelRow + 2);
    // The NotVisible property gets no row.
    QCOMPARE(control.getWidgetInfo("Hidden").editor, nullptr);
}

void tst_PropertyListControl::oneCategoryHasNoLabel()
{
    PropertySettingsFixture settings;
    // In embedded mode the rows come without a scroll area, which the last check confirms.
    PropertyListControl control(&settings, QString(), PropertyListControl::AllCategoriesEmbedded);
    QVERIFY(categoryLabels(control).isEmpty());
    QVERIFY(control.getWidgetInfo("Name").editor);
    QVERIFY(!control.findChild<QScrollArea *>());
}

void tst_PropertyListControl::rowsFollowConditions_data()
{
    QTest::addColumn<bool>("before");  // values set before the grid is made
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("fir");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<bool>("uiLabel");

    const QStringList ui{"Highlight", "Marker"};
    // Each case runs twice. With the values set first, the grid has to get its initial state
    // right; set afterwards, it has to react to the changes.
    for (bool before : {true, false}) {
        const char *when = before ? "made after: " : "switched: ";
        // Taken together the cases show Frequency for Sine and DoubleSine, HeartRate for ECG, and
        // FilterOrder with advanced on and FIR off.
        QTest::addRow("%srandom", when) << before << int(Wave::Random) << false << false
                                        << (QStringList{"Frequency", "HeartRate", "FilterOrder"} + ui) << false;
        QTest::addRow("%ssine, advanced", when) << before << int(Wave::Sine) << true << false
                                                << (QStringList{"HeartRate"} + ui) << false;
        // The one case in which the two UI rows show, and so the one in which their label does.
        QTest::addRow("%secg, advanced with FIR", when) << before << int(Wave::ECG) << true << true
                                                        << QStringList{"Frequency", "FilterOrder"} << true;
        QTest::addRow("%sdouble sine, FIR only", when) << before << int(Wave::DoubleSine) << false << true
                                                       << (QStringList{"HeartRate", "FilterOrder"} + ui) << false;
    }
}

// Rows hide and show with the properties their conditions name; a label
// goes with the last row of its category; entries naming a property that
// nobody has or that is not shown are met.
void tst_PropertyListControl::rowsFollowConditions()
{
    QFETCH(bool, before);
    QFETCH(int, signal);
    QFETCH(bool, advanced);
    QFETCH(bool, fir);
    QFETCH(QStringList, hidden);
    QFETCH(bool, uiLabel);

    ConditionalSettingsFixture settings;
    const auto apply = [&]() {
        settings.setSignal(Wave(signal));
        settings.setAdvancedSettings(advanced);
        settings.setUseFIRFilter(fir);
    };
    if (before)
        apply();
    PropertyListControl control(&settings);
    if (!before) {
        // From the opposite state, so every row has to move.
        settings.setSignal(Wave(signal) == Wave::ECG ? Wave::Sine : Wave::ECG);
        // The ECG case, for example, passes through Sine with both flags off before it ends at ECG
        // with both on.
        settings.setAdvancedSettings(!advanced);
        settings.setUseFIRFilter(!fir);
        apply();
    }

    // "Hidden" is left out because it has no row in this mode.
    const QStringList names{"Signal", "Frequency", "HeartRate", "AdvancedSettings", "UseFIRFilter",
                            "FilterOrder", "Highlight", "Marker", "Label", "Note"};
    for (const QString &name : names) {
        const bool expected = !hidden.contains(name);
        QVERIFY2(rowShown(control, name) == expected, qPrintable(name));
        // The description records the state as well, and it must agree with the widgets.
        QVERIFY2(kavtest::describe(settings, name)->currentlyShown == expected, qPrintable(name));
    }
    QLabel *label = categoryLabel(control, "3.UI");
    QVERIFY(label);
    // A label without visible rows is hidden but not deleted, so it can come back when a condition
    // is met again.
    QCOMPARE(!label->isHidden(), uiLabel);
    // Signal belongs to this category and is never hidden, so the label stays in each case.
    QVERIFY(!categoryLabel(control, "1.Common")->isHidden());
}

void tst_PropertyListControl::singleCategoryEvaluatesOnlyWhenManaged()
{
    ConditionalSettingsFixture settings;
    // The second argument names the category in this mode. Rows of other categories are not
    // created at all, as the check for AdvancedSettings shows.
    PropertyListControl control(&settings, "1.Common", PropertyListControl::SingleCategory);
    QSignalSpy counts(&control, &PropertyListControl::propertyVisibilityChanged);
    QSignalSpy managed(&control, &PropertyListControl::manageCategoryVisibilityChanged);
    QVERIFY(categoryLabels(control).isEmpty());
    QVERIFY(control.getWidgetInfo("AdvancedSettings").editor == nullptr);

    // Conditions off: every row shown, only the unconditional row counted.
    for (const char *name : {"Signal", "Frequency", "HeartRate"})
        QVERIFY2(rowShown(control, name), name);
    // Signal is the unconditional row here. Frequency and HeartRate are on screen, but are not
    // counted while their conditions are not evaluated.
    QCOMPARE(control.visibleProperties(), 1);
    settings.setSignal(Wave::Sine);
    // Sine would hide this row if conditions were on.
    QVERIFY(rowShown(control, "HeartRate"));
    QCOMPARE(counts.count(), 0);

    // Switching on evaluates at once, with no further change of a setting. Under Sine that leaves
    // Signal and Frequency, hence the count of 2.
    control.setManageCategoryVisibility(true);
    QCOMPARE(managed.count(), 1);
    QVERIFY(rowShown(control, "Frequency"));
    QVERIFY(!rowShown(control, "HeartRate"));
    QCOMPARE(control.visibleProperties(), 2);
    QVERIFY(!counts.isEmpty());
    QCOMPARE(counts.last().at(0).toInt(), 2);
    // Setting the same value again must not emit the signal a second time.
    control.setManageCategoryVisibility(true);
    QCOMPARE(managed.count(), 1);

    // Cleared so that the last entry below can only come from the change to Random, which leaves
    // Signal alone and a count of 1.
    counts.clear();
    settings.setSignal(Wave::Random);
    QCOMPARE(control.visibleProperties(), 1);
    QCOMPARE(counts.last().at(0).toInt(), 1);
    QVERIFY(!rowShown(control, "Frequency"));

    // Off again: later changes are not evaluated, hidden rows stay hidden.
    control.setManageCategoryVisibility(false);
    counts.clear();
    // ECG would bring HeartRate back if conditions were still evaluated, so its staying hidden
    // proves that they are not.
    settings.setSignal(Wave::ECG);
    QCOMPARE(counts.count(), 0);
    QVERIFY(!rowShown(control, "Frequency"));
    QVERIFY(!rowShown(control, "HeartRate"));
}

void tst_PropertyListControl::singleCategoryUnknownIsEmpty()
{
    ConditionalSettingsFixture settings;
    PropertyListControl control(&settings, "4.Nothing", PropertyListControl::SingleCategory);
    // An index past the last row gives an info with null pointers and not an error.
    QCOMPARE(control.getWidgetInfo(0).editor, nullptr);
    QCOMPARE(control.visibleProperties(), 0);
}

// Conditions naming no shown property hold: once conditions are on, such
// rows count as shown, so a tab made of them does not vanish.
void tst_PropertyListControl::singleCategoryCountsRowsNamingNothingKnown()
{
    ConditionalSettingsFixture settings;
    // Without a category name this mode takes the rows that the full grid puts under "Other".
    PropertyListControl control(&settings, QString(), PropertyListControl::SingleCategory);
    QSignalSpy counts(&control, &PropertyListControl::propertyVisibilityChanged);
    QCOMPARE(control.getWidgetInfo(0).name, QString("Label"));
    QCOMPARE(control.getWidgetInfo(1).name, QString("Note"));
    // Both rows carry conditions, so neither counts until conditions are switched on.
    QCOMPARE(control.visibleProperties(), 0);
    control.setManageCategoryVisibility(true);
    QCOMPARE(control.visibleProperties(), 2);
    QCOMPARE(counts.last().at(0).toInt(), 2);
    QVERIFY(rowShown(control, "Label"));
    QVERIFY(rowShown(control, "Note"));
}

void tst_PropertyListControl::singleProperty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("row");  // empty: no row

    // The lookup ignores case, but the row reports the name as the property declares it.
    QTest::newRow("name ignoring case") << "filterorder" << "FilterOrder";
    QTest::newRow("conditions not evaluated") << "HeartRate" << "HeartRate";
    // Unlike the full grid, which gives this property no row: asking for it by name overrides its
    // being marked as not visible.
    QTest::newRow("not visible still shown") << "Hidden" << "Hidden";
    QTest::newRow("unknown") << "Nobody" << "";
}

void tst_PropertyListControl::singleProperty()
{
    QFETCH(QString, name);
    QFETCH(QString, row);

    ConditionalSettingsFixture settings;
    PropertyListControl control(&settings, name, PropertyListControl::SingleProperty);
    QCOMPARE(control.getLayout()->spacing(), 0);
    QVERIFY(!control.findChild<QScrollArea *>());
    const auto info = control.getWidgetInfo(0);
    // For the unknown name this compares the null name of an empty info with "", which Qt treats
    // as equal. The pointers checked further down are null in that case, hence the early return.
    QCOMPARE(info.name, row);
    if (row.isEmpty())
        return;
    QVERIFY(info.header && info.editor);
    QVERIFY(rowShown(control, row));
    // Exactly one row was made.
    QVERIFY(control.getWidgetInfo(1).editor == nullptr);
}

void tst_PropertyListControl::descriptionRow()
{
    ConditionalSettingsFixture settings;
    // Built from a description and not from a settings object, so the grid has one row and
    // evaluates no conditions.
    PropertyListControl control(kavtest::describe(settings, "HeartRate"));
    const auto info = control.getWidgetInfo(0);
    QCOMPARE(info.name, QString("HeartRate"));
    QVERIFY(qobject_cast<BasePropertyView *>(info.editor));
    // No evaluation: the row stays while its condition fails.
    settings.setSignal(Wave::Sine);
    QVERIFY(rowShown(control, "HeartRate"));
    QCOMPARE(control.getLayout()->spacing(), 0);

    // The cast picks the constructor, because a bare nullptr would fit the settings pointer just
    // as well. A null description gives an empty grid.
    PropertyListControl empty(static_cast<AbstractMetaDescription *>(nullptr));
    QCOMPARE(empty.getWidgetInfo(0).editor, nullptr);
}

void tst_PropertyListControl::addedWidgetsAndLayouts()
{
    ConditionalSettingsFixture settings;
    PropertyListControl control(&settings);
    QGridLayout *grid = control.getLayout();
    // Taken before anything is added; the later checks count from it.
    const int rows = grid->rowCount();
    // The last row is the empty one that takes the spare height.
    QVERIFY(grid->rowStretch(rows - 1) > 0);
    QCOMPARE(grid->itemAtPosition(rows - 1, 0), nullptr);

    auto *intoLast = new QLabel("last existing");
    // Row -1 means the last existing row, so the widget lands in the stretching row and the row
    // count stays the same.
    control.addWidgetToLayout(intoLast, -1, 0, 1, 2);
    QCOMPARE(grid->itemAtPosition(rows - 1, 0)->widget(), intoLast);
    QCOMPARE(grid->rowCount(), rows);

    auto *opened = new QLabel("new row");
    // This call opens a new row instead: its index is the old row count. The layout added to the
    // last row further down opens another, which makes rows + 2.
    control.addWidgetToLastRow(opened, 1);
    QCOMPARE(grid->rowCount(), rows + 1);
    QCOMPARE(grid->itemAtPosition(rows, 1)->widget(), opened);

    auto *first = new QLabel("first");
    control.addWidgetToFirstRow(first, 0);
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), first);

    auto *box = new QHBoxLayout;
    control.addLayoutToLastRow(box, 0);
    QCOMPARE(grid->rowCount(), rows + 2);
    auto *placed = new QHBoxLayout;
    control.addLayoutToLayout(placed, 0, 3, 1, 1);
    QCOMPARE(grid->itemAtPosition(0, 3)->layout(), placed);
    auto *top = new QHBoxLayout;
    control.addLayoutToFirstRow(top, 4);
    QCOMPARE(grid->itemAtPosition(0, 4)->layout(), top);

    // The order is left, top, right, bottom, as in QMargins. A single value applies to the four
    // sides.
    control.setPadding(3, 4, 5, 6);
    QCOMPARE(grid->contentsMargins(), QMargins(3, 4, 5, 6));
    control.setPadding(0);
    QCOMPARE(grid->contentsMargins(), QMargins());
}

void tst_PropertyListControl::headerAndEditorWidths()
{
    ConditionalSettingsFixture settings;
    PropertyListControl control(&settings);
    int widest = 0;
    // Ends at the first index past the last row, where the header is null. It measures size hints,
    // which need no visible window.
    for (int i = 0; control.getWidgetInfo(i).header; ++i)
        widest = qMax(widest, control.getWidgetInfo(i).header->sizeHint().width());
    QVERIFY(control.getHeaderColumnWidth() >= widest);
    QVERIFY(widest > 0);

    control.setMaximumHeaderColumnWidth(40);
    QCOMPARE(control.getWidgetInfo("Signal").header->maximumWidth(), 40);
    // A negative width is not passed on to the headers; they get this large maximum in its place.
    control.setMaximumHeaderColumnWidth(-1);
    QCOMPARE(control.getWidgetInfo("Signal").header->maximumWidth(), 16777200);
    control.setMinimumEditorWidth(150);
    QCOMPARE(control.getWidgetInfo("Marker").editor->minimumWidth(), 150);

    // The result tells whether a header was found. The next line shows that the name is matched
    // without regard to case.
    QVERIFY(!control.showHeader("Nobody", false));
    QVERIFY(control.showHeader("signal", false));
    QVERIFY(control.getWidgetInfo("Signal").header->isHidden());

    PropertyListControl empty(static_cast<AbstractMetaDescription *>(nullptr));
    QCOMPARE(empty.getHeaderColumnWidth(), 0);
}

void tst_PropertyListControl::substituteHeaderAndEditor()
{
    ConditionalSettingsFixture settings;
    PropertyListControl control(&settings, "Frequency", PropertyListControl::SingleProperty);
    // A copy, which keeps the old widgets and the row number at hand after the grid has changed
    // its own record.
    const auto before = control.getWidgetInfo(0);
    QPointer<QWidget> oldHeader(before.header);

    auto *icon = new QLabel;
    icon->setFixedSize(24, 24);
    // With an unknown name nothing is taken over, so the same icon can be used for the next call.
    QVERIFY(!control.substituteHeader("Nobody", icon));
    QVERIFY(control.substituteHeader("FREQUENCY", icon));
    QCOMPARE(control.getWidgetInfo(0).header, icon);
    QCOMPARE(control.getLayout()->itemAtPosition(before.row, 0)->widget(), icon);
    // The old header is still alive here: it is hidden and detached first and deleted later, so
    // code that is still using it during the call does not lose it.
    QVERIFY(oldHeader);
    QVERIFY(oldHeader->isHidden());
    QCOMPARE(oldHeader->parentWidget(), nullptr);
    // Deferred deletions wait for an event loop, which is not running in this test, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!oldHeader);  // nobody owns it any more

    // A null header empties the cell. Afterwards showHeader reports false, even though the
    // property is known.
    QVERIFY(control.substituteHeader("Frequency", nullptr));
    QCOMPARE(control.getWidgetInfo(0).header, nullptr);
    QCOMPARE(control.getLayout()->itemAtPosition(before.row, 0), nullptr);
    QVERIFY(!control.showHeader("Frequency", true));

    // The row keeps its view when the editor is substituted. Only the control inside it is
    // exchanged, so the pointer from before the change stays valid.
    auto *view = qobject_cast<BasePropertyView *>(before.editor);
    QVERIFY(view->getEditor());
    auto *replacement = new QLabel("12 Hz");
    QVERIFY(!control.substituteEditor("Nobody", replacement));
    QVERIFY(control.substituteEditor("frequency", replacement));
    QCOMPARE(view->getEditor(), nullptr);
    // The replacement takes the first place in the view's editing layout, while getEditor reports
    // none.
    QCOMPARE(view->getEditingLayout()->itemAt(0)->widget(), replacement);
}

void tst_PropertyListControl::editingThroughGridWritesFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("Conditional.xml");
    // Held by pointers so that the end of the test can fix the order in which grid and settings
    // go.
    auto settings = std::make_unique<ConditionalSettingsFixture>(path, true);
    QVERIFY(settings->reload());
    auto control = std::make_unique<PropertyListControl>(settings.get());

    // The grid's editor cell holds the property view; the combo box is the editor inside it, hence
    // the two casts.
    auto *signal = qobject_cast<QComboBox *>(
        qobject_cast<BasePropertyView *>(control->getWidgetInfo("Signal").editor)->getEditor());
    QVERIFY(signal);
    QVERIFY(!rowShown(*control, "HeartRate"));
    QVERIFY(signal->findData(int(Wave::ECG)) >= 0);
    // Looked up by its data, so the test does not depend on the order of the entries.
    signal->setCurrentIndex(signal->findData(int(Wave::ECG)));
    kavtest::settle();
    QCOMPARE(settings->getSignal(), Wave::ECG);
    QCOMPARE(savedValue(path, "Signal").value<Wave>(), Wave::ECG);
    // The edit went from the combo box to the settings and back to the grid, where the condition
    // of HeartRate is now met.
    QVERIFY(rowShown(*control, "HeartRate"));

    auto *rate = qobject_cast<QDoubleSpinBox *>(
        qobject_cast<BasePropertyView *>(control->getWidgetInfo("HeartRate").editor)->getEditor());
    QVERIFY(rate);
    rate->setValue(72.0);
    kavtest::settle();
    QCOMPARE(savedValue(path, "HeartRate").toDouble(), 72.0);

    // The grid goes before the settings it refers to. Settling afterwards shows that queued work
    // does not need either of them.
    control.reset();
    settings.reset();
    kavtest::settle();
}

// Destroyed while its settings live on: later changes reach nothing of it.
void tst_PropertyListControl::destroyedGridIsNotReached()
{
    ConditionalSettingsFixture settings;
    for (auto mode : {PropertyListControl::AllCategories, PropertyListControl::SingleCategory}) {
        auto control = std::make_unique<PropertyListControl>(&settings, "1.Common", mode);
        // Needed for the single category mode, which evaluates no conditions until this is
        // switched on and would otherwise have nothing to react with.
        control->setManageCategoryVisibility(true);
        control.reset();
        // Two different values in a row, so at least one is a real change whatever the signal was
        // before.
        settings.setSignal(Wave::ECG);
        settings.setSignal(Wave::Sine);
        kavtest::settle();
    }
    // A grid made afterwards still reacts, so the settings went on reporting changes and were not
    // simply silent after the others were destroyed.
    PropertyListControl survivor(&settings);
    settings.setSignal(Wave::ECG);
    QVERIFY(rowShown(survivor, "HeartRate"));
}

// The moc file has to be included below, since the test class is declared in this source file.
QTEST_MAIN(tst_PropertyListControl)
#include "tst_PropertyListControl.moc"
