/*
 * Writes small EDF+ and BDF+ files, damages copies of them byte by byte, and checks what the
 * reading calls, the record count repair and EDFReader report about the result. Two files are
 * written once before the tests, and the tests that alter bytes work on a copy or on content read
 * into memory. Byte positions come from the fixed layout of the reference file: a header of 1024
 * bytes, then ten records of 400 bytes, each holding 200 and 80 bytes of samples followed by 120
 * bytes of annotations. An opened file stays open until its Opened object goes out of scope, and
 * opening the same path twice is refused, so the scopes and the order of closing matter.
 */
#include <QtTest>

#include "EDFReader.h"
#include "EdfFileLayer.h"
#include "EdfRecordRepair.h"
#include "GlobalConsole.h"
#include "EdfTestFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using edftest::plain;

namespace {

// Holds one attempt to open a file together with its outcome. The info struct matters after a
// failure too: file_type then carries the error code and error_text the reason, so the tests read
// both from here. Declared before the checks, it also closes the file when a failing check leaves
// the test early.
struct Opened
{
    std::unique_ptr<edf_file_info_struct> info = std::make_unique<edf_file_info_struct>();
    int result = 0;
    ~Opened()
    {
        // A refused open leaves no handle to close. A test that closes the handle itself has to
        // open again into the same object, as timeKeeping does, or this would close the handle a
        // second time.
        if (result == 0)
            edf_close_handle(info->handle);
    }
};

// Stores the plain return value, 0 or -1, in result; the cause of a failure is found in info. An
// object can be used again after a refused open, but after a successful one the old handle must be
// closed first, because info is overwritten.
void openFile(const QString &path, Opened *opened, int mode = EDF_ANNOTATIONS_ALL)
{
    // The encoded path is a temporary that lives until the end of this statement, so the pointer
    // is valid for the whole call.
    opened->result = edf_open_for_reading(QFile::encodeName(path).constData(), opened->info.get(), mode);
}

// Reads entries by rising index until the call stops returning 0, which happens at the first index
// past the last annotation. It does not use annotation_count, so the list shows what can really be
// read.
QList<QByteArray> annotationTexts(const Opened &opened)
{
    QList<QByteArray> texts;
    edf_annotation_struct a;
    for (long long i = 0; edf_read_annotation_entry(opened.info->handle, i, &a) == 0; ++i)
        texts << a.annotation;
    return texts;
}

// Sample k of every signal in the reference file.
double reference(int signal, long long k)
{
    // Gives values from -2000 to 1999: signal 1, sample 0 is 11 - 2000 = -1989. As 37 and 4000
    // share no factor, a signal repeats only after 4000 samples, and neighbouring samples lie 37
    // or more apart. A read that is off by even one sample therefore misses the tolerance of about
    // 0.06 by far.
    return double((k * 37 + signal * 11) % 4000) - 2000.0;
}

} // namespace

// Reading files back: header checks with their codes, samples from any
// position, the annotation scan and the cases a crash or a foreign writer leaves.
class tst_EdfReading : public QObject
{
    Q_OBJECT

    QString m_reference;
    // Eight channels of 1000 samples a record: far more lies between two
    // records' annotations than in the reference.
    QString m_wide;

    // Gives each data row a fresh copy, so the damage done for one row is gone in the next.
    // Returns an empty path if the copy fails.
    QString copyOfReference(const QString &name, bool wide = false)
    {
        const QString file = m_dir.filePath(name);
        // QFile::copy does not overwrite an existing file, so the copy left by the previous row
        // has to go first.
        QFile::remove(file);
        return QFile::copy(wide ? m_wide : m_reference, file) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_reference = m_dir.filePath(QStringLiteral("reference.edf"));
        // Each record takes 400 bytes: 100 and 40 samples of 2 bytes make 280, and the annotation
        // signal fills the other 120. With three signals the header is 256 x 4 = 1024 bytes, so
        // the file has 5024. Tests below use 236, 280, 400 and 1024 as plain numbers, so changing
        // these channels or the ten records breaks them.
        QVERIFY(edftest::writeFile(m_reference, EDF_KIND_EDFPLUS, {plain("Fp1", 100), plain("Fp2", 40)}, 10,
                                   reference));
        m_wide = m_dir.filePath(QStringLiteral("wide.edf"));
        QList<edftest::Signal> eight;
        // Eight channels of 1000 samples put 16000 bytes of samples before the annotations of each
        // record, against 280 in the reference.
        for (int i = 1; i <= 8; ++i)
            eight << plain("ECG" + QByteArray::number(i), 1000);
        QVERIFY(edftest::writeFile(m_wide, EDF_KIND_EDFPLUS, eight, 10, reference));
    }

    void headerAndSamplesRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("EDF+") << EDF_KIND_EDFPLUS;
        QTest::newRow("BDF+") << EDF_KIND_BDFPLUS;
    }
    void headerAndSamplesRoundTrip()
    {
        QFETCH(int, kind);
        const QString file = m_dir.filePath(QStringLiteral("roundtrip"));
        // The two rates differ, and 7 samples a record do not divide evenly into anything the
        // first signal uses, so a mix-up of the two signals' offsets or lengths would show in the
        // values.
        QList<edftest::Signal> channels = {plain("Fp1", 100), plain("Resp", 7)};
        channels[1].physicalMin = -8.5;
        channels[1].physicalMax = 8.5;
        // The full range of the sample size: 24 bits in BDF+, 16 bits in EDF+. The lowest and
        // highest codes thus have to survive the header, and the tolerance for this signal shrinks
        // with the finer step.
        channels[1].digitalMin = kind == EDF_KIND_BDFPLUS ? -8388608 : -32768;
        channels[1].digitalMax = kind == EDF_KIND_BDFPLUS ? 8388607 : 32767;
        channels[1].unit = "mV";
        const int handle = edftest::openWriter(file, kind, channels);
        QVERIFY(handle >= 0);
        // The date field of the header has room for two digits of the year only (dd.mm.yy), so
        // 1999 checks that 99 is not read as 2099. The last second before midnight puts every time
        // part at its upper limit.
        edf_set_start_date_time(handle, 1999, 12, 31, 23, 59, 59);
        edf_set_patient_name_text(handle, "Jane Roe");
        edf_set_patient_sex(handle, 1);
        edf_set_birth_date(handle, 1980, 3, 5);
        edf_set_admin_code_text(handle, "A_1");
        edf_set_recording_extra_text(handle, "first visit");
        // The sine for the second signal swings by 8.0, inside the physical limits of -8.5 to 8.5,
        // so no sample is clipped and one digital step is a fair tolerance.
        QCOMPARE(edftest::writeRecords(handle, channels, 10,
                                       [](int s, long long k) { return s ? std::sin(k / 3.0) * 8.0 : reference(0, k); }),
                 0);
        // The file has to be closed before it is read back; a failure here would otherwise show up
        // as a puzzling header or size error below.
        QCOMPARE(edf_close_handle(handle), 0);

        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result, 0);
        const edf_file_info_struct &info = *f.info;
        QCOMPARE(info.file_type, kind == EDF_KIND_BDFPLUS ? EDF_TYPE_BDFPLUS : EDF_TYPE_EDFPLUS);
        QCOMPARE(info.signal_count, 2);
        QCOMPARE(info.data_records, 10);
        QCOMPARE(info.record_duration, EDF_TIME_UNITS_PER_SECOND);
        QCOMPARE(info.file_duration, 10 * EDF_TIME_UNITS_PER_SECOND);
        QCOMPARE(QList<int>({info.start_year, info.start_month, info.start_day, info.start_hour,
                             info.start_minute, info.start_second}),
                 QList<int>({1999, 12, 31, 23, 59, 59}));
        QCOMPARE(QByteArray(info.patient_name), QByteArray("Jane Roe"));
        // No patient code was set, and the reader gives an empty string for it. The same holds for
        // the technician below.
        QCOMPARE(QByteArray(info.patient_code), QByteArray());
        QCOMPARE(QByteArray(info.sex), QByteArray("Male"));
        QCOMPARE(QByteArray(info.birth_date), QByteArray("05 mar 1980"));
        QCOMPARE(QList<int>({info.birth_day, info.birth_month, info.birth_year}), QList<int>({5, 3, 1980}));
        // Spaces separate the parts of the identification fields, so an underscore stands for a
        // space inside one part: "A_1" goes in and "A 1" comes back.
        QCOMPARE(QByteArray(info.admin_code), QByteArray("A 1"));
        QCOMPARE(QByteArray(info.technician), QByteArray());
        QCOMPARE(QByteArray(info.recording_additional).trimmed(), QByteArray("first visit"));
        // The whole patient field is given only for plain EDF, as lenientHeaderChecks shows; in an
        // EDF+ or BDF+ file it stays empty and the separate parts are filled instead.
        QCOMPARE(QByteArray(info.patient), QByteArray());
        // Labels and dimensions come back with their padding, 16 and 8 characters wide, so a
        // comparison needs the trailing spaces.
        QCOMPARE(QByteArray(info.signal_info[1].label), QByteArray("Resp            "));
        QCOMPARE(QByteArray(info.signal_info[1].physical_dimension), QByteArray("mV      "));
        // 7 samples in each of 10 records.
        QCOMPARE(info.signal_info[1].samples_in_file, 70);
        QCOMPARE(info.signal_info[1].physical_min, -8.5);
        QCOMPARE(info.annotation_count, 0);

        // Any block, across record boundaries, within one digital step.
        const double step0 = 4000.0 / 65535;
        // The physical span of 17 divided by the digital span: 65535 steps for EDF+, 16777215 for
        // BDF+.
        const double step1 = 17.0 / (info.signal_info[1].digital_max - double(info.signal_info[1].digital_min));
        // Samples 95 to 324 start near the end of the first record and cross the boundaries at
        // 100, 200 and 300, so the read has to skip the other signals' bytes three times.
        QCOMPARE(edf_seek_signal(info.handle, 0, 95, 0), 95);
        std::vector<double> values(230);
        QCOMPARE(edf_read_signal_physical(info.handle, 0, 230, values.data()), 230);
        for (int k = 0; k < 230; ++k)
            QVERIFY2(qAbs(values[size_t(k)] - reference(0, 95 + k)) <= step0, qPrintable(QString::number(k)));
        // Mode 1 counts from the current position, so seeking by 0 just asks for it: 95 + 230 =
        // 325. The read of signal 1 that follows still begins at its own sample 0.
        QCOMPARE(edf_seek_signal(info.handle, 0, 0, 1), 325);
        QCOMPARE(edf_read_signal_physical(info.handle, 1, 70, values.data()), 70);
        for (int k = 0; k < 70; ++k)
            QVERIFY(qAbs(values[size_t(k)] - std::sin(k / 3.0) * 8.0) <= step1);
    }

    // Pins down the position rules: mode 0 counts from the start, 1 from the current position and
    // 2 from the end. A target outside the signal is moved to the nearest end, whereas a wrong
    // mode, signal or handle gives -1. The checks build on each other, since each read or seek
    // sets the position for the next.
    void readPositions()
    {
        Opened f;
        openFile(m_reference, &f);
        QCOMPARE(f.result, 0);
        const int h = f.info->handle;
        double values[100];
        QCOMPARE(edf_seek_signal(h, 0, 950, 0), 950);
        // From 950 only 50 of the 1000 samples remain. The read returns what there is and stops at
        // 1000, where the next one returns 0 and not an error.
        QCOMPARE(edf_read_signal_physical(h, 0, 100, values), 50);
        QCOMPARE(edf_seek_signal(h, 0, 0, 1), 1000);
        QCOMPARE(edf_read_signal_physical(h, 0, 100, values), 0);
        QCOMPARE(edf_seek_signal(h, 0, -10, 2), 990);
        // 990 - 5000 lies before the start and becomes 0.
        QCOMPARE(edf_seek_signal(h, 0, -5000, 1), 0);
        QCOMPARE(edf_seek_signal(h, 0, 5000, 0), 1000);
        // The position is 1000 here, so a plain addition would overflow long long. The result has
        // to be limited to 1000 without computing that sum.
        QCOMPARE(edf_seek_signal(h, 0, std::numeric_limits<long long>::max(), 1), 1000);
        QCOMPARE(edf_seek_signal(h, 1, 0, 0), 0);   // each signal has its own position
        QCOMPARE(edf_read_signal_physical(h, 0, 0, values), 0);
        QCOMPARE(edf_read_signal_physical(h, 0, -1, values), -1);
        QCOMPARE(edf_read_signal_physical(h, 2, 1, values), -1);
        QCOMPARE(edf_read_signal_physical(h, 0, 1, nullptr), -1);
        // No other file has been opened in this test yet, so h + 1 is no open handle. The writer
        // below could be given that number, which is why this check comes before it.
        QCOMPARE(edf_read_signal_physical(h + 1, 0, 1, values), -1);
        QCOMPARE(edf_seek_signal(h, 0, 0, 3), -1);
        QCOMPARE(edf_seek_signal(h, -1, 0, 0), -1);
        edf_annotation_struct a;
        // The reference has no annotations, so even index 0 is past the end. annotationTexts
        // relies on this result to stop.
        QCOMPARE(edf_read_annotation_entry(h, 0, &a), -1);

        // A handle opened for writing is valid but must be refused by the reading calls.
        const int writing = edf_open_for_writing(QFile::encodeName(m_dir.filePath("w.edf")).constData(), 1, 1);
        QCOMPARE(edf_read_signal_physical(writing, 0, 1, values), -1);
        QCOMPARE(edf_seek_signal(writing, 0, 0, 0), -1);
        edf_close_handle(writing);
    }

    // One field of a valid file changed at a time. A refused file says which
    // field failed and with what value.
    void headerChecks_data()
    {
        // Each row writes bytes at one offset of an otherwise valid file and names the expected
        // code and the start of the error text. An empty text matches any message, so those rows
        // check the code alone.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("why");
        const int ns = 3;
        // The signal part of the header is stored by field, not by signal: all labels, then all
        // transducers, and so on, with widths 16, 80, 8 for the dimension, 8 for each of the four
        // limits, 80, 8 and 32. With 3 signals this gives 304 for the transducers, 568 for the
        // physical minimum, 904 for the samples and 928 for the reserved field, which ends at
        // 1024. The entry of signal n is found by adding (n - 1) times the width.
        const int transducer = 256 + ns * 16;
        const int physMin = 256 + ns * (16 + 80 + 8);
        const int physMax = physMin + ns * 8;
        const int digMin = physMax + ns * 8;
        const int digMax = digMin + ns * 8;
        const int prefilter = digMax + ns * 8;
        const int samples = prefilter + ns * 80;
        const int reserved = samples + ns * 8;
        const int F = EDF_ERR_FORMAT;
        // Writes the "0" that the version field starts with already, so the file stays as it was.
        // If this row fails, the reference is at fault and not the check of a field.
        QTest::newRow("valid") << 0 << QByteArray("0") << 0 << QByteArray();
        QTest::newRow("start day 32") << 168 << QByteArray("32.01.20") << F
                                      << QByteArray("start date: \"32.01.20\" is not a date dd.mm.yy");
        QTest::newRow("start date dashes") << 168 << QByteArray("05-03.20") << F << QByteArray("start date: \"05-03.20\"");
        QTest::newRow("start month 13") << 168 << QByteArray("05.13.20") << F << QByteArray("start date: \"05.13.20\"");
        QTest::newRow("start hour 24") << 176 << QByteArray("24.00.00") << F
                                       << QByteArray("start time: \"24.00.00\" is not a time hh.mm.ss");
        QTest::newRow("start second 60") << 176 << QByteArray("10.00.60") << F << QByteArray("start time: \"10.00.60\"");
        // The size must agree with the signal count: 256 x (3 + 1) = 1024.
        QTest::newRow("header size") << 184 << QByteArray("1025    ") << F
                                     << QByteArray("header size: \"1025\" is not 256 x (signals + 1) = 1024");
        QTest::newRow("signal count 0") << 252 << QByteArray("0   ") << F
                                        << QByteArray("number of signals: \"0\" is not 1 to 640");
        QTest::newRow("signal count with space inside") << 252 << QByteArray("3 1 ") << F
                                                        << QByteArray("number of signals: \"3 1\"");
        QTest::newRow("signal count 641") << 252 << QByteArray("641 ") << F << QByteArray("number of signals: \"641\"");
        // A discontinuous file is well formed but not supported, so it has a code of its own apart
        // from the format errors.
        QTest::newRow("discontinuous") << 192 << QByteArray("EDF+D") << EDF_ERR_DISCONTINUOUS << QByteArray();
        QTest::newRow("unknown reserved") << 192 << QByteArray("EDF+X") << F
                                          << QByteArray("reserved field: \"EDF+X\" is neither EDF+C, EDF+D nor empty");
        // Zero is refused while -1 is accepted, as that is the count a writer leaves until it
        // closes its file.
        QTest::newRow("zero records") << 236 << QByteArray("0       ") << F
                                      << QByteArray("number of data records: \"0\" is neither 1 or more nor -1");
        QTest::newRow("record duration text") << 244 << QByteArray("one     ") << F
                                              << QByteArray("duration of a data record: \"one\" is not a number");
        QTest::newRow("record duration negative") << 244 << QByteArray("-1      ") << F
                                                  << QByteArray("duration of a data record: \"-1\"");
        QTest::newRow("record duration zero") << 244 << QByteArray("0       ") << F
                                              << QByteArray("duration of a data record: \"0\" is no time");
        // An exponent is a valid way to write the number: 1E0 is 1, the duration the file had
        // before.
        QTest::newRow("record duration with exponent") << 244 << QByteArray("1E0     ") << 0 << QByteArray();
        QTest::newRow("record duration two points") << 244 << QByteArray("1..0    ") << F
                                                    << QByteArray("duration of a data record: \"1..0\"");
        // The message replaces the unprintable byte with a question mark, so the text itself stays
        // printable.
        QTest::newRow("label with tab") << 256 << QByteArray("Fp\t1") << F
                                        << QByteArray("signal 1: label \"Fp?1\" holds bytes outside printable ASCII");
        // Only the first nine characters of the label are replaced, which leaves "EDF
        // Notesations". The reserved field still says EDF+, and such a file must have an
        // annotation signal.
        QTest::newRow("no annotation signal") << 256 + 32 << QByteArray("EDF Notes") << F
                                              << QByteArray("no signal is labelled \"EDF Annotations\", which every EDF+ file has");
        QTest::newRow("annotation transducer") << transducer + 2 * 80 << QByteArray("x") << F
                                               << QByteArray("signal 3 (\"EDF Annotations\"): transducer \"x\" is not empty");
        QTest::newRow("physical minimum text") << physMin << QByteArray("low     ") << F
                                               << QByteArray("signal 1 (\"Fp1\"): physical minimum \"low\" is not a number");
        QTest::newRow("physical maximum beyond single precision")
            << physMax << QByteArray("1e308   ") << F
            << QByteArray("signal 1 (\"Fp1\"): physical maximum \"1e308\" is beyond the range of sample values");
        // Single precision ends near 3.4e38, so 4E38 fits a double but is refused. The offset of 8
        // selects the second signal.
        QTest::newRow("physical minimum beyond single precision")
            << physMin + 8 << QByteArray("-4E38   ") << F
            << QByteArray("signal 2 (\"Fp2\"): physical minimum \"-4E38\" is beyond the range of sample values");
        // Signal 1 from 0 to 1e-310: a step below the smallest normal double.
        QTest::newRow("physical range without a scale")
            << physMin << QByteArray("0       -2000   -1      1e-310  ") << F
            << QByteArray("signal 1 (\"Fp1\"): physical minimum \"0\" and maximum \"1e-310\" give no usable scale");
        // The new minimum of signal 2 is the maximum it has already; equal limits would make the
        // physical step zero.
        QTest::newRow("physical limits equal") << physMin + 8 << QByteArray("2000    ") << F
                                               << QByteArray("signal 2 (\"Fp2\"): physical maximum equals physical minimum (\"2000\")");
        QTest::newRow("digital minimum beyond 16 bits") << digMin << QByteArray("-32769  ") << F
                                                        << QByteArray("signal 1 (\"Fp1\"): digital minimum \"-32769\" is not an integer of -32768 to 32767");
        // The new maximum equals the minimum. The digital maximum has to be strictly greater, so
        // equal limits are refused along with reversed ones.
        QTest::newRow("digital limits reversed") << digMax << QByteArray("-32768  ") << F
                                                 << QByteArray("signal 1 (\"Fp1\"): digital maximum -32768 is not above digital minimum -32768");
        // An annotation signal has to use the full range from -32768 to 32767; an ordinary signal
        // may use less.
        QTest::newRow("annotation digital range") << digMin + 16 << QByteArray("-32767  ") << F
                                                  << QByteArray("signal 3 (\"EDF Annotations\"): digital range -32767 to 32767");
        QTest::newRow("annotation prefilter") << prefilter + 160 << QByteArray("HP") << F
                                              << QByteArray("signal 3 (\"EDF Annotations\"): prefiltering \"HP\" is not empty");
        QTest::newRow("no samples") << samples << QByteArray("0       ") << F
                                    << QByteArray("signal 1 (\"Fp1\"): samples per data record \"0\" is not 1 or more");
        QTest::newRow("signal reserved") << reserved << QByteArray("x") << F
                                         << QByteArray("signal 1 (\"Fp1\"): reserved field \"x\" is not empty");
        QTest::newRow("patient field double space") << 8 << QByteArray("X  X X X") << F
                                                     << QByteArray("patient field: \"X  X X X\" is not code, sex");
        QTest::newRow("patient sex") << 8 << QByteArray("X Q X X") << F << QByteArray("patient field: \"X Q X X\"");
        // The month must be in capitals: "Mar" is refused here and "MAR" accepted in the row
        // below.
        QTest::newRow("patient birth month") << 8 << QByteArray("X F 05-Mar-1980 X") << F
                                             << QByteArray("patient field: \"X F 05-Mar-1980 X\"");
        QTest::newRow("patient birth date") << 8 << QByteArray("X F 05-MAR-1980 X") << 0 << QByteArray();
        // Seven bytes cover the old "X X X X" exactly and leave three parts where four are needed.
        QTest::newRow("patient without name") << 8 << QByteArray("X F X  ") << F << QByteArray("patient field: ");
        QTest::newRow("recording prefix") << 88 << QByteArray("StartDate") << F
                                          << QByteArray("recording field: \"StartDate");
        // The trailing spaces blank out the rest of the longer text that was there, which would
        // otherwise count as further parts. An X for the date is accepted.
        QTest::newRow("recording all unknown") << 88 << QByteArray("Startdate X X X X          ") << 0 << QByteArray();
        // The date is well formed, but it has to agree with the start date field of the header.
        QTest::newRow("recording other date") << 88 << QByteArray("Startdate 06-MAR-2020 X X X") << F
                                              << QByteArray("recording field: \"Startdate 06-MAR-2020 X X X");
        QTest::newRow("recording missing subfield") << 88 << QByteArray("Startdate X X X            ") << F
                                                    << QByteArray("recording field: \"Startdate X X X\"");
        // The annotation list of record 3 (100 + 40 samples of 2 bytes before it).
        QTest::newRow("annotation list") << 1024 + 2 * 400 + 280 << QByteArray("x") << F
                                         << QByteArray("data record 3, annotation signal 1: not a list of time-stamped annotations");
    }
    void headerChecks()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QByteArray, why);
        // The copy is made anew for each row, so exactly one field differs from a valid file.
        const QString file = copyOfReference(QStringLiteral("patched.edf"));
        QVERIFY(edftest::patch(file, offset, bytes));
        Opened f;
        openFile(file, &f);
        // On success file_type holds the kind of file, on failure the error code. Mapping success
        // to 0 lets one column describe both.
        QCOMPARE(f.result == 0 ? 0 : f.info->file_type, result);
        QVERIFY2(QByteArray(f.info->error_text).startsWith(why), f.info->error_text);
        if (result != 0) {
            // A refused file must not leave a handle or a signal count that a caller could go on
            // to use.
            QCOMPARE(f.info->handle, -1);
            QCOMPARE(f.info->signal_count, 0);
        }
    }

    // A file that does not end where its header says (a writer that died in
    // the middle of a record) opens with the complete records it declares,
    // and says it was cut.
    void fileSizeDifferentFromHeader_data()
    {
        // The number of records read is the smaller of the declared count and the complete records
        // on disk, and file_cut is set as soon as the two sizes differ in either direction. One
        // byte less leaves 3999 bytes of data, which is 9 records and a rest of 399; taking 4000
        // bytes off leaves the header alone.
        QTest::addColumn<int>("change");
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("cut");
        QTest::newRow("as declared") << 0 << QByteArray("10") << 10 << 0;
        QTest::newRow("one byte more") << 1 << QByteArray("10") << 10 << 1;
        QTest::newRow("one record more") << 400 << QByteArray("10") << 10 << 1;
        QTest::newRow("one byte less") << -1 << QByteArray("10") << 9 << 1;
        QTest::newRow("more records declared") << 0 << QByteArray("11") << 10 << 1;
        QTest::newRow("fewer records declared") << 0 << QByteArray("9") << 9 << 1;
        QTest::newRow("header only") << -4000 << QByteArray("10") << 0 << 1;
    }
    void fileSizeDifferentFromHeader()
    {
        QFETCH(int, change);
        QFETCH(QByteArray, count);
        QFETCH(int, records);
        QFETCH(int, cut);
        const QString file = copyOfReference(QStringLiteral("size.edf"));
        QByteArray bytes = edftest::readAll(file);
        // The count is padded to the 8 bytes of its field, so the replacement keeps the file
        // length and moves nothing behind it.
        bytes.replace(236, 8, count.leftJustified(8, ' '));
        // Extra bytes are copied from the start of the data, so a surplus of 400 is a whole record
        // with valid content. It is still not read, because the header declares only 10.
        bytes = change > 0 ? bytes + bytes.mid(1024, change) : bytes.left(bytes.size() + change);
        QVERIFY(edftest::writeAll(file, bytes));
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.info->data_records, records);
        QCOMPARE(f.info->file_cut, cut);
        QCOMPARE(f.info->annotation_count, 0);
        std::vector<double> values(1100);
        // Asks for more than the file can hold; the number returned shows where reading ends,
        // including 0 for a file with a header only.
        QCOMPARE(edf_read_signal_physical(f.info->handle, 0, 1100, values.data()), 100 * records);
        // The tolerance of 0.1 lies above the digital step of 4000 / 65535, about 0.061, and far
        // below the difference between two samples.
        if (records > 0)
            QVERIFY(qAbs(values[size_t(100 * records - 1)] - reference(0, 100 * records - 1)) < 0.1);
    }

    // A writer that never closed its file leaves "-1" records and maybe half a
    // record: every complete record is still there to read.
    void unfinishedFileOpensWithCompleteRecords_data()
    {
        // With the count unknown, the number of records follows from the size: (4000 - cut) / 400,
        // rounded down. A cut of 200 gives 9, and so does 399, where a single byte of the last
        // record is left.
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("records");
        QTest::newRow("complete records") << 0 << 10;
        QTest::newRow("half a record") << 200 << 9;
        QTest::newRow("one byte of a record") << 399 << 9;
        QTest::newRow("no complete record") << 10 * 400 << 0;
    }
    void unfinishedFileOpensWithCompleteRecords()
    {
        QFETCH(int, cut);
        QFETCH(int, records);
        const QString file = copyOfReference(QStringLiteral("unfinished.edf"));
        QByteArray bytes = edftest::readAll(file);
        bytes.replace(236, 8, "-1      ");
        QVERIFY(edftest::writeAll(file, bytes.left(bytes.size() - cut)));
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.info->data_records, records);
        // Set even when all ten records are complete, since the missing count alone shows that the
        // file was not closed.
        QCOMPARE(f.info->file_cut, 1);
        QCOMPARE(f.info->signal_info[1].samples_in_file, 40 * records);
        std::vector<double> values(1000);
        QCOMPARE(edf_read_signal_physical(f.info->handle, 0, 1000, values.data()), 100 * records);
        if (records > 0)
            QVERIFY(qAbs(values[size_t(100 * records - 1)] - reference(0, 100 * records - 1)) < 0.1);
    }

    // Lists the debug lines expected for each row. A line appears once per bad byte, so the
    // recording row with two of them expects its line twice.
    void lenientHeaderChecks_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("tab in patient") << 8 << QByteArray("Jane\tRoe") << QStringList{"EDF HEADER ERROR: PATIENT NAME"};
        QTest::newRow("bytes in recording") << 88 << QByteArray("\x01\xe9") << QStringList{"EDF HEADER ERROR: RECORDING", "EDF HEADER ERROR: RECORDING"};
        QTest::newRow("other version") << 0 << QByteArray("1") << QStringList{"EDF HEADER ERROR: FILE 3"};
        QTest::newRow("unprintable version") << 0 << QByteArray("\x01") << QStringList{"EDF HEADER ERROR: FILE 2", "EDF HEADER ERROR: FILE 3"};
    }
    // Plain EDF: the identification fields are free text, reported and kept.
    void lenientHeaderChecks()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString file = copyOfReference(QStringLiteral("plain.edf"));
        // Blanking the 44 bytes of the reserved field turns the EDF+ file into plain EDF, where
        // the strict rules for the patient and recording fields no longer apply.
        QVERIFY(edftest::patch(file, 192, QByteArray(44, ' ')));
        QVERIFY(edftest::patch(file, 256 + 32, "EDF Annotations "));
        QVERIFY(edftest::patch(file, offset, bytes));
        for (const QString &line : lines)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.info->file_type, EDF_TYPE_EDF);
        QCOMPARE(f.info->signal_count, 3);
        // In plain EDF the annotation label is an ordinary signal's.
        QCOMPARE(QByteArray(f.info->signal_info[2].label), QByteArray("EDF_Annotations "));
        // The patched row compares all 8 bytes of "Jane\\tRoe", tab included; the others compare
        // the 7 bytes of the untouched field.
        QCOMPARE(QByteArray(f.info->patient).left(offset == 8 ? 8 : 7), offset == 8 ? bytes : QByteArray("X X X X"));
        QCOMPARE(QByteArray(f.info->patient_name), QByteArray());
        QCOMPARE(f.info->annotation_count, 0);
    }

    // Annotation lists as bytes after the time keeping of record 0.
    void annotationLists_data()
    {
        // Times are counted in units of 100 ns, so 12.5 s is 125000000, and a duration of
        // -10000000 means that the annotation has none. In the bytes, \\x14 ends an onset and each
        // text, \\x15 introduces a duration and a zero byte ends a list.
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("annotations");   // onset|duration|duration text|text
        // The literals are split because a hex escape takes in every hex digit that follows:
        // \\x152 would be one escape and not \\x15 and a 2. The explicit length is needed in rows
        // with a zero byte inside, where the constructor would otherwise stop.
        QTest::newRow("onset, duration, text")
            << QByteArray("+12.5\x15" "2\x14" "A\x14", 10) << 0 << QStringList{"125000000|20000000|2|A"};
        // Both texts of the first list share its onset of 1 s. The second list has an empty text
        // and still counts as an annotation, because only the first list of a record is time
        // keeping; its onset of -0.0000001 s is -1 unit.
        QTest::newRow("two texts, then another list")
            << QByteArray("+1\x14" "a\x14" "b\x14\0-0.0000001\x14\x14", 20) << 0
            << QStringList{"10000000|-10000000||a", "10000000|-10000000||b", "-1|-10000000||"};
        // Digits beyond the seventh are dropped and not rounded: 1234567.89 units become 1234567.
        QTest::newRow("fraction beyond 100 ns") << QByteArray("+0.123456789\x14x\x14") << 0
                                                << QStringList{"1234567|-10000000||x"};
        QTest::newRow("kept control bytes") << QByteArray("+3\x14" "a\tb\nc\rd\x14") << 0
                                            << QStringList{"30000000|-10000000||a\tb\nc\rd"};
        // One stray byte must not cost the recording: it reads as a point.
        QTest::newRow("stray control byte") << QByteArray("+3\x14" "a\x01" "b\x7f\x14") << 0
                                            << QStringList{"30000000|-10000000||a.b."};
        QTest::newRow("UTF-8 text") << QByteArray("+3\x14\xc3\xa4\xe2\x82\xac\x14") << 0
                                    << QStringList{QString::fromUtf8("30000000|-10000000||ä€")};
        QTest::newRow("no sign") << QByteArray("12\x14x\x14") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("point after the sign") << QByteArray("+.5\x14x\x14") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("point at the end") << QByteArray("+5.\x14x\x14") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("two points") << QByteArray("+5.1.2\x14x\x14") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("duration with sign") << QByteArray("+5\x15+1\x14x\x14") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("duration point first") << QByteArray("+5\x15.1\x14x\x14") << EDF_ERR_FORMAT << QStringList();
        // The zero padding follows the x directly, so the text has no \\x14 to end it.
        QTest::newRow("text not ended") << QByteArray("+5\x14x") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("onset not ended") << QByteArray("+5") << EDF_ERR_FORMAT << QStringList();
        QTest::newRow("too many digits") << QByteArray("+123456789012\x14x\x14") << EDF_ERR_FORMAT << QStringList();
    }
    void annotationLists()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, result);
        QFETCH(QStringList, annotations);
        const QString file = copyOfReference(QStringLiteral("tal.edf"));
        const qint64 at = edftest::annotationOffset(edftest::readAll(file), 0);
        // The time keeping of record 0, "+0\\x14\\x14\\0", takes 5 bytes, and the list gets the
        // other 115 of the 120. Padding with zeros fills the signal to its end, so nothing after
        // the list can be taken for another one.
        QVERIFY(edftest::patch(file, at + 5, list + QByteArray(115 - list.size(), '\0')));
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result == 0 ? 0 : f.info->file_type, result);
        if (result != 0)
            return;
        QStringList read;
        edf_annotation_struct a;
        // The two strings are filled in by a single arg call, so a percent sign with a digit in
        // the duration text would not be taken for the place of the annotation text.
        for (long long i = 0; edf_read_annotation_entry(f.info->handle, i, &a) == 0; ++i)
            read << QStringLiteral("%1|%2|%3|%4").arg(a.onset).arg(a.duration).arg(a.duration_text,
                                                                                   QString::fromUtf8(a.annotation));
        QCOMPARE(read, annotations);
        QCOMPARE(f.info->annotation_count, annotations.size());
    }

    // Every record has to begin with a list that holds its start time and nothing else. The start
    // of record 0 must lie below one second and gives the sub-second part of the recording start;
    // each later record must follow without a gap. A record of -1 selects the one valid case,
    // built in the test itself.
    void timeKeeping_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("record");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("subsecond");
        // Runs all rows on both files, as their annotations lie 400 or more than 16000 bytes
        // apart. The prefix keeps the row names distinct.
        for (const bool wide : {false, true}) {
            const QByteArray prefix = wide ? "wide records: " : "";
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow((prefix + name).constData()) << wide;
            };
            row("sub-second start") << -1 << QByteArray() << 0 << qint64(5000000);
            row("first at one second") << 0 << QByteArray("+1\x14\x14", 4) << EDF_ERR_FORMAT << qint64(0);
            // Records are numbered from 0 here and last one second, so record 4 has to start at
            // +4; +5 leaves a gap of a second, which a continuous file may not have.
            row("gap between records") << 4 << QByteArray("+5\x14\x14", 4) << EDF_ERR_FORMAT << qint64(0);
            row("duration on time keeping") << 0 << QByteArray("+0\x15" "1\x14\x14", 6) << EDF_ERR_FORMAT << qint64(0);
            row("text on time keeping") << 0 << QByteArray("+0\x14x\x14", 5) << EDF_ERR_FORMAT << qint64(0);
            // A zero in place of the plus sign ends the list before it has begun, so the record
            // has no start time.
            row("missing time keeping") << 3 << QByteArray("\0", 1) << EDF_ERR_FORMAT << qint64(0);
            row("last byte not zero") << 9 << QByteArray(80, '\0') + QByteArray(40, 'x') << EDF_ERR_FORMAT << qint64(0);
        }
    }
    void timeKeeping()
    {
        QFETCH(bool, wide);
        QFETCH(int, record);
        QFETCH(QByteArray, list);
        QFETCH(int, result);
        QFETCH(qint64, subsecond);
        const QString file = copyOfReference(QStringLiteral("timekeeping.edf"), wide);
        // Read before any patch; the offsets stay right afterwards because patches change neither
        // the header nor the length.
        const QByteArray bytes = edftest::readAll(file);
        if (record >= 0) {
            QVERIFY(edftest::patch(file, edftest::annotationOffset(bytes, record), list));
        } else {
            // Every record starts half a second later, with one annotation.
            for (int r = 0; r < 10; ++r) {
                const QByteArray tal = "+" + QByteArray::number(r) + ".5\x14\x14";
                QVERIFY(edftest::patch(file, edftest::annotationOffset(bytes, r), tal + QByteArray(1, '\0')));
            }
            // The new time keeping "+0.5\\x14\\x14\\0" takes 7 bytes, so the annotation goes right
            // behind it.
            QVERIFY(edftest::patch(file, edftest::annotationOffset(bytes, 0) + 7, QByteArray("+2\x14x\x14", 5)));
        }
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result == 0 ? 0 : f.info->file_type, result);
        if (result == 0) {
            QCOMPARE(f.info->start_subsecond, subsecond);
            edf_annotation_struct a;
            QCOMPARE(edf_read_annotation_entry(f.info->handle, 0, &a), 0);
            // Onsets are given relative to the true start including its sub-second part: 20000000
            // - 5000000 = 15000000, so the annotation written at +2 s lies 1.5 s after the start.
            QCOMPARE(a.onset, 20000000 - subsecond);
            // Without annotations the start still gets its sub-second part.
            edf_close_handle(f.info->handle);
            // The first handle has been closed above, since a second open of the same path would
            // be refused. The new result then tells the destructor whether there is a handle to
            // close.
            openFile(file, &f, EDF_ANNOTATIONS_NONE);
            QCOMPARE(f.result, 0);
            QCOMPARE(f.info->start_subsecond, subsecond);
            QCOMPARE(f.info->annotation_count, 0);
        }
    }

    // Each record's annotations are read, wherever they lie in the file and
    // whether or not the file is in memory; a record cut short is not read.
    void annotationsOfEveryRecord_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<int>("cutBytes"); // taken off the end of the file
        QTest::newRow("narrow records") << false << false << 0;
        QTest::newRow("wide records") << true << false << 0;
        QTest::newRow("wide records, not in memory") << true << true << 0;
        QTest::newRow("wide records, last one cut short") << true << false << 100;
        QTest::newRow("wide records, last one cut short, not in memory") << true << true << 100;
    }
    void annotationsOfEveryRecord()
    {
        QFETCH(bool, wide);
        QFETCH(bool, outOfMemory);
        QFETCH(int, cutBytes);
        const QString file = copyOfReference(QStringLiteral("every.edf"), wide);
        const QByteArray bytes = edftest::readAll(file);
        // Each record's time keeping, then one annotation a second into it.
        for (int r = 0; r < 10; ++r) {
            // For record 3 this gives a time keeping of +3, a zero byte, and "note 3" at +3.5. The
            // zero is appended as a QByteArray of one byte, as a string literal would end at it
            // and add nothing.
            const QByteArray tal = "+" + QByteArray::number(r) + "\x14\x14" + QByteArray(1, '\0') + "+"
                                   + QByteArray::number(r) + ".5\x14" "note " + QByteArray::number(r) + "\x14";
            QVERIFY(edftest::patch(file, edftest::annotationOffset(bytes, r), tal + QByteArray(1, '\0')));
        }
        // The 100 bytes come off the annotations at the end of record 10, so its samples are
        // complete but the record is not, and neither may be read.
        if (cutBytes > 0)
            QVERIFY(QFile::resize(file, bytes.size() - cutBytes));
        if (outOfMemory) {
            // Drops the file from the page cache so that the next open has to read from disk. The
            // data is synced first because pages not yet written cannot be dropped; the request is
            // only advice to the kernel, so the results must be the same either way.
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            QVERIFY(fd >= 0);
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        const int records = cutBytes > 0 ? 9 : 10;
        QList<QByteArray> expected;
        for (int r = 0; r < records; ++r)
            expected << "note " + QByteArray::number(r);
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.info->data_records, records);
        QCOMPARE(annotationTexts(f), expected);
        edf_annotation_struct last;
        QCOMPARE(edf_read_annotation_entry(f.info->handle, records - 1, &last), 0);
        // The last annotation lies half a second into the last record: 95000000 for ten records,
        // 85000000 for nine.
        QCOMPARE(last.onset, (records - 1) * 10000000LL + 5000000LL);
        // The samples of the records are read as they were written.
        const long long first = 3LL * (wide ? 1000 : 100);
        std::vector<double> samples(10);
        // The first sample of the fourth record, 300 or 3000. Reading it after the annotation scan
        // shows that the scan has not upset the position used for samples.
        QCOMPARE(edf_seek_signal(f.info->handle, 0, first, 0), first);
        QCOMPARE(edf_read_signal_physical(f.info->handle, 0, 10, samples.data()), 10);
        for (int i = 0; i < 10; ++i)
            QVERIFY(qAbs(samples[size_t(i)] - reference(0, first + i)) < 0.1);
    }

    void annotationModes()
    {
        const QString file = copyOfReference(QStringLiteral("modes.edf"));
        const qint64 at = edftest::annotationOffset(edftest::readAll(file), 2);
        // Two lists behind the time keeping of the third record, 30 bytes with the zero between
        // them. The first text, "Recording ends", is the one the until-end mode stops at.
        QVERIFY(edftest::patch(file, at + 5, QByteArray("+2\x14Recording ends\x14\0+2.5\x14later\x14", 30)));
        {
            Opened all, again;
            openFile(file, &all, EDF_ANNOTATIONS_ALL);
            QCOMPARE(annotationTexts(all), QList<QByteArray>({"Recording ends", "later"}));
            // Refused because the first object still holds the file open. The blocks around these
            // steps close each handle before the next mode opens the same path.
            openFile(file, &again, EDF_ANNOTATIONS_ALL);
            QCOMPARE(again.info->file_type, EDF_ERR_ALREADY_OPEN);
        }
        {
            Opened untilEnd;
            openFile(file, &untilEnd, EDF_ANNOTATIONS_UNTIL_END);
            // The end marker itself is still read, and only what follows it is left out.
            QCOMPARE(annotationTexts(untilEnd), QList<QByteArray>({"Recording ends"}));
        }
        {
            Opened none;
            openFile(file, &none, EDF_ANNOTATIONS_NONE);
            QCOMPARE(none.result, 0);
            QCOMPARE(none.info->annotation_count, 0);
        }
        Opened bad;
        // A mode outside the known ones is refused with its own code. The object can be reused for
        // the missing file because a refused open leaves nothing to close.
        openFile(file, &bad, 3);
        QCOMPARE(bad.info->file_type, EDF_ERR_ANNOTATION_MODE);
        openFile(m_dir.filePath(QStringLiteral("missing.edf")), &bad, 2);
        QCOMPARE(bad.info->file_type, EDF_ERR_CANNOT_OPEN);
    }

    // Foreign writers may put the annotation signal first: offsets within the
    // record must follow the header, not assume annotations at the end.
    void annotationSignalFirst()
    {
        // Pads a header field to its width. A text that is too long would not be shortened, which
        // the size check below would catch.
        auto f = [](QByteArray text, int width) { return text.leftJustified(width, ' '); };
        QByteArray file = f("0", 8) + f("X X X X", 80) + f("Startdate X X X X", 80) + "05.03.2010.20.30"
                          + f("768", 8) + f("EDF+C", 44) + f("2", 8) + f("1", 8) + f("2", 4);
        // Width and values of each signal field in file order, annotation signal first. The widths
        // add up to 256 for each signal, so two signals and the fixed part make 768.
        const QList<QPair<int, QList<QByteArray>>> columns = {
            {16, {"EDF Annotations", "Fp1"}}, {80, {"", ""}}, {8, {"", "uV"}}, {8, {"-1", "-100"}},
            {8, {"1", "100"}}, {8, {"-32768", "-32768"}}, {8, {"32767", "32767"}}, {80, {"", ""}},
            {8, {"10", "4"}}, {32, {"", ""}}};
        for (const auto &column : columns) {
            for (const QByteArray &value : column.second)
                file += f(value, column.first);
        }
        QCOMPARE(file.size(), 768);
        auto annotations = [](QByteArray tal) { return tal + QByteArray(20 - tal.size(), '\0'); };
        // A record is 20 bytes of annotations (10 samples) and 8 bytes for the four samples of
        // Fp1, lowest byte first: \\x01\\x00 is 1 and \\xff\\xff is -1. Reading from the start of
        // the record would return annotation bytes as samples.
        file += annotations(QByteArray("+0\x14\x14\0+0.5\x14x\x14", 13)) + QByteArray("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
        file += annotations(QByteArray("+1\x14\x14", 4)) + QByteArray("\xff\xff\xfe\xff\xfd\xff\xfc\xff", 8);
        const QString path = m_dir.filePath(QStringLiteral("first.edf"));
        QVERIFY(edftest::writeAll(path, file));

        Opened opened;
        openFile(path, &opened);
        QCOMPARE(opened.result, 0);
        // The annotation signal is not counted and takes no index, so Fp1 is signal 0 although it
        // comes second in the file.
        QCOMPARE(opened.info->signal_count, 1);
        QCOMPARE(QByteArray(opened.info->signal_info[0].label), QByteArray("Fp1             "));
        QCOMPARE(annotationTexts(opened), QList<QByteArray>({"x"}));
        double values[8];
        QCOMPARE(edf_read_signal_physical(opened.info->handle, 0, 8, values), 8);
        const double step = 200.0 / 65535;
        const int digital[8] = {1, 2, 3, 4, -1, -2, -3, -4};
        // The limits -32768 to 32767 are not symmetric, which shifts the values by half a step: (d
        // + 32768) x step - 100 equals (d + 0.5) x step. Digital 1 therefore reads as 1.5 x 200 /
        // 65535, about 0.0046.
        for (int k = 0; k < 8; ++k)
            QCOMPARE(values[k], (digital[k] + 0.5) * step);
    }

    // A file cut inside its header says so, rather than blaming the first
    // field the missing bytes would fail.
    void shortHeader()
    {
        const QString file = m_dir.filePath(QStringLiteral("short.edf"));
        // 600 bytes contain the signal count at offset 252, so the message can name the full
        // header size of 1024. The 100 bytes further down end before it, and only their own number
        // can be given.
        QVERIFY(edftest::writeAll(file, edftest::readAll(m_reference).left(600)));
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.info->file_type, EDF_ERR_READ);
        QCOMPARE(QByteArray(f.info->error_text), QByteArray("the file is shorter than its header: 600 of 1024 bytes"));
        QVERIFY(edftest::writeAll(file, QByteArray(100, 'x')));
        QTest::ignoreMessage(QtDebugMsg, "EDF HEADER ERROR: FILE 1");
        openFile(file, &f);
        QCOMPARE(f.info->file_type, EDF_ERR_READ);
        QVERIFY2(QByteArray(f.info->error_text).startsWith("the file is shorter than its header: 100 bytes"),
                 f.info->error_text);
    }

    // A folder, a FIFO and a device are refused at once (a FIFO without a
    // writer would block the open), naming what they are.
    void pathsThatAreNoRegularFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("folder") << m_dir.path() << QByteArray("a folder");
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.edf"));
        // mkfifo fails if the path exists already.
        QFile::remove(fifo);
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("FIFO") << fifo << QByteArray("a FIFO");
        QTest::newRow("device") << QStringLiteral("/dev/zero") << QByteArray("a device");
    }
    void pathsThatAreNoRegularFile()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, kind);
        Opened f;
        openFile(path, &f);
        QCOMPARE(f.result, -1);
        QCOMPARE(f.info->file_type, EDF_ERR_NOT_A_FILE);
        QCOMPARE(QByteArray(f.info->error_text), kind);
        edf_repair_struct repair;
        // The repair returns the error code directly, whereas the open returns -1 and puts the
        // code in file_type.
        QCOMPARE(edf_repair_record_count(QFile::encodeName(path).constData(), &repair), EDF_ERR_NOT_A_FILE);

        EDFReader reader(path);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFReader: not a file"));
        QVERIFY(!reader.open());
        QCOMPARE(reader.errorText(), QStringLiteral("not a file: ") + QString::fromLatin1(kind));
    }

    // What the reader says names the cause.
    void readerMessages_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        // The number of bytes to keep from the start of the file; -1 keeps them all.
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("message");
        QTest::newRow("discontinuous") << 192 << QByteArray("EDF+D") << -1
                                       << QStringLiteral("discontinuous records are not supported");
        QTest::newRow("empty") << 0 << QByteArray() << 0
                               << QStringLiteral("the file is shorter than its header: 0 bytes, where the header "
                                                 "alone takes 256 or more");
        QTest::newRow("cut in the signal header") << 0 << QByteArray() << 700
                                                  << QStringLiteral("the file is shorter than its header: 700 of 1024 bytes");
    }
    void readerMessages()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(int, keep);
        QFETCH(QString, message);
        const QString file = copyOfReference(QStringLiteral("message.edf"));
        QByteArray content = edftest::readAll(file);
        content.replace(offset, bytes.size(), bytes);
        QVERIFY(edftest::writeAll(file, keep < 0 ? content : content.left(keep)));
        EDFReader reader(file);
        // Only the empty file also prints a line from the header check, so it is announced for
        // that row alone; announcing it for the others would fail them.
        if (keep == 0)
            QTest::ignoreMessage(QtDebugMsg, "EDF HEADER ERROR: FILE 1");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("EDFReader: ") + message));
        QVERIFY(!reader.open());
        QCOMPARE(reader.errorText(), message);
    }

    // A record whose writer was killed between a record's write and the
    // count's update (or in the middle of a record) is repaired to the
    // complete records on disk; a record of zeros a lost write left is no
    // record. Files that no count can mend are left as they are.
    void recordCountRepair_data()
    {
        // Whatever the damage, the repair has to arrive at the ten records of the reference: count
        // is what the header declares and tail is added behind the last record. With 9 declared
        // and a tail of 399, the data of 4399 bytes holds 10 complete records, so the count is
        // raised and 399 bytes are cut.
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("repaired");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("cutBytes");
        const QByteArray none;
        QTest::newRow("intact") << QByteArray("10") << none << 0 << 0 << 10 << 0;
        QTest::newRow("one record uncounted") << QByteArray("9") << none << 0 << 1 << 10 << 0;
        QTest::newRow("count unknown") << QByteArray("-1") << none << 0 << 1 << 10 << 0;
        QTest::newRow("partial record") << QByteArray("10") << QByteArray(150, 'x') << 0 << 1 << 10 << 150;
        QTest::newRow("uncounted and partial") << QByteArray("9") << QByteArray(399, 'x') << 0 << 1 << 10 << 399;
        // By its size the tail is an eleventh record, but it has no time keeping, so it is cut
        // instead of counted.
        QTest::newRow("record of zeros") << QByteArray("10") << QByteArray(400, '\0') << 0 << 1 << 10 << 400;
        QTest::newRow("more declared than on disk") << QByteArray("12") << none << 0 << 1 << 10 << 0;
    }
    void recordCountRepair()
    {
        QFETCH(QByteArray, count);
        QFETCH(QByteArray, tail);
        QFETCH(int, result);
        QFETCH(int, repaired);
        QFETCH(int, records);
        QFETCH(int, cutBytes);
        const QString file = copyOfReference(QStringLiteral("repair.edf"));
        const QByteArray original = edftest::readAll(file);
        QByteArray damaged = original;
        damaged.replace(236, 8, count.leftJustified(8, ' '));
        QVERIFY(edftest::writeAll(file, damaged + tail));
        edf_repair_struct repair;
        QCOMPARE(edf_repair_record_count(QFile::encodeName(file).constData(), &repair), result);
        QCOMPARE(repair.repaired, repaired);
        QCOMPARE(repair.complete_records, records);
        QCOMPARE(repair.bytes_cut, cutBytes);
        // Reports the count found before the repair, including -1.
        QCOMPARE(repair.declared_records, count.toLongLong());
        // The repaired file equals the original byte for byte, so the repair may touch the count
        // and the tail and nothing else.
        QCOMPARE(edftest::readAll(file), original);
        Opened f;
        openFile(file, &f);
        QCOMPARE(f.result, 0);
        QCOMPARE(f.info->file_cut, 0);
    }

    void recordsNoCountCanMendAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("count");
        // A keep of -1 leaves the length alone, and a patchAt of 0 leaves the content alone.
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("patchAt");
        QTest::addColumn<QByteArray>("why");
        // The header of a writer killed before its first record.
        QTest::newRow("no record") << QByteArray("-1") << 1024 << 0 << QByteArray("the file holds no complete data record");
        // Record 3 is damaged inside the declared ones.
        QTest::newRow("damaged declared record") << QByteArray("9") << -1 << 1024 + 2 * 400 + 280
                                                 << QByteArray("data record 3, annotation signal 1");
        QTest::newRow("header cut") << QByteArray("9") << 600 << 0 << QByteArray("the file is shorter than its header");
    }
    void recordsNoCountCanMendAreLeftAlone()
    {
        QFETCH(QByteArray, count);
        QFETCH(int, keep);
        QFETCH(int, patchAt);
        QFETCH(QByteArray, why);
        const QString file = copyOfReference(QStringLiteral("unrepairable.edf"));
        QByteArray bytes = edftest::readAll(file);
        bytes.replace(236, 8, count.leftJustified(8, ' '));
        if (patchAt > 0)
            bytes[patchAt] = 'x';
        if (keep >= 0)
            bytes = bytes.left(keep);
        QVERIFY(edftest::writeAll(file, bytes));
        edf_repair_struct repair;
        QVERIFY(edf_repair_record_count(QFile::encodeName(file).constData(), &repair) < 0);
        QVERIFY2(QByteArray(repair.error_text).startsWith(why), repair.error_text);
        // A failed repair must not have written anything. The second attempt below, through
        // EdfRecordRepair, also depends on finding the file in the same state.
        QCOMPARE(edftest::readAll(file), bytes);

        // Clears earlier console text so that the check for the path at the end can only be met by
        // this repair.
        GlobalConsole::ClearText();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("cannot be repaired"));
        const EdfRecordRepair::Result result = EdfRecordRepair::repairRecord(file);
        QCOMPARE(result.outcome, EdfRecordRepair::Outcome::Failed);
        QVERIFY(result.reason.startsWith(QString::fromLatin1(why)));
        QVERIFY(GlobalConsole::currentText().contains(file));
    }

    // After an unclean exit the records folder is walked: damaged records in
    // any sub-folder are repaired and reported, sound ones are not touched,
    // and a record still open (being recorded) is skipped.
    void recordsFolderRepair()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Subject/2020")));
        const QString damaged = folder.filePath(QStringLiteral("Subject/2020/rec.edf"));
        const QString sound = folder.filePath(QStringLiteral("Subject/rec.raw.bdf"));
        // The upper-case ending has to be found too.
        const QString open = folder.filePath(QStringLiteral("open.EDF"));
        QByteArray bytes = edftest::readAll(m_reference);
        QVERIFY(edftest::writeAll(sound, bytes));
        QVERIFY(edftest::writeAll(open, bytes));
        // Changed only after the sound and the open file have been written, so the damaged record
        // and the text file get the count of 9 and the other two keep 10.
        bytes.replace(236, 8, "9       ");
        QVERIFY(edftest::writeAll(damaged, bytes));
        // Has the content of a damaged record but not the name of one, so it must not appear in
        // the results.
        QVERIFY(edftest::writeAll(folder.filePath(QStringLiteral("notes.txt")), bytes));

        // Keeps the file open during the whole walk, which is what makes the repair skip it.
        Opened reading;
        openFile(open, &reading);
        QCOMPARE(reading.result, 0);
        GlobalConsole::ClearText();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDF record .*rec.edf.* repaired to its 10 complete"));
        const QList<EdfRecordRepair::Result> results = EdfRecordRepair::repairRecordsInFolder(folder.path());
        // Only the repaired and the skipped record are listed; the sound one is left out, and the
        // text file is not considered.
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].path, damaged);
        QCOMPARE(results[0].outcome, EdfRecordRepair::Outcome::Repaired);
        QCOMPARE(results[0].declaredRecords, qint64(9));
        QCOMPARE(results[1].path, open);
        QCOMPARE(results[1].outcome, EdfRecordRepair::Outcome::Skipped);
        QVERIFY(GlobalConsole::currentText().contains(damaged));
        QCOMPARE(edftest::readAll(damaged), edftest::readAll(m_reference));
        QCOMPARE(edftest::readAll(sound), edftest::readAll(m_reference));
    }

private:
    // Removes the folder with all files in it when the test object is destroyed, so the tests need
    // not clean up after themselves.
    QTemporaryDir m_dir;
};

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_EdfReading)
#include "EdfReadingTest.moc"
