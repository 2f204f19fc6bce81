/*
 * Follows a preset, a text with a key, from the model through the widget's editors, buttons and
 * hot keys to the annotation the hub writes. Hot keys come in two ways: as direct calls of the
 * global keyboard procedure, and as key events sent to a shown window. Tests that count
 * annotations need a real record, which a generator device supplies, and read the result from the
 * hub's signal, from the record's log, or from both. Tests of button states and key claims just
 * switch the recording flag of a bare test hub.
 */
#include <QtTest>

#include "BaseDravisoneSettings.h"
#include "DravisoneModel.h"
#include "FakeDiscoveryAgent.h"
#include "GeneratorHub.h"
#include "GlobalKeyboard.h"
#include "HeldKeys.h"
#include "RecordLabel.h"
#include "RecordLabelsModel.h"
#include "RecordLabelsWidget.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// The Windows virtual-key code of the left Control key.
constexpr quint32 VirtualControl = 162;

// Control + the key with the given Windows virtual-key code, released, as
// the application's key filter reports it.
void pressHotKey(quint32 virtualKey, bool control = true)
{
    // Control goes down before the key and comes up after it, so it is held for both of the key's
    // messages. Without it the key's own two messages are sent alone.
    if (control)
        GlobalKeyboard::keyboardProcedure(0, GlobalKeyboard::KeyDownMessage, VirtualControl);
    GlobalKeyboard::keyboardProcedure(0, GlobalKeyboard::KeyDownMessage, virtualKey);
    GlobalKeyboard::keyboardProcedure(0, GlobalKeyboard::KeyUpMessage, virtualKey);
    if (control)
        GlobalKeyboard::keyboardProcedure(0, GlobalKeyboard::KeyUpMessage, VirtualControl);
}

// A generator device recording into a temporary folder, so that the hub
// writes annotations and announces them.
struct RecordingHub
{
    // Members are initialised in the order they are declared: the generator has to stay above the
    // reference, which is bound to a member of it.
    GeneratorHub generator;
    QTemporaryDir dir;
    TestVorbexCore &hub = generator.hub;

    bool startRecording()
    {
        // The conditions run left to right and stop at the first failure, so a record is asked for
        // after the generator has started, and an empty file name counts as a failed start.
        return generator.start(QStringLiteral("ECG"))
               && !hub.startRecord(dir.filePath(QStringLiteral("rec")), false).isEmpty() && hub.isRecording();
    }
};

// Stops the recording; how many lines its log holds for the annotation.
int loggedAnnotations(RecordingHub &recording, const QByteArray &text)
{
    // The name is taken while the record still runs, and the record is stopped before its log is
    // read, so the count covers the whole record. Call this last in a test: nothing is recorded
    // afterwards.
    const QString log = recording.hub.lastRecordFileName() + QStringLiteral(".log");
    recording.hub.stopRecord();
    QFile file(log);
    // No test expects -1, so a log that cannot be opened also fails the rows that expect zero
    // annotations.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The tabs and the line end are part of the match, so the text has to fill its field: a line
    // ending in "Eyes closed 2" does not count for "Eyes closed".
    return int(file.readAll().count("\tAnnotation\t" + text + "\r\n"));
}

// Preset 1, "Eyes closed", on Ctrl+1, in a shown window over a recording.
struct PresetOnScreen
{
    bool start()
    {
        if (!recording.startRecording())
            return false;
        labels.setText(0, QStringLiteral("Eyes closed"));
        widget = std::make_unique<RecordLabelsWidget>(&labels, &recording.hub);
        widget->show();
        // Key events are sent to the native window, which exists once the widget has been shown.
        // Checking the handle here lets the tests use it without a test of their own.
        return QTest::qWaitForWindowExposed(widget.get()) && widget->windowHandle();
    }

    // Members are destroyed in reverse order, so the widget goes first, while the model and the
    // hub it was given pointers to still exist. Keep it last.
    RecordingHub recording;
    RecordLabelsModel labels{nullptr, QString()};
    std::unique_ptr<RecordLabelsWidget> widget;
};

} // namespace

class tst_RecordLabelsWidget : public QObject
{
    Q_OBJECT
private slots:
    void hotKeyChoices()
    {
        const QStringList &choices = RecordLabelsWidget::hotKeyChoices();
        // One "unknown", ten digits at 1 to 10, F1 to F12 at 11 to 22 and twenty letters from 23
        // on: 1 + 10 + 12 + 20 = 43.
        QCOMPARE(choices.size(), 43);
        QCOMPARE(choices.mid(0, 3), QStringList({"unknown", "0", "1"}));
        QCOMPARE(choices.mid(11, 2), QStringList({"F1", "F2"}));
        QCOMPARE(choices.at(22), QStringLiteral("F12"));
        QCOMPARE(choices.mid(23).join(QLatin1Char(' ')), QStringLiteral("B D E F G H I J K L M N O P Q R S T U Y"));
        // A choice that maps to no key could be picked in the combo and would then do nothing, so
        // "unknown" is the one entry allowed to have none.
        for (const QString &choice : choices)
            QVERIFY2(choice == QLatin1String("unknown") || RecordLabelsWidget::keyOfChoice(choice) != Qt::Key_unknown,
                     qPrintable(choice));
        QCOMPARE(RecordLabelsWidget::keyOfChoice(QStringLiteral("unknown")), int(Qt::Key_unknown));
        QCOMPARE(RecordLabelsWidget::keyOfChoice(QStringLiteral("F12")), int(Qt::Key_F12));
        QCOMPARE(RecordLabelsWidget::keyOfChoice(QStringLiteral("Y")), int(Qt::Key_Y));
    }

    void editorsShowAndChangeThePresets()
    {
        RecordLabelsModel labels(nullptr, QString());
        labels.setText(2, QStringLiteral("Eyes closed"));
        labels.setKey(3, Qt::Key_F5);
        labels.setKey(4, Qt::Key_A); // not offered: the combo falls back to "?"
        TestVorbexCore hub;
        RecordLabelsWidget widget(&labels, &hub);

        QCOMPARE(widget.textEdit(2)->text(), QStringLiteral("Eyes closed"));
        // Presets left alone follow the digit row: the first sits on 1 and the tenth, index 9, on
        // 0.
        QCOMPARE(widget.keyBox(0)->currentText(), QStringLiteral("1"));
        QCOMPARE(widget.keyBox(9)->currentText(), QStringLiteral("0"));
        QCOMPARE(widget.keyBox(3)->currentText(), QStringLiteral("F5"));
        QCOMPARE(widget.keyBox(4)->currentText(), QStringLiteral("?"));
        QCOMPARE(widget.keyBox(0)->count(), 43);

        widget.textEdit(0)->setText(QStringLiteral("Start"));
        // findText returns -1 for a missing entry, which would clear the combo, and the key
        // compared below would then not be Q.
        widget.keyBox(0)->setCurrentIndex(widget.keyBox(0)->findText(QStringLiteral("Q")));
        QCOMPARE(labels.labels().at(0)->text, QStringLiteral("Start"));
        QCOMPARE(labels.labels().at(0)->key, int(Qt::Key_Q));
        // The lookup by key has to follow the edit as well, not just the stored fields.
        QCOMPARE(labels.textForKey(Qt::Key_Q), QStringLiteral("Start"));
    }

    // The widget of the device page edits the application model's presets.
    void editsTheApplicationModelsPresets()
    {
        QTemporaryDir dir;
        // The settings path and the agent factory are static, so both are set before the model is
        // made and put back at the end. Left in place, they would reach the tests that run after
        // this one.
        BaseDravisoneSettings::SettingsFilePath = dir.filePath(QStringLiteral("Settings.xml"));
        DravisoneModel::discoveryAgentFactory = [] {
            auto *agent = new FakeDiscoveryAgent;
            // With an agent that reports no adapter, the outcome does not depend on the hardware
            // of the machine running the test.
            agent->adapter = DeviceDiscoveryAgent::NoAdapter;
            return agent;
        };
        {
            // The inner block destroys the model and its widgets before the static path and
            // factory are reset.
            DravisoneModel model(dir.path() + QStringLiteral("/"));
            model.recordLabels()->setText(1, QStringLiteral("Blink"));
            RecordLabelsWidget widget(&model, model.core());
            QCOMPARE(widget.textEdit(1)->text(), QStringLiteral("Blink"));
            widget.textEdit(0)->setText(QStringLiteral("Eyes open"));
            QCOMPARE(model.recordLabels()->labels().at(0)->text, QStringLiteral("Eyes open"));

            // The cast picks the constructor that takes the application model, as a bare nullptr
            // would fit the presets model too. Unlike a missing hub, a missing model still leaves
            // the editors there, just empty.
            RecordLabelsWidget withoutModel(static_cast<DravisoneModel *>(nullptr), model.core());
            QVERIFY(withoutModel.textEdit(0)->text().isEmpty());
            kavtest::deliverQueued();
        }
        DravisoneModel::discoveryAgentFactory = {};
        BaseDravisoneSettings::SettingsFilePath.clear();
    }

    void noHubLeavesTheWidgetEmpty()
    {
        RecordLabelsModel labels(nullptr, QString());
        RecordLabelsWidget widget(&labels, nullptr);
        // Without a hub no child widgets are made, so asking for a button has to give null rather
        // than reach into an empty list.
        QCOMPARE(widget.labelButton(0), nullptr);
        QVERIFY(widget.findChildren<QWidget *>().isEmpty());
    }

    void buttonsFollowTheRecordingState()
    {
        RecordLabelsModel labels(nullptr, QString());
        TestVorbexCore hub;
        RecordLabelsWidget widget(&labels, &hub);
        widget.show();
        // isVisible() is true just for widgets whose parents are shown, so the widget has to be
        // shown before this check can mean anything.
        QVERIFY(widget.recordingNotice()->isVisible());
        QVERIFY(!widget.labelButton(0)->isEnabled());

        // This changes the state without a device or a file. Queued calls are delivered before the
        // widget is looked at, here and after the switch back.
        hub.setIsRecording(true);
        kavtest::deliverQueued();
        QVERIFY(!widget.recordingNotice()->isVisible());
        for (int i = 0; i < RecordLabelsModel::Count; ++i)
            QVERIFY(widget.labelButton(i)->isEnabled());

        hub.setIsRecording(false);
        kavtest::deliverQueued();
        QVERIFY(widget.recordingNotice()->isVisible());
        QVERIFY(!widget.labelButton(9)->isEnabled());
    }

    void hotKeysAddTheirPreset_data()
    {
        QTest::addColumn<quint32>("virtualKey");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QStringList>("added");
        // The virtual-key codes of digits and capital letters equal their ASCII codes, so '1' can
        // stand for the key: both are 49.
        QTest::newRow("Ctrl+1") << quint32('1') << true << QStringList{"Start"};
        QTest::newRow("1 without Control") << quint32('1') << false << QStringList{};
        // The second preset sits on 2 by default but has no text here, and an empty preset writes
        // nothing.
        QTest::newRow("Ctrl+2: empty text") << quint32('2') << true << QStringList{};
        // 123 is the virtual-key code of F12. Presets 4 and 6 are both put on it, and the lower
        // index is used, so "Later" must not appear.
        QTest::newRow("Ctrl+F12: two presets, the first wins") << 123u << true << QStringList{"Blink"};
        QTest::newRow("Ctrl+Z: no preset") << quint32('Z') << true << QStringList{};
    }
    void hotKeysAddTheirPreset()
    {
        QFETCH(quint32, virtualKey);
        QFETCH(bool, control);
        QFETCH(QStringList, added);
        RecordingHub recording;
        QVERIFY(recording.startRecording());
        RecordLabelsModel labels(nullptr, QString());
        labels.setText(0, QStringLiteral("Start"));
        labels.setText(4, QStringLiteral("Blink"));
        labels.setKey(4, Qt::Key_F12);
        labels.setText(6, QStringLiteral("Later"));
        labels.setKey(6, Qt::Key_F12);
        RecordLabelsWidget widget(&labels, &recording.hub);

        // The spy starts after the record does, so it holds just what the key press brings. No
        // queued calls are delivered before the comparison: the annotation has to be announced
        // during the keyboard call itself.
        QSignalSpy annotations(&recording.hub, &VorbexCore::newAnnotation);
        pressHotKey(virtualKey, control);
        QStringList texts;
        for (const QList<QVariant> &call : annotations)
            texts << call.at(0).toString();
        QCOMPARE(texts, added);
        recording.hub.stopRecord();
    }

    // Key events as the window system delivers them, in the orders people
    // let the keys go: Control counts when it was held as the key went down
    // or as it came up.
    void hotKeysWhicheverKeyGoesUpFirst_data()
    {
        QTest::addColumn<QString>("sequence"); // C = Control, 1 = the key; down, up
        QTest::addColumn<bool>("written");
        // The 1 goes down with Control held and comes up without it. A check made at the release
        // alone would miss this press.
        QTest::newRow("Control up first (xdotool key ctrl+1)") << "C down, 1 down, C up, 1 up" << true;
        QTest::newRow("key up first") << "C down, 1 down, 1 up, C up" << true;
        // The reverse case: Control is missing at the press and held at the release, so a check at
        // the press alone would miss it.
        QTest::newRow("Control down after the key") << "1 down, C down, 1 up, C up" << true;
        QTest::newRow("key alone") << "1 down, 1 up" << false;
        QTest::newRow("Control let go before the key went down") << "C down, C up, 1 down, 1 up" << false;
    }
    void hotKeysWhicheverKeyGoesUpFirst()
    {
        QFETCH(QString, sequence);
        QFETCH(bool, written);
        PresetOnScreen presets;
        QVERIFY(presets.start());
        QWindow *window = presets.widget->windowHandle();

        QSignalSpy annotations(&presets.recording.hub, &VorbexCore::newAnnotation);
        // Holds the state of Control across the steps. It is updated before the event is sent, so
        // Control's own press carries the modifier and its release does not.
        bool control = false;
        for (const QString &step : sequence.split(QStringLiteral(", "))) {
            const bool isControl = step.startsWith(QLatin1Char('C'));
            const bool down = step.endsWith(QLatin1String("down"));
            if (isControl)
                control = down;
            const Qt::Key key = isControl ? Qt::Key_Control : Qt::Key_1;
            const Qt::KeyboardModifiers held = control ? Qt::ControlModifier : Qt::NoModifier;
            if (down)
                QTest::keyPress(window, key, held);
            else
                QTest::keyRelease(window, key, held);
        }
        QCOMPARE(annotations.size(), written ? 1 : 0);
        // The signal and the log are compared separately: an annotation could be announced and not
        // written. This call stops the record, so it comes last.
        QCOMPARE(loggedAnnotations(presets.recording, "Eyes closed"), written ? 1 : 0);
    }

    // A hot key held down repeats: one press is one annotation however long
    // it is held and whichever key goes up first, whether or not the toolkit
    // flags the repeats; a key pressed again is another.
    void heldHotKeyWritesOneAnnotation_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("flags"); // kavtest::HeldKeys::Flags
        // Two repeats arrive after Control has gone up, while the 1 is still down. They belong to
        // the same press and must not add a second annotation.
        const QString controlUpFirst = "Ctrl down, 1 down, 1 repeats 12, Ctrl up, 1 repeats 2, 1 up";
        const QString keyUpFirst = "Ctrl down, 1 down, 1 repeats 20, 1 up, Ctrl up";
        const QList<std::pair<const char *, kavtest::HeldKeys::Flags>> flags{
            {"repeats flagged", kavtest::HeldKeys::Flags::All},
            {"repeats unflagged", kavtest::HeldKeys::Flags::None},
            {"some repeats flagged", kavtest::HeldKeys::Flags::Alternate}};
        // Three sequences times three ways of flagging give nine rows, with two more added below.
        for (const auto &[name, flag] : flags) {
            QTest::addRow("Control up first, %s", name) << controlUpFirst << 1 << int(flag);
            QTest::addRow("key up first, %s", name) << keyUpFirst << 1 << int(flag);
            // The release between the two holds ends the first press, so two annotations are
            // expected however many repeats each hold had.
            QTest::addRow("held twice, %s", name)
                << "Ctrl down, 1 down, 1 repeats 3, 1 up, 1 down, 1 repeats 3, 1 up, Ctrl up" << 2 << int(flag);
        }
        const int unflagged = int(kavtest::HeldKeys::Flags::None);
        // The presses follow each other with no wait, so telling repeats from presses by the time
        // between them would lose the second one here.
        QTest::newRow("pressed twice quickly") << "Ctrl down, 1 down, 1 up, 1 down, 1 up, Ctrl up" << 2 << unflagged;
        QTest::newRow("held without Control") << "1 down, 1 repeats 5, 1 up" << 0 << unflagged;
    }
    void heldHotKeyWritesOneAnnotation()
    {
        QFETCH(QString, steps);
        QFETCH(int, written);
        QFETCH(int, flags);
        PresetOnScreen presets;
        QVERIFY(presets.start());
        kavtest::HeldKeys keys(presets.widget->windowHandle(), kavtest::HeldKeys::Flags(flags));
        QVERIFY(keys.play(steps));
        QCOMPARE(loggedAnnotations(presets.recording, "Eyes closed"), written);
    }

    void buttonsAddTheirPreset()
    {
        RecordingHub recording;
        QVERIFY(recording.startRecording());
        RecordLabelsModel labels(nullptr, QString());
        labels.setText(1, QStringLiteral("Rest"));
        RecordLabelsWidget widget(&labels, &recording.hub);
        // click() does nothing on a disabled button, so the recording state has to have reached
        // the widget first.
        kavtest::deliverQueued();
        QSignalSpy annotations(&recording.hub, &VorbexCore::newAnnotation);
        widget.labelButton(0)->click(); // empty text
        widget.labelButton(1)->click();
        // One annotation for two clicks: the button of the preset without a text added none.
        QCOMPARE(annotations.size(), 1);
        QCOMPARE(annotations.at(0).at(0).toString(), QStringLiteral("Rest"));
        recording.hub.stopRecord();
    }

    // A second device window brings a second presets widget: a key still
    // adds its annotation once, and only while a widget lives.
    void everyHotKeyActsOnceWhateverTheWidgets()
    {
        RecordingHub recording;
        QVERIFY(recording.startRecording());
        RecordLabelsModel labels(nullptr, QString());
        labels.setText(0, QStringLiteral("Start"));
        QSignalSpy annotations(&recording.hub, &VorbexCore::newAnnotation);

        // Made on the heap so that the test can delete them one at a time, in the order they were
        // made.
        auto *first = new RecordLabelsWidget(&labels, &recording.hub);
        auto *second = new RecordLabelsWidget(&labels, &recording.hub);
        pressHotKey('1');
        QCOMPARE(annotations.size(), 1);

        // Deleting the first widget must not take the hot key from the second: the count goes from
        // 1 to 2. After the second is gone it stays at 2.
        delete first;
        pressHotKey('1');
        QCOMPARE(annotations.size(), 2);

        delete second;
        pressHotKey('1');
        QCOMPARE(annotations.size(), 2);
        recording.hub.stopRecord();
    }

    // The main window asks before acting on its own keys, so a preset on
    // F11, F12 or F1 acts as the preset alone while recording.
    void presetsClaimTheirKeysWhileRecording()
    {
        RecordLabelsModel labels(nullptr, QString());
        labels.setText(0, QStringLiteral("Stim"));
        labels.setKey(0, Qt::Key_F11);
        labels.setKey(1, Qt::Key_F12); // no text
        TestVorbexCore hub;
        // The question is static and can be asked before a widget exists. The answer is no then,
        // and still no with a widget while nothing is recorded.
        QVERIFY(!RecordLabelsWidget::claimsHotKey(Qt::Key_F11, true));
        RecordLabelsWidget widget(&labels, &hub);
        QVERIFY(!RecordLabelsWidget::claimsHotKey(Qt::Key_F11, true));

        hub.setIsRecording(true);
        // Asked right after the state changes, with no queued calls delivered, so the claim has to
        // be right at once and not after the next turn of the event loop.
        QVERIFY(RecordLabelsWidget::claimsHotKey(Qt::Key_F11, true));
        QVERIFY(!RecordLabelsWidget::claimsHotKey(Qt::Key_F11, false));
        // F12 has a preset without a text and F1 has no preset. Neither is claimed, so the main
        // window keeps both keys for itself.
        QVERIFY(!RecordLabelsWidget::claimsHotKey(Qt::Key_F12, true));
        QVERIFY(!RecordLabelsWidget::claimsHotKey(Qt::Key_F1, true));
        hub.setIsRecording(false);
    }
};

QTEST_MAIN(tst_RecordLabelsWidget)
#include "tst_RecordLabelsWidget.moc"
