// The device page over the application model and the signal generator: its
// tabs and states, what reaches the live view, the heart rate, the subject
// fields around a finished record, and its look.
#include "BatteryWidget.h"
#include "DevicePageLook.h"
#include "DeviceSearchWidget.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EEGRecordingWidget.h"
#include "Experiment.h"
#include "FakeClock.h"
#include "FolderSelectWidget.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "HeartRateWidget.h"
#include "LanguageContext.h"
#include "PaintTestSupport.h"
#include "PageDevice.h"
#include "PulseRangeCalculator.h"
#include "PulseRangeViewer.h"
#include "SignalGraphic.h"
#include "SignalViewerWidget.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "VorbexCore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The page with its parts in reach.
class PageUnderTest : public PageDevice
{
public:
    // The using declarations below make protected members of PageDevice public here, so the tests
    // reach the page's real widgets.
    PageUnderTest(DravisoneModel *model, QWidget *parent = nullptr) : PageDevice(model, parent) {}
    using PageDevice::m_bottomBar;
    using PageDevice::m_commentField;
    using PageDevice::m_folderSelector;
    using PageDevice::m_heartRate;
    using PageDevice::m_liveView;
    using PageDevice::m_nameField;
    using PageDevice::m_recordingBar;
    using PageDevice::m_search;
    using PageDevice::m_stack;
    using PageDevice::m_tabButtons;

    // The buttons are looked up by the stack page they open. value() gives null for a page without
    // a button.
    QPushButton *searchTab() const { return m_tabButtons.value(m_search); }
    QPushButton *signalsTab() const { return m_tabButtons.value(m_liveView); }
    SignalGraphic *sweep() const { return m_liveView->findChild<SignalGraphic *>(); }
    // Finds a button by its text at the moment of the call: "Record" before a recording, the
    // running duration such as "00:06" during one. Null when no button matches, so callers check
    // the result before using it.
    QPushButton *barButton(const QString &iconlessText) const
    {
        for (QPushButton *button : m_recordingBar->findChildren<QPushButton *>())
            if (button->text() == iconlessText)
                return button;
        return nullptr;
    }
};

// The sweep display's horizontal pixels per sample for a rate, at the
// display's speed setting.
double pixelsPerSample(const SignalGraphic *sweep, double rate, int mmPerSecond)
{
    // Millimetres per second times pixels per millimetre gives pixels per second; dividing by the
    // samples per second leaves pixels per sample. At 50 mm/s, 4 pixels per mm and 250 Hz that is
    // 200 / 250 = 0.8.
    return mmPerSecond * sweep->pixelsPerMm() / rate;
}

} // namespace

class tst_PageDevice : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase() once, but init() and cleanup() around every data row, so each
    // row starts with a fixture of its own.
    void initTestCase();
    void init();
    void cleanup();

    void tabsAndStates_data();
    void tabsAndStates();
    void deviceStartShowsTheSignals();
    void displaySettingsWithoutADevice();
    void heartRate_data();
    void heartRate();
    void folderLockedWhileRecording();
    void subjectAroundAFinishedRecord_data();
    void subjectAroundAFinishedRecord();
    void closingTheWindow();
    void look_data();
    void look();

private:
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
};

void tst_PageDevice::initTestCase()
{
    // Before the theme manager is made: it takes its font from the
    // application's, as at the program's start.
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    // The tests compare visible texts such as "Device search" and "Record", so the language must
    // be fixed before a page is built.
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

void tst_PageDevice::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    QVERIFY(m_fixture->isValid());
    // A static hook, shared by all search widgets. It is set before a page exists, so that the
    // search page finds no adapter whatever the machine has.
    DeviceSearchWidget::adapterProbe = [] { return false; };
}

void tst_PageDevice::cleanup()
{
    // The hook would outlive the test, so it is emptied here. The model and the page are locals of
    // the test function and are already gone when the fixture is reset.
    DeviceSearchWidget::adapterProbe = {};
    m_fixture.reset();
}

void tst_PageDevice::tabsAndStates_data()
{
    QTest::addColumn<bool>("deviceRunning");
    QTest::newRow("built without a device") << false;
    QTest::newRow("built while a device runs") << true;
}

void tst_PageDevice::tabsAndStates()
{
    QFETCH(bool, deviceRunning);
    FakeClock clock;
    // Declared before the page here and in the other tests: locals are destroyed in reverse order,
    // so the page goes before the model it was given.
    auto model = m_fixture->makeModel();
    if (deviceRunning) {
        GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
        QVERIFY(generator);
        kavtest::GeneratorModelFixture::feed(clock, generator, 1);
        QVERIFY(model->core()->isDeviceStarted());
        // A period of the pulse range has ended before the page is made.
        PulseRangeCalculator *ranges = model->pulseRangeCalculator();
        // Intervals between beats in milliseconds; 60000 divided by each gives 75, 60 and 80 beats
        // per minute. The highest and lowest make the "80/60" expected below.
        for (float rr : {800.0f, 1000.0f, 750.0f})
            ranges->addValue(rr);
        // Called by name through the meta-object, which ends the period at once instead of waiting
        // for it to run out. The result is false if no such method can be invoked.
        QVERIFY(QMetaObject::invokeMethod(ranges, "finishPeriod"));
        QCOMPARE(ranges->history().size(), 1);
    }
    PageUnderTest page(model.get());
    kavtest::deliverQueued();
    // The page shows the running device's state at once, not after its next
    // event: the rate in the header's battery, the last pulse range.
    auto *battery = page.findChild<BatteryWidget *>();
    auto *pulseRange = page.findChild<PulseRangeViewer *>();
    QVERIFY(battery && pulseRange);
    // Comparing with the flag covers both rows: the rate must be there with a device and absent
    // without one.
    QCOMPARE(battery->toolTip().contains(QStringLiteral("250 Hz")), deviceRunning);
    QCOMPARE(pulseRange->text(), deviceRunning ? QStringLiteral("80/60") : QStringLiteral("-/-"));

    QCOMPARE(page.searchTab()->toolTip(), QStringLiteral("Device search"));
    QCOMPARE(page.signalsTab()->toolTip(), QStringLiteral("Signals"));
    // Either way the page opens on the search tab without the bottom bar.
    QCOMPARE(page.m_stack->currentWidget(), page.m_search);
    QVERIFY(page.m_bottomBar->isHidden());
    QVERIFY(page.searchTab()->isChecked());
    QVERIFY(!page.signalsTab()->isChecked());
    QVERIFY(page.searchTab()->isEnabled());
    QCOMPARE(page.signalsTab()->isEnabled(), deviceRunning);
    QCOMPARE(page.m_recordingBar->isHidden(), !deviceRunning);
    // Without a device the Signals tab is disabled and a click on it would do nothing, so the
    // switching below applies to the running row only.
    if (!deviceRunning)
        return;

    page.signalsTab()->click();
    QCOMPARE(page.m_stack->currentWidget(), page.m_liveView);
    QVERIFY(!page.m_bottomBar->isHidden());
    QVERIFY(page.signalsTab()->isChecked());
    QVERIFY(!page.searchTab()->isChecked());
    // A click on the tab already shown keeps it shown and checked.
    page.signalsTab()->click();
    // A checkable button normally unchecks itself on a second click, which would leave the shown
    // page without a marked tab.
    QVERIFY(page.signalsTab()->isChecked());
    QCOMPARE(page.m_stack->currentWidget(), page.m_liveView);
    page.searchTab()->click();
    QVERIFY(page.m_bottomBar->isHidden());
    QVERIFY(!page.signalsTab()->isChecked());
}

void tst_PageDevice::deviceStartShowsTheSignals()
{
    FakeClock clock;
    auto model = m_fixture->makeModel();
    // Here the page exists before the device starts, the reverse of tabsAndStates(). Only this
    // order makes the page switch to the signals by itself; a page built over a running device
    // opens on the search.
    PageUnderTest page(model.get());
    SignalGraphic *sweep = page.sweep();
    QVERIFY(sweep);
    // No device, no rate: the view keeps a picture it can draw once data come.
    QVERIFY(sweep->pixelsPerSample() > 0);

    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    QCOMPARE(page.m_stack->currentWidget(), page.m_liveView);
    QVERIFY(!page.m_bottomBar->isHidden());
    QVERIFY(page.signalsTab()->isEnabled() && page.signalsTab()->isChecked());
    QVERIFY(!page.m_recordingBar->isHidden());
    QCOMPARE(sweep->channelNames(), QStringList{QStringLiteral("ECG")});
    const int speed = model->settings()->getVisualXSeconds();
    // The generator delivers 250 samples per second, so the view must have taken its rate from the
    // device that just started.
    QCOMPARE(sweep->pixelsPerSample(), pixelsPerSample(sweep, 250, speed));

    // The hub's blocks go on to the view.
    const QList<int> before = sweep->pendingSamples();
    QCOMPARE(before.size(), 1);
    const double cursorBefore = sweep->cursor();
    kavtest::GeneratorModelFixture::feed(clock, generator, 1);
    // Buffered, or already drawn when the display's timers ran meanwhile.
    QVERIFY2(sweep->pendingSamples().value(0) > before.value(0) || sweep->cursor() != cursorBefore,
             qPrintable(QString::number(sweep->pendingSamples().value(0))));

    // A stop does not take the page back: Signals stays on offer.
    model->core()->stopDevice();
    kavtest::deliverQueued();
    QVERIFY(page.signalsTab()->isEnabled());
    QVERIFY(!page.m_recordingBar->isHidden());
    QCOMPARE(page.m_stack->currentWidget(), page.m_liveView);
}

void tst_PageDevice::displaySettingsWithoutADevice()
{
    auto model = m_fixture->makeModel();
    PageUnderTest page(model.get());
    SignalGraphic *sweep = page.sweep();
    const double perMm = sweep->pixelsPerMm();
    // The vertical scale is in microvolts per millimetre, so dividing pixels per millimetre by it
    // gives pixels per microvolt.
    QCOMPARE(sweep->pixelsPerMicrovolt(), perMm / model->settings()->getVisualYScale());

    const double before = sweep->pixelsPerSample();
    model->settings()->setVisualXSeconds(100);
    QCOMPARE(sweep->pixelsPerSample(), before); // queued
    kavtest::deliverQueued();
    // The settings start at 50 mm/s, so 100 doubles the width of a sample. The product is taken
    // first, in floating point; 100 / 50 alone would be an integer division.
    QCOMPARE(sweep->pixelsPerSample(), before * 100 / 50);

    model->settings()->setVisualYScale(20);
    kavtest::deliverQueued();
    // Uses the pixels per millimetre measured at the start, so the check also requires that
    // neither setting changes them.
    QCOMPARE(sweep->pixelsPerMicrovolt(), perMm / 20);
}

void tst_PageDevice::heartRate_data()
{
    QTest::addColumn<float>("bpm");
    QTest::addColumn<QString>("text");
    QTest::newRow("cut, not rounded") << 72.9f << "72 BPM";
    QTest::newRow("whole") << 60.0f << "60 BPM";
    // Cut to a whole number this would be 0, which is shown as no value and not as "0 BPM".
    QTest::newRow("below one") << 0.5f << "";
    QTest::newRow("no rhythm") << -1.0f << "";
}

void tst_PageDevice::heartRate()
{
    QFETCH(float, bpm);
    QFETCH(QString, text);
    auto model = m_fixture->makeModel();
    PageUnderTest page(model.get());
    // Signals are public in Qt, so the test can send a rate for the model without producing a
    // heartbeat. The text is checked with no event delivery in between, so the page has to react
    // directly, unlike with the display settings.
    emit model->newHeartRate(bpm);
    QCOMPARE(page.m_heartRate->text(), text);
    // Icon page 0 goes with a shown rate, page 1 with an empty text.
    QCOMPARE(page.m_heartRate->iconPage(), text.isEmpty() ? 1 : 0);
}

void tst_PageDevice::folderLockedWhileRecording()
{
    auto model = m_fixture->makeModel();
    QVERIFY(kavtest::GeneratorModelFixture::startGenerator(*model));
    PageUnderTest page(model.get());
    QVERIFY(page.m_folderSelector->isEnabled());
    QPushButton *record = page.barButton(QStringLiteral("Record"));
    QVERIFY(record);
    record->click();
    kavtest::deliverQueued();
    QVERIFY(!page.m_folderSelector->isEnabled());

    // A second page opened during the recording offers no other folder either.
    PageUnderTest second(model.get());
    // No events are delivered after the second page is built, so it must read the recording state
    // while it is constructed.
    QVERIFY(!second.m_folderSelector->isEnabled());

    // Stopped through the core and not through a button of either page, so both have to learn of
    // it from the model.
    model->core()->stopRecord();
    kavtest::deliverQueued();
    QVERIFY(page.m_folderSelector->isEnabled());
    QVERIFY(second.m_folderSelector->isEnabled());
}

void tst_PageDevice::subjectAroundAFinishedRecord_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("erased after the record") << true;
    QTest::newRow("kept for the next record") << false;
}

void tst_PageDevice::subjectAroundAFinishedRecord()
{
    QFETCH(bool, erase);
    FakeClock clock;
    // The lambda sets the option while the model is being made, so it holds before the page and
    // the first record exist.
    auto model = m_fixture->makeModel([erase](DravisoneSettings &s) { s.setErasePatientNameAfterRecord(erase); });
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    PageUnderTest page(model.get());
    QPushButton *record = page.barButton(QStringLiteral("Record"));
    QVERIFY(record);
    // Both spies are connected before the first click; a signal sent earlier would be missed and
    // the counts below would be off.
    QSignalSpy finished(model.get(), &DravisoneModel::newRecordFinished);
    QSignalSpy started(model->core(), &VorbexCore::recordStarted);

    auto recordFewSeconds = [&] {
        // Read anew on each call, so the same helper waits for the first record and then for the
        // second.
        const qsizetype before = finished.count();
        record->click();
        kavtest::GeneratorModelFixture::feed(clock, generator, 3);
        model->core()->stopRecord();
        kavtest::deliverQueued();
        // The record's peaks are found on a worker.
        QTRY_COMPARE(finished.count(), before + 1);
    };
    QTest::keyClicks(page.m_nameField, QStringLiteral("Mouse 7"));
    QTest::keyClicks(page.m_commentField, QStringLiteral("after the injection"));
    recordFewSeconds();
    // A QTRY_COMPARE that fails inside the lambda leaves only the lambda, so the count is checked
    // again here to stop the test.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(started.count(), 1);
    // The first argument of recordStarted tells where the record lies. reload() then reads the
    // subject back from there, so what was stored is checked and not the page's fields.
    Experiment first(started.at(0).at(0).toString(), false);
    QVERIFY(first.reload());
    QCOMPARE(first.getPatientName(), QStringLiteral("Mouse 7"));
    QCOMPARE(first.getPatientComment(), QStringLiteral("after the injection"));
    // The fields are compared only after the record has finished, since that is when they are
    // cleared. The record itself must keep the name in both rows.
    QCOMPARE(page.m_nameField->text(), erase ? QString() : QStringLiteral("Mouse 7"));
    QCOMPARE(page.m_commentField->text(), erase ? QString() : QStringLiteral("after the injection"));

    // The next record gets what the fields now say.
    clock.advance(1000);
    recordFewSeconds();
    QCOMPARE(finished.count(), 2);
    QCOMPARE(started.count(), 2);
    Experiment second(started.at(1).at(0).toString(), false);
    QVERIFY(second.reload());
    QCOMPARE(second.getPatientName(), erase ? QString() : QStringLiteral("Mouse 7"));
    QCOMPARE(second.getPatientComment(), erase ? QString() : QStringLiteral("after the injection"));
}

void tst_PageDevice::closingTheWindow()
{
    auto model = m_fixture->makeModel();
    // Made on the heap because a window may be set to delete itself when closed, which would be
    // fatal for an object on the stack. The QPointer turns null if that happens, and the test
    // deletes the page itself at the end.
    auto *page = new PageUnderTest(model.get());
    QPointer<PageUnderTest> alive(page);
    QSignalSpy closing(page, &PageDevice::closing);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    // close() returns true only if the page accepted the close event.
    QVERIFY(page->close());
    QCOMPARE(closing.count(), 1);
    QVERIFY(!page->isVisible());
    QVERIFY(alive);
    delete page;
}

void tst_PageDevice::look_data()
{
    // The rows come from a helper, which must supply the columns `theme` and `liveSwitch` fetched
    // in look().
    kavtest::addDevicePageLookRows();
}

void tst_PageDevice::look()
{
    QFETCH(QString, theme);
    QFETCH(bool, liveSwitch);
    // A fixed local time, so that whatever the picture takes from this clock is the same on each
    // run.
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(14, 3, 9, 45)).toMSecsSinceEpoch());
    auto model = m_fixture->makeModel();
    // The path is joined without a separator, so recordsFolder() has to end with one. mkpath()
    // creates the missing parents as well.
    QVERIFY(QDir().mkpath(model->recordsFolder() + "Mice/Group A"));
    // Called before the page is built, while switchThemeLive() comes once it is filled. Both get
    // the row's values, and after the second the row's theme must be the active one, however it
    // was reached.
    kavtest::selectThemeForBuild(theme, liveSwitch);
    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    PageUnderTest page(model.get());
    QVERIFY(kavtest::showDevicePage(&page, *model));
    // A page built over a running device opens on the search tab, so showDevicePage() must have
    // moved it to the signals.
    QCOMPARE(page.m_stack->currentWidget(), page.m_liveView);
    QTest::keyClicks(page.m_nameField, QStringLiteral("Mouse 7"));
    QTest::keyClicks(page.m_commentField, QStringLiteral("after the injection"));
    page.barButton(QStringLiteral("Record"))->click();
    // Six seconds of signal, which the stop button must show as "00:06" below.
    kavtest::GeneratorModelFixture::feed(clock, generator, 6);
    // Sent after the signal, so a rate worked out from the generated data does not replace it
    // before the picture is taken.
    emit model->newHeartRate(61.4f);
    kavtest::switchThemeLive(theme, liveSwitch);
    QCOMPARE(StyleHelper::Instance()->isDark(), theme == QStringLiteral("dark"));
    // Let the sweep display's debounce timers draw what arrived.
    QTest::qWait(100);
    // The picture is kept beside the test program for viewing by eye, under a name such as
    // look-pagedevice-dark-live.png for each row. The checks below use a grab of their own.
    const QImage image = page.grab().toImage();
    const QString file = QCoreApplication::applicationDirPath()
                         + QStringLiteral("/look-pagedevice-%1%2.png").arg(theme, liveSwitch ? "-live" : "");
    QVERIFY2(image.save(file), qPrintable(file));

    // The duration stands whole on the stop button, the subject in its field.
    QPushButton *stop = page.barButton(QStringLiteral("00:06"));
    QVERIFY2(stop && stop->isVisible(), "no visible stop button with the duration");
    // The button needs room for the text and the icon together; any narrower and the duration
    // would be cut off.
    QVERIFY(stop->width() >= stop->fontMetrics().horizontalAdvance(stop->text()) + stop->iconSize().width());
    for (QLineEdit *field : {page.m_nameField, page.m_commentField})
        QVERIFY(field->width() >= field->fontMetrics().horizontalAdvance(field->text()));
    // Icons and texts stand out from the page's background in either theme.
    const QImage pixels = kavtest::grabImage(&page);
    // One pixel near the bottom left corner serves as the background colour, so this spot must
    // stay free of any widget's drawing.
    const QColor background = kavtest::pixelAt(pixels, 2, page.height() - 2);
    // mapTo() turns the widget's own origin into page coordinates, since the picture covers the
    // whole page and the widgets sit at different depths inside it.
    const auto ink = [&](QWidget *widget) {
        return kavtest::inkCount(pixels, QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size()), background);
    };
    QVERIFY2(ink(stop) > 60, "stop button");
    QVERIFY2(ink(page.m_heartRate) > 60, "heart rate");
    // Icons and small captions cover less area than the button and the heart rate, hence the lower
    // limit of 20 instead of 60.
    QVERIFY2(ink(page.searchTab()) > 20, "search tab icon");
    for (QLabel *caption : page.m_bottomBar->findChildren<QLabel *>(QStringLiteral("subtext")))
        QVERIFY2(ink(caption) > 20, qPrintable(caption->text()));

    model->core()->stopRecord();
    kavtest::deliverQueued();
    // StyleHelper is a single instance that outlives the row, so the light theme is put back for
    // whatever runs next.
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
}

// This test is a program of its own with its own main(), apart from the montage editor's.
QTEST_MAIN(tst_PageDevice)
#include "tst_PageDevice.moc"
