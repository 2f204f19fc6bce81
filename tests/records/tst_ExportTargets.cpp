#include <QtTest>

#include "ChildProcess.h"
#include "ECGGraphic.h"
#include "EDFDataProvider.h"
#include "EndingFileSteps.h"
#include "EndingTemporarySteps.h"
#include "Experiment.h"
#include "ExportJob.h"
#include "FileUtilities.h"
#include "GlobalConsoleWidget.h"
#include "GeneralDataGraphic.h"
#include "LanguageContext.h"
#include "PendingTemporaries.h"
#include "RRExport.h"
#include "RecordConversion.h"
#include "RecordFileOperations.h"
#include "RecordReportPdf.h"
#include "RecordTdfExport.h"
#include "RecordsRRExport.h"
#include "RecordingDesktopServices.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "SignalPrintout.h"
#include "SyntheticDataProvider.h"
#include "TDFConverter.h"
#include "TestSupport.h"
#include "XlsxDocument.h"
#include "support/AnalysedRecord.h"
#include "support/RecordsFixture.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using recordstest::entries;

namespace {

// Waits for the export started to end; true at once for one that never
// started.
bool ended(ExportJob *started)
{
    const QPointer<ExportJob> job(started);
    return QTest::qWaitFor([&] { return !job; }, 60000);
}

// The suffix each export writes.
QString suffixOf(const QString &kind)
{
    if (kind == "RR workbook")
        return ".xlsx";
    if (kind == "RR text")
        return ".csv";
    if (kind == "text data")
        return ".tdf";
    if (kind == "console save")
        return ".txt";
    return ".pdf";
}

// The console's "Save to file" once the user picked a file.
struct ConsoleSave : GlobalConsoleWidget
{
    using GlobalConsoleWidget::saveToChosenFile;
};

const QStringList &exportKinds()
{
    static const QStringList kinds{"signal printout", "report", "RR workbook", "RR text", "text data"};
    return kinds;
}

} // namespace

// Where every export of an open record may write: the record's own files
// (the record, its settings, its log, its text data, a link to one of
// them) and a folder are refused with the reason before anything is
// written; an old file of the user is replaced with its mode and group
// kept, and nothing is left beside it. An export ended at any of its file
// steps, or while it writes, leaves the old file or the new one and nothing
// else once the next start has swept, where the file system makes files
// without a name and where it does not.
class tst_ExportTargets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void recordFilesAndFoldersAreRefused_data();
    void recordFilesAndFoldersAreRefused();
    void conversionOfTheRecordsTextDataKeepsTheRecord();
    void oldFileOfTheUserKeepsItsModeAndGroup_data();
    void oldFileOfTheUserKeepsItsModeAndGroup();
    void textDataOfTheRecordIsMadeOnlyWhileThereIsNone();
    void textDataKeepsTheOldFileWhenTheRecordFailsAtItsEnd();
    void endedAtEachStepLeavesNothingAfterTheNextStart_data();
    void endedAtEachStepLeavesNothingAfterTheNextStart();

private:
    // Starts the export of that kind with the dialog answering `chosen`.
    ExportJob *start(const QString &kind, const QString &chosen);
    // Writes the user's old file of that kind into folder, as the export
    // would in the child (the export's own writing step); the child's part.
    // `report`: the report's bytes, made before the child is.
    void writeInChild(const QString &kind, const QString &path, int endWhileWriting, const QByteArray &report);

    QTemporaryDir m_dir;
    QString m_records;
    QString m_record;
    std::unique_ptr<Experiment> m_experiment;
    std::unique_ptr<ECGGraphic> m_view;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<ScriptedRecordsDialogs> m_dialogs;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<RecordingDesktopServices> m_desktop;
    QString m_out;
};

void tst_ExportTargets::initTestCase()
{
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QString("en_US"));
    QVERIFY(m_dir.isValid());
    m_records = m_dir.filePath("records");
    QVERIFY(QDir().mkpath(m_records));
    m_record = m_records + "/R.edf";
    kavtest::AnalysedRecord record{kavtest::peaksOf(20, {800, 900}), {{"A", 0}}, KavrolinthCommon::Human, "Ann",
                                   "rest"};
    record.seconds = 20;
    QVERIFY(kavtest::writeAnalysedRecord(m_record, record));
    QVERIFY(kavtest::writeFileContent(m_records + "/R.log", "the recording's log"));
    QVERIFY(kavtest::writeFileContent(m_records + "/R.tdf", "the recording's text data"));
    m_experiment = std::make_unique<Experiment>(m_record, false);
    QVERIFY(m_experiment->dataProvider()->isValid());
    m_view = std::make_unique<ECGGraphic>();
    m_view->resize(1000, 300);
    m_view->setHorizontalScale(50);
    m_view->setExperiment(m_experiment.get());
    m_view->updateMarkers();
    PendingTemporaries::setFolder(m_dir.filePath("notes"));
}

void tst_ExportTargets::init()
{
    m_out = m_dir.filePath(QString("out-%1").arg(QTest::currentDataTag()).replace(' ', '-').replace(',', ""));
    QVERIFY(QDir().mkpath(m_out));
    m_dialogs = std::make_unique<ScriptedRecordsDialogs>();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_desktop = std::make_unique<RecordingDesktopServices>();
    m_page = std::make_unique<QWidget>();
}

void tst_ExportTargets::cleanup()
{
    m_page.reset();
    ExportJob::setStepHook(nullptr);
    m_desktop.reset();
    m_boxes.reset();
    m_dialogs.reset();
    QDir(m_out).removeRecursively();
}

void tst_ExportTargets::cleanupTestCase()
{
    m_view.reset();
    m_experiment.reset();
    PendingTemporaries::setFolder(QString());
}

ExportJob *tst_ExportTargets::start(const QString &kind, const QString &chosen)
{
    m_dialogs->fileAnswer = chosen;
    if (kind == "signal printout")
        return SignalPrintout::exportSignalPdf(m_page.get(), m_record, m_experiment.get(), *m_view->graph());
    if (kind == "report")
        return RecordReportPdf::exportReportPdf(m_record, m_experiment.get(), {}, m_page.get());
    if (kind == "text data")
        return RecordTdfExport::exportToTdf(m_page.get(), m_record);
    RecordsRRExport::Context context;
    context.currentFile = m_record;
    context.parent = m_page.get();
    return RecordsRRExport::exportRRIntervals(QList<RecordsRRExport::Item>{{m_record, 0, "A"}}, context);
}

void tst_ExportTargets::recordFilesAndFoldersAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target"); // in the records folder, or "out/" + a name
    QTest::addColumn<QString>("linkTo"); // a link at target to this file of the record
    // The console's save adds its text to the end of the file chosen: on a
    // record's settings file it would damage the analysis, on the record
    // its signal. It knows of no record, and still refuses every file of
    // one, before it asks whether to add to the file.
    for (const QString &kind : exportKinds() + QStringList{"console save"}) {
        const QByteArray k = kind.toUtf8();
        QTest::addRow("%s, the record", k.constData()) << kind << "R.edf" << "";
        QTest::addRow("%s, its settings", k.constData()) << kind << "R.edf.settings" << "";
        QTest::addRow("%s, its log", k.constData()) << kind << "R.log" << "";
        QTest::addRow("%s, its text data", k.constData()) << kind << "R.tdf" << "";
        QTest::addRow("%s, a link to the record", k.constData()) << kind << "out/link" + suffixOf(kind) << "R.edf";
        QTest::addRow("%s, a link to its settings", k.constData())
            << kind << "out/link" + suffixOf(kind) << "R.edf.settings";
        QTest::addRow("%s, a folder", k.constData()) << kind << "out/folder" + suffixOf(kind) << "";
        // On a FAT or exFAT stick these are the record's own files. The
        // console, which knows of no record, finds the record by such a name
        // only where the file system ignores case itself.
        if (kind == "console save")
            continue;
        QTest::addRow("%s, the record in other case", k.constData()) << kind << "r.edf" << "";
        QTest::addRow("%s, its settings in other case", k.constData()) << kind << "R.EDF.settings" << "";
        QTest::addRow("%s, its log in other case", k.constData()) << kind << "r.LOG" << "";
    }
}

// Refused with a warning that names the chosen file, before any job starts:
// every file of the record and everything in the other folder stay as they
// were, and nothing is handed to the desktop.
void tst_ExportTargets::recordFilesAndFoldersAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, linkTo);
    const QString chosen = target.startsWith("out/") ? m_out + target.mid(3) : m_records + "/" + target;
    if (!linkTo.isEmpty())
        QVERIFY(QFile::link(m_records + "/" + linkTo, chosen));
    else if (target.startsWith("out/"))
        QVERIFY(QDir().mkpath(chosen));
    QMap<QString, QByteArray> before;
    for (const QString &name : entries(m_records))
        before.insert(name, kavtest::fileContent(m_records + "/" + name));
    const QStringList outBefore = entries(m_out);

    if (kind == "console save") {
        ConsoleSave console;
        m_boxes->pressButton(0); // were "add to the end?" asked
        QVERIFY(!console.saveToChosenFile(chosen));
    } else {
        QCOMPARE(start(kind, chosen), nullptr);
    }
    QCOMPARE(m_boxes->shown().size(), 1);
    QVERIFY2(m_boxes->last().text.contains(QDir::toNativeSeparators(chosen)), qPrintable(m_boxes->last().text));
    if (target.contains("folder"))
        QVERIFY2(m_boxes->last().text.contains("a folder"), qPrintable(m_boxes->last().text));
    QMap<QString, QByteArray> after;
    for (const QString &name : entries(m_records))
        after.insert(name, kavtest::fileContent(m_records + "/" + name));
    QCOMPARE(after, before);
    QCOMPARE(entries(m_out), outBefore);
    QVERIFY(m_desktop->requests().isEmpty());
}

// "R.tdf" is the name the record's own text data export proposes, beside
// it: opened through the open dialog it is converted beside it under a
// free name, and "R.edf" with its analysis stays as it was.
void tst_ExportTargets::conversionOfTheRecordsTextDataKeepsTheRecord()
{
    const QString record = m_out + "/R.edf";
    QVERIFY(QFile::copy(m_record, record));
    QVERIFY(QFile::copy(m_record + ".settings", record + ".settings"));
    QVERIFY(TDFConverter::EDFtoTDF(record, m_out + "/R.tdf", true));
    const QByteArray signal = kavtest::fileContent(record);
    const QByteArray analysis = kavtest::fileContent(record + ".settings");

    const QString edf = RecordFileOperations::conversionTarget(m_out + "/R.tdf");
    QCOMPARE(edf, m_out + "/R (1).edf");
    RecordConversion conversion(m_page.get());
    QSignalSpy chosen(&conversion, &RecordConversion::chosen);
    conversion.start(m_out + "/R.tdf", edf, false, QElapsedTimer());
    QVERIFY(chosen.wait(60000));
    QCOMPARE(chosen.at(0).at(0).toString(), edf);
    QVERIFY(m_boxes->shown().isEmpty());
    QCOMPARE(kavtest::fileContent(record), signal);
    QCOMPARE(kavtest::fileContent(record + ".settings"), analysis);
    QVERIFY(EDFDataProvider(edf).isValid());
}

void tst_ExportTargets::oldFileOfTheUserKeepsItsModeAndGroup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode"); // -1: a new file
    for (const QString &kind : exportKinds()) {
        const QByteArray k = kind.toUtf8();
        QTest::addRow("%s, shared with the group", k.constData()) << kind << 0640;
        QTest::addRow("%s, private", k.constData()) << kind << 0600;
        QTest::addRow("%s, a new file", k.constData()) << kind << -1;
    }
}

// The colleague who reads the user's file through its group still reads the
// export that replaced it; a new file gets the mode the umask gives. Only
// the file itself is in the folder then.
void tst_ExportTargets::oldFileOfTheUserKeepsItsModeAndGroup()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    const kavtest::Umask mask(027);
    const QString chosen = m_out + "/shared" + suffixOf(kind);
    long group = long(::getegid());
    if (mode >= 0) {
        QVERIFY(kavtest::writeFileContent(chosen, "the user's old file"));
        QVERIFY(kavtest::setFileMode(chosen, mode));
        if (mode & 0070) {
            group = kavtest::anotherGroup();
            if (group < 0)
                QSKIP("this user is in no group but its own");
            QVERIFY(kavtest::setFileGroup(chosen, group));
        }
    }
    QVERIFY(ended(start(kind, chosen)));
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->shown().isEmpty() ? "" : m_boxes->last().text));
    QVERIFY(kavtest::fileContent(chosen) != "the user's old file");
    QVERIFY(QFileInfo(chosen).size() > 0);
    QCOMPARE(kavtest::fileMode(chosen), mode >= 0 ? mode : 0640);
    QCOMPARE(kavtest::fileGroup(chosen), group);
    QCOMPARE(entries(m_out), QStringList{QFileInfo(chosen).fileName()});
}

// The text data export writes the text data file of the record's own name
// while there is none; once there is one (the recording's), it is refused.
void tst_ExportTargets::textDataOfTheRecordIsMadeOnlyWhileThereIsNone()
{
    const QString other = m_out + "/S.edf";
    QVERIFY(QFile::copy(m_record, other));
    const QString text = m_out + "/S.tdf";
    m_dialogs->fileAnswer = text;
    QVERIFY(ended(RecordTdfExport::exportToTdf(m_page.get(), other)));
    QVERIFY2(m_boxes->shown().isEmpty(), qPrintable(m_boxes->shown().isEmpty() ? "" : m_boxes->last().text));
    QCOMPARE(m_dialogs->fileRequests.last().start, text);
    const QByteArray written = kavtest::fileContent(text);
    QVERIFY(written.startsWith("Frequency;100.00;Samples;00002000"));

    QCOMPARE(RecordTdfExport::exportToTdf(m_page.get(), other), nullptr);
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(kavtest::fileContent(text), written);
}

// A record that cannot be read for its last second: the text written up to
// there never takes the place of the user's file, which stays as it was,
// and the warning says why.
void tst_ExportTargets::textDataKeepsTheOldFileWhenTheRecordFailsAtItsEnd()
{
    // Seconds longer than the reader's buffer, so the last one is read from
    // the disk as it is then.
    const QString record = m_out + "/T.edf";
    kavtest::AnalysedRecord fast{kavtest::peaksOf(4, {1000}), {}, KavrolinthCommon::Human, "", ""};
    fast.rate = 10000;
    fast.seconds = 5;
    QVERIFY(kavtest::writeAnalysedRecord(record, fast));
    const QString chosen = m_out + "/old.tdf";
    QVERIFY(kavtest::writeFileContent(chosen, "the user's old file"));
    const qint64 size = QFileInfo(record).size();
    // As the last second is about to be read, the record loses its end.
    ExportJob::setStepHook([record, size](qint64 done, qint64 total, const std::function<bool()> &) {
        if (done > 0 && done < total && total - done <= 10000)
            QFile::resize(record, size / 2);
    });
    m_dialogs->fileAnswer = chosen;
    QVERIFY(ended(RecordTdfExport::exportToTdf(m_page.get(), record)));
    // Told aside, as the work ends.
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    QVERIFY2(m_boxes->last().text.contains("the record could not be read"), qPrintable(m_boxes->last().text));
    QCOMPARE(kavtest::fileContent(chosen), QByteArray("the user's old file"));
    QCOMPARE(entries(m_out), (QStringList{"T.edf", "T.edf.settings", "old.tdf"}));
    QVERIFY(m_desktop->requests().isEmpty());
}

void tst_ExportTargets::endedAtEachStepLeavesNothingAfterTheNextStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unnamedFiles");
    for (const QString &kind : exportKinds())
        for (const bool unnamed : {true, false})
            QTest::addRow("%s, %s", kind.toUtf8().constData(), unnamed ? "files without a name" : "without them")
                << kind << unnamed;
}

void tst_ExportTargets::writeInChild(const QString &kind, const QString &path, int endWhileWriting,
                                     const QByteArray &report)
{
    // Ends the process as it is told it has written that far.
    const auto progress = [endWhileWriting](qint64 done, qint64) {
        if (endWhileWriting > 0 && done >= endWhileWriting)
            ::raise(SIGKILL);
        return true;
    };
    recordstest::SyntheticDataProvider samples(100, 2, 30);
    if (kind == "signal printout") {
        GeneralDataGraphic graph;
        graph.setDataProvider(&samples);
        const SignalPrintout printout(
            graph.scene(), 50, std::shared_ptr<GeneralDataProvider>(&samples, [](GeneralDataProvider *) {}), "R");
        printout.write(path, [&](int page, int) { return progress(page, 0); });
    } else if (kind == "report") {
        FileUtilities::replaceFile(path, report);
    } else if (kind == "RR workbook") {
        XlsxDocument doc;
        doc.addSheet("R");
        doc.write(1, 1, "RR_TS");
        doc.saveAs(path);
    } else if (kind == "RR text") {
        RRExport::writeCsvFile(path, "RR_TS;RR_raw\r\n");
    } else {
        TDFConverter::writeTDF(samples, path, true, progress);
    }
}

// The user's old file of each kind, the export of that kind ended before each
// of its file steps (the program killed), also part way through the writing
// where the export tells how far it is, and as it renames a file; then the next start's
// sweep: the old file as it was, or the new one with the old mode, and
// nothing else in the folder.
void tst_ExportTargets::endedAtEachStepLeavesNothingAfterTheNextStart()
{
    QFETCH(QString, kind);
    QFETCH(bool, unnamedFiles);
    const bool tellsProgress = kind == "signal printout" || kind == "text data";
    const QByteArray report = kind == "report" ? RecordReportPdf::render(m_record, m_experiment.get(), {}) : "";
    int killed = 0;
    for (int step = 1;; ++step) {
        // Past the file steps, once more ended part way through the writing,
        // and last by the kernel as the file is put in place, whatever the
        // code that writes it.
        const bool whileWriting = step > 100 && step < 200;
        const bool atRename = step == 200;
        const QString folder = m_out + QStringLiteral("/step%1").arg(step);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/old" + suffixOf(kind);
        QVERIFY(kavtest::writeFileContent(path, "the user's old file"));
        QVERIFY(kavtest::setFileMode(path, 0640));
        const kavtest::ChildEnd end = kavtest::runInChild([&] {
            if (!unnamedFiles && !recordstest::forbidLinksAndUnnamedFiles())
                ::_exit(3);
            if (atRename && !recordstest::endAtRename())
                ::_exit(3);
            EndingTemporarySteps steps(whileWriting || atRename ? 0 : step, true);
            writeInChild(kind, path, whileWriting ? 2 : 0, report);
        });
        if (end == kavtest::ChildEnd::Failed)
            QSKIP("a file system without files without a name, or a kill at a rename, cannot be simulated here");
        PendingTemporaries::sweep();
        const QString at = QStringLiteral("ended before step %1").arg(step);
        QCOMPARE(entries(folder), QStringList{QFileInfo(path).fileName()});
        // The old file or the new one, whole.
        const QByteArray content = kavtest::fileContent(path);
        QVERIFY2(!content.isEmpty(), qPrintable(at));
        QCOMPARE(kavtest::fileMode(path), 0640);
        if (whileWriting || atRename) {
            QCOMPARE(end, kavtest::ChildEnd::Killed);
            QCOMPARE(content, QByteArray("the user's old file"));
            if (atRename)
                break;
            step = 199;
            continue;
        }
        if (end == kavtest::ChildEnd::Completed) {
            QVERIFY2(content != "the user's old file", qPrintable(at));
            step = tellsProgress ? 100 : 199;
            continue;
        }
        ++killed;
    }
    QVERIFY2(killed >= 7, qPrintable(QString::number(killed)));
}

QTEST_MAIN(tst_ExportTargets)
#include "tst_ExportTargets.moc"
