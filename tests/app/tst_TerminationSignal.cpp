// SIGTERM (a logout, a shutdown, `kill`) is taken as a close of the main
// window: the window closes from the event loop, and a zip export or import,
// or a copy of a record, running at that moment stops and cleans up as its
// Cancel does, leaving nothing behind in the program itself; the system's
// default comes back when the program ends.
#include "GeneratorModelFixture.h"
#include "RecordsFixture.h"
#include "TerminationSignal.h"
#include "TestSupport.h"

#include <QDirIterator>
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

} // namespace

class tst_TerminationSignal : public QObject
{
    Q_OBJECT
private slots:
    void closesTheWindowFromTheLoop();
    void theSystemsDefaultComesBack();
    void transferEndedBySigtermLeavesNothing_data();
    void transferEndedBySigtermLeavesNothing();
};

// The signal reaches the window through the event loop, not from inside the
// handler, and a signal after the window has gone is passed over.
void tst_TerminationSignal::closesTheWindowFromTheLoop()
{
    TerminationSignal termination;
    QVERIFY(termination.isActive());
    QSignalSpy received(&termination, &TerminationSignal::received);
    auto window = std::make_unique<QWidget>();
    termination.closes(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QCOMPARE(::raise(SIGTERM), 0);
    QVERIFY(window->isVisible());
    QTRY_COMPARE(received.size(), 1);
    QVERIFY(!window->isVisible());

    window.reset();
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE(received.size(), 2);
}

void tst_TerminationSignal::theSystemsDefaultComesBack()
{
    struct sigaction before {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignal termination;
        struct sigaction taken {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &taken), 0);
        QVERIFY(taken.sa_handler != before.sa_handler);
    }
    struct sigaction after {};
    QCOMPARE(::sigaction(SIGTERM, nullptr, &after), 0);
    QVERIFY(after.sa_handler == before.sa_handler);
}

void tst_TerminationSignal::transferEndedBySigtermLeavesNothing_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::newRow("export to another folder") << "export";
    QTest::newRow("import over the record") << "import";
    QTest::newRow("copy in the records folder") << "copy";
}

// The program (as main() runs it) told SIGTERM while its transfer has
// written its first block: it ends as after a close, and neither the
// records folder nor the archive's folder holds anything of the transfer;
// the record is as it was, or, where the import was already placing it as
// the window closed, whole as the archive holds it.
void tst_TerminationSignal::transferEndedBySigtermLeavesNothing()
{
    QFETCH(QString, transfer);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment;
    const QString data = kavtest::GeneratorModelFixture::seedProgramHome(home, &environment);
    QVERIFY(!data.isEmpty());
    const QString records = data + QStringLiteral("Records");
    const QString out = home.filePath(QStringLiteral("Desktop"));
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
    // A SIGTERM that comes once the import has begun placing the record is
    // acted on as a Cancel then is: the record is completed, whole.
    QMap<QString, QByteArray> recordsImported = recordsBefore;
    recordsImported.insert(QStringLiteral("R.edf"), archived);
    recordsImported.insert(QStringLiteral("R.log"), "the archive's log");
    const QMap<QString, QByteArray> outBefore = contents(out);
    if (transfer == QStringLiteral("import"))
        arguments << archive;

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RECORDINGPROGRAM_PATH), arguments);
    QVERIFY(program.waitForStarted(20000));
    QByteArray said;
    while (!said.contains("running\n") && program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        said += program.readAllStandardOutput();
    }
    QVERIFY2(said.contains("running\n"),
             qPrintable(QString::fromLocal8Bit(said + program.readAllStandardError().right(3000))));
    program.terminate();
    QVERIFY(program.waitForFinished(60000));
    const QMap<QString, QByteArray> recordsAfter = contents(records);
    if (transfer == QStringLiteral("import") && recordsAfter != recordsBefore)
        QCOMPARE(recordsAfter, recordsImported);
    else
        QCOMPARE(recordsAfter, recordsBefore);
    QCOMPARE(contents(out), outBefore);
    const QString console = QString::fromLocal8Bit(program.readAllStandardError().right(3000));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, qPrintable(console));
}

QTEST_MAIN(tst_TerminationSignal)
#include "tst_TerminationSignal.moc"
