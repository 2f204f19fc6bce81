/*
 * Checks how running programs are found by name and how that decides whether this program may
 * start. Most tests create a FakeProcessList, which the AppHelper calls then consult in place of
 * the real process list, and ScriptedMessageBoxes, which records the warnings. The fake also
 * counts looks and waits, so long waits can be checked exactly; one test waits in real time. The
 * others feed raw text to the tasklist parser and a made-up folder tree to the reader of process
 * folders.
 */
#include <QtTest>

#include <QTranslator>

#include "AppHelper.h"
#include "FakeProcessList.h"
#include "ProcFolderList.h"
#include "ScriptedMessageBoxes.h"
#include "TasklistParser.h"

namespace {

// Includes this program's own name, so that a second instance of it is found as well. Dravisone is
// also the start of DravisonePro, which makes matching by prefix show up as an error.
const QList<QString> kFamily{QStringLiteral("Kavrolinth"), QStringLiteral("Harvenst"),
                             QStringLiteral("Dravisone"), QStringLiteral("DravisonePro")};

// Answers only the given UTF-8 source text in the context "Generic".
class OneTextTranslator : public QTranslator
{
public:
    OneTextTranslator(QByteArray source, QString translation)
        : m_source(std::move(source)), m_translation(std::move(translation)) {}
    // The disambiguation and the plural count play no part in the match.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Compared byte by byte, so a lookup with the text in another encoding does not match.
        if (qstrcmp(context, "Generic") == 0 && m_source == sourceText)
            return m_translation;
        // A null string tells Qt that nothing was found, and the source text is used unless
        // another translator knows it.
        return QString();
    }
    // No file is loaded, so the base class would report itself as empty, and Qt does not count
    // installing an empty translator as a success.
    bool isEmpty() const override { return false; }

private:
    QByteArray m_source;
    QString m_translation;
};

} // namespace

class tst_AppHelperRunningApps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void tasklistOutput_data();
    void tasklistOutput();

    void findRunningApps_data();
    void findRunningApps();

    void startAllowedWhenNothingRuns();
    void warningNamesWhatStillRuns_data();
    void warningNamesWhatStillRuns();
    void siblingEndingDuringRoundsLetsStart();
    void waitingIsToldWhatIsInTheWay();
    void givenUpWaitEndsWithoutTheWarning_data();
    void givenUpWaitEndsWithoutTheWarning();
    void roundsReallyWaitAndProcessEvents();

    void secondInstanceCheck();
    void secondInstanceTextIsLookedUpAsUtf8();
    void singleNameQuestionsAndEnding();

    void platformListHoldsThisProgram();
    void procFoldersOfOtherUsersDoNotCount();
    void realUserIdFromStatus_data();
    void realUserIdFromStatus();
};

// Qt Test runs this before the other tests. The name is needed because AppHelper passes over one
// process called Kavrolinth as being this program, while the test's executable is named
// differently.
void tst_AppHelperRunningApps::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
}

void tst_AppHelperRunningApps::tasklistOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<QString>>("names");
    // The two rows without .exe are not in the result, and the comma inside "1,234 K" does not
    // disturb the reading of the name.
    QTest::newRow("typical") << QByteArray("\r\n\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
                                           "\"System\",\"4\",\"Services\",\"0\",\"1,234 K\"\r\n"
                                           "\"Harvenst.exe\",\"4711\",\"Console\",\"1\",\"52,000 K\"\r\n"
                                           "\"Kavrolinth.exe\",\"815\",\"Console\",\"1\",\"80,000 K\"\r\n")
                             << QList<QString>{"Harvenst.exe", "Kavrolinth.exe"};
    QTest::newRow("empty") << QByteArray() << QList<QString>{};
    QTest::newRow("info line, no csv") << QByteArray("INFO: No tasks are running which match the specified criteria.\r\n")
                                       << QList<QString>{};
    // The name ends at a quote followed by a comma. A line without that pair is skipped, and
    // reading goes on with the next.
    QTest::newRow("no quote-comma") << QByteArray("\"lonely.exe\"\r\n\"a.exe\",\"1\"\r\n")
                                    << QList<QString>{"a.exe"};
    QTest::newRow("not opening with a quote") << QByteArray("x.exe\",\"1\"\r\n") << QList<QString>{};
    QTest::newRow("blanks trimmed") << QByteArray("\" spaced.exe \",\"1\"\r\n") << QList<QString>{"spaced.exe"};
    // The bytes spell the name in UTF-8; decoding them in a local code page would give other
    // letters.
    QTest::newRow("utf-8 name") << QByteArray("\"\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3.exe\",\"9\"\r\n")
                                << QList<QString>{QStringLiteral("Прог.exe")};
    QTest::newRow("last line without break") << QByteArray("\"b.exe\",\"2\"") << QList<QString>{"b.exe"};
    QTest::newRow("empty fields kept") << QByteArray("\"c.exe\",\"\",\"\"\r\n") << QList<QString>{"c.exe"};
}

void tst_AppHelperRunningApps::tasklistOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QList<QString>, names);
    QCOMPARE(TasklistParser::imageNames(output), names);
}

void tst_AppHelperRunningApps::findRunningApps_data()
{
    QTest::addColumn<QList<QString>>("running");
    QTest::addColumn<QList<QString>>("names");
    QTest::addColumn<QList<QString>>("found");
    // The single Kavrolinth.exe is taken for this program itself, so it is not reported although
    // the family names it.
    QTest::newRow("nothing of the family")
        << QList<QString>{"explorer.exe", "Kavrolinth.exe"} << kFamily << QList<QString>{};
    // The result carries the spelling of the running process, not that of the name asked for.
    QTest::newRow("one sibling, case ignored")
        << QList<QString>{"Kavrolinth.exe", "HARVENST.EXE"} << kFamily << QList<QString>{"HARVENST.EXE"};
    QTest::newRow("name with .exe finds the same")
        << QList<QString>{"Harvenst.exe"} << QList<QString>{"Harvenst.exe"} << QList<QString>{"Harvenst.exe"};
    // A trailing "d" before .exe is accepted too: Dravisone finds Dravisoned.exe.
    QTest::newRow("d.exe variant")
        << QList<QString>{"Dravisoned.exe"} << kFamily << QList<QString>{"Dravisoned.exe"};
    QTest::newRow("prefix is not enough")
        << QList<QString>{"Harvenster.exe", "DravisoneProX.exe"} << kFamily << QList<QString>{};
    // The first match is passed over as this program and the second is reported; the lower-case
    // spelling shows which one was kept.
    QTest::newRow("second own instance listed once")
        << QList<QString>{"Kavrolinth.exe", "kavrolinth.exe"} << kFamily << QList<QString>{"kavrolinth.exe"};
    // Repeats stay in this result; it is the warning that names each program once.
    QTest::newRow("two instances of a sibling")
        << QList<QString>{"Harvenst.exe", "Kavrolinth.exe", "Harvenst.exe"} << kFamily
        << QList<QString>{"Harvenst.exe", "Harvenst.exe"};
    // The order follows the running processes, not the names asked for: DravisonePro comes first
    // here although the family lists Kavrolinth first. The leading Kavrolinth is passed over.
    QTest::newRow("linux names without .exe")
        << QList<QString>{"bash", "Kavrolinth", "DravisonePro", "Kavrolinth"} << kFamily
        << QList<QString>{"DravisonePro", "Kavrolinth"};
    QTest::newRow("own instance passed over even when not asked for")
        << QList<QString>{"Kavrolinth.exe", "Harvenst.exe"} << QList<QString>{"Harvenst"}
        << QList<QString>{"Harvenst.exe"};
}

void tst_AppHelperRunningApps::findRunningApps()
{
    QFETCH(QList<QString>, running);
    QFETCH(QList<QString>, names);
    QFETCH(QList<QString>, found);
    // Has to exist before the call, which takes no list as an argument and asks whichever one is
    // installed.
    FakeProcessList processes(running);
    QCOMPARE(AppHelper::findRunningApps(names), found);
}

void tst_AppHelperRunningApps::startAllowedWhenNothingRuns()
{
    FakeProcessList processes({"Kavrolinth.exe", "explorer.exe"});
    ScriptedMessageBoxes boxes;
    // The result is true when the start must be refused. With nothing in the way, one look is
    // enough and no wait follows, whatever the number of rounds.
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily, 20));
    QCOMPARE(processes.listings(), 1);
    QCOMPARE(processes.waits(), 0);
    QVERIFY(boxes.shown().isEmpty());
}

void tst_AppHelperRunningApps::warningNamesWhatStillRuns_data()
{
    QTest::addColumn<QList<QString>>("running");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("text");
    QTest::newRow("one sibling")
        << QList<QString>{"Kavrolinth.exe", "Harvenst.exe"} << 3
        << "Cannot start because this app is already running:\nHarvenst.exe";
    // "Harvenst.exe" and "harvenst" count as one program, since case and .exe are ignored. The
    // first spelling met is shown, and the text stays in the singular.
    QTest::newRow("two instances of one sibling, named once")
        << QList<QString>{"Harvenst.exe", "Kavrolinth.exe", "harvenst"} << 2
        << "Cannot start because this app is already running:\nHarvenst.exe";
    // Two different programs switch the text to the plural. They are named in the order they were
    // first met, so Cobrux leads although it is the last name asked for.
    QTest::newRow("two programs, each named once")
        << QList<QString>{"Cobrux", "Harvenst.exe", "Kavrolinth.exe", "Harvenst.exe", "cobrux"} << 1
        << "Cannot start because these apps are already running:\nCobrux\nHarvenst.exe";
    // With no rounds the first look alone decides.
    QTest::newRow("second instance of itself, no rounds")
        << QList<QString>{"Kavrolinth.exe", "Kavrolinth.exe"} << 0
        << "Cannot start because this app is already running:\nKavrolinth.exe";
}

void tst_AppHelperRunningApps::warningNamesWhatStillRuns()
{
    QFETCH(QList<QString>, running);
    QFETCH(int, rounds);
    QFETCH(QString, text);
    FakeProcessList processes(running);
    ScriptedMessageBoxes boxes;
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning(kFamily + QList<QString>{"Cobrux"}, rounds));
    // Every round in full, looked at ten times a second.
    QCOMPARE(processes.waitedMilliseconds(), rounds * 1000);
    QCOMPARE(processes.waits(), rounds * 10);
    // One look comes before the first wait and one after each wait: 3 rounds make 30 waits and 31
    // looks.
    QCOMPARE(processes.listings(), rounds * 10 + 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, text);
    QCOMPARE(boxes.last().title, QString());
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
}

void tst_AppHelperRunningApps::siblingEndingDuringRoundsLetsStart()
{
    FakeProcessList processes({"Kavrolinth.exe", "Harvenst.exe", "Cobrux.exe"});
    // The number is the wait after which the new list holds. Harvenst is gone after wait 1, but
    // Cobrux still blocks until wait 3, which gives 3 waits of 100 ms.
    processes.setImageNamesAfterWait(1, {"Kavrolinth.exe", "Cobrux.exe"});
    processes.setImageNamesAfterWait(3, {"Kavrolinth.exe"});
    ScriptedMessageBoxes boxes;
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily + QList<QString>{"Cobrux"}, 20));
    // The program goes on at the first look that finds nothing in its way,
    // not after the twenty rounds.
    QCOMPARE(processes.waits(), 3);
    QCOMPARE(processes.waitedMilliseconds(), 300);
    QVERIFY(boxes.shown().isEmpty());

    // A program that is gone for one look lets the program start.
    FakeProcessList flicker({"Harvenst.exe"});
    flicker.setImageNamesAfterWait(1, {});
    flicker.setImageNamesAfterWait(2, {"Harvenst.exe"});
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily, 3));
    QCOMPARE(flicker.waits(), 1);
    QVERIFY(boxes.shown().isEmpty());

    // A poll longer than a round is cut to the round.
    FakeProcessList slow({"Harvenst.exe"});
    // Two rounds of 1000 ms allow two waits of 1000 ms each; uncut, they would take 10000 ms.
    slow.setPollMilliseconds(5000);
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning(kFamily, 2));
    QCOMPARE(slow.waits(), 2);
    QCOMPARE(slow.waitedMilliseconds(), 2000);
}

void tst_AppHelperRunningApps::waitingIsToldWhatIsInTheWay()
{
    // Harvenst runs twice under two spellings but is told as one program.
    FakeProcessList processes({"Kavrolinth.exe", "Harvenst.exe", "harvenst", "Cobrux"});
    processes.setImageNamesAfterWait(2, {"Kavrolinth.exe", "Cobrux"});
    processes.setImageNamesAfterWait(4, {"Kavrolinth.exe"});
    ScriptedMessageBoxes boxes;
    QList<QList<QString>> told;
    // The callback is called when the set of programs in the way changes, not at each look: once
    // at the start, after wait 2 and after wait 4. Waits 1 and 3 change nothing and stay silent.
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily + QList<QString>{"Cobrux"}, 20,
                                                   [&told](const QList<QString> &programs) { told.append(programs); }));
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(told, (QList<QList<QString>>{{"Harvenst.exe", "Cobrux"}, {"Cobrux"}, {}}));

    // Nothing in the way: nothing to tell.
    told.clear();
    FakeProcessList alone({"Kavrolinth.exe"});
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily, 20,
                                                   [&told](const QList<QString> &programs) { told.append(programs); }));
    QVERIFY(told.isEmpty());

    // Still there after the last round: the wait is over before the warning.
    FakeProcessList staying({"Kavrolinth.exe", "Kavrolinth.exe"});
    // A failing QVERIFY returns from the lambda only, so the list is then not appended and the
    // comparison below fails as well.
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning(kFamily, 1, [&told, &boxes](const QList<QString> &programs) {
        QVERIFY(boxes.shown().isEmpty());
        told.append(programs);
    }));
    // The closing empty list means that the waiting is over, not that the way is clear: Kavrolinth
    // still runs twice and the start is refused.
    QCOMPARE(told, (QList<QList<QString>>{{"Kavrolinth.exe"}, {}}));
    QCOMPARE(boxes.shown().size(), 1);
}

void tst_AppHelperRunningApps::givenUpWaitEndsWithoutTheWarning_data()
{
    QTest::addColumn<QList<QString>>("running");
    QTest::addColumn<int>("givenUpAfter"); // waits
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QList<QList<QString>>>("told");
    // The start is still refused, only without a warning, and the closing empty list is told as
    // after a normal wait.
    QTest::newRow("during the wait") << QList<QString>{"Kavrolinth.exe", "Harvenst.exe"} << 3 << true
                                     << QList<QList<QString>>{{"Harvenst.exe"}, {}};
    // Given up before the first wait, so no waiting is announced and there is no end of it to
    // tell.
    QTest::newRow("before it") << QList<QString>{"Kavrolinth.exe", "Harvenst.exe"} << 0 << true
                               << QList<QList<QString>>{};
    // Nothing to wait for: the caller learns of the end from its own side.
    QTest::newRow("nothing in the way") << QList<QString>{"Kavrolinth.exe"} << 0 << false
                                        << QList<QList<QString>>{};
}

// The program asked to end while it waits for a sibling stops waiting at
// once, and no warning asks the user about a start no one wants any more.
void tst_AppHelperRunningApps::givenUpWaitEndsWithoutTheWarning()
{
    QFETCH(QList<QString>, running);
    QFETCH(int, givenUpAfter);
    QFETCH(bool, refused);
    QFETCH(QList<QList<QString>>, told);
    FakeProcessList processes(running);
    ScriptedMessageBoxes boxes;
    QList<QList<QString>> wasTold;
    // The fourth argument is asked whether to give up. It reads the fake's own count of waits, so
    // it turns true exactly at the wait the row names, and at once for 0.
    QCOMPARE(AppHelper::checkAndCloseIfAppsRunning(
                 kFamily, 20, [&wasTold](const QList<QString> &programs) { wasTold.append(programs); },
                 [&processes, givenUpAfter] { return processes.waits() >= givenUpAfter; }),
             refused);
    // An exact count: 3 waits, where the full 20 rounds would have made 200.
    QCOMPARE(processes.waits(), givenUpAfter);
    QCOMPARE(wasTold, told);
    QVERIFY(boxes.shown().isEmpty());
}

void tst_AppHelperRunningApps::roundsReallyWaitAndProcessEvents()
{
    // Asks the real list for its timings: 1000 ms with a poll every 100 ms gives the ten looks a
    // round that the counts above rely on.
    QCOMPARE(ProcessList::createPlatformList()->roundMilliseconds(), 1000);
    QCOMPARE(ProcessList::createPlatformList()->pollMilliseconds(), 100);

    FakeProcessList processes({"Harvenst.exe"});
    // Short rounds keep the test quick: two of them make 120 ms of real waiting, and the check for
    // 110 below leaves a little room for timer tolerance.
    processes.setRoundMilliseconds(60);
    processes.setRealWaiting(true);
    ScriptedMessageBoxes boxes;
    bool timerFired = false;
    // It can fire only if the wait runs the event loop, as nothing else handles events between
    // here and the check. A plain sleep would leave the flag false.
    QTimer::singleShot(5, this, [&timerFired] { timerFired = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning({"Harvenst"}, 2));
    QVERIFY2(clock.elapsed() >= 110, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(timerFired);
}

void tst_AppHelperRunningApps::secondInstanceCheck()
{
    ScriptedMessageBoxes boxes;
    {
        // One process of that name is this program, so there is no second instance. The inner
        // scope ends this fake before the next one is created.
        FakeProcessList processes({"Kavrolinth.exe", "other.exe"});
        QVERIFY(!AppHelper::checkNumberOfApps(QStringLiteral("Kavrolinth")));
        QVERIFY(boxes.shown().isEmpty());
    }
    // Three instances in mixed case still give a single box.
    FakeProcessList processes({"Kavrolinth.exe", "KAVROLINTH.EXE", "Kavrolinth.exe"});
    QVERIFY(AppHelper::checkNumberOfApps(QStringLiteral("Kavrolinth.exe")));
    QCOMPARE(boxes.shown().size(), 1);
    // Without a translator the source text itself appears, and that is Russian.
    QCOMPARE(boxes.last().text, QStringLiteral("Kavrolinth.exe уже запущено."));
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
}

void tst_AppHelperRunningApps::secondInstanceTextIsLookedUpAsUtf8()
{
    // The name is already part of the text that is looked up. If the context or the bytes
    // differed, the Russian text would appear and the last comparison would fail.
    OneTextTranslator translator(QStringLiteral("Kavrolinth.exe уже запущено.").toUtf8(),
                                 QStringLiteral("Kavrolinth.exe is already running."));
    QCoreApplication::installTranslator(&translator);
    FakeProcessList processes({"Kavrolinth.exe", "Kavrolinth.exe"});
    ScriptedMessageBoxes boxes;
    QVERIFY(AppHelper::checkNumberOfApps(QStringLiteral("Kavrolinth")));
    // Taken out before the text is compared, since a failing comparison leaves the test at that
    // point. The recorded text does not change any more.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(boxes.last().text, QStringLiteral("Kavrolinth.exe is already running."));
}

void tst_AppHelperRunningApps::singleNameQuestionsAndEnding()
{
    FakeProcessList processes({"Harvenst.exe", "harvenst.exe", "Cobrux"});
    // Counts both spellings of Harvenst.
    QCOMPARE(AppHelper::appsRunnning(QStringLiteral("HARVENST.exe")), 2);
    // .exe may be missing on either side: here the running process has none.
    QCOMPARE(AppHelper::appsRunnning(QStringLiteral("Cobrux.exe")), 1);
    QCOMPARE(AppHelper::appsRunnning(QStringLiteral("Zindrapo.exe")), 0);
    QVERIFY(AppHelper::isAppRunnning(QStringLiteral("harvenst.EXE")));
    // The beginning of a name is not enough here either.
    QVERIFY(!AppHelper::isAppRunnning(QStringLiteral("Harven.exe")));
    QVERIFY(AppHelper::applicationIsRunning(QStringLiteral("Harvenst.exe")));
    // The plain listing, with repeats, order and spelling left as they are.
    QVERIFY(AppHelper::getRunningApps() == (QList<QString>{"Harvenst.exe", "harvenst.exe", "Cobrux"}));

    // One request by name covers both instances: the name is recorded once, and afterwards neither
    // spelling is found.
    AppHelper::closeApp(QStringLiteral("Harvenst.exe"));
    QCOMPARE(processes.ended(), QList<QString>{"Harvenst.exe"});
    QVERIFY(!AppHelper::applicationIsRunning(QStringLiteral("Harvenst.exe")));
}

// Reads the kernel's process folders; changes nothing.
void tst_AppHelperRunningApps::platformListHoldsThisProgram()
{
    // Asked directly and not installed, so AppHelper is not involved here.
    const std::unique_ptr<ProcessList> platform = ProcessList::createPlatformList();
    const QList<QString> names = platform->imageNames();
#ifdef Q_OS_LINUX
    // The file name of the test's executable, since the application name was set to Kavrolinth and
    // no process need be called that.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(names.contains(self), qPrintable(names.join(' ')));
    QVERIFY(platform->hasProcess(self));
    // The real list has to ignore case and .exe just as the fake does.
    QVERIFY(platform->hasProcess(self.toUpper() + QStringLiteral(".exe")));
    QVERIFY(!platform->hasProcess(QStringLiteral("no-such-program-here.exe")));
#else
    QVERIFY(!names.isEmpty());
#endif
}

// A process folder tree of the test's own: the processes of other users are
// not listed and not ended, whatever they are named.
void tst_AppHelperRunningApps::procFoldersOfOtherUsersDoNotCount()
{
#ifdef Q_OS_LINUX
    QTemporaryDir root;
    // Writes the two files that describe a process, laid out as the kernel does. The Uid line
    // stands between others, so it has to be searched for.
    const auto process = [&root](const QString &id, const QByteArray &uidLine, const QByteArray &command) {
        QDir(root.path()).mkpath(id);
        QFile status(root.filePath(id + QStringLiteral("/status")));
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.write("Name:\t" + command + "\nUmask:\t0022\nState:\tS (sleeping)\n" + uidLine + "\nGid:\t0\t0\t0\t0\n");
        QFile cmdline(root.filePath(id + QStringLiteral("/cmdline")));
        QVERIFY(cmdline.open(QIODevice::WriteOnly));
        // Arguments in cmdline end with a zero byte. It is built with QByteArray(1, '\0') because
        // a string literal would stop at the zero and add nothing. The names expected below have
        // neither the folder nor the flag.
        cmdline.write("/opt/bin/" + command + QByteArray(1, '\0') + "--flag" + QByteArray(1, '\0'));
    };
    process("12", "Uid:\t1000\t1000\t1000\t1000", "kavrolinth");
    process("7", "Uid:\t1001\t1001\t1001\t1001", "kavrolinth");
    // Effective id of the user, real id of another: the other's.
    process("30", "Uid:\t1001\t1000\t1000\t1000", "Harvenst.exe");
    // The reverse case: the real id is 1000 while the program runs with the rights of root, so it
    // belongs to user 1000.
    process("31", "Uid:\t1000\t0\t0\t0", "Cobrux.exe");
    // Without a Uid line the owner is unknown, and the process is listed for neither user.
    process("40", "", "nouid");
    // Only folders named by a number are processes; this one is ignored although its id would
    // match.
    process("self", "Uid:\t1000\t1000\t1000\t1000", "notanumber");
    ProcFolderList user(root.path(), 1000);
    // Folders 12 and 31 have 1000 as the first number of their Uid line.
    QCOMPARE(user.imageNames(), (QList<QString>{"kavrolinth", "Cobrux.exe"}));
    ProcFolderList other(root.path(), 1001);
    // Folders 7 and 30, the latter by its real id 1001 despite the effective id 1000.
    QCOMPARE(other.imageNames(), (QList<QString>{"kavrolinth", "Harvenst.exe"}));

    ProcessList *previous = ProcessList::install(&user);
    ScriptedMessageBoxes boxes;
    // The user's one kavrolinth counts as this program itself, and Harvenst.exe belongs to the
    // other user, so nothing is in the way.
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily, 0));
    // Asking for Cobrux as well brings in folder 31, which does belong to the user.
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning(kFamily + QList<QString>{"Cobrux"}, 0));
    QCOMPARE(boxes.last().text, QStringLiteral("Cannot start because this app is already running:\nCobrux.exe"));
    // The list under test is local to this function, so the earlier one goes back in before it is
    // destroyed.
    ProcessList::install(previous);
#else
    QSKIP("process folders are Linux's");
#endif
}

void tst_AppHelperRunningApps::realUserIdFromStatus_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<qlonglong>("id");
    // The first of the four numbers is the real id; 1001 would mean that the effective one was
    // read. The LL suffix matters because Qt Test wants values of exactly the column's type.
    QTest::newRow("tabs") << QByteArray("Name:\tx\nUid:\t1000\t1001\t1002\t1003\n") << 1000LL;
    // 0 is a valid id, which is why a failed reading gives -1 instead. The text also ends without
    // a line break here.
    QTest::newRow("root") << QByteArray("Uid:\t0\t0\t0\t0") << 0LL;
    QTest::newRow("blanks") << QByteArray("Uid:   42 42 42 42\n") << 42LL;
    // The Gid line has the same layout and must not be taken in place of a missing Uid line.
    QTest::newRow("no line") << QByteArray("Name:\tx\nGid:\t5\t5\t5\t5\n") << -1LL;
    QTest::newRow("empty") << QByteArray() << -1LL;
    QTest::newRow("not a number") << QByteArray("Uid:\tabc\n") << -1LL;
    // An empty value must give -1, not 0, or the process would pass for one of root's.
    QTest::newRow("no value") << QByteArray("Uid:\n") << -1LL;
}

void tst_AppHelperRunningApps::realUserIdFromStatus()
{
    QFETCH(QByteArray, status);
    QFETCH(qlonglong, id);
    QCOMPARE(ProcFolderList::realUserId(status), id);
}

// The generated main creates the application object that the translator, the timer and the event
// processing in these tests need.
QTEST_MAIN(tst_AppHelperRunningApps)
#include "tst_AppHelperRunningApps.moc"
