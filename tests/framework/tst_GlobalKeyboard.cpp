/*
 * Feeds key messages into the static keyboardProcedure() and checks which signals the shared
 * GlobalKeyboard emits, then how it handles hooks and whether the platform's own hook delivers
 * keys through the same route. SignalLog records the four key signals as one ordered list, and
 * FakeHook stands in for a platform hook and counts its installs. No init() resets the keyboard
 * between tests, so the modifier test releases what it pressed, the time stamps of the held-key
 * test keep rising, and each hook test begins by setting a hook of its own.
 */
#include <QtTest>

#include "GlobalKeyboard.h"
#include "KeyboardHook.h"

namespace {

// One emitted signal, in the order the keyboard emitted them.
using Emission = QPair<QString, qint64>;

// Records emissions of all four signals in one list, because separate spies could not show that
// the translated key comes before its raw code. The connections have this object as context and
// end with it, so a log made inside a test sees only what is emitted from then on.
class SignalLog : public QObject
{
public:
    SignalLog()
    {
        GlobalKeyboard *keyboard = GlobalKeyboard::Instance();
        connect(keyboard, &GlobalKeyboard::keyPressed, this,
                [this](Qt::Key key) { log << Emission(QStringLiteral("pressed"), key); });
        connect(keyboard, &GlobalKeyboard::keyPressedRaw, this,
                [this](uint32_t key) { log << Emission(QStringLiteral("pressedRaw"), key); });
        connect(keyboard, &GlobalKeyboard::keyReleased, this,
                [this](Qt::Key key) { log << Emission(QStringLiteral("released"), key); });
        connect(keyboard, &GlobalKeyboard::keyReleasedRaw, this,
                [this](uint32_t key) { log << Emission(QStringLiteral("releasedRaw"), key); });
    }
    // Qt::Key values and raw codes are both held as qint64, so one pair type fits either kind of
    // signal.
    QList<Emission> log;
};

// A hook that touches no platform and succeeds or fails as told. setHook() takes it over, so a
// test can watch it only through the counter it passes in.
class FakeHook : public KeyboardHook
{
public:
    explicit FakeHook(int *installs, bool succeeds = true)
        : m_installs(installs), m_succeeds(succeeds) {}
    bool install(GlobalKeyboard *) override
    {
        // Counts attempts, failed ones included, before the outcome is known.
        ++*m_installs;
        m_installed = m_succeeds;
        return m_installed;
    }
    void uninstall() override { m_installed = false; }
    bool isInstalled() const override { return m_installed; }

private:
    // Points to a local variable of the test, while the hook itself may stay with the keyboard
    // after that test. Only install() uses the pointer, so it must not be called on this hook once
    // the test has ended.
    int *m_installs;
    bool m_succeeds;
    bool m_installed = false;
};

// The values of the Windows messages WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and WM_SYSKEYUP; the
// procedure takes them on every platform.
constexpr quintptr KeyDown = 0x0100;
constexpr quintptr KeyUp = 0x0101;
constexpr quintptr SysKeyDown = 0x0104;
constexpr quintptr SysKeyUp = 0x0105;

} // namespace

class tst_GlobalKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void keyTable_data()
    {
        // The codes are Windows virtual-key codes. A key of 0 marks a code without a mapping.
        QTest::addColumn<uint>("virtualKey");
        QTest::addColumn<int>("key");
        // The main Return key maps to Qt::Key_Enter, not to Qt::Key_Return, so code that compares
        // keys has to expect Enter.
        QTest::newRow("return is Enter") << 13u << int(Qt::Key_Enter);
        // Control is mapped under its generic code as well as the left and right ones, unlike
        // shift and alt further down.
        QTest::newRow("control") << 17u << int(Qt::Key_Control);
        QTest::newRow("left control") << 162u << int(Qt::Key_Control);
        QTest::newRow("right control") << 163u << int(Qt::Key_Control);
        QTest::newRow("escape") << 27u << int(Qt::Key_Escape);
        QTest::newRow("space") << 32u << int(Qt::Key_Space);
        QTest::newRow("prior") << 33u << int(Qt::Key_PageUp);
        QTest::newRow("next") << 34u << int(Qt::Key_PageDown);
        QTest::newRow("left") << 37u << int(Qt::Key_Left);
        QTest::newRow("up") << 38u << int(Qt::Key_Up);
        QTest::newRow("right") << 39u << int(Qt::Key_Right);
        QTest::newRow("down") << 40u << int(Qt::Key_Down);
        // Digits and letters have their ASCII codes; the first and last of each range are tested
        // here, and the codes just outside them in the unmapped rows.
        QTest::newRow("0") << 48u << int(Qt::Key_0);
        QTest::newRow("9") << 57u << int(Qt::Key_9);
        QTest::newRow("A") << 65u << int(Qt::Key_A);
        QTest::newRow("Z") << 90u << int(Qt::Key_Z);
        QTest::newRow("F1") << 112u << int(Qt::Key_F1);
        QTest::newRow("F5") << 116u << int(Qt::Key_F5);
        QTest::newRow("F12") << 123u << int(Qt::Key_F12);
        QTest::newRow("left shift") << 160u << int(Qt::Key_Shift);
        QTest::newRow("right shift") << 161u << int(Qt::Key_Shift);
        QTest::newRow("left menu") << 164u << int(Qt::Key_Alt);
        QTest::newRow("right menu") << 165u << int(Qt::Key_Alt);
        QTest::newRow("oem plus") << 187u << int(Qt::Key_Plus);
        QTest::newRow("oem minus") << 189u << int(Qt::Key_Minus);
        // Unmapped: the generic shift and alt codes, the neighbours of the
        // ranges, the numeric keypad, F13.
        QTest::newRow("generic shift") << 16u << 0;
        QTest::newRow("generic alt") << 18u << 0;
        QTest::newRow("below digits") << 47u << 0;
        QTest::newRow("colon gap") << 58u << 0;
        QTest::newRow("below letters") << 64u << 0;
        QTest::newRow("above letters") << 91u << 0;
        QTest::newRow("numpad 5") << 101u << 0;
        QTest::newRow("F13") << 124u << 0;
        QTest::newRow("oem comma") << 188u << 0;
        QTest::newRow("zero") << 0u << 0;
        // The largest 32-bit value must read as unmapped too, so a lookup may not use the code as
        // an index without a range check.
        QTest::newRow("huge") << 0xFFFFFFFFu << 0;
    }
    void keyTable()
    {
        QFETCH(uint, virtualKey);
        QFETCH(int, key);
        QCOMPARE(GlobalKeyboard::getQKeyIndex(virtualKey), key);
        // The two lookups report a missing mapping differently: getQKeyIndex() returns 0,
        // getQKey() returns Qt::Key_unknown.
        QCOMPARE(GlobalKeyboard::getQKey(virtualKey), key == 0 ? Qt::Key_unknown : Qt::Key(key));
    }

    void procedureReportsPressAndReleaseInOrder_data()
    {
        QTest::addColumn<uint>("virtualKey");
        QTest::addColumn<int>("key");
        QTest::newRow("F5") << 116u << int(Qt::Key_F5);
        // An unmapped key is still reported. The raw signal carries 101, so a listener can tell it
        // from other unknown keys.
        QTest::newRow("numpad 5 is reported as unknown") << 101u << int(Qt::Key_unknown);
    }
    void procedureReportsPressAndReleaseInOrder()
    {
        QFETCH(uint, virtualKey);
        QFETCH(int, key);
        SignalLog signalLog;
        // Code 0 with a plain key message is the combination that gets through. The result is 0
        // here and for ignored messages alike, so it does not tell whether the key was reported.
        QCOMPARE(GlobalKeyboard::keyboardProcedure(0, KeyDown, virtualKey), 0);
        QCOMPARE(GlobalKeyboard::keyboardProcedure(0, KeyUp, virtualKey), 0);
        // For press and release alike, the translated key comes first and the raw code second.
        const QList<Emission> expected{
            {QStringLiteral("pressed"), key},
            {QStringLiteral("pressedRaw"), virtualKey},
            {QStringLiteral("released"), key},
            {QStringLiteral("releasedRaw"), virtualKey},
        };
        QCOMPARE(signalLog.log, expected);
    }

    void ignoredMessagesEmitNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<quintptr>("message");
        // Each row spoils one thing, the message or the code. Negative and positive codes other
        // than 0 are both tried, and the mouse message shows that unrelated messages are refused.
        QTest::newRow("system key down") << 0 << SysKeyDown;
        QTest::newRow("system key up") << 0 << SysKeyUp;
        QTest::newRow("negative code") << -1 << KeyDown;
        QTest::newRow("code 3") << 3 << KeyUp;
        QTest::newRow("mouse message") << 0 << quintptr(0x0200);
    }
    void ignoredMessagesEmitNothing()
    {
        QFETCH(int, code);
        QFETCH(quintptr, message);
        SignalLog signalLog;
        // 116 is a mapped key, F5, so the silence can only come from the code or the message.
        QCOMPARE(GlobalKeyboard::keyboardProcedure(code, message, 116), 0);
        QVERIFY(signalLog.log.isEmpty());
    }

    void modifierKeysTrackTheirState()
    {
        GlobalKeyboard *keyboard = GlobalKeyboard::Instance();
        SignalLog signalLog;
        GlobalKeyboard::keyboardProcedure(0, KeyDown, 163);
        QVERIFY(keyboard->isControlHeld());
        // value() returns a default pair when the log is too short, so a missing signal fails the
        // comparison instead of reading past the end.
        QCOMPARE(signalLog.log.value(0), Emission(QStringLiteral("pressed"), Qt::Key_Control));
        QCOMPARE(signalLog.log.value(1), Emission(QStringLiteral("pressedRaw"), 163));
        GlobalKeyboard::keyboardProcedure(0, KeyDown, 161);
        GlobalKeyboard::keyboardProcedure(0, KeyDown, 164);
        QVERIFY(keyboard->isShiftHeld());
        QVERIFY(keyboard->isAltHeld());
        // A held key repeats its press; other keys leave the modifiers alone.
        GlobalKeyboard::keyboardProcedure(0, KeyDown, 65);
        GlobalKeyboard::keyboardProcedure(0, KeyUp, 65);
        QVERIFY(keyboard->isControlHeld());
        // Each modifier is released by the code of its other side: right Control 163 was pressed
        // and left Control 162 is released, likewise 161 and 160, 164 and 165. The state is thus
        // kept per modifier, not per side.
        GlobalKeyboard::keyboardProcedure(0, KeyUp, 162);
        GlobalKeyboard::keyboardProcedure(0, KeyUp, 160);
        GlobalKeyboard::keyboardProcedure(0, KeyUp, 165);
        QVERIFY(!keyboard->isControlHeld());
        QVERIFY(!keyboard->isShiftHeld());
        QVERIFY(!keyboard->isAltHeld());
    }

    // X11 repeats a held key as a release and a press with one time stamp,
    // flagged as auto-repeated or not: the key is reported pressed and
    // released once per press, with Control counted from its press.
    void heldKeyIsReportedOnce_data()
    {
        QTest::addColumn<QString>("repeats"); // per repeat: f flagged, u unflagged
        QTest::addColumn<bool>("newStampAfter"); // the key is pressed once more, later
        QTest::newRow("flagged") << "ffff" << false;
        QTest::newRow("unflagged") << "uuuu" << false;
        QTest::newRow("mixed") << "ufuf" << false;
        QTest::newRow("pressed again") << "uu" << true;
    }
    void heldKeyIsReportedOnce()
    {
        QFETCH(QString, repeats);
        QFETCH(bool, newStampAfter);
        GlobalKeyboard *keyboard = GlobalKeyboard::Instance();
        SignalLog signalLog;
        bool control = false;
        // Asks for the modifiers at the moment of the release. Control's own release sets the
        // variable too, but K's comes later and overwrites it, so the value left at the end
        // belongs to K.
        connect(keyboard, &GlobalKeyboard::keyReleased, &signalLog, [&control, keyboard](Qt::Key) {
            control = keyboard->combinationModifiers().testFlag(Qt::ControlModifier);
        });
        // Static, so that no row reuses a time stamp of an earlier one: equal stamps are what
        // marks a repeat, and the keyboard lives on between rows.
        static quint64 time = 1'000'000; // the window system's clock goes on from row to row
        GlobalKeyboard::keyboardProcedure(0, KeyDown, 162, false, time += 100);
        GlobalKeyboard::keyboardProcedure(0, KeyDown, 'K', false, time += 100);
        // Control goes up while K is still down, yet K's release must count it as held, because it
        // was down when K was pressed.
        GlobalKeyboard::keyboardProcedure(0, KeyUp, 162, false, time += 100);
        for (const QChar repeat : repeats) {
            const bool flagged = repeat == QLatin1Char('f');
            // Advanced once per repeat, so release and press share a stamp. In the first row
            // Control is released at 1,000,300 and the four repeats follow at 1,000,340, 380, 420
            // and 460.
            time += 40;
            GlobalKeyboard::keyboardProcedure(0, KeyUp, 'K', flagged, time);
            GlobalKeyboard::keyboardProcedure(0, KeyDown, 'K', flagged, time);
        }
        // This release has a stamp of its own and no press to go with it, so K is up afterwards.
        GlobalKeyboard::keyboardProcedure(0, KeyUp, 'K', false, time += 40);
        // The same list holds for all rows: K appears once as pressed and once as released, after
        // Control's release, however many repeats came between.
        QList<Emission> expected{{QStringLiteral("pressed"), Qt::Key_Control},
                                 {QStringLiteral("pressedRaw"), 162},
                                 {QStringLiteral("pressed"), Qt::Key_K},
                                 {QStringLiteral("pressedRaw"), 'K'},
                                 {QStringLiteral("released"), Qt::Key_Control},
                                 {QStringLiteral("releasedRaw"), 162},
                                 {QStringLiteral("released"), Qt::Key_K},
                                 {QStringLiteral("releasedRaw"), 'K'}};
        if (newStampAfter) {
            // A press 150 later shares no stamp with a release, so it is a new press and must be
            // reported again, not swallowed as a repeat.
            GlobalKeyboard::keyboardProcedure(0, KeyDown, 'K', false, time += 150);
            GlobalKeyboard::keyboardProcedure(0, KeyUp, 'K', false, time += 100);
            expected << Emission(QStringLiteral("pressed"), Qt::Key_K) << Emission(QStringLiteral("pressedRaw"), 'K')
                     << Emission(QStringLiteral("released"), Qt::Key_K)
                     << Emission(QStringLiteral("releasedRaw"), 'K');
        }
        QCOMPARE(signalLog.log, expected);
        // In the row with a second press, K goes down without Control, and that last release sets
        // the variable to false. The check therefore applies to the other rows only.
        QVERIFY(newStampAfter || control);
    }

    void emitHelpersFeedKeysIn()
    {
        QSignalSpy pressed(GlobalKeyboard::Instance(), &GlobalKeyboard::keyPressed);
        QSignalSpy released(GlobalKeyboard::Instance(), &GlobalKeyboard::keyReleased);
        // Two different keys, so the release of F3 has to be passed on although F3 was never
        // pressed.
        GlobalKeyboard::emitKeyPressed(Qt::Key_F2);
        GlobalKeyboard::emitKeyReleased(Qt::Key_F3);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).value<Qt::Key>(), Qt::Key_F2);
        QCOMPARE(released.at(0).at(0).value<Qt::Key>(), Qt::Key_F3);
    }

    void installKeepsOneHook()
    {
        int installs = 0;
        GlobalKeyboard::setHook(std::make_unique<FakeHook>(&installs));
        QVERIFY(!GlobalKeyboard::IsInstalled());
        GlobalKeyboard::Install();
        // A second Install() finds the hook in place and must not install it again, so the counter
        // stays at 1; setInstalled(true) below behaves likewise.
        GlobalKeyboard::Install();
        QCOMPARE(installs, 1);
        QVERIFY(GlobalKeyboard::Instance()->setInstalled(true));
        QCOMPARE(installs, 1);
        // setInstalled() returns the state reached, not whether the call succeeded, so a
        // successful removal gives false.
        QVERIFY(!GlobalKeyboard::Instance()->setInstalled(false));
        QVERIFY(!GlobalKeyboard::IsInstalled());
        GlobalKeyboard::Uninstall(); // harmless when nothing is installed
        QVERIFY(GlobalKeyboard::Instance()->setInstalled(true));
        // The hook object is kept after a removal and can be installed again, which makes the
        // second attempt.
        QCOMPARE(installs, 2);
        GlobalKeyboard::Uninstall();
    }

    void failedInstallHoldsNoHook()
    {
        int installs = 0;
        GlobalKeyboard::setHook(std::make_unique<FakeHook>(&installs, false));
        // The hook refuses, so the state returned is false although true was asked for.
        QVERIFY(!GlobalKeyboard::Instance()->setInstalled(true));
        QVERIFY(!GlobalKeyboard::IsInstalled());
    }

    // The platform hook of this build: on Windows a desktop-wide hook, elsewhere
    // the application's own key events, delivered through the same procedure.
    void platformHookDeliversApplicationKeys()
    {
#ifdef Q_OS_WIN
        QSKIP("The desktop-wide hook needs real key input");
#endif
        // Replaces the FakeHook an earlier test left with the keyboard.
        GlobalKeyboard::setHook(KeyboardHook::createPlatformHook());
        QVERIFY(GlobalKeyboard::Instance()->setInstalled(true));

        QWindow window;
        window.show();
        // Created after the window is shown, so the list starts with the first click below.
        SignalLog signalLog;
        QTest::keyClick(&window, Qt::Key_F5);
        // The keypad modifier must turn the 5 into virtual key 101 instead of 53, the code of the
        // digit key; 101 has no mapping and is reported as unknown.
        QTest::keyClick(&window, Qt::Key_5, Qt::KeypadModifier);
        // Keys pressed with Alt held are system keys.
        QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
        const QList<Emission> expected{
            {QStringLiteral("pressed"), Qt::Key_F5},
            {QStringLiteral("pressedRaw"), 116},
            {QStringLiteral("released"), Qt::Key_F5},
            {QStringLiteral("releasedRaw"), 116},
            {QStringLiteral("pressed"), Qt::Key_unknown},
            {QStringLiteral("pressedRaw"), 101},
            {QStringLiteral("released"), Qt::Key_unknown},
            {QStringLiteral("releasedRaw"), 101},
        };
        QCOMPARE(signalLog.log, expected);

        GlobalKeyboard::Uninstall();
        // Emptied after the removal, so anything found below would come from a hook still at work.
        signalLog.log.clear();
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(signalLog.log.isEmpty());
    }
};

// Needs a GUI application, since the platform hook test opens a QWindow and sends it key events.
QTEST_MAIN(tst_GlobalKeyboard)
#include "tst_GlobalKeyboard.moc"
