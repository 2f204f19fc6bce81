/*
 * Tests the console's text view, its grids of statuses and averages, and the window that holds
 * them. Data goes in through static functions of GlobalConsole; a view reads what is there when it
 * is created and gets later entries through queued events, so a test that writes while a view is
 * open calls settle() before it reads. The view shows the newest entry first and keeps a limited
 * number, while copying and saving take all entries. Saving adds to a file, asks or refuses first
 * where needed, and reports failure in message boxes that ScriptedMessageBoxes answers and
 * records.
 */
#include <QtTest>

#include "GlobalConsole.h"
#include "GlobalConsoleStatusWidget.h"
#include "GlobalConsoleTotalWidget.h"
#include "GlobalConsoleWidget.h"
#include "FileSizeLimit.h"
#include "ScriptedMessageBoxes.h"

#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Opens the protected operations of the text view to the test.
struct ConsoleView : GlobalConsoleWidget
{
    using GlobalConsoleWidget::clearAll;
    using GlobalConsoleWidget::copyAllToClipboard;
    using GlobalConsoleWidget::plainText;
    using GlobalConsoleWidget::quickSave;
    using GlobalConsoleWidget::saveToChosenFile;
    using GlobalConsoleWidget::saveToFile;
    using GlobalConsoleWidget::standardSaveFilePath;
};

// A fixed time, so the stamp at the start of a line is known: 12:00:00.000.
const QDateTime kNoon(QDate(2024, 1, 31), QTime(12, 0, 0));

// Several rounds, because handling one event may post the next. Needed after writing while a view
// or grid is open; one created afterwards has the data at once.
void settle()
{
    // Queued console signals, then the view's gathered entries.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A file that cannot be opened gives a marker instead of an empty array, so a missing file cannot
// pass for an existing empty one.
QByteArray kavFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// One string per text block, from the top of the view down, so the first is the newest entry.
QList<QString> viewLines(const QTextEdit &view)
{
    QList<QString> lines;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

} // namespace

// The console is one process-wide object; every test starts from an empty one.
class tst_GlobalConsoleWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newestEntryOnTop();
    void colourSpansShowAndCopyWithoutTags();
    void plainMessagesAreEscaped_data();
    void plainMessagesAreEscaped();
    void viewKeepsTheNewestLines();
    void clearEmptiesTheConsoleToo();
    void quickSaveWritesIntoDocuments();
    void savingAppendsAndReportsFailure();
    void aSaveThatStopsPartWayLeavesTheFileAsItWas_data();
    void aSaveThatStopsPartWayLeavesTheFileAsItWas();
    void savingAsksBeforeAddingToAFile();
    void savingRefusesRecordFilesAndSpecialFiles_data();
    void savingRefusesRecordFilesAndSpecialFiles();
    void statusGrid();
    void averagesGridWithPrecision();
    void windowReportsClosing();
};

// QtTest calls this before each test function and each data row, so rows do not see each other's
// entries.
void tst_GlobalConsoleWidgets::init()
{
    // Quick save puts the application name at the start of the file name, which the pattern in
    // quickSaveWritesIntoDocuments() expects.
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    GlobalConsole::freeData();
    // Drops Qt's messages while a test runs; cleanup() passes null, which brings back the default
    // handler.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    Q_UNUSED(previous);
}

// Runs after a failed test too, so neither the handler nor the entries outlive it.
void tst_GlobalConsoleWidgets::cleanup()
{
    qInstallMessageHandler(nullptr);
    GlobalConsole::freeData();
}

void tst_GlobalConsoleWidgets::newestEntryOnTop()
{
    GlobalConsole::writeItem(QStringLiteral("A"), QString(), kNoon);
    // The second argument is printed between time and message; when empty it leaves no extra
    // space.
    GlobalConsole::writeItem(QStringLiteral("B"), QStringLiteral("ZV"), kNoon.addMSecs(42));
    ConsoleView view;
    // Entries written before the view was created are there without settle().
    QCOMPARE(viewLines(view), QList<QString>({"12:00:00.042 ZV B", "12:00:00.000 A"}));
    GlobalConsole::writeItem(QStringLiteral("C"), QString(), kNoon.addSecs(1));
    // An empty message still makes a line: the time and the space after it.
    GlobalConsole::writeItem(QString(), QString(), kNoon.addSecs(2));
    settle();
    QCOMPARE(viewLines(view).first(), QString("12:00:02.000 "));
    QCOMPARE(viewLines(view).at(1), QString("12:00:01.000 C"));
    QCOMPARE(viewLines(view).at(2), QString("12:00:00.042 ZV B"));
}

void tst_GlobalConsoleWidgets::colourSpansShowAndCopyWithoutTags()
{
    ConsoleView view;
    GlobalConsole::writeItem(QStringLiteral("first"), QString(), kNoon);
    GlobalConsole::writeItem(QStringLiteral("<span style='color:#3C0'>connected</span>"),
                             QStringLiteral("BLE_DEVICE"), kNoon.addSecs(1));
    settle();
    QCOMPARE(viewLines(view).first(), QString("12:00:01.000 BLE_DEVICE connected"));

    // find() selects the match, and charFormat() describes the character before the cursor, here
    // the last one of the word.
    QTextCursor cursor = view.document()->find(QStringLiteral("connected"));
    QVERIFY(!cursor.isNull());
    // The short form #3C0 doubles each digit: #33CC00.
    QCOMPARE(cursor.charFormat().foreground().color(), QColor("#33CC00"));
    // The next line down must not take the colour over.
    QTextCursor plain = view.document()->find(QStringLiteral("first"));
    QVERIFY(plain.charFormat().foreground().color() != QColor("#33CC00"));

    // Newest first as in the view, with CR LF after the last line too, and no trace of the span.
    const QString expected = QStringLiteral("12:00:01.000 BLE_DEVICE connected\r\n12:00:00.000 first\r\n");
    QCOMPARE(view.plainText(), expected);
    view.copyAllToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

// A message is shown letter for letter unless it carries markup the console takes, here span and
// b; then the tags go and the text stays.
void tst_GlobalConsoleWidgets::plainMessagesAreEscaped_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("comparison") << "value < 5 & rising" << "value < 5 & rising";
    QTest::newRow("tag-like text") << "<script>x</script>" << "<script>x</script>";
    // Inserted as HTML this would come out as "a & b"; the entity has to survive as typed.
    QTest::newRow("entity text") << "a &amp; b" << "a &amp; b";
    QTest::newRow("span") << "<span style=\"color:red\">error</span>" << "error";
    QTest::newRow("bold") << "<b>bold</b> & more" << "bold & more";
}

// Sends the message both ways into a view: read at creation, and received while the view is open.
void tst_GlobalConsoleWidgets::plainMessagesAreEscaped()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    GlobalConsole::writeItem(message, QString(), kNoon);
    ConsoleView opened;
    QCOMPARE(viewLines(opened).first(), QString("12:00:00.000 ") + shown);

    // Empties the console, so that the second view starts without the entry and its first line
    // must come from the live path.
    GlobalConsole::freeData();
    ConsoleView live;
    GlobalConsole::writeItem(message, QString(), kNoon);
    settle();
    QCOMPARE(viewLines(live).first(), QString("12:00:00.000 ") + shown);
    QCOMPARE(live.plainText(), QString("12:00:00.000 ") + shown + "\r\n");
}

void tst_GlobalConsoleWidgets::viewKeepsTheNewestLines()
{
    for (int i = 0; i < 4; ++i)
        GlobalConsole::writeItem(QString::number(i), QString(), kNoon);
    ConsoleView view;
    // Lowering the limit trims at once: of the entries 0 to 3, the oldest, 0, goes.
    view.setMaximumEntries(3);
    QCOMPARE(viewLines(view), QList<QString>({"12:00:00.000 3", "12:00:00.000 2", "12:00:00.000 1"}));
    // Five entries come in before settle() runs, more than the view may hold: 4 and 5 drop out
    // together with 1 to 3.
    for (int i = 4; i < 9; ++i)
        GlobalConsole::writeItem(QString::number(i), QString(), kNoon);
    settle();
    QCOMPARE(viewLines(view), QList<QString>({"12:00:00.000 8", "12:00:00.000 7", "12:00:00.000 6"}));
    QCOMPARE(view.entries().size(), 3);
    // Only the view is bounded: copying and both saves export every entry,
    // those held before the view opened and those that came after.
    QString all;
    // Nine entries, 8 down to 0, in the order of the view.
    for (int i = 8; i >= 0; --i)
        all += QStringLiteral("12:00:00.000 %1\r\n").arg(i);
    QCOMPARE(view.plainText(), all);
    view.copyAllToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), all);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("console.txt"));
    view.saveToFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), all);
}

// The first view is gone before the second opens, so the second one is empty because the console
// itself was emptied, not just the text on show.
void tst_GlobalConsoleWidgets::clearEmptiesTheConsoleToo()
{
    GlobalConsole::writeItem(QStringLiteral("A"), QString(), kNoon);
    {
        ConsoleView view;
        view.clearAll();
        QVERIFY(view.document()->isEmpty());
        QCOMPARE(view.plainText(), QString());
    }
    ConsoleView reopened;
    QVERIFY(reopened.document()->isEmpty());
}

void tst_GlobalConsoleWidgets::quickSaveWritesIntoDocuments()
{
    // The test runs with a temporary HOME; never write to a real one.
    QVERIFY2(QDir::homePath().contains(QStringLiteral("kavtest")), qPrintable(QDir::homePath()));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(documents.startsWith(QDir::homePath()));
    // Both checks above must stay ahead of this call, which would otherwise delete a user's real
    // documents folder.
    QDir(documents).removeRecursively();

    GlobalConsole::writeItem(QStringLiteral("A"), QString(), kNoon);
    GlobalConsole::writeItem(QStringLiteral("<span style='color:red'>B</span>"), QString(), kNoon.addSecs(1));
    ConsoleView view;
    const QString path = view.standardSaveFilePath();
    // Removed above, the folder must be back by the time the path is handed out, or the save would
    // have nowhere to go.
    QVERIFY(QFileInfo::exists(documents));
    QVERIFY(QFileInfo(path).absolutePath() == QFileInfo(documents).absoluteFilePath());
    // The application name, then date and time down to the millisecond.
    static const QRegularExpression name(
        QStringLiteral("^Kavrolinth_Console_\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}\\.txt$"));
    QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));

    // quickSave() takes no path and may put a later time into the name, so the test lists the
    // folder instead of opening path.
    view.quickSave();
    const QList<QString> saved = QDir(documents).entryList(QDir::Files);
    QCOMPARE(saved.size(), 1);
    QFile file(QDir(documents).filePath(saved.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("12:00:01.000 B\r\n12:00:00.000 A\r\n"));
}

void tst_GlobalConsoleWidgets::savingAppendsAndReportsFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    // Existing content, to show that the save adds after it. close() writes it out before the view
    // opens the same file.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
    old.close();

    // A letter outside ASCII, so the byte comparison covers the encoding as well.
    GlobalConsole::writeItem(QStringLiteral("Ü"), QString(), kNoon);
    ConsoleView view;
    view.saveToFile(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\r\n12:00:00.000 Ü\r\n"));

    // Told in a box naming the file and the reason, not only in the console.
    ScriptedMessageBoxes boxes;
    // Neither folder exists and the save does not create them, so the file cannot be opened.
    const QString bad = dir.filePath(QStringLiteral("missing/folder/log.txt"));
    QVERIFY(!view.saveToFile(bad));
    QVERIFY(!QFileInfo::exists(bad));
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.last().text.contains(bad), qPrintable(boxes.last().text));
    settle();
    // The failure becomes a console entry itself, hence the newest line of the open view after
    // settle().
    QVERIFY(GlobalConsole::currentText().contains(QStringLiteral("Cannot save to: ") + bad));
    QVERIFY(viewLines(view).first().endsWith(QStringLiteral("Cannot save to: ") + bad));
}

void tst_GlobalConsoleWidgets::aSaveThatStopsPartWayLeavesTheFileAsItWas_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::newRow("added to a file") << QByteArray("09:00:00.000 earlier\r\n");
    // With no file before, the limit is 6 bytes and the save creates the file itself.
    QTest::newRow("a new file") << QByteArray();
}

// The file-size limit reached a few bytes into the text, as a full disk
// stops a write: the box names the file and the system's reason, and the
// file is as it was, without the torn start of a line at its end; a file
// made for the save does not stay.
void tst_GlobalConsoleWidgets::aSaveThatStopsPartWayLeavesTheFileAsItWas()
{
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    GlobalConsole::writeItem(QStringLiteral("connected"), QStringLiteral("BLE_DEVICE"), kNoon);
    GlobalConsole::writeItem(QStringLiteral("recording started"), QStringLiteral("ZV"), kNoon);
    ConsoleView view;
    ScriptedMessageBoxes boxes;
    // Starts as true, so the check for failure cannot pass on the initial value.
    bool saved = true;
    {
        // The row with a file holds 22 bytes, so the limit is 28 and six bytes of the new text,
        // "12:00:", still fit: the write begins and then fails. The block keeps the limit object
        // alive for the save alone, not for the checks after it.
        const kavtest::FileSizeLimit limit(rlim_t(before.size() + 6));
        if (!limit.active())
            QSKIP("the file-size limit cannot be set here");
        saved = view.saveToFile(path);
    }
    QVERIFY(!saved);
    QCOMPARE(boxes.shown().size(), 1);
    const QString told = boxes.last().text;
    // EFBIG is the system's error for a write beyond the limit. strerror() gives its text in the
    // local encoding, hence the conversion.
    QVERIFY2(told.contains(path) && told.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(told));
    if (before.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(kavFile(path), before);
}

// The save dialog asks no "replace?" of its own, since nothing is replaced:
// a file with content is added to only once the user agreed to that; a new
// or empty file is written without a question.
void tst_GlobalConsoleWidgets::savingAsksBeforeAddingToAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    GlobalConsole::writeItem(QStringLiteral("A"), QString(), kNoon);
    ConsoleView view;
    ScriptedMessageBoxes boxes;

    QVERIFY(view.saveToChosenFile(path));
    QVERIFY(boxes.shown().isEmpty());
    const QByteArray once = kavFile(path);
    QCOMPARE(once, QByteArray("12:00:00.000 A\r\n"));

    // The answer is set before the call, since the box is answered inside it. Button 1 declines,
    // button 0 agrees to add.
    boxes.pressButton(1);
    QVERIFY(!view.saveToChosenFile(path));
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("added to the end")), qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(path), qPrintable(boxes.last().text));
    QCOMPARE(kavFile(path), once);

    boxes.pressButton(0);
    QVERIFY(view.saveToChosenFile(path));
    // After the consent the same text stands there twice, the second after the first and not in
    // its place.
    QCOMPARE(kavFile(path), once + once);
}

void tst_GlobalConsoleWidgets::savingRefusesRecordFilesAndSpecialFiles_data()
{
    QTest::addColumn<QString>("target"); // beside the record "R.edf"
    // Where this is set, target becomes a link to the file named here.
    QTest::addColumn<QString>("linkTo");
    QTest::newRow("the record") << "R.edf" << "";
    QTest::newRow("its settings") << "R.edf.settings" << "";
    QTest::newRow("its log") << "R.log" << "";
    QTest::newRow("its text data") << "R.tdf" << "";
    QTest::newRow("its pulse ranges") << "R-bp.csv" << "";
    // The name itself gives no hint of a record; the refusal has to come from the file behind the
    // link.
    QTest::newRow("a link to its settings") << "link.txt" << "R.edf.settings";
    // Opening a FIFO for writing waits for a reader, so without a refusal beforehand the test
    // would hang.
    QTest::newRow("a FIFO") << "pipe.txt" << "";
    QTest::newRow("a folder") << "folder.txt" << "";
}

// Added to a record's settings file the console's text would damage the
// analysis, to the record its signal: refused with the reason, and no file
// changes.
void tst_GlobalConsoleWidgets::savingRefusesRecordFilesAndSpecialFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, linkTo);
    QTemporaryDir dir;
    // The whole set is written in each row, so the final loop can show that neither the chosen
    // file nor its neighbours changed.
    const QMap<QString, QByteArray> files{{"R.edf", "signal"},       {"R.edf.settings", "<analysis/>"},
                                          {"R.log", "log"},           {"R.tdf", "text data"},
                                          {"R-bp.csv", "pulse ranges"}};
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(dir.filePath(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    const QString chosen = dir.filePath(target);
    // Rows naming a record file use the one written above; the link, the FIFO and the folder are
    // made here.
    if (!linkTo.isEmpty())
        QVERIFY(QFile::link(dir.filePath(linkTo), chosen));
    else if (target == "pipe.txt")
        QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    else if (target == "folder.txt")
        QVERIFY(QDir(dir.path()).mkdir(target));

    GlobalConsole::writeItem(QStringLiteral("A"), QString(), kNoon);
    ConsoleView view;
    ScriptedMessageBoxes boxes;
    boxes.pressButton(0); // were "add to the end?" asked first
    QVERIFY(!view.saveToChosenFile(chosen));
    // One box, the refusal: a question beforehand would have made it two, with button 0 agreeing
    // to it.
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.last().text.contains(chosen), qPrintable(boxes.last().text));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(kavFile(dir.filePath(it.key())), it.value());
}

void tst_GlobalConsoleWidgets::statusGrid()
{
    GlobalConsoleStatusWidget empty(GlobalConsoleStatusWidget::Status);
    QVERIFY(empty.names().isEmpty());

    // Set before the grid exists, so it is read on creation, without settle().
    GlobalConsole::setStatus(QStringLiteral("b"), QStringLiteral("2"));
    GlobalConsoleStatusWidget grid(GlobalConsoleStatusWidget::Status);
    QCOMPARE(grid.names(), QList<QString>({"b"}));
    QCOMPARE(grid.valueText("b"), QString("2"));

    // A new name and a value of it before the rebuild: the value is read then.
    GlobalConsole::setStatus(QStringLiteral("a"), QStringLiteral("1"));
    GlobalConsole::setStatus(QStringLiteral("a"), QStringLiteral("one"));
    GlobalConsole::setStatus(QStringLiteral("b"), QStringLiteral("two"));
    settle();
    // Sorted by name, though b was set first.
    QCOMPARE(grid.names(), QList<QString>({"a", "b"}));
    QCOMPARE(grid.valueText("a"), QString("one"));
    QCOMPARE(grid.valueText("b"), QString("two"));
    auto *layout = qobject_cast<QGridLayout *>(grid.layout());
    // Row 0 belongs to a, row 1 to b; names stand in column 0, values in column 1.
    QCOMPARE(qobject_cast<QLabel *>(layout->itemAtPosition(0, 0)->widget())->text(), QString("a"));
    QCOMPARE(qobject_cast<QLabel *>(layout->itemAtPosition(1, 1)->widget())->text(), QString("two"));
    // Two rows of two labels. Labels left behind by the rebuild would raise the count.
    QCOMPARE(grid.findChildren<QLabel *>().size(), 4);

    // update() changes a value already in the grid; a name the grid does not have adds no row.
    grid.update(QStringLiteral("unknown"), QStringLiteral("x"));
    QVERIFY(!grid.names().contains("unknown"));
}

void tst_GlobalConsoleWidgets::averagesGridWithPrecision()
{
    GlobalConsoleStatusWidget grid(GlobalConsoleStatusWidget::Averages);
    // A single value is its own average, shown with two decimals by default.
    GlobalConsole::countAverage(QStringLiteral("pi"), 3.14159, 1);
    settle();
    QCOMPARE(grid.valueText("pi"), QString("3.14"));
    // The new precision does not touch the text already there; it applies when the next value
    // arrives.
    grid.setPrecision(4);
    QCOMPARE(grid.valueText("pi"), QString("3.14"));
    // The same value again keeps the average at 3.14159, so just the number of decimals changes:
    // 3.1416.
    GlobalConsole::countAverage(QStringLiteral("pi"), 3.14159, 1);
    settle();
    QCOMPARE(grid.valueText("pi"), QString("3.1416"));
    // Statuses do not reach the averages.
    GlobalConsole::setStatus(QStringLiteral("state"), QStringLiteral("on"));
    settle();
    QCOMPARE(grid.names(), QList<QString>({"pi"}));
}

void tst_GlobalConsoleWidgets::windowReportsClosing()
{
    GlobalConsoleTotalWidget window;
    QVERIFY(window.textView() && window.averagesView() && window.statusView());
    // Both grids are of one class and differ by their type, so a mix-up of the two would show
    // here.
    QCOMPARE(window.averagesView()->type(), GlobalConsoleStatusWidget::Averages);
    QCOMPARE(window.statusView()->type(), GlobalConsoleStatusWidget::Status);
    window.show();
    QSignalSpy closing(&window, &GlobalConsoleTotalWidget::closing);
    // close() returns true when the window accepted the close event; it must then be hidden and
    // have reported the closing once.
    QVERIFY(window.close());
    QCOMPARE(closing.count(), 1);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(tst_GlobalConsoleWidgets)
#include "tst_GlobalConsoleWidgets.moc"
