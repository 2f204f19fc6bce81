#include <QtTest>

#include <sys/stat.h>

#include "ECGProcessor.h"
#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "FileSizeLimit.h"
#include "HeldSettingsWrite.h"
#include "LanguageContext.h"
#include "Experiment.h"
#include "PeakTimesText.h"
#include "RRHistogram.h"
#include "ScriptedMessageBoxes.h"
#include "SettingsSaves.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

// The record analysis over records written for the test: three minutes of a
// real ECG (MIT-BIH record 100) at 360 Hz, a second channel holding a later
// part of the same ECG, stored the way the program stores its records.
class tst_Experiment : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpenDetectsAndSavesOnDestruction();
    void autoSaveOffWritesNothing();
    void closingWritesOnlyWhatChanged_data();
    void closingWritesOnlyWhatChanged();
    void storedPeaksAndFiltersReadWithoutDetecting();
    void propertiesClamp_data();
    void propertiesClamp();
    void detectorChangeDetectsAgain();
    void channelChangeDetectsOnThatChannel();
    void setPeaksStoresExactTimes();
    void emptyPeakEditDetectsAgain();
    void peakEditDoesNotWaitForTheDisk();
    void rodentTemplateDetectsWithRodentScale();
    void derivedSeriesAndIndicators();
    void segmentOffset();
    void peakTimeSeconds();
    void detectionInMicrovoltsWhateverTheUnit_data();
    void detectionInMicrovoltsWhateverTheUnit();
    void recordWithoutChannelsIsReadyAndKeepsItsFile();
    void unreadableRecordKeepsItsFile();
    void pulseRangeFile();
    void pulseRangeFileThatCannotBeWritten();
    void texts_data();
    void texts();
    void englishSegmentName();

private:
    QString recordPath(const QString &name = QStringLiteral("rec.edf")) const;
    // Peaks as the analysis finds them on channel (from 0) of the record.
    QList<double> detect(int channel, bool wavelet = true, float timeScale = 1.0f,
                        const QString &record = QString()) const;

    QList<float> m_ecg;   // the first channel, uV
    QList<float> m_later; // the second
    std::unique_ptr<QTemporaryDir> m_dir;
    KavrolinthCommon::DimensionRR m_unit = KavrolinthCommon::BPM;
};

namespace {

constexpr int kRate = 360;
constexpr int kSeconds = 180;

bool writeRecord(const QString &path, const QList<QList<float>> &channels, int rate = kRate)
{
    QList<QString> labels;
    for (qsizetype c = 0; c < channels.size(); ++c)
        labels.append(QStringLiteral("ECG%1").arg(c + 1));
    EDFWriter writer(path, labels, rate, {}, {5000.0});
    if (!writer.isFileOpen())
        return false;
    const bool written = channels.isEmpty() || writer.writeData(channels);
    return writer.close() && written;
}

bool sameBits(const QList<double> &a, const QList<double> &b)
{
    return a.size() == b.size()
        && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(double) * a.size()) == 0);
}

QString defaultSegmentName()
{
    return QCoreApplication::translate("Experiment", "Отрезок") + " 1";
}

} // namespace

void tst_Experiment::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
    const QList<float> all = kavtest::referenceEcg();
    QVERIFY(all.size() > 20 * 60 * kRate);
    m_ecg = all.mid(0, kSeconds * kRate);
    m_later = all.mid(10 * 60 * kRate, kSeconds * kRate);
}

void tst_Experiment::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeRecord(recordPath(), {m_ecg, m_later}));
    m_unit = KavrolinthCommon::CurrentDimensionRR;
}

void tst_Experiment::cleanup()
{
    KavrolinthCommon::CurrentDimensionRR = m_unit;
    m_dir.reset();
}

QString tst_Experiment::recordPath(const QString &name) const
{
    return m_dir->filePath(name);
}

QList<double> tst_Experiment::detect(int channel, bool wavelet, float timeScale,
                                    const QString &record) const
{
    EDFDataProvider provider(record.isEmpty() ? recordPath() : record);
    QList<float> samples = provider.getSingleChannelDataSamples(uint(channel), 0, -1);
    for (float &s : samples)
        s = -s;
    ECGProcessor processor;
    processor.analyze(wavelet, samples, provider.getSamplingRate(), timeScale, 1.0f);
    return processor.rPeakTimes();
}

void tst_Experiment::firstOpenDetectsAndSavesOnDestruction()
{
    const QList<double> expected = detect(0);
    QVERIFY(expected.size() > 150); // about 75 beats per minute
    const QString settings = recordPath() + ".settings";
    QVERIFY(!QFileInfo::exists(settings));
    {
        Experiment experiment(recordPath(), true);
        QCOMPARE(experiment.getFilepath(), settings);
        QVERIFY(experiment.dataProvider()->isValid());
        QVERIFY(experiment.peaks.isEmpty());
        QVERIFY(experiment.reload());
        QCOMPARE(experiment.segments, QList<Segment>({{defaultSegmentName(), 0}}));
        QVERIFY(sameBits(experiment.peaks, expected));
        QCOMPARE(experiment.getRRData(), PeakTimesText::format(expected));
        SettingsSaves::settle(settings);
        QVERIFY(QFileInfo::exists(settings)); // saved as soon as the peaks were stored
        experiment.segments.append({"Load", 120});
    }
    Experiment reread(recordPath(), false);
    QVERIFY(reread.reload());
    QVERIFY(sameBits(reread.peaks, expected));
    QCOMPARE(reread.getSegmentsData(), defaultSegmentName() + ":0\nLoad:120");
    QCOMPARE(reread.segments, QList<Segment>({{defaultSegmentName(), 0}, {"Load", 120}}));
}

void tst_Experiment::autoSaveOffWritesNothing()
{
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
    {
        Experiment experiment(recordPath(), false);
        QVERIFY(experiment.reload());
        QVERIFY(!experiment.peaks.isEmpty());
        experiment.recalculate(KavrolinthCommon::MS);
        experiment.setPatientName("Petrov");
        experiment.setPeaks(experiment.peaks.mid(1));
        experiment.segments.append({"Load", 10});
        experiment.saveAnalysisData();
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
}

void tst_Experiment::closingWritesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("a segment added") << "segment" << true;
    QTest::newRow("a peak moved") << "peak" << true;
    QTest::newRow("the file gone meanwhile") << "remove" << true;
    // A file without segments gets its first one as it opens.
    QTest::newRow("a first segment made") << "unsegmented" << false;
}

void tst_Experiment::closingWritesOnlyWhatChanged()
{
    QFETCH(QString, edit);
    QFETCH(bool, written);
    const QString settings = recordPath() + ".settings";
    {
        Experiment first(recordPath(), true);
        QVERIFY(first.reload()); // detects and stores the peaks
    }
    // A file written again is a new file in the folder.
    const auto identity = [&settings] {
        struct stat st = {};
        return ::stat(QFile::encodeName(settings).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
    };
    if (edit == "unsegmented") {
        QByteArray text = kavtest::fileContent(settings);
        const qsizetype from = text.indexOf("<SegmentsData>");
        const qsizetype to = text.indexOf("</SegmentsData>");
        QVERIFY(from > 0 && to > from);
        text.remove(from, to + qsizetype(sizeof("</SegmentsData>")) - 1 - from);
        QVERIFY(kavtest::writeFileContent(settings, text));
    }
    SettingsSaves::settle(settings);
    const qint64 before = identity();
    QVERIFY(before > 0);
    QList<double> peaks;
    {
        Experiment experiment(recordPath(), true);
        QVERIFY(experiment.reload());
        QVERIFY(identity() == before); // nothing was detected or changed
        if (edit == "segment")
            experiment.segments.append({"Load", 60});
        else if (edit == "peak")
            experiment.peaks[3] += 8.0; // a pick moved by hand, kept at closing
        else if (edit == "remove")
            QVERIFY(QFile::remove(settings));
        peaks = experiment.peaks;
    }
    SettingsSaves::settle(settings);
    if (edit == "remove")
        QVERIFY(QFileInfo::exists(settings)); // its number may be the old file's
    else
        QCOMPARE(identity() != before, written);
    Experiment reread(recordPath(), false);
    QVERIFY(reread.reload());
    QVERIFY(sameBits(reread.peaks, peaks));
    QCOMPARE(reread.segments.size(), edit == "segment" ? 2 : 1);
}

void tst_Experiment::storedPeaksAndFiltersReadWithoutDetecting()
{
    // A file written by an older version: six significant digits, the
    // threshold detector, a high-pass filter and two segments.
    const QString settings = recordPath() + ".settings";
    QVERIFY(kavtest::writeFileContent(
        settings,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
        "<PatientName>Sidorov</PatientName>\n<ChannelIndex>2</ChannelIndex>\n"
        "<HPF>0.5</HPF>\n<RRDetector>PeakDetector</RRDetector>\n"
        "<RRData>812.5\n1623.61\n1.23457e+06\nx</RRData>\n"
        "<SegmentsData>Rest:0\nLoad:1</SegmentsData>\n</Experiment>\n"));
    const QByteArray stored = kavtest::fileContent(settings);

    Experiment experiment(recordPath(), false);
    QSignalSpy peaksStored(&experiment, &Experiment::changedRRData);
    QSignalSpy channel(&experiment, &Experiment::channelChanged);
    QVERIFY(experiment.reload());
    QCOMPARE(experiment.getPatientName(), QString("Sidorov"));
    QCOMPARE(experiment.getRRDetector(), Experiment::PeakDetector);
    // Loading the detector and the channel did not throw the stored peaks away.
    QCOMPARE(peaksStored.size(), 1);
    QCOMPARE(experiment.peaks, QList<double>({812.5, 1623.61, 1234570.0, 0.0}));
    QCOMPARE(experiment.segments, QList<Segment>({{"Rest", 0}, {"Load", 1}}));
    QVERIFY(experiment.dataProvider()->isFiltered());
    QCOMPARE(channel.size(), 0); // connected once the file is read
    QCOMPARE(kavtest::fileContent(settings), stored);
}

void tst_Experiment::propertiesClamp_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("channel above") << "ChannelIndex" << QVariant(150) << QVariant(100);
    QTest::newRow("channel below") << "ChannelIndex" << QVariant(0) << QVariant(1);
    QTest::newRow("scale below") << "Scale" << QVariant(-500.0f) << QVariant(-100.0f);
    QTest::newRow("scale above") << "Scale" << QVariant(500.0f) << QVariant(200.0f);
    QTest::newRow("high-pass below") << "HPF" << QVariant(-1.0f) << QVariant(0.0f);
    QTest::newRow("low-pass above") << "LPF" << QVariant(1000.0f) << QVariant(200.0f);
    QTest::newRow("band-stop inside") << "BSF" << QVariant(50.0f) << QVariant(50.0f);
}

void tst_Experiment::propertiesClamp()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    Experiment experiment(recordPath(), false);
    QVERIFY(experiment.setValue(property, value));
    QCOMPARE(experiment.getValue(property, {}), stored);
}

void tst_Experiment::detectorChangeDetectsAgain()
{
    const QList<double> threshold = detect(0, false);
    QVERIFY(!threshold.isEmpty());
    Experiment experiment(recordPath(), true);
    QVERIFY(experiment.reload());
    // Even edited peaks go: the detector change asks for a fresh detection.
    experiment.setPeaks(experiment.peaks.mid(0, 10));
    experiment.recalculate(KavrolinthCommon::MS);
    const QList<int> before = experiment.rrValid;

    QSignalSpy peaksStored(&experiment, &Experiment::changedRRData);
    experiment.setRRDetector(Experiment::PeakDetector);
    QCOMPARE(peaksStored.size(), 2);
    QCOMPARE(peaksStored.at(0).at(0).toString(), QString());
    QCOMPARE(peaksStored.at(1).at(0).toString(), PeakTimesText::format(threshold));
    QVERIFY(sameBits(experiment.peaks, threshold));
    // The series follow at the next recalculation.
    QCOMPARE(experiment.rrValid, before);
    experiment.recalculate(KavrolinthCommon::MS);
    QVERIFY(experiment.rrValid.size() > 100);
}

void tst_Experiment::channelChangeDetectsOnThatChannel()
{
    Experiment experiment(recordPath(), false);
    QVERIFY(experiment.reload());
    QSignalSpy channel(&experiment, &Experiment::channelChanged);
    experiment.setChannelIndex(2);
    QCOMPARE(channel.size(), 1);
    QCOMPARE(channel.at(0).at(0).toInt(), 1);
    const QList<double> second = detect(1);
    QVERIFY(!sameBits(second, detect(0)));
    QVERIFY(sameBits(experiment.peaks, second));

    // A channel the record does not have: the first one is analysed.
    experiment.setChannelIndex(7);
    QCOMPARE(channel.last().at(0).toInt(), 6);
    QVERIFY(sameBits(experiment.peaks, detect(0)));
}

void tst_Experiment::setPeaksStoresExactTimes()
{
    // A day of beats on the sample grid of a 360 Hz record: the last peaks
    // keep their exact times through the settings file, and their intervals
    // are those of the first ones.
    QList<double> times;
    QList<int> intervals; // whole ms, truncated
    for (int i = 0, previous = 0; i < 24 * 3600 * kRate; previous = i, i += 289 + (i / 289) % 7) {
        if (i > 0)
            intervals.append((i - previous) * 1000 / kRate);
        times.append(double(i) * 1000.0 / kRate);
    }
    {
        Experiment experiment(recordPath(), true);
        QVERIFY(experiment.reload());
        QSignalSpy stats(&experiment, &Experiment::statsUpdated);
        experiment.setPeaks(times);
        QVERIFY(sameBits(experiment.peaks, times));
        QCOMPARE(stats.size(), 0); // the page recalculates when it wants to
    }
    Experiment reread(recordPath(), false);
    QVERIFY(reread.reload());
    QVERIFY(sameBits(reread.peaks, times));
    reread.recalculate(KavrolinthCommon::MS);
    // Intervals on the grid: 289 to 295 samples (802 to 819 ms), never
    // rounded to 10 ms, nor to the 8 ms a float in ms steps by late in a day.
    QCOMPARE(reread.rrIntervals, intervals);
}

void tst_Experiment::emptyPeakEditDetectsAgain()
{
    Experiment experiment(recordPath(), true);
    QVERIFY(experiment.reload());
    const QList<double> detected = experiment.peaks;
    experiment.setPeaks({1000.0, 2000.0});
    QCOMPARE(experiment.peaks, QList<double>({1000.0, 2000.0}));
    experiment.setPeaks({});
    QVERIFY(sameBits(experiment.peaks, detected));
    QCOMPARE(experiment.getRRData(), PeakTimesText::format(detected));
}

// A hand edit hands its values to the settings writer and returns, while
// a write of the file before it is still held: the window never waits for
// the disk. The file ends with the edit.
void tst_Experiment::peakEditDoesNotWaitForTheDisk()
{
    const QString settings = recordPath() + ".settings";
    QList<double> edited;
    {
        Experiment experiment(recordPath(), true);
        QVERIFY(experiment.reload());
        QVERIFY(experiment.peaks.size() > 100);
        edited = experiment.peaks.mid(1);
        kavtest::HeldSettingsWrite disk(settings);
        QVERIFY(disk.reached());
        // The outcomes of the writes before.
        SettingsSaves::deliverEnded();
        QSignalSpy saved(&experiment, &VXSettings::saved);
        experiment.setPeaks(edited);
        QVERIFY(disk.holding());
        QCOMPARE(saved.size(), 0);
        disk.release();
        // The write held took the place of one of the analysis's own
        // waiting behind it, whose outcome it gives too.
        QTRY_VERIFY(!saved.isEmpty());
        QVERIFY(experiment.errorString().isEmpty());
    }
    Experiment reread(recordPath(), false);
    QVERIFY(reread.reload());
    QVERIFY(sameBits(reread.peaks, edited));
}

void tst_Experiment::rodentTemplateDetectsWithRodentScale()
{
    // The human ECG taken as if sampled four times as fast: an animal's
    // heart at about 300 beats per minute.
    const QString path = recordPath("rodent.edf");
    QVERIFY(writeRecord(path, {m_ecg}, 4 * kRate));
    const QList<double> rodent = detect(0, true, 4.0f, path);
    const QList<double> human = detect(0, true, 1.0f, path);
    QVERIFY(rodent.size() > 200);
    QVERIFY(rodent.size() > 2 * human.size());

    // A finished recording: analysed on opening, then given the template.
    {
        Experiment experiment(path, true);
        QVERIFY(experiment.reload());
        QVERIFY(sameBits(experiment.peaks, human));
        experiment.setECGTemplate(KavrolinthCommon::Rodent);
        QVERIFY(sameBits(experiment.peaks, rodent));
        QCOMPARE(experiment.bands, KavrolinthCommon::instance()->bands(KavrolinthCommon::Rodent));
        QVERIFY(experiment.save());
    }
    // Opened again: stored and edited peaks stay whatever the template.
    {
        Experiment experiment(path, true);
        QVERIFY(experiment.reload());
        QVERIFY(sameBits(experiment.peaks, rodent));
        experiment.setPeaks(experiment.peaks.mid(2));
        experiment.setECGTemplate(KavrolinthCommon::Human);
        QVERIFY(sameBits(experiment.peaks, rodent.mid(2)));
    }
    // A settings file that names the template before any peak is found.
    QVERIFY(QFile::remove(path + ".settings"));
    Experiment rodentFirst(path, true);
    rodentFirst.setECGTemplate(KavrolinthCommon::Rodent);
    QVERIFY(rodentFirst.save());
    Experiment fresh(path, false);
    QVERIFY(fresh.reload());
    QVERIFY(sameBits(fresh.peaks, rodent));
}

void tst_Experiment::derivedSeriesAndIndicators()
{
    Experiment experiment(recordPath(), false);
    QVERIFY(experiment.reload());
    // Intervals 800, 810, 2000, 790 ms: the long one is rejected.
    experiment.setPeaks({0.0f, 800.0f, 1610.0f, 3610.0f, 4400.0f});
    QSignalSpy stats(&experiment, &Experiment::statsUpdated);
    experiment.recalculate(KavrolinthCommon::BPM);
    QCOMPARE(stats.size(), 1);
    QCOMPARE(experiment.rrIntervals, QList<int>({800, 810, 2000, 790}));
    QCOMPARE(experiment.rrMarked, QList<int>({800, 810, -2000, 790}));
    QCOMPARE(experiment.rrValid, QList<int>({800, 810, 790}));
    QCOMPARE(experiment.rrMarkedInUnit, QList<int>({75, 74, -30, 75}));
    QCOMPARE(experiment.rrValidInUnit, QList<int>({75, 74, 75}));
    QCOMPARE(experiment.rhythmogram, QList<float>({75, 74, -30, 75}));
    QCOMPARE(experiment.rhythmogrammMode, Experiment::Original);
    QCOMPARE(experiment.calcResults.size(), 26);
    QCOMPARE(experiment.calcResults.at(1).value, 800.0f); // RRNN
    const RRHistogram histogram = Experiment::makeHistogram(experiment.rrValid, 0, KavrolinthCommon::BPM);
    QCOMPARE(experiment.histogram, histogram.bins);
    QCOMPARE(experiment.histogramMaxCount, float(histogram.maxCount));

    // The smoothing switch recomputes the indicators only.
    experiment.setSmoothing(false);
    QCOMPARE(stats.size(), 2);
    QVERIFY(!experiment.smoothing);

    // A window that starts past the accepted intervals leaves nothing stale.
    experiment.setSpectrumOffset(3);
    QCOMPARE(stats.size(), 3);
    QVERIFY(experiment.calcResults.isEmpty());
    QVERIFY(experiment.rrSpectrum.isEmpty());
    QVERIFY(experiment.histogram.isEmpty());

    // Descriptions carry the current template's band limits.
    QVERIFY(experiment.calcTypeText(HrvIndicators::HF, true).contains("0.15-0.4"));
    QCOMPARE(experiment.makeCalcResult(HrvIndicators::Mo, 810, "MS", true).isInteger, true);
}

void tst_Experiment::segmentOffset()
{
    KavrolinthCommon::CurrentDimensionRR = KavrolinthCommon::MS;
    Experiment experiment(recordPath(), false);
    QVERIFY(experiment.reload());
    experiment.recalculate(KavrolinthCommon::MS);
    QVERIFY(experiment.rrValid.size() > 200);
    experiment.segments.append({"Second", 100});
    QSignalSpy moved(&experiment, &Experiment::changedSpectrumOffset);

    experiment.currentSegment = 1;
    QCOMPARE(experiment.spectrumOffset(), 100);
    experiment.setSpectrumOffset(150);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(experiment.segments.at(1).start, 150);
    // The window moved with it: RRNN is the mean of the intervals from 150 on.
    const QList<int> window = experiment.rrValid.mid(150, 300);
    double sum = 0;
    for (int v : window)
        sum += v;
    QVERIFY(qAbs(experiment.calcResults.at(1).value - sum / window.size()) < 0.01);

    experiment.setSpectrumOffset(-4);
    QCOMPARE(experiment.segments.at(1).start, 0);

    for (int outside : {-1, 2}) {
        experiment.currentSegment = outside;
        QCOMPARE(experiment.spectrumOffset(), 0);
        experiment.setSpectrumOffset(40);
    }
    QCOMPARE(moved.size(), 2);
    QCOMPARE(experiment.segments, QList<Segment>({{defaultSegmentName(), 0}, {"Second", 0}}));
}

void tst_Experiment::peakTimeSeconds()
{
    Experiment experiment(recordPath(), false);
    QCOMPARE(experiment.peakTimeSeconds(0), 0.0);
    QVERIFY(experiment.reload());
    experiment.setPeaks({250.0f, 1000.0f, 1750.5f});
    QCOMPARE(experiment.peakTimeSeconds(-3), 0.25);
    QCOMPARE(experiment.peakTimeSeconds(1), 1.0);
    QCOMPARE(experiment.peakTimeSeconds(10000), 1.7505);
}

void tst_Experiment::detectionInMicrovoltsWhateverTheUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("perMicrovolt"); // stored value of 1 uV
    QTest::addColumn<bool>("inBackground");

    for (bool background : {false, true}) {
        const char *how = background ? "background" : "at once";
        QTest::addRow("uV, %s", how) << "uV" << 1.0 << background;
        QTest::addRow("mV, %s", how) << "mV" << 1e-3 << background;
        QTest::addRow("V, %s", how) << "V" << 1e-6 << background;
    }
}

// One ECG stored in microvolts, millivolts and volts: the detector works in
// microvolts and finds the same peaks in all three.
void tst_Experiment::detectionInMicrovoltsWhateverTheUnit()
{
    QFETCH(QString, unit);
    QFETCH(double, perMicrovolt);
    QFETCH(bool, inBackground);

    const QList<double> expected = detect(0);
    QVERIFY(expected.size() > 150);

    ChannelDim dim(QStringLiteral("ECG"));
    dim.unit = unit;
    dim.physicalMin = -5000 * perMicrovolt;
    dim.physicalMax = 5000 * perMicrovolt;
    QList<float> stored;
    for (float sample : std::as_const(m_ecg))
        stored.append(float(sample * perMicrovolt));
    const QString path = recordPath("scaled.edf");
    {
        EDFWriter writer(path, QList<ChannelDim>{dim}, kRate);
        QVERIFY(writer.isFileOpen());
        QVERIFY(writer.writeData(QList<QList<float>>{stored}));
        QVERIFY(writer.close());
    }

    Experiment experiment(path, false);
    QCOMPARE(experiment.dataProvider()->getChannelUnit(0), unit);
    if (inBackground) {
        QSignalSpy ready(&experiment, &Experiment::ready);
        experiment.reloadInBackground();
        QVERIFY(ready.wait(30000));
    } else {
        QVERIFY(experiment.reload());
    }
    QVERIFY(experiment.isReady());
    const QList<double> &found = experiment.peaks;
    QCOMPARE(found.size(), expected.size());
    const double sampleMs = 1000.0 / kRate;
    for (qsizetype i = 0; i < found.size(); ++i)
        QVERIFY2(qAbs(found.at(i) - expected.at(i)) <= sampleMs,
                 qPrintable(QString("peak %1 at %2 ms, %3 ms in microvolts").arg(i).arg(found.at(i)).arg(expected.at(i))));
}

// An annotation-only record: no box in anyone's way, the analysis is ready
// at once with nothing in it (an owner waiting for ready() is not left
// waiting), and the file keeps what it holds.
void tst_Experiment::recordWithoutChannelsIsReadyAndKeepsItsFile()
{
    const QString path = recordPath("empty.edf");
    QVERIFY(writeRecord(path, {}));
    QVERIFY(kavtest::writeFileContent(path + ".settings",
                                      "<Experiment><RRData>1000\n2000</RRData></Experiment>"));
    ScriptedMessageBoxes boxes;
    for (bool inBackground : {false, true}) {
        Experiment experiment(path, true);
        QVERIFY(experiment.dataProvider()->isValid());
        QVERIFY(!experiment.hasSignal());
        QVERIFY(!experiment.isReady());
        QSignalSpy ready(&experiment, &Experiment::ready);
        if (inBackground)
            experiment.reloadInBackground();
        else
            QVERIFY(experiment.reload());
        QCOMPARE(ready.size(), 1); // at once, not from a worker
        QVERIFY(experiment.isReady());
        QVERIFY(!experiment.isDetecting());
        QVERIFY(experiment.peaks.isEmpty());
        QVERIFY(experiment.segments.isEmpty());
        experiment.recalculate(KavrolinthCommon::BPM);
        QVERIFY(experiment.rrValid.isEmpty());
        experiment.setRRDetector(Experiment::PeakDetector); // no handler: saved as a plain setting
    }
    QCOMPARE(boxes.shown().size(), 0);
    Experiment reread(path, false);
    QVERIFY(reread.reload());
    QCOMPARE(reread.getRRData(), QString("1000\n2000"));
    QCOMPARE(reread.getRRDetector(), Experiment::PeakDetector);
}

void tst_Experiment::unreadableRecordKeepsItsFile()
{
    const QString path = recordPath("broken.edf");
    QVERIFY(kavtest::writeFileContent(path, ""));
    QVERIFY(kavtest::writeFileContent(path + ".settings",
                                      "<Experiment><PatientName>Kuznetsov</PatientName>"
                                      "<RRData>1000\n2000</RRData>"
                                      "<SegmentsData>A:3</SegmentsData></Experiment>"));
    const QByteArray stored = kavtest::fileContent(path + ".settings");
    ScriptedMessageBoxes boxes;
    {
        Experiment experiment(path, true);
        QVERIFY(!experiment.dataProvider()->isValid());
        QVERIFY(!experiment.hasSignal());
        QVERIFY(experiment.reload());
        QVERIFY(experiment.isReady());
        QCOMPARE(experiment.getPatientName(), QString("Kuznetsov"));
        QVERIFY(experiment.peaks.isEmpty());
    }
    QCOMPARE(boxes.shown().size(), 0);
    // The peaks and segments the file holds were not overwritten by the
    // empty state of a record that could not be read.
    QCOMPARE(kavtest::fileContent(path + ".settings"), stored);
}

void tst_Experiment::pulseRangeFile()
{
    // The record lies in a folder whose name holds ".edf".
    QVERIFY(QDir(m_dir->path()).mkdir("old.edf"));
    const QString path = recordPath("old.edf/rec.edf");
    QVERIFY(QFile::copy(recordPath(), path));
    Experiment experiment(path, false);
    QCOMPARE(experiment.pulseRangeFilePath(), recordPath("old.edf/rec-bp.csv.settings"));
    QVERIFY(experiment.reload());
    // 150 accepted intervals alternating 750 and 850 ms, and a rejected one
    // of 5 s among them that does not advance the time.
    QList<double> peaks{0.0};
    for (int i = 0; i < 150; ++i) {
        if (i == 40)
            peaks.append(peaks.last() + 5000.0f);
        peaks.append(peaks.last() + (i % 2 == 0 ? 750.0f : 850.0f));
    }
    experiment.setPeaks(peaks);
    experiment.recalculate(KavrolinthCommon::BPM);

    QSignalSpy calculated(&experiment, &Experiment::pulseRangeCalculated);
    const QList<PulseRangeSample> ranges = experiment.pulseRanges();
    QCOMPARE(calculated.size(), 1);
    QCOMPARE(kavtest::fileContent(experiment.pulseRangeFilePath()), QByteArray("60;80;70\r\n120;80;70\r\n"));
    QCOMPARE(ranges.size(), 2);
    QCOMPARE(ranges.at(1).max, 80);
    QCOMPARE(ranges.at(1).min, 70);
    // Read again from the file, not computed again.
    QCOMPARE(experiment.pulseRanges().size(), 2);
    QCOMPARE(calculated.size(), 1);

    // A missing file is computed again. One that cannot be written (a full
    // disk) still gives its ranges, and the next object opened on the record
    // tries again.
    QVERIFY(QFile::remove(experiment.pulseRangeFilePath()));
    QCOMPARE(experiment.pulseRanges().size(), 2);
    QCOMPARE(calculated.size(), 2);
    QVERIFY(QFile::remove(experiment.pulseRangeFilePath()));
    Experiment full(path, false);
    QVERIFY(full.reload());
    full.setPeaks(peaks);
    full.recalculate(KavrolinthCommon::BPM);
    {
        kavtest::FileSizeLimit limit(8);
        QVERIFY(limit.active());
        const QList<PulseRangeSample> shown = full.pulseRanges();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).max, 80);
    }
    QVERIFY(!QFile::exists(full.pulseRangeFilePath()));
    Experiment next(path, false);
    QVERIFY(next.reload());
    next.setPeaks(peaks);
    next.recalculate(KavrolinthCommon::BPM);
    QCOMPARE(next.pulseRanges().size(), 2);
    QCOMPARE(kavtest::fileContent(next.pulseRangeFilePath()), QByteArray("60;80;70\r\n120;80;70\r\n"));
}

void tst_Experiment::pulseRangeFileThatCannotBeWritten()
{
    // A folder where nothing can be created, whoever runs the test.
    Experiment experiment("/proc/self/rec.edf", false);
    int calls = 0;
    QList<PulseRangeSample> lastRead{{}};
    // The pulse-range panel reads the file again on every calculation.
    connect(&experiment, &Experiment::pulseRangeCalculated, this, [&] {
        if (++calls < 5)
            lastRead = experiment.pulseRanges();
    });
    QVERIFY(experiment.pulseRanges().isEmpty());
    QCOMPARE(calls, 1);
    QVERIFY(lastRead.isEmpty());
    // An explicit recalculation still tries again.
    experiment.calculatePulseRanges();
    QCOMPARE(calls, 2);
}

void tst_Experiment::texts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("segment") << "Experiment" << "Отрезок" << "Segment" << "Отрезок";
    QTest::newRow("wavelet detector") << "RRAlgorithm" << "ECG" << "ECG" << "ЭКГ";
    QTest::newRow("threshold detector")
        << "RRAlgorithm" << "PeakDetector" << "Peak detectior" << "Детектор пиков";
    QTest::newRow("subject") << "Generic" << "PatientName" << "Subject" << "Испытуемый";
    QTest::newRow("comment") << "Generic" << "PatientComment" << "Comment" << "Комментарий";
    QTest::newRow("channel") << "Generic" << "ChannelIndex" << "Channel index" << "Номер канала";
    QTest::newRow("detector") << "Generic" << "RRDetector" << "RR detector" << "Детектор RR";
}

void tst_Experiment::texts()
{
    QFETCH(QString, context);
    QFETCH(QString, text);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(LanguageContext::translate(context, text, "en_US"), english);
    QCOMPARE(LanguageContext::translate(context, text, "ru_RU"), russian);
}

void tst_Experiment::englishSegmentName()
{
    const QString before = LanguageContext::currentLanguage();
    LanguageContext::setLanguage("en_US");
    {
        Experiment experiment(recordPath(), false);
        QVERIFY(experiment.reload());
        QCOMPARE(experiment.segments, QList<Segment>({{"Segment 1", 0}}));
        QCOMPARE(KavrolinthCommon::itemText(Experiment::PeakDetector), QString("Peak detectior"));
    }
    LanguageContext::setLanguage(before);
}

QTEST_GUILESS_MAIN(tst_Experiment)
#include "tst_Experiment.moc"
