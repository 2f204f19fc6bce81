// SIGTERM (a logout, a shutdown, `kill`), SIGINT (Ctrl+C in the terminal)
// and SIGHUP (that terminal closed) are taken as a close of the main window:
// the window closes from the event loop, a zip export or import, or a copy
// of a record, running at that moment stops and cleans up as its Cancel
// does, leaving nothing behind in the program itself, and a signal while the
// program ends lets the end finish; the system's handling comes back when
// the program ends.
#include "ChildProcess.h"
#include "GeneratorModelFixture.h"
#include "RecordsFixture.h"
#include "TerminationSignal.h"
#include "TestSupport.h"
#include "UncleanExitCheck.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QMessageBox>
#include <QTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <csignal>

namespace {

// Every file below the folder, hidden ones too, with its content.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(path.mid(folder.size() + 1), kavtest::fileContent(path));
    }
    return found;
}

// The signal's handling set for the scope, the one before put back after.
class Disposition
{
public:
    Disposition(int number, void (*handler)(int)) : m_number(number)
    {
        struct sigaction action{};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, &m_before);
    }
    ~Disposition() { ::sigaction(m_number, &m_before, nullptr); }
    Q_DISABLE_COPY_MOVE(Disposition)

private:
    int m_number;
    struct sigaction m_before{};
};

void (*handlerOf(int number))(int)
{
    struct sigaction now{};
    ::sigaction(number, nullptr, &now);
    return now.sa_handler;
}

// A temporary HOME seeded as the program's own.
struct ProgramHome
{
    ProgramHome()
    {
        if (home.isValid())
            data = kavtest::GeneratorModelFixture::seedProgramHome(home, &environment);
    }

    QTemporaryDir home;
    // What gives the program that HOME.
    QProcessEnvironment environment;
    // Its data folder; empty when it could not be made.
    QString data;
};

// The program as main() runs it (recordingprogram), started with the
// signals' default handling, as a terminal's shell starts it, whatever this
// test process was started with.
void startProgram(QProcess &program, const QProcessEnvironment &environment, const QStringList &arguments)
{
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([] {
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
    });
    program.start(QStringLiteral(RECORDINGPROGRAM_PATH), arguments);
}

// Far longer than the program takes to come to any line it says, also
// under the sanitizers on a busy machine; only a program that hangs runs out.
constexpr int kProgramLimitMs = 120000;

// Reads the program's output (into `said`) until a line `line` came. Empty
// then; else the program ended first or said nothing of the kind in time:
// the test gives up on it (giveUp), and what is returned is the line for
// the failure.
QString awaitLine(QProcess &program, const QByteArray &line, QByteArray *said)
{
    const QDeadlineTimer deadline(kProgramLimitMs);
    while (!said->contains(line + '\n') && program.state() == QProcess::Running && !deadline.hasExpired()) {
        program.waitForReadyRead(1000);
        *said += program.readAllStandardOutput();
    }
    if (said->contains(line + '\n'))
        return {};
    return kavtest::giveUp(program, QStringLiteral("no line \"%1\" from the program").arg(QLatin1String(line)),
                           *said);
}

// A row for each signal taken as a close, its number in "number".
void signalRows()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

} // namespace

class tst_TerminationSignal : public QObject
{
    Q_OBJECT
private slots:
    void closesTheWindowFromTheLoop_data();
    void closesTheWindowFromTheLoop();
    void theSystemsDefaultComesBack_data();
    void theSystemsDefaultComesBack();
    void signalWhileTheWindowIsMadeClosesItAtOnce();
    void signalEndsTheBoxTheStartWaitsOn_data();
    void signalEndsTheBoxTheStartWaitsOn();
    void transferEndedBySignalLeavesNothing_data();
    void transferEndedBySignalLeavesNothing();
    void secondSignalWhileEndingIsPassedOver_data();
    void secondSignalWhileEndingIsPassedOver();
};

void tst_TerminationSignal::closesTheWindowFromTheLoop_data()
{
    signalRows();
}

// The signal reaches the window through the event loop, not from inside the
// handler, and a signal after the window has gone is passed over.
void tst_TerminationSignal::closesTheWindowFromTheLoop()
{
    QFETCH(int, number);
    const Disposition byDefault(number, SIG_DFL);
    TerminationSignal termination;
    QVERIFY(termination.isActive());
    QSignalSpy received(&termination, &TerminationSignal::received);
    auto window = std::make_unique<QWidget>();
    termination.closes(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!termination.arrived());

    QCOMPARE(::raise(number), 0);
    QVERIFY(termination.arrived());
    QVERIFY(window->isVisible());
    QTRY_COMPARE(received.size(), 1);
    QVERIFY(!window->isVisible());

    window.reset();
    QCOMPARE(::raise(number), 0);
    QTRY_COMPARE(received.size(), 2);
}

void tst_TerminationSignal::theSystemsDefaultComesBack_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ignored"); // as the program was started
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    // A job a script put in the background, a program run under nohup: a
    // Ctrl+C meant for the script, a terminal that closes, leave it running.
    QTest::newRow("SIGINT ignored") << int(SIGINT) << true;
    QTest::newRow("SIGHUP ignored") << int(SIGHUP) << true;
}

void tst_TerminationSignal::theSystemsDefaultComesBack()
{
    QFETCH(int, number);
    QFETCH(bool, ignored);
    const Disposition started(number, ignored ? SIG_IGN : SIG_DFL);
    const auto before = handlerOf(number);
    {
        TerminationSignal termination;
        QVERIFY(termination.isActive());
        if (ignored)
            QVERIFY(handlerOf(number) == SIG_IGN);
        else
            QVERIFY(handlerOf(number) != before);
    }
    QVERIFY(handlerOf(number) == before);
}

// A signal that comes while the main window is being made (the start asks
// arrived() only between its steps) closes the window as it is given,
// before the loop could paint it.
void tst_TerminationSignal::signalWhileTheWindowIsMadeClosesItAtOnce()
{
    const Disposition byDefault(SIGINT, SIG_DFL);
    TerminationSignal termination;
    QWidget window;
    window.show();
    QCOMPARE(::raise(SIGINT), 0);
    termination.closes(&window);
    QVERIFY(!window.isVisible());
}

void tst_TerminationSignal::signalEndsTheBoxTheStartWaitsOn_data()
{
    signalRows();
}

// Before the main window is made, the start may wait on a box of its own
// ("Cannot start because this app is already running"): a signal then ends
// the box as its Escape would, so the start goes on to see the signal and
// end, rather than waiting for the user.
void tst_TerminationSignal::signalEndsTheBoxTheStartWaitsOn()
{
    QFETCH(int, number);
    const Disposition byDefault(number, SIG_DFL);
    TerminationSignal termination;
    termination.listen();
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Cannot start"), QMessageBox::Ok);
    QTimer::singleShot(0, &box, [number] { ::raise(number); });
    // A box the signal left up is closed by the test after a while.
    bool leftUp = false;
    QTimer::singleShot(20000, &box, [&box, &leftUp] {
        leftUp = true;
        box.done(0);
    });
    box.exec();
    QVERIFY(termination.arrived());
    QVERIFY(!leftUp);
    QVERIFY(!box.isVisible());
}

void tst_TerminationSignal::transferEndedBySignalLeavesNothing_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<int>("number");
    for (const QString &transfer : {QStringLiteral("export"), QStringLiteral("import")}) {
        const char *how = transfer == QStringLiteral("export") ? "export to another folder" : "import over the record";
        QTest::addRow("%s, SIGTERM", how) << transfer << int(SIGTERM);
        QTest::addRow("%s, SIGINT", how) << transfer << int(SIGINT);
        QTest::addRow("%s, SIGHUP", how) << transfer << int(SIGHUP);
    }
    QTest::newRow("copy in the records folder, SIGTERM") << QStringLiteral("copy") << int(SIGTERM);
}

// The program (as main() runs it) told to end while its transfer has
// written its first block: it ends as after a close, and neither the
// records folder nor the archive's folder holds anything of the transfer;
// the record is as it was, or, where the import was already placing it as
// the window closed, whole as the archive holds it.
void tst_TerminationSignal::transferEndedBySignalLeavesNothing()
{
    QFETCH(QString, transfer);
    QFETCH(int, number);
    const ProgramHome home;
    QVERIFY(!home.data.isEmpty());
    const QString records = home.data + QStringLiteral("Records");
    const QString out = home.home.filePath(QStringLiteral("Desktop"));
    QVERIFY(QDir().mkpath(records) && QDir().mkpath(out));
    QVERIFY(recordstest::writeRecord(records, QStringLiteral("R"), {QStringLiteral(".log")}));
    QVERIFY(kavtest::writeFileContent(records + QStringLiteral("/R.edf"), recordstest::noise(6 * 1024 * 1024)));
    const QString record = records + QStringLiteral("/R.edf");
    const QString archive = out + QStringLiteral("/R.zip");
    QStringList arguments{transfer};
    const QByteArray archived = recordstest::noise(6 * 1024 * 1024);
    if (transfer == QStringLiteral("export")) {
        arguments << record << archive;
    } else if (transfer == QStringLiteral("copy")) {
        arguments << record;
    } else {
        QVERIFY(recordstest::writeZip(archive, {{QStringLiteral("R.edf"), archived},
                                                {QStringLiteral("R.log"), "the archive's log"}}));
    }
    const QMap<QString, QByteArray> recordsBefore = contents(records);
    // A signal that comes once the import has begun placing the record is
    // acted on as a Cancel then is: the record is completed, whole.
    QMap<QString, QByteArray> recordsImported = recordsBefore;
    recordsImported.insert(QStringLiteral("R.edf"), archived);
    recordsImported.insert(QStringLiteral("R.log"), "the archive's log");
    const QMap<QString, QByteArray> outBefore = contents(out);
    if (transfer == QStringLiteral("import"))
        arguments << archive;

    QProcess program;
    startProgram(program, home.environment, arguments);
    QVERIFY(program.waitForStarted(20000));
    QByteArray said;
    QString failure = awaitLine(program, "running", &said);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(::kill(pid_t(program.processId()), number), 0);
    QVERIFY2(kavtest::waitForEnd(program, kProgramLimitMs, &failure, said), qPrintable(failure));
    const QMap<QString, QByteArray> recordsAfter = contents(records);
    if (transfer == QStringLiteral("import") && recordsAfter != recordsBefore)
        QCOMPARE(recordsAfter, recordsImported);
    else
        QCOMPARE(recordsAfter, recordsBefore);
    QCOMPARE(contents(out), outBefore);
    QVERIFY(kavtest::endedWithZero(program, said));
}

void tst_TerminationSignal::secondSignalWhileEndingIsPassedOver_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("where");
    QTest::newRow("SIGTERM twice, the second as the application ends")
        << int(SIGTERM) << int(SIGTERM) << "application";
    QTest::newRow("SIGINT, then SIGHUP as the application ends") << int(SIGINT) << int(SIGHUP) << "application";
    QTest::newRow("SIGHUP, then SIGINT as the window closes") << int(SIGHUP) << int(SIGINT) << "window";
    QTest::newRow("SIGTERM twice, the second after main() returns") << int(SIGTERM) << int(SIGTERM) << "exit";
}

// A signal that comes while the program ends, as its window closes, while
// the application object waits for what still runs or in the process's exit
// after main(), is passed over: the end goes on to its clean close, main()'s
// return taking the mark of a running program away.
void tst_TerminationSignal::secondSignalWhileEndingIsPassedOver()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, where);
    const ProgramHome home;
    QVERIFY(!home.data.isEmpty());

    QProcess program;
    startProgram(program, home.environment, {QStringLiteral("ending"), where});
    QVERIFY(program.waitForStarted(20000));
    QByteArray said;
    QString failure = awaitLine(program, "running", &said);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(QFile::exists(UncleanExitCheck::markerPath(home.data)));
    QCOMPARE(::kill(pid_t(program.processId()), first), 0);
    failure = awaitLine(program, "ending", &said);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The program holds its end until it reads a line: the signal is in
    // before it goes on.
    QCOMPARE(::kill(pid_t(program.processId()), second), 0);
    program.write("\n");
    QVERIFY2(kavtest::waitForEnd(program, kProgramLimitMs, &failure, said), qPrintable(failure));
    QVERIFY(kavtest::endedWithZero(program, said));
    QVERIFY(!QFile::exists(UncleanExitCheck::markerPath(home.data)));
}

QTEST_MAIN(tst_TerminationSignal)
#include "tst_TerminationSignal.moc"
