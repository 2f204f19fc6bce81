#include <QtTest>

#include "ChildProcess.h"
#include "EDFReader.h"
#include "EdfFileLayer.h"
#include "EdfRecordRepair.h"
#include "GlobalConsole.h"
#include "EdfTestFiles.h"
#include "TestSupport.h"

#include <cmath>

// Files written by our layer must read the same in an independent, well-kept
// EDF reader, and foreign files must read in our layer as they do there. The
// other reader runs as its own program (edfcheck) and prints what it read.
namespace {

struct Reading
{
    QStringList lines;       // "key\tvalue", as printed by edfcheck
    QList<double> samples;   // every signal, one after the other
};

QList<double> loadDoubles(const QString &path)
{
    const QByteArray bytes = edftest::readAll(path);
    QList<double> values(bytes.size() / qsizetype(sizeof(double)));
    memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(double));
    return values;
}

bool readWithOtherReader(const QString &path, const QString &samplesPath, Reading *out, QString *error)
{
    QProcess process;
    process.start(QStringLiteral(EDFCHECK_PATH), {path, samplesPath});
    if (!process.waitForFinished(60000)) {
        *error = QStringLiteral("edfcheck did not finish: ") + process.errorString();
        return false;
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    out->lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (process.exitCode() != 0) {
        *error = QStringLiteral("edfcheck: ") + output + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    out->samples = loadDoubles(samplesPath);
    return true;
}

QString text(const char *field)
{
    return QString::fromUtf8(field);
}

// The same lines from our layer.
bool readWithOurLayer(const QString &path, Reading *out, QString *error)
{
    auto info = std::make_unique<edf_file_info_struct>();
    if (edf_open_for_reading(QFile::encodeName(path).constData(), info.get(), EDF_ANNOTATIONS_ALL) != 0) {
        *error = QStringLiteral("our layer: error %1").arg(info->file_type);
        return false;
    }
    QStringList &l = out->lines;
    l << QStringLiteral("type\t%1").arg(info->file_type) << QStringLiteral("signals\t%1").arg(info->signal_count)
      << QStringLiteral("file_duration\t%1").arg(info->file_duration)
      << QString::asprintf("start\t%04d-%02d-%02d %02d:%02d:%02d +%lld", info->start_year, info->start_month,
                           info->start_day, info->start_hour, info->start_minute, info->start_second,
                           info->start_subsecond)
      << "patient\t" + text(info->patient) << "recording\t" + text(info->recording)
      << "patient_code\t" + text(info->patient_code) << "sex\t" + text(info->sex)
      << "birth_date\t" + text(info->birth_date) << "patient_name\t" + text(info->patient_name)
      << "patient_additional\t" + text(info->patient_additional) << "admin_code\t" + text(info->admin_code)
      << "technician\t" + text(info->technician) << "equipment\t" + text(info->equipment)
      << "recording_additional\t" + text(info->recording_additional)
      << QStringLiteral("record_duration\t%1").arg(info->record_duration)
      << QStringLiteral("records\t%1").arg(info->data_records)
      << QStringLiteral("annotation_count\t%1").arg(info->annotation_count);
    for (int i = 0; i < info->signal_count; ++i) {
        const edf_signal_info_struct &s = info->signal_info[i];
        l << QString::asprintf("signal\t%s|%lld|%.10g|%.10g|%d|%d|%d|%s|%s|%s", s.label, s.samples_in_file,
                               s.physical_max, s.physical_min, s.digital_max, s.digital_min,
                               s.samples_per_record, s.physical_dimension, s.prefilter, s.transducer);
    }
    for (long long i = 0; i < info->annotation_count; ++i) {
        edf_annotation_struct a;
        edf_read_annotation_entry(info->handle, i, &a);
        l << QStringLiteral("annotation\t%1|%2|%3|%4")
                 .arg(a.onset)
                 .arg(a.duration)
                 .arg(text(a.duration_text), text(a.annotation));
    }
    bool ok = true;
    for (int i = 0; i < info->signal_count && ok; ++i) {
        QList<double> samples(info->signal_info[i].samples_in_file);
        ok = edf_read_signal_physical(info->handle, i, int(samples.size()), samples.data()) == samples.size();
        out->samples << samples;
    }
    edf_close_handle(info->handle);
    if (!ok)
        *error = QStringLiteral("our layer: short read");
    return ok;
}

// Both readers compute physical values from the same digital ones, maybe in
// another order: equal within rounding.
bool sameSamples(const QList<double> &a, const QList<double> &b, QString *where)
{
    if (a.size() != b.size()) {
        *where = QStringLiteral("%1 against %2 samples").arg(a.size()).arg(b.size());
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-9 * std::max(1.0, std::fabs(a[i]))) {
            *where = QStringLiteral("sample %1: %2 against %3").arg(i).arg(a[i], 0, 'g', 17).arg(b[i], 0, 'g', 17);
            return false;
        }
    }
    return true;
}

QString firstDifference(const QStringList &ours, const QStringList &theirs)
{
    for (qsizetype i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
        const QString a = ours.value(i), b = theirs.value(i);
        if (a != b)
            return QStringLiteral("line %1:\n ours:   %2\n theirs: %3").arg(i).arg(a, b);
    }
    return QString();
}

// Reads a file with both readers: true when they open it and see the same
// header, annotations and samples (what the other reader saw in *theirs).
bool bothReadAlike(const QString &path, const QString &samplesPath, Reading *theirs, QString *error)
{
    Reading ours;
    if (!readWithOtherReader(path, samplesPath, theirs, error) || !readWithOurLayer(path, &ours, error))
        return false;
    if (ours.lines != theirs->lines) {
        *error = firstDifference(ours.lines, theirs->lines);
        return false;
    }
    return sameSamples(ours.samples, theirs->samples, error);
}

} // namespace

class tst_EdfInterop : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void foreignFilesReadAlike_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mitdb-100") << QStringLiteral("ecg/mitdb-100.edf");
        QTest::newRow("test_generator_2") << QStringLiteral("edf/test_generator_2.edf");
    }
    void foreignFilesReadAlike()
    {
        QFETCH(QString, file);
        const QString original = kavtest::sharedDataPath(file);
        const QString copy = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".edf");
        QVERIFY(QFile::copy(original, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // The other reader refuses a unit holding a Latin-1 degree sign, which
        // ours accepts; it reads a copy with that byte replaced.
        QByteArray bytes = edftest::readAll(copy);
        const bool hasDegree = bytes.left(bytes.mid(184, 8).trimmed().toInt()).contains('\xb0');
        if (hasDegree) {
            const int header = bytes.mid(184, 8).trimmed().toInt();
            bytes.replace(0, header, bytes.left(header).replace('\xb0', '?'));
            QVERIFY(edftest::writeAll(copy, bytes));
        }

        Reading theirs, ours;
        QString error;
        QVERIFY2(readWithOtherReader(copy, m_dir.filePath(QStringLiteral("theirs.bin")), &theirs, &error),
                 qPrintable(error));
        QVERIFY2(readWithOurLayer(original, &ours, &error), qPrintable(error));
        if (hasDegree)
            ours.lines.replaceInStrings(QString(QChar(0xFFFD)), QStringLiteral("?"));
        QVERIFY2(ours.lines == theirs.lines, qPrintable(firstDifference(ours.lines, theirs.lines)));
        QVERIFY2(sameSamples(ours.samples, theirs.samples, &error), qPrintable(error));
        QVERIFY(!ours.samples.isEmpty());
    }

    void writtenFilesReadAlike_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("EDF+") << EDF_KIND_EDFPLUS;
        QTest::newRow("BDF+") << EDF_KIND_BDFPLUS;
    }
    // The program stores every sample negated; the other reader must see the
    // stored values, the patient fields and every annotation as written.
    void writtenFilesReadAlike()
    {
        QFETCH(int, kind);
        const QString path = m_dir.filePath(kind == EDF_KIND_BDFPLUS ? "written.bdf" : "written.edf");
        const QList<edftest::Signal> channels = {
            {"Fp1", 250, -2000, 2000, -32768, 32767, "uV", "HP:0.5Hz LP:35.0Hz"},
            {"ECG", 100, -65536, 65535, -32768, 32767, "uV", "0"},
            {"Resp", 7, -0.5, 12.25, -100, 2000, "mV", ""}};
        const int handle = edftest::openWriter(path, kind, channels);
        QVERIFY(handle >= 0);
        QCOMPARE(edf_set_annotation_signal_count(handle, 2), 0);
        QCOMPARE(edf_set_start_date_time(handle, 2023, 11, 30, 23, 59, 58), 0);
        QCOMPARE(edf_set_patient_name_text(handle, "Jane Roe"), 0);
        QCOMPARE(edf_set_patient_code_text(handle, "ID 42"), 0);
        QCOMPARE(edf_set_patient_extra_text(handle, "left handed"), 0);
        QCOMPARE(edf_set_birth_date(handle, 1980, 3, 5), 0);
        QCOMPARE(edf_set_patient_sex(handle, 0), 0);
        QCOMPARE(edf_set_admin_code_text(handle, "Study 7"), 0);
        QCOMPARE(edf_set_equipment_text(handle, "Headband 8"), 0);
        QCOMPARE(edf_set_recording_extra_text(handle, "after lunch"), 0);
        auto stored = [](int signal, long long k) {
            const double t = double(k);
            switch (signal) {
            case 0: return -(1500.0 * std::sin(t / 40.0));
            case 1: return -(30000.0 * std::cos(t / 17.0));
            default: return -std::fmod(t, 13.0);
            }
        };
        QCOMPARE(edftest::writeRecords(handle, channels, 5, stored), 0);
        QCOMPARE(edf_queue_annotation(handle, 0, -1, "Record start"), 0);
        QCOMPARE(edf_queue_annotation(handle, 12345, 20000, "Läuft – ok"), 0);
        QCOMPARE(edf_queue_annotation(handle, 40000, 0, "Device reconnect"), 0);
        QCOMPARE(edf_close_handle(handle), 0);

        Reading theirs;
        QString error;
        QVERIFY2(bothReadAlike(path, m_dir.filePath(QStringLiteral("theirs.bin")), &theirs, &error),
                 qPrintable(error));

        QVERIFY(theirs.lines.contains(QStringLiteral("patient_name\tJane Roe")));
        QVERIFY(theirs.lines.contains(QStringLiteral("patient_code\tID 42")));
        QVERIFY(theirs.lines.contains(QStringLiteral("birth_date\t05 mar 1980")));
        QVERIFY(theirs.lines.contains(QStringLiteral("sex\tFemale")));
        QVERIFY(theirs.lines.contains(QStringLiteral("equipment\tHeadband 8")));
        QVERIFY(theirs.lines.contains(QStringLiteral("start\t2023-11-30 23:59:58 +0")));
        QVERIFY(theirs.lines.contains(QStringLiteral("annotation\t0|-10000000||Record start")));
        QVERIFY(theirs.lines.contains(QStringLiteral("annotation\t12345000|20000000|2|Läuft – ok")));
        QVERIFY(theirs.lines.contains(QStringLiteral("annotation\t40000000|0|0|Device reconnect")));

        // Each stored value within one digital step of what was written.
        const int counts[] = {250 * 5, 100 * 5, 7 * 5};
        qsizetype at = 0;
        for (int s = 0; s < 3; ++s) {
            const edftest::Signal &sig = channels[s];
            const double step = (sig.physicalMax - sig.physicalMin) / (sig.digitalMax - sig.digitalMin);
            for (int k = 0; k < counts[s]; ++k, ++at) {
                const double expected = std::clamp(stored(s, k), sig.physicalMin, sig.physicalMax);
                QVERIFY2(std::fabs(theirs.samples[at] - expected) <= step * 1.0001,
                         qPrintable(QStringLiteral("signal %1 sample %2: %3 against %4")
                                        .arg(s).arg(k).arg(theirs.samples[at]).arg(expected)));
            }
        }
    }

    // A recording cut short in the middle of a record: the other reader
    // refuses a file whose size differs from its header; ours opens every
    // complete record, and they hold what the other reader sees in the file
    // as it was before the half record.
    void interruptedRecordingKeepsCompleteRecords()
    {
        const QString path = m_dir.filePath(QStringLiteral("crash.edf"));
        const QList<edftest::Signal> channels = {edftest::plain("C3", 50), edftest::plain("C4", 50)};
        const int handle = edftest::openWriter(path, EDF_KIND_EDFPLUS, channels);
        QVERIFY(handle >= 0);
        QCOMPARE(edftest::writeRecords(handle, channels, 4, [](int s, long long k) { return s * 100.0 + k; }), 0);
        const QByteArray complete = edftest::readAll(path);
        QList<double> half(50, 7.0);
        QCOMPARE(edf_write_signal_record(handle, half.constData()), 0);
        // The process dies here; the file keeps the half record.
        const QString crashed = m_dir.filePath(QStringLiteral("crashed.edf"));
        QVERIFY(QFile::copy(path, crashed));
        QCOMPARE(edf_close_handle(handle), 0);

        Reading ours, theirs;
        QString error;
        QVERIFY2(readWithOurLayer(crashed, &ours, &error), qPrintable(error));
        QVERIFY(ours.lines.contains(QStringLiteral("records\t4")));

        const QString whole = m_dir.filePath(QStringLiteral("whole.edf"));
        QVERIFY(edftest::writeAll(whole, complete));
        QVERIFY2(readWithOtherReader(whole, m_dir.filePath(QStringLiteral("theirs.bin")), &theirs, &error),
                 qPrintable(error));
        QVERIFY2(sameSamples(ours.samples, theirs.samples, &error), qPrintable(error));
    }

    // A recording process killed (kill -9) after its third record: the file
    // declares the records it holds, and both readers find every sample of
    // them and every annotation that was given before them. The one given
    // after the last record had no record to reach the disk with.
    void killedRecordingKeepsRecordsAndAnnotations()
    {
        const QString path = m_dir.filePath(QStringLiteral("killed.edf"));
        killRecorderAt({path}, "recorded\n");
        if (QTest::currentTestFailed())
            return;
        checkThreeRecordedSeconds(path);
    }

    // A recording killed right after its third record reached the disk, before
    // the header counted it: the file is a record longer than its header says
    // (and, with a lost write, ends inside a fourth). The other reader refuses
    // such a file; after the repair both read all three records and their
    // annotations, and a console entry names the file.
    void killedBetweenRecordAndCountIsRepaired_data()
    {
        QTest::addColumn<int>("tailBytes");
        QTest::newRow("whole records") << 0;
        QTest::newRow("partial record after them") << 150;
    }
    void killedBetweenRecordAndCountIsRepaired()
    {
        QFETCH(int, tailBytes);
        const QString path = m_dir.filePath(QStringLiteral("stopped.edf"));
        killRecorderAt({path, QStringLiteral("3")}, "stopped\n");
        if (QTest::currentTestFailed())
            return;
        if (tailBytes > 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(QByteArray(tailBytes, '\x01')), qint64(tailBytes));
        }

        Reading theirs;
        QString error;
        QVERIFY(!readWithOtherReader(path, m_dir.filePath(QStringLiteral("theirs.bin")), &theirs, &error));

        GlobalConsole::ClearText();
        const EdfRecordRepair::Result repaired = EdfRecordRepair::repairRecord(path);
        QCOMPARE(repaired.outcome, EdfRecordRepair::Outcome::Repaired);
        QCOMPARE(repaired.declaredRecords, qint64(2));
        QCOMPARE(repaired.completeRecords, qint64(3));
        QCOMPARE(repaired.bytesCut, qint64(tailBytes));
        QVERIFY(GlobalConsole::currentText().contains(path));
        checkThreeRecordedSeconds(path);
        QCOMPARE(EdfRecordRepair::repairRecord(path).outcome, EdfRecordRepair::Outcome::Intact);
    }

private:
    // Runs the recorder with arguments until it prints what it prints where
    // it waits, then kills it (SIGKILL: no destructor, no close).
    void killRecorderAt(const QStringList &arguments, const QByteArray &waitingText)
    {
        QProcess recorder;
        recorder.start(QStringLiteral(EDFRECORDER_PATH), arguments);
        QVERIFY2(recorder.waitForStarted(), qPrintable(recorder.errorString()));
        if (!recorder.waitForReadyRead(60000))
            QFAIL(qPrintable(kavtest::giveUp(recorder, QStringLiteral("the recorder said nothing within 60 s"))));
        QCOMPARE(recorder.readAllStandardOutput(), waitingText);
        recorder.kill();
        QVERIFY(recorder.waitForFinished(60000));
        QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
    }

    // Both readers find the recorder's three seconds, every sample of them
    // and every annotation given before them. The one given after the last
    // record had no record to reach the disk with.
    void checkThreeRecordedSeconds(const QString &path)
    {
        Reading theirs;
        QString error;
        QVERIFY2(bothReadAlike(path, m_dir.filePath(QStringLiteral("theirs.bin")), &theirs, &error),
                 qPrintable(error));
        QVERIFY(theirs.lines.contains(QStringLiteral("records\t3")));
        const QStringList annotations = theirs.lines.filter(QRegularExpression("^annotation\t"));
        QCOMPARE(annotations, (QStringList{"annotation\t2500000|0|0|second 0", "annotation\t12500000|0|0|second 1",
                                           "annotation\t22500000|0|0|second 2"}));

        EDFReader reader(path);
        QVERIFY(reader.open());
        QVERIFY(!reader.isFileCut());
        QCOMPARE(reader.lengthSamples(), qint64(150));
        const QList<float> c3 = reader.getChannelDataFloat(0, 0, 150);
        for (int i = 0; i < 150; ++i)
            QVERIFY(std::fabs(c3.at(i) - float(i)) <= 4000.0 / 65535.0);
        QCOMPARE(reader.getAnnotations(),
                 (QMap<qint64, QString>{{250, "second 0"}, {1250, "second 1"}, {2250, "second 2"}}));
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_EdfInterop)
#include "EdfInteropTest.moc"
