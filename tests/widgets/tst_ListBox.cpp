/*
 * Checks an observable collection of object pointers, the clickable and context-holding widgets,
 * and the list box that builds one clickable frame per item. Most tests fill a collection, act on
 * it or on a frame, then compare what signal spies recorded with the state left behind. In the
 * list box tests a change to the collection rebuilds the frames before the call returns, so frames
 * can be read straight after it, but replaced frames are deleted only once deferred deletes run.
 * Delegates have to be connected before items are added, and spies are created after the setup
 * whose signals they should not count.
 */
#include <QtTest>

#include "ClickableWidget.h"
#include "ContextableWidget.h"
#include "NListBox.h"
#include "ObservableCollection.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

using Objects = QList<QObject *>;

// Named objects that outlive the collection under test.
struct Items
{
    // Names follow the index, so item 0 is "a" and item 3 is "d"; tests can then compare short
    // strings instead of pointers.
    explicit Items(int n)
    {
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<QObject>());
            owned.back()->setObjectName(QString(QChar('a' + i)));
        }
    }
    // The pointer is borrowed and the index is not checked. Tests declare their Items before the
    // collection or box that uses them, so the objects are destroyed last.
    QObject *operator[](int i) const { return owned[static_cast<size_t>(i)].get(); }
    // Holding the objects through unique_ptr keeps their addresses stable when the vector grows.
    std::vector<std::unique_ptr<QObject>> owned;
};

// Item widgets are labels that show the item's name.
void labelItems(NListBox &box)
{
    // The lambda's return value goes back to whoever emits the signal, which is how the box
    // receives the widget. The label is created without a parent; the box places it inside a
    // frame, where labelOf finds it.
    QObject::connect(&box, &NListBox::itemCreateDelegate,
                     [](QObject *item) -> QWidget * { return new QLabel(item->objectName()); });
}

// Returns a null string for a missing frame or label, so a comparison with a name fails with a
// message instead of crashing the run.
QString labelOf(ClickableWidget *frame)
{
    auto *label = frame ? frame->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}

// The fixed point (2, 2) is what clickableMouse later expects to find in the position signal.
void press(QWidget *widget, Qt::MouseButton button)
{
    QTest::mousePress(widget, button, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(widget, button, Qt::NoModifier, QPoint(2, 2));
}

// Sends press, release, double-click, release. The first press counts as an ordinary click, so one
// call is expected to yield two clicks and two releases.
void doubleClick(QWidget *widget)
{
    press(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

// Collects the first argument of each recorded emission, in order. The signal needs at least one
// argument, because at(0) does not tolerate an empty list.
QList<int> ints(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(0).toInt();
    return values;
}

// Counts calls of the virtual hook, which a spy on the signal alone could not see.
class RecordingContextWidget : public ContextableWidget
{
public:
    int reactions = 0;
    QObject *seen = nullptr;

protected:
    void onContextChanged() override
    {
        ++reactions;
        // Reading the context inside the hook shows that the new value is already stored by the
        // time the hook runs.
        seen = getContext();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function once per
// row. The class has no fields, so tests share no state and can run in any order.
class tst_ListBox : public QObject
{
    Q_OBJECT
private slots:
    // --- ObservableCollection ---

    // Each row acts on the collection [a, b, c] and names the one
    // announcement expected (new items, old items) and the items after it.
    void collectionSignals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("newItems");
        QTest::addColumn<QStringList>("oldItems");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("add") << "add d" << QStringList{"d"} << QStringList{} << QStringList{"a", "b", "c", "d"};
        // Two items added as a list make one announcement, not two.
        QTest::newRow("add list") << "add list d e" << QStringList{"d", "e"} << QStringList{}
                                  << QStringList{"a", "b", "c", "d", "e"};
        // Adding an empty list is still announced, with both lists empty and the count unchanged
        // at 3.
        QTest::newRow("add empty list") << "add list" << QStringList{} << QStringList{}
                                        << QStringList{"a", "b", "c"};
        QTest::newRow("insert at 1") << "insert d 1" << QStringList{"d"} << QStringList{}
                                     << QStringList{"a", "d", "b", "c"};
        // Index 9 is clamped to the end, so d lands after c.
        QTest::newRow("insert past the end") << "insert d 9" << QStringList{"d"} << QStringList{}
                                             << QStringList{"a", "b", "c", "d"};
        // A negative index is clamped to 0, so d lands in front of a.
        QTest::newRow("insert before the start") << "insert d -4" << QStringList{"d"} << QStringList{}
                                                 << QStringList{"d", "a", "b", "c"};
        QTest::newRow("remove at 1") << "removeAt 1" << QStringList{} << QStringList{"b"}
                                     << QStringList{"a", "c"};
        QTest::newRow("remove c") << "remove c" << QStringList{} << QStringList{"c"} << QStringList{"a", "b"};
        // Clearing does not report the removed items: both lists are empty, and a listener has to
        // look at the collection itself.
        QTest::newRow("clear") << "clear" << QStringList{} << QStringList{} << QStringList{};
    }
    void collectionSignals()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, newItems);
        QFETCH(QStringList, oldItems);
        QFETCH(QStringList, after);

        // Five items cover the names a to e: the first three are held from the start, d and e are
        // spares for the add and insert rows.
        Items items(5);
        ObservableCollection collection;
        // Filled before the spies exist, so this first announcement is not counted.
        collection.add(Objects{items[0], items[1], items[2]});
        QSignalSpy changed(&collection, &ObservableCollection::collectionChanged);
        QSignalSpy counted(&collection, &ObservableCollection::countChanged);
        // Two separate spies cannot tell which signal came first, so both signals also write to
        // this one list: 1 for the collection, 2 for the count.
        QList<int> order;
        connect(&collection, &ObservableCollection::collectionChanged, [&order] { order << 1; });
        connect(&collection, &ObservableCollection::countChanged, [&order] { order << 2; });

        const QStringList words = action.split(QLatin1Char(' '));
        // Turns a name back into its item: "d" gives 'd' - 'a' = 3, so items[3].
        auto item = [&items](const QString &name) { return items[name.at(0).unicode() - 'a']; };
        // The list form has to be tested before the plain one. Otherwise "add list d e" would look
        // up an item called "list", and 'l' - 'a' = 11 is outside the five items. value(1) gives
        // an empty string when there is no second word.
        if (words[0] == QLatin1String("add") && words.value(1) == QLatin1String("list")) {
            Objects list;
            // For "add list" nothing follows the second word, so the loop does not run and an
            // empty list is added.
            for (const QString &name : words.mid(2))
                list << item(name);
            collection.add(list);
        } else if (words[0] == QLatin1String("add")) {
            collection.add(item(words[1]));
        } else if (words[0] == QLatin1String("insert")) {
            collection.insertAt(item(words[1]), words[2].toInt());
        } else if (words[0] == QLatin1String("removeAt")) {
            collection.removeAt(words[1].toInt());
        } else if (words[0] == QLatin1String("remove")) {
            collection.remove(item(words[1]));
        } else {
            // Any action word not matched above ends up here, so a new kind of row needs its own
            // branch.
            collection.clear();
        }

        auto names = [](const Objects &objects) {
            QStringList list;
            for (QObject *object : objects)
                list << object->objectName();
            return list;
        };
        // A failed QCOMPARE leaves the function, which guards the at(0) calls below against an
        // empty spy.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(changed.at(0).at(0).value<Objects>()), newItems);
        QCOMPARE(names(changed.at(0).at(1).value<Objects>()), oldItems);
        // The count signal fires once and carries the new total, for instance 5 after "add list d
        // e".
        QCOMPARE(ints(counted), QList<int>{static_cast<int>(after.size())});
        // Listeners hear about the items first and about the count second.
        QCOMPARE(order, (QList<int>{1, 2}));
        Objects held;
        for (int i = 0; i < collection.count(); ++i)
            held << collection.at(i);
        QCOMPARE(names(held), after);
    }

    void collectionRefusals()
    {
        Items items(2);
        ObservableCollection collection;
        collection.add(items[0]);
        QSignalSpy changed(&collection, &ObservableCollection::collectionChanged);

        // The cast selects the overload for a single item, which refuses null; the list overload
        // used at the end of this test accepts it.
        collection.add(static_cast<QObject *>(nullptr));
        collection.insertAt(nullptr, 0);
        collection.removeAt(-1);
        // With one item held, index 1 equals the count and is the first invalid position.
        collection.removeAt(1);
        collection.remove(items[1]);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(collection.count(), 1);
        QCOMPARE(collection.at(1), nullptr);
        QCOMPARE(collection.at(-1), nullptr);
        QCOMPARE(collection.indexOf(items[1]), -1);
        QVERIFY(collection.contains(items[0]));

        // A list may carry nulls; they are held and announced.
        collection.add(NList<QObject *>{nullptr, items[1]});
        // The spy has been running since before the refused calls, so a total of 1 belongs to the
        // list alone.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(collection.count(), 3);
        // at() returns null for a held null as well as for a bad index; only the count of 3 shows
        // that this position exists.
        QCOMPARE(collection.at(1), nullptr);
    }

    // --- ClickableWidget ---

    void clickableMouse()
    {
        ClickableWidget widget;
        widget.resize(40, 20);
        QSignalSpy clicks(&widget, &ClickableWidget::clicked);
        QSignalSpy withPos(&widget, &ClickableWidget::clickedWithPos);
        QSignalSpy doubles(&widget, &ClickableWidget::doubleClicked);
        QSignalSpy releases(&widget, &ClickableWidget::released);
        QSignalSpy rights(&widget, &ClickableWidget::rightClicked);

        doubleClick(&widget);
        // The clicked signal carries the click count: 1 for the plain press, 2 for the
        // double-click event.
        QCOMPARE(ints(clicks), (QList<int>{1, 2}));
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(withPos.count(), 2);
        // The position is the second argument of the signal, hence at(1) on the second emission.
        QCOMPARE(withPos.at(1).at(1).toPoint(), QPoint(2, 2));
        QCOMPARE(releases.count(), 2);
        QCOMPARE(rights.count(), 0);

        // A right press raises rightClicked and no clicked, yet its release goes through the same
        // released signal, taking that total from 2 to 3.
        press(&widget, Qt::RightButton);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(releases.count(), 3);
        QCOMPARE(rights.count(), 1);
    }

    void clickableHighlight()
    {
        ClickableWidget widget;
        QSignalSpy spy(&widget, &ClickableWidget::changedIsHighlighted);
        widget.highlight();
        QVERIFY(widget.getIsHighlighted());
        QCOMPARE(widget.palette().color(QPalette::Window), QColor(0x33, 0x99, 0xFF));
        // Already highlighted, so this must not emit; the expected 2 signals come from highlight
        // and unhighlight.
        widget.setIsHighlighted(true);
        widget.unhighlight();
        QVERIFY(!widget.getIsHighlighted());
        QCOMPARE(widget.palette().color(QPalette::Window), QColor(Qt::transparent));
        QCOMPARE(spy.count(), 2);
    }

    void clickableClose_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("closes") << false;
        QTest::newRow("cancelled") << true;
    }
    void clickableClose()
    {
        QFETCH(bool, cancel);
        ClickableWidget widget;
        widget.show();
        // The flag is passed by reference, so the slot's answer is written into the emitter's own
        // variable. This works only with a direct connection, where the slot finishes before the
        // emission returns.
        connect(&widget, &ClickableWidget::closing, [cancel](bool &value) { value = cancel; });
        QSignalSpy closed(&widget, &ClickableWidget::closed);
        widget.close();
        // A cancelled close leaves the widget visible and emits no closed signal, so the cancel
        // flag doubles as the expected visibility.
        QCOMPARE(widget.isVisible(), cancel);
        QCOMPARE(closed.count(), cancel ? 0 : 1);
    }

    // --- ContextableWidget ---

    void contextOnEveryCall()
    {
        RecordingContextWidget widget;
        QCOMPARE(widget.getContext(), nullptr);
        QSignalSpy spy(&widget, &ContextableWidget::contextChanged);
        QObject context;
        widget.setContext(&context);
        // Setting the same context again notifies again; there is no check for an unchanged value,
        // unlike the highlight and the selected index.
        widget.setContext(&context);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(widget.reactions, 2);
        QCOMPARE(widget.seen, &context);
    }

    // --- NListBox ---

    void newListBoxIsEmpty()
    {
        NListBox box;
        box.setEmptyListText(QStringLiteral("Nothing here"));
        // isVisible() is true only when the parents are shown too, so the label check below
        // depends on this call.
        box.show();
        QVERIFY(box.getItems());
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.getSelectedIndex(), -1);
        QVERIFY(box.emptyListLabel()->isVisible());
        QCOMPARE(box.emptyListLabel()->text(), QStringLiteral("Nothing here"));
        QCOMPARE(box.scrollArea()->palette().color(QPalette::Window), QColor(Qt::white));
    }

    void addingRebuilds()
    {
        Items items(2);
        NListBox box;
        // Has to come before the first add, since adding asks for the item widgets at once.
        labelItems(box);
        box.show();
        QSignalSpy starts(&box, &NListBox::internalRebuildStart);
        QSignalSpy ends(&box, &NListBox::internalRebuildEnd);
        QSignalSpy selected(&box, &NListBox::changedSelectedIndex);

        box.getItems()->add(items[0]);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(ends.count(), 1);
        // A rebuild announces -1 even though nothing was selected before it.
        QCOMPARE(ints(selected), QList<int>{-1});
        QVERIFY(!box.emptyListLabel()->isVisible());
        QCOMPARE(labelOf(box.frameAt(0)), QStringLiteral("a"));

        box.getItems()->add(items[1]);
        QCOMPARE(labelOf(box.frameAt(1)), QStringLiteral("b"));
        box.clear();
        QVERIFY(box.emptyListLabel()->isVisible());
        QCOMPARE(box.frameAt(0), nullptr);
    }

    // Frames run down (vertical) or across (horizontal) in collection order,
    // packed at the start, with the rest of the room left empty.
    void frameLayout_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("vertical") << Qt::Vertical;
        QTest::newRow("horizontal") << Qt::Horizontal;
    }
    void frameLayout()
    {
        QFETCH(Qt::Orientation, orientation);
        Items items(3);
        NListBox box;
        labelItems(box);
        QSignalSpy orientationSpy(&box, &NListBox::changedOrientation);
        box.setOrientation(orientation);
        // Vertical is the starting orientation, so setting it again emits nothing.
        QCOMPARE(orientationSpy.count(), orientation == Qt::Vertical ? 0 : 1);
        box.getItems()->add(Objects{items[0], items[1], items[2]});
        box.resize(400, 400);
        box.show();
        // Geometry is meaningful only after the layouts have run, so wait until the window is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        for (int i = 1; i < 3; ++i) {
            const QRect before = box.frameAt(i - 1)->geometry();
            const QRect here = box.frameAt(i)->geometry();
            if (orientation == Qt::Vertical) {
                // QRect::bottom() is top + height - 1. A frame at 0 with height 20 has bottom 19,
                // so the next one must start at 20: touching, with no gap or overlap.
                QCOMPARE(here.top(), before.bottom() + 1);
                QCOMPARE(here.left(), 0);
            } else {
                QCOMPARE(here.left(), before.right() + 1);
                QCOMPARE(here.top(), 0);
            }
        }
        // If the frames were stretched to share the room, the last would reach the far edge.
        // Ending in the first half shows that the spare room stays behind them.
        const QRect last = box.frameAt(2)->geometry();
        const QWidget *content = box.scrollArea()->widget();
        if (orientation == Qt::Vertical)
            QVERIFY(last.bottom() < content->height() / 2);
        else
            QVERIFY(last.right() < content->width() / 2);
        // Geometry is relative to the parent, so the label is inset by one pixel on the top and
        // left.
        QCOMPARE(box.frameAt(0)->findChild<QLabel *>()->geometry().topLeft(), QPoint(1, 1));
    }

    void selection()
    {
        Items items(4);
        NListBox box;
        labelItems(box);
        // Added before the spies, because the rebuild would record an extra -1.
        box.getItems()->add(Objects{items[0], items[1], items[2]});
        QSignalSpy indexSpy(&box, &NListBox::changedSelectedIndex);
        QSignalSpy itemSpy(&box, &NListBox::changedSelectedItem);
        QSignalSpy anySpy(&box, &NListBox::anythingSelected);

        box.setSelectedIndex(1);
        QCOMPARE(box.getSelectedItem(), items[1]);
        QVERIFY(box.frameAt(1)->getIsHighlighted());
        QVERIFY(!box.frameAt(0)->getIsHighlighted());

        box.setSelectedItem(items[3]);   // not held
        QCOMPARE(box.getSelectedIndex(), 1);
        box.setSelectedItem(items[2]);
        QCOMPARE(box.getSelectedIndex(), 2);
        QVERIFY(!box.frameAt(1)->getIsHighlighted());
        box.setSelectedIndex(2);         // no change, no signals

        box.setSelectedIndex(5);         // out of range: nothing selected
        QCOMPARE(box.getSelectedIndex(), -1);
        QCOMPARE(box.getSelectedItem(), nullptr);
        QVERIFY(!box.frameAt(2)->getIsHighlighted());

        // Five calls give three changes: 1, then 2 through the item, then -1 from the out-of-range
        // 5. The item that is not held and the repeated 2 leave no trace.
        QCOMPARE(ints(indexSpy), (QList<int>{1, 2, -1}));
        QCOMPARE(itemSpy.count(), 3);
        QCOMPARE(itemSpy.at(2).at(0).value<QObject *>(), nullptr);
        QCOMPARE(anySpy.count(), 3);
        // The flag turns false when the selection is lost, matching the null item and the index
        // -1.
        QCOMPARE(anySpy.at(2).at(0).toBool(), false);
    }

    void clickingSelects()
    {
        Items items(3);
        NListBox box;
        labelItems(box);
        box.getItems()->add(Objects{items[0], items[1], items[2]});
        box.resize(200, 200);
        box.show();
        QSignalSpy doubles(&box, &NListBox::selectedItemDoubleClicked);

        press(box.frameAt(2), Qt::LeftButton);
        QCOMPARE(box.getSelectedIndex(), 2);
        QVERIFY(box.frameAt(2)->getIsHighlighted());
        QCOMPARE(doubles.count(), 0);

        // The first press moves the selection to item 0, and the double-click event then reports
        // that item once.
        doubleClick(box.frameAt(0));
        QCOMPARE(box.getSelectedIndex(), 0);
        QVERIFY(!box.frameAt(2)->getIsHighlighted());
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(doubles.at(0).at(0).value<QObject *>(), items[0]);

        // The spy sits on the frame itself. A right click is reported there but leaves the
        // selection on item 0.
        QSignalSpy rights(box.frameAt(1), &ClickableWidget::rightClicked);
        press(box.frameAt(1), Qt::RightButton);
        QCOMPARE(rights.count(), 1);
        QCOMPARE(box.getSelectedIndex(), 0);
    }

    // A null item leaves its place empty; the frames after it still select
    // their own items.
    void nullItemKeepsPositions()
    {
        Items items(2);
        NListBox box;
        labelItems(box);
        box.getItems()->add(Objects{items[0], nullptr, items[1]});
        box.show();
        QCOMPARE(box.frameAt(1), nullptr);
        // Frames are numbered by position in the collection, not by how many were built: this is
        // the second frame built, yet it selects index 2.
        press(box.frameAt(2), Qt::LeftButton);
        QCOMPARE(box.getSelectedIndex(), 2);
        QCOMPARE(box.getSelectedItem(), items[1]);
        box.setSelectedIndex(0);
        QVERIFY(box.frameAt(0)->getIsHighlighted());
        QVERIFY(!box.frameAt(2)->getIsHighlighted());
    }

    void noDelegateMakesEmptyFrames()
    {
        Items items(1);
        NListBox box;
        box.getItems()->add(items[0]);
        QVERIFY(box.frameAt(0));
        // With no delegate connected there is no widget to put in, but the item still gets its
        // frame.
        QVERIFY(box.frameAt(0)->findChildren<QWidget *>().isEmpty());
    }

    // Any announcement rebuilds and clears the selection; the replaced
    // frames go when the event loop is back.
    void rebuildClearsSelectionAndFrames()
    {
        Items items(3);
        NListBox box;
        labelItems(box);
        box.getItems()->add(Objects{items[0], items[1]});
        box.setSelectedIndex(1);
        // QPointer turns null when the frame is deleted, which makes the moment of deletion
        // visible to the test.
        QPointer<ClickableWidget> oldFrame = box.frameAt(0);
        box.getItems()->add(items[2]);
        QCOMPARE(box.getSelectedIndex(), -1);
        // The old frame is still alive here, so the new one cannot have reused its address and the
        // comparison is reliable.
        QVERIFY(box.frameAt(0) != oldFrame);
        kavtest::flushDeferredDeletes();
        QVERIFY(oldFrame.isNull());
        // Three items give three frames; the two from before the last add must not linger as
        // children.
        QCOMPARE(box.findChildren<ClickableWidget *>().size(), 3);
    }

    // An item widget may change the collection from its own signal.
    void itemWidgetRemovesItself()
    {
        Items items(2);
        NListBox box;
        connect(&box, &NListBox::itemCreateDelegate, [&box](QObject *item) -> QWidget * {
            auto *button = new QPushButton(item->objectName());
            // The removal triggers a rebuild while the button is still emitting clicked. Deleting
            // the replaced frames immediately would destroy the button under its own signal, which
            // is why deletion has to wait.
            connect(button, &QPushButton::clicked, [&box, item] { box.getItems()->remove(item); });
            return button;
        });
        box.getItems()->add(Objects{items[0], items[1]});
        box.show();
        QTest::mouseClick(box.frameAt(0)->findChild<QPushButton *>(), Qt::LeftButton);
        QCOMPARE(box.count(), 1);
        kavtest::flushDeferredDeletes();
        // With a gone, b has moved up to position 0 and has a new frame there.
        QCOMPARE(box.frameAt(0)->findChild<QPushButton *>()->text(), QStringLiteral("b"));
    }

    void replacingTheCollection()
    {
        Items items(2);
        NListBox box;
        labelItems(box);
        // Remembers the collection the box starts with, to check at the end that replacing it does
        // not delete it.
        QPointer<ObservableCollection> own = box.getItems();
        ObservableCollection first;
        first.add(items[0]);
        QSignalSpy itemsSpy(&box, &NListBox::itemsChanged);

        // Setting a collection as the context has the same effect as handing it over as the items:
        // it is adopted, announced once and its frames are built.
        box.setContext(&first);
        QCOMPARE(box.getItems(), &first);
        QCOMPARE(itemsSpy.count(), 1);
        QCOMPARE(labelOf(box.frameAt(0)), QStringLiteral("a"));

        QObject notACollection;
        // A context of another type is ignored as a source of items, and the current collection
        // stays.
        box.setContext(&notACollection);
        QCOMPARE(box.getItems(), &first);

        // The old collection no longer rebuilds the box.
        ObservableCollection second;
        box.setItems(&second);
        // Created after setItems, so the rebuild caused by the switch itself is not counted.
        QSignalSpy starts(&box, &NListBox::internalRebuildStart);
        first.add(items[1]);
        QCOMPARE(starts.count(), 0);
        // The box is not shown in this test, so isVisible() would be false anyway; isVisibleTo()
        // asks whether the label would appear if the box did.
        QVERIFY(box.emptyListLabel()->isVisibleTo(&box));

        // Null is accepted as no collection at all: the count is 0 and lookups give null.
        box.setItems(nullptr);
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.at(0), nullptr);
        QVERIFY(own);   // the box's own collection lives as long as the box
    }

    void backgroundAndBorder_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("sheet");
        // The sheet is compared character by character, so the long run of spaces belongs to the
        // expected text.
        const QString tail = QStringLiteral("; }                             QScrollArea > QWidget > QScrollBar "
                                            "{ background: palette(base)}");
        QTest::newRow("bordered") << QColor(0x12, 0x34, 0x56) << 2
                                  << "QScrollArea { background: #123456; border: 2px solid #ff0000; } QScrollArea "
                                     "> QWidget > QWidget { background: #123456" + tail;
        // With width 0 the border is written as plain 0 and the colour passed in does not appear.
        QTest::newRow("no border") << QColor(Qt::white) << 0
                                   << "QScrollArea { background: #ffffff; border: 0; } QScrollArea > QWidget > "
                                      "QWidget { background: #ffffff" + tail;
        // Transparency has to be written as a word: the #rrggbb form has no alpha, so
        // Qt::transparent would come out as black.
        QTest::newRow("transparent") << QColor(Qt::transparent) << 0
                                     << "QScrollArea { background: transparent; border: 0; } QScrollArea > QWidget "
                                        "> QWidget { background: transparent" + tail;
    }
    void backgroundAndBorder()
    {
        QFETCH(QColor, background);
        QFETCH(int, width);
        QFETCH(QString, sheet);
        NListBox box;
        // The width column is an int and is narrowed here, so rows must stay within 0 to 255.
        box.setBackgroundAndBorder(background, static_cast<unsigned char>(width), Qt::red);
        QCOMPARE(box.scrollArea()->styleSheet(), sheet);
        QCOMPARE(box.scrollArea()->palette().color(QPalette::Window), background);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ListBox)
#include "tst_ListBox.moc"
