#include <QtTest>

#include "AnalysedRecord.h"
#include "FilesInUse.h"
#include "HeldSettingsWrite.h"
#include "RecordFileOperations.h"
#include "RecordsFixture.h"
#include "ScriptedMessageBoxes.h"
#include "SettingsSaves.h"
#include "TDFConverter.h"

#include <QTemporaryDir>

using recordstest::touch;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Two seconds of one channel at 10 Hz in the text data format, written by the
// converter from a small record so the test does not restate the format.
bool writeTdf(const QString &folder, const QString &tdfName)
{
    const QString edf = folder + "/source-for-tdf.edf";
    kavtest::AnalysedRecord record;
    record.seconds = 2;
    record.rate = 10;
    if (!kavtest::writeAnalysedRecord(edf, record))
        return false;
    return TDFConverter::EDFtoTDF(edf, folder + '/' + tdfName, true);
}

// A copy of the record as the open dialog makes it, planned on this thread
// and carried out here too.
bool copyRecord(const QString &source, const QString &target, QString *error = nullptr)
{
    QString why;
    RecordGroup::Transfer transfer;
    const bool copied = RecordFileOperations::planCopy(source, target, &transfer, &why)
                        && RecordGroup::copyFiles(transfer, {}, false, &why);
    if (error)
        *error = why;
    return copied;
}

} // namespace

class tst_RecordFileOperations : public QObject
{
    Q_OBJECT
private slots:
    void copyTarget_data();
    void copyTarget();
    void copyTargetPassesOverACopyUnderWay();
    void copyTakesTheSettingsFileAlong();
    void failedCopyIsReportedAndLeavesNothing();
    void edfPathChangesOnlyTheSuffix_data();
    void edfPathChangesOnlyTheSuffix();
    void conversionNeverReplacesAFile();
    void saveWithoutFilteredCopyKeepsTheRecord();
    void saveInPlaceReplacesTheRecordWithItsFilteredCopy();
    void saveAsTakesTheAnalysisAlong();
    void saveAsDoesNotWaitForTheAnalysisWrite();
};

void tst_RecordFileOperations::copyTarget_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{} << "rec.edf" << "rec.edf";
    QTest::newRow("taken") << QStringList{"rec.edf"} << "rec.edf" << "rec (1).edf";
    QTest::newRow("two taken") << QStringList{"rec.edf", "rec (1).edf"} << "rec.edf" << "rec (2).edf";
    QTest::newRow("gap is reused") << QStringList{"rec.edf", "rec (2).edf"} << "rec.edf" << "rec (1).edf";
    QTest::newRow("bdf keeps its suffix") << QStringList{"rec.bdf"} << "rec.bdf" << "rec (1).bdf";
    QTest::newRow("upper case") << QStringList{"REC.EDF"} << "REC.EDF" << "REC (1).EDF";
    QTest::newRow("orphan settings is not taken over")
        << QStringList{"rec.edf", "rec (1).edf.settings"} << "rec.edf" << "rec (2).edf";
    QTest::newRow("side file of a free name is not taken over")
        << QStringList{"rec.edf", "rec (1).log"} << "rec.edf" << "rec (2).edf";
    QTest::newRow("orphan settings of the own name") << QStringList{"rec.edf.settings"} << "rec.edf" << "rec (1).edf";
    QTest::newRow(".edf inside the name") << QStringList{"a.edf.edf"} << "a.edf.edf" << "a.edf (1).edf";
}

void tst_RecordFileOperations::copyTarget()
{
    QFETCH(QStringList, present);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString &file : present)
        QVERIFY(touch(dir.filePath(file)));
    QCOMPARE(RecordFileOperations::copyTarget(dir.path(), name), dir.filePath(expected));
    QCOMPARE(RecordFileOperations::copyTarget(dir.path() + '/', name), dir.filePath(expected));
}

// A second copy of a file of the same name, asked while the first is still
// being written under temporary names, takes the next free name before any
// data is copied, as the tree's copy does, instead of copying it all and
// then finding the name taken.
void tst_RecordFileOperations::copyTargetPassesOverACopyUnderWay()
{
    QTemporaryDir dir;
    const QStringList underWay{dir.filePath("D.edf"), dir.filePath("D.edf.settings")};
    FilesInUse::hold(underWay, FilesInUse::Use::Copy);
    const QString second = RecordFileOperations::copyTarget(dir.path(), "D.edf");
    FilesInUse::release(underWay, FilesInUse::Use::Copy);
    QCOMPARE(second, dir.filePath("D (1).edf"));
    QCOMPARE(RecordFileOperations::copyTarget(dir.path(), "D.edf"), dir.filePath("D.edf"));
}

void tst_RecordFileOperations::copyTakesTheSettingsFileAlong()
{
    QTemporaryDir from;
    QTemporaryDir to;
    QVERIFY(writeText(from.filePath("rec.edf"), "signal"));
    QVERIFY(writeText(from.filePath("rec.edf.settings"), "<analysis/>"));
    const QString target = RecordFileOperations::copyTarget(to.path(), "rec.edf");
    QString error = "stale";
    QVERIFY(copyRecord(from.filePath("rec.edf"), target, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(bytesOf(target), QByteArray("signal"));
    QCOMPARE(bytesOf(target + ".settings"), QByteArray("<analysis/>"));

    // A record never analysed has no settings file, which is no failure.
    QVERIFY(writeText(from.filePath("bare.edf"), "x"));
    QVERIFY(copyRecord(from.filePath("bare.edf"), to.filePath("bare.edf")));
    QVERIFY(!QFileInfo::exists(to.filePath("bare.edf.settings")));
}

void tst_RecordFileOperations::failedCopyIsReportedAndLeavesNothing()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!copyRecord(dir.filePath("missing.edf"), dir.filePath("out.edf"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("out.edf")));

    // Never over an existing record.
    QVERIFY(writeText(dir.filePath("a.edf"), "new"));
    QVERIFY(writeText(dir.filePath("b.edf"), "old"));
    QVERIFY(!copyRecord(dir.filePath("a.edf"), dir.filePath("b.edf"), &error));
    QCOMPARE(bytesOf(dir.filePath("b.edf")), QByteArray("old"));

    // The settings file cannot be copied: the record copy goes as well.
    QVERIFY(writeText(dir.filePath("c.edf"), "c"));
    QVERIFY(QDir(dir.path()).mkdir("c.edf.settings"));
    QVERIFY(!copyRecord(dir.filePath("c.edf"), dir.filePath("d.edf"), &error));
    QVERIFY(!QFileInfo::exists(dir.filePath("d.edf")));
}

void tst_RecordFileOperations::edfPathChangesOnlyTheSuffix_data()
{
    QTest::addColumn<QString>("tdf");
    QTest::addColumn<QString>("edf");
    QTest::newRow("plain") << "/r/ecg.tdf" << "/r/ecg.edf";
    QTest::newRow("upper case") << "/r/ECG.TDF" << "/r/ECG.edf";
    QTest::newRow("folder named .tdf") << "/r/x.tdf/ecg.tdf" << "/r/x.tdf/ecg.edf";
    QTest::newRow(".tdf inside the name") << "/r/a.tdf.b.tdf" << "/r/a.tdf.b.edf";
}

void tst_RecordFileOperations::edfPathChangesOnlyTheSuffix()
{
    QFETCH(QString, tdf);
    QFETCH(QString, edf);
    QCOMPARE(RecordFileOperations::edfPathFor(tdf), edf);
}

void tst_RecordFileOperations::conversionNeverReplacesAFile()
{
    QTemporaryDir dir;
    QVERIFY(writeTdf(dir.path(), "ECG.TDF"));

    // Nothing in the way: beside it under its own name.
    const QString edf = dir.filePath("ECG.edf");
    QCOMPARE(RecordFileOperations::conversionTarget(dir.filePath("ECG.TDF")), edf);

    // The record the text data was exported from, with its analysis: the
    // conversion takes the next free name.
    QVERIFY(writeText(edf, "the record"));
    QVERIFY(writeText(edf + ".settings", "<analysis/>"));
    QCOMPARE(RecordFileOperations::conversionTarget(dir.filePath("ECG.TDF")), dir.filePath("ECG (1).edf"));

    // Nor a settings file left without its record.
    QVERIFY(QFile::remove(edf));
    QCOMPARE(RecordFileOperations::conversionTarget(dir.filePath("ECG.TDF")), dir.filePath("ECG (1).edf"));
}

void tst_RecordFileOperations::saveWithoutFilteredCopyKeepsTheRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf");
    QVERIFY(kavtest::writeAnalysedRecord(path, {}));
    const QByteArray before = bytesOf(path);
    Experiment experiment(path, false);
    experiment.reload();
    QString error;
    QVERIFY(!RecordFileOperations::saveFiltered(&experiment, QString(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(bytesOf(path), before);
    QVERIFY(!RecordFileOperations::saveFiltered(nullptr, QString(), &error));
}

void tst_RecordFileOperations::saveInPlaceReplacesTheRecordWithItsFilteredCopy()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf");
    kavtest::AnalysedRecord record;
    QVERIFY(kavtest::writeAnalysedRecord(path, record));
    {
        Experiment experiment(path, false);
        experiment.reload();
        experiment.setScale(2.0);
        QVERIFY(experiment.dataProvider()->isFiltered());
        QString error;
        QVERIFY2(RecordFileOperations::saveFiltered(&experiment, QString(), &error), qPrintable(error));
    }
    QVERIFY(EDFDataProvider(path).isValid());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(".temp.").size(), 0);
}

void tst_RecordFileOperations::saveAsTakesTheAnalysisAlong()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf");
    kavtest::AnalysedRecord record;
    record.name = "Subject A";
    record.peaks = kavtest::peaksOf(8, {800});
    QVERIFY(kavtest::writeAnalysedRecord(path, record));
    const QByteArray original = bytesOf(path);
    const QString target = dir.filePath("new.edf");
    {
        Experiment experiment(path, false);
        experiment.reload();
        experiment.setScale(2.0);
        QString error;
        QVERIFY2(RecordFileOperations::saveFiltered(&experiment, target, &error), qPrintable(error));
    }
    QCOMPARE(bytesOf(path), original);
    QVERIFY(EDFDataProvider(target).isValid());
    // Written by the settings writer; a reader waits for it.
    SettingsSaves::settle(target + ".settings");
    QVERIFY(QFileInfo::exists(target + ".settings"));
    Experiment moved(target, false);
    moved.reload();
    QCOMPARE(moved.getPatientName(), QString("Subject A"));
    QCOMPARE(moved.peaks.size(), record.peaks.size());

    // Never over another record.
    Experiment again(path, false);
    again.reload();
    again.setScale(3.0);
    QString error;
    QVERIFY(!RecordFileOperations::saveFiltered(&again, target, &error));
    QVERIFY(EDFDataProvider(target).isValid());
}

// "Save as" of a filtered record hands the analysis to the settings writer
// and returns while a write of the new settings file before it is still
// held: the window waits neither for the disk nor for the formatting of the
// analysis. Once written the file holds the analysis.
void tst_RecordFileOperations::saveAsDoesNotWaitForTheAnalysisWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf");
    kavtest::AnalysedRecord record;
    record.name = "Subject B";
    record.peaks = kavtest::peaksOf(8, {800});
    QVERIFY(kavtest::writeAnalysedRecord(path, record));
    const QString target = dir.filePath("new.edf");
    const QString settings = target + ".settings";
    {
        Experiment experiment(path, false);
        experiment.reload();
        experiment.setScale(2.0);
        kavtest::HeldSettingsWrite disk(settings);
        QVERIFY(disk.reached());
        QString error;
        QVERIFY2(RecordFileOperations::saveFiltered(&experiment, target, &error), qPrintable(error));
        QVERIFY(disk.holding());
        QVERIFY(!QFileInfo::exists(settings));
        QVERIFY(EDFDataProvider(target).isValid());
    }
    Experiment moved(target, false);
    moved.reload();
    QCOMPARE(moved.getPatientName(), QString("Subject B"));
    QCOMPARE(moved.peaks.size(), record.peaks.size());
    QCOMPARE(moved.getScale(), 1.0f);
}

QTEST_MAIN(tst_RecordFileOperations)
#include "tst_RecordFileOperations.moc"
