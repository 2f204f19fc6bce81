#include <QtTest>

#include "ComboMenu.h"
#include "MenuButton.h"
#include "NScrollViewer.h"
#include "WidgetTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Opens the protected persistent-menu operations to the test.
struct ProbeButton : MenuButton
{
    using MenuButton::availableSize;
    using MenuButton::showPersistentMenu;
};

// findChildren() searches recursively, so items of sub-menus are included, and so is a separator
// that is built as a push button.
QList<QPushButton *> itemButtons(MenuButton *button)
{
    return button->contentWidget()->findChildren<QPushButton *>();
}

// Returns the first item with exactly that text, or null if there is none, so a result should be
// checked before it is used.
QPushButton *itemNamed(MenuButton *button, const QString &text)
{
    for (QPushButton *item : itemButtons(button))
        if (item->text() == text)
            return item;
    return nullptr;
}

} // namespace

// No window is active in these tests, so the full-screen persistent menu (a
// modal dialog) is never shown; fromMenu builds its items and returns.
class tst_MenuButton : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void widgetsGoIntoTheDropDown();
    void clearHandsWidgetsBack();
    void separatorAndIndicator();
    void embeddedPersistentMenu();
    void fullScreenNeedsAnActiveWindow();
    void fromMenuItemsActOnTheirOwnButton();
    void fromMenuSubMenuIsIndented();
    void comboMenu();
};

void tst_MenuButton::construction()
{
    MenuButton button(QIcon(), QStringLiteral("Filters"));
    QCOMPARE(button.text(), QString("Filters"));
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(button.menu());
    QCOMPARE(button.contentWidget()->objectName(), QString("menulike"));
    QCOMPARE(button.menuLayout()->spacing(), 2);
    QVERIFY(!button.isCheckable());
    // One call has to set the margins of both the content layout and the drop-down menu.
    button.setMenuContentsMargins(1, 2, 3, 4);
    QCOMPARE(button.menuLayout()->contentsMargins(), QMargins(1, 2, 3, 4));
    QCOMPARE(button.menu()->contentsMargins(), QMargins(1, 2, 3, 4));
    // closeMenu() reports menuHidden even though the menu was never opened.
    QSignalSpy hidden(&button, &MenuButton::menuHidden);
    button.closeMenu();
    QCOMPARE(hidden.count(), 1);
}

void tst_MenuButton::widgetsGoIntoTheDropDown()
{
    MenuButton button;
    auto *plain = new QLabel(QStringLiteral("plain"));
    auto *stretched = new QLabel(QStringLiteral("stretched"));
    button.addWidgetToMenu(plain, 0, Qt::Alignment());
    button.addWidgetToMenu(stretched, 5, Qt::AlignRight);
    // A null widget is ignored, which is why only two actions are counted below.
    button.addWidgetToMenu(nullptr);
    const QList<QAction *> actions = button.menu()->actions();
    QCOMPARE(actions.size(), 2);
    for (QAction *action : actions) {
        // Each widget is wrapped in a QWidgetAction that belongs to the button and not to the
        // menu.
        QVERIFY(qobject_cast<QWidgetAction *>(action));
        QCOMPARE(action->parent(), &button);
    }
    QCOMPARE(button.menuWidgets(), QList<QWidget *>({plain, stretched}));

    // popup() returns at once, unlike exec(), so the checks run while the menu is open. Position
    // and width turn out equal although stretch and alignment differ: in the drop-down those two
    // arguments have no effect on the geometry.
    button.menu()->popup(QPoint(0, 0));
    QVERIFY(plain->isVisible() && stretched->isVisible());
    QCOMPARE(plain->x(), stretched->x());
    QCOMPARE(plain->width(), stretched->width());
    button.menu()->hide();
}

void tst_MenuButton::clearHandsWidgetsBack()
{
    // The pointers are declared outside the inner block so that they can still be read after the
    // button is destroyed.
    QPointer<QLabel> kept = new QLabel(QStringLiteral("kept"));
    QPointer<QCheckBox> box = new QCheckBox(QStringLiteral("box"));
    QPointer<QLabel> deleted = new QLabel(QStringLiteral("deleted"));
    {
        MenuButton button;
        button.addWidgetToMenu(kept);
        button.addSeparator();
        button.addWidgetToMenu(box);
        button.addWidgetToMenu(deleted);
        button.menu()->popup(QPoint(0, 0));
        QVERIFY(kept->isVisible());
        // Deleted while the menu still refers to it, so clear() has to cope with an entry whose
        // widget is gone.
        delete deleted;

        button.clear();
        QVERIFY(button.menu()->actions().isEmpty());
        QVERIFY(button.menuWidgets().isEmpty());
        QVERIFY(kept && box);
        // The widgets return without a parent. They must be hidden too, because a visible widget
        // without a parent is a window of its own.
        QVERIFY(!kept->parent() && !box->parent());
        QVERIFY(kept->isHidden() && box->isHidden());
        button.menu()->hide();
        // A QWidgetAction deletes its default widget when it dies. Flushing here shows that the
        // removed actions no longer hold the widgets that were handed back.
        kavtest::flushDeferredDeletes();
        QVERIFY(kept && box);

        // The button can be filled again after a clear.
        button.addWidgetToMenu(new QLabel(QStringLiteral("again")));
        QCOMPARE(button.menu()->actions().size(), 1);
    }
    kavtest::flushDeferredDeletes();
    // Handed back: the button's end does not take them along.
    QVERIFY(kept && box);
    // After clear() nobody else owns these two, so the test has to delete them.
    delete kept;
    delete box;
}

void tst_MenuButton::separatorAndIndicator()
{
    MenuButton button;
    button.addSeparator();
    // value(0) gives null on an empty list, where at(0) would assert, so a missing separator fails
    // the check below instead of aborting the run.
    auto *separator = qobject_cast<QWidgetAction *>(button.menu()->actions().value(0));
    QVERIFY(separator);
    QCOMPARE(separator->defaultWidget()->maximumHeight(), 2);
    QCOMPARE(separator->defaultWidget()->minimumWidth(), 40);
    // Set only to show that hideMenuIndicator() replaces the whole style sheet: the colour is gone
    // afterwards.
    button.setStyleSheet(QStringLiteral("color: red"));
    button.hideMenuIndicator();
    QCOMPARE(button.styleSheet(), QString("QPushButton::menu-indicator { width: 0; image: none}"));
}

void tst_MenuButton::embeddedPersistentMenu()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    ProbeButton button;
    button.menuLayout()->addWidget(new QLabel(QStringLiteral("inside")));
    // Giving the button a layout selects the embedded form of the persistent menu and makes the
    // button checkable.
    button.setParentLayout(layout);
    QVERIFY(button.isCheckable());
    QSignalSpy shown(&button, &MenuButton::menuShown);
    // Called while the host is still hidden; the viewer becomes visible along with the host.
    button.showPersistentMenu();
    host.show();
    QCOMPARE(layout->count(), 1);
    auto *viewer = qobject_cast<NScrollViewer *>(layout->itemAt(0)->widget());
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(button.contentWidget()->isVisible());
    QVERIFY(viewer->isAncestorOf(button.contentWidget()));
    QVERIFY(viewer->getScrollArea()->styleSheet().contains(QStringLiteral("1px solid")));
    // The embedded form creates no dialog and does not emit menuShown.
    QVERIFY(!button.persistentDialog());
    QCOMPARE(shown.count(), 0);
}

void tst_MenuButton::fullScreenNeedsAnActiveWindow()
{
    // A precondition for the checks below: with an active window the dialog could be shown, and a
    // modal one might block the test.
    QVERIFY(!QApplication::activeWindow());
    ProbeButton button;
    QSignalSpy shown(&button, &MenuButton::menuShown);
    button.showPersistentMenu();
    // The dialog is created but stays hidden, and no menuShown is emitted. Without a window to
    // measure, availableSize() falls back to the size of the primary screen.
    QVERIFY(button.persistentDialog());
    QVERIFY(!button.persistentDialog()->isVisible());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(button.availableSize(), QGuiApplication::primaryScreen()->size());
}

void tst_MenuButton::fromMenuItemsActOnTheirOwnButton()
{
    QMenu first;
    QAction *open = first.addAction(QStringLiteral("Open"));
    first.addSeparator();
    first.addAction(QStringLiteral("Close"));
    QMenu second;
    QAction *save = second.addAction(QStringLiteral("Save"));

    // Both buttons exist before either is clicked, so an item tied to the most recent call would
    // close the wrong one. The style sheet passed here is applied to the items.
    QPointer<MenuButton> a = MenuButton::fromMenu(&first, QStringLiteral("color: red"));
    QPointer<MenuButton> b = MenuButton::fromMenu(&second);
    QVERIFY(a && b);
    // At the top level a separator is a plain line: it takes a place in the layout, giving three
    // entries, but is not counted among the buttons.
    QCOMPARE(itemButtons(a).size(), 2);
    QCOMPARE(a->menuLayout()->count(), 3); // Open, separator line, Close
    QPushButton *openItem = itemNamed(a, QStringLiteral("Open"));
    QVERIFY(openItem && openItem->isFlat());
    QCOMPARE(openItem->styleSheet(), QString("color: red"));

    QSignalSpy opened(open, &QAction::triggered);
    QSignalSpy saved(save, &QAction::triggered);
    QSignalSpy aHidden(a.data(), &MenuButton::menuHidden);
    QSignalSpy bHidden(b.data(), &MenuButton::menuHidden);
    // The first button's item, clicked after a later fromMenu call, closes
    // and removes the first button, not the later one.
    openItem->click();
    // The action and menuHidden fire during the click, while the removal waits for the flush. The
    // clicked item lies inside the button being removed, so deleting it at once would destroy the
    // sender in the middle of its own signal.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(aHidden.count(), 1);
    QCOMPARE(bHidden.count(), 0);
    kavtest::flushDeferredDeletes();
    QVERIFY(!a);
    QVERIFY(b);

    itemNamed(b, QStringLiteral("Save"))->click();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(bHidden.count(), 1);
    kavtest::flushDeferredDeletes();
    QVERIFY(!b);
}

void tst_MenuButton::fromMenuSubMenuIsIndented()
{
    QMenu menu;
    menu.addAction(QStringLiteral("Top"));
    QMenu *sub = menu.addMenu(QStringLiteral("More"));
    QAction *deep = sub->addAction(QStringLiteral("Deep"));
    sub->addSeparator();
    QPointer<MenuButton> button = MenuButton::fromMenu(&menu);
    QPushButton *top = itemNamed(button, QStringLiteral("Top"));
    QPushButton *more = itemNamed(button, QStringLiteral("More"));
    QPushButton *deepItem = itemNamed(button, QStringLiteral("Deep"));
    QVERIFY(top && more && deepItem);
    // Top, More, Deep and the separator make four.
    QCOMPARE(itemButtons(button).size(), 4); // the sub-menu's separator is a button too
    QCOMPARE(deepItem->parentWidget()->layout()->contentsMargins().left(), 24);

    // Child positions are only meaningful once the layout has run, so the content gets a size, is
    // shown and has its events processed.
    button->contentWidget()->resize(300, 200);
    button->contentWidget()->show();
    QCoreApplication::processEvents();
    // Deep sits in a nested container, so its position is mapped to the content widget before it
    // is compared with Top; the difference is the 24 pixel margin checked above.
    QCOMPARE(deepItem->mapTo(button->contentWidget(), QPoint()).x() - top->x(), 24);

    QSignalSpy triggered(deep, &QAction::triggered);
    // An item of a sub-menu triggers its action and removes the whole button, just like a
    // top-level one.
    deepItem->click();
    QCOMPARE(triggered.count(), 1);
    kavtest::flushDeferredDeletes();
    QVERIFY(!button);
}

void tst_MenuButton::comboMenu()
{
    QWidget parent;
    // Created with new and owned by the parent, which deletes it at the end of the function.
    auto *combo = new ComboMenu(&parent);
    QCOMPARE(combo->parent(), &parent);
    QCOMPARE(combo->styleSheet(), QString("text-align: left"));
    QVERIFY(combo->text().isEmpty());
    QVERIFY(combo->menu());
}

QTEST_MAIN(tst_MenuButton)
#include "tst_MenuButton.moc"
