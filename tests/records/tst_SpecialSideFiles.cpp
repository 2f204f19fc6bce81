// A FIFO named like a record's settings file or pulse-range file: the records
// tree, the record's summary and the pulse-range reader refuse it at once
// instead of waiting for a writer (which hung the program on its splash).
// Should a reader wait in its open, a watch lets it go and the test fails.
#include <QtTest>

#include "FifoOpenWatch.h"
#include "GlobalConsole.h"
#include "PulseRangeFile.h"
#include "RecordSummary.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using recordstest::writeRecord;

class tst_SpecialSideFiles : public QObject
{
    Q_OBJECT
private slots:
    void fifoSideFilesAreRefusedAtOnce();
};

void tst_SpecialSideFiles::fifoSideFilesAreRefusedAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(writeRecord(dir.path(), "ok", {}, "Ann", "fine"));
    QVERIFY(writeRecord(dir.path(), "x"));
    const QString settings = dir.filePath("x.edf.settings");
    const QString pulse = dir.filePath("x-bp.csv");
    QFile::remove(settings);
    QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(pulse).constData(), 0600), 0);
    GlobalConsole::ClearText();

    kavtest::FifoOpenWatch watch({settings, pulse});
    RecordsTableWidget table;
    table.setRecordsFolder(dir.path());
    const RecordSummary summary(dir.filePath("x.edf"));
    const QList<PulseRangeSample> samples = PulseRangeFile::readFile(pulse);
    watch.stop();
    QVERIFY2(!watch.caught(), "a reader waited for a writer of the FIFO");

    // Both records are listed; the one beside the FIFO without its fields.
    QCOMPARE(table.rootItem->childCount(), 2);
    QCOMPARE(summary.getPatientName(), QString());
    QVERIFY(samples.isEmpty());
    const QString console = GlobalConsole::currentText();
    QVERIFY2(console.contains(" FILES Not opened: " + settings + " is a FIFO"), qPrintable(console));
    QVERIFY2(console.contains(" FILES Not opened: " + pulse + " is a FIFO"), qPrintable(console));
    // Nothing was written over them or set aside.
    QVERIFY(!QFileInfo(settings).isFile() && QFileInfo::exists(settings));
    QVERIFY(!QFileInfo::exists(settings + ".damaged"));
}

QTEST_MAIN(tst_SpecialSideFiles)
#include "tst_SpecialSideFiles.moc"
