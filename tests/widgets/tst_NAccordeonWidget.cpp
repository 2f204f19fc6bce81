/*
 * Checks which tabs of an NAccordeonWidget stand open after tabs are added, opened, closed or
 * clicked, under the modes AlwaysOne, CollapsibleOne and AnyOne. Most tests fill an accordion with
 * addTabs(), act on it, then compare openings(), a string with one digit per tab, so a single
 * comparison covers the tab acted on and its neighbours too. Others look at signals, header
 * colours and the widget tree. Tab state is read through NExpander, the type that tab() hands out.
 */
#include <QtTest>

#include "NAccordeonWidget.h"
#include "NExpander.h"
#include "NRectangle.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// "1" for each open tab, "0" for each closed one, in order.
QString openings(const NAccordeonWidget &accordion)
{
    // Reads the state through the public tab() and count(), so "010" means three tabs with only
    // the middle one open. An accordion without tabs gives an empty string.
    QString states;
    for (int index = 0; index < accordion.count(); ++index)
        states += accordion.tab(index)->isExpanded() ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

// Numbering starts at 0 on each call, not at the accordion's current count. After
// addTabs(accordion, 1) and addTabs(accordion, 2) the titles are Tab 0, Tab 0, Tab 1, so look tabs
// up by index, not by title.
void addTabs(NAccordeonWidget &accordion, int n)
{
    for (int index = 0; index < n; ++index)
        accordion.addTab(new QLabel(QStringLiteral("content %1").arg(index)), QStringLiteral("Tab %1").arg(index));
}

using Mode = NAccordeonWidget::AccordeonTabMode;

} // namespace

// Each test function builds its own accordion, so no state passes from one to the next and they
// can run alone or in any order.
class tst_NAccordeonWidget : public QObject
{
    Q_OBJECT
private slots:
    void addingTabs_data()
    {
        // QFETCH finds these columns by name and type at run time, so a rename here must be
        // repeated in addingTabs(); the compiler does not notice a mismatch.
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("afterOne");
        QTest::addColumn<QString>("afterThree");
        // The first string is the state with one tab, the second after two more. In both one-tab
        // modes the later tabs arrive closed, giving "100"; AnyOne leaves all three open.
        QTest::newRow("always one") << NAccordeonWidget::AlwaysOne << "1" << "100";
        QTest::newRow("collapsible one") << NAccordeonWidget::CollapsibleOne << "1" << "100";
        QTest::newRow("any") << NAccordeonWidget::AnyOne << "1" << "111";
    }
    void addingTabs()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, afterOne);
        QFETCH(QString, afterThree);
        NAccordeonWidget accordion;
        // Has to come before setTabMode(), as it checks the mode a new accordion starts with.
        QCOMPARE(accordion.tabMode(), NAccordeonWidget::AlwaysOne);
        accordion.setTabMode(mode);
        addTabs(accordion, 1);
        QCOMPARE(openings(accordion), afterOne);
        addTabs(accordion, 2);
        QCOMPARE(openings(accordion), afterThree);
        QCOMPARE(accordion.tab(0)->headerButton()->text(), QStringLiteral("Tab 0"));
        QVERIFY(accordion.tab(1)->findChild<QLabel *>());
        // With three tabs the valid indexes are 0 to 2, so 3 is the first one past the end. Both
        // sides outside the range must give null.
        QVERIFY(!accordion.tab(3));
        QVERIFY(!accordion.tab(-1));
    }

    void collapsibleAddsOpenWhenAllAreClosed()
    {
        NAccordeonWidget accordion;
        accordion.setTabMode(NAccordeonWidget::CollapsibleOne);
        addTabs(accordion, 2);
        // Closing tab 0 leaves nothing open, which CollapsibleOne allows. The tab added next then
        // opens, unlike a tab added while another is open.
        accordion.closeTab(0);
        QCOMPARE(openings(accordion), QStringLiteral("00"));
        addTabs(accordion, 1);
        QCOMPARE(openings(accordion), QStringLiteral("001"));
    }

    // Steps: "o<i>" opens, "c<i>" closes, "h<i>" clicks the header; then the
    // tabs' openings.
    void opening_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("always one: header of the open tab keeps it open")
            << NAccordeonWidget::AlwaysOne << QStringList{"h0"} << "100";
        QTest::newRow("always one: closing the open tab keeps it open")
            << NAccordeonWidget::AlwaysOne << QStringList{"c0"} << "100";
        QTest::newRow("always one: opening another closes the first")
            << NAccordeonWidget::AlwaysOne << QStringList{"o2"} << "001";
        QTest::newRow("always one: header of a closed tab opens it")
            << NAccordeonWidget::AlwaysOne << QStringList{"h1"} << "010";
        QTest::newRow("collapsible: the open tab can close")
            << NAccordeonWidget::CollapsibleOne << QStringList{"h0"} << "000";
        QTest::newRow("collapsible: opening closes the other")
            << NAccordeonWidget::CollapsibleOne << QStringList{"c0", "o1", "o2"} << "001";
        QTest::newRow("any: opening and closing freely")
            << NAccordeonWidget::AnyOne << QStringList{"c1", "c0", "o1"} << "011";
        // Four steps in one row: -1 and 3 lie just outside the indexes 0 to 2, for opening and for
        // closing. The state must stay as addTabs() left it.
        QTest::newRow("indexes outside are ignored")
            << NAccordeonWidget::AlwaysOne << QStringList{"o-1", "o3", "c-1", "c3"} << "100";
    }
    void opening()
    {
        QFETCH(Mode, mode);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        NAccordeonWidget accordion;
        accordion.setTabMode(mode);
        addTabs(accordion, 3);
        for (const QString &step : steps) {
            // What follows the first letter is the index, sign included: "o-1" gives -1 and "c3"
            // gives 3.
            const int index = step.mid(1).toInt();
            // A step with neither "o" nor "c" in front counts as a header click. That branch uses
            // the result of tab() directly, so "h" steps need an index that exists.
            if (step.startsWith(QLatin1Char('o')))
                accordion.openTab(index);
            else if (step.startsWith(QLatin1Char('c')))
                accordion.closeTab(index);
            else
                accordion.tab(index)->headerButton()->click();
        }
        QCOMPARE(openings(accordion), expected);
    }

    void switchingModes()
    {
        NAccordeonWidget accordion;
        accordion.setTabMode(NAccordeonWidget::AnyOne);
        addTabs(accordion, 4);
        accordion.closeTab(0);
        accordion.closeTab(2);
        QCOMPARE(openings(accordion), QStringLiteral("0101"));
        // Of the open tabs 1 and 3 the lower index stays open and the other is closed, so "0101"
        // becomes "0100".
        accordion.setTabMode(NAccordeonWidget::CollapsibleOne);
        QCOMPARE(openings(accordion), QStringLiteral("0100"));
        accordion.closeTab(1);
        QCOMPARE(openings(accordion), QStringLiteral("0000"));
        // AlwaysOne cannot stand with all tabs closed, so entering it from "0000" opens the first
        // tab.
        accordion.setTabMode(NAccordeonWidget::AlwaysOne);
        QCOMPARE(openings(accordion), QStringLiteral("1000"));
        // The same mode again changes nothing.
        accordion.setTabMode(NAccordeonWidget::AnyOne);
        // Two open tabs make the next call telling: if setting the same mode ran the rules again,
        // one of the two could be closed.
        accordion.openTab(3);
        accordion.setTabMode(NAccordeonWidget::AnyOne);
        QCOMPARE(openings(accordion), QStringLiteral("1001"));
    }

    // Tabs closed by the rules are closed quietly; only the tab acted on
    // reports.
    void rulesCloseQuietly()
    {
        // The default mode AlwaysOne is needed here, as it makes opening tab 1 close tab 0. The
        // spies are attached after the tabs are added, so signals raised while adding are not
        // counted.
        NAccordeonWidget accordion;
        addTabs(accordion, 2);
        QSignalSpy first(accordion.tab(0), &NExpander::changedState);
        QSignalSpy second(accordion.tab(1), &NExpander::changedState);
        accordion.openTab(1);
        QCOMPARE(first.count(), 0);
        QCOMPARE(second.count(), 1);
    }

    void headerStyleReachesPresentTabs()
    {
        NAccordeonWidget accordion;
        addTabs(accordion, 2);
        accordion.setHeaderStyle(Qt::red, Qt::blue, 2.7f);
        addTabs(accordion, 1);
        // Stops at 2 because only those tabs existed when the style was set. The third came later
        // and keeps the default grey checked below.
        for (int index = 0; index < 2; ++index) {
            QCOMPARE(accordion.tab(index)->headerRectangle()->background(), QColor(Qt::red));
            QCOMPARE(accordion.tab(index)->headerRectangle()->borderColor(), QColor(Qt::blue));
            // The width 2.7 loses its fraction and arrives as 2.
            QCOMPARE(int(accordion.tab(index)->headerRectangle()->borderWidth()), 2);
        }
        QCOMPARE(accordion.tab(2)->headerRectangle()->background(), QColor(0xCC, 0xCC, 0xCC));
    }

    void structure()
    {
        NAccordeonWidget accordion;
        auto *area = accordion.findChild<QScrollArea *>();
        QVERIFY(area);
        QCOMPARE(accordion.contentsMargins(), QMargins());
        addTabs(accordion, 1);
        // The tab must sit under the scroll area's inner widget, not merely somewhere in the
        // accordion, or it would not scroll with the content.
        QVERIFY(area->widget()->isAncestorOf(accordion.tab(0)));
        QVERIFY(QMetaType::fromName("NAccordeonWidget::AccordeonTabMode").isValid());

        // A tab deleted by its owner leaves the rules.
        delete accordion.tab(0);
        // The accordion must forget a tab that is deleted from outside. If it still counted it,
        // the first new tab would not be taken as the first and opened, and "10" would fail.
        QCOMPARE(accordion.count(), 0);
        addTabs(accordion, 2);
        QCOMPARE(openings(accordion), QStringLiteral("10"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_NAccordeonWidget)
#include "tst_NAccordeonWidget.moc"
