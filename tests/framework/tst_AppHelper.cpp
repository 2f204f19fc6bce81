/*
 * Tests the AppHelper functions for versions, platform names, file filters, dialogs, resource
 * lookup and starting programs. The dialog tests install ScriptedMessageBoxes and the desktop
 * tests RecordingDesktopServices; they call AppHelper and then compare the recorded requests, so
 * no window opens and no program starts. Both helpers put back the previous implementation when
 * they leave their scope, which keeps the tests independent of each other. A test with a _data
 * slot runs once for each row of its table.
 */
#include <QtTest>

#include <QCheckBox>
#include <QPushButton>
#include <QTranslator>

#include "AppHelper.h"
#include "RecordingDesktopServices.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetMessageBoxes.h"

Q_DECLARE_METATYPE(QMessageBox::ButtonRole)

namespace {

// Marks every text of the context "Generic" it is asked for, so a test sees
// which texts went through that context.
class GenericMarker : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no entry, so the lookup goes on and
        // texts of other contexts stay unmarked.
        if (qstrcmp(context, "Generic") != 0)
            return QString();
        return QStringLiteral("[") + QString::fromUtf8(sourceText) + QStringLiteral("]");
    }
    // No translation file is loaded, so the base class would call this translator empty, and
    // installTranslator returns false for an empty one.
    bool isEmpty() const override { return false; }
};

// Keeps the order of the request, so a position in the result is the same index that pressButton
// takes.
QList<QString> buttonTexts(const MessageBoxRequest &request)
{
    QList<QString> texts;
    for (const MessageBoxRequest::Button &button : request.buttons)
        texts.append(button.text);
    return texts;
}

} // namespace

class tst_AppHelper : public QObject
{
    Q_OBJECT
private slots:
    void version_data();
    void version();
    void platformWord_data();
    void platformWord();
    void platformOfThisMachine();
    void fileFilter_data();
    void fileFilter();

    void warningBox();
    void confirmDialog_data();
    void confirmDialog();
    void confirmDialogWithCancel_data();
    void confirmDialogWithCancel();
    void defaultButtonTextsAreGenericTranslations();
    void checkBoxStateReachesCallerWhicheverButton();
    void infoDialogWithCheckBox();
    void scriptedBoxesNestAndRestore();
    void widgetBoxFromRequest();

    void resourceLookupPrefersExactCase();
    void showInFolder();
    void openExplorerPassesPathAsOneArgument();
    void explorerArguments();
    void restartStartsOwnProgram();
};

void tst_AppHelper::version_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("shortForm");
    QTest::newRow("four parts") << "2.9.0.0" << "2.9.0" << "2.9";
    QTest::newRow("three parts") << "2.9.1" << "2.9.1" << "2.9";
    QTest::newRow("two parts") << "3.1" << "3.1" << "3.1";
    // Five parts are outside the shortened forms, so both results are the unchanged text.
    QTest::newRow("five parts") << "1.2.3.4.5" << "1.2.3.4.5" << "1.2.3.4.5";
    // An empty version is replaced by a fixed fallback, so this row has to change together with
    // that fallback.
    QTest::newRow("empty") << "" << "2.8.4" << "2.8";
}

void tst_AppHelper::version()
{
    QFETCH(QString, version);
    QFETCH(QString, full);
    QFETCH(QString, shortForm);
    QCOMPARE(AppHelper::shortVersion(version, true), full);
    QCOMPARE(AppHelper::shortVersion(version, false), shortForm);

    // The application version belongs to the whole process, so the old value is kept here and put
    // back for the tests that follow.
    const QString previous = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(version);
    QCOMPARE(AppHelper::appVersion(true), full);
    QCOMPARE(AppHelper::appVersion(false), shortForm);
    QCoreApplication::setApplicationVersion(previous);
}

void tst_AppHelper::platformWord_data()
{
    QTest::addColumn<QString>("productType");
    QTest::addColumn<QString>("kernelType");
    QTest::addColumn<QString>("word");
    QTest::newRow("windows") << "windows" << "winnt" << "windows";
    // The mixed case of WinRT checks that the product type is matched without regard to case.
    QTest::newRow("winrt") << "WinRT" << "winnt" << "windows";
    // Android and Ubuntu share the kernel type linux but expect different words, so the product
    // type has to be considered before the kernel.
    QTest::newRow("android on linux kernel") << "android" << "linux" << "android";
    QTest::newRow("macos before ios") << "macos" << "darwin" << "macos";
    QTest::newRow("osx") << "osx" << "darwin" << "macos";
    QTest::newRow("ios") << "ios" << "darwin" << "ios";
    QTest::newRow("tvos") << "tvos" << "darwin" << "tvos";
    QTest::newRow("watchos") << "watchos" << "darwin" << "watchos";
    QTest::newRow("ubuntu") << "ubuntu" << "linux" << "linux";
    QTest::newRow("fedora upper case") << "Fedora" << "linux" << "linux";
    QTest::newRow("debian") << "debian" << "linux" << "linux";
    QTest::newRow("arch") << "arch" << "linux" << "linux";
    // Neither a known product nor a Linux kernel: the word falls back to unix, as it does in the
    // next row, where the kernel type is empty.
    QTest::newRow("freebsd") << "freebsd" << "freebsd" << "unix";
    QTest::newRow("unknown") << "unknown" << "" << "unix";
}

void tst_AppHelper::platformWord()
{
    QFETCH(QString, productType);
    QFETCH(QString, kernelType);
    QFETCH(QString, word);
    QCOMPARE(AppHelper::platformWord(productType, kernelType), word);
}

void tst_AppHelper::platformOfThisMachine()
{
#ifdef Q_OS_LINUX
    // Only a Linux build has a fixed expected word; on other platforms the test just asks for a
    // stable answer and for usable name and version texts.
    QCOMPARE(AppHelper::OS(), QStringLiteral("linux"));
#endif
    QCOMPARE(AppHelper::OS(), AppHelper::OS());
    // The update check sends these; the toolkit knows no Linux distribution,
    // which must not turn into an empty name or "-1.-1.-1".
    QVERIFY(!AppHelper::OSName().isEmpty());
    QVERIFY(!AppHelper::OSVersion().isEmpty());
    QVERIFY(!AppHelper::OSVersion().contains(QLatin1String("-1")));
}

void tst_AppHelper::fileFilter_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<QString>>("extensions");
    QTest::addColumn<QString>("filter");
    // The three spellings have to end in the same form: mp4 gains a star and a point, .avi gains a
    // star, and *.mkv stays as it is.
    QTest::newRow("mixed forms") << "Video" << QList<QString>{"mp4", ".avi", "*.mkv"}
                                 << "Video (*.mp4 *.avi *.mkv);";
    QTest::newRow("nothing") << "" << QList<QString>{} << "";
    // Without extensions there are no brackets and no semicolon, but the space after the
    // description remains.
    QTest::newRow("description only") << "Any" << QList<QString>{} << "Any ";
    QTest::newRow("extension only") << "" << QList<QString>{"txt"} << "(*.txt);";
    // The list itself is not empty, so brackets and semicolon are still written although all three
    // entries normalise to nothing.
    QTest::newRow("all empty after normalising") << "Odd" << QList<QString>{".", "*.", ""}
                                                 << "Odd ();";
}

void tst_AppHelper::fileFilter()
{
    QFETCH(QString, description);
    QFETCH(QList<QString>, extensions);
    QFETCH(QString, filter);
    QCOMPARE(AppHelper::getFileFilterString(description, extensions), filter);
}

void tst_AppHelper::warningBox()
{
    // No answer is scripted: a box that waits is closed with Escape, so the test cannot block
    // here.
    ScriptedMessageBoxes boxes;
    AppHelper::warningMessage(QStringLiteral("Disk full"), QString(), QMessageBox::Warning);
    QCOMPARE(boxes.shown().size(), 1);
    const MessageBoxRequest box = boxes.last();
    QCOMPARE(box.text, QStringLiteral("Disk full"));
    QCOMPARE(box.title, QString());
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The request names no buttons; a QMessageBox shown without any adds an OK button of its own.
    QVERIFY(box.buttons.isEmpty());
    QVERIFY(box.stayOnTop);
    QVERIFY(box.checkBoxText.isEmpty());
}

void tst_AppHelper::confirmDialog_data()
{
    QTest::addColumn<QList<QString>>("texts");
    QTest::addColumn<int>("press"); // button index, -1 for Escape
    QTest::addColumn<QList<QString>>("shownTexts");
    QTest::addColumn<bool>("result");
    const QList<QString> defaults{"Yes", "No"};
    QTest::newRow("defaults, first") << QList<QString>{} << 0 << defaults << true;
    QTest::newRow("defaults, second") << QList<QString>{} << 1 << defaults << false;
    QTest::newRow("defaults, escape") << QList<QString>{} << -1 << defaults << false;
    // Missing texts are filled in by position: only the first is given, so the second button keeps
    // its default No.
    QTest::newRow("one text") << QList<QString>{"Delete"} << 0 << QList<QString>{"Delete", "No"}
                              << true;
    // The dialog has two buttons, so the third text must not appear in the request.
    QTest::newRow("own texts, second") << QList<QString>{"Keep", "Drop", "ignored"} << 1
                                       << QList<QString>{"Keep", "Drop"} << false;
}

void tst_AppHelper::confirmDialog()
{
    QFETCH(QList<QString>, texts);
    QFETCH(int, press);
    QFETCH(QList<QString>, shownTexts);
    QFETCH(bool, result);

    ScriptedMessageBoxes boxes;
    // The answer has to be queued before the call, because exec takes it while confirmDialog is
    // still running.
    if (press < 0)
        boxes.pressEscape();
    else
        boxes.pressButton(press);
    QCOMPARE(AppHelper::confirmDialog(QStringLiteral("Title"), QStringLiteral("Sure?"),
                                      QMessageBox::Question, texts),
             result);
    const MessageBoxRequest box = boxes.last();
    QCOMPARE(box.title, QStringLiteral("Title"));
    QCOMPARE(box.text, QStringLiteral("Sure?"));
    QCOMPARE(buttonTexts(box), shownTexts);
    // The roles stay with the positions whatever the texts say, so a first button named Delete
    // still has YesRole.
    QCOMPARE(box.buttons.at(0).role, QMessageBox::YesRole);
    QCOMPARE(box.buttons.at(1).role, QMessageBox::NoRole);
    QCOMPARE(box.defaultButton, 0);
    QVERIFY(box.stayOnTop);
}

void tst_AppHelper::confirmDialogWithCancel_data()
{
    QTest::addColumn<QList<QString>>("texts");
    QTest::addColumn<int>("press");
    QTest::addColumn<QList<QString>>("shownTexts");
    QTest::addColumn<int>("result");
    const QList<QString> defaults{"Ok", "No", "Cancel"};
    // The result is not the button index: index 0 gives 1, index 1 gives 0 and index 2 gives -1.
    QTest::newRow("first") << QList<QString>{} << 0 << defaults << 1;
    QTest::newRow("second") << QList<QString>{} << 1 << defaults << 0;
    QTest::newRow("third") << QList<QString>{} << 2 << defaults << -1;
    // Escape makes exec return the request's escapeButton, which is 2 here, so the caller sees the
    // same -1 as for a press on Cancel.
    QTest::newRow("escape") << QList<QString>{} << -1 << defaults << -1;
    // Two own texts leave the third position to its default, so the box still offers Cancel.
    QTest::newRow("two texts") << QList<QString>{"Restart", "Later"} << 1
                               << QList<QString>{"Restart", "Later", "Cancel"} << 0;
    QTest::newRow("one text") << QList<QString>{"Save"} << 0
                              << QList<QString>{"Save", "No", "Cancel"} << 1;
}

void tst_AppHelper::confirmDialogWithCancel()
{
    QFETCH(QList<QString>, texts);
    QFETCH(int, press);
    QFETCH(QList<QString>, shownTexts);
    QFETCH(int, result);

    ScriptedMessageBoxes boxes;
    if (press < 0)
        boxes.pressEscape();
    else
        boxes.pressButton(press);
    QCOMPARE(AppHelper::confirmDialogWithCancel(QStringLiteral("Language"), QStringLiteral("Restart now?"),
                                                QMessageBox::Question, texts),
             result);
    const MessageBoxRequest box = boxes.last();
    QCOMPARE(buttonTexts(box), shownTexts);
    QCOMPARE(box.buttons.at(2).role, QMessageBox::RejectRole);
    QCOMPARE(box.escapeButton, 2);
}

void tst_AppHelper::defaultButtonTextsAreGenericTranslations()
{
    GenericMarker marker;
    // Installed before the dialogs are requested, because the button texts are looked up while
    // each request is being built.
    QCoreApplication::installTranslator(&marker);
    ScriptedMessageBoxes boxes;
    AppHelper::confirmDialog(QStringLiteral("t"), QStringLiteral("x"));
    AppHelper::confirmDialogWithCancel(QStringLiteral("t"), QStringLiteral("x"));
    // The empty check box text and the null flag play no part here; only the button texts of the
    // request are compared.
    AppHelper::confirmDialogWithCheckBox(QStringLiteral("t"), QStringLiteral("x"), QString(), nullptr);
    // The recorded requests hold finished texts, so removing the marker does not change what is
    // compared below.
    QCoreApplication::removeTranslator(&marker);

    QCOMPARE(boxes.shown().size(), 3);
    QCOMPARE(buttonTexts(boxes.shown().at(0)), (QList<QString>{"[Yes]", "[No]"}));
    QCOMPARE(buttonTexts(boxes.shown().at(1)), (QList<QString>{"[Ok]", "[No]", "[Cancel]"}));
    QCOMPARE(buttonTexts(boxes.shown().at(2)), (QList<QString>{"[Ok]", "[No]"}));
}

void tst_AppHelper::checkBoxStateReachesCallerWhicheverButton()
{
    ScriptedMessageBoxes boxes;
    bool dontAskAgain = true;
    // The flag starts as true and the answer sets false, so exec calls checkBoxToggled(false). The
    // flag has to change even though button 1 declines the question.
    boxes.pressButton(1, false);
    QVERIFY(!AppHelper::confirmDialogWithCheckBox(QStringLiteral("t"), QStringLiteral("x"),
                                                  QStringLiteral("Don't ask again"), &dontAskAgain,
                                                  QStringLiteral("color: red")));
    QVERIFY(!dontAskAgain);
    MessageBoxRequest box = boxes.last();
    QVERIFY(box.checkBoxChecked); // started as the flag said
    QCOMPARE(box.checkBoxStyleSheet, QStringLiteral("color: red"));
    // Unlike confirmDialog, this dialog does not ask to stay on top, and Escape counts as its
    // second button.
    QVERIFY(!box.stayOnTop);
    QCOMPARE(box.escapeButton, 1);

    // The flag is false after the first box, so true is a change again; without a change exec
    // would not run the callback and nothing would be tested.
    boxes.pressButton(0, true);
    QVERIFY(AppHelper::confirmDialogWithCheckBox(QStringLiteral("t"), QStringLiteral("x"),
                                                 QStringLiteral("Don't ask again"), &dontAskAgain));
    QVERIFY(dontAskAgain);

    // No flag to write to and no check-box text: the box still answers.
    boxes.pressButton(0, true);
    QVERIFY(AppHelper::confirmDialogWithCheckBox(QStringLiteral("t"), QStringLiteral("x"),
                                                 QStringLiteral("box"), nullptr));
    // Without a check box text exec skips the callback, so the scripted false never reaches this
    // flag and it stays true.
    bool untouched = true;
    boxes.pressButton(0, false);
    QVERIFY(AppHelper::confirmDialogWithCheckBox(QStringLiteral("t"), QStringLiteral("x"), QString(),
                                                 &untouched));
    QVERIFY(untouched);
    QVERIFY(boxes.last().checkBoxText.isEmpty());
}

void tst_AppHelper::infoDialogWithCheckBox()
{
    ScriptedMessageBoxes boxes;
    // Never shown; only its address matters, to check that the parent is handed on in the request.
    QWidget parent;
    bool seen = false;
    // The flag seen is false, so scripting true is a change that exec reports through the
    // callback.
    boxes.pressButton(0, true);
    QVERIFY(AppHelper::infoDialogWithCheckBox(QStringLiteral("News"), QStringLiteral("x"),
                                              QStringLiteral("Seen"), &seen, QString(),
                                              QMessageBox::Information, &parent));
    QVERIFY(seen);
    const MessageBoxRequest box = boxes.last();
    QCOMPARE(buttonTexts(box), QList<QString>{"Ok"});
    QCOMPARE(box.parent, &parent);
    // Escape presses the only button.
    boxes.pressEscape();
    QVERIFY(AppHelper::infoDialogWithCheckBox(QStringLiteral("News"), QStringLiteral("x"), QString(),
                                              nullptr));
}

void tst_AppHelper::scriptedBoxesNestAndRestore()
{
    // The installed objects are compared by address, which shows that the very same instance is
    // back and not just one of the same type.
    MessageBoxes *platform = &MessageBoxes::current();
    {
        ScriptedMessageBoxes outer;
        QCOMPARE(&MessageBoxes::current(), &outer);
        {
            ScriptedMessageBoxes inner;
            inner.pressButton(0);
            QVERIFY(AppHelper::confirmDialog(QStringLiteral("t"), QStringLiteral("x")));
            QCOMPARE(inner.shown().size(), 1);
            // The inner object took the box, so the outer one has recorded nothing; each instance
            // has its own answers and its own record.
            QCOMPARE(outer.shown().size(), 0);
        }
        QCOMPARE(&MessageBoxes::current(), &outer);
        // Unscripted: closed with Escape, never blocking.
        QVERIFY(!AppHelper::confirmDialog(QStringLiteral("t"), QStringLiteral("x")));
        QCOMPARE(outer.pendingAnswers(), 0);
    }
    QCOMPARE(&MessageBoxes::current(), platform);
}

// The widget implementation builds what the request says; clicks are made
// on the built box, which is never shown.
void tst_AppHelper::widgetBoxFromRequest()
{
    // Declared before the request and the box because the callback holds a reference to it; locals
    // are destroyed in reverse order, so it outlives both.
    bool checked = false;
    MessageBoxRequest request;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("Title");
    request.text = QStringLiteral("Text");
    request.buttons = {{QStringLiteral("Go"), QMessageBox::YesRole},
                       {QStringLiteral("Stop"), QMessageBox::NoRole},
                       {QStringLiteral("Never"), QMessageBox::RejectRole}};
    request.defaultButton = 0;
    request.escapeButton = 2;
    request.stayOnTop = true;
    request.checkBoxText = QStringLiteral("Remember");
    request.checkBoxChecked = false;
    request.checkBoxToggled = [&checked](bool on) { checked = on; };

    std::unique_ptr<QMessageBox> box = WidgetMessageBoxes::build(request);
    QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
    QCOMPARE(box->text(), QStringLiteral("Text"));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(box->buttons().size(), 3);
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Go"));
    QCOMPARE(box->escapeButton()->text(), QStringLiteral("Never"));
    // Nothing has been clicked yet, and -1 keeps that state apart from index 0, the first button.
    QCOMPARE(WidgetMessageBoxes::chosenButton(*box), -1);

    QVERIFY(box->checkBox());
    QCOMPARE(box->checkBox()->text(), QStringLiteral("Remember"));
    // QCheckBox emits toggled only when its state changes. The request starts it unchecked, so
    // checking it has to reach the callback and set checked.
    box->checkBox()->setChecked(true);
    QVERIFY(checked);

    QAbstractButton *stop = nullptr;
    // Found by its text, so the test does not depend on the order in which Qt returns the buttons.
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QLatin1String("Stop"))
            stop = button;
    }
    QVERIFY(stop);
    QCOMPARE(box->buttonRole(stop), QMessageBox::NoRole);
    // click() works on a hidden box without an event loop. Stop is the second entry of
    // request.buttons, so the chosen index becomes 1.
    stop->click();
    QCOMPARE(WidgetMessageBoxes::chosenButton(*box), 1);

    // A request with default values checks the opposite case: the window flag and the check box
    // appear only when asked for.
    MessageBoxRequest plain;
    plain.text = QStringLiteral("plain");
    std::unique_ptr<QMessageBox> plainBox = WidgetMessageBoxes::build(plain);
    QVERIFY(!(plainBox->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!plainBox->checkBox());
}

void tst_AppHelper::resourceLookupPrefersExactCase()
{
    const QList<QString> all = AppHelper::findAllInResources(QStringLiteral("apphelper/"));
    const QString upper = QStringLiteral("qrc:/fixture/apphelper/first/marker.PNG");
    const QString lower = QStringLiteral("qrc:/fixture/apphelper/second/marker.png");
    // On failure the message lists all the paths found, which shows whether a fixture is absent or
    // has another path.
    QVERIFY2(all.contains(upper) && all.contains(lower), qPrintable(all.join(' ')));
    // Folders are listed too.
    QVERIFY(all.contains(QStringLiteral("qrc:/fixture/apphelper/first")));

    // The two fixture names differ only in case, so each query has to return its own file wherever
    // the other one comes in the walk.
    QCOMPARE(AppHelper::findInResources(QStringLiteral("marker.png")), lower);
    QCOMPARE(AppHelper::findInResources(QStringLiteral("marker.PNG")), upper);
    // Only a match that ignores case: the first in walk order.
    const QString firstInWalk = all.indexOf(upper) < all.indexOf(lower) ? upper : lower;
    QCOMPARE(AppHelper::findInResources(QStringLiteral("MARKER.png")), firstInWalk);
    // QString treats null and empty as equal, so this comparison accepts either as the answer for
    // a missing resource.
    QCOMPARE(AppHelper::findInResources(QStringLiteral("no-such-resource.xyz")), QString());
    QVERIFY(AppHelper::findAllInResources(QStringLiteral("no-such-resource.xyz")).isEmpty());
}

void tst_AppHelper::showInFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report 1.pdf"));
    // Creates the file on disk so that the path names an existing file; the last part of the test
    // passes the directory itself instead.
    QFile touch(file);
    QVERIFY(touch.open(QIODevice::WriteOnly));
    touch.close();

    RecordingDesktopServices desktop;
    AppHelper::showInFolder(file);
    QCOMPARE(desktop.requests().size(), 1);
    QCOMPARE(desktop.requests().at(0).action, RecordingDesktopServices::Action::ShowInFileManager);
    QCOMPARE(desktop.requests().at(0).path, file);

    // No file manager: the folder opens with the default handler.
    desktop.clear();
    desktop.setFileManagerSucceeds(false);
    AppHelper::showInFolder(file);
    // Request 0 is the file manager attempt that reported failure, and request 1 is the fallback,
    // which opens the folder containing the file.
    QCOMPARE(desktop.requests().size(), 2);
    QCOMPARE(desktop.requests().at(1).action, RecordingDesktopServices::Action::OpenUrl);
    QCOMPARE(desktop.requests().at(1).url, QUrl::fromLocalFile(dir.path()));

    // clear() empties only the record. The file manager still reports failure, so the fallback is
    // again request 1.
    desktop.clear();
    AppHelper::showInFolder(dir.path());
    // For a directory the fallback opens that directory itself and not its parent.
    QCOMPARE(desktop.requests().at(1).url, QUrl::fromLocalFile(dir.path()));
}

void tst_AppHelper::openExplorerPassesPathAsOneArgument()
{
    RecordingDesktopServices desktop;
    // A command line would split this path at the spaces or give the quote and the ampersand a
    // meaning; as a single argument it has to arrive unchanged.
    const QString path = QStringLiteral("/tmp/a \" & b/c");
    AppHelper::openExplorer(path);
    QCOMPARE(desktop.requests().size(), 1);
    QCOMPARE(desktop.requests().at(0).action, RecordingDesktopServices::Action::OpenInFileManager);
    QCOMPARE(desktop.requests().at(0).path, path);

    AppHelper::startApp(QStringLiteral("prog"), {QStringLiteral("a b"), QStringLiteral("c")},
                        QStringLiteral("/work"));
    // The record was not cleared, so the explorer request is still at index 0 and the program
    // start is at index 1.
    const RecordingDesktopServices::Request start = desktop.requests().at(1);
    QCOMPARE(start.action, RecordingDesktopServices::Action::StartDetached);
    QCOMPARE(start.program, QStringLiteral("prog"));
    // The argument with a space has to stay one entry: two arguments go in and two come out.
    QCOMPARE(start.arguments, (QList<QString>{"a b", "c"}));
    QCOMPARE(start.workingDirectory, QStringLiteral("/work"));
}

void tst_AppHelper::explorerArguments()
{
    // The switch and the path are separate arguments. toNativeSeparators changes slashes only on
    // Windows, so using it in the expectation lets the test hold on other platforms too.
    QCOMPARE(DesktopServices::explorerShowArguments(QStringLiteral("C:/Records/a b.edf"), false),
             (QList<QString>{"/select,", QDir::toNativeSeparators("C:/Records/a b.edf")}));
    // With true the path is passed alone, without the select switch.
    QCOMPARE(DesktopServices::explorerShowArguments(QStringLiteral("C:/Records"), true),
             (QList<QString>{QDir::toNativeSeparators("C:/Records")}));
}

void tst_AppHelper::restartStartsOwnProgram()
{
    RecordingDesktopServices desktop;
    AppHelper::restart({QStringLiteral("--lang"), QStringLiteral("ru_RU")});
    QCOMPARE(desktop.requests().size(), 1);
    const RecordingDesktopServices::Request start = desktop.requests().at(0);
    // The program is named by its full path, so the start does not depend on the current directory
    // or the search path.
    QCOMPARE(start.program, QCoreApplication::applicationFilePath());
    QVERIFY(QDir::isAbsolutePath(start.program));
    QCOMPARE(start.arguments, (QList<QString>{"--lang", "ru_RU"}));
    QCOMPARE(start.workingDirectory, QString());

    // Without a list the program's own arguments are passed on. mid(1) leaves out entry 0, the
    // program name, which would otherwise arrive as an extra argument.
    AppHelper::restart();
    QCOMPARE(desktop.requests().at(1).arguments, QCoreApplication::arguments().mid(1));
}

// QTEST_MAIN creates a QApplication when the widgets module is in use, which the QWidget and
// QMessageBox objects above need.
QTEST_MAIN(tst_AppHelper)
#include "tst_AppHelper.moc"
