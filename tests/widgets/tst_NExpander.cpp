/*
 * Checks that the parts of an NExpander agree on its state: isExpanded(), the checked header
 * button, the visible inner widget, the chevron and the signals. Icons are compared as pixels,
 * with chevron() rendering the expected picture and iconImage() the shown one. Both depend on the
 * theme held by the shared StyleHelper, so initTestCase() selects the light theme and the one test
 * that changes it returns to light at its end. The remaining tests cover header and extra widgets
 * and the header's colours and border.
 */
#include <QtTest>

#include "AppHelper.h"
#include "NExpander.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The chevron the header should show, as an image to compare the button's
// icon with.
QImage chevron(const QString &name)
{
    // Rendered when called, under the theme selected at that moment, so the call has to come after
    // the wanted selectTheme(). The two colours must equal those the expander uses for its own
    // icon, or the pixel comparison fails.
    const QIcon icon = StyleHelper::ColoredIcon(AppHelper::findInResources(name), QStringLiteral("#FFF"),
                                                QStringLiteral("#303030"));
    return icon.pixmap(QSize(16, 16)).toImage();
}

// Uses the same 16 × 16 size as chevron(). QImage equality includes the size, so changing one of
// them alone would make the images differ.
QImage iconImage(const QPushButton *button)
{
    return button->icon().pixmap(QSize(16, 16)).toImage();
}

} // namespace

class tst_NExpander : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Themes have to be registered before one of them can be selected.
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        // Guards the icon checks that follow. If the file were not found, or both chevrons
        // rendered alike, comparing icons would no longer tell expanded from collapsed.
        QVERIFY(!AppHelper::findInResources(QStringLiteral("chevron-down.svg")).isEmpty());
        QVERIFY(chevron(QStringLiteral("chevron-down.svg")) != chevron(QStringLiteral("chevron-right.svg")));
    }

    void newExpanderIsExpanded()
    {
        NExpander expander(QStringLiteral("Title"));
        auto *inner = new QLabel(QStringLiteral("inside"));
        expander.setInnerWidget(inner);
        // A child widget counts as visible only when its window is shown, so without this call the
        // check on the inner widget would fail although the expander is expanded.
        expander.show();

        QVERIFY(expander.isExpanded());
        QVERIFY(expander.headerButton()->isChecked());
        QCOMPARE(expander.headerButton()->text(), QStringLiteral("Title"));
        QVERIFY(inner->isVisible());
        QCOMPARE(iconImage(expander.headerButton()), chevron(QStringLiteral("chevron-down.svg")));
        QCOMPARE(expander.headerRectangle()->background(), QColor(0xCC, 0xCC, 0xCC));
        QCOMPARE(expander.background(), QColor(Qt::white));
    }

    // Each row acts on a shown, expanded expander and names the state it
    // must end in and how often each signal fires on the way.
    void stateChanges_data()
    {
        // "action" is a comma-separated list of steps. The counts and the list in "states" cover
        // the same signals from two sides: the list has one entry for each expanded or collapsed
        // signal, in order.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expandedAfter");
        QTest::addColumn<int>("expandedSignals");
        QTest::addColumn<int>("collapsedSignals");
        QTest::addColumn<QList<bool>>("states");
        QTest::newRow("header click collapses") << "click" << false << 0 << 1 << QList<bool>{false};
        QTest::newRow("two clicks expand again") << "click,click" << true << 1 << 1 << QList<bool>{false, true};
        // expand() signals even though nothing changes, as does the second collapse() in the next
        // row. Signals follow the calls, not the changes, so a listener may get the same state
        // twice in a row.
        QTest::newRow("expand when expanded signals again") << "expand" << true << 1 << 0 << QList<bool>{true};
        QTest::newRow("collapse twice signals twice") << "collapse,collapse" << false << 0 << 2
                                                      << QList<bool>{false, false};
        QTest::newRow("collapse then expand") << "collapse,expand" << true << 1 << 1 << QList<bool>{false, true};
    }
    void stateChanges()
    {
        QFETCH(QString, action);
        QFETCH(bool, expandedAfter);
        QFETCH(int, expandedSignals);
        QFETCH(int, collapsedSignals);
        QFETCH(QList<bool>, states);

        NExpander expander(QStringLiteral("Title"));
        auto *inner = new QLabel(QStringLiteral("inside"));
        expander.setInnerWidget(inner);
        expander.show();
        // Made after the expander is set up and shown, so whatever it signals until then does not
        // enter the counts.
        QSignalSpy expandedSpy(&expander, &NExpander::expanded);
        QSignalSpy collapsedSpy(&expander, &NExpander::collapsed);
        QSignalSpy stateSpy(&expander, &NExpander::changedState);

        // A step other than "click" or "expand" counts as a collapse, so a misspelt step would
        // collapse without a warning.
        for (const QString &step : action.split(QLatin1Char(','))) {
            if (step == QLatin1String("click"))
                QTest::mouseClick(expander.headerButton(), Qt::LeftButton);
            else if (step == QLatin1String("expand"))
                expander.expand();
            else
                expander.collapse();
        }

        // Three views of one state: the flag, the header button's checked mark and the inner
        // widget. A path that updated only one or two of them would be found here.
        QCOMPARE(expander.isExpanded(), expandedAfter);
        QCOMPARE(expander.headerButton()->isChecked(), expandedAfter);
        QCOMPARE(inner->isVisible(), expandedAfter);
        QCOMPARE(expandedSpy.count(), expandedSignals);
        QCOMPARE(collapsedSpy.count(), collapsedSignals);
        // Collects the first argument of each changedState in order. For "click,click" this gives
        // {false, true}, which the plain counts could not tell from the reverse order.
        QList<bool> seen;
        for (const QList<QVariant> &arguments : stateSpy)
            seen << arguments.at(0).toBool();
        QCOMPARE(seen, states);
        QCOMPARE(iconImage(expander.headerButton()),
                 chevron(expandedAfter ? QStringLiteral("chevron-down.svg") : QStringLiteral("chevron-right.svg")));
    }

    // The chevron follows the theme of the moment the state was applied.
    void chevronInDarkTheme()
    {
        StyleHelper::Instance()->selectTheme(QStringLiteral("dark"));
        NExpander expander;
        expander.collapse();
        // Has to be taken while the dark theme is still selected. The image is then a fixed copy,
        // so the theme can be switched to render the light and the dark chevron for comparison.
        const QImage shown = iconImage(expander.headerButton());
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        QVERIFY(shown != chevron(QStringLiteral("chevron-right.svg")));
        StyleHelper::Instance()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(shown, chevron(QStringLiteral("chevron-right.svg")));
        // The later tests share the same StyleHelper, so the light theme from initTestCase() is
        // put back.
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    }

    void headerWidgetFillsTheButton()
    {
        NExpander expander(QStringLiteral("Title"));
        auto *headerContent = new QLabel(QStringLiteral("custom"));
        expander.setHeaderWidget(headerContent);
        expander.resize(200, 120);
        expander.show();
        // Layouts settle when the window is shown, so geometry is read only after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&expander));

        // The title has to go, as its text would otherwise be drawn under the custom widget, which
        // is a child of the button.
        QVERIFY(expander.headerButton()->text().isEmpty());
        QCOMPARE(headerContent->parentWidget(), expander.headerButton());
        QCOMPARE(headerContent->geometry(), expander.headerButton()->contentsRect());
        // Filling the button is not enough: a button too small for its content would pass the
        // geometry check but cut the widget off.
        QVERIFY(headerContent->width() >= headerContent->minimumSizeHint().width());
        QVERIFY(headerContent->height() >= headerContent->minimumSizeHint().height());
    }

    void extraWidgetFollowsTheButton()
    {
        NExpander expander(QStringLiteral("Title"));
        auto *extra = new QLabel(QStringLiteral("extra"));
        expander.setExtraWidget(extra);
        expander.resize(300, 120);
        expander.show();
        QVERIFY(QTest::qWaitForWindowExposed(&expander));

        QCOMPARE(extra->parentWidget(), expander.headerRectangle());
        // QRect::right() is the last column inside the button, so a widget placed directly beside
        // it starts at right() + 1.
        QVERIFY(extra->geometry().left() >= expander.headerButton()->geometry().right());
    }

    void headerLook()
    {
        NExpander expander;
        expander.setHeaderTextColor(QColor(0x12, 0x34, 0x56));
        // The style sheet is compared as exact text, so reordering its parts or changing a space
        // fails here even when the look is the same.
        QCOMPARE(expander.headerButton()->styleSheet(),
                 QStringLiteral("background: transparent; border: 0; padding: 1px; color:#123456"));

        // The float width ends as a whole number of pixels: 2.7 is cut to 2, not rounded to 3, and
        // the negative width below is held at 0.
        expander.setHeaderStyle(Qt::red, Qt::blue, 2.7f);
        QCOMPARE(expander.headerRectangle()->background(), QColor(Qt::red));
        QCOMPARE(expander.headerRectangle()->borderColor(), QColor(Qt::blue));
        QCOMPARE(expander.headerRectangle()->borderWidth(), 2);
        expander.setHeaderStyle(Qt::red, Qt::blue, -3.0f);
        QCOMPARE(expander.headerRectangle()->borderWidth(), 0);

        // Sets the background alone, replacing the red that setHeaderStyle() gave it.
        expander.setHeaderBackgroundColor(Qt::green);
        QCOMPARE(expander.headerRectangle()->background(), QColor(Qt::green));
    }
};

QTEST_MAIN(tst_NExpander)
#include "tst_NExpander.moc"
