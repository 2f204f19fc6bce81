// The settings page (category tabs, the virtual-device panel's tab and its
// visibility) and the about page (maker, links, authors and the system row).
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "GeneratorModelFixture.h"
#include "LanguageContext.h"
#include "PageAbout.h"
#include "PageSettings.h"
#include "PropertyListControl.h"
#include "PropertyTabWidget.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// An empty result means either that the file cannot be opened or that it has no PRETTY_NAME line.
// The about page test treats both alike and skips its system check.
QString prettySystemName()
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The key with its equals sign is 12 characters long, so mid(12) leaves the value alone:
        // PRETTY_NAME="Name 1" gives Name 1, without the quotes.
        if (line.startsWith("PRETTY_NAME="))
            return QString::fromUtf8(line.mid(12)).remove(QLatin1Char('"')).trimmed();
    }
    return QString();
}

// Looks through the labels at every depth below the widget and accepts a part of a label's text.
// Visibility plays no part, so it also works on a page that was never shown.
bool someLabelContains(const QWidget *widget, const QString &text)
{
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (label->text().contains(text))
            return true;
    return false;
}

} // namespace

// Every test, and every data row, gets a new fixture and model, so settings switched in one do not
// carry over through the model. The installed language does carry over, which makes the order of
// the slots matter.
class tst_SettingsAndAboutPages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Without a catalogue first: the English one stays installed afterwards.
    void panelJoinsTheVirtualDeviceTabByItsKey();
    void panelShowsForAdvancedDeviceDebugOnly_data();
    void panelShowsForAdvancedDeviceDebugOnly();
    void panelJoinsTheLastTabWithACatalogue();
    void editorsAreMadeWhenThePageFirstShows();
    void aboutPageNamesMakerAuthorsAndSystem();
    void panelAppearsWithoutTakingTheFocus();

private:
    // Members are destroyed in reverse order, so even without cleanup() the model would go before
    // the fixture it was made from.
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
    std::unique_ptr<DravisoneModel> m_model;
};

// When the fixture is not valid, QVERIFY leaves here before a model is made, and QtTest does not
// run the test itself.
void tst_SettingsAndAboutPages::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    QVERIFY(m_fixture->isValid());
    m_model = m_fixture->makeModel();
}

void tst_SettingsAndAboutPages::cleanup()
{
    // The model goes first, while the fixture that made it still exists.
    m_model.reset();
    m_fixture.reset();
}

void tst_SettingsAndAboutPages::panelJoinsTheVirtualDeviceTabByItsKey()
{
    PageSettings page(m_model.get());
    QTabWidget *tabs = page.tabs()->getTabWidget();
    const int index = page.virtualDevicesTab();
    // With no catalogue the tab shows its bare key. The text is compared in lower case, so the
    // key's capitals do not matter.
    QCOMPARE(tabs->tabText(index).toLower(), QStringLiteral("6.virtualdevices"));
    QVERIFY(tabs->widget(index)->isAncestorOf(page.virtualDevicesPanel()));
}

// All four combinations of the two switches; the panel is expected in the last one only.
void tst_SettingsAndAboutPages::panelShowsForAdvancedDeviceDebugOnly_data()
{
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("deviceDebug");
    QTest::newRow("neither") << false << false;
    QTest::newRow("debug only") << false << true;
    QTest::newRow("advanced only") << true << false;
    QTest::newRow("both") << true << true;
}

// The pages here are never shown, so isVisible() would be false in every row. isHidden() tells the
// panel's own state whatever its parents do.
void tst_SettingsAndAboutPages::panelShowsForAdvancedDeviceDebugOnly()
{
    QFETCH(bool, advanced);
    QFETCH(bool, deviceDebug);
    DravisoneSettings *settings = m_model->settings();
    PageSettings page(m_model.get());
    QVERIFY(page.virtualDevicesPanel()->isHidden());

    // Switched while the page exists, in either order.
    settings->setDeviceDebug(deviceDebug);
    settings->setAdvancedSettings(advanced);
    QCOMPARE(!page.virtualDevicesPanel()->isHidden(), advanced && deviceDebug);
    settings->setAdvancedSettings(false);
    QVERIFY(page.virtualDevicesPanel()->isHidden());
    // Puts the row's value back after the switch to false, because the second page below has to
    // find both settings as the row gives them.
    settings->setAdvancedSettings(advanced);

    // Read at construction too.
    PageSettings later(m_model.get());
    QCOMPARE(!later.virtualDevicesPanel()->isHidden(), advanced && deviceDebug);
}

void tst_SettingsAndAboutPages::panelJoinsTheLastTabWithACatalogue()
{
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    PageSettings page(m_model.get());
    QTabWidget *tabs = page.tabs()->getTabWidget();
    const int last = page.tabs()->tabCount() - 1;
    QCOMPARE(page.virtualDevicesTab(), last);
    QVERIFY(tabs->widget(last)->isAncestorOf(page.virtualDevicesPanel()));
    // Bare keys hold a dot, as in "6.virtualdevices", so a dot left in a title means a key that
    // was not translated.
    for (int i = 0; i < page.tabs()->tabCount(); ++i)
        QVERIFY2(!tabs->tabText(i).contains(QLatin1Char('.')), qPrintable(tabs->tabText(i)));
}

void tst_SettingsAndAboutPages::editorsAreMadeWhenThePageFirstShows()
{
    DravisoneSettings *settings = m_model->settings();
    PageSettings page(m_model.get());
    page.resize(1200, 800);
    // A page that was only constructed holds no property lists yet; the same search has to find
    // some after show().
    QVERIFY(page.findChildren<PropertyListControl *>().isEmpty());
    // Switched before the editors exist: the panel still follows.
    settings->setDeviceDebug(true);
    settings->setAdvancedSettings(true);

    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.findChildren<PropertyListControl *>().isEmpty());
    QVERIFY(page.tabs()->isVisible());
    QVERIFY(!page.virtualDevicesPanel()->isHidden());
    QVERIFY(page.tabs()->getTabWidget()->widget(page.virtualDevicesTab())->isAncestorOf(page.virtualDevicesPanel()));
    // Made once: showing the page again keeps the same editors.
    PropertyTabWidget *tabs = page.tabs();
    page.hide();
    page.show();
    // The same pointer shows that the tabs were not replaced, and the count of one shows that no
    // second set was added beside them.
    QCOMPARE(page.tabs(), tabs);
    QCOMPARE(page.findChildren<PropertyTabWidget *>().size(), 1);
    settings->setAdvancedSettings(false);
    QVERIFY(page.virtualDevicesPanel()->isHidden());
}

void tst_SettingsAndAboutPages::aboutPageNamesMakerAuthorsAndSystem()
{
    LanguageContext::setLanguage(QStringLiteral("en_US"));
    PageAbout page(m_model.get());
    QVERIFY(someLabelContains(&page, QStringLiteral("Stelmarquin LLC")));
    // authors() maps names to dates: the keys are the names, checked in English for left-over
    // Cyrillic letters, while the range loop further down runs over the dates.
    for (const QString &author : PageAbout::authors().keys()) {
        QVERIFY2(!author.contains(QRegularExpression(QStringLiteral("[А-Яа-я]"))), qPrintable(author));
        QVERIFY2(someLabelContains(&page, author), qPrintable(author));
    }
    QCOMPARE(PageAbout::authors().size(), 4);
    for (const QDateTime &date : PageAbout::authors())
        QVERIFY(date.isValid());

    // The links are looked for in the buttons' tooltips, not in their captions, so each target has
    // to be a tooltip in full.
    QStringList linkTargets;
    for (const QPushButton *button : page.findChildren<QPushButton *>())
        linkTargets << button->toolTip();
    for (const QString &link : PageAbout::links())
        QVERIFY2(linkTargets.contains(link), qPrintable(link));

    // Stands last because QSKIP ends the test: the maker, authors and links are checked on a
    // system without a name as well.
    const QString system = prettySystemName();
    if (system.isEmpty())
        QSKIP("This system names no distribution in /etc/os-release");
    QVERIFY2(someLabelContains(&page, system), qPrintable(system));
}

// Ticking the debugging devices shows their panel under the box; the focus
// stays on the box, not in the panel's first field (an empty file field with
// the focus frame, in the accent's red, read as an error).
void tst_SettingsAndAboutPages::panelAppearsWithoutTakingTheFocus()
{
    // Advanced settings are on and device debug is off before the page is made, so the box starts
    // unticked and one click brings the panel up.
    DravisoneSettings *settings = m_model->settings();
    settings->setAdvancedSettings(true);
    settings->setDeviceDebug(false);
    PageSettings page(m_model.get());
    QTabWidget *tabs = page.tabs()->getTabWidget();
    tabs->setCurrentIndex(page.virtualDevicesTab());
    page.show();
    // Keyboard focus belongs to the active window, so being exposed is not enough for the focus
    // check at the end.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QCheckBox *debugBox = nullptr;
    // Boxes inside the panel are left out. The loop does not stop at a match, so the last visible
    // box would win; the getDeviceDebug() check after the click shows that it was the right one.
    for (QCheckBox *box : tabs->currentWidget()->findChildren<QCheckBox *>())
        if (!page.virtualDevicesPanel()->isAncestorOf(box) && box->isVisible())
            debugBox = box;
    QVERIFY(debugBox);
    debugBox->setFocus();
    debugBox->click();
    kavtest::deliverQueued();
    QVERIFY(settings->getDeviceDebug());
    QVERIFY(page.virtualDevicesPanel()->isVisible());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(!page.virtualDevicesPanel()->isAncestorOf(focus),
             qPrintable(focus ? focus->metaObject()->className() : "none"));
}

QTEST_MAIN(tst_SettingsAndAboutPages)
#include "tst_SettingsAndAboutPages.moc"
