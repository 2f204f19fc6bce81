// The device search tab and its device buttons: model pictures, summaries,
// the favourite's star and countdown, starting a device, the list's order and
// filter, the connecting panel and the adapter warning.
#include "BaseDravisoneSettings.h"
#include "BatteryWidget.h"
#include "DeviceSearchWidget.h"
#include "DravisoneDeviceButton.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "FakeDiscoveryAgent.h"
#include "FakeTranslator.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "LanguageContext.h"
#include "MontageList.h"
#include "MontageListEditor.h"
#include "NTimer.h"
#include "PaintTestSupport.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// One day in milliseconds, 86,400,000, which still fits an int. Used as the connecting time-out,
// it keeps the real timer from firing during a test, so the test decides itself when the panel is
// hidden.
constexpr int kNever = 24 * 3600 * 1000;

// Builds a found device without hardware. The modes map a channel count to its rate in Hz; a QMap
// sorts by key, so the order in which a caller writes the modes has no effect.
DeviceInfo device(const QString &name, const QString &model = QStringLiteral("Headband"), int channels = 8,
                  QMap<int, float> modes = {{8, 250.0f}})
{
    DeviceInfo info;
    info.name = name;
    info.model = model;
    info.preferredChannelCount = channels;
    info.channelModes = modes;
    return info;
}

// Keeps the order of the buttons, so a comparison with an expected list checks the sorting as well
// as the content.
QStringList names(const QList<DravisoneDeviceButton *> &buttons)
{
    QStringList list;
    for (const DravisoneDeviceButton *b : buttons)
        list << b->name();
    return list;
}

// The search widget with its inner steps in reach.
class SearchUnderTest : public DeviceSearchWidget
{
public:
    using DeviceSearchWidget::DeviceSearchWidget;
    using DeviceSearchWidget::checkBluetooth;
    using DeviceSearchWidget::hideConnectingPanel;
    using DeviceSearchWidget::m_bluetoothTimer;
    using DeviceSearchWidget::m_bluetoothWarning;
    using DeviceSearchWidget::m_connectingPanel;
    using DeviceSearchWidget::m_connectingTimer;
    using DeviceSearchWidget::m_filter;
    using DeviceSearchWidget::m_noDevices;
    using DeviceSearchWidget::m_noMatch;
    using DeviceSearchWidget::m_searchRow;
    using DeviceSearchWidget::m_status;
    using DeviceSearchWidget::m_stopRow;
};

// Atomic because the adapter probe may read it on another thread than the one the test writes it
// on.
std::atomic_bool adapterUsable{true};

// What the montage dialog showed while it was open, and the objects it held.
struct MontageDialogSeen
{
    int opened = 0;
    // QPointers turn null when their object is destroyed, so after the dialog closes they tell
    // whether it and its montages were really deleted.
    QPointer<QDialog> dialog;
    QList<QPointer<MontageList>> montages;
    QString folder;
    QStringList rates;
    // Stays -1 if no editor was found, which sets that case apart from a table with no rows.
    int rows = -1;
    QString title;
};

// Answers the modal montage dialog of `button` as soon as it runs: notes what
// it shows, then closes it as its window's close button would.
QTimer *answerMontageDialog(DravisoneDeviceButton *button, MontageDialogSeen *seen)
{
    // The button owns the timer, so it needs no delete by the caller and cannot outlive the button
    // it looks at.
    auto *timer = new QTimer(button);
    // An interval of zero fires on each turn of the event loop, the dialog's own modal loop
    // included. That is how the dialog gets answered while the click that opened it has not yet
    // returned.
    timer->setInterval(0);
    // The button is the context object, so the connection ends with it. The record is captured as
    // a plain pointer and has to stay alive for as long as the timer can fire.
    QObject::connect(timer, &QTimer::timeout, button, [button, seen] {
        QDialog *dialog = button->montageDialog();
        // The timer also ticks before the dialog opens and after it has closed; those ticks must
        // count nothing.
        if (!dialog || !dialog->isVisible())
            return;
        ++seen->opened;
        seen->dialog = dialog;
        // The montages are noted while the dialog still holds them; once it has closed there may
        // be nothing left to find.
        for (MontageList *montage : dialog->findChildren<MontageList *>())
            seen->montages << montage;
        if (auto *editor = dialog->findChild<MontageListEditor *>()) {
            seen->folder = editor->montagesFolder();
            for (int i = 0; i < editor->frequencyBox()->count(); ++i)
                seen->rates << editor->frequencyBox()->itemText(i);
            seen->rows = editor->table()->rowCount();
            seen->title = editor->currentTitle();
        }
        // Closing comes last because it ends the modal loop, after which the dialog may be
        // destroyed. Everything read from it has to be copied out before.
        dialog->close();
    });
    timer->start();
    return timer;
}

// Every text a user reads on the widget and its children, tool tips too.
} // namespace

// Qt Test runs init and cleanup around each test function and around each row of a data table, so
// a row starts with a new fixture. A test's models and widgets are locals and are gone before
// cleanup drops that fixture.
class tst_DeviceSearch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void iconRules_data();
    void iconRules();
    void summary_data();
    void summary();
    void countdownShowsOnTheFavouriteOnly();
    void starMakesTheFavourite();
    void clickCancelsAnotherCountdownAndStartsTheDevice();
    void batteryFollowsTheRunningDevice();
    void summaryOpensTheMontageDialog();

    void orderAndFilter_data();
    void orderAndFilter();
    void messagesForNoDeviceAndNoMatch();
    void duplicatesAndNewSearch();
    void connectingPanelTimesOut();
    void searchRowAndStopRow();
    void adapterWarning();
    void look_data();
    void look();
    void rowTextsWhole_data();
    void rowTextsWhole();

private:
    // An empty name, the default, means that no device is the favourite.
    std::unique_ptr<DravisoneModel> makeModel(const QString &favourite = QString());

    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
};

void tst_DeviceSearch::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    // A failed check here makes Qt Test skip the test function, so no test runs on a broken
    // fixture.
    QVERIFY(m_fixture->isValid());
    // Some tests leave the flag false, and it is shared by all of them, so it is set back before
    // each run.
    adapterUsable = true;
    // The probe stands in for the question to the real Bluetooth adapter, which makes the result
    // independent of the machine. It has to be in place before a test builds its search widget.
    DeviceSearchWidget::adapterProbe = [] { return adapterUsable.load(); };
}

void tst_DeviceSearch::cleanup()
{
    // The order matters: pool tasks finish first, as one may still be calling the probe, then
    // their queued results are delivered, and only then are the probe and the fixture taken away.
    QThreadPool::globalInstance()->waitForDone();
    kavtest::deliverQueued();
    DeviceSearchWidget::adapterProbe = {};
    // The time-out is static and shared by all widgets; without this line the day-long value set
    // by connectingPanelTimesOut would carry over into later tests.
    DeviceSearchWidget::ConnectingTimeoutMs = 10000;
    m_fixture.reset();
}

std::unique_ptr<DravisoneModel> tst_DeviceSearch::makeModel(const QString &favourite)
{
    // The name is captured by reference, so the callback may only run while this call lasts,
    // before the temporary string behind it is gone.
    return m_fixture->makeModel([&favourite](DravisoneSettings &settings) { settings.setFavoriteDevice(favourite); });
}

void tst_DeviceSearch::iconRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    // This name also contains 4C, so the row fails if the 4C rule is asked before the belt rule.
    QTest::newRow("belt EEG first") << "TW2-EEG 4C" << "Quillotar";
    QTest::newRow("player") << "my EDFVirtualDevice" << "EDFDevice";
    QTest::newRow("generator, any case") << "generatordevice" << "GeneratorDevice";
    // The name fits both the prefix rule and the 8C rule, and its prefix is in lower case: the
    // prefix has to win whatever its case.
    QTest::newRow("Ka prefix before 8C") << "ka-8C" << "Kavrolinth";
    QTest::newRow("8C before 4C") << "ZV 8C 4C" << "Dravisone-8Hood";
    QTest::newRow("6E") << "X-6e" << "Dravisone-6E";
    QTest::newRow("6C family: Tide") << "tide 12" << "Dravisone-6C";
    QTest::newRow("6C family: prefix") << "Dravisone-6 A" << "Dravisone-6C";
    QTest::newRow("6C family: Co-brux6") << "co-brux6" << "Dravisone-6C";
    QTest::newRow("4c in lower case") << "head 4c" << "Dravisone-4C";
    QTest::newRow("EMG sensor") << "EMG-VIRA 0001" << "EMG-VIRA";
    QTest::newRow("ECG sensor") << "ecg-vira 2" << "ECG-VIRA";
    QTest::newRow("HDQ") << "HDQ-1" << "HDQ";
    // An unknown name falls back to the same picture as the 8C devices instead of yielding an
    // empty path.
    QTest::newRow("nothing matches") << "Unknown" << "Dravisone-8Hood";
}

void tst_DeviceSearch::iconRules()
{
    QFETCH(QString, name);
    QFETCH(QString, picture);
    const QString path = DravisoneDeviceButton::iconPath(name);
    // The path alone could be right while the picture is missing from the resources, so the next
    // check also looks the file up there.
    QCOMPARE(path, QStringLiteral(":/Images/DravisoneDevices/%1.svg").arg(picture));
    QVERIFY2(QFile::exists(path), qPrintable(path));
}

void tst_DeviceSearch::summary_data()
{
    QTest::addColumn<DeviceInfo>("info");
    QTest::addColumn<QString>("text");
    // The count and the rate come from different places: 8 is the preferred channel count, while
    // 500 Hz belongs to the 4-channel mode. The 8-channel mode's 250 Hz must not appear.
    QTest::newRow("headband") << device("ZV-8C", "Headband", 8, {{4, 500.0f}, {8, 250.0f}})
                              << "Automontage, 8 ch @ 500 Hz";
    // A virtual device has no montage, so its summary begins with the channel count.
    QTest::newRow("virtual") << device("GeneratorDevice", "Virtual", 1, {{1, 250.0f}}) << "1 ch @ 250 Hz";
    // The rate is written with six significant digits: 123.456789 becomes 123.457, while whole
    // rates such as 250 show no decimals.
    QTest::newRow("odd rate") << device("X", "Virtual", 2, {{2, 123.456789f}}) << "2 ch @ 123.457 Hz";
    // With no modes there is no rate to show; the rate part is left out, together with its @ sign,
    // and the count still comes from the preferred channel count.
    QTest::newRow("no modes") << device("ZV-4C", "Headband", 4, {}) << "Automontage, 4 ch";
}

void tst_DeviceSearch::summary()
{
    QFETCH(DeviceInfo, info);
    QFETCH(QString, text);
    // The button's source texts are Russian and are looked up by context and text. The fake
    // supplies just the two words the summary uses, so the expected strings do not depend on the
    // real catalogues.
    FakeTranslator english({{{"DravisoneDeviceButton", QStringLiteral("Автомонтаж")}, "Automontage"},
                            {{"DravisoneDeviceButton", QStringLiteral("к.")}, "ch"}});
    QCOMPARE(DravisoneDeviceButton::deviceSummary(info), text);
}

void tst_DeviceSearch::countdownShowsOnTheFavouriteOnly()
{
    auto model = makeModel(QStringLiteral("Fav"));
    DravisoneDeviceButton favourite(device("Fav"), model->core());
    DravisoneDeviceButton other(device("Other"), model->core());
    // No signal has been sent yet: the star has to take its state from the stored favourite when
    // the button is built.
    QVERIFY(favourite.starButton()->isChecked());
    QVERIFY(!other.starButton()->isChecked());

    // The tick is emitted by hand, so the test needs no clock. Both buttons hear it, and only the
    // one whose name is the favourite may react.
    emit model->favoriteDeviceTimeout(4);
    kavtest::deliverQueued();
    // The button itself is not shown in this test, so isVisible would be false in any case;
    // isHidden tells whether the line was hidden explicitly.
    QVERIFY(!favourite.countdownLine()->isHidden());
    // The text counts one higher than the signal: 4 reads as 5, and the last tick, 0, reads as 1.
    QVERIFY(favourite.countdownLine()->text().contains(QStringLiteral(" 5")));
    // The countdown line makes the button 24 pixels taller, 72 instead of 48, and the height has
    // to come back when the line goes.
    QCOMPARE(favourite.minimumHeight(), 72);
    QVERIFY(other.countdownLine()->isHidden());
    QCOMPARE(other.minimumHeight(), 48);

    emit model->favoriteDeviceTimeout(0);
    kavtest::deliverQueued();
    QVERIFY(favourite.countdownLine()->text().contains(QStringLiteral(" 1")));

    // A negative value means that no countdown is running, unlike 0, which is still its last step.
    emit model->favoriteDeviceTimeout(-1);
    kavtest::deliverQueued();
    QVERIFY(favourite.countdownLine()->isHidden());
    QCOMPARE(favourite.minimumHeight(), 48);
}

void tst_DeviceSearch::starMakesTheFavourite()
{
    auto model = makeModel();
    DravisoneDeviceButton a(device("A"), model->core());
    DravisoneDeviceButton b(device("B"), model->core());
    QTest::mouseClick(a.starButton(), Qt::LeftButton);
    kavtest::deliverQueued();
    QCOMPARE(model->favoriteDevice(), QStringLiteral("A"));
    QVERIFY(a.starButton()->isChecked());

    // Only B is clicked. A's star has to clear itself on hearing of the new favourite, or two
    // stars would stay lit.
    QTest::mouseClick(b.starButton(), Qt::LeftButton);
    kavtest::deliverQueued();
    QCOMPARE(model->favoriteDevice(), QStringLiteral("B"));
    QVERIFY(!a.starButton()->isChecked());
    QVERIFY(b.starButton()->isChecked());

    // A click on the favourite's own star takes the choice back and leaves an empty name, not the
    // previous favourite A.
    QTest::mouseClick(b.starButton(), Qt::LeftButton);
    kavtest::deliverQueued();
    QCOMPARE(model->favoriteDevice(), QString());
    QVERIFY(!b.starButton()->isChecked());
}

// A click on another device ends the favourite's countdown and starts the
// clicked one through the hub; the favourite's own click leaves the countdown
// to the model.
void tst_DeviceSearch::clickCancelsAnotherCountdownAndStartsTheDevice()
{
    auto model = makeModel(QStringLiteral("Fav"));
    VorbexCore *hub = model->core();
    // Picks the generator from the hub's own list, so that the button holds a device the hub can
    // start. If it is not listed, an empty device is returned and the name check below fails.
    const DeviceInfo generator = [&] {
        for (const DeviceInfo &info : hub->getFoundDevices())
            if (info.name == GeneratorVirtualDevice::deviceName)
                return info;
        return DeviceInfo();
    }();
    QCOMPARE(generator.name, GeneratorVirtualDevice::deviceName);
    DravisoneDeviceButton button(generator, hub);
    // The spies have to exist before the countdown and the click, since they record only what is
    // emitted after they are made.
    QSignalSpy timeouts(model.get(), &DravisoneModel::favoriteDeviceTimeout);
    QSignalSpy starting(hub, &VorbexCore::deviceStarting);
    QSignalSpy selected(&button, &DravisoneDeviceButton::selected);

    // A countdown running for the favourite (found later, say).
    QMetaObject::invokeMethod(model.get(), "favoriteDeviceTriggerAutoStart", Q_ARG(DeviceInfo, device("Fav")));
    // Nothing has been announced so far, so the first time-out caught below must come from the
    // click and not from the countdown's own ticks.
    QVERIFY(timeouts.isEmpty());
    button.click();
    // Further signals may follow the first, so only a lower bound is checked; what counts is that
    // the first one is -1, the end of the countdown.
    QCOMPARE(timeouts.count() >= 1, true);
    QCOMPARE(timeouts.first().at(0).toInt(), -1);
    // Checked before queued events are delivered: the start has to happen within the click itself.
    QCOMPARE(starting.count(), 1);
    QCOMPARE(hub->currentDeviceInfo().name, GeneratorVirtualDevice::deviceName);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().at(0).toString(), GeneratorVirtualDevice::deviceName);
    kavtest::deliverQueued();
}

void tst_DeviceSearch::batteryFollowsTheRunningDevice()
{
    auto model = makeModel();
    VorbexCore *hub = model->core();
    const DeviceInfo generator = hub->getFoundDevices().value(0);
    DravisoneDeviceButton running(generator, hub);
    DravisoneDeviceButton idle(device("Idle"), hub);
    running.click();
    kavtest::deliverQueued();
    QCOMPARE(hub->currentDeviceInfo().name, generator.name);

    // A level above the range is cut to it: 130 shows as 100. Both buttons share the hub, so the
    // idle one has to ignore a level that belongs to the running device.
    emit hub->deviceBatteryLevelUpdated(130);
    kavtest::deliverQueued();
    QVERIFY(!running.battery()->isHidden());
    QCOMPARE(running.battery()->level(), 100);
    QVERIFY(idle.battery()->isHidden());

    // A negative level means that none is known, and the battery is hidden rather than shown
    // empty.
    emit hub->deviceBatteryLevelUpdated(-1);
    kavtest::deliverQueued();
    QVERIFY(running.battery()->isHidden());
}

// The dialog is modal and deleted when it closes, and the default montages
// it was seeded with go with it.
void tst_DeviceSearch::summaryOpensTheMontageDialog()
{
    auto model = makeModel();
    model->settings()->setAllowCustomMontage(true);
    DeviceInfo headband = device(QStringLiteral("ZV-4C 0007"), "Headband", 4, {{2, 500.0f}, {4, 250.0f}});
    // Four names for four channels; they account for the four rows expected in the editor's table.
    headband.channelNames = QStringList{"O1", "O2", "T3", "T4"};
    DravisoneDeviceButton button(headband, model->core());
    MontageDialogSeen seen;
    // This has to be armed before the click: the dialog is modal, so the click does not return
    // until something closes it.
    QTimer *answer = answerMontageDialog(&button, &seen);

    button.summaryButton()->click();
    QCOMPARE(seen.opened, 1);
    // Checked straight after the click, without another turn of the event loop, so the dialog has
    // to be gone by the time the click returns.
    QVERIFY2(seen.dialog.isNull(), "the closed dialog is still there");
    QCOMPARE(button.montageDialog(), nullptr);
    QVERIFY(button.findChildren<QDialog *>().isEmpty());
    QCOMPARE(seen.montages.size(), 1);
    QVERIFY2(seen.montages.first().isNull(), "the default montage outlived its dialog");
    QCOMPARE(seen.folder, model->montagesFolder());
    // Rates in the order of the channel counts, the default montage shown.
    QCOMPARE(seen.rates, (QStringList{"500 Hz", "250 Hz"}));
    QCOMPARE(seen.rows, 4);
    QCOMPARE(seen.title, QStringLiteral("Automontage"));

    // Again: a fresh dialog each time.
    button.summaryButton()->click();
    QCOMPARE(seen.opened, 2);
    QVERIFY(seen.dialog.isNull());

    // A virtual device has no montage files.
    DravisoneDeviceButton generator(device(GeneratorVirtualDevice::deviceName, "Virtual", 1, {{1, 250.0f}}),
                                    model->core());
    // A record and a timer of its own keep a dialog opened by this button from being counted for
    // the first one.
    MontageDialogSeen none;
    answerMontageDialog(&generator, &none);
    generator.summaryButton()->click();
    // One more turn of the event loop lets the timer tick, so a dialog that opened late would
    // still be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(none.opened, 0);
    QVERIFY(generator.findChildren<QDialog *>().isEmpty());
    // The record is declared after the button and so is destroyed before it, while the button
    // still owns the timer; stopping it ends the use of the record.
    answer->stop();
}

void tst_DeviceSearch::orderAndFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // Code-unit order puts capitals before small letters: B is 0x42, G is 0x47 and a is 0x61, so
    // alpha comes last.
    QTest::newRow("empty: code-unit order") << "" << QStringList{"Beta", "Gamma-1", "alpha"};
    QTest::newRow("eta") << "eta" << QStringList{"Beta"};
    // Spaces around the filter are dropped and case is ignored, so this finds the same device as
    // the row before.
    QTest::newRow("capitals, spaces") << "  ETA  " << QStringList{"Beta"};
    QTest::newRow("hyphen") << "-1" << QStringList{"Gamma-1"};
}

void tst_DeviceSearch::orderAndFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    auto model = makeModel();
    // Switched off before the search starts; otherwise the generator would join the list and spoil
    // the expected names.
    model->settings()->virtualDevicesSettings()->setIsEnabled(false);
    VorbexCore *hub = model->core();
    SearchUnderTest search(model.get(), hub);
    hub->startDeviceSearch();
    kavtest::deliverQueued();
    // The devices arrive in an order that differs from the expected one, so a list that merely
    // kept the order of arrival would fail the first row.
    for (const QString &name : {QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma-1")})
        emit hub->deviceFound(device(name));
    kavtest::deliverQueued();
    search.m_filter->setText(filter);
    QCOMPARE(names(search.shownButtons()), shown);
}

void tst_DeviceSearch::messagesForNoDeviceAndNoMatch()
{
    auto model = makeModel();
    model->settings()->virtualDevicesSettings()->setIsEnabled(false);
    VorbexCore *hub = model->core();
    SearchUnderTest search(model.get(), hub);
    hub->startDeviceSearch();
    kavtest::deliverQueued();
    QVERIFY(search.buttons().isEmpty());
    // The two messages exclude each other: one stands for an empty list, the other for a list
    // whose devices are all held back by the filter.
    QVERIFY(!search.m_noDevices->isHidden());
    QVERIFY(search.m_noMatch->isHidden());

    emit hub->deviceFound(device(QStringLiteral("Beta")));
    kavtest::deliverQueued();
    search.m_filter->setText(QStringLiteral("zzz"));
    QVERIFY(search.m_noDevices->isHidden());
    QVERIFY(!search.m_noMatch->isHidden());
    QVERIFY(search.shownButtons().isEmpty());
}

void tst_DeviceSearch::duplicatesAndNewSearch()
{
    auto model = makeModel();
    VorbexCore *hub = model->core();
    SearchUnderTest search(model.get(), hub);
    // The hub knew the generator before this widget was built, so the widget has to take over
    // devices already found and not wait for the next signal.
    QCOMPARE(names(search.buttons()), QStringList{GeneratorVirtualDevice::deviceName});

    emit hub->deviceFound(device(QStringLiteral("Beta")));
    // The same name reported twice gives one button; with the generator that makes two.
    emit hub->deviceFound(device(QStringLiteral("Beta")));
    kavtest::deliverQueued();
    QCOMPARE(search.buttons().size(), 2);
    QPointer<DravisoneDeviceButton> beta = search.buttons().at(1);

    hub->startDeviceSearch();
    kavtest::deliverQueued();
    // Buttons removed with deleteLater are destroyed by a DeferredDelete event, which ordinary
    // event processing may leave waiting. Sending it here makes the pointer check below reliable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(beta.isNull());
    // The generator is reported anew by the new search.
    QCOMPARE(names(search.buttons()), QStringList{GeneratorVirtualDevice::deviceName});
}

void tst_DeviceSearch::connectingPanelTimesOut()
{
    // Set before the panel first opens, so that the timer starts with the long interval.
    DeviceSearchWidget::ConnectingTimeoutMs = kNever;
    auto model = makeModel();
    VorbexCore *hub = model->core();
    SearchUnderTest search(model.get(), hub);
    search.resize(400, 300);
    // The panel's isVisible can be true only if the window it sits in is shown.
    search.show();
    emit hub->deviceStarting();
    kavtest::deliverQueued();
    QVERIFY(search.m_connectingPanel->isVisible());
    QVERIFY(search.m_connectingTimer->isActive());
    QCOMPARE(search.m_connectingTimer->interval(), kNever);

    // A second start restarts the time-out: stop it first to see it come back.
    search.m_connectingTimer->stop();
    emit hub->deviceStarting();
    kavtest::deliverQueued();
    QVERIFY(search.m_connectingTimer->isActive());
    QVERIFY(search.m_connectingPanel->isVisible());

    // Time-out without deviceStarted: hidden, the start itself left alone.
    search.hideConnectingPanel();
    // The slot was called directly in place of the timer; it has to stop the timer too, or a later
    // tick would hide the panel of a newer start.
    QVERIFY(!search.m_connectingPanel->isVisible());
    QVERIFY(!search.m_connectingTimer->isActive());

    // Both signals are sent before either is delivered, as with a device that starts at once. They
    // have to be handled in this order, leaving the panel hidden.
    emit hub->deviceStarting();
    emit hub->deviceStarted();
    kavtest::deliverQueued();
    QVERIFY(!search.m_connectingPanel->isVisible());
}

void tst_DeviceSearch::searchRowAndStopRow()
{
    auto model = makeModel();
    VorbexCore *hub = model->core();
    SearchUnderTest search(model.get(), hub);
    QVERIFY(!search.m_searchRow->isHidden());
    QVERIFY(search.m_stopRow->isHidden());

    // Without an adapter a search ends at once; the virtual devices are listed.
    search.m_searchRow->click();
    kavtest::deliverQueued();
    QCOMPARE(search.m_status->text(), QStringLiteral("Start searching"));
    QCOMPARE(names(search.shownButtons()), QStringList{GeneratorVirtualDevice::deviceName});

    // A click on the device's button starts it through the hub.
    search.shownButtons().at(0)->click();
    kavtest::deliverQueued();
    QCOMPARE(hub->currentDeviceInfo().name, GeneratorVirtualDevice::deviceName);
    // While a device runs, the stop row takes the place of the search row and the filter is
    // locked. Stopping the device has to undo all three changes.
    QVERIFY(search.m_searchRow->isHidden());
    QVERIFY(!search.m_stopRow->isHidden());
    QVERIFY(!search.m_filter->isEnabled());
    // The running device stays listed whatever the filter says.
    search.m_filter->setText(QStringLiteral("nothing like it"));
    // A disabled field still accepts setText from code, so the filter did change; the running
    // device has to be exempt from it, or the user would lose sight of it.
    QCOMPARE(names(search.shownButtons()), QStringList{GeneratorVirtualDevice::deviceName});

    search.m_stopRow->click();
    kavtest::deliverQueued();
    QCOMPARE(hub->currentDeviceInfo().name, QString());
    QVERIFY(!search.m_searchRow->isHidden());
    QVERIFY(search.m_filter->isEnabled());
}

void tst_DeviceSearch::adapterWarning()
{
    // Set before the widget is built, so that its first check already finds no adapter.
    adapterUsable = false;
    auto model = makeModel();
    SearchUnderTest search(model.get(), model->core());
    // The answer arrives later than the request, so the check is repeated while events are
    // processed until it holds or times out.
    QTRY_VERIFY(!search.m_bluetoothWarning->isHidden());
    QCOMPARE(search.m_bluetoothWarning->text(), QStringLiteral("Bluetooth is not found or is disabled"));
    // The search still lists the virtual devices.
    QCOMPARE(names(search.buttons()), QStringList{GeneratorVirtualDevice::deviceName});

    // The timer's next check hides it; a tick asks once more, not twice.
    adapterUsable = true;
    // Called directly, which saves waiting for the three-second timer.
    search.checkBluetooth();
    QTRY_VERIFY(search.m_bluetoothWarning->isHidden());
    QCOMPARE(search.m_bluetoothTimer->interval(), 3000);
}

void tst_DeviceSearch::look_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("liveSwitch");
    QTest::newRow("light") << "light" << false;
    QTest::newRow("dark") << "dark" << false;
    // Begins in light and changes while the window is on screen, so it fails if colours or icons
    // are read only when the widgets are built.
    QTest::newRow("dark after a live switch") << "dark" << true;
}

void tst_DeviceSearch::look()
{
    QFETCH(QString, theme);
    QFETCH(bool, liveSwitch);
    // The application's own catalogues in English, as a user choosing English
    // sees the tab.
    QVERIFY(kavtest::useEnglishCatalogues());
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    adapterUsable = false;
    // The favourite has the name of one of the devices reported below, which brings a lit star and
    // the countdown into the picture.
    auto model = makeModel(QStringLiteral("ZV-8C 0042"));
    model->settings()->setAllowCustomMontage(true);
    // The model binds the theme to its setting: choose it afterwards.
    StyleHelper::Instance()->selectTheme(liveSwitch ? QStringLiteral("light") : theme);
    kavtest::deliverQueued();
    VorbexCore *hub = model->core();
    SearchUnderTest search(model.get(), hub);
    for (const DeviceInfo &info : {device(QStringLiteral("ZV-8C 0042")), device(QStringLiteral("TW2-EEG 17"), "Belt", 1, {{1, 1000.0f}}),
                                    device(QStringLiteral("EMG-VIRA 0001"), "Sensor", 1, {})})
        emit hub->deviceFound(info);
    kavtest::deliverQueued();
    QTRY_VERIFY(!search.m_bluetoothWarning->isHidden());
    emit model->favoriteDeviceTimeout(3);
    kavtest::deliverQueued();
    search.resize(560, 480);
    search.show();
    QVERIFY(QTest::qWaitForWindowExposed(&search));
    if (liveSwitch) {
        StyleHelper::Instance()->selectTheme(theme);
        kavtest::deliverQueued();
    }
    QCOMPARE(StyleHelper::Instance()->isDark(), theme == QStringLiteral("dark"));
    // Covers the Cyrillic block. Since the source texts are Russian, such a letter left on the
    // English tab means that a text has no translation.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (const QString &text : kavtest::shownTexts(&search))
        QVERIFY2(!text.contains(cyrillic), qPrintable(text));
    const QImage image = search.grab().toImage();
    // The suffix keeps the two dark rows from overwriting each other's picture.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/look-devicesearch-%1%2.png").arg(theme, liveSwitch ? "-live" : "");
    QVERIFY2(image.save(file), qPrintable(file));

    // The accent and warning texts read against what is under them (4.5:1),
    // and the warning's icon takes the theme's ink, not the light theme's dark one.
    const QImage pixels = kavtest::grabImage(&search);
    // Samples the background 4 pixels inside the corner and searches the area 6 pixels in from
    // each edge, so a border does not count as text. A widget at (10, 20) of 200 by 40 is sampled
    // at (14, 24) and searched from (16, 26) over 188 by 28.
    const auto textContrast = [&](QWidget *widget) {
        const QRect area(widget->mapTo(&search, QPoint()), widget->size());
        const QColor under = kavtest::pixelAt(pixels, area.left() + 4, area.top() + 4);
        return kavtest::strongestContrast(pixels, area.adjusted(6, 6, -6, -6), under);
    };
    QVERIFY2(textContrast(search.m_status) >= 4.5, qPrintable(QString::number(textContrast(search.m_status))));
    QVERIFY2(textContrast(search.m_bluetoothWarning) >= 4.5,
             qPrintable(QString::number(textContrast(search.m_bluetoothWarning))));
    // The icon is drawn on its own, so the warning's text cannot lend it contrast.
    const QImage icon = search.m_bluetoothWarning->icon().pixmap(24, 24).toImage();
    const QPoint warningCorner = search.m_bluetoothWarning->mapTo(&search, QPoint(4, 4));
    const QColor page = kavtest::pixelAt(pixels, warningCorner.x(), warningCorner.y());
    // A ratio of 1 means no contrast at all, so an empty or wholly transparent icon fails the
    // check below. Pixels with an alpha of 200 or less are skipped, as the blurred edges say
    // little about the ink.
    double iconContrast = 1;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.pixelColor(x, y).alpha() > 200)
                iconContrast = std::max(iconContrast, StyleHelper::ContrastRatio(icon.pixelColor(x, y), page));
    QVERIFY2(iconContrast >= 3.0, qPrintable(QString::number(iconContrast)));

    emit hub->deviceStarting();
    kavtest::deliverQueued();
    for (const QString &text : kavtest::shownTexts(&search))
        QVERIFY2(!text.contains(cyrillic), qPrintable(text));
    const QImage connecting = search.grab().toImage();
    QVERIFY(connecting.save(QCoreApplication::applicationDirPath()
                            + QStringLiteral("/look-devicesearch-connecting-%1%2.png").arg(theme, liveSwitch ? "-live" : "")));
    // The style helper is shared by the whole program, so the theme is set back for the tests that
    // follow.
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
}

void tst_DeviceSearch::rowTextsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    QTest::newRow("English, light") << "en_US" << "light";
    QTest::newRow("Russian, light") << "ru_RU" << "light";
    QTest::newRow("Russian, dark") << "ru_RU" << "dark";
}

// The search and stop rows show their texts in capitals: every letter stands
// whole, the longest (Russian "stop device") too.
void tst_DeviceSearch::rowTextsWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, theme);
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    // The comparison confirms that the language was really taken; otherwise a Russian row could
    // pass by measuring shorter texts.
    QCOMPARE(LanguageContext::setLanguage(language), language);
    adapterUsable = false;
    auto model = makeModel();
    StyleHelper::Instance()->selectTheme(theme);
    kavtest::deliverQueued();
    SearchUnderTest search(model.get(), model->core());
    search.resize(560, 480);
    search.show();
    QVERIFY(QTest::qWaitForWindowExposed(&search));
    kavtest::deliverQueued();
    QLabel *stopLabel = nullptr;
    // Picks the stop row's label that carries text; labels without any, such as one holding only a
    // picture, are passed over.
    for (QLabel *label : search.m_stopRow->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (!label->text().isEmpty())
            stopLabel = label;
    QVERIFY(stopLabel);
    // The idle round has to come first: the stop row appears only after the second round has
    // started a device.
    for (bool running : {false, true}) {
        if (running) {
            search.m_searchRow->click();
            kavtest::deliverQueued();
            QVERIFY(!search.shownButtons().isEmpty());
            search.shownButtons().at(0)->click();
            kavtest::deliverQueued();
        }
        QPushButton *row = running ? search.m_stopRow : search.m_searchRow;
        QLabel *label = running ? stopLabel : search.m_status;
        QVERIFY(row->isVisible());
        // The label's text is stored in its ordinary case, and capitals are wider. Measuring with
        // an upper-case font gives the width that the drawn letters need.
        QFont capitals = label->font();
        capitals.setCapitalization(QFont::AllUppercase);
        const int needed = QFontMetrics(capitals).horizontalAdvance(label->text());
        const QImage image = search.grab().toImage();
        // The picture is for looking at only; a failed save does not fail the test.
        image.save(QCoreApplication::applicationDirPath()
                   + QStringLiteral("/look-devicesearch-rows-%1-%2-%3.png").arg(language, theme, running ? "stop" : "search"));
        QVERIFY2(label->contentsRect().width() >= needed,
                 qPrintable(QStringLiteral("%1: %2 px for %3 px").arg(label->text()).arg(label->contentsRect().width()).arg(needed)));
        // A label can be wide enough and still reach past its row, where it would be cut off, so
        // its place within the row is checked too.
        const QRect onRow(label->mapTo(row, QPoint()), label->size());
        QVERIFY2(row->rect().contains(onRow), qPrintable(label->text()));
    }
    // The device is stopped while the model and the widget still exist; theme and language are
    // then set back because they apply to the whole process.
    model->core()->stopDevice();
    kavtest::deliverQueued();
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

// Supplies main with a QApplication, which widgets need. The class is declared in a source file,
// so its moc output has to be included after it.
QTEST_MAIN(tst_DeviceSearch)
#include "tst_DeviceSearch.moc"
