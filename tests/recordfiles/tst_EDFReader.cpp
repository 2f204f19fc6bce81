/*
 * Exercises EDFReader from opening to closing: refused and cut files, reads past the ends, sample
 * values, polarity, annotations and header texts. A test usually makes its file with EDFWriter, or
 * with the lower edf_ calls where it needs control of the layout, closes it, in some cases
 * overwrites header or sample bytes in place, and then opens it with a reader. The slots ending in
 * _data supply the rows for the slot of the same name. Generated files share one temporary
 * directory, while two tests read recordings from the shared test data. The order matters: a
 * writer is closed before its file is patched or read, and an expected debug message is announced
 * before the call that prints it.
 */
#include <QtTest>

#include "EDFReader.h"
#include "EDFWriter.h"
#include "TestSupport.h"
#include "TextHelper.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <bit>

using Prefilters = QMap<QString, float>;

namespace {

// One digital step of the writer's default -2000..2000 uV range.
constexpr double kStep = 4000.0 / 65535.0;

// Offsets of fixed header fields.
constexpr qint64 kPatientAt = 8;
// The header fields lie back to back: the 80 bytes of patient text from 8 end where this field
// begins, and its own 80 bytes end at 168.
constexpr qint64 kRecordingAt = 88;
constexpr qint64 kReservedAt = 192;
constexpr qint64 kRecordDurationAt = 244;

// Pads with spaces to the exact width and, through the last argument, cuts longer text. A patched
// field therefore can't spill into the next one: "2000" at width 8 becomes "2000" and four spaces.
QByteArray field(const QByteArray &text, int width)
{
    return text.leftJustified(width, ' ', true);
}

// Allows one digital step, about 0.061 uV, because a value written through the 16-bit range comes
// back rounded to a stored code. Lists of different length don't match, so a read that returns too
// few or too many samples fails too.
template <typename T>
bool near(const QList<T> &actual, const QList<double> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (qAbs(double(actual.at(i)) - expected.at(i)) > kStep)
            return false;
    }
    return true;
}

// Overwrites bytes in place and leaves the file length alone. ReadWrite matters here: opening with
// WriteOnly alone would truncate the file. The file object closes on return, so the bytes are on
// disk before a reader opens the path.
bool patch(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

// A closed one-channel EDF+ file of `records` seconds whose samples are i % 50.
bool writeRecord(const QString &path, int rate, int records,
                 const QList<std::pair<int, QString>> &annotations = {})
{
    // The writer gets one label and the rate; a record lasts one second, so `rate` is also the
    // number of samples per record. Tests that need a certain record size pass it as the rate.
    EDFWriter writer(path, QList<QString>{"EEG Fpz-Cz"}, rate, {}, {});
    QList<float> data;
    for (int i = 0; i < rate * records; ++i)
        data.append(float(i % 50));
    // The pairs hold position first and text second, while addAnnotation takes the text first.
    // Positions are in milliseconds, the unit in which getAnnotations returns its keys.
    for (const auto &a : annotations)
        writer.addAnnotation(a.second, a.first);
    return writer.writeData(data) && writer.close(false);
}

// Turns a file written by our writer into plain EDF (no "EDF+C" mark), whose
// patient and recording fields are free text.
bool makePlain(const QString &path, const QByteArray &patient, const QByteArray &recording)
{
    // Blanking the 44 reserved bytes removes the EDF+ mark. The patches are chained with &&, so
    // the first one that fails ends the chain and the caller's QVERIFY reports it.
    return patch(path, kReservedAt, field("", 44)) && patch(path, kPatientAt, field(patient, 80))
           && patch(path, kRecordingAt, field(recording, 80));
}

} // namespace

// QtTest runs the private slots in the order they are declared and repeats a slot for each row of
// its _data partner. A new test therefore needs a declaration here as well as a body.
class tst_EDFReader : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Runs before each test function and each data row. When the directory couldn't be created,
    // the check fails here and the test body is not entered.
    void init() { QVERIFY(m_dir.isValid()); }

    void referenceRecording();
    void foreignFile();
    void openFailures();
    void refusalNamesTheField();
    void cutFileOpensWithCompleteRecords();
    void annotationsOnlyFile();
    void closedReaderReportsClosed();
    void readsOutsideTheSignal();
    void bufferReads();
    void samplesExactlyAsStored_data();
    void samplesExactlyAsStored();
    void polarityOfTheFile_data();
    void polarityOfTheFile();
    void annotationKeysStayApart();
    void samplingRateOfShortRecords_data();
    void samplingRateOfShortRecords();
    void rawPatientFieldCodePage_data();
    void rawPatientFieldCodePage();
    void birthDate_data();
    void birthDate();
    void prefilters_data();
    void prefilters();
    void infoTexts();

private:
    // One directory serves the whole run and is removed with the test object. Files of earlier
    // rows and tests stay in it, and some names are used again, such as notes.edf, so a test must
    // write its file before it reads it.
    QTemporaryDir m_dir;
};

void tst_EDFReader::referenceRecording()
{
    const QString file = kavtest::sharedDataPath("ecg/mitdb-100.edf");
    QFile raw(kavtest::sharedDataPath("ecg/mitdb-100.i16"));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Takes the first 2000 samples of two bytes each; the comparison further down uses samples
    // 1000 to 1999 of them.
    const QByteArray bytes = raw.read(2 * 2000);

    EDFReader reader(file);
    QVERIFY(reader.open());
    QVERIFY(reader.open()); // a second call keeps the open file
    QCOMPARE(reader.channelAmount(), 1);
    QCOMPARE(reader.samplingRate(), 360.0f);
    // The figures agree with each other: 649800 samples at 360 Hz are 1805 seconds.
    QCOMPARE(reader.lengthSamples(), qint64(649800));
    QCOMPARE(reader.getSeconds(), 1805.0);
    QCOMPARE(reader.dimension(), QStringLiteral("uV"));
    QCOMPARE(reader.getFileMontage()->size(), 1);
    QCOMPARE(reader.getFileMontage()->getCurrentSampleFreq(), 360.0f);
    // getChannelName keeps the label at the full 16 characters of its header field, padding
    // included, while getChannelNames returns it trimmed.
    QCOMPARE(reader.getChannelName(0).size(), 16);
    QCOMPARE(reader.getChannelName(0).trimmed(), reader.getChannelNames().at(0));

    // Another writer's file in the usual polarity: read as it is stored.
    QVERIFY(!reader.storesNegated());
    const QList<double> samples = reader.getChannelData(0, 1000, 1000);
    // Reads the raw bytes as 16-bit integers in the byte order of the machine. A difference up to
    // 1.0 is accepted, since the reader returns scaled physical values and not the integers
    // themselves.
    const auto *values = reinterpret_cast<const qint16 *>(bytes.constData());
    for (int i = 0; i < 1000; ++i)
        QVERIFY2(qAbs(samples.at(i) - values[1000 + i]) <= 1.0,
                 qPrintable(QString("%1: %2 vs %3").arg(i).arg(samples.at(i)).arg(values[1000 + i])));
    QVERIFY(reader.close());
}

void tst_EDFReader::foreignFile()
{
    EDFReader reader(kavtest::sharedDataPath("edf/test_generator_2.edf"));
    QVERIFY(reader.open());
    QCOMPARE(reader.channelAmount(), 11);
    QCOMPARE(reader.samplingRate(), 200.0f);
    QCOMPARE(reader.getSeconds(), 600.0);
    QCOMPARE(reader.getChannelNames().size(), 11);
    QCOMPARE(reader.getChannelDataFloat(3, 0, 200).size(), 200);
    // 600 seconds at 200 Hz give 120000 samples. Index 10 is the last of the 11 channels, and an
    // index past it yields length 0 and no error.
    QCOMPARE(reader.lengthSamples(10), qint64(120000));
    QCOMPARE(reader.lengthSamples(11), qint64(0)); // the annotation signal is none of them
    // In its writer's polarity: the ramp rises.
    QVERIFY(!reader.storesNegated());
    QCOMPARE(reader.getChannelNames().at(1), QStringLiteral("ramp"));
    const QList<double> ramp = reader.getChannelData(1, 0, 20);
    // A rising ramp shows the polarity directly: had the reader negated the file, sample 19 would
    // lie below sample 1.
    QVERIFY2(ramp.at(19) > ramp.at(1), qPrintable(QString("%1 .. %2").arg(ramp.at(1)).arg(ramp.at(19))));

    const EDFInfo info = EDFReader::fileInfo(reader.getPath() + ".missing");
    QVERIFY(!info.exists);
}

void tst_EDFReader::openFailures()
{
    EDFReader missing(path("none.edf"));
    QVERIFY(!missing.open()); // no debug line for a missing file
    QVERIFY(!missing.isFileOpened());
    QCOMPARE(missing.errorText(), QStringLiteral("no such file"));

    // 600 bytes are more than the 256 of a main header, so the refusal here comes from the content
    // and not from a file too short to hold one.
    QVERIFY(kavtest::writeFileContent(path("text.edf"), QByteArray(600, 'x')));
    EDFReader garbage(path("text.edf"));
    // ignoreMessage has to come before the call that logs. It also makes the message a
    // requirement: the test fails if the message doesn't arrive.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("EDFReader: the file is not EDF\\(\\+\\) or BDF\\(\\+\\) compliant.*"));
    QVERIFY(!garbage.open());
    QVERIFY2(garbage.errorText().startsWith("the file is not EDF(+) or BDF(+) compliant"),
             qPrintable(garbage.errorText()));

    const QString file = path("twice.edf");
    QVERIFY(writeRecord(file, 10, 1));
    // Two readers on one path: the second is refused while the first holds the file. After the
    // first closes, the same second object opens it, and its old error text is cleared. A reader
    // that was closed behaves differently, see closedReaderReportsClosed.
    EDFReader first(file);
    EDFReader second(file);
    QVERIFY(first.open());
    QTest::ignoreMessage(QtDebugMsg, "EDFReader: file has already been opened");
    QVERIFY(!second.open());
    QCOMPARE(second.errorText(), QStringLiteral("file has already been opened"));
    QVERIFY(first.close());
    QVERIFY(second.open()); // a failed open is tried again
    QVERIFY(second.errorText().isEmpty());
}

void tst_EDFReader::refusalNamesTheField()
{
    const QString file = path("limits.edf");
    QVERIFY(writeRecord(file, 10, 1));
    // Signal 1's physical minimum (the signal header holds three signals,
    // the two annotation signals included) set to its maximum.
    QVERIFY(patch(file, 256 + 3 * (16 + 80 + 8), field("2000", 8)));
    EDFReader reader(file);
    QTest::ignoreMessage(QtDebugMsg, "EDFReader: the file is not EDF(+) or BDF(+) compliant: signal 1 "
                                     "(\"EEG Fpz-Cz\"): physical maximum equals physical minimum (\"2000\")");
    QVERIFY(!reader.open());
    QCOMPARE(reader.errorText(), QStringLiteral("the file is not EDF(+) or BDF(+) compliant: signal 1 "
                                                "(\"EEG Fpz-Cz\"): physical maximum equals physical minimum (\"2000\")"));
}

// A recording whose writer died in the middle of a record: the complete
// records are read and the reader says the file was cut.
void tst_EDFReader::cutFileOpensWithCompleteRecords()
{
    const QString file = path("cut.edf");
    QVERIFY(writeRecord(file, 10, 3, {{1500, "kept"}}));
    QFile bytes(file);
    // Cutting 7 bytes leaves the third record incomplete. Two records of 10 samples remain, hence
    // the length of 20 and the 2.0 seconds below, with 18 and 19 as the last values.
    QVERIFY(bytes.resize(bytes.size() - 7));
    EDFReader reader(file);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFReader: \".*cut.edf\" was cut short .* 2 complete "
                                                        "data records are read$"));
    QVERIFY(reader.open());
    QVERIFY(reader.isFileCut());
    QCOMPARE(reader.lengthSamples(), qint64(20));
    QCOMPARE(reader.getSeconds(), 2.0);
    QVERIFY(near(reader.getChannelDataFloat(0, 18, 2), {18, 19}));
    // The annotation at 1500 ms lies within the two seconds that remain and must survive the cut.
    QCOMPARE(reader.getAnnotations().value(1500), QStringLiteral("kept"));

    // The reader is built before its file exists; the path is not needed on disk until open().
    // This file is the counter-check that an uncut recording isn't reported as cut.
    EDFReader whole(path("whole.edf"));
    QVERIFY(writeRecord(whole.getPath(), 10, 1));
    QVERIFY(whole.open());
    QVERIFY(!whole.isFileCut());
}

void tst_EDFReader::annotationsOnlyFile()
{
    const QString file = path("notes.edf");
    // Goes below EDFWriter to the edf_ calls to create a file with zero signals. Such a file must
    // still open, with no channels but with its annotations.
    const int handle = edf_open_for_writing(QFile::encodeName(file).constData(), EDF_KIND_EDFPLUS, 0);
    QVERIFY(handle >= 0);
    // This layer counts in units of 100 microseconds, ten times finer than the reader's
    // milliseconds: 25000 here comes back as key 2500.
    QCOMPARE(edf_queue_annotation(handle, 25000, 0, "lights off"), 0);
    QCOMPARE(edf_close_handle(handle), 0);

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.channelAmount(), 0);
    QCOMPARE(reader.getAnnotations(), (QMap<qint64, QString>{{2500, "lights off"}}));
}

void tst_EDFReader::closedReaderReportsClosed()
{
    const QString file = path("closed.edf");
    QVERIFY(writeRecord(file, 10, 2, {{500, "a"}}));
    EDFReader reader(file);
    QVERIFY(reader.open());
    QVERIFY(near(reader.getChannelDataFloat(0, 0, 3), {0, 1, 2}));
    // The same list is passed again after the close, still holding one entry. It must come back
    // empty, so getAnnotationList has to clear the caller's list and not merely add nothing to it.
    QList<edf_annotation_struct> annotations;
    reader.getAnnotationList(annotations);
    QCOMPARE(annotations.size(), 1);
    QVERIFY(reader.close());

    QVERIFY(!reader.isFileOpened());
    QVERIFY(reader.isClosed());
    QVERIFY(reader.getFileMontage()->empty());
    // A spent reader holds nothing of the file.
    reader.getAnnotationList(annotations);
    QVERIFY(annotations.isEmpty());
    QVERIFY(reader.getAnnotations().isEmpty());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("EDFReader: read on a file that is closed.*"));
    // On a closed reader the result is an empty list, whereas an open one fills samples outside
    // the signal with zeros. A caller can tell the two apart by the size.
    QVERIFY(reader.getChannelDataFloat(0, 0, 3).isEmpty());
    // The sevens show whether a refused read touches the caller's buffer: it must return -2 and
    // leave the contents as they were.
    double buffer[3] = {7, 7, 7};
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("EDFReader: read on a file that is closed.*"));
    QCOMPARE(reader.getChannelBuffData(0, 0, 3, buffer), -2);
    QCOMPARE(buffer[0], 7.0);
    QVERIFY(!reader.open()); // spent: a fresh reader opens the file anew
    QVERIFY(!reader.close());

    EDFReader fresh(file);
    QVERIFY(fresh.open());
}

// The file holds samples 0 to 19. The list reads keep the requested length and put 0 where there
// is no sample: 4 from position 18 give 18, 19, 0, 0. A channel that doesn't exist is all zeros
// here, while the buffer read in bufferReads answers it with -2.
void tst_EDFReader::readsOutsideTheSignal()
{
    const QString file = path("edges.edf");
    QVERIFY(writeRecord(file, 10, 2));
    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.getChannelData(1, 0, 10), QList<double>(10, 0.0)); // one past the last channel
    QVERIFY(near(reader.getChannelData(0, 18, 4), {18, 19, 0, 0}));
    QCOMPARE(reader.getChannelData(0, 40, 2), (QList<double>{0, 0}));
    QVERIFY(reader.getChannelData(0, 0, 0).isEmpty());
}

void tst_EDFReader::bufferReads()
{
    const QString file = path("buffers.edf");
    EDFWriter writer(file, QList<QString>{"A", "B"}, 4, {}, {});
    QVERIFY(writer.writeData(QList<QList<float>>{{1, 2, 3, 4}, {10, 20, 30, 40}}));
    QVERIFY(writer.close(false));

    EDFReader reader(file);
    QVERIFY(reader.open());
    double out[6] = {9, 9, 9, 9, 9, 9};
    // Arguments are start, samples per channel, buffer. Channels follow one another without
    // interleaving, so the buffer needs channels * count places, here 2 * 3 = 6: first 2, 3, 4 of
    // A, then 20, 30, 40 of B.
    QCOMPARE(reader.getBuffData(1, 3, out), 0);
    QVERIFY(near(QList<double>(out, out + 6), {2, 3, 4, 20, 30, 40}));
    // Arguments are channel, start, count, buffer. B has four samples, so two from position 3 give
    // 40 and a padding 0, and the call still returns 0 for success.
    QCOMPARE(reader.getChannelBuffData(1, 3, 2, out), 0);
    QVERIFY(near(QList<double>(out, out + 2), {40, 0}));
    QCOMPARE(reader.getChannelBuffData(2, 0, 2, out), -2);
}

void tst_EDFReader::samplesExactlyAsStored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("physicalMin");
    QTest::addColumn<double>("physicalMax");
    QTest::addColumn<int>("digitalMin");
    QTest::addColumn<int>("digitalMax");
    // Two annotation signals: the program's own files, read negated; one:
    // another writer's, read as stored.
    QTest::addColumn<int>("annotationSignals");
    QTest::newRow("EDF+ of the writer") << EDF_KIND_EDFPLUS << -2000.0 << 2000.0 << -32768 << 32767 << 2;
    // The digital range -100..2000 is far narrower than 16 bits, so most patched codes lie outside
    // it and test the clipping. The full-width BDF+ rows are the opposite case, where no code
    // needs it.
    QTest::newRow("EDF+ with codes beyond its range") << EDF_KIND_EDFPLUS << -0.5 << 12.25 << -100 << 2000 << 2;
    QTest::newRow("BDF+ of the writer") << EDF_KIND_BDFPLUS << -65536.0 << 65535.0 << -32768 << 32767 << 2;
    QTest::newRow("BDF+ full width") << EDF_KIND_BDFPLUS << -3.3e5 << 3.3e5 << -8388608 << 8388607 << 2;
    QTest::newRow("EDF+ of another writer") << EDF_KIND_EDFPLUS << -0.5 << 12.25 << -100 << 2000 << 1;
    QTest::newRow("BDF+ of another writer") << EDF_KIND_BDFPLUS << -3.3e5 << 3.3e5 << -8388608 << 8388607 << 1;
}

// Each stored code reads back as exactly the (code + offset) x bit value of
// the header, negated in the program's files, the code first clipped to the digital range, and a
// float read as that double narrowed once: whole-channel reads must not
// drift from short ones by a single bit. The reads run longer than the
// reader's internal pieces and start inside a record.
void tst_EDFReader::samplesExactlyAsStored()
{
    QFETCH(int, kind);
    QFETCH(double, physicalMin);
    QFETCH(double, physicalMax);
    QFETCH(int, digitalMin);
    QFETCH(int, digitalMax);
    QFETCH(int, annotationSignals);
    constexpr int kPerRecord = 4096;
    constexpr int kRecords = 17;
    // 4096 * 17 = 69632 samples, more than the 65536 codes of 16 bits, so the EDF rows store every
    // possible code at least once.
    constexpr qint64 kTotal = qint64(kPerRecord) * kRecords;
    const bool bdf = kind == EDF_KIND_BDFPLUS;
    const int width = bdf ? 3 : 2;

    // Zeros through the layer, then every 16-bit code (BDF: codes across the
    // 24-bit span) patched into the records.
    const QString file = path(bdf ? "codes.bdf" : "codes.edf");
    // The file is made with the edf_ calls so that the row can set the ranges and the number of
    // annotation signals itself. The zeros written merely give the records their size; the sample
    // bytes are replaced below.
    const int handle = edf_open_for_writing(QFile::encodeName(file).constData(), kind, 1);
    QVERIFY(handle >= 0);
    QCOMPARE(edf_set_signal_label(handle, 0, "codes"), 0);
    QCOMPARE(edf_set_signal_physical_min(handle, 0, physicalMin), 0);
    QCOMPARE(edf_set_signal_physical_max(handle, 0, physicalMax), 0);
    QCOMPARE(edf_set_signal_digital_min(handle, 0, digitalMin), 0);
    QCOMPARE(edf_set_signal_digital_max(handle, 0, digitalMax), 0);
    QCOMPARE(edf_set_signal_sample_rate(handle, 0, kPerRecord), 0);
    QCOMPARE(edf_set_annotation_signal_count(handle, annotationSignals), 0);
    const QList<double> zeros(kPerRecord, 0.0);
    for (int r = 0; r < kRecords; ++r)
        QCOMPARE(edf_write_signal_record(handle, zeros.constData()), 0);
    QCOMPARE(edf_close_handle(handle), 0);

    // For EDF the counter wraps through 16 bits: 32767 stays, 32768 becomes -32768, 65536 is 0
    // again. For BDF steps of 241 cross the 24-bit span: k = 69615 lands exactly on 8388607, and
    // std::min holds the 16 samples after it at that value.
    auto code = [bdf](qint64 k) {
        return bdf ? int(std::min<qint64>(-8388608 + k * 241, 8388607)) : int(qint16(quint16(k)));
    };
    QFile out(file);
    QVERIFY(out.open(QIODevice::ReadWrite));
    QByteArray bytes = out.readAll();
    // 256 bytes for the main header and 256 for each signal, the sample signal included: 1024 with
    // two annotation signals. A record is the samples plus 120 bytes per annotation signal, for
    // EDF 4096 * 2 + 240 = 8432. The size check proves this layout before any byte is placed by
    // it.
    const qint64 header = 256 * (2 + annotationSignals);
    const qint64 recordBytes = qint64(kPerRecord) * width + 120 * annotationSignals;
    QCOMPARE(qint64(bytes.size()), header + kRecords * recordBytes);
    for (qint64 k = 0; k < kTotal; ++k) {
        // Whole records are skipped first, then samples within the record, so the annotation bytes
        // at the end of each record stay untouched. Codes are stored low byte first; the cast to
        // quint32 gives negative codes their two's complement bytes.
        char *at = bytes.data() + header + (k / kPerRecord) * recordBytes + (k % kPerRecord) * width;
        const quint32 c = quint32(code(k));
        for (int b = 0; b < width; ++b)
            at[b] = char((c >> (8 * b)) & 0xFF);
    }
    QVERIFY(out.seek(0) && out.write(bytes) == bytes.size());
    // The file must be closed before the reader opens it, otherwise part of the new bytes could
    // still sit in the write buffer.
    out.close();

    // With -0.5..12.25 on -100..2000 the bit value is 12.75 / 2100, about 0.00607, and the offset
    // about 17.647. Code -100 then gives -0.5; code 5000 is clipped to 2000 and gives 12.25, or
    // -12.25 in a negated file.
    const double bitValue = (physicalMax - physicalMin) / double(digitalMax - digitalMin);
    const double offset = physicalMax / bitValue - digitalMax;
    const double sign = annotationSignals == 2 ? -1.0 : 1.0;
    // The order of operations is part of the check: clip, add the offset, multiply, negate last. A
    // formula that is equal on paper can round differently and fail the bit comparison. Past the
    // end the value is plain +0.0, without the sign applied.
    auto expected = [&](qint64 k) {
        return k < kTotal ? sign * ((std::clamp(code(k), digitalMin, digitalMax) + offset) * bitValue) : 0.0;
    };

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.storesNegated(), annotationSignals == 2);
    const QList<float> floats = reader.getChannelDataFloat(0, 0, kTotal);
    // Starts at 4093, three samples before the end of the first record, so the read crosses a
    // record boundary almost at once.
    const qint64 start = kPerRecord - 3;
    const QList<double> doubles = reader.getChannelData(0, start, kTotal - start + 5); // 5 past the end
    // Filled with 42 so that a place the reader leaves unwritten shows up in the comparison.
    // Reading from sample 1 for kTotal - 1 samples ends exactly on the last one.
    QList<double> buffer(kTotal - 1, 42.0);
    QCOMPARE(reader.getChannelBuffData(0, 1, buffer.size(), buffer.data()), 0);
    for (qint64 k = 0; k < kTotal; ++k) {
        // Compares bit patterns because == would accept -0.0 for 0.0. QFAIL sits behind the test
        // so that message text is built for a mismatch alone.
        if (std::bit_cast<quint32>(floats.at(k)) != std::bit_cast<quint32>(float(expected(k))))
            QFAIL(qPrintable(QString("float %1: %2, not %3").arg(k).arg(floats.at(k)).arg(expected(k), 0, 'g', 17)));
    }
    for (qint64 i = 0; i < doubles.size(); ++i) {
        if (std::bit_cast<quint64>(doubles.at(i)) != std::bit_cast<quint64>(expected(start + i)))
            QFAIL(qPrintable(QString("double %1: %2").arg(start + i).arg(doubles.at(i), 0, 'g', 17)));
    }
    for (qint64 i = 0; i < buffer.size(); ++i) {
        if (std::bit_cast<quint64>(buffer.at(i)) != std::bit_cast<quint64>(expected(1 + i)))
            QFAIL(qPrintable(QString("buffer %1: %2").arg(1 + i).arg(buffer.at(i), 0, 'g', 17)));
    }
}

// The rows change one trait at a time. With technician and transducer empty and two annotation
// signals the file is read negated; naming either, or having one annotation signal, makes it read
// as stored. A log beside the file with a device line turns a rewritten header back to negated,
// other log content doesn't.
void tst_EDFReader::polarityOfTheFile_data()
{
    QTest::addColumn<QString>("technician");
    QTest::addColumn<QString>("transducer");
    QTest::addColumn<int>("annotationSignals");
    QTest::addColumn<bool>("writtenNegated");
    QTest::addColumn<QByteArray>("log"); // beside the record; "fifo" for a FIFO
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("readNegated");
    QTest::newRow("the program's record") << "" << "" << 2 << true << QByteArray() << false << true;
    QTest::newRow("the program's record, moved and renamed") << "" << "" << 2 << true << QByteArray() << true << true;
    QTest::newRow("a technician named") << "Dr A" << "" << 2 << false << QByteArray() << false << false;
    QTest::newRow("a transducer named") << "" << "AgAgCl electrode" << 2 << false << QByteArray() << false << false;
    QTest::newRow("one annotation signal") << "" << "" << 1 << false << QByteArray() << false << false;
    QTest::newRow("header rewritten, the record log beside it")
        << "Dr A" << "" << 1 << true << QByteArray("1765800000000\tDevice\tGeneratorDevice\r\n") << false << true;
    QTest::newRow("header rewritten, a log of something else")
        << "Dr A" << "" << 1 << true << QByteArray("started\n") << false << false;
    QTest::newRow("header rewritten, a FIFO named like the log") << "Dr A" << "" << 1 << true
                                                                  << QByteArray("fifo") << false << false;
}

// The program's records read back what was recorded, whatever they are called
// and wherever they lie; every other writer's file reads as it is stored.
void tst_EDFReader::polarityOfTheFile()
{
    QFETCH(QString, technician);
    QFETCH(QString, transducer);
    QFETCH(int, annotationSignals);
    QFETCH(bool, writtenNegated);
    QFETCH(QByteArray, log);
    QFETCH(bool, moved);
    QFETCH(bool, readNegated);

    // A folder of each case's own: a record log stays where it was written.
    static int cases = 0;
    // m_dir outlives the rows, so without a numbered folder a rec.log from one row would lie
    // beside the recording of the next and change its polarity.
    const QString folder = path(QStringLiteral("polarity-%1").arg(++cases));
    QVERIFY(QDir().mkpath(folder));
    QString file = folder + QStringLiteral("/rec.edf");
    const QString logPath = folder + QStringLiteral("/rec.log");
    ChannelDim dim(QStringLiteral("ECG"));
    dim.transducer = transducer;
    QList<float> written;
    // The values run from -300 to 690, not symmetric around zero, so a wrong sign can't pass by
    // chance.
    for (int i = 0; i < 500; ++i)
        written.append(float(i % 100) * 10.0f - 300.0f);
    {
        EDFWriter writer(file, QList<ChannelDim>{dim}, 250);
        // Rows with default traits skip keepHeaderOf and so test the writer as it works on its
        // own. The third argument is the size of the annotation part of a record, 120 bytes per
        // signal.
        if (!technician.isEmpty() || !transducer.isEmpty() || annotationSignals != 2 || !writtenNegated)
            QVERIFY(writer.keepHeaderOf(technician, annotationSignals, 120 * annotationSignals, writtenNegated));
        QVERIFY(writer.writeData(written) && writer.close(false));
    }
    if (log == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0);
    else if (!log.isEmpty())
        QVERIFY(kavtest::writeFileContent(logPath, log));
    if (moved) {
        QVERIFY(QDir(folder).mkpath("elsewhere"));
        const QString target = folder + QStringLiteral("/elsewhere/other name.EDF");
        QVERIFY(QFile::rename(file, target));
        file = target;
    }

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.storesNegated(), readNegated);
    QCOMPARE(reader.technician(), technician);
    QCOMPARE(reader.channelDims().at(0).transducer, transducer);
    QCOMPARE(reader.annotationSignalCount(), annotationSignals);
    // Read back as recorded where the reader's reading matches the writer's.
    const double sign = readNegated == writtenNegated ? 1.0 : -1.0;
    QVERIFY(near(reader.getChannelDataFloat(0, 0, 500), [&] {
        QList<double> expected;
        for (float v : written)
            expected.append(sign * double(v));
        return expected;
    }()));
}

// The map has one text per key, so an annotation whose millisecond is taken moves on to the next
// free one. The three at 1000 become 1000, 1001 and 1002; "e" at 1001 finds 1001 and 1002 occupied
// and lands on 1003. No text is lost, but a key can be a little later than the stored time.
void tst_EDFReader::annotationKeysStayApart()
{
    const QString file = path("notes.edf");
    QVERIFY(writeRecord(file, 10, 3,
                        {{1000, "a"}, {1000, "b"}, {1000, "c"}, {2500, "d"}, {1001, "e"}}));
    EDFReader reader(file);
    QVERIFY(reader.open());
    const QMap<qint64, QString> map = reader.getAnnotations();
    QCOMPARE(map.keys(), (QList<qint64>{1000, 1001, 1002, 1003, 2500}));
    QCOMPARE(map.values(), (QList<QString>{"a", "b", "c", "e", "d"}));
}

void tst_EDFReader::samplingRateOfShortRecords_data()
{
    QTest::addColumn<int>("samplesPerRecord");
    QTest::addColumn<QByteArray>("duration");
    QTest::addColumn<double>("rate");
    QTest::newRow("half second") << 100 << QByteArray("0.5") << 200.0;
    QTest::newRow("one millisecond") << 1 << QByteArray("0.001") << 1000.0;
    QTest::newRow("two seconds") << 500 << QByteArray("2") << 250.0;
    QTest::newRow("0.3 s, no whole rate") << 100 << QByteArray("0.3") << 1000.0 / 3;
}

// The rate is samples per record divided by record duration: 100 / 0.5 = 200 and 500 / 2 = 250.
// With 0.3 seconds it is 333.33, which must not be rounded to a whole number.
void tst_EDFReader::samplingRateOfShortRecords()
{
    QFETCH(int, samplesPerRecord);
    QFETCH(QByteArray, duration);
    const QString file = path("short.edf");
    QVERIFY(writeRecord(file, samplesPerRecord, 2));
    // The file was written with one-second records as EDF+, where each record carries its own
    // start time. Without the EDF+ mark the duration can be changed without contradicting those
    // times.
    QVERIFY(makePlain(file, "X", "X"));
    QVERIFY(patch(file, kRecordDurationAt, field(duration, 8)));

    EDFReader reader(file);
    QVERIFY(reader.open());
    QTEST(reader.samplingRate(), "rate");
}

void tst_EDFReader::rawPatientFieldCodePage_data()
{
    QTest::addColumn<QByteArray>("recording");
    QTest::addColumn<QByteArray>("patient");
    const QString name = QStringLiteral("Иван");
    QTest::newRow("maker mark, Windows-1251")
        << QByteArray("Startdate X TAMSIFOLK amp") << QByteArray("\xc8\xe2\xe0\xed");
    QTest::newRow("no mark, UTF-8") << QByteArray("Startdate X other") << name.toUtf8();
}

// Both rows store the same name in different encodings and expect the same text back. The
// recording field has to come through unchanged, and gender is -1 because a plain patient field is
// taken whole as the name.
void tst_EDFReader::rawPatientFieldCodePage()
{
    QFETCH(QByteArray, recording);
    QFETCH(QByteArray, patient);
    const QString file = path("plain.edf");
    QVERIFY(writeRecord(file, 10, 1));
    QVERIFY(makePlain(file, patient, recording));

    EDFReader reader(file);
    QVERIFY(reader.open());
    QCOMPARE(reader.patientInfo().patientName, QStringLiteral("Иван"));
    QCOMPARE(reader.patientInfo().recordingAdditional, QString::fromLatin1(recording));
    QCOMPARE(reader.patientInfo().gender, -1);
}

void tst_EDFReader::birthDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("dayMonthYear");
    QTest::newRow("month name") << "05 mar 1980" << QList<int>{5, 3, 1980};
    QTest::newRow("month name capitals") << "5 MARCH 1980" << QList<int>{5, 3, 1980};
    QTest::newRow("dotted") << "5.3.1980" << QList<int>{5, 3, 1980};
    QTest::newRow("unknown month keeps month") << "05 xyz 1980" << QList<int>{5, -1, 1980};
    QTest::newRow("iso form unchanged") << "1980-03-05" << QList<int>{-1, -1, -1};
    QTest::newRow("two dotted parts unchanged") << "5.3" << QList<int>{-1, -1, -1};
    QTest::newRow("not numbers give 0") << "a.b.c" << QList<int>{0, 0, 0};
    QTest::newRow("empty") << "" << QList<int>{-1, -1, -1};
}

void tst_EDFReader::birthDate()
{
    QFETCH(QString, text);
    // The parser writes through these references. Starting at -1 separates a part it left alone
    // from one it read as 0: "5.3" leaves all three at -1, "a.b.c" sets them to 0.
    int day = -1;
    int month = -1;
    int year = -1;
    EDFReader::parseBirthDate(text, day, month, year);
    QTEST((QList<int>{day, month, year}), "dayMonthYear");
}

void tst_EDFReader::prefilters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Prefilters>("filters");
    // HP2 is filed under HP, so its 1.0 replaces the 0.5 read before it. Text without a colon,
    // such as "0", gives one entry with an empty key, and a value that is no number becomes 0.
    QTest::newRow("later key replaces")
        << "BS:50.0Hz HP:0.5Hz HP2:1.0Hz LP:35.0Hz  "
        << Prefilters{{"BS", 50}, {"HP", 1}, {"LP", 35}};
    QTest::newRow("none") << "0" << Prefilters{{"", 0}};
    QTest::newRow("not a number") << "HP:xHz" << Prefilters{{"HP", 0}};
}

void tst_EDFReader::prefilters()
{
    QFETCH(QString, text);
    QTEST(EDFReader::parsePrefilters(text), "filters");
}

void tst_EDFReader::infoTexts()
{
    const QString file = path("info.edf");
    EDFWriter writer(file, QList<QString>{"A", "B"}, 250, {}, {});
    PatientInfo patient;
    patient.patientName = "Kim";
    patient.startYear = 2022;
    patient.startMonth = 1;
    patient.startDay = 2;
    patient.startHour = 3;
    patient.startMinute = 4;
    patient.startSecond = 5;
    writer.setPatientInfo(patient);
    // One flat list for both channels: 2 channels * 250 Hz * 61 seconds = 30500 values. 61 seconds
    // also take the duration text past a full minute.
    QVERIFY(writer.writeData(QList<float>(2 * 250 * 61, 0.0f)));
    QVERIFY(writer.close(false));

    EDFReader reader(file);
    QVERIFY(reader.open());
    const QString duration = TextHelper::TimeToText(61, false);
    QCOMPARE(reader.infoShort(), duration + ", 2ch, 250.00Hz");
    const QList<QString> lines = reader.infoFull().split("\r\n");
    QCOMPARE(lines, (QList<QString>{"Channels:      2", "Duration:      " + duration,
                                    "Sampling rate: 250.00Hz", "Start time:    2022/01/02 03:04:05",
                                    "Subject:       Kim"}));

    // openFailures shows that a file held by one reader is refused to another, so this reader lets
    // go of it before fileInfo looks at the same path.
    QVERIFY(reader.close());
    const EDFInfo info = EDFReader::fileInfo(file);
    QVERIFY(info.exists);
    QCOMPARE(info.channels, 2);
    QCOMPARE(info.samplingRate, 250.0f);
    QCOMPARE(info.duration, 61.0);
    QCOMPARE(info.unit, QStringLiteral("uV"));
    QCOMPARE(info.start, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)));
}

QTEST_GUILESS_MAIN(tst_EDFReader)
#include "tst_EDFReader.moc"
