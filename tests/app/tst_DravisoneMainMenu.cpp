// The page menu: one checked button at a time, selection by click or by page,
// the row and column layouts with their stretches and style sheets, hidden
// disabled buttons, and rebuilds that reuse their widgets.
#include "DravisoneMainMenu.h"
#include "NewVersionButton.h"
#include "Page.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A menu over four empty pages, as the main window fills it.
struct MenuFixture
{
    MenuFixture()
    {
        for (const char *title : {"Device", "Records", "Settings", "About"}) {
            // The pages belong to the holder and are deleted with it. The page and its button get
            // the same index in the two lists, which the tests rely on.
            pages.append(new Page(nullptr, &holder));
            buttons.append(menu.addPage(pages.last(), QIcon(), QString::fromLatin1(title), QStringLiteral("tip")));
        }
    }

    // Members are destroyed in reverse order, so the menu goes before the holder and its pages.
    // With the holder declared after it, the menu would for a moment refer to deleted pages.
    QWidget holder;
    DravisoneMainMenu menu;
    QList<Page *> pages;
    QList<QPushButton *> buttons;
};

// Gives the cell as x for the column and y for the row, the reverse of the order in
// getItemPosition: the third button of a row is at (2, 0). A widget outside the grid gives (-1,
// -1), which no real cell can equal.
QPoint cellOf(QGridLayout *grid, QWidget *widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QPoint(column, row);
}

} // namespace

class tst_DravisoneMainMenu : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void clickChecksOneButtonAndAnnouncesOnce();
    void selectPageClicksTheButton();
    void nullAndUnknownPagesChangeNothing();
    void horizontalRow();
    void disabledButtonIsHiddenAndTakesNoPlace_data();
    void disabledButtonIsHiddenAndTakesNoPlace();
    void verticalColumnAndIconsOnly_data();
    void verticalColumnAndIconsOnly();
    void rebuildsReuseTheirWidgets();
    void themeChangeRecolours();
    void widgetsOfTheCallerMayGoFirstOrWithTheMenu();
};

void tst_DravisoneMainMenu::cleanup()
{
    // The theme is shared by the whole program, so a test that ends in dark must not pass it on to
    // the next.
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
}

void tst_DravisoneMainMenu::clickChecksOneButtonAndAnnouncesOnce()
{
    MenuFixture f;
    f.menu.changeOrientation(Qt::Horizontal, false);
    // The first selection is made before the spy exists, so the spy counts only the clicks that
    // follow.
    f.menu.selectPage(f.pages[0]);
    QVERIFY(f.buttons[0]->isChecked());
    QCOMPARE(f.menu.currentButton(), f.buttons[0]);

    QSignalSpy spy(&f.menu, &DravisoneMainMenu::selected);
    f.buttons[1]->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<Page *>(), f.pages[1]);
    QVERIFY(!f.buttons[0]->isChecked());
    QVERIFY(f.buttons[1]->isChecked());

    // The current button clicked again stays checked and announces again.
    f.buttons[1]->click();
    // A second announcement without a change of button: a listener has to cope with being told of
    // the page it already shows.
    QCOMPARE(spy.size(), 2);
    QVERIFY(f.buttons[1]->isChecked());
    for (int i : {0, 2, 3})
        QVERIFY(!f.buttons[i]->isChecked());
}

void tst_DravisoneMainMenu::selectPageClicksTheButton()
{
    MenuFixture f;
    // No layout has been built here; selecting a page has to work before changeOrientation is
    // called.
    QSignalSpy spy(&f.menu, &DravisoneMainMenu::selected);
    f.menu.selectPage(f.pages[3]);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<Page *>(), f.pages[3]);
    QVERIFY(f.buttons[3]->isChecked());
    QCOMPARE(f.menu.buttonOf(f.pages[3]), f.buttons[3]);
}

void tst_DravisoneMainMenu::nullAndUnknownPagesChangeNothing()
{
    MenuFixture f;
    QCOMPARE(f.menu.addPage(nullptr, QIcon(), QStringLiteral("None"), QString()), nullptr);
    f.menu.selectPage(f.pages[0]);
    QSignalSpy spy(&f.menu, &DravisoneMainMenu::selected);
    Page stranger(nullptr);
    // Besides keeping the log quiet, this makes the test fail if the message does not come, so the
    // unknown page has to be reported and not just ignored.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^DRAVISONE MAIN MENU -> NO BUTTON FOR THIS PAGE"));
    f.menu.selectPage(&stranger);
    f.menu.selectPage(nullptr);
    // Neither call may announce anything or uncheck the current button.
    QCOMPARE(spy.size(), 0);
    QCOMPARE(f.menu.currentButton(), f.buttons[0]);
    QVERIFY(f.buttons[0]->isChecked());
}

void tst_DravisoneMainMenu::horizontalRow()
{
    MenuFixture f;
    // Declared after the fixture and so destroyed before it. Once laid out, the widget is a child
    // of the menu, and a menu that went first would try to delete an object on the stack.
    QWidget extra;
    f.menu.addWidget(&extra);
    f.menu.changeOrientation(Qt::Horizontal, false);
    // Height and padding are set after the layout was built, so both have to reach the existing
    // buttons and the style sheet without another changeOrientation.
    f.menu.setButtonHeight(60);
    f.menu.setButtonPadding(20);
    QGridLayout *grid = f.menu.grid();

    for (int i = 0; i < 4; ++i) {
        QCOMPARE(cellOf(grid, f.buttons[i]), QPoint(i, 0));
        QCOMPARE(grid->columnStretch(i), 0);
        QCOMPARE(f.buttons[i]->height(), 60);
        // The title is kept as the button's object name, which gives the text something to be
        // compared with.
        QCOMPARE(f.buttons[i]->text(), f.buttons[i]->objectName());
    }
    // The caller's widget takes the stretching column, with the one-blank
    // label and the menu's own notice over it in the next.
    QCOMPARE(cellOf(grid, &extra), QPoint(4, 0));
    QCOMPARE(grid->columnStretch(4), 100);
    // Four buttons, the caller's widget and the notice make six columns.
    QCOMPARE(grid->columnCount(), 6);
    QCOMPARE(cellOf(grid, f.menu.newVersionButton()), QPoint(5, 0));
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("padding: 20px; border-right: 1px solid #999;")));
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("text-align: center;")));
    // No update was reported: the notice's button stays hidden.
    QVERIFY(!f.menu.newVersionButton()->hasNewVersion());
}

void tst_DravisoneMainMenu::disabledButtonIsHiddenAndTakesNoPlace_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("row") << int(Qt::Horizontal);
    QTest::newRow("column") << int(Qt::Vertical);
}

void tst_DravisoneMainMenu::disabledButtonIsHiddenAndTakesNoPlace()
{
    QFETCH(int, orientation);
    MenuFixture f;
    // Disabling alone is not expected to move anything; the layout takes it into account when
    // changeOrientation runs next.
    f.buttons[1]->setEnabled(false);
    f.menu.changeOrientation(Qt::Orientation(orientation), true);
    f.menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.menu));

    QVERIFY(f.buttons[1]->isHidden());
    QCOMPARE(f.menu.grid()->indexOf(f.buttons[1]), -1);
    const bool row = orientation == Qt::Horizontal;
    // The remaining buttons close the gap: the one with index 2 moves to cell 1 and the one with
    // index 3 to cell 2.
    const QList<int> expected{0, 1, 2};
    const QList<QPushButton *> shown{f.buttons[0], f.buttons[2], f.buttons[3]};
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY(!shown[i]->isHidden());
        const QPoint cell = cellOf(f.menu.grid(), shown[i]);
        QCOMPARE(row ? cell.x() : cell.y(), expected[i]);
    }

    // Enabled again, it returns to its place at the next rebuild.
    f.buttons[1]->setEnabled(true);
    f.menu.changeOrientation(Qt::Orientation(orientation), true);
    QVERIFY(!f.buttons[1]->isHidden());
    const QPoint cell = cellOf(f.menu.grid(), f.buttons[1]);
    QCOMPARE(row ? cell.x() : cell.y(), 1);
}

void tst_DravisoneMainMenu::verticalColumnAndIconsOnly_data()
{
    QTest::addColumn<bool>("iconsOnly");
    QTest::newRow("texts") << false;
    QTest::newRow("icons only") << true;
}

void tst_DravisoneMainMenu::verticalColumnAndIconsOnly()
{
    QFETCH(bool, iconsOnly);
    MenuFixture f;
    QWidget extra;
    f.menu.addWidget(&extra);
    f.menu.setIconsOnly(iconsOnly);
    f.menu.changeOrientation(Qt::Vertical, true);

    for (int i = 0; i < 4; ++i) {
        QCOMPARE(cellOf(f.menu.grid(), f.buttons[i]), QPoint(0, i));
        // With icons only, the text has to be empty on each button, and it must be present
        // otherwise.
        QCOMPARE(f.buttons[i]->text().isEmpty(), iconsOnly);
        QCOMPARE(f.buttons[i]->height(), 48);
    }
    QCOMPARE(cellOf(f.menu.grid(), &extra), QPoint(0, 4));
    // The caller's widget is in row 4 and the stretch in row 5, which pushes the notice down to
    // the last row.
    QCOMPARE(f.menu.grid()->rowStretch(5), 100);
    QCOMPARE(cellOf(f.menu.grid(), f.menu.newVersionButton()), QPoint(0, f.menu.grid()->rowCount() - 1));
    QCOMPARE(f.menu.styleSheet().contains(QLatin1String("padding-right: 20px;")), !iconsOnly);
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("text-align: left;")));
}

void tst_DravisoneMainMenu::rebuildsReuseTheirWidgets()
{
    MenuFixture f;
    QWidget extra;
    f.menu.addWidget(&extra);
    f.menu.changeOrientation(Qt::Horizontal, true);
    f.menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.menu));
    // The counts are taken after the first build, so they include everything a layout needs; any
    // growth from here on is a leak.
    const int children = f.menu.findChildren<QWidget *>().size();
    const int items = f.menu.grid()->count();
    NewVersionButton *notice = f.menu.newVersionButton();

    // Showing, a theme change and a change of orientation can each cause a rebuild. Five rounds
    // make even a single widget left behind per rebuild visible in the counts.
    for (int round = 0; round < 5; ++round) {
        f.menu.hide();
        f.menu.show();
        StyleHelper::Instance()->selectTheme(round % 2 ? QStringLiteral("light") : QStringLiteral("dark"));
        f.menu.changeOrientation(Qt::Horizontal, true);
    }
    QCOMPARE(f.menu.findChildren<QWidget *>().size(), children);
    QCOMPARE(f.menu.grid()->count(), items);
    // The same pointer, not merely the same number: a notice that was deleted and made anew would
    // pass the counts.
    QCOMPARE(f.menu.newVersionButton(), notice);
    QCOMPARE(f.menu.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void tst_DravisoneMainMenu::themeChangeRecolours()
{
    StyleHelper *themes = StyleHelper::Instance();
    // The themes have to be registered before one of them can be chosen by name.
    kavtest::registerApplicationThemes(themes);
    themes->selectTheme(QStringLiteral("light"));
    MenuFixture f;
    f.menu.changeOrientation(Qt::Horizontal, true);
    QCOMPARE(f.menu.background(), QColor(QStringLiteral("#DDD")));
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("QPushButton:checked { background: #F6F6F6; }")));

    // There is no changeOrientation after this, so the menu has to renew its background and style
    // sheet on the theme change itself.
    themes->selectTheme(QStringLiteral("dark"));
    QCOMPARE(f.menu.background(), QColor(QStringLiteral("#333")));
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("QPushButton { background: #333;")));
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("QPushButton:hover { background: #363636; }")));
    QVERIFY(f.menu.styleSheet().contains(QLatin1String("QPushButton:checked { background: #444; }")));
}

void tst_DravisoneMainMenu::widgetsOfTheCallerMayGoFirstOrWithTheMenu()
{
    // Made on the heap, without the fixture, because the test deletes the menu and one of the
    // widgets itself to check who owns what.
    auto *menu = new DravisoneMainMenu;
    auto *early = new QWidget;
    auto *laidOut = new QWidget;
    menu->addWidget(early);
    menu->addWidget(laidOut);
    menu->changeOrientation(Qt::Horizontal, true);
    // Laying a widget out hands it over to the menu as its parent.
    QCOMPARE(laidOut->parentWidget(), menu);

    delete early;
    menu->changeOrientation(Qt::Horizontal, true);
    // Index 0 shows that the deleted widget left neither an empty item nor a stale pointer ahead
    // of this one.
    QCOMPARE(menu->grid()->indexOf(laidOut), 0);
    QCOMPARE(menu->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // The laid-out widget is the menu's child now and goes with it.
    QPointer<QWidget> watched(laidOut);
    delete menu;
    QVERIFY(!watched);
}

QTEST_MAIN(tst_DravisoneMainMenu)
#include "tst_DravisoneMainMenu.moc"
