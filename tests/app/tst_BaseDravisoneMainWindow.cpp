// The main window's base: hot keys on release, full-screen geometry, the
// console and second device windows, the close check and the restart
// question after a language change.
#include "AppHelper.h"
#include "BaseDravisoneMainWindow.h"
#include "BaseDravisoneSettings.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "FakeDiscoveryAgent.h"
#include "GlobalConsoleTotalWidget.h"
#include "LanguageContext.h"
#include "RecordLabelsModel.h"
#include "RecordLabelsWidget.h"
#include "ScriptedMessageBoxes.h"
#include "SettingsSaves.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"

#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One day, 86,400,000 ms, which still fits an int. Tests end long before that, so neither of the
// model's two timers set to it in init() fires in the middle of a check.
constexpr int kNoTimer = 24 * 3600 * 1000;

// Stands in for a real main window by overriding the three virtuals the base calls: the test
// decides whether a close is allowed, sees which keys were handed on, and counts the device
// windows asked for. Those are bare widgets, so no real device panel is needed.
class ClosableWindow : public BaseDravisoneMainWindow
{
public:
    using BaseDravisoneMainWindow::BaseDravisoneMainWindow;

    bool allowClose = true;
    int deviceWindowsMade = 0;
    // Holds the address of each event, and the events live on the stack of release(). Once that
    // returns the pointers dangle, so a test may count them but must not follow them.
    QList<QKeyEvent *> handled;

protected:
    bool canClose() override { return allowClose; }
    void handleKey(QKeyEvent *event) override { handled.append(event); }
    QWidget *createDeviceWindow() override
    {
        ++deviceWindowsMade;
        auto *window = new QWidget;
        // The counter is raised first, so the names start at deviceWindow1.
        window->setObjectName(QStringLiteral("deviceWindow%1").arg(deviceWindowsMade));
        return window;
    }
};

// Sends one release the way the platform delivers it; true when the event
// came back accepted.
bool release(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    // sendEvent() delivers before it returns, so the event can live on the stack and its flag can
    // be read straight after. A new event starts out accepted: false therefore means that
    // something on the way ignored it.
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &event);
    return event.isAccepted();
}

// Keeps copies of what keyPressed carried, so they can be compared after the event is gone. The
// member order key, ctrl, alt matters, because the record is filled by position.
struct KeyRecord
{
    int key = 0;
    bool ctrl = false;
    bool alt = false;
};

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so every case
// gets its own model and its own settings folder.
class tst_BaseDravisoneMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void instanceTitleAndSize();
    void hotKeys_data();
    void hotKeys();
    void autoRepeatedReleasesAreIgnored();
    void declinedKeysAreMarkedNotAccepted();
    void fullScreenCoversTheScreen();
    void f11SwitchesMaximised();
    void fullScreenTwiceRestoresTheGeometry_data();
    void fullScreenTwiceRestoresTheGeometry();
    void consoleWindowIsOneWindowAndClosesWithTheMainWindow();
    void deviceWindowIsOneWindowUntilClosed();
    void presetOnAWindowKeyActsAlone();
    void refusedCloseKeepsTheWindowOpen();
    void startupShownOnce();
    void languageQuestion_data();
    void languageQuestion();

private:
    // Built on a path inside m_dir, so cleanup() has to release the model before the folder.
    std::unique_ptr<DravisoneModel> m_model;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_BaseDravisoneMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The path, the agent factory and the intervals are statics. They are set before the model is
    // constructed, so it is built with the fake agent and the long intervals already in place.
    BaseDravisoneSettings::SettingsFilePath = m_dir->filePath(QStringLiteral("Settings.xml"));
    DravisoneModel::discoveryAgentFactory = [] { return new FakeDiscoveryAgent; };
    DravisoneModel::HeartRateIntervalMs = kNoTimer;
    DravisoneModel::FavoriteCountdownIntervalMs = kNoTimer;
    m_model = std::make_unique<DravisoneModel>(m_dir->path() + QStringLiteral("/"));
    // Done here, before a test builds its window, so that showing the window does not find the
    // startup search switched on.
    m_model->settings()->setStartDeviceSearchOnStartup(false);
}

void tst_BaseDravisoneMainWindow::cleanup()
{
    // The model goes first, while the folder and the statics it was built with are still there.
    // What is queued is then delivered, so that nothing left over runs during the next case.
    m_model.reset();
    kavtest::deliverQueued();
    DravisoneModel::discoveryAgentFactory = {};
    // Statics outlive the test, so the intervals are set back from one day to ordinary values.
    DravisoneModel::HeartRateIntervalMs = 2000;
    DravisoneModel::FavoriteCountdownIntervalMs = 1000;
    // languageQuestion() stores a lambda here that refers to one of its local variables. Clearing
    // it in cleanup() works even when a failed check leaves that test early, so no later window
    // can call into a dead stack frame.
    BaseDravisoneMainWindow::restartApplication = {};
    BaseDravisoneSettings::SettingsFilePath.clear();
    m_dir.reset();
}

void tst_BaseDravisoneMainWindow::instanceTitleAndSize()
{
    QCOMPARE(BaseDravisoneMainWindow::instance(), nullptr);
    {
        // The block ends the window's life before the last check: instance() has to follow the
        // window and be null again once it is destroyed.
        BaseDravisoneMainWindow window(m_model.get());
        QCOMPARE(BaseDravisoneMainWindow::instance(), &window);
        QVERIFY(window.windowTitle().endsWith(QLatin1Char(' ') + AppHelper::appVersion(true)));
        QCOMPARE(window.minimumSize(), QSize(250, 250));
        QCOMPARE(window.size(), QSize(900, 700));
    }
    QCOMPARE(BaseDravisoneMainWindow::instance(), nullptr);
}

// Each row gives the key, the full-screen state before and after, and whether the key goes on to
// listeners. The values are cast to int because the type streamed into a row must match its
// column's type exactly.
void tst_BaseDravisoneMainWindow::hotKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fullScreenBefore");
    QTest::addColumn<bool>("fullScreenAfter");
    QTest::addColumn<bool>("passedOn");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("F12 turns full screen on") << int(Qt::Key_F12) << none << false << true << false;
    QTest::newRow("F12 turns it off") << int(Qt::Key_F12) << none << true << false << false;
    QTest::newRow("F12 with Ctrl too") << int(Qt::Key_F12) << ctrl << false << true << false;
    QTest::newRow("Esc leaves full screen") << int(Qt::Key_Escape) << none << true << false << false;
    // The window keeps Esc to itself even with nothing to leave: no state changes, and listeners
    // do not hear of it.
    QTest::newRow("Esc outside full screen") << int(Qt::Key_Escape) << none << false << false << false;
    QTest::newRow("F11 leaves full screen") << int(Qt::Key_F11) << none << true << false << false;
    QTest::newRow("Ctrl+B passed on") << int(Qt::Key_B) << ctrl << false << false << true;
    QTest::newRow("Alt+B passed on") << int(Qt::Key_B) << alt << false << false << true;
    QTest::newRow("Ctrl+Alt+Up passed on") << int(Qt::Key_Up) << (ctrl | alt) << true << true << true;
    // F1, grave and Backspace open windows only together with Control, as the later tests show.
    // Alone they are ordinary keys for the listeners.
    QTest::newRow("F1 alone passed on") << int(Qt::Key_F1) << none << false << false << true;
    QTest::newRow("grave alone passed on") << int(Qt::Key_QuoteLeft) << none << false << false << true;
    QTest::newRow("Backspace alone passed on") << int(Qt::Key_Backspace) << none << false << false << true;
}

void tst_BaseDravisoneMainWindow::hotKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fullScreenBefore);
    QFETCH(bool, fullScreenAfter);
    QFETCH(bool, passedOn);

    DravisoneSettings *settings = m_model->settings();
    // Set before the window is built, and the spies are attached only after show(). The window
    // thus starts in the row's state, and the spies count what the key does and not the
    // preparation.
    settings->setFullScreen(fullScreenBefore);
    ClosableWindow window(m_model.get());
    window.show();
    QSignalSpy fullScreenChanges(settings, &BaseDravisoneSettings::changedFullScreen);
    QSignalSpy propertyChanges(settings, &AbstractSettings::propertyChanged);
    QList<KeyRecord> passed;
    connect(&window, &BaseDravisoneMainWindow::keyPressed, this,
            [&passed](Qt::Key k, bool c, bool a, bool &) { passed.append({k, c, a}); });

    release(&window, key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(settings->getFullScreen(), fullScreenAfter);
    // F12 from off to on must give exactly one change, Ctrl+B none. A count of two would mean the
    // state was switched there and back or announced twice.
    QCOMPARE(fullScreenChanges.size(), fullScreenBefore == fullScreenAfter ? 0 : 1);
    // A key that leaves full screen alone must not touch any other setting either. When the state
    // does change, the number of property signals is left open.
    if (fullScreenBefore == fullScreenAfter)
        QCOMPARE(propertyChanges.size(), 0);
    QCOMPARE(passed.size(), passedOn ? 1 : 0);
    // A key that is passed on arrives twice over, once as the signal and once through the virtual
    // handleKey(). Both must agree for every row.
    QCOMPARE(window.handled.size(), passedOn ? 1 : 0);
    if (passedOn) {
        QCOMPARE(passed.first().key, key);
        QCOMPARE(passed.first().ctrl, bool(modifiers & Qt::ControlModifier));
        QCOMPARE(passed.first().alt, bool(modifiers & Qt::AltModifier));
    }
    // No row pairs Control with a window key, so neither extra window may have appeared.
    QCOMPARE(window.consoleWindow(), nullptr);
    QCOMPARE(window.deviceWindowsMade, 0);
}

void tst_BaseDravisoneMainWindow::autoRepeatedReleasesAreIgnored()
{
    ClosableWindow window(m_model.get());
    window.show();
    int passed = 0;
    connect(&window, &BaseDravisoneMainWindow::keyPressed, this, [&passed](Qt::Key, bool, bool, bool &) { ++passed; });

    // A held key under X11: every repeat brings a release of its own.
    for (int i = 0; i < 5; ++i) {
        // The odd number of rounds matters. If repeats counted, five F12 releases would end with
        // full screen on and the check below would notice; an even number would end at off again
        // and hide it.
        release(&window, Qt::Key_F12, Qt::NoModifier, true);
        release(&window, Qt::Key_Up, Qt::ControlModifier, true);
        release(&window, Qt::Key_QuoteLeft, Qt::ControlModifier, true);
    }
    QCOMPARE(m_model->settings()->getFullScreen(), false);
    QCOMPARE(passed, 0);
    QCOMPARE(window.consoleWindow(), nullptr);

    // The same keys without the repeat flag do act, which shows that the flag alone held them
    // back.
    release(&window, Qt::Key_Up, Qt::ControlModifier);
    release(&window, Qt::Key_F12);
    QCOMPARE(passed, 1);
    QCOMPARE(m_model->settings()->getFullScreen(), true);
}

void tst_BaseDravisoneMainWindow::declinedKeysAreMarkedNotAccepted()
{
    BaseDravisoneMainWindow window(m_model.get());
    bool declineNext = false;
    // The answer travels back through the signal's bool reference. That works because the
    // connection is direct: the lambda has run by the time the emit returns, and the window can
    // then read what it wrote.
    connect(&window, &BaseDravisoneMainWindow::keyPressed, this,
            [&declineNext](Qt::Key, bool, bool, bool &decline) { decline = declineNext; });

    QVERIFY(release(&window, Qt::Key_Up, Qt::ControlModifier));
    declineNext = true;
    QVERIFY(!release(&window, Qt::Key_Up, Qt::ControlModifier));
    // Outside full screen Esc is not passed on, so the listener has no part in this answer: the
    // window itself leaves the event unaccepted.
    QVERIFY(!release(&window, Qt::Key_Escape));
}

void tst_BaseDravisoneMainWindow::fullScreenCoversTheScreen()
{
    BaseDravisoneMainWindow window(m_model.get());
    window.setGeometry(100, 100, 500, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    release(&window, Qt::Key_F12);
    const QRect screen = window.screen()->geometry();
    // One pixel row is left free at the bottom: a screen of 1920 x 1080 gives a window of 1920 x
    // 1079.
    QCOMPARE(window.geometry(), screen.adjusted(0, 0, 0, -1));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the flags of a shown widget hides it, so this holds only if the window is shown
    // again after the switch.
    QVERIFY(window.isVisible());

    release(&window, Qt::Key_Escape);
    QCOMPARE(window.geometry(), QRect(100, 100, 500, 400));
    QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
}

void tst_BaseDravisoneMainWindow::f11SwitchesMaximised()
{
    BaseDravisoneMainWindow window(m_model.get());
    window.show();
    release(&window, Qt::Key_F11);
    // Compares the whole state, so no other state flag may be set beside maximised.
    QCOMPARE(window.windowState(), Qt::WindowMaximized);
    release(&window, Qt::Key_F11);
    QVERIFY(!window.windowState().testFlag(Qt::WindowMaximized));

    release(&window, Qt::Key_F12);
    // From full screen a single F11 does two things: it ends full screen, frameless flag included,
    // and leaves the window maximised, not at its former size.
    release(&window, Qt::Key_F11);
    QVERIFY(!m_model->settings()->getFullScreen());
    QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.windowState(), Qt::WindowMaximized);
}

void tst_BaseDravisoneMainWindow::fullScreenTwiceRestoresTheGeometry_data()
{
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QRect>("after");

    // Relative to the screen's top-left corner.
    QTest::newRow("on the screen") << QRect(100, 100, 500, 400) << QRect(100, 100, 500, 400);
    // Only the top edge moves, from 10 to 40. The bottom stays at 10 + 400 - 1 = 409, so the
    // height shrinks from 400 to 370. The two-point form of QRect takes inclusive corners, which
    // is why the values end in 9.
    QTest::newRow("title above the top") << QRect(100, 10, 500, 400) << QRect(QPoint(100, 40), QPoint(599, 409));
    // The same for the left edge, from 5 to 30. The right stays at 5 + 500 - 1 = 504, which leaves
    // a width of 475.
    QTest::newRow("left of the edge") << QRect(5, 100, 500, 400) << QRect(QPoint(30, 100), QPoint(504, 499));
}

void tst_BaseDravisoneMainWindow::fullScreenTwiceRestoresTheGeometry()
{
    QFETCH(QRect, before);
    QFETCH(QRect, after);

    BaseDravisoneMainWindow window(m_model.get());
    // A screen need not start at 0, 0 when there are several, so the rows' values are shifted by
    // its corner both when set and when compared.
    const QPoint origin = window.screen()->geometry().topLeft();
    window.setGeometry(before.translated(origin));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    release(&window, Qt::Key_F12);
    // Makes sure the first F12 really changed the geometry; otherwise the first row would pass
    // with a key that does nothing.
    QVERIFY(window.geometry() != before.translated(origin));
    release(&window, Qt::Key_F12);
    QCOMPARE(window.geometry(), after.translated(origin));

    // The corrected place is kept for the next round.
    release(&window, Qt::Key_F12);
    // The correction must not add up: a top edge already moved to 40 stays at 40 after the second
    // round.
    release(&window, Qt::Key_F12);
    QCOMPARE(window.geometry(), after.translated(origin));
}

void tst_BaseDravisoneMainWindow::consoleWindowIsOneWindowAndClosesWithTheMainWindow()
{
    BaseDravisoneMainWindow window(m_model.get());
    window.show();

    release(&window, Qt::Key_QuoteLeft, Qt::ControlModifier);
    // A QPointer turns null when its object is destroyed, which is how the end of this test sees
    // that the console is gone.
    QPointer<GlobalConsoleTotalWidget> console = window.consoleWindow();
    QVERIFY(console);
    QVERIFY(console->isVisible());
    // Without a parent the console would outlive the main window, so the main window has to end it
    // itself on closing.
    QCOMPARE(console->parent(), nullptr);
    QCOMPARE(console->minimumSize(), QSize(400, 300));

    console->hide();
    // Each of the three keys must bring the same hidden console back and not make a second one.
    // The casts give the list a single type, which a loop over a braced list needs.
    for (int key : {int(Qt::Key_QuoteLeft), 0x401, int(Qt::Key_Backspace)}) {
        release(&window, key, Qt::ControlModifier);
        QCOMPARE(window.consoleWindow(), console.data());
        QVERIFY(console->isVisible());
    }

    QSignalSpy closing(&window, &BaseDravisoneMainWindow::closing);
    QVERIFY(window.close());
    QCOMPARE(closing.size(), 1);
    // The console need not be gone when close() returns. QTRY_VERIFY keeps the event loop running
    // until the pointer is null or the time limit is reached.
    QTRY_VERIFY(!console);
    QCOMPARE(window.consoleWindow(), nullptr);
}

void tst_BaseDravisoneMainWindow::deviceWindowIsOneWindowUntilClosed()
{
    ClosableWindow window(m_model.get());
    window.show();

    release(&window, Qt::Key_F1, Qt::ControlModifier);
    // The second release finds the window already there, so createDeviceWindow() is not called
    // again and the count stays at one.
    release(&window, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(window.deviceWindowsMade, 1);
    QPointer<QWidget> first = window.deviceWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QVERIFY(first->isWindow());

    // Closed, it goes, and with it everything it listened to.
    QVERIFY(first->close());
    QTRY_VERIFY(!first);
    QCOMPARE(window.deviceWindow(), nullptr);

    // With the first window gone the key has to build a new one and not show a stale pointer: the
    // count goes from one to two.
    release(&window, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(window.deviceWindowsMade, 2);
    QPointer<QWidget> second = window.deviceWindow();
    QVERIFY(second && second->isVisible());

    // A device window still open goes together with the main window, as the console does.
    QVERIFY(window.close());
    QTRY_VERIFY(!second);
}

void tst_BaseDravisoneMainWindow::presetOnAWindowKeyActsAlone()
{
    RecordLabelsModel labels(nullptr, QString());
    labels.setText(0, QStringLiteral("Eyes closed"));
    // Both presets sit on keys that the window uses with Control, F12 for full screen and F1 for
    // the device window, so each release has two possible takers.
    labels.setKey(0, Qt::Key_F12);
    labels.setText(1, QStringLiteral("Eyes open"));
    labels.setKey(1, Qt::Key_F1);
    TestVorbexCore hub;
    // Not used by name again, but it is the only object here that knows both the labels and the
    // hub. It has to stay alive while the keys are sent.
    RecordLabelsWidget presets(&labels, &hub);
    ClosableWindow window(m_model.get());
    window.show();
    int passed = 0;
    connect(&window, &BaseDravisoneMainWindow::keyPressed, this, [&passed](Qt::Key, bool, bool, bool &) { ++passed; });

    hub.setIsRecording(true);
    release(&window, Qt::Key_F12, Qt::ControlModifier);
    release(&window, Qt::Key_F1, Qt::ControlModifier);
    // While recording, both presets win: full screen stays off and no device window is made. The
    // keys are still announced, so the listener counts both.
    QCOMPARE(m_model->settings()->getFullScreen(), false);
    QCOMPARE(window.deviceWindowsMade, 0);
    QCOMPARE(passed, 2);
    // Without Control the preset does not answer, so the window does.
    release(&window, Qt::Key_F12);
    QCOMPARE(m_model->settings()->getFullScreen(), true);

    hub.setIsRecording(false);
    release(&window, Qt::Key_F12, Qt::ControlModifier);
    release(&window, Qt::Key_F1, Qt::ControlModifier);
    // Full screen was on from the plain F12 above, so off proves that with recording stopped the
    // window answers Ctrl+F12 again. Ctrl+F1 likewise makes its first device window.
    QCOMPARE(m_model->settings()->getFullScreen(), false);
    QCOMPARE(window.deviceWindowsMade, 1);
    QVERIFY(window.close());
}

void tst_BaseDravisoneMainWindow::refusedCloseKeepsTheWindowOpen()
{
    ClosableWindow window(m_model.get());
    window.show();
    release(&window, Qt::Key_QuoteLeft, Qt::ControlModifier);
    QPointer<GlobalConsoleTotalWidget> console = window.consoleWindow();
    QSignalSpy closing(&window, &BaseDravisoneMainWindow::closing);

    window.allowClose = false;
    // A refusal must have no side effects: no closing signal, and the console stays open. The
    // signal marks only a close that goes through, so its count rises to one further down.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(closing.size(), 0);
    QVERIFY(console && console->isVisible());

    window.allowClose = true;
    QVERIFY(window.close());
    QCOMPARE(closing.size(), 1);
    QTRY_VERIFY(!console);
}

void tst_BaseDravisoneMainWindow::startupShownOnce()
{
    BaseDravisoneMainWindow window(m_model.get());
    QSignalSpy shown(&window, &BaseDravisoneMainWindow::startupShown);
    window.show();
    window.hide();
    window.show();
    // Checked without waiting, so the signal has to come from within show() itself, and the second
    // show() must not repeat it.
    QCOMPARE(shown.size(), 1);
}

void tst_BaseDravisoneMainWindow::languageQuestion_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<int>("languageAfter");
    QTest::addColumn<bool>("saved");

    const int en = BaseDravisoneSettings::en_US;
    const int ru = BaseDravisoneSettings::ru_RU;
    // The button number is the place in the box's list, counted from 0; -1 stands for the Escape
    // key.
    QTest::newRow("OK restarts") << 0 << true << ru << true;
    QTest::newRow("Not now only saves") << 1 << false << ru << true;
    QTest::newRow("Cancel puts the running language back") << 2 << false << en << false;
    QTest::newRow("Escape is Cancel") << -1 << false << en << false;
}

void tst_BaseDravisoneMainWindow::languageQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, restarted);
    QFETCH(int, languageAfter);
    QFETCH(bool, saved);

    LanguageContext::UseFilesInRootDir = false;
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    DravisoneSettings *settings = m_model->settings();
    // The starting language is set before the window exists, so this change asks nothing. Only the
    // switch to Russian further down may open a box.
    settings->setLanguage(BaseDravisoneSettings::en_US);
    // Autosave would hide whether the answer saved.
    settings->setAutoSave(false);
    // The earlier case's save goes in the background: it must not land after
    // the removal and pass for this case's.
    SettingsSaves::settleAll();
    QFile::remove(BaseDravisoneSettings::SettingsFilePath);
    int restarts = 0;
    // Takes the place of a real restart, which would end the test program, and counts the
    // requests.
    BaseDravisoneMainWindow::restartApplication = [&restarts] { ++restarts; };
    BaseDravisoneMainWindow window(m_model.get());
    ScriptedMessageBoxes boxes;
    if (button >= 0)
        boxes.pressButton(button);
    else
        boxes.pressEscape();

    // The question is asked, answered and acted on inside this call, as the checks follow
    // directly. The window and the scripted answer therefore have to be in place before it.
    settings->setLanguage(BaseDravisoneSettings::ru_RU);

    QCOMPARE(boxes.shown().size(), 1);
    const MessageBoxRequest box = boxes.last();
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.title, QStringLiteral("Language change/Смена языка"));
    // The characters are compared exactly, including the space before the first line break and the
    // \r\n pairs between the two languages. What follows the first Russian sentence is left open.
    QVERIFY2(box.text.startsWith(QStringLiteral("To translate the app to the other language a restart is required. \n"
                                                "Restart now?\r\n\r\nДля смены языка необходим перезапуск.")),
             qPrintable(box.text));
    QStringList buttons;
    for (const MessageBoxRequest::Button &b : box.buttons)
        buttons << b.text;
    // The rows count their button numbers in this order, so moving a button here means changing
    // the rows too.
    QCOMPARE(buttons, QStringList({"OK", "Not now/Не сейчас", "Cancel/Отмена"}));

    QCOMPARE(restarts, restarted ? 1 : 0);
    QCOMPARE(int(settings->getLanguage()), languageAfter);
    // The save runs in the background. Without waiting for it, a row that expects the file could
    // look too early, and a row that expects none could pass before a wrong save lands.
    SettingsSaves::settleAll();
    QCOMPARE(QFile::exists(BaseDravisoneSettings::SettingsFilePath), saved);
}

// The test class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included
// after it.
QTEST_MAIN(tst_BaseDravisoneMainWindow)
#include "tst_BaseDravisoneMainWindow.moc"
