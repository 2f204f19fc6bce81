// The live tab and its frame: channel sets, pausing and the waiting notice,
// dropped blocks, scale steps from the wheel and the main window's arrow
// keys, and its look over the signal generator.
#include "BaseDravisoneMainWindow.h"
#include "DataFiltersWidget.h"
#include "DeviceHeaderedWidget.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "FakeClock.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "LanguageContext.h"
#include "MenuButton.h"
#include "PropertyListControl.h"
#include "SignalGraphic.h"
#include "SignalQualityWidget.h"
#include "BatteryWidget.h"
#include "SignalViewerWidget.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Counts the hooks and checks that each runs before its signal.
class HookedFrame : public DeviceHeaderedWidget
{
public:
    // Both lambdas run during the emission, so they see whether the matching hook has already
    // counted. A signal that came before its hook would find the counter still at zero, provided
    // the test cleared the counters beforehand.
    HookedFrame() : DeviceHeaderedWidget(nullptr, nullptr)
    {
        connect(this, &DeviceHeaderedWidget::channelsSet, this, [this] { signalAfterHook &= channelHooks > 0; });
        connect(this, &DeviceHeaderedWidget::channelsFiltered, this, [this] { signalAfterHook &= visibleHooks > 0; });
    }

    int channelHooks = 0;
    int visibleHooks = 0;
    int pausedHooks = 0;
    int resumedHooks = 0;
    // Sticky: `&=` keeps it false after one early signal, even if later ones come in the right
    // order.
    bool signalAfterHook = true;

protected:
    void channelsUpdated() override { ++channelHooks; }
    void visibleChannelsUpdated() override { ++visibleHooks; }
    void visualPaused() override { ++pausedHooks; }
    void visualResumed() override { ++resumedHooks; }
};

// Sends one key release straight to the window and waits for its handling, so callers can check
// the settings at once. A new event starts out accepted; a false result therefore means that a
// handler called ignore() on it.
bool releaseKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &event);
    return event.isAccepted();
}

// The outer list holds the channels and each inner list that channel's samples, so flatBlock(2,
// 10) is two lists of ten zeros. The outer size is what the channel count tests vary.
QList<QList<float>> flatBlock(int channels, int samples)
{
    return QList<QList<float>>(channels, QList<float>(samples, 0.0f));
}

// The share of pixels of the image that differ clearly from `background`.
double inkShare(const QImage &image, const QRect &area, const QColor &background)
{
    // The distance is the sum of the red, green and blue differences and must exceed 60. On white,
    // a pixel of (235, 235, 235) sums to exactly 60 and is not ink, while (234, 235, 235) gives 61
    // and is. The area must lie within the image and must not be empty, because its pixel count is
    // the divisor.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++ink;
        }
    }
    return double(ink) / (area.width() * area.height());
}

} // namespace

// Qt Test runs the private slots as tests and pairs each `_data` slot with the test of the same
// name. init() and cleanup() surround every data row, not just every function.
class tst_SignalViewerWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void channelSets_data();
    void channelSets();
    void pauseFollowsTheDataAndTheSize();
    void narrowHeaderPutsTheQualityRowBelow();
    void blocksOfAnotherChannelCountAreDropped();
    void arrowKeysStepTheScales_data();
    void arrowKeysStepTheScales();
    void heldArrowKeyStepsOnce();
    void twoLiveTabsStepOnce();
    void wheelStepsTheScales();
    void settingsReachTheDisplay();
    void hubChannelScalesReachTheDisplay();
    void look_data();
    void look();

private:
    // Held by pointer so that it can be built and destroyed around each row. The models that tests
    // make from it are locals, gone by the time cleanup() runs.
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
};

// A fresh fixture per row matters because the tests change settings, while
// arrowKeysStepTheScales() expects to begin at 10 and 50 in each of its rows. If the check fails
// here, Qt Test does not run the test body.
void tst_SignalViewerWidget::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    QVERIFY(m_fixture->isValid());
}

// Pending queued work is delivered while the fixture still exists; resetting first would leave it
// to run after the fixture is gone.
void tst_SignalViewerWidget::cleanup()
{
    kavtest::deliverQueued();
    m_fixture.reset();
}

// Each row starts from a frame that already has A, B and C, all visible. An empty `visible` column
// means that setVisibleChannels() is not called, not that nothing is to be shown. The last two
// columns are the expected numbers of channelsSet and channelsFiltered signals.
void tst_SignalViewerWidget::channelSets_data()
{
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("channelSets");
    QTest::addColumn<int>("filtered");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("same channels again") << abc << QStringList() << abc << 0 << 0;
    QTest::newRow("new channels, all visible") << QStringList{"A", "B", "D"} << QStringList() << QStringList{"A", "B", "D"} << 1 << 1;
    // Order is part of the channel set: the same three names in another order count as a change
    // and raise both signals.
    QTest::newRow("channels reordered") << QStringList{"C", "B", "A"} << QStringList() << QStringList{"C", "B", "A"} << 1 << 1;
    QTest::newRow("asked order kept") << abc << QStringList{"C", "A"} << QStringList{"C", "A"} << 0 << 1;
    QTest::newRow("unknown names dropped") << abc << QStringList{"X", "B", "Y"} << QStringList{"B"} << 0 << 1;
    QTest::newRow("unchanged subset") << abc << abc << abc << 0 << 0;
    // Asking for unknown names alone leaves an empty visible list, and going from three channels
    // to none is still reported as one change.
    QTest::newRow("nothing known") << abc << QStringList{"X"} << QStringList() << 0 << 1;
}

void tst_SignalViewerWidget::channelSets()
{
    QFETCH(QStringList, channels);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, expected);
    QFETCH(int, channelSets);
    QFETCH(int, filtered);

    HookedFrame frame;
    frame.setChannels({"A", "B", "C"});
    QCOMPARE(frame.visibleChannels(), QStringList({"A", "B", "C"}));
    // The first setChannels() has already run the hooks. Clearing the counters lets the later
    // comparisons cover just this row's change, and makes signalAfterHook demand a hook call that
    // belongs to it.
    frame.channelHooks = frame.visibleHooks = 0;
    QSignalSpy sets(&frame, &DeviceHeaderedWidget::channelsSet);
    QSignalSpy filters(&frame, &DeviceHeaderedWidget::channelsFiltered);

    frame.setChannels(channels);
    if (!visible.isEmpty())
        frame.setVisibleChannels(visible);

    QCOMPARE(frame.channels(), channels);
    QCOMPARE(frame.visibleChannels(), expected);
    QCOMPARE(sets.size(), channelSets);
    QCOMPARE(filters.size(), filtered);
    // Hooks and signals must match in number: a change with no effect runs neither, and a real one
    // runs each once.
    QCOMPARE(frame.channelHooks, channelSets);
    QCOMPARE(frame.visibleHooks, filtered);
    QVERIFY(frame.signalAfterHook);
    // In rows without a change the spy is empty, so last() would have nothing to return.
    if (filtered)
        QCOMPARE(filters.last().first().toStringList(), expected);
}

// Follows one viewer through its states in order: waiting with the button disabled, running after
// the first block, paused by a click, and running again after a resize. Each step relies on the
// one before it.
void tst_SignalViewerWidget::pauseFollowsTheDataAndTheSize()
{
    {
        // The plain frame has no pause button, and a pause request leaves it unpaused. The inner
        // scope destroys it before the viewer is made.
        HookedFrame frame;
        frame.setPaused(true); // not pausable: nothing
        QVERIFY(!frame.isPaused());
        QCOMPARE(frame.pauseButton(), nullptr);
    }

    auto model = m_fixture->makeModel();
    SignalViewerWidget viewer(model.get(), model->core());
    viewer.resize(700, 400);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setChannels({"ECG"});
    QPushButton *pause = viewer.pauseButton();
    QVERIFY(pause && pause->isVisible());
    QVERIFY(viewer.waitingLabel()->isVisible());
    QVERIFY(!pause->isEnabled());
    QCOMPARE(pause->toolTip(), QStringLiteral("Pause visual data"));

    // One list matches the single channel set above, so this block is of the right shape. Its
    // arrival ends the waiting state and enables the button.
    viewer.addData(flatBlock(1, 25));
    QVERIFY(viewer.waitingLabel()->isHidden());
    QVERIFY(pause->isEnabled());

    QSignalSpy paused(&viewer, &DeviceHeaderedWidget::paused);
    pause->click();
    QVERIFY(viewer.isPaused());
    QVERIFY(viewer.graphic()->isFrozen());
    QCOMPARE(pause->toolTip(), QStringLiteral("Continue visual data"));
    viewer.setPaused(true); // unchanged: nothing
    // The single signal comes from the click; repeating the same state through setPaused() adds
    // none. The count below reaches 2 through the resize alone.
    QCOMPARE(paused.size(), 1);

    // A resized display starts its picture afresh: the frozen one would lie.
    viewer.resize(640, 380);
    QVERIFY(!viewer.isPaused());
    QVERIFY(!viewer.graphic()->isFrozen());
    QCOMPARE(paused.size(), 2);
    QCOMPARE(paused.last().first().toBool(), false);
    QCOMPARE(pause->toolTip(), QStringLiteral("Pause visual data"));
}

void tst_SignalViewerWidget::narrowHeaderPutsTheQualityRowBelow()
{
    HookedFrame frame;
    SignalQualityWidget *quality = frame.qualityWidget();
    // Eight circles need 8 * 22 + 7 = 183 pixels by the sizes the quality row's own test expects.
    // That fits in the 600-pixel frame but not in the 120-pixel one, which forces the second row.
    quality->setChannelNames({"O1", "O2", "T3", "T4", "C3", "C4", "Fp1", "Fp2"});
    QSignalSpy resized(&frame, &DeviceHeaderedWidget::onResized);
    frame.resize(600, 200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(!frame.isCompact());
    QVERIFY(quality->y() < frame.batteryWidget()->geometry().bottom());

    frame.resize(120, 200);
    // Compact mode is expected to have changed by the time resize() returns, while the position
    // below is polled because the layout may need the event loop to settle.
    QVERIFY(frame.isCompact());
    QTRY_VERIFY(quality->y() >= frame.batteryWidget()->geometry().bottom());
    QVERIFY(quality->isVisible());

    frame.resize(600, 200);
    QVERIFY(!frame.isCompact());
    QTRY_VERIFY(quality->y() < frame.batteryWidget()->geometry().bottom());
    // One signal for the first size and one for each of the two later changes. It is a lower
    // bound, since showing the window or laying it out again may bring more resize events.
    QVERIFY(resized.size() >= 3);
}

// With two channels set, blocks of three and of one test a count that is too high and one that is
// too low. Neither may add samples to a channel, not even to those that the block does cover; the
// matching block then adds ten to each.
void tst_SignalViewerWidget::blocksOfAnotherChannelCountAreDropped()
{
    auto model = m_fixture->makeModel();
    SignalViewerWidget viewer(model.get(), model->core());
    viewer.resize(700, 400);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setChannels({"ECG", "Fp1"});
    viewer.setSamplingRate(250);
    viewer.setSpeed(50);
    viewer.setVerticalScale(10);
    viewer.addData(flatBlock(3, 10));
    QCOMPARE(viewer.graphic()->pendingSamples(), QList<int>({0, 0}));
    // Even a dropped block says the device sends.
    QVERIFY(!viewer.isWaitingForData());
    viewer.addData(flatBlock(1, 10));
    QCOMPARE(viewer.graphic()->pendingSamples(), QList<int>({0, 0}));
    viewer.addData(flatBlock(2, 10));
    QCOMPARE(viewer.graphic()->pendingSamples(), QList<int>({10, 10}));
}

void tst_SignalViewerWidget::arrowKeysStepTheScales_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("tabShown");
    QTest::addColumn<double>("yScale");
    QTest::addColumn<int>("xSpeed");
    QTest::addColumn<bool>("declined");

    // Stored as int because a value streamed into a row must have exactly the type its column was
    // declared with. The casts on keys and combined modifiers below serve the same purpose.
    const int ctrl = Qt::ControlModifier;
    // From 10 uV/mm and 50 mm/s; the vertical scale walks its suggestions.
    QTest::newRow("Ctrl+Up: larger trace") << int(Qt::Key_Up) << ctrl << true << 5.0 << 50 << true;
    // The scale is in microvolts per millimetre, so a larger number draws a smaller trace. The
    // neighbours of 10 among the suggested values are 5 and 20, whereas speed moves by a fixed 5,
    // from 50 to 45 or 55.
    QTest::newRow("Ctrl+Down: smaller trace") << int(Qt::Key_Down) << ctrl << true << 20.0 << 50 << true;
    QTest::newRow("Ctrl+Left: slower") << int(Qt::Key_Left) << ctrl << true << 10.0 << 45 << true;
    QTest::newRow("Ctrl+Right: faster") << int(Qt::Key_Right) << ctrl << true << 10.0 << 55 << true;
    // An additional modifier does not block the step, so the handling cannot compare the modifiers
    // for equality with Ctrl.
    QTest::newRow("Ctrl+Alt+Up counts as Ctrl+Up") << int(Qt::Key_Up) << int(ctrl | Qt::AltModifier) << true << 5.0 << 50 << true;
    QTest::newRow("Up without Ctrl") << int(Qt::Key_Up) << int(Qt::NoModifier) << true << 10.0 << 50 << false;
    QTest::newRow("Ctrl+PageUp") << int(Qt::Key_PageUp) << ctrl << true << 10.0 << 50 << false;
    // A hidden viewer must leave both the settings and the key alone. The event then stays
    // accepted, as it does for keys that mean nothing here.
    QTest::newRow("tab not shown") << int(Qt::Key_Up) << ctrl << false << 10.0 << 50 << false;
}

void tst_SignalViewerWidget::arrowKeysStepTheScales()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, tabShown);
    QFETCH(double, yScale);
    QFETCH(int, xSpeed);
    QFETCH(bool, declined);

    auto model = m_fixture->makeModel();
    DravisoneSettings *settings = model->settings();
    // The expected values in the rows are one step away from these defaults, so a changed default
    // is caught here rather than showing up as a wrong step.
    QCOMPARE(settings->getVisualYScale(), 10.0);
    QCOMPARE(settings->getVisualXSeconds(), 50);
    BaseDravisoneMainWindow window(model.get());
    auto *viewer = new SignalViewerWidget(model.get(), model->core());
    // The main window takes ownership of its central widget, which is why the viewer is created
    // with new and not deleted here.
    window.setCentralWidget(viewer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set after the window is shown, so that the hidden row differs from the others just in the
    // tab's visibility.
    viewer->setVisible(tabShown);

    // The key goes to the window, not to the viewer, so the test covers the whole route from the
    // window's key handling to the shared settings.
    const bool accepted = releaseKey(&window, key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(settings->getVisualYScale(), yScale);
    QCOMPARE(settings->getVisualXSeconds(), xSpeed);
    // A declined key goes back to the window as not accepted.
    QCOMPARE(accepted, !declined);
}

// Six releases marked as repeats and one final release must move the scale one step, from 10 to
// 20. If the repeats counted too, seven steps would carry it past 20.
void tst_SignalViewerWidget::heldArrowKeyStepsOnce()
{
    auto model = m_fixture->makeModel();
    BaseDravisoneMainWindow window(model.get());
    auto *viewer = new SignalViewerWidget(model.get(), model->core());
    window.setCentralWidget(viewer);
    window.show();
    // X11 repeats a held key as press and release pairs; only the last
    // release is not marked as a repeat.
    for (int i = 0; i < 6; ++i)
        releaseKey(&window, Qt::Key_Down, Qt::ControlModifier, true);
    releaseKey(&window, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(model->settings()->getVisualYScale(), 20.0);
}

// Both viewers are visible and share one model, so both could answer the same key. A step from
// each would move the shared scale down twice, past the expected 5.
void tst_SignalViewerWidget::twoLiveTabsStepOnce()
{
    auto model = m_fixture->makeModel();
    BaseDravisoneMainWindow window(model.get());
    auto *viewer = new SignalViewerWidget(model.get(), model->core());
    window.setCentralWidget(viewer);
    window.show();
    // The live tab of a second device window, shown at the same time.
    SignalViewerWidget second(model.get(), model->core());
    second.show();

    releaseKey(&window, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(model->settings()->getVisualYScale(), 5.0);
}

// Emits the display's wheel signal by hand, so no window needs to be shown. Settings are read
// straight after each emission, without delivering queued calls, so the step must be made
// directly. The steps build on each other: 10 to 20, back to 10, then speed 50 to 45.
void tst_SignalViewerWidget::wheelStepsTheScales()
{
    auto model = m_fixture->makeModel();
    DravisoneSettings *settings = model->settings();
    SignalViewerWidget viewer(model.get(), model->core());

    emit viewer.graphic()->onWheelEvent(120, true, false);
    QCOMPARE(settings->getVisualYScale(), 20.0);
    // With both flags set the vertical scale moves and the speed stays, as the next speed check
    // shows: it finds 45, one step from 50.
    emit viewer.graphic()->onWheelEvent(-120, true, true);
    QCOMPARE(settings->getVisualYScale(), 10.0);
    emit viewer.graphic()->onWheelEvent(-120, false, true);
    QCOMPARE(settings->getVisualXSeconds(), 45);
    // With neither flag set the wheel must change nothing, so both values are those left by the
    // earlier steps.
    emit viewer.graphic()->onWheelEvent(120, false, false);
    QCOMPARE(settings->getVisualYScale(), 10.0);
    QCOMPARE(settings->getVisualXSeconds(), 45);
}

void tst_SignalViewerWidget::settingsReachTheDisplay()
{
    auto model = m_fixture->makeModel();
    DravisoneSettings *settings = model->settings();
    SignalViewerWidget viewer(model.get(), model->core());
    viewer.setSamplingRate(250);
    viewer.setSpeed(float(settings->getVisualXSeconds()));
    viewer.setVerticalScale(float(settings->getVisualYScale()));
    // Taken as a baseline, so that the test checks ratios and does not depend on the screen's
    // resolution. Twice the microvolts per millimetre halves the pixels per microvolt; going from
    // 50 to 100 millimetres per second doubles the pixels per sample.
    const double pixelsPerMicrovolt = viewer.graphic()->pixelsPerMicrovolt();
    const double pixelsPerSample = viewer.graphic()->pixelsPerSample();

    settings->setVisualYScale(20);
    settings->setVisualXSeconds(100);
    // The viewer may learn of settings through queued calls, so these are delivered before the
    // display is read.
    kavtest::deliverQueued();
    QCOMPARE(viewer.graphic()->pixelsPerMicrovolt(), pixelsPerMicrovolt / 2);
    QCOMPARE(viewer.graphic()->pixelsPerSample(), pixelsPerSample * 2);

    // Step mode is offered only while the trace is not smoothed.
    viewer.show();
    QVERIFY(settings->getVisualAntialiasing());
    QVERIFY(viewer.rawGraphicToggle()->isHidden());
    settings->setVisualAntialiasing(false);
    kavtest::deliverQueued();
    QVERIFY(!viewer.rawGraphicToggle()->isHidden());

    QSignalSpy apply(&viewer, &SignalViewerWidget::applyFilters);
    // Emitted on the inner filter widget and expected once on the viewer, which passes it on. A
    // second connection would show up as a count of 2.
    emit viewer.filtersWidget()->apply();
    kavtest::deliverQueued();
    QCOMPARE(apply.size(), 1);
}

void tst_SignalViewerWidget::hubChannelScalesReachTheDisplay()
{
    // Declared before the model so that it is destroyed after it; the model runs under this clock
    // for its whole life.
    FakeClock clock;
    auto model = m_fixture->makeModel([](DravisoneSettings &settings) {
        settings.virtualDevicesSettings()->setGeneratorChannelNames(QStringLiteral("ECG1,ECG2"));
    });
    VorbexCore *hub = model->core();
    QVERIFY(kavtest::GeneratorModelFixture::startGenerator(*model));
    // Set before the viewer exists, so the viewer cannot have heard the change and must read the
    // scale from the hub. The change to channel 0 further down comes after the channels are set
    // and tests the other path, following the hub.
    hub->setChannelVisualScale(1, 3.0, false);
    kavtest::deliverQueued();
    SignalViewerWidget viewer(model.get(), hub);
    viewer.setChannels(hub->getCurrentMontageChannelNames());
    // Set with the channels, then followed.
    QCOMPARE(viewer.graphic()->channelStyles().at(1).scale, 3.0);
    QCOMPARE(viewer.graphic()->channelStyles().at(0).scale, 1.0);
    hub->setChannelVisualScale(0, 0.5, false);
    kavtest::deliverQueued();
    QCOMPARE(viewer.graphic()->channelStyles().at(0).scale, 0.5);
}

void tst_SignalViewerWidget::look_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("liveSwitch");
    QTest::newRow("light") << "light" << false;
    QTest::newRow("dark") << "dark" << false;
    // Starts light and turns dark between the two feeds, so it tests that a display already
    // holding traces takes on the new colours.
    QTest::newRow("dark after a live switch") << "dark" << true;
}

// Runs the viewer from the waiting notice through live data to its two menus, saving a picture of
// each stage beside the test program. The checks cover what can be measured: theme, background,
// ink, tooltips and the language of the texts.
void tst_SignalViewerWidget::look()
{
    QFETCH(QString, theme);
    QFETCH(bool, liveSwitch);
    LanguageContext::UseFilesInRootDir = false;
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    FakeClock clock;
    auto model = m_fixture->makeModel([](DravisoneSettings &settings) {
        settings.virtualDevicesSettings()->setGeneratorChannelNames(
            QStringLiteral("ECG1,ECG2,ECG3,ECG4,ECG5,ECG6,ECG7,ECG8"));
    });
    StyleHelper::Instance()->selectTheme(liveSwitch ? QStringLiteral("light") : theme);
    kavtest::deliverQueued();
    VorbexCore *hub = model->core();

    SignalViewerWidget viewer(model.get(), hub);
    // Fixes the scale at 96 pixels per inch, about 3.78 per millimetre, so the traces have the
    // same size whatever the screen reports.
    viewer.graphic()->setPixelsPerMm(96.0 / 25.4);
    // Queued, so blocks reach the viewer when feed() delivers pending calls, not inside the
    // generator's timer call.
    connect(hub, &VorbexCore::newDataByChannel, &viewer, &SignalViewerWidget::addData, Qt::QueuedConnection);
    viewer.resize(900, 560);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QImage waiting = viewer.grab().toImage();
    // Theme and suffix together give each row its own file name; without "-live" the two dark rows
    // would overwrite each other's pictures.
    QVERIFY(waiting.save(QCoreApplication::applicationDirPath()
                         + QStringLiteral("/look-signalviewer-waiting-%1%2.png").arg(theme, liveSwitch ? "-live" : "")));

    GeneratorVirtualDevice *generator = kavtest::GeneratorModelFixture::startGenerator(*model);
    QVERIFY(generator);
    const QStringList names = hub->getCurrentMontageChannelNames();
    QCOMPARE(names.size(), 8);
    viewer.setChannels(names);
    viewer.setSamplingRate(float(hub->getCurrentDeviceFrequency()));
    viewer.setSpeed(float(model->settings()->getVisualXSeconds()));
    // Five times the set value means more microvolts per millimetre, so the eight traces are drawn
    // flatter and overlap less.
    viewer.setVerticalScale(float(model->settings()->getVisualYScale()) * 5);
    // The order within a tick matters: the clock moves first, then the generator produces data,
    // then the queued blocks reach the viewer, and the grab makes the display paint them. No real
    // time has to pass.
    const auto feed = [&](int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            clock.advance(50);
            generator->onDataTimer();
            kavtest::deliverQueued();
            viewer.graphic()->grab();
        }
    };
    feed(30);
    if (liveSwitch) {
        StyleHelper::Instance()->selectTheme(theme);
        kavtest::deliverQueued();
    }
    feed(30);
    QCOMPARE(StyleHelper::Instance()->isDark(), theme == QStringLiteral("dark"));
    QVERIFY(!viewer.isWaitingForData());
    QVERIFY(viewer.pauseButton()->isEnabled());

    // Matches a character of the Unicode Cyrillic block. With English selected above, a match in a
    // shown text means that it was left untranslated.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (const QString &text : kavtest::shownTexts(&viewer))
        QVERIFY2(!text.contains(cyrillic), qPrintable(text));
    const QImage image = viewer.grab().toImage();
    QVERIFY(image.save(QCoreApplication::applicationDirPath()
                       + QStringLiteral("/look-signalviewer-%1%2.png").arg(theme, liveSwitch ? "-live" : "")));
    const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);
    const QRect display(viewer.graphic()->geometry());
    // Two pixels in from the bottom right corner must be plain background, which also proves that
    // the colour inkShare() compares with is the one really painted.
    QCOMPARE(image.pixelColor(display.right() - 2, display.bottom() - 2), background);
    // Traces were drawn: a clear share of the swept part is ink.
    QVERIFY(inkShare(image, QRect(display.left() + 40, display.top(), 200, display.height()), background) > 0.01);

    QCOMPARE(viewer.antialiasingToggle()->getWidgetInfo(0).header->toolTip(), QStringLiteral("Pixel antialiasing"));
    QCOMPARE(viewer.rawGraphicToggle()->getWidgetInfo(0).header->toolTip(), QStringLiteral("No visual approximation"));
    // The scale menu, opened as the user sees it.
    MenuButton *settingsButton = viewer.settingsButton();
    QVERIFY(settingsButton);
    QMenu *menu = settingsButton->menu();
    QVERIFY(menu);
    // popup() returns at once, unlike exec(), which would block the test until the menu closed.
    menu->popup(viewer.mapToGlobal(QPoint(500, 32)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    for (const QString &text : kavtest::shownTexts(menu))
        QVERIFY2(!text.contains(cyrillic), qPrintable(text));
    const QImage menuImage = menu->grab().toImage();
    QVERIFY(menuImage.save(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/look-signalviewer-scale-%1%2.png").arg(theme, liveSwitch ? "-live" : "")));
    menu->hide();
    QMenu *annotations = viewer.annotationsButton()->menu();
    annotations->popup(viewer.mapToGlobal(QPoint(0, 32)));
    QVERIFY(QTest::qWaitForWindowExposed(annotations));
    QVERIFY(annotations->grab().toImage().save(
        QCoreApplication::applicationDirPath()
        + QStringLiteral("/look-signalviewer-annotations-%1%2.png").arg(theme, liveSwitch ? "-live" : "")));
    annotations->hide();
    // The style helper is a shared instance that outlives the row, and cleanup() does not reset
    // it, so the light theme is restored here.
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    kavtest::deliverQueued();
}

QTEST_MAIN(tst_SignalViewerWidget)
#include "tst_SignalViewerWidget.moc"
