#include <QtTest>

#include "BackgroundWork.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "LanguageContext.h"
#include "PeakTimesText.h"
#include "RRSeries.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

// A record's stored analysis read on a worker (loadInBackground): it gives
// what the blocking reload() gives, for files of every version and for
// damaged ones, and nothing of it is there, or written, until it arrives.
class tst_ExperimentLoading : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsWhatReloadReads_data();
    void loadsWhatReloadReads();
    void nothingIsThereOrWrittenUntilItArrives();
    void destroyedWhileReadingWritesNothing();
    void editsAfterLoadingAreWhatAFreshAnalysisReads_data();
    void editsAfterLoadingAreWhatAFreshAnalysisReads();
    void aCommentOfMegabytesIsReadWhole();

private:
    QString recordPath() const { return m_dir->filePath(QStringLiteral("rec.edf")); }
    QString settingsPath() const { return recordPath() + QStringLiteral(".settings"); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// A record's analysis as the program wrote it before the peaks were kept to
// the last digit: six significant digits (exponent notation from 1000 s on),
// no PeaksAsDetected, a comment with a carriage return, two segments, the
// rodent template, the second channel, filters.
const char kOldSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Experiment>
    <PatientName>Anna Karlsdóttir</PatientName>
    <PatientComment>rest&#xd;
then walk</PatientComment>
    <ECGTemplate>Rodent</ECGTemplate>
    <ChannelIndex>2</ChannelIndex>
    <HPF>0.5</HPF>
    <LPF>0</LPF>
    <BSF>0</BSF>
    <Scale>1</Scale>
    <RRDetector>ECG</RRDetector>
    <RRData>812.5
1623.61
2431
3250.75
4070
4880.5
5701
6510
7333.3
8150
998412
999230
1.00005e+06
1.00087e+06
1.00169e+06
1.0025e+06</RRData>
    <SegmentsData>rest:0
walk:9</SegmentsData>
</Experiment>
)";

bool sameBits(const QList<double> &a, const QList<double> &b)
{
    return a.size() == b.size()
        && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(double) * a.size()) == 0);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an analysis holds after its file was read.
struct Read
{
    QMap<QString, QVariant> values;
    QList<double> peaks;
    QStringList segments;
    QString error;
    QList<int> intervals;
    QStringList indicators;
};

Read readOf(Experiment &experiment)
{
    Read read{experiment.getQVariantMap(), experiment.peaks, {}, experiment.errorString(), {}, {}};
    for (const Segment &segment : std::as_const(experiment.segments))
        read.segments << segment.name + QLatin1Char(':') + QString::number(segment.start);
    experiment.recalculate(KavrolinthCommon::BPM);
    read.intervals = experiment.rrMarkedInUnit;
    for (const CalcResult &result : std::as_const(experiment.calcResults))
        read.indicators << result.name + QLatin1Char('=') + result.valueText(3);
    return read;
}

} // namespace

void tst_ExperimentLoading::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
}

void tst_ExperimentLoading::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Two flat channels long enough for the stored peaks; nothing to detect.
    EDFWriter writer(recordPath(), {QStringLiteral("ECG1"), QStringLiteral("ECG2")}, 100, {}, {5000.0});
    QVERIFY(writer.isFileOpen());
    QVERIFY(writer.writeData({QList<float>(100 * 1010, 0.0f), QList<float>(100 * 1010, 0.0f)}));
    QVERIFY(writer.close());
}

void tst_ExperimentLoading::cleanup()
{
    BackgroundWork::settleAbandoned();
    m_dir.reset();
}

void tst_ExperimentLoading::loadsWhatReloadReads_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no settings file
    const QByteArray old(kOldSettings);
    QTest::newRow("written by an earlier version") << old;
    QTest::newRow("cut short in the peaks") << old.left(old.indexOf("1.00005e+06") + 5);
    QTest::newRow("no settings file") << QByteArray();
    QTest::newRow("not XML") << QByteArray("\x01\x02 not a settings file");
    QTest::newRow("newer, with elements unknown here")
        << QByteArray("<Experiment><Future>x</Future><RRData>1000\n1800\n2610</RRData>"
                      "<PeaksAsDetected>true</PeaksAsDetected><SegmentsData>A:1</SegmentsData></Experiment>");
}

void tst_ExperimentLoading::loadsWhatReloadReads()
{
    QFETCH(QByteArray, content);
    const auto writeSettings = [&] {
        QFile::remove(settingsPath());
        return content.isEmpty() || kavtest::writeFileContent(settingsPath(), content);
    };

    QVERIFY(writeSettings());
    Read blocking;
    {
        Experiment experiment(recordPath(), false);
        experiment.reload();
        QVERIFY(experiment.isReady());
        blocking = readOf(experiment);
    }
    QVERIFY(writeSettings());
    Experiment experiment(recordPath(), true);
    QSignalSpy loaded(&experiment, &Experiment::loaded);
    experiment.loadInBackground();
    QVERIFY(loaded.wait());
    // Before the write of peaks detected since clears it.
    const QString error = experiment.errorString();
    QTRY_VERIFY(experiment.isReady());
    Read background = readOf(experiment);
    background.error = error;

    QCOMPARE(background.values, blocking.values);
    QVERIFY(sameBits(background.peaks, blocking.peaks));
    QCOMPARE(background.segments, blocking.segments);
    QCOMPARE(background.error, blocking.error);
    QCOMPARE(background.intervals, blocking.intervals);
    QCOMPARE(background.indicators, blocking.indicators);
    if (content == QByteArray(kOldSettings))
        QCOMPARE(background.peaks.size(), 16);
    if (content.startsWith("<?xml"))
        QCOMPARE(background.values.value("PatientComment").toString(), QString("rest\r\nthen walk"));
    // Reading wrote nothing (a record without stored peaks is detected,
    // and the detection's peaks are written).
    if (!blocking.peaks.isEmpty())
        QCOMPARE(bytesOf(settingsPath()), content);

    // A file read incompletely is set aside before the first write over it.
    experiment.setPatientName(QStringLiteral("Changed"));
    const QStringList kept = QDir(m_dir->path()).entryList({"rec.edf.settings*.damaged"}, QDir::Files);
    const bool damaged = !blocking.error.isEmpty();
    QCOMPARE(kept.size(), damaged ? 1 : 0);
    if (damaged)
        QCOMPARE(bytesOf(m_dir->filePath(kept.first())), content);
}

void tst_ExperimentLoading::nothingIsThereOrWrittenUntilItArrives()
{
    QVERIFY(kavtest::writeFileContent(settingsPath(), kOldSettings));
    Experiment experiment(recordPath(), true);
    QSignalSpy loaded(&experiment, &Experiment::loaded);
    QSignalSpy ready(&experiment, &Experiment::ready);
    QSignalSpy reloaded(&experiment, &VXSettings::reloaded);
    experiment.loadInBackground();
    QVERIFY(experiment.isLoading());
    QVERIFY(!experiment.isReady());
    QVERIFY(experiment.peaks.isEmpty());
    QVERIFY(experiment.getPatientName().isEmpty());
    QCOMPARE(experiment.getChannelIndex(), 1);
    QCOMPARE(reloaded.size() + ready.size() + loaded.size(), 0);

    QVERIFY(loaded.wait());
    QVERIFY(!experiment.isLoading());
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(experiment.getPatientName(), QString("Anna Karlsdóttir"));
    QCOMPARE(experiment.getChannelIndex(), 2);
    QCOMPARE(experiment.peaks.size(), 16);
    QCOMPARE(experiment.peaks.at(12), 1000050.0);
    QCOMPARE(experiment.segments.size(), 2);
    QCOMPARE(bytesOf(settingsPath()), QByteArray(kOldSettings));
}

void tst_ExperimentLoading::destroyedWhileReadingWritesNothing()
{
    // Large enough that the worker is still reading when the object goes.
    QByteArray content("<Experiment><PatientName>P</PatientName><RRData>");
    for (int i = 1; i <= 300000; ++i)
        content += QByteArray::number(i * 800.25, 'f', 2) + '\n';
    content += "</RRData></Experiment>";
    QVERIFY(kavtest::writeFileContent(settingsPath(), content));
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto experiment = std::make_unique<Experiment>(recordPath(), true);
        QSignalSpy loaded(experiment.get(), &Experiment::loaded);
        experiment->loadInBackground();
        experiment.reset();
        QCOMPARE(loaded.size(), 0);
    }
    BackgroundWork::settleAbandoned();
    QCOMPARE(bytesOf(settingsPath()), content);
}

// Edits of the peaks after the stored analysis was read change the stored
// text and the RR series where the peaks changed: after each edit they are
// what the peaks give made anew, whatever version wrote the file, and the
// file read again holds the very peaks.
void tst_ExperimentLoading::editsAfterLoadingAreWhatAFreshAnalysisReads_data()
{
    QTest::addColumn<QByteArray>("content");
    QList<double> peaks;
    for (int i = 0; i < 1200; ++i)
        peaks.append(500 + i * 812.25 + (i % 7 == 0 ? 300 : 0));
    QTest::newRow("written by this version")
        << ("<Experiment><RRData>" + PeakTimesText::format(peaks).toLatin1() + "</RRData></Experiment>");
    QTest::newRow("written by an earlier version") << QByteArray(kOldSettings);
}

void tst_ExperimentLoading::editsAfterLoadingAreWhatAFreshAnalysisReads()
{
    QFETCH(QByteArray, content);
    QVERIFY(kavtest::writeFileContent(settingsPath(), content));
    Experiment experiment(recordPath(), true);
    QSignalSpy loaded(&experiment, &Experiment::loaded);
    experiment.loadInBackground();
    QVERIFY(loaded.wait());
    QVERIFY(experiment.isReady());
    experiment.recalculate(KavrolinthCommon::BPM);

    const auto edited = [&experiment](int kind) {
        QList<double> peaks = experiment.peaks;
        const qsizetype middle = peaks.size() / 2;
        switch (kind) {
        case 0: peaks.insert(middle, (peaks.at(middle - 1) + peaks.at(middle)) / 2); break;
        case 1: peaks.removeFirst(); break;
        case 2: peaks.last() += 7.5; break;
        case 3: peaks.append(peaks.last() + 805); break;
        case 4: peaks.removeAt(middle); break;
        default: peaks[1] -= 0.25; break;
        }
        return peaks;
    };
    for (int kind = 0; kind < 6; ++kind) {
        experiment.setPeaks(edited(kind));
        QCOMPARE(experiment.getRRData(), PeakTimesText::format(experiment.peaks));
        experiment.recalculate(KavrolinthCommon::BPM);
        const RRSeries fresh = RRSeries::fromPeaks(experiment.peaks, KavrolinthCommon::BPM);
        QCOMPARE(experiment.rrIntervals, fresh.rrIntervals);
        QCOMPARE(experiment.rrMarked, fresh.rrMarked);
        QCOMPARE(experiment.rrValid, fresh.rrValid);
        QCOMPARE(experiment.rrMarkedInUnit, fresh.rrMarkedInUnit);
        QCOMPARE(experiment.rrValidInUnit, fresh.rrValidInUnit);
        QCOMPARE(experiment.rhythmogram, fresh.rhythmogram);
    }
    // Lists written from outside are not taken for the series of the peaks.
    experiment.rrMarked = QList<int>(experiment.rrMarked.size(), 1);
    experiment.recalculate(KavrolinthCommon::BPM);
    QCOMPARE(experiment.rrMarked, RRSeries::fromPeaks(experiment.peaks, KavrolinthCommon::BPM).rrMarked);

    experiment.finishBackgroundSave();
    Experiment again(recordPath(), false);
    again.reload();
    QVERIFY(sameBits(again.peaks, experiment.peaks));
}

// A comment of tens of megabytes, a document pasted whole with its line
// ends and characters the file escapes: the analysis holds it whole, as
// the XML reader gives it, and reading it takes a few times its size in
// memory, not the reader's tokens of it besides.
void tst_ExperimentLoading::aCommentOfMegabytesIsReadWhole()
{
    const QByteArray line = "Ёлкин & Co. <ECG> \"rest\" then walk; pulse 72/min\r\n";
    const QString shown = QStringLiteral("Ёлкин & Co. <ECG> \"rest\" then walk; pulse 72/min\n");
    const QByteArray escaped = QByteArray(line).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    constexpr int kLines = 600000;
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n<PatientName>Subject</PatientName>\n"
                   "<PatientComment>");
        for (int i = 0; i < kLines; ++i)
            file.write(escaped);
        file.write("</PatientComment>\n<ECGTemplate>Rodent</ECGTemplate>\n<SegmentsData>A:0</SegmentsData>\n"
                   "</Experiment>\n");
    }
    const qint64 fileKiB = QFileInfo(settingsPath()).size() / 1024;
    QVERIFY(fileKiB > 30 * 1024);
    const QString expected = shown.repeated(kLines);

    const long before = kavtest::residentKiB();
    QVERIFY(kavtest::resetResidentPeak());
    {
        Experiment experiment(recordPath(), false, Experiment::SettingsOnly);
        QVERIFY(experiment.reload());
        QVERIFY(experiment.getPatientComment() == expected);
        QCOMPARE(experiment.getPatientName(), QStringLiteral("Subject"));
        QCOMPARE(experiment.getECGTemplate(), KavrolinthCommon::Rodent);
        QCOMPARE(experiment.getSegmentsData(), QStringLiteral("A:0"));
    }
    // The text as the file holds it and as the program holds it, once each.
    const long grown = kavtest::residentPeakKiB() - before;
    if (kavtest::residentSizesAreTheProgramsOwn())
        QVERIFY2(grown < 4 * fileKiB, qPrintable(QStringLiteral("%1 KiB for a file of %2 KiB").arg(grown).arg(fileKiB)));
}

QTEST_GUILESS_MAIN(tst_ExperimentLoading)
#include "tst_ExperimentLoading.moc"
