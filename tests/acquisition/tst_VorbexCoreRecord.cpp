// Records written by the hub from the generator: files, log, annotations,
// pause and continue.
#include "ChildProcess.h"
#include "EDFReader.h"
#include "EdfRecordRepair.h"
#include "EdfLibraryReading.h"
#include "FileSizeLimit.h"
#include "FilesInUse.h"
#include "FakeClock.h"
#include "GeneratorVirtualDevice.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "UnprivilegedUser.h"
#include "VirtualDevicesSettings.h"
#include "edf/EdfFileLayer.h"
#include "FakeDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The generator running through a hub, stepped by a fake clock.
struct GeneratorHub
{
    explicit GeneratorHub(const QString &names = QStringLiteral("O1,T3,Fp1"), int rate = 125)
    {
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(names);
        settings.setGeneratorSamplingRate(rate);
        hub.setVirtualDeviceSettings(&settings);
        hub.startDeviceSearch();
        started = hub.startDevice(hub.foundInfo(QStringLiteral("GeneratorDevice")));
        hub.generator->onDataTimer();
    }
    // One second of samples through the pipeline.
    void second()
    {
        clock.advance(1000);
        hub.generator->onDataTimer();
        kavtest::deliverQueued();
    }

    FakeClock clock;
    VirtualDevicesSettings settings;
    TestVorbexCore hub;
    bool started = false;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList annotationTexts(const QString &path)
{
    EDFReader reader(path);
    if (!reader.open())
        return {QStringLiteral("<not opened>")};
    QList<edf_annotation_struct> list;
    reader.getAnnotationList(list);
    QStringList texts;
    for (const edf_annotation_struct &a : list)
        texts << QString::fromUtf8(a.annotation) + QLatin1Char('@') + QString::number(a.onset / 10000);
    return texts;
}

} // namespace

class TestVorbexCoreRecord : public QObject
{
    Q_OBJECT

private slots:
    // Every switch on: the files in their order, the EDF holding exactly the
    // blocks the live view received (none of the pause), the prefilters, the
    // log's lines and the pause annotation.
    void fullLifecycle()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        QVERIFY(g.started);
        TestVorbexCore &hub = g.hub;
        hub.enableRecordRawEDF(true);
        hub.enableRecordTDF(true);
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        QSignalSpy started(&hub, &VorbexCore::recordStarted);
        QSignalSpy stopped(&hub, &VorbexCore::recordStopped);
        QSignalSpy annotations(&hub, &VorbexCore::newAnnotation);

        const QString base = dir.path() + QStringLiteral("/new/Test");
        const qint64 t0 = g.clock.now();
        QCOMPARE(hub.startRecord(base + QStringLiteral(".EDF"), true), base + QStringLiteral(".edf"));
        QCOMPARE(started.count(), 1);
        QVERIFY(hub.isRecording());
        g.second();
        g.second();
        QCOMPARE(hub.currentRecordDuration(), 2.0f);
        QVERIFY(hub.pauseRecord());
        QVERIFY(!hub.pauseRecord());
        const qint64 tPause = g.clock.now();
        g.second(); // shown, not recorded
        g.clock.advance(234);
        const qint64 tContinue = g.clock.now();
        QVERIFY(hub.continueRecord(QString()));
        QVERIFY(!hub.continueRecord(QString()));
        g.second();
        const qint64 tStop = g.clock.now();
        const QStringList files = hub.stopRecord();
        QCOMPARE(files, QStringList({base + ".edf", base + ".raw.bdf", base + ".log", base + ".zvd", base + ".tdf"}));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped[0][1].toFloat(), 3.0f);
        QVERIFY(!hub.isRecording());
        QCOMPARE(hub.currentRecordDuration(), 0.0f);
        QCOMPARE(annotations.count(), 1);
        QCOMPARE(annotations[0][0].toString(), QStringLiteral("PAUSED 1.2s"));
        QCOMPARE(annotations[0][1].toInt(), 2000);

        QCOMPARE(data.count(), 4);
        QList<QList<float>> recorded(3);
        for (int b : {0, 1, 3}) {
            const auto block = data[b][0].value<QList<QList<float>>>();
            for (int c = 0; c < 3; ++c)
                recorded[c] += block[c];
        }
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QCOMPARE(reader.getChannelNames(), QStringList({"O1", "T3", "Fp1"}));
        QCOMPARE(reader.samplingRate(), 125.0f);
        // The writer completes the last record on close, even an empty one.
        QVERIFY(reader.getSeconds() >= 3.0);
        QCOMPARE(reader.getFilters(), (QMap<QString, float>{{"HP", 2}, {"LP", 40}, {"BS", 50}}));
        for (int c = 0; c < 3; ++c) {
            const QList<float> back = reader.getChannelDataFloat(uint(c), 0, 375);
            QCOMPARE(back.size(), 375);
            for (int k = 0; k < 375; ++k) {
                if (std::abs(back[k] - recorded[c][k]) > 0.07f)
                    QFAIL(qPrintable(QStringLiteral("channel %1 sample %2: %3 vs %4")
                                         .arg(c).arg(k).arg(back[k]).arg(recorded[c][k])));
            }
        }
        reader.close();
        // 404 samples recorded: the last record's zeros after 3.232 s are marked.
        const QStringList marks{"PAUSED 1.2s@2000", "Padding, not recorded@3232"};
        QCOMPARE(annotationTexts(base + ".edf"), marks);
        QCOMPARE(annotationTexts(base + ".raw.bdf"), marks);

        const auto line = [](qint64 t, const QString &key, const QString &value) {
            return QString::number(t) + "\t" + key + "\t" + value + "\r\n";
        };
        const QString date = QDateTime::fromMSecsSinceEpoch(t0).toString(Qt::ISODateWithMs);
        const QString log = line(t0, "Device", "GeneratorDevice") + line(t0, "Date", date)
                            + line(t0, "Timestamp", QString::number(t0)) + line(t0, "Frequency", "125")
                            + line(t0, "Channels", "O1,T3,Fp1") + line(t0, "ChannelCount", "3")
                            + line(t0, "HPF", "2") + line(t0, "LPF", "40") + line(t0, "BSF", "50")
                            + line(t0, "BSF2", "0") + line(tPause, "RECORD_PAUSE", "")
                            + line(tContinue, "PAUSED", "1.2s") + line(tContinue, "RECORD_CONTINUE", "")
                            + line(tContinue, "Annotation", "PAUSED 1.2s") + line(tStop, "StopRecord", "");
        QCOMPARE(QString::fromUtf8(readAll(base + ".log")), log);
    }

    // A mark made while the record is paused belongs where the pause began:
    // the files hold no time of the pause, and a mark past their data is one
    // other readers drop. The log says the same, and the live view still
    // gets its mark.
    void marksMadeDuringAPauseStayInsideTheRecord()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        QVERIFY(g.started);
        TestVorbexCore &hub = g.hub;
        hub.enableRecordRawEDF(true);
        QSignalSpy annotations(&hub, &VorbexCore::newAnnotation);
        const QString base = dir.path() + QStringLiteral("/rec");
        QVERIFY(!hub.startRecord(base, true).isEmpty());
        for (int s = 0; s < 3; ++s)
            g.second();
        QVERIFY(hub.pauseRecord());
        const qint64 tPause = g.clock.now();
        g.second();
        g.clock.advance(3400);
        hub.addAnnotation(QStringLiteral("Stim"), -1, -1);
        g.clock.advance(5000);
        hub.addAnnotation(QStringLiteral("Stim 2"), -1, -1);
        QVERIFY(hub.continueRecord(QString()));
        g.second();
        g.second();
        hub.addAnnotation(QStringLiteral("After"), -1, -1);
        hub.stopRecord();

        QStringList live;
        for (const QList<QVariant> &call : std::as_const(annotations))
            live << call.at(0).toString() + QLatin1Char('@') + QString::number(call.at(1).toInt());
        const QStringList marks{"Stim@3000", "Stim 2@3000", "PAUSED 9.4s@3000", "After@5000"};
        QCOMPARE(live, marks);
        for (const QString &file : {base + ".edf", base + ".raw.bdf"}) {
            QCOMPARE(annotationTexts(file).mid(0, 4), marks);
            qint64 records = 0;
            QList<double> samples;
            QString error;
            QStringList theirs;
            QVERIFY2(kavtest::readWithEdfLibrary(QStringLiteral(EDFCHECK_PATH), file, &records, &samples, &error,
                                                 &theirs),
                     qPrintable(error));
            QCOMPARE(theirs.mid(0, 4), marks);
            for (const QString &mark : std::as_const(theirs))
                QVERIFY2(mark.section(QLatin1Char('@'), -1).toLongLong() < records * 1000, qPrintable(mark));
        }
        QStringList logged;
        for (const QString &line : QString::fromUtf8(readAll(base + ".log")).split("\r\n", Qt::SkipEmptyParts)) {
            if (line.contains(QStringLiteral("\tAnnotation\t")))
                logged << line.section(QLatin1Char('\t'), 2) + QLatin1Char('@') + line.section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(logged.mid(0, 2), QStringList({"Stim@" + QString::number(tPause), "Stim 2@" + QString::number(tPause)}));
    }

    // Without `full` neither the raw BDF nor the band-power table is written,
    // the text file is; without a device nothing opens.
    void partialRecordAndNoDevice()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        g.hub.enableRecordRawEDF(true);
        g.hub.enableRecordTDF(true);
        const QString base = dir.path() + QStringLiteral("/p");
        QCOMPARE(g.hub.startRecord(base, false), base + ".edf");
        g.second();
        QCOMPARE(g.hub.stopRecord(), QStringList({base + ".edf", base + ".log", base + ".tdf"}));
        QVERIFY(!QFile::exists(base + ".raw.bdf"));
        QVERIFY(!QFile::exists(base + ".zvd"));
        QVERIFY(g.hub.stopRecord().isEmpty());

        g.hub.stopDevice();
        QSignalSpy started(&g.hub, &VorbexCore::recordStarted);
        QVERIFY(g.hub.startRecord(base + "2", true).isEmpty());
        QVERIFY(!g.hub.isRecording());
        QCOMPARE(started.count(), 0);
    }

    // The files the writers hold open are known as in use until the stop,
    // so the file actions leave them where the writers write.
    void recordFilesAreInUseWhileRecorded()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        QVERIFY(g.started);
        g.hub.enableRecordRawEDF(true);
        g.hub.enableRecordTDF(true);
        const QString base = dir.path() + QStringLiteral("/r");
        const QStringList files{base + ".edf", base + ".raw.bdf", base + ".log", base + ".tdf"};
        QCOMPARE(g.hub.startRecord(base, true), base + ".edf");
        g.second();
        for (const QString &file : files)
            QVERIFY2(!FilesInUse::heldAt(file).isEmpty(), qPrintable(file));
        QCOMPARE(FilesInUse::heldAt(dir.path()).isEmpty(), false);
        g.hub.stopRecord();
        for (const QString &file : files)
            QVERIFY2(FilesInUse::heldAt(file).isEmpty(), qPrintable(file));
        QVERIFY(FilesInUse::heldAt(dir.path()).isEmpty());
    }

    // At 125 Hz a low-pass of 100 Hz and a band-stop of 70 Hz pass the
    // signal through: the record names neither, in its header or in the
    // annotation of a filter change.
    void filtersThatCannotActAreNotClaimed()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        g.hub.setFilters(100, 2, 70, 0);
        const QString base = dir.path() + QStringLiteral("/f");
        QCOMPARE(g.hub.startRecord(base, false), base + ".edf");
        g.second();
        g.hub.setLPF(30, true);
        g.second();
        QVERIFY(!g.hub.stopRecord().isEmpty());
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QCOMPARE(reader.getFilters(), (QMap<QString, float>{{"HP", 2}}));
        reader.close();
        const QStringList texts = annotationTexts(base + ".edf");
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().startsWith(QStringLiteral("LP:30.0;HP:2.0;BS:0.0;@")), qPrintable(texts.first()));
    }

    // An empty path names the record after the clock, inside the data folder
    // whether or not it ends with a separator.
    void emptyPathUsesTheDataFolder()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        g.hub.setDataFolder(dir.path());
        const QString name = QDateTime::fromMSecsSinceEpoch(g.clock.now()).toString("yyyy.MM.dd-hh.mm.ss.zzz");
        QCOMPARE(g.hub.startRecord(QString(), false), dir.path() + "/" + name + ".edf");
        QCOMPARE(g.hub.lastRecordFileName(), dir.path() + "/" + name);
    }

    // Stopping the device closes the record it was feeding.
    void stoppingTheDeviceClosesTheRecord()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        QSignalSpy stopped(&g.hub, &VorbexCore::recordStopped);
        g.hub.startRecord(dir.path() + "/d", false);
        g.second();
        g.hub.stopDevice();
        QVERIFY(!g.hub.isRecording());
        QCOMPARE(stopped.count(), 1);
        EDFReader reader(dir.path() + "/d.edf");
        QVERIFY(reader.open());
        QVERIFY(reader.getSeconds() >= 1.0);
    }

    // Items kept before the start: within 5 s of it they are written into
    // the log (annotations also at the EDF's start), older ones are dropped;
    // the EDF gets the transliterated text, the log and the signal the typed
    // one; a field cannot start a line of its own.
    void keptItemsAndAnnotations()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        TestVorbexCore &hub = g.hub;
        QSignalSpy annotations(&hub, &VorbexCore::newAnnotation);
        QCOMPARE(hub.addAnnotation("old", -1, -1), -1);
        g.clock.advance(3000);
        QVERIFY(!hub.addLogItem("x\n1\tForged\t", "Key", QDateTime()));
        QCOMPARE(hub.addAnnotation("kept", -1, -1), -1);
        QCOMPARE(annotations.count(), 0);
        g.clock.advance(3000);
        const QString base = dir.path() + "/k";
        hub.startRecord(base, false);
        g.clock.advance(500);
        hub.addAnnotation(QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"), -1, -1);
        QCOMPARE(annotations.count(), 1);
        QCOMPARE(annotations[0][0].toString(), QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"));
        QCOMPARE(annotations[0][1].toInt(), 500);
        g.second();
        hub.stopRecord();

        const QStringList lines = QString::fromUtf8(readAll(base + ".log")).split("\r\n", Qt::SkipEmptyParts);
        QStringList tail;
        for (const QString &l : lines.mid(10))
            tail << l.section('\t', 1);
        QCOMPARE(tail, QStringList({"Key\tx\\n1\\tForged\\t", "Annotation\tkept",
                                    QString::fromUtf8("Annotation\t\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"),
                                    "StopRecord\t"}));
        QCOMPARE(annotationTexts(base + ".edf"), QStringList({"kept@0", "Privet@500", "Padding, not recorded@7496"}));
    }

    // A file that can no longer grow (full disk) is reported once and left
    // behind; the other files and the live signals go on.
    void failedWriterIsDroppedAndReported()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        TestVorbexCore &hub = g.hub;
        hub.enableRecordRawEDF(true);
        hub.enableRecordTDF(true);
        QSignalSpy failed(&hub, &VorbexCore::recordWriterFailed);
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        const QString base = dir.path() + "/f";
        hub.startRecord(base, true);
        {
            kavtest::FileSizeLimit limit(4000);
            if (!limit.active())
                QSKIP("file size limit not available");
            for (int s = 0; s < 6; ++s)
                g.second();
        }
        QCOMPARE(data.count(), 6);
        QStringList paths;
        for (const QList<QVariant> &args : failed) {
            paths << args[0].toString();
            // Each in the system's words, for the message that names the file.
            QCOMPARE(args[1].toString(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        }
        paths.sort();
        QCOMPARE(paths, QStringList({base + ".edf", base + ".raw.bdf", base + ".tdf"}));
        QSignalSpy stopped(&hub, &VorbexCore::recordStopped);
        // The files are good up to the failure: still the record's, and the
        // seconds reported are those the EDF holds.
        QCOMPARE(hub.stopRecord(),
                 QStringList({base + ".edf", base + ".raw.bdf", base + ".log", base + ".zvd", base + ".tdf"}));
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QVERIFY(reader.getSeconds() >= 1.0);
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(double(stopped[0][1].toFloat()), reader.getSeconds());
    }

    // A record whose signal file cannot be written does not start at all,
    // and says why; nothing of it is left open.
    void recordWithoutItsFileIsRefused_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<float>("rate");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << 2 << 250.0f << true << "cannot be created";
        QTest::newRow("too many channels") << EDF_MAX_SIGNALS + 1 << 250.0f << false << "more than a record file holds";
        QTest::newRow("rate no record fits") << 2 << 1e-9f << false << "whole number of samples";
    }
    void recordWithoutItsFileIsRefused()
    {
        QFETCH(int, channels);
        QFETCH(float, rate);
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath("ro");
        QVERIFY(QDir().mkpath(folder));
        if (readOnlyFolder)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const kavtest::UnprivilegedUser user({dir.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        TestVorbexCore hub;
        hub.setFilters(0, 0, 0, 0); // no filter is made for rates this low
        QVERIFY(hub.createDevice(channels, rate));
        QCOMPARE(hub.getCurrentDeviceFrequency(), rate);
        QSignalSpy failed(&hub, &VorbexCore::recordWriterFailed);
        QSignalSpy started(&hub, &VorbexCore::recordStarted);
        QSignalSpy recording(&hub, &VorbexCore::isRecordingChanged);
        const QString base = folder + "/r";
        QCOMPARE(hub.startRecord(base, true), QString());
        QVERIFY(!hub.isRecording());
        QCOMPARE(started.size(), 0);
        QCOMPARE(recording.size(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), base + ".edf");
        QVERIFY2(failed[0][1].toString().contains(reason), qPrintable(failed[0][1].toString()));
        QVERIFY(!QFile::exists(base + ".edf"));
        QVERIFY(hub.stopRecord().isEmpty());
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A rate keeps its time base: the records hold a whole number of
    // samples and last a second at most (whole rates exactly as always:
    // one second of rate samples), the file lasts as long as the samples it
    // holds to within one record, the zeros that complete the last record
    // are marked as not recorded, and the EDF library reads it all.
    void recordsOfEveryRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("recordSamples");
        QTest::addColumn<double>("recordSeconds");
        QTest::newRow("250 Hz, whole seconds") << 250.0 << 3.0 << 250 << 1.0;
        QTest::newRow("500 Hz, half a second more") << 500.0 << 10.5 << 500 << 1.0;
        QTest::newRow("333.33 Hz") << 333.33 << 9.0 << 100 << 0.3;
        QTest::newRow("1000/3 Hz") << 1000.0 / 3.0 << 9.0 << 100 << 0.3;
        QTest::newRow("999.9 Hz") << 999.9 << 10.0 << 999 << 0.9991;
        QTest::newRow("2047.9 Hz") << 2047.9 << 3.0 << 2047 << 0.999561;
        QTest::newRow("1.5 Hz") << 1.5 << 10.0 << 1 << 0.666667;
        QTest::newRow("0.5 Hz") << 0.5 << 10.0 << 1 << 2.0;
    }
    void recordsOfEveryRate()
    {
        QFETCH(double, rate);
        QFETCH(double, seconds);
        QFETCH(int, recordSamples);
        QFETCH(double, recordSeconds);
        QTemporaryDir dir;
        TestVorbexCore hub;
        hub.setFilters(0, 0, 0, 0); // no filter is made for rates this low
        QVERIFY(hub.createDevice(2, float(rate)));
        const QString base = dir.filePath("odd");
        QCOMPARE(hub.startRecord(base, false), base + ".edf");
        const int samples = int(std::lround(rate * seconds));
        for (int k = 0; k < samples; ++k)
            QVERIFY(!hub.addDataChannelWise({{float(k % 1000)}, {-float(k % 1000)}}).data.isEmpty());
        hub.stopRecord();

        const qint64 records = (samples + recordSamples - 1) / recordSamples;
        const qint64 recordUnits = std::llround(recordSeconds * EDF_TIME_UNITS_PER_SECOND);
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QCOMPARE(reader.samplesPerRecord(), qint64(recordSamples));
        QCOMPARE(reader.recordDuration(), recordUnits);
        QCOMPARE(reader.lengthSamples(), records * recordSamples);
        QVERIFY2(std::abs(double(reader.samplingRate()) - rate) < rate * 2e-5,
                 qPrintable(QString::number(reader.samplingRate())));
        // What was recorded, and never a whole record more.
        const double recorded = samples / rate;
        QVERIFY2(reader.getSeconds() >= recorded - 1e-3 && reader.getSeconds() < recorded + recordSeconds,
                 qPrintable(QString::number(reader.getSeconds())));

        QList<edf_annotation_struct> annotations;
        reader.getAnnotationList(annotations);
        reader.close();
        QList<edf_annotation_struct> padding;
        for (const edf_annotation_struct &a : std::as_const(annotations)) {
            if (std::strcmp(a.annotation, "Padding, not recorded") == 0)
                padding << a;
        }
        const bool padded = samples % recordSamples != 0;
        QVERIFY2(padding.size() == (padded ? 1 : 0), qPrintable(annotationTexts(base + ".edf").join(", ")));
        if (padded) {
            // From the end of the samples to the end of the file, to 0.1 ms.
            const edf_annotation_struct &mark = padding.first();
            QVERIFY2(std::abs(mark.onset / 1e7 - recorded) <= 1e-4, qPrintable(QString::number(mark.onset)));
            QVERIFY2(std::abs((mark.onset + mark.duration) / 1e7 - records * recordSeconds) <= 2e-4,
                     qPrintable(QString::number(mark.duration)));
        }

        qint64 libraryRecords = 0;
        QList<double> librarySamples;
        QString error;
        QVERIFY2(kavtest::readWithEdfLibrary(QStringLiteral(EDFCHECK_PATH), base + ".edf", &libraryRecords,
                                             &librarySamples, &error),
                 qPrintable(error));
        QCOMPARE(libraryRecords, records);
        QCOMPARE(librarySamples.size(), 2 * records * recordSamples);
        // The first channel's last sample, as stored (negated).
        QCOMPARE(std::lround(librarySamples.at(samples - 1)), -long((samples - 1) % 1000));
    }

    // Starting another device closes the record of the one it replaces: the
    // new device's samples never land under the old header.
    void startingAnotherDeviceClosesTheRecord()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        TestVorbexCore &hub = g.hub;
        QSignalSpy stopped(&hub, &VorbexCore::recordStopped);
        const QString base = dir.filePath("replaced");
        hub.startRecord(base, false);
        g.second();
        g.second();
        FakeDevice *other = hub.addFakeDevice(QStringLiteral("ZV-2 (0009)"), {"O1", "O2"}, 500);
        QVERIFY(hub.startDevice(hub.foundInfo(QStringLiteral("ZV-2 (0009)"))));
        QVERIFY(!hub.isRecording());
        QCOMPARE(stopped.size(), 1);
        for (int s = 0; s < 3; ++s) {
            other->pushSamples(500);
            kavtest::deliverQueued();
        }
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QCOMPARE(reader.getSeconds(), 2.0);
    }

    // A log that cannot be written and an added file cut short are reported
    // like a failed writer; the record goes on.
    void failedLogAndAddedFileAreReported()
    {
        QTemporaryDir dir;
        GeneratorHub g;
        TestVorbexCore &hub = g.hub;
        const QString base = dir.filePath("l");
        QVERIFY(QDir().mkpath(base + ".log")); // the log's name taken by a folder
        QSignalSpy failed(&hub, &VorbexCore::recordWriterFailed);
        QCOMPARE(hub.startRecord(base, false), base + ".edf");
        hub.addAnnotation("a", -1, -1);
        g.second();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), base + ".log");
        {
            kavtest::FileSizeLimit limit(100);
            if (!limit.active())
                QSKIP("file size limit not available");
            QVERIFY(!hub.addFileToRecord("bin", QByteArray(1000, 'x')));
        }
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed[1][0].toString(), base + ".bin");
        QVERIFY(hub.addFileToRecord("txt", "small"));
        const QStringList files = hub.stopRecord();
        QVERIFY(files.contains(base + ".bin"));
        QVERIFY(files.contains(base + ".txt"));
        QVERIFY(hub.isRecording() == false);
    }

    void addFileToRecord_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "notes.txt" << true;
        QTest::newRow("own edf") << "EDF" << false;
        QTest::newRow("own raw bdf") << "raw.bdf" << false;
        QTest::newRow("own log") << "log" << false;
        QTest::newRow("own settings") << "settings" << false;
        QTest::newRow("own tdf") << "tdf" << false;
        QTest::newRow("slash") << "x/y" << false;
        QTest::newRow("backslash") << "x\\y" << false;
        QTest::newRow("parent") << "./../../out" << false;
        QTest::newRow("empty") << "" << false;
    }

    // An added file lies beside the record's own and never replaces one.
    void addFileToRecord()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        GeneratorHub g;
        QVERIFY(!g.hub.addFileToRecord("txt", "x"));
        const QString base = dir.path() + "/a/r";
        g.hub.startRecord(base, false);
        g.second();
        QCOMPARE(g.hub.addFileToRecord(suffix, "added"), accepted);
        const QStringList files = g.hub.stopRecord();
        QCOMPARE(files.contains(base + "." + suffix), accepted || suffix == "log");
        if (!accepted)
            QVERIFY(readAll(base + "." + suffix) != "added");
        EDFReader reader(base + ".edf");
        QVERIFY(reader.open());
        QVERIFY(readAll(base + ".log").startsWith(QByteArray::number(g.clock.now() - 1000)));
        if (accepted)
            QCOMPARE(readAll(base + "." + suffix), QByteArray("added"));
    }
    // A recording process killed (kill -9) while it records: the filtered
    // EDF+ and the raw BDF+ it leaves behind open with every record that was
    // on disk before the kill, each record full of signal, and the EDF
    // library reads the same records and samples as our reader.
    void killedRecordingKeepsItsRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("killed.edf"));
        QProcess recorder;
        recorder.start(QStringLiteral(HUBRECORDER_PATH), {path, QStringLiteral("3")});
        QVERIFY2(recorder.waitForStarted(), qPrintable(recorder.errorString()));
        QByteArray line;
        while (!line.contains('\n') && recorder.waitForReadyRead(60000))
            line += recorder.readAllStandardOutput();
        if (!line.startsWith("records "))
            QFAIL(qPrintable(kavtest::giveUp(recorder, QStringLiteral("the recorder did not say how many records it wrote"), line)));
        const qint64 reported = line.mid(8).trimmed().toLongLong();
        QVERIFY(reported >= 3);
        recorder.kill(); // SIGKILL: no destructor, no close
        QVERIFY(recorder.waitForFinished(60000));
        QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);

        constexpr int rate = 250;
        for (const QString &file : {path, dir.filePath(QStringLiteral("killed.raw.bdf"))}) {
            // A kill between a record's write and its count leaves one record
            // more than the header declares, which other readers refuse; the
            // program mends it before opening a record.
            const EdfRecordRepair::Result repair = EdfRecordRepair::repairRecord(file);
            QVERIFY2(repair.outcome == EdfRecordRepair::Outcome::Intact
                         || repair.outcome == EdfRecordRepair::Outcome::Repaired,
                     qPrintable(file + QStringLiteral(": ") + repair.reason));
            EDFReader reader(file);
            QVERIFY2(reader.open(), qPrintable(file));
            QCOMPARE(reader.getChannelNames(), QStringList({"O1", "O2", "C3", "C4"}));
            const qint64 n = reader.lengthSamples();
            QVERIFY2(n >= reported * rate, qPrintable(QStringLiteral("%1: %2 samples").arg(file).arg(n)));
            QCOMPARE(n % rate, 0);

            qint64 records = 0;
            QList<double> theirs;
            QString error;
            QVERIFY2(kavtest::readWithEdfLibrary(QStringLiteral(EDFCHECK_PATH), file, &records, &theirs, &error),
                     qPrintable(error));
            QCOMPARE(records * rate, n);
            QCOMPARE(theirs.size(), 4 * n);
            for (int c = 0; c < 4; ++c) {
                const QList<float> ours = reader.getChannelDataFloat(uint(c), 0, n);
                QCOMPARE(ours.size(), n);
                for (qint64 k = 0; k < n; ++k) {
                    // The program stores its samples negated and reads them back.
                    if (!std::isfinite(ours[k]) || std::abs(ours[k] + float(theirs[c * n + k])) > 0.07f)
                        QFAIL(qPrintable(QStringLiteral("%1 channel %2 sample %3: %4 vs %5")
                                             .arg(file).arg(c).arg(k).arg(ours[k]).arg(-theirs[c * n + k])));
                }
                // Every record carries the generator's wave, none is a hole of zeros.
                for (qint64 r = 0; r < n / rate; ++r) {
                    const auto [low, high] = std::minmax_element(ours.begin() + r * rate, ours.begin() + (r + 1) * rate);
                    QVERIFY2(*high - *low > 1.0f, qPrintable(QStringLiteral("%1 channel %2 record %3 is flat")
                                                                 .arg(file).arg(c).arg(r)));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestVorbexCoreRecord)
#include "tst_VorbexCoreRecord.moc"
