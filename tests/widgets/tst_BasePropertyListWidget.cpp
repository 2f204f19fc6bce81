/*
 * Checks how BasePropertyListWidget turns property descriptions into editor rows, using the
 * properties of a PropertySettingsFixture. The tests follow a description from the choice of its
 * view, through its row in the grid, to operations on finished rows such as hiding, disabling and
 * focusing. Visibility conditions take a second path: they look properties up in groups, which
 * must be built first. A small subclass reaches the protected operations, and a scoped override
 * lets one property stand for several types.
 */
#include <QtTest>

#include "AbstractMetaDescription.h"
#include "BasePropertyListWidget.h"
#include "BasePropertyView.h"
#include "DualDoubleSpinBox.h"
#include "PropertyGroups.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Opens the editors' protected operations to the tests.
class ListWidget : public BasePropertyListWidget
{
public:
    using BasePropertyListWidget::BasePropertyListWidget;
    using BasePropertyListWidget::addPropertyToLayout;
    using BasePropertyListWidget::checkVisibility;
    using BasePropertyListWidget::getPropertyView;
    using BasePropertyListWidget::grid;

    void group(AbstractMetaDescriptor *descriptor)
    {
        // Replaces the groups the widget holds; deleting a null pointer does nothing, so the first
        // call needs no check.
        delete groups;
        groups = new PropertyGroups(groupPropertiesByCategory(descriptor));
    }
};

// Changes a description's type text for one case and puts it back.
struct TypeOverride
{
    // Not owned. The description must outlive this object, because the destructor writes to it.
    AbstractMetaDescription *description;
    QString typeName;
    QString specialType;
    bool hasSpecialType;

    TypeOverride(AbstractMetaDescription *d, const QString &type, const QString &special)
        : description(d), typeName(d->typeName), specialType(d->specialType), hasSpecialType(d->hasSpecialType)
    {
        // Null and empty differ here: a null text leaves the description as it is, while an empty
        // one is written to it.
        if (!type.isNull())
            d->typeName = type;
        if (!special.isNull()) {
            d->specialType = special;
            // The flag follows the text, so an empty special type also switches it off.
            d->hasSpecialType = !special.isEmpty();
        }
    }
    // Runs on every way out of the test function, including the early return of a failed QVERIFY,
    // so a changed type does not reach the next data row.
    ~TypeOverride()
    {
        description->typeName = typeName;
        description->specialType = specialType;
        description->hasSpecialType = hasSpecialType;
    }
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once for each row of its _data partner.
// Every test builds its own fixture and list.
class tst_BasePropertyListWidget : public QObject
{
    Q_OBJECT
private slots:
    void factoryChoosesView_data();
    void factoryChoosesView();
    void visibilityCondition_data();
    void visibilityCondition();
    void visibilityNamesNoShownProperty();
    void rowsCarryHeaderTooltipAndState();
    void rowOperations();
    void groupsByCategoryAndPriority();
    void focusOnFirstEditorEachShow();
};

void tst_BasePropertyListWidget::factoryChoosesView_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("type");     // null: the property's own
    QTest::addColumn<QString>("special");  // null: the property's own
    QTest::addColumn<QString>("view");
    // Number of grid columns the editor asks for; the text, multiline and file or folder views
    // take 2, the others 1.
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("mode");         // pair editors only

    // A null string, which TypeOverride reads as "do not change".
    const QString own;
    QTest::newRow("bool") << "Enabled" << own << own << "BoolPropertyView" << 1 << -1;
    QTest::newRow("int") << "Count" << own << own << "IntPropertyView" << 1 << -1;
    QTest::newRow("uint") << "Count" << "uint" << own << "IntPropertyView" << 1 << -1;
    QTest::newRow("qint64") << "Count" << "qint64" << own << "IntPropertyView" << 1 << -1;
    QTest::newRow("double") << "Gain" << own << own << "DoublePropertyView" << 1 << -1;
    QTest::newRow("float") << "Gain" << "float" << own << "DoublePropertyView" << 1 << -1;
    QTest::newRow("range") << "Band" << own << own << "DualDoubleSpinBox" << 1 << 3;
    QTest::newRow("range lower case") << "Band" << own << "range" << "DualDoubleSpinBox" << 1 << 3;
    QTest::newRow("QPoint") << "Origin" << own << own << "DualDoubleSpinBox" << 1 << 1;
    QTest::newRow("QPointF") << "Offset" << own << own << "DualDoubleSpinBox" << 1 << 2;
    // Unlike the two point types, a size gets no pair editor but a plain text view.
    QTest::newRow("QSize takes text") << "Area" << own << own << "StringPropertyView" << 2 << -1;
    QTest::newRow("enum") << "Animal" << own << own << "EnumPropertyView" << 1 << -1;
    QTest::newRow("string") << "Name" << own << own << "StringPropertyView" << 2 << -1;
    QTest::newRow("stretch falls through") << "Comment" << own << own << "StringPropertyView" << 2 << -1;
    QTest::newRow("multiline") << "Notes" << own << own << "MultilinePropertyView" << 2 << -1;
    // The word may stand anywhere in the special type and in any case, so text around it does not
    // matter.
    QTest::newRow("multiline within") << "Notes" << own << "BigMULTILINEtext" << "MultilinePropertyView" << 2 << -1;
    QTest::newRow("QDate") << "Birth" << own << own << "DatePropertyView" << 1 << -1;
    QTest::newRow("QDateTime") << "Stamp" << own << own << "DatePropertyView" << 1 << -1;
    QTest::newRow("slider") << "Volume" << own << own << "SliderPropertyView" << 1 << -1;
    QTest::newRow("slider lower case") << "Volume" << own << "slider" << "SliderPropertyView" << 1 << -1;
    // The slider word must match as a whole, though in any case: "slider" gives a slider,
    // "Slider2" falls back to the view for the int type.
    QTest::newRow("slider with more text") << "Volume" << own << "Slider2" << "IntPropertyView" << 1 << -1;
    QTest::newRow("pick file") << "Recording" << own << own << "SpecialPropertyView" << 2 << -1;
    // For files and folders the special type may go on after the keyword, here with a file
    // pattern, and still selects the same view.
    QTest::newRow("pickfile lower case") << "Recording" << own << "pickfile:*.bdf" << "SpecialPropertyView" << 2 << -1;
    QTest::newRow("pick folder") << "Folder" << own << own << "SpecialPropertyView" << 2 << -1;
    QTest::newRow("pick folder and more") << "Folder" << own << "PickFolderX" << "SpecialPropertyView" << 2 << -1;
    QTest::newRow("colour") << "Tint" << own << own << "ColorPropertyView" << 1 << -1;
    QTest::newRow("colour with alpha") << "Glass" << own << own << "ColorPropertyView" << 1 << -1;
    QTest::newRow("string choice") << "Language" << own << own << "EnumStringListPropertyView" << 1 << -1;
    // The special type alone does not decide: on an int property "StringList" is passed over and
    // the number editor is used.
    QTest::newRow("int string list is no choice") << "Count" << own << "StringList" << "IntPropertyView" << 1 << -1;
    QTest::newRow("enum string list") << "Channel" << own << own << "EnumStringListPropertyView" << 1 << -1;
    QTest::newRow("string list") << "Items" << own << own << "StringListPropertyView" << 1 << -1;
}

void tst_BasePropertyListWidget::factoryChoosesView()
{
    QFETCH(QString, property);
    QFETCH(QString, type);
    QFETCH(QString, special);
    QFETCH(QString, view);
    QFETCH(int, span);
    QFETCH(int, mode);

    PropertySettingsFixture settings;
    AbstractMetaDescription *description = kavtest::describe(settings, property);
    // Stops here if the name is unknown, since the override below dereferences the description.
    QVERIFY(description);
    // Declared after the fixture, so it is destroyed before it and restores the texts while the
    // description still exists.
    TypeOverride override(description, type, special);

    ListWidget list;
    // A value no row expects, so the comparison passes only if getPropertyView really sets the
    // span.
    int columnSpan = -7;
    BasePropertyView *made = list.getPropertyView(description, columnSpan);
    QVERIFY(made);
    // The name comes from the meta-object, so a view class without Q_OBJECT would report the name
    // of its base class here.
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), view);
    // The list is the parent and therefore deletes the view; the test must not.
    QCOMPARE(made->parentWidget(), &list);
    QCOMPARE(columnSpan, span);
    // Rows with mode -1 are not pair editors, so the cast is made only for those that name a mode.
    if (mode >= 0) {
        auto *pair = qobject_cast<DualDoubleSpinBox *>(made);
        QVERIFY(pair);
        QCOMPARE(int(pair->getMode()), mode);
    }
}

void tst_BasePropertyListWidget::visibilityCondition_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("holds");

    // An enum value is compared by its key name, not by its number.
    QTest::newRow("enum key") << "Animal" << QVariant::fromValue(PropertySettingsFixture::Rodent) << "Rodent" << true;
    QTest::newRow("enum other key") << "Animal" << QVariant::fromValue(PropertySettingsFixture::Human) << "Rodent" << false;
    // Each term can be negated by itself: "Sine" is neither Random nor ECG, so both terms hold.
    // With "ECG" the second one fails, and so does the whole.
    QTest::newRow("neither, is") << "Name" << QVariant("Sine") << "!Random&&!ECG" << true;
    QTest::newRow("neither, is one") << "Name" << QVariant("ECG") << "!Random&&!ECG" << false;
    QTest::newRow("bool on") << "Enabled" << QVariant(true) << "true" << true;
    QTest::newRow("bool off") << "Enabled" << QVariant(false) << "true" << false;
    // Two single quotes stand for the empty text, so the negated form means "has any text".
    QTest::newRow("text not empty") << "Name" << QVariant("x") << "!''" << true;
    QTest::newRow("text empty") << "Name" << QVariant("") << "!''" << false;
    QTest::newRow("empty term") << "Name" << QVariant("") << "''" << true;
    // One bar makes the whole condition an "or", with no precedence between the operators. Read as
    // a or (b and c), the value "b" would fail; here it is enough that one of the three matches.
    QTest::newRow("or over all three") << "Name" << QVariant("b") << "a|b&&c" << true;
    // A bar in first position does not switch to "or": "a" matches the first term but not the
    // second, so the condition fails.
    QTest::newRow("leading bar is and") << "Name" << QVariant("a") << "|a&&b" << false;
    // Blanks belong to the terms, which are "ECG " and " Sine" here; neither equals "ECG".
    QTest::newRow("terms keep blanks") << "Name" << QVariant("ECG") << "ECG | Sine" << false;
    QTest::newRow("case sensitive") << "Name" << QVariant("ecg") << "ECG" << false;
    // Only operators and no terms leaves nothing to fail, so the entry is shown, as with an empty
    // condition.
    QTest::newRow("no terms") << "Name" << QVariant("x") << "|&&" << true;
    QTest::newRow("empty condition") << "Name" << QVariant("x") << "" << true;
}

void tst_BasePropertyListWidget::visibilityCondition()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, condition);
    QFETCH(bool, holds);

    PropertySettingsFixture settings;
    // Checked, because a rejected value would leave the condition to be tested against whatever
    // the fixture held before.
    QVERIFY(settings.setValue(property, value));
    ListWidget list;
    // Needed before checkVisibility: without groups any condition counts as met, and the rows
    // expecting false would fail.
    list.group(settings.metaDescriptor());
    QCOMPARE(list.checkVisibility(property, condition), holds);
}

void tst_BasePropertyListWidget::visibilityNamesNoShownProperty()
{
    PropertySettingsFixture settings;
    ListWidget list;
    // Without groups and for names the object does not show, the entry holds.
    QVERIFY(list.checkVisibility("Name", "never"));
    // From here on names are looked up in the groups, so a condition can fail for a name that is
    // found there.
    list.group(settings.metaDescriptor());
    QVERIFY(list.checkVisibility("Missing", "never"));
    QVERIFY(list.checkVisibility("name", "never"));  // names are exact
    // The counterpart to the checks above: the same condition fails once the name is found, so
    // those passed because of the lookup and not because of the condition.
    QVERIFY(!list.checkVisibility("Name", "never"));
}

void tst_BasePropertyListWidget::rowsCarryHeaderTooltipAndState()
{
    PropertySettingsFixture settings;
    ListWidget list;
    AbstractMetaDescription *name = kavtest::describe(settings, "Name");
    AbstractMetaDescription *locked = kavtest::describe(settings, "Locked");
    // Inserted before the row is made; the header and the editor must both show this text as their
    // tooltip.
    name->extras.insert("Description", "Who is recorded");

    // A missing description or grid is answered with -1 and adds no row, which is why entry 0 is
    // still empty afterwards.
    QCOMPARE(list.addPropertyToLayout(nullptr, list.grid), -1);
    QCOMPARE(list.addPropertyToLayout(name, nullptr), -1);
    QCOMPARE(list.getWidgetInfo(0).header, nullptr);

    const int first = list.addPropertyToLayout(name, list.grid);
    const int second = list.addPropertyToLayout(locked, list.grid);
    // The return value is the grid row. It is compared with the previous one and not with a fixed
    // number, so the test does not depend on where the first row lies.
    QCOMPARE(second, first + 1);

    // Lookup ignores case but the entry keeps the property's own spelling. checkVisibility, in
    // contrast, takes names exactly.
    const auto info = list.getWidgetInfo("NAME");
    QCOMPARE(info.name, QString("Name"));
    QCOMPARE(info.row, first);
    auto *header = qobject_cast<QLabel *>(info.header);
    QVERIFY(header);
    QCOMPARE(header->objectName(), QString("propertyHeaderLabel"));
    QCOMPARE(header->text(), name->displayName);
    QCOMPARE(header->toolTip(), QString("Who is recorded"));
    QCOMPARE(info.editor->toolTip(), QString("Who is recorded"));
    QCOMPARE(info.editor->contentsMargins(), QMargins(0, 0, 5, 0));
    QCOMPARE(list.grid->itemAtPosition(first, 1)->widget(), info.editor);
    int r, c, rs, cs;
    // itemAtPosition finds an item from any cell it covers and so says nothing about its width;
    // the column span has to be asked for separately.
    list.grid->getItemPosition(list.grid->indexOf(info.editor), &r, &c, &rs, &cs);
    QCOMPARE(cs, 2);
    QCOMPARE(list.grid->itemAtPosition(first, 1)->alignment(), Qt::AlignLeft);

    // The number passed to getWidgetInfo counts entries in the order they were added, starting at
    // 0, and is not the grid row.
    QWidget *lockedView = list.getWidgetInfo(1).editor;
    QVERIFY(!lockedView->isEnabled());
    // Applies to all rows alike, so an editor that started out disabled becomes enabled as well.
    list.setEditorsEnabled(true);
    QVERIFY(lockedView->isEnabled());
    QCOMPARE(list.getWidgetInfo(5).editor, nullptr);
    // An unknown name gives row 0, which is also a valid grid row number. The row alone therefore
    // does not tell whether an entry was found.
    QCOMPARE(list.getWidgetInfo("Nobody").row, 0);
}

void tst_BasePropertyListWidget::rowOperations()
{
    PropertySettingsFixture settings;
    ListWidget list;
    for (const char *name : {"Name", "Count", "Enabled"})
        list.addPropertyToLayout(kavtest::describe(settings, name), list.grid);
    list.show();
    // isVisible is true only when all parents are shown too. Without a shown list the checks for
    // hidden widgets would pass whatever hideItems does.
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Names are matched without regard to case, and header and editor are hidden together.
    list.hideItems({"count"});
    QVERIFY(!list.getWidgetInfo("Count").editor->isVisible());
    QVERIFY(!list.getWidgetInfo("Count").header->isVisible());
    QVERIFY(list.getWidgetInfo("Name").editor->isVisible());
    list.showItems({"COUNT"}, true);
    QVERIFY(list.getWidgetInfo("Count").header->isVisible());

    list.showHeaders(false);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!list.getWidgetInfo(i).header->isVisible());

    list.showDefaultButtons(false);
    for (int i = 0; i < 3; ++i) {
        auto *view = qobject_cast<BasePropertyView *>(list.getWidgetInfo(i).editor);
        // A view may have no default button at all, which counts as hidden.
        QVERIFY(view->getDefaultButton() == nullptr || !view->getDefaultButton()->isVisible());
    }

    list.setEditorsEnabled(false);
    QVERIFY(!list.getWidgetInfo(2).editor->isEnabled());
}

void tst_BasePropertyListWidget::groupsByCategoryAndPriority()
{
    PropertySettingsFixture settings;
    // The descriptions are changed before grouping, because groupPropertiesByCategory reads them
    // when it is called.
    kavtest::describe(settings, "Name")->category = "2.Second";
    kavtest::describe(settings, "Count")->category = "1.First";
    kavtest::describe(settings, "Gain")->category = "1.First";
    kavtest::describe(settings, "Enabled")->category = "1.First";
    kavtest::describe(settings, "Gain")->priority = 1;
    kavtest::describe(settings, "Items")->visible = false;

    const PropertyGroups groups = groupPropertiesByCategory(settings.metaDescriptor());
    QCOMPARE(groups.categoryNames.size(), 3);
    QCOMPARE(groups.categoryNames.at(0), QString("1.First"));
    QCOMPARE(groups.categoryNames.at(1), QString("2.Second"));
    // The remaining properties without a category share a null name. It comes last, although plain
    // string order would put it first.
    QVERIFY(groups.categoryNames.at(2).isNull());

    const auto first = groups.categories.value("1.First");
    QCOMPARE(first.size(), 3);
    QCOMPARE(first.at(0)->name, QString("Gain"));  // priority before name
    // Count and Enabled have no priority set here, so their displayed names decide the order
    // between them.
    QVERIFY(QString::compare(first.at(1)->displayName, first.at(2)->displayName) < 0);
    // An invisible property is left out of the name lookup too, so a condition naming it would
    // count as met.
    QVERIFY(!groups.byName.contains("Items"));
    QVERIFY(groups.byName.contains("Name"));
}

void tst_BasePropertyListWidget::focusOnFirstEditorEachShow()
{
    PropertySettingsFixture settings;
    QWidget window;
    // The list sits inside a window so that it can be hidden and shown while the window stays
    // active. The window owns it, so it is not deleted here.
    auto *list = new ListWidget(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    for (const char *name : {"Count", "Gain"})
        list->addPropertyToLayout(kavtest::describe(settings, name), list->grid);
    auto *firstView = qobject_cast<BasePropertyView *>(list->getWidgetInfo(0).editor);
    auto *secondView = qobject_cast<BasePropertyView *>(list->getWidgetInfo(1).editor);

    window.show();
    QApplication::setActiveWindow(&window);
    // The application has no focus widget until one of its windows is active, so the focus checks
    // have to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Retried, because focus may arrive only after further events have been handled.
    QTRY_COMPARE(QApplication::focusWidget(), firstView->getEditor());
    QCOMPARE(firstView->getEditor()->nextInFocusChain() != nullptr, true);

    list->setFocusAt("Gain");
    // Lets pending events run before the focus is checked, as setFocusAt need not take effect
    // within the call.
    kavtest::settle();
    QCOMPARE(QApplication::focusWidget(), secondView->getEditor());

    list->hide();
    list->show();
    // Showing the list again returns the focus to the first editor, even though the second had it
    // before hiding.
    QCOMPARE(QApplication::focusWidget(), firstView->getEditor());

    // With automatic focus off, showing the list must no longer pull the focus to the first
    // editor; the second keeps it through hide and show.
    list->setAutoFocus(false);
    list->setFocusAt(1);
    kavtest::settle();
    list->hide();
    list->show();
    QCOMPARE(QApplication::focusWidget(), secondView->getEditor());
}

QTEST_MAIN(tst_BasePropertyListWidget)
#include "tst_BasePropertyListWidget.moc"
