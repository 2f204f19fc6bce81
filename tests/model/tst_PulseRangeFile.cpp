/*
 * Checks how RR intervals become lines of period end, highest and lowest pulse, and how those
 * lines are written, read back and named after their record. Most tests pass intervals through
 * PulseRangeFile::periods() and compare the exact bytes that come out, while the parsing tests go
 * the other way, from bytes to samples. The mode switch in PulseRangeCalculator is static and
 * outlives a test, so it is reset after each one. File tests work in temporary folders and include
 * writes that must fail.
 */
#include <QtTest>

#include "PulseRangeCalculator.h"
#include "FileSizeLimit.h"
#include "PulseRangeFile.h"
#include "RRSeries.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>

class tst_PulseRangeFile : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void periods_data();
    void periods();
    void sameFileInEitherUnit();
    void parse_data();
    void parse();
    void fileRoundTrip();
    void unwritableFile();
    void analysisFilePath_data();
    void analysisFilePath();
};

namespace {

// The first value lands on even positions: a count of 3 with 750 and 850 gives 750, 850, 750.
QList<int> alternating(int count, int a, int b)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(i % 2 == 0 ? a : b);
    return values;
}

// The buffer is opened without the Text flag, so the \r\n in the expected bytes has to come from
// write() itself.
QByteArray written(const QList<PulseRangeLine> &lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PulseRangeFile::write(&buffer, lines);
    return buffer.data();
}

} // namespace

// QtTest runs this after each test function and each data row, also after a failed one, so the
// blood-pressure row can't change the results of those that follow.
void tst_PulseRangeFile::cleanup()
{
    PulseRangeCalculator::bloodPressureMode = false;
}

void tst_PulseRangeFile::periods_data()
{
    QTest::addColumn<QList<int>>("intervals");
    QTest::addColumn<bool>("bloodPressure");
    // Each line holds the period's end in whole seconds, then the maximum and the minimum.
    // Fractions are cut off: 60800 ms is written as 60, and outside blood-pressure mode 60000 /
    // 750 = 80 is the maximum and 60000 / 850 = 70.6 gives a minimum of 70.
    QTest::addColumn<QByteArray>("file");

    // 76 intervals make 60800 ms and close the first period; the other 74
    // end at 120000 ms.
    QTest::newRow("alternating 750 and 850") << alternating(150, 750, 850) << false
                                             << QByteArray("60;80;70\r\n120;80;70\r\n");
    // The same intervals as above, so the period ends stay the same and only the two values
    // differ.
    QTest::newRow("blood-pressure mode") << alternating(150, 750, 850) << true
                                         << QByteArray("60;130;71\r\n120;130;71\r\n");
    QTest::newRow("steady 800") << QList<int>(150, 800) << false
                                << QByteArray("60;75;75\r\n120;75;75\r\n");
    // 67 intervals of 900 ms are 60300 ms; a last period of one interval.
    QTest::newRow("single interval at the end") << QList<int>(68, 900) << false
                                                << QByteArray("60;66;66\r\n61;66;66\r\n");
    // Rejected intervals neither count nor move the time on.
    QList<int> withRejected = QList<int>(150, 800);
    // Index 10 falls in the first period. Index 100 has 99 accepted intervals before it and falls
    // in the second, as the first closes after 76. The expected bytes equal those of the steady
    // row.
    withRejected.insert(10, -2000);
    withRejected.insert(100, -300);
    QTest::newRow("rejected intervals") << withRejected << false
                                        << QByteArray("60;75;75\r\n120;75;75\r\n");
    // 75 * 800 = 60000. One line is expected, with no empty period after it.
    QTest::newRow("exactly 60000 ms stay open") << QList<int>(75, 800) << false
                                                << QByteArray("60;75;75\r\n");
    // With no accepted interval there are no lines at all, so the file is empty.
    QTest::newRow("nothing accepted") << QList<int>{-800, -900} << false << QByteArray();
    // Intervals of hours add up past the int range without wrapping.
    QTest::newRow("long intervals") << QList<int>{2000000000, 2000000000} << false
                                    << QByteArray("2000000;0;0\r\n4000000;0;0\r\n");
}

void tst_PulseRangeFile::periods()
{
    QFETCH(QList<int>, intervals);
    QFETCH(bool, bloodPressure);
    QFETCH(QByteArray, file);
    // The switch has to be set before periods() runs in the next line; cleanup() turns it off
    // again.
    PulseRangeCalculator::bloodPressureMode = bloodPressure;
    QCOMPARE(written(PulseRangeFile::periods(intervals)), file);
}

void tst_PulseRangeFile::sameFileInEitherUnit()
{
    // 850 ms is 70.6 bpm and would come back from whole beats per minute as
    // 857 ms, moving the period ends: the file is made from milliseconds.
    QList<double> peaks = {0};
    for (int interval : alternating(150, 750, 850))
        peaks.append(peaks.last() + interval);
    const RRSeries inBpm = RRSeries::fromPeaks(peaks, KavrolinthCommon::BPM);
    const RRSeries inMs = RRSeries::fromPeaks(peaks, KavrolinthCommon::MS);
    const QByteArray expected("60;80;70\r\n120;80;70\r\n");
    QCOMPARE(written(PulseRangeFile::periods(inBpm)), expected);
    QCOMPARE(written(PulseRangeFile::periods(inMs)), expected);
}

void tst_PulseRangeFile::parse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("maxima");
    QTest::addColumn<QList<int>>("minima");
    QTest::newRow("two lines") << QByteArray("60;80;70\r\n120;130;71\r\n") << QList<int>{80, 130}
                               << QList<int>{70, 71};
    // Maximum and minimum are the second and third fields. A line of two fields has no minimum and
    // yields no sample, while a fourth field is ignored.
    QTest::newRow("two fields skipped, four read")
        << QByteArray("12;90\r\n12;90;60;7\r\n") << QList<int>{90} << QList<int>{60};
    // Empty fields are removed before counting, so ;12;;95;61 reads as 12, 95, 61 and the maximum
    // is 95.
    QTest::newRow("empty lines and fields dropped")
        << QByteArray("\r\n\r\n;12;;95;61\r\n") << QList<int>{95} << QList<int>{61};
    // An unreadable number becomes 0 and the line still counts as a sample.
    QTest::newRow("not a number") << QByteArray("5;x;70\r\n") << QList<int>{0} << QList<int>{70};
    QTest::newRow("empty") << QByteArray() << QList<int>{} << QList<int>{};
}

void tst_PulseRangeFile::parse()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, maxima);
    QFETCH(QList<int>, minima);
    const QList<PulseRangeSample> samples = PulseRangeFile::parse(content);
    QList<int> readMaxima;
    QList<int> readMinima;
    for (const PulseRangeSample &sample : samples) {
        readMaxima.append(sample.max);
        readMinima.append(sample.min);
        // The seconds in the first field are not carried over: a parsed sample has no valid time.
        QVERIFY(!sample.time.isValid());
    }
    QCOMPARE(readMaxima, maxima);
    QCOMPARE(readMinima, minima);
}

void tst_PulseRangeFile::fileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("X-bp.csv.settings");
    // An older file is replaced, not appended to.
    QVERIFY(kavtest::writeFileContent(path, "1;2;3\r\n4;5;6\r\n7;8;9\r\n"));
    QVERIFY(PulseRangeFile::writeFile(path, PulseRangeFile::periods(alternating(150, 750, 850))));
    QFile file(path);
    // Opened without the Text flag, which would turn \r\n into \n and make the comparison fail.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("60;80;70\r\n120;80;70\r\n"));
    const QList<PulseRangeSample> samples = PulseRangeFile::readFile(path);
    QCOMPARE(samples.size(), 2);
    QCOMPARE(samples.at(1).max, 80);
    QCOMPARE(samples.at(1).min, 70);
    // A missing file reads as an empty list, the same result as for empty content.
    QVERIFY(PulseRangeFile::readFile(dir.filePath("missing")).isEmpty());
}

void tst_PulseRangeFile::unwritableFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The missing folder is not created, and the failure is reported even when there are no lines
    // to write.
    QVERIFY(!PulseRangeFile::writeFile(dir.filePath("no such folder/X-bp.csv.settings"), {}));

    // A write that fails half-way (a full disk) leaves the file it was to
    // replace as it was.
    const QString path = dir.filePath("X-bp.csv.settings");
    const QByteArray previous("60;80;70\r\n");
    QVERIFY(kavtest::writeFileContent(path, previous));
    {
        kavtest::FileSizeLimit limit(8);
        // If the limit could not be set, the write below might succeed and the test would prove
        // nothing.
        QVERIFY(limit.active());
        QVERIFY(!PulseRangeFile::writeFile(path, PulseRangeFile::periods(alternating(150, 750, 850))));
    }
    QCOMPARE(kavtest::fileContent(path), previous);
    // The failed write must not leave a partial or temporary file beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"X-bp.csv.settings"});
}

void tst_PulseRangeFile::analysisFilePath_data()
{
    // A final .edf in lower case is removed before -bp.csv.settings is added; any other name is
    // kept whole. Only the end of the path counts: /d/a.edf.b.edf loses its last .edf and keeps
    // the first, and a folder named old.edf is left alone.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("analysisFile");
    QTest::newRow("record") << "/data/Records/X.edf" << "/data/Records/X-bp.csv.settings";
    QTest::newRow("folder named .edf") << "/data/old.edf/X.edf" << "/data/old.edf/X-bp.csv.settings";
    QTest::newRow("name holding .edf twice") << "/d/a.edf.b.edf" << "/d/a.edf.b-bp.csv.settings";
    QTest::newRow(".edf inside the name") << "/d/x.edfy" << "/d/x.edfy-bp.csv.settings";
    QTest::newRow("bdf record") << "/d/X.bdf" << "/d/X.bdf-bp.csv.settings";
    QTest::newRow("upper-case extension") << "/d/X.EDF" << "/d/X.EDF-bp.csv.settings";
    QTest::newRow("bare name") << "X.edf" << "X-bp.csv.settings";
}

void tst_PulseRangeFile::analysisFilePath()
{
    QFETCH(QString, record);
    QFETCH(QString, analysisFile);
    QCOMPARE(PulseRangeFile::analysisFilePath(record), analysisFile);
    // The name must also differ from the record's own name with .settings added, so the two can't
    // be the same file.
    QVERIFY(analysisFile != record + ".settings");
}

QTEST_GUILESS_MAIN(tst_PulseRangeFile)
#include "tst_PulseRangeFile.moc"
