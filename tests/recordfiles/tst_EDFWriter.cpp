/*
 * Writes short EDF+ and BDF+ recordings with EDFWriter and checks them by reading them back
 * through EDFReader or by looking at the raw bytes. Sample data comes from a predictable function,
 * so a test can compute what a given channel and index must read back as, to within one step of
 * tolerance. Whole records go to disk while blocks arrive; the rest waits in the writer until
 * close pads it, so most checks of a finished file follow close(true). Marks without a position
 * are placed by a separate record clock, which runs on monotonic time and not on the number of
 * samples. The files live in one temporary folder, under a name that belongs to one test.
 */
#include <QtTest>

#include "CpuFeatures.h"
#include "EDFReader.h"
#include "EDFWriter.h"
#include "FakeClock.h"
#include "FileSizeLimit.h"
#include "GlobalConsole.h"
#include "TestSupport.h"

using Prefilters = QMap<QString, float>;

namespace {

// One EDF+ digital step of the default -2000..2000 uV range, and of BDF+.
constexpr double kEdfStep = 4000.0 / 65535.0;
// Used as a tolerance of about 2.0 uV, against about 0.061 uV for EDF+. Two neighbouring ramp
// values differ by 1, so the EDF+ checks notice a shift by a single sample, while the BDF+ checks
// notice it only where the ramp wraps.
constexpr double kBdfStep = 131071.0 / 65535.0;

// Channel-major block: sample k of channel c is value(c, first + k).
QList<float> block(int channels, int n, qint64 first, float (*value)(int, qint64))
{
    // Samples of one channel stay together, as the flat overload of writeData takes them: block(2,
    // 3, 10, ramp) holds ramp(0, 10..12) and then ramp(1, 10..12). With n = 0 the list is empty.
    QList<float> data;
    data.reserve(qsizetype(channels) * n);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < n; ++k)
            data.append(value(c, first + k));
    return data;
}

// A sawtooth with a period of 97 samples: channel 0 runs from -38 to 58, channel 1 from -28 to 68.
// The offset per channel exposes swapped channels, the period does not line up with the sampling
// rates used here, and the values stay far inside the 2000 uV range, so nothing is clipped.
float ramp(int channel, qint64 i)
{
    return float((channel + 1) * 10) + float(i % 97) - 48.0f;
}

// Exposes the prefilter text of the header.
class HeaderWriter : public EDFWriter
{
public:
    using EDFWriter::prefilterHeader;
};

} // namespace

// Tests share the folder but not file names, so they do not depend on the order they run in. Rows
// of one data-driven test may use the same name again; the earlier writer is closed by then and
// the file is written anew.
class tst_EDFWriter : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test calls this before each test function and each data row; a failure here skips the
    // test body, so no test writes to an invalid folder.
    void init() { QVERIFY(m_dir.isValid()); }

    // A slot whose name ends in _data is not a test: it fills the table for the slot of the same
    // name without the suffix, which then runs once per row. Renaming one of a pair means renaming
    // both.
    void recordingWithPauseAndAnnotations();
    void patientFieldsReachTheHeader();
    void patientFieldsAfterTheFirstRecordAreIgnored();
    void blocksOfAnyLength_data();
    void blocksOfAnyLength();
    void rangeDependsOnKind_data();
    void rangeDependsOnKind();
    void prefilterText_data();
    void prefilterText();
    void malformedBlocksAreRefused();
    void bufferShapeIsFixedOnceOpen();
    void annotationPositionsWithoutFile();
    void failedOpen();
    void failedWriteIsReportedAndKeepsEarlierRecords();
    void destroyedWriterLeavesAReadableFile();
    void headerTextIsAscii();
    void closedBeforeAnySample();
    void closeCompletesOnlyAPartialRecord_data();
    void closeCompletesOnlyAPartialRecord();
    void annotationsWithoutRoomAreReported();
    void recordClockLeavesOutPauses();
    void writtenBytesStayTheSame_data();
    void writtenBytesStayTheSame();

private:
    // Removed with its contents when the test object goes, so the recordings need no cleaning up.
    QTemporaryDir m_dir;
};

// Follows two measures of time that must agree: the samples written, which give the duration, and
// the record clock, which places marks added without a position.
void tst_EDFWriter::recordingWithPauseAndAnnotations()
{
    const QString file = path("session/rec.edf"); // the folder is created on open
    const int rate = 100;
    EDFWriter writer(file, QList<QString>{"Fp1", "ECG"}, rate,
                     QMap<QString, float>{{"HP", 0.5f}, {"LP", 35.0f}, {"BS", 50.0f}}, {});
    QVERIFY(writer.isFileOpen());

    // Ten seconds recorded before the pause: time as if it had passed.
    const qint64 now = NClock::monotonicMs();
    // Only the clock is moved back; the samples are written at once. Without this the mark "pause"
    // would land near 0 instead of near 10000.
    writer.takeStartTime(now - 10000);
    for (int s = 0; s < 10; ++s)
        QVERIFY(writer.writeData(block(2, rate, qint64(s) * rate, ramp)));
    // A position given by the caller is returned unchanged and does not consult the clock. The
    // optional third argument is the duration, here 250 ms.
    QCOMPARE(writer.addAnnotation("begin", 0), 0);
    QCOMPARE(writer.addAnnotation(QStringLiteral("Größe"), 3500, 250), 3500);
    const int beforePause = writer.addAnnotation("pause");
    writer.pauseRecord();

    // During the pause nothing reaches the writer; two more seconds follow.
    writer.continueRecord();
    // The clock keeps the ten seconds from before the pause, so a start two seconds back gives
    // about 10000 + 2000 = 12000 for the next mark and not 2000.
    writer.takeStartTime(NClock::monotonicMs() - 2000);
    for (int s = 10; s < 12; ++s)
        QVERIFY(writer.writeData(block(2, rate, qint64(s) * rate, ramp)));
    const int afterPause = writer.addAnnotation("after");
    const auto relative = writer.addAnnotationR("R");
    QVERIFY(relative.first);

    // The real clock runs here, so a second of slack covers the time the test itself takes. Exact
    // positions are checked with a stepped clock in recordClockLeavesOutPauses.
    QVERIFY(qAbs(beforePause - 10000) < 1000);
    QVERIFY(qAbs(afterPause - 12000) < 1000);
    QCOMPARE(writer.getDurationSeconds(), 12.0f);
    QVERIFY(writer.close(true));
    QVERIFY(!writer.isFileOpen());

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.channelAmount(), 2);
    QCOMPARE(reader.samplingRate(), float(rate));
    QCOMPARE(reader.getSeconds(), 12.0); // nothing was pending: no record of zeros
    QCOMPARE(reader.lengthSamples(), qint64(12 * rate));
    QCOMPARE(reader.getChannelNames(), (QList<QString>{"Fp1", "ECG"}));
    // The filters return through the header text, which keeps one decimal. The values 0.5, 35 and
    // 50 survive that; 0.05 would come back as 0.1.
    QCOMPARE(reader.getFilters(), (QMap<QString, float>{{"BS", 50}, {"HP", 0.5f}, {"LP", 35}}));
    QCOMPARE(reader.dimension(), QStringLiteral("uV"));

    for (int c = 0; c < 2; ++c) {
        // Asks for one second more than the file holds. The reader still returns the full length,
        // and the samples past the end must be near zero.
        const QList<float> samples = reader.getChannelDataFloat(uint(c), 0, 13 * rate);
        QCOMPARE(samples.size(), 13 * rate);
        for (int i = 0; i < 12 * rate; ++i)
            QVERIFY2(qAbs(samples.at(i) - ramp(c, i)) <= kEdfStep,
                     qPrintable(QString("channel %1 sample %2: %3").arg(c).arg(i).arg(samples.at(i))));
        for (int i = 12 * rate; i < 13 * rate; ++i)
            QVERIFY(qAbs(samples.at(i)) <= kEdfStep);
    }

    // The map is keyed by position in milliseconds, so two marks at one position would leave a
    // single entry. The size of 5 therefore also shows that "after" and "R" were kept apart.
    const QMap<qint64, QString> annotations = reader.getAnnotations();
    QCOMPARE(annotations.size(), 5);
    QCOMPARE(annotations.value(0), QStringLiteral("begin"));
    QCOMPARE(annotations.value(3500), QStringLiteral("Größe"));
    QCOMPARE(annotations.value(beforePause), QStringLiteral("pause"));
    QCOMPARE(annotations.value(afterPause), QStringLiteral("after"));
    // Added in the same millisecond as "after", it may have moved on by 1 ms.
    QVERIFY(qAbs(annotations.key(QStringLiteral("R")) - relative.second) <= 1);

    QList<edf_annotation_struct> list;
    reader.getAnnotationList(list);
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(0).duration, 0LL); // a duration field even when none was given
    // Durations read back in units of 100 ns: 250 ms * 10000 = 2500000.
    QCOMPARE(list.at(1).duration, 2500000LL);
    QCOMPARE(list.at(4).duration, 1000LL);
}

void tst_EDFWriter::patientFieldsReachTheHeader()
{
    const QString file = path("patient.edf");
    EDFWriter writer(file, QList<QString>{"C3"}, 10, {}, {});
    PatientInfo info;
    // The values differ from one another, so two fields swapped on the way to the header or back
    // cannot go unnoticed.
    info.patientName = "Anna Berg";
    info.patientCode = "P-17";
    info.patientAdditional = "left handed";
    info.equipment = "amp2";
    info.recordingAdditional = "rest";
    info.adminCode = "A1";
    info.gender = 0;
    info.birthYear = 1980;
    info.birthMonth = 3;
    info.birthDay = 5;
    info.startYear = 2021;
    info.startMonth = 11;
    info.startDay = 2;
    info.startHour = 9;
    info.startMinute = 8;
    info.startSecond = 7;
    info.startMillisecond = 600;
    writer.setPatientInfo(info);
    QCOMPARE(writer.getPatientName(), info.patientName);
    QVERIFY(writer.writeData(block(1, 10, 0, ramp)));
    QVERIFY(writer.close(true));

    EDFReader reader(file);
    QVERIFY(reader.open());
    const PatientInfo back = reader.patientInfo();
    QCOMPARE(back.patientName, info.patientName);
    QCOMPARE(back.patientCode, info.patientCode);
    QCOMPARE(back.patientAdditional, info.patientAdditional);
    QCOMPARE(back.equipment, info.equipment);
    QCOMPARE(back.recordingAdditional, info.recordingAdditional);
    QCOMPARE(back.adminCode, info.adminCode);
    QCOMPARE(back.gender, 0);
    QCOMPARE(back.birthDay, 5);
    QCOMPARE(back.birthMonth, 3);
    QCOMPARE(back.birthYear, 1980);
    QCOMPARE(back.startYear, 2021);
    QCOMPARE(back.startSecond, 7);
    // The 600 ms set above do not come back: the start read from the file is in whole seconds.
    QCOMPARE(back.startMillisecond, 0);
    QCOMPARE(reader.startDate(), QDateTime(QDate(2021, 11, 2), QTime(9, 8, 7)));
}

void tst_EDFWriter::patientFieldsAfterTheFirstRecordAreIgnored()
{
    const QString file = path("late.edf");
    EDFWriter writer(file, QList<QString>{"C3"}, 10, {}, {});
    PatientInfo info;
    info.patientName = "First";
    info.gender = 1;
    writer.setPatientInfo(info);
    // Ten samples at a rate of 10 complete a record, and with the first record the header text is
    // settled. The later setPatientInfo gives no error, it just has no effect on the file.
    QVERIFY(writer.writeData(block(1, 10, 0, ramp)));
    info.patientName = "Second";
    info.gender = 0;
    writer.setPatientInfo(info);
    QVERIFY(writer.close(true));

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.patientInfo().patientName, QStringLiteral("First"));
    QCOMPARE(reader.patientInfo().gender, 1);
}

void tst_EDFWriter::blocksOfAnyLength_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<int>>("blocks");
    // Complete records after each block; samples still pending do not count.
    QTest::addColumn<QList<int>>("secondsAfterEach");

    QTest::newRow("packets below a record") << 250 << QList<int>{100, 100, 100} << QList<int>{0, 0, 1};
    QTest::newRow("exactly one record") << 250 << QList<int>{250} << QList<int>{1};
    QTest::newRow("three records and a bit in one call") << 50 << QList<int>{170} << QList<int>{3};
    // At rate 50 the running totals are 30, 150, 151 and 200 samples, which makes 0, 3, 3 and 4
    // complete records. The second block has to fill up the pending 30 samples before it writes
    // whole records of its own.
    QTest::newRow("stall after a partial record") << 50 << QList<int>{30, 120, 1, 49}
                                                  << QList<int>{0, 3, 3, 4};
    QTest::newRow("empty block") << 50 << QList<int>{0, 50} << QList<int>{0, 1};
}

void tst_EDFWriter::blocksOfAnyLength()
{
    QFETCH(int, rate);
    QFETCH(QList<int>, blocks);
    QFETCH(QList<int>, secondsAfterEach);

    const QString file = path("blocks.edf");
    EDFWriter writer(file, QList<QString>{"A", "B", "C"}, rate, {}, {});
    QSignalSpy durations(&writer, &EDFWriter::recordDurationChanged);
    qint64 written = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        // The running total is passed as the first index, so the ramp continues across blocks and
        // a sample lost or doubled at a seam shows up as a shift.
        QVERIFY(writer.writeData(block(3, blocks.at(i), written, ramp)));
        written += blocks.at(i);
        QCOMPARE(writer.getDurationSeconds(), float(secondsAfterEach.at(i)));
    }
    // One signal per complete record, even when a single block completes several, with the
    // duration so far as its argument: a block of 170 samples at rate 50 gives 1, 2 and 3.
    QCOMPARE(durations.size(), secondsAfterEach.last());
    for (int i = 0; i < durations.size(); ++i)
        QCOMPARE(durations.at(i).at(0).toInt(), i + 1);
    QVERIFY(writer.close(true));

    EDFReader reader(file);
    QVERIFY(reader.open());
    // A partial last record is padded with zeros; nothing pending adds nothing.
    const qint64 records = (written + rate - 1) / rate;
    // The division above rounds up: 170 samples at rate 50 give (170 + 49) / 50 = 4 records, so
    // 200 samples are read and the last 30 must be near zero.
    QCOMPARE(reader.lengthSamples(), records * rate);
    for (int c = 0; c < 3; ++c) {
        const QList<double> samples = reader.getChannelData(uint(c), 0, records * rate);
        for (qint64 i = 0; i < records * rate; ++i) {
            const double expected = i < written ? ramp(c, i) : 0.0;
            QVERIFY2(qAbs(samples.at(i) - expected) <= kEdfStep,
                     qPrintable(QString("channel %1 sample %2").arg(c).arg(i)));
        }
    }
}

void tst_EDFWriter::rangeDependsOnKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("step");
    QTest::newRow("EDF+ clips at 2000 uV") << "clip.edf" << 2000.0 << kEdfStep;
    QTest::newRow("BDF+ keeps it") << "clip.bdf" << 3000.0 << kBdfStep;
    // The kind is chosen by the end of the file name, without regard to case.
    QTest::newRow("raw BDF+ in capitals") << "clip.RAW.BDF" << 3000.0 << kBdfStep;
}

void tst_EDFWriter::rangeDependsOnKind()
{
    QFETCH(QString, name);
    QFETCH(double, expected);
    QFETCH(double, step);
    const QString file = path(name);
    EDFWriter writer(file, QList<QString>{"ECG"}, 10, {}, {});
    // Ten samples at a rate of 10 are exactly one record, so no padding mixes zeros into the
    // values compared below.
    QVERIFY(writer.writeData(QList<float>(10, 3000.0f)));
    QVERIFY(writer.close(true));
    // The first header byte tells the kinds apart: 0xff for BDF, the character 0 for EDF.
    QCOMPARE(kavtest::fileContent(file).left(1), EDFWriter::isFilenameBDF(file) ? QByteArray("\xff")
                                                                             : QByteArray("0"));

    EDFReader reader(file);
    QVERIFY(reader.open());
    const QList<double> samples = reader.getChannelData(0, 0, 10);
    for (double s : samples)
        QVERIFY2(qAbs(s - expected) <= step, qPrintable(QString::number(s)));
}

void tst_EDFWriter::prefilterText_data()
{
    QTest::addColumn<Prefilters>("filters");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << Prefilters{} << QByteArray("0");
    // Values are rounded to one decimal, and 0.05f is stored slightly above 0.05, so it becomes
    // 0.1. Each entry ends in a space, the last one too.
    QTest::newRow("one decimal") << Prefilters{{"HP", 0.05f}} << QByteArray("HP:0.1Hz ");
    QTest::newRow("key order")
        << Prefilters{{"LP", 35}, {"HP", 0.5f}, {"BS", 50}}
        << QByteArray("BS:50.0Hz HP:0.5Hz LP:35.0Hz ");
}

void tst_EDFWriter::prefilterText()
{
    QFETCH(Prefilters, filters);
    // QTEST compares the result with the "text" column of the current row. The call goes through
    // HeaderWriter because it makes the function public.
    QTEST(HeaderWriter::prefilterHeader(filters), "text");
}

void tst_EDFWriter::malformedBlocksAreRefused()
{
    const QString file = path("shape.edf");
    EDFWriter writer(file, QList<QString>{"A", "B"}, 10, {}, {});
    // The expected message has to be announced before the call that prints it, and the test fails
    // if it never comes. The text must match in full, spaces before the commas included.
    QTest::ignoreMessage(QtDebugMsg, "EDFWriter: Wrong number of channels provided - 1 , should be 2");
    QVERIFY(!writer.writeData(QList<QList<float>>{QList<float>(20, 1.0f)}));
    QTest::ignoreMessage(QtDebugMsg,
                         "EDFWriter: non homogenous data on channel 1 , it has length 9 , should be 10");
    QVERIFY(!writer.writeData(QList<QList<float>>{QList<float>(10, 1.0f), QList<float>(9, 1.0f)}));
    // A well-formed block straight after the refused ones: a duration of 1 and a second channel of
    // plain 2.0 show that nothing of the refused data stayed in the buffer.
    QVERIFY(writer.writeData(QList<QList<float>>{QList<float>(10, 1.0f), QList<float>(10, 2.0f)}));
    QCOMPARE(writer.getDurationSeconds(), 1.0f);
    QVERIFY(writer.close(true));

    EDFReader reader(file);
    QVERIFY(reader.open());
    for (double s : reader.getChannelData(1, 0, 10))
        QVERIFY(qAbs(s - 2.0) <= kEdfStep);
}

// The header fixes rate and channels: a buffer resized behind it would have
// records read past its end.
void tst_EDFWriter::bufferShapeIsFixedOnceOpen()
{
    const QString file = path("shape-fixed.edf");
    EDFWriter writer(file, QList<QString>{"A", "B"}, 10, {}, {});
    QVERIFY(writer.isFileOpen());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFWriter: the record buffer cannot change"));
    QVERIFY(!writer.setInternalBuffSize(4, 1));
    // At rate 10, 25 samples complete two records and leave 5 pending, so the writer goes on using
    // the buffer after the refusal. Closing pads the 5 to a third record, hence 30 samples in the
    // file.
    QVERIFY(writer.writeData(block(2, 25, 0, ramp)));
    QCOMPARE(writer.getDurationSeconds(), 2.0f);
    QVERIFY(writer.close(true));

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.channelAmount(), 2);
    QCOMPARE(reader.lengthSamples(), qint64(30));
    for (int c = 0; c < 2; ++c) {
        const QList<double> samples = reader.getChannelData(uint(c), 0, 25);
        for (int i = 0; i < 25; ++i)
            QVERIFY2(qAbs(samples.at(i) - ramp(c, i)) <= kEdfStep,
                     qPrintable(QString("channel %1 sample %2").arg(c).arg(i)));
    }

    // Before a file is open the buffer may take any shape.
    EDFWriter unopened;
    QVERIFY(unopened.setInternalBuffSize(4, 1));
}

void tst_EDFWriter::annotationPositionsWithoutFile()
{
    EDFWriter writer;
    // With no start time there is no position to give: the flag is false and the position 0. Once
    // takeStartTime is called the clock works even though no file is open.
    QCOMPARE(writer.addAnnotationR("x"), std::make_pair(false, qint64(0)));
    writer.takeStartTime(NClock::monotonicMs() - 3500);
    QVERIFY(qAbs(writer.addAnnotation("x") - 3500) < 1000);
    writer.resetStartTime();
    QCOMPARE(writer.addAnnotationR("x").first, false);
    // Without an open file both writing and closing report false.
    QVERIFY(!writer.writeData(QList<float>(10, 1.0f)));
    QVERIFY(!writer.close(true));
}

void tst_EDFWriter::failedOpen()
{
    QVERIFY(kavtest::writeFileContent(path("plainfile"), "x"));
    const QString file = path("plainfile/rec.edf"); // a file stands where the folder should be
    EDFWriter writer;
    QSignalSpy started(&writer, &EDFWriter::recordStarted);
    // The path is set and the file opened by hand because the constructor that takes a path opens
    // it at once, before a spy could be connected.
    writer.setPath(file);
    QVERIFY(!writer.open());
    QVERIFY(!writer.isFileOpen());
    QCOMPARE(started.size(), 0);
    // An empty block is accepted while a file is open, as blocksOfAnyLength shows; here it is
    // refused because there is no file.
    QVERIFY(!writer.writeData(QList<float>()));
}

void tst_EDFWriter::failedWriteIsReportedAndKeepsEarlierRecords()
{
    const QString file = path("full.edf");
    const int rate = 1000;
    EDFWriter writer(file, QList<QString>{"A", "B"}, rate, {}, {});
    QVERIFY(writer.isFileOpen());
    QVERIFY(writer.writeData(block(2, rate, 0, ramp)));
    writer.addAnnotation("kept", 500);
    // The limit below is counted from here. EDF+ stores a sample in 2 bytes, so a record of 2 *
    // 1000 samples takes more than 4000 bytes, and 1500 more cut the second record short.
    const qint64 firstRecordEnd = QFileInfo(file).size();

    GlobalConsole::ClearText();
    // Both start at the opposite of what is expected at the end, so a step that did not run cannot
    // pass for a success.
    bool failed = false;
    bool closed = true;
    {
        // Room for the first record and a part of the next one only.
        kavtest::FileSizeLimit limit(rlim_t(firstRecordEnd + 1500));
        QVERIFY(limit.active());
        for (int s = 1; s < 5 && !failed; ++s)
            failed = !writer.writeData(block(2, rate, qint64(s) * rate, ramp));
        QVERIFY(!writer.writeData(block(2, rate, 0, ramp))); // later data is dropped
        // Closed while the limit still holds, so close too has to cope with a file that cannot
        // grow, and must report the failure.
        closed = writer.close(true);
    }
    QVERIFY(failed);
    QVERIFY(!closed);
    QVERIFY(writer.hasWriteFailed());
    QVERIFY(GlobalConsole::currentText().contains(file));
    // The record that did not fit is not counted: the duration matches what a reader finds in the
    // file.
    QCOMPARE(writer.getDurationSeconds(), 1.0f);

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.lengthSamples(), qint64(rate));
    const QList<float> samples = reader.getChannelDataFloat(1, 0, rate);
    for (int i = 0; i < rate; ++i)
        QVERIFY(qAbs(samples.at(i) - ramp(1, i)) <= kEdfStep);
    // The mark was added when the first record was already on disk, and no later record was
    // completed; it must still be readable.
    QCOMPARE(reader.getAnnotations().value(500), QStringLiteral("kept"));
}

void tst_EDFWriter::destroyedWriterLeavesAReadableFile()
{
    const QString file = path("dropped.edf");
    {
        EDFWriter writer(file, QList<QString>{"A"}, 10, {}, {});
        // Two records are complete and 5 samples pending when the scope ends without a close. The
        // file keeps 20 samples: destruction does not pad the rest, whereas close(true) would make
        // it 30.
        QVERIFY(writer.writeData(block(1, 25, 0, ramp)));
        writer.addAnnotation("note", 100);
    }
    EDFReader reader(file);
    QVERIFY(reader.open()); // the layer's slot for the path was released
    QCOMPARE(reader.lengthSamples(), qint64(20));
    QCOMPARE(reader.getAnnotations().value(100), QStringLiteral("note"));
}

// Header fields hold printable ASCII: letters are spelled without their
// marks and Russian letters in Latin, never folded byte by byte.
void tst_EDFWriter::headerTextIsAscii()
{
    const QString file = path("names.edf");
    EDFWriter writer(file, QList<QString>{QStringLiteral("Сердце"), QStringLiteral("Über")}, 10,
                     Prefilters{{QStringLiteral("HPé"), 0.5f}}, {});
    PatientInfo info;
    info.patientName = QStringLiteral("Jörg Müller");
    info.patientCode = QStringLiteral("Zoë 7");
    info.patientAdditional = QStringLiteral("Пётр Иванов");
    info.equipment = QStringLiteral("Gerät");
    info.adminCode = QStringLiteral("Étude");
    info.recordingAdditional = QStringLiteral("naïve");
    writer.setPatientInfo(info);
    QVERIFY(writer.writeData(block(2, 10, 0, ramp)));
    QVERIFY(writer.close(true));

    // The main header and each signal take 256 bytes: 1 + 2 channels + 2 annotation signals = 5
    // blocks. Samples follow after that and may hold any byte, so the check must stop there.
    const QByteArray header = kavtest::fileContent(file).left(256 * 5);
    for (const char c : header)
        QVERIFY2(c >= 32 && c <= 126, qPrintable(QString("byte %1").arg(int(uchar(c)))));
    // The patient field is 80 bytes from offset 8. Spaces separate its parts, so those inside the
    // code and the name become underscores, while the additional text at the end keeps its own. An
    // X stands for a part left unset, here the gender and the birth date.
    QVERIFY2(header.mid(8, 80).startsWith("Zoe_7 X X Jorg_Muller Petr Ivanov "), header.mid(8, 80).constData());
    // The recording field, the next 80 bytes, is built the same way, with an X for the technician,
    // who was not given.
    QVERIFY2(header.mid(88, 80).contains(" Etude X Gerat naive "), header.mid(88, 80).constData());
    // Labels start right after the main header, 16 bytes per signal and padded with spaces.
    QCOMPARE(header.mid(256, 32), QByteArray("Serdtse         Uber            "));

    EDFReader reader(file);
    QVERIFY(reader.open());
    // The underscore in the header turns back into a space on reading, but the marks on the
    // letters are gone for good.
    QCOMPARE(reader.patientInfo().patientName, QStringLiteral("Jorg Muller"));
    QCOMPARE(reader.getChannelNames(), (QList<QString>{"Serdtse", "Uber"}));
}

// No reader opens a file without records: a writer closed before its first
// sample still leaves one record, with the annotations it was given.
void tst_EDFWriter::closedBeforeAnySample()
{
    const QString file = path("empty.edf");
    EDFWriter writer(file, QList<QString>{"A", "B"}, 25, {}, {});
    writer.addAnnotation("started", 0);
    QVERIFY(writer.close(true));

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.lengthSamples(), qint64(25));
    for (const float sample : reader.getChannelDataFloat(1, 0, 25))
        QVERIFY(qAbs(sample) <= kEdfStep);
    QCOMPARE(reader.getAnnotations(), (QMap<qint64, QString>{{0, "started"}}));
}

// The recording on disk lasts as long as what was measured, rounded up to
// a whole record: a complete last record gets no second of zeros after it.
// Until close the header counts the complete records, so a writer that dies
// leaves them readable.
void tst_EDFWriter::closeCompletesOnlyAPartialRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("records");

    // Must equal the rate in closeCompletesOnlyAPartialRecord: the sample and record counts of the
    // rows are worked out from it.
    constexpr int rate = 40;
    for (const QString &name : {QStringLiteral("close.edf"), QStringLiteral("close.raw.bdf")}) {
        const QByteArray kind = name.endsWith(".bdf") ? "BDF+" : "EDF+";
        QTest::addRow("%s, no sample", kind.constData()) << name << 0 << 1;
        QTest::addRow("%s, part of a record", kind.constData()) << name << 15 << 1;
        QTest::addRow("%s, one sample short of a record", kind.constData()) << name << rate - 1 << 1;
        QTest::addRow("%s, one record", kind.constData()) << name << rate << 1;
        QTest::addRow("%s, three records", kind.constData()) << name << 3 * rate << 3;
        QTest::addRow("%s, three records and one sample", kind.constData()) << name << 3 * rate + 1 << 4;
        QTest::addRow("%s, three records and a part", kind.constData()) << name << 3 * rate + 25 << 4;
    }
}

void tst_EDFWriter::closeCompletesOnlyAPartialRecord()
{
    QFETCH(QString, name);
    QFETCH(int, samples);
    QFETCH(int, records);
    constexpr int rate = 40;
    const QString file = path(name);
    const double step = EDFWriter::isFilenameBDF(file) ? kBdfStep : kEdfStep;

    EDFWriter writer(file, QList<QString>{"A", "B"}, rate, {}, {});
    QVERIFY(writer.isFileOpen());
    // Split so that a block ends inside a record whenever there is one.
    const int first = samples / 2;
    // With 121 samples the blocks are 60 and 61: the first writes one record and leaves 20
    // samples, the second completes records two and three and leaves one. With no samples both
    // blocks are empty and still accepted.
    QVERIFY(writer.writeData(block(2, first, 0, ramp)));
    QVERIFY(writer.writeData(block(2, samples - first, first, ramp)));
    // Rounded down, unlike the records column: 145 samples are 3 complete records but 4 in the
    // closed file.
    const int complete = samples / rate;
    QCOMPARE(writer.getDurationSeconds(), float(complete));
    if (complete > 0)
        QCOMPARE(kavtest::fileContent(file).mid(236, 8),
                 QByteArray::number(complete).leftJustified(8, ' '));
    QVERIFY(writer.close(true));
    // The padded record does not count as recorded time, so for 145 samples the writer still says
    // 3 seconds while the file lasts 4.
    QCOMPARE(writer.getDurationSeconds(), float(complete));

    // The count of data records is an ASCII field of 8 bytes at offset 236, filled up with spaces
    // on the right. It is read from the raw file so that the check does not rely on EDFReader.
    QCOMPARE(kavtest::fileContent(file).mid(236, 8),
             QByteArray::number(records).leftJustified(8, ' '));
    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.getSeconds(), double(records));
    QCOMPARE(reader.lengthSamples(), qint64(records) * rate);
    for (int c = 0; c < 2; ++c) {
        const QList<double> read = reader.getChannelData(uint(c), 0, qint64(records) * rate);
        QCOMPARE(read.size(), qsizetype(records) * rate);
        for (int i = 0; i < read.size(); ++i) {
            const double expected = i < samples ? ramp(c, i) : 0.0;
            QVERIFY2(qAbs(read.at(i) - expected) <= step,
                     qPrintable(QString("channel %1 sample %2: %3").arg(c).arg(i).arg(read.at(i))));
        }
    }
}

// Annotations go with the records written after them, and those that no
// record has room for by the close are counted and reported.
void tst_EDFWriter::annotationsWithoutRoomAreReported()
{
    const QString file = path("crowded.edf");
    EDFWriter writer(file, QList<QString>{"A"}, 4, {}, {});
    // 17 bytes each ("+0.1NN000\x15" "0\x14nNN\x14\0"): 13 fit behind the time
    // keeping of a record's first 240-byte signal, 14 into its second.
    for (int i = 0; i < 70; ++i)
        writer.addAnnotation(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
    // Eight samples at rate 4 make two records. Each takes 13 + 14 = 27 annotations, so 54 of the
    // 70 are written and 16 are left over.
    QVERIFY(writer.writeData(block(1, 8, 0, ramp)));
    GlobalConsole::ClearText();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFWriter: 16 annotations of \".*crowded.edf\" "
                                                        "could not be written$"));
    // No samples are pending, so close adds no record that could take the rest. It returns false
    // because annotations were lost, although every sample is in the file.
    QVERIFY(!writer.close(true));
    QVERIFY(GlobalConsole::currentText().contains("could not be written"));

    EDFReader reader(file);
    QVERIFY(reader.open());
    // The positions 100 to 169 are all different, so the map drops none, and its 54 entries must
    // be n00 to n53 in that order.
    const QMap<qint64, QString> annotations = reader.getAnnotations();
    QCOMPARE(annotations.size(), 2 * 27);
    // The first ones came first and are all there.
    for (int i = 0; i < annotations.size(); ++i)
        QCOMPARE(annotations.value(100 + i), QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
}

void tst_EDFWriter::recordClockLeavesOutPauses()
{
    // The record clock reads the shared monotonic clock, so a stepped clock
    // gives exact positions: 10 s recorded, 12.345 s paused, 2 s more. The
    // system's date and time set forward and back, while recording and
    // while paused, moves no mark.
    FakeClock clock;
    // No file is needed: positions come from the clock alone.
    EDFWriter writer;
    writer.takeStartTime(clock.monotonicNow());
    clock.advance(6000);
    clock.stepWall(-3600 * 1000);
    clock.advance(4000);
    QCOMPARE(writer.addAnnotation("before pause"), 10000);
    writer.pauseRecord();
    clock.advance(4400);
    clock.stepWall(2 * 3600 * 1000);
    // Marked during the pause: where the pause began, not past the data.
    QCOMPARE(writer.addAnnotation("during the pause"), 10000);
    QCOMPARE(writer.addAnnotationR("during the pause").second, 10000);
    writer.pauseRecord(); // a second pause adds no time
    // Brings the whole pause to 12345 ms. Had the second pauseRecord moved the beginning of the
    // pause to where it was called, the next mark would read 14400 instead of 10000.
    clock.advance(12345 - 4400);
    writer.continueRecord();
    QCOMPARE(writer.addAnnotation("right after"), 10000);
    clock.advance(2000);
    QCOMPARE(writer.addAnnotation("later"), 12000);
}

// A recording of varied samples (in range, beyond it, between digital steps),
// a remainder and annotations, in blocks that do not line up with records,
// through both instruction sets: the whole file keeps the bytes that earlier
// builds wrote, so speed work on the writer cannot change a recording. (The
// bytes last changed when the last record's padding got its annotation.)
void tst_EDFWriter::writtenBytesStayTheSame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("optionalInstructions");
    QTest::addColumn<QByteArray>("sha256");
    // Rows with and without the optional instructions share one hash, so both ways of converting
    // samples must agree to the last byte.
    const QByteArray edf = "a97266419e92b94df5200630150983ad347d4f4deebd46101993ebf2a664b5b7";
    const QByteArray bdf = "64963f898f2aa1e34abed98c2ac296b485a447d1b0671129f309589c5764c0ef";
    QTest::newRow("EDF+") << "day.edf" << false << edf;
    QTest::newRow("EDF+, optional instructions") << "day.edf" << true << edf;
    QTest::newRow("BDF+") << "day.raw.bdf" << false << bdf;
    QTest::newRow("BDF+, optional instructions") << "day.raw.bdf" << true << bdf;
}

void tst_EDFWriter::writtenBytesStayTheSame()
{
    QFETCH(QString, name);
    QFETCH(bool, optionalInstructions);
    QFETCH(QByteArray, sha256);
    CpuFeatures::allowOptional(optionalInstructions);
    // A failed QVERIFY or QCOMPARE returns from the function at once; the guard makes sure the
    // setting does not stay switched off for whatever runs next.
    const auto restore = qScopeGuard([] { CpuFeatures::allowOptional(true); });
    const QString file = path(name);
    {
        EDFWriter writer(file, QList<QString>{"Fp1", "Fp2", "ECG"}, 250, {{"HP", 0.5f}}, {});
        PatientInfo info;
        info.patientName = "Anna Berg";
        // A fixed start keeps the header, and so the hash, the same from one run to the next.
        info.startYear = 2021;
        info.startMonth = 11;
        info.startDay = 2;
        info.startHour = 9;
        info.startMinute = 8;
        info.startSecond = 7;
        writer.setPatientInfo(info);
        // The wave peaks at 2400, beyond the 2000 uV of EDF+, so clipping is covered, and the
        // small terms put values between digital steps, where rounding matters.
        auto sample = [](int channel, qint64 i) {
            const double wave = 2400.0 * std::sin(double(i) * 0.013 * (channel + 1));
            return float(wave + 0.37 * double(i % 11) - 1e-3 * double(channel));
        };
        qint64 first = 0;
        for (int call = 0; call < 13; ++call) {
            // Blocks grow from 97 to 253 samples, 2275 in all. At rate 250 that is 9 complete
            // records and 25 samples for close to pad.
            const int n = 97 + 13 * call;
            QList<float> data;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < n; ++k)
                    data.append(sample(c, first + k));
            QVERIFY(writer.writeData(data));
            first += n;
            // Calls 0, 4, 8 and 12 add marks at 0, 2800, 5600 and 8400 ms, with durations of 0,
            // 40, 80 and 120 ms.
            if (call % 4 == 0)
                writer.addAnnotation(QStringLiteral("mark %1").arg(call), call * 700, call * 10);
        }
        QVERIFY(writer.close(true));
    }
    const QByteArray bytes = kavtest::fileContent(file);
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), sha256);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_EDFWriter)
#include "tst_EDFWriter.moc"
