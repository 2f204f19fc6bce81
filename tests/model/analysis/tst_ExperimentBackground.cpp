#include <QtTest>

#include <atomic>

#include "BackgroundWork.h"
#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "FilteredCopy.h"
#include "Experiment.h"
#include "FileSizeLimit.h"
#include "LanguageContext.h"
#include "PeakTimesText.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <cstring>
#include <memory>

// Opening a record analysis without blocking the window: the settings file
// is read at once, missing peaks are detected on a worker thread, and the
// analysis says when they are in place. Records of a real ECG (MIT-BIH
// record 100, 360 Hz) written the way the program writes them.
class tst_ExperimentBackground : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void detectsOffTheWindowThread();
    void storedPeaksAreReadyAtOnce();
    void destroyedWhileDetecting_data();
    void destroyedWhileDetecting();
    void channelChangeWhileDetectingStartsAgain();
    void recordThatCannotBeReadIsTold();
    void filtersTheRecordOffTheWindowThread();
    void filterThatCannotActIsNamed();
    void filteredChannelDetectedAsItIsWritten();
    void copyFailingAfterItsChannelDetectsUnfiltered();

private:
    QString recordPath() const { return m_dir->filePath(QStringLiteral("rec.edf")); }
    // Eight channels of the ECG, copied in more than one chunk when filtered.
    bool writeWideRecord(const QString &path) const;
    QList<double> detectedBlocking(int channel) const;

    QList<float> m_ecg;
    QList<float> m_later;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

constexpr int kRate = 360;
// Long enough that the worker is still busy when a test steps in.
constexpr int kSeconds = 20 * 60;
constexpr int kTimeoutMs = 60000;

bool sameBits(const QList<double> &a, const QList<double> &b)
{
    return a.size() == b.size()
        && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(double) * a.size()) == 0);
}

QList<int> percents(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(0).toInt());
    return values;
}

} // namespace

void tst_ExperimentBackground::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
    const QList<float> all = kavtest::referenceEcg();
    QVERIFY(all.size() >= (kSeconds + 5 * 60) * kRate);
    m_ecg = all.mid(0, kSeconds * kRate);
    m_later = all.mid(5 * 60 * kRate, kSeconds * kRate);
}

void tst_ExperimentBackground::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    EDFWriter writer(recordPath(), {QStringLiteral("ECG1"), QStringLiteral("ECG2")}, kRate, {},
                     {5000.0});
    QVERIFY(writer.isFileOpen());
    QVERIFY(writer.writeData({m_ecg, m_later}));
    QVERIFY(writer.close());
}

void tst_ExperimentBackground::cleanup()
{
    m_dir.reset();
}

// The peaks the blocking open finds, which the background must match.
QList<double> tst_ExperimentBackground::detectedBlocking(int channel) const
{
    Experiment experiment(recordPath(), false);
    QSignalSpy ready(&experiment, &Experiment::ready);
    if (!experiment.reload() || !experiment.isReady() || ready.size() != 1)
        return {};
    if (channel > 0) {
        experiment.setChannelIndex(channel + 1);
        if (!experiment.isReady() || ready.size() != 2)
            return {};
    }
    return experiment.peaks;
}

void tst_ExperimentBackground::detectsOffTheWindowThread()
{
    const QList<double> expected = detectedBlocking(0);
    QVERIFY(expected.size() > 1000);
    const QString settings = recordPath() + ".settings";
    {
        Experiment experiment(recordPath(), true);
        QSignalSpy ready(&experiment, &Experiment::ready);
        QSignalSpy progress(&experiment, &Experiment::detectionProgress);
        experiment.reloadInBackground();

        // Back at once: the settings are read, the peaks are still to come.
        QCOMPARE(experiment.segments.size(), 1);
        QVERIFY(!experiment.isReady());
        QVERIFY(experiment.isDetecting());
        QVERIFY(experiment.peaks.isEmpty());
        QCOMPARE(ready.size(), 0);
        QCOMPARE(progress.size(), 0);

        QVERIFY(ready.wait(kTimeoutMs));
        QCOMPARE(ready.size(), 1);
        QVERIFY(experiment.isReady());
        QVERIFY(!experiment.isDetecting());
        QVERIFY(sameBits(experiment.peaks, expected));
        QCOMPARE(experiment.getRRData(), PeakTimesText::format(expected));
        // Reported through the event loop while the work went on.
        const QList<int> seen = percents(progress);
        QVERIFY2(seen.size() > 5, qPrintable(QString::number(seen.size())));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), 100);

        experiment.recalculate(KavrolinthCommon::MS);
        QVERIFY(experiment.rrValid.size() > 1000);
        QVERIFY(!experiment.calcResults.isEmpty());
    }
    // Stored like a blocking open's peaks: the next open reads them.
    Experiment reread(recordPath(), false);
    QVERIFY(reread.reload());
    QVERIFY(sameBits(reread.peaks, expected));
    QVERIFY(QFileInfo::exists(settings));
}

void tst_ExperimentBackground::storedPeaksAreReadyAtOnce()
{
    QVERIFY(kavtest::writeFileContent(recordPath() + ".settings",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                      "<RRData>812.5\n1623.61</RRData>\n</Experiment>\n"));
    Experiment experiment(recordPath(), false);
    QSignalSpy ready(&experiment, &Experiment::ready);
    QSignalSpy progress(&experiment, &Experiment::detectionProgress);
    experiment.reloadInBackground();
    QVERIFY(experiment.isReady());
    QVERIFY(!experiment.isDetecting());
    QCOMPARE(ready.size(), 1);
    QCOMPARE(experiment.peaks, QList<double>({812.5, 1623.61}));
    QCoreApplication::processEvents();
    QCOMPARE(ready.size(), 1);
    QCOMPARE(progress.size(), 0);
}

void tst_ExperimentBackground::destroyedWhileDetecting_data()
{
    QTest::addColumn<int>("percent"); // destroyed at the first progress this high; -1: at once
    QTest::newRow("before reading") << -1;
    QTest::newRow("while reading") << 0;
    QTest::newRow("while analysing") << 30;
}

// The owner moves to another record while the first is still analysed: the
// analysis goes at once, the worker stops, and nothing of it arrives later
// or is written.
void tst_ExperimentBackground::destroyedWhileDetecting()
{
    QFETCH(int, percent);
    const QString settings = recordPath() + ".settings";
    auto *experiment = new Experiment(recordPath(), true);
    QPointer<Experiment> guard(experiment);
    bool destroyed = false;
    QList<int> afterDestruction;
    connect(experiment, &Experiment::detectionProgress, this, [&](int p) {
        if (destroyed) {
            afterDestruction.append(p);
        } else if (p >= percent) {
            destroyed = true;
            delete experiment;
        }
    });
    connect(experiment, &Experiment::ready, this, [&] { afterDestruction.append(-1); });
    experiment->reloadInBackground();
    if (percent < 0) {
        destroyed = true;
        delete experiment;
    }
    QTRY_VERIFY_WITH_TIMEOUT(destroyed, kTimeoutMs);
    QVERIFY(guard.isNull());
    // Whatever the worker posted before it stopped is dropped with the object.
    kavtest::deliverQueued(20);
    QCOMPARE(afterDestruction, QList<int>());
    // No peaks were stored: the next open detects again.
    static const QRegularExpression storedPeaks(QStringLiteral("<RRData>[^<]+</RRData>"));
    QVERIFY(!QString::fromUtf8(kavtest::fileContent(settings)).contains(storedPeaks));
    Experiment reread(recordPath(), false);
    QVERIFY(reread.reload());
    QVERIFY(!reread.peaks.isEmpty());
    QVERIFY(!kavtest::fileContent(settings).contains("<RRData>8"));
}

// The record cut short after it was opened (a stick pulled, a share gone):
// the detection finds no peaks in zeros read in place of the samples, but
// says the record could not be read, naming it, and stores nothing.
void tst_ExperimentBackground::recordThatCannotBeReadIsTold()
{
    Experiment experiment(recordPath(), false);
    QVERIFY(experiment.dataProvider()->isValid());
    QFile record(recordPath());
    QVERIFY(record.resize(record.size() / 2));
    QSignalSpy ready(&experiment, &Experiment::ready);
    QSignalSpy failed(&experiment, &Experiment::detectionFailed);
    experiment.reloadInBackground();
    QVERIFY(ready.wait(kTimeoutMs));
    QCOMPARE(failed.size(), 1);
    const QString text = failed.at(0).at(0).toString();
    QVERIFY2(text.contains(QDir::toNativeSeparators(recordPath())), qPrintable(text));
    QVERIFY(experiment.peaks.isEmpty());
    // Not taken for a detection that found none.
    QCOMPARE(experiment.detectionFailure(), text);
    QVERIFY(!experiment.getPeaksAsDetected());
}

// A new channel chosen while the first is still analysed: the old result
// never arrives, the new channel's does, once.
void tst_ExperimentBackground::channelChangeWhileDetectingStartsAgain()
{
    const QList<double> second = detectedBlocking(1);
    QVERIFY(second.size() > 1000);
    QVERIFY(!sameBits(second, detectedBlocking(0)));

    Experiment experiment(recordPath(), false);
    QSignalSpy ready(&experiment, &Experiment::ready);
    bool switched = false;
    connect(&experiment, &Experiment::detectionProgress, this, [&](int p) {
        if (!switched && p >= 20) {
            switched = true;
            experiment.setChannelIndex(2);
        }
    });
    experiment.reloadInBackground();
    QVERIFY(ready.wait(kTimeoutMs));
    QVERIFY(switched);
    QCOMPARE(ready.size(), 1);
    QVERIFY(sameBits(experiment.peaks, second));
    kavtest::deliverQueued(20);
    QCOMPARE(ready.size(), 1);
    QVERIFY(sameBits(experiment.peaks, second));
}

// A record with filters set: the filtered copy is written on a worker too,
// the peaks are found on it as a blocking open finds them, and a later filter
// change writes the copy again without blocking.
void tst_ExperimentBackground::filtersTheRecordOffTheWindowThread()
{
    const QString settings = recordPath() + ".settings";
    QVERIFY(kavtest::writeFileContent(settings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                                "<HPF>0.5</HPF>\n<LPF>40</LPF>\n<BSF>50</BSF>\n</Experiment>\n"));
    const QList<double> expected = detectedBlocking(0);
    QVERIFY(expected.size() > 1000);

    Experiment experiment(recordPath(), false);
    QSignalSpy ready(&experiment, &Experiment::ready);
    QSignalSpy filtering(&experiment, &Experiment::filteringProgress);
    QSignalSpy detecting(&experiment, &Experiment::detectionProgress);
    experiment.reloadInBackground();
    QVERIFY(experiment.isFiltering());
    QVERIFY(!experiment.isReady());
    QVERIFY(experiment.filterProblem().isEmpty());
    QVERIFY(ready.wait(kTimeoutMs));
    QCOMPARE(ready.size(), 1);
    QVERIFY(!experiment.isFiltering());
    QVERIFY(sameBits(experiment.peaks, expected));
    QCOMPARE(percents(filtering).last(), 100);
    // The copy first, then the detection on it.
    QVERIFY(!detecting.isEmpty());
    QCOMPARE(experiment.dataProvider()->appliedFilters().value("LP2"), 40.0f);

    // The peaks stay in place; the copy is written anew, and filtersApplied() says when.
    QSignalSpy applied(&experiment, &Experiment::filtersApplied);
    experiment.setLPF(30);
    QVERIFY(experiment.isFiltering());
    QVERIFY(experiment.isReady());
    QVERIFY(applied.wait(kTimeoutMs));
    QCOMPARE(applied.size(), 1);
    QVERIFY(sameBits(experiment.peaks, expected));
    QCOMPARE(experiment.dataProvider()->appliedFilters().value("LP2"), 30.0f);
    kavtest::deliverQueued(20);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(applied.size(), 1);
}

// A low-pass at or above half the rate cannot act: no copy, and the
// analysis says so, naming the record.
void tst_ExperimentBackground::filterThatCannotActIsNamed()
{
    QVERIFY(kavtest::writeFileContent(recordPath() + ".settings",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                      "<LPF>180</LPF>\n<RRData>812.5\n1623.61</RRData>\n</Experiment>\n"));
    Experiment experiment(recordPath(), false);
    QSignalSpy found(&experiment, &Experiment::filterProblemFound);
    experiment.reloadInBackground();
    QVERIFY(experiment.isReady());
    QVERIFY(!experiment.isFiltering());
    QVERIFY(!experiment.dataProvider()->isFiltered());
    QVERIFY(experiment.filterProblem().contains(QStringLiteral("low-pass filter 180 Hz")));
    QVERIFY(experiment.filterProblem().contains(recordPath()));
    QVERIFY(!QFile::exists(recordPath() + ".temp.edf"));
    // An acting value clears it; a new one that cannot act is reported.
    QSignalSpy applied(&experiment, &Experiment::filtersApplied);
    experiment.setLPF(40);
    QVERIFY(experiment.filterProblem().isEmpty());
    QVERIFY(applied.wait(kTimeoutMs));
    experiment.setBSF(200);
    QCOMPARE(found.size(), 2);
    QVERIFY(found.at(1).at(0).toString().contains(QStringLiteral("band-stop filter 200 Hz")));
    QVERIFY(!found.at(1).at(0).toString().contains(QStringLiteral("low-pass")));
}

// With filters set, the detection takes its channel as the copy is written
// instead of reading it back: the same peaks to the last bit as a detection
// on the finished copy, on a record of eight channels whose copy is written
// in more than one chunk, and no reading phase in the detection's progress.
void tst_ExperimentBackground::filteredChannelDetectedAsItIsWritten()
{
    const QString path = m_dir->filePath(QStringLiteral("wide.edf"));
    QVERIFY(writeWideRecord(path));
    const QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                "<ChannelIndex>4</ChannelIndex>\n<HPF>0.5</HPF>\n<LPF>40</LPF>\n"
                                "<BSF>50</BSF>\n</Experiment>\n";
    QList<double> expected;
    {
        QVERIFY(kavtest::writeFileContent(path + ".settings", settings));
        Experiment blocking(path, false);
        QVERIFY(blocking.reload());
        QCOMPARE(blocking.detectionChannel(), 3);
        QCOMPARE(blocking.dataProvider()->appliedFilters().value("LP2"), 40.0f);
        expected = blocking.peaks;
    }
    QVERIFY(expected.size() > 1000);

    QVERIFY(kavtest::writeFileContent(path + ".settings", settings));
    Experiment experiment(path, false);
    QSignalSpy ready(&experiment, &Experiment::ready);
    QSignalSpy detecting(&experiment, &Experiment::detectionProgress);
    experiment.reloadInBackground();
    QVERIFY(experiment.isFiltering());
    QVERIFY(ready.wait(kTimeoutMs));
    QVERIFY(sameBits(experiment.peaks, expected));
    QVERIFY(!detecting.isEmpty());
    QVERIFY2(percents(detecting).first() >= 10, "the channel was read back after the copy");

    // Closed while its copy is written: the worker ends on its own and
    // leaves nothing behind.
    {
        Experiment closing(path, false);
        closing.reloadInBackground();
        QVERIFY(closing.isFiltering());
    }
    BackgroundWork::settleAbandoned();
    QTRY_COMPARE(kavtest::threadsNamed(QStringLiteral("Record filtering")), 0);
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("wide.edf.temp*")}, QDir::Files),
             QStringList{QStringLiteral("wide.edf.temp.edf")});
    QVERIFY(sameBits(experiment.peaks, expected));
}

bool tst_ExperimentBackground::writeWideRecord(const QString &path) const
{
    QList<QString> labels;
    QList<QList<float>> data;
    for (int c = 0; c < 8; ++c) {
        labels.append(QStringLiteral("ECG%1").arg(c + 1));
        data.append(c % 2 ? m_later : m_ecg);
    }
    EDFWriter writer(path, labels, kRate, {}, QList<double>(8, 5000.0));
    return writer.writeData(data) && writer.close();
}

// The detection starts on the channel filtered ahead of its copy; when the
// copy then runs out of room (a file size limit, as a full disk), the record
// is shown unfiltered, the problem is named, and the peaks are those of the
// unfiltered record, not of a filtered channel nobody sees.
void tst_ExperimentBackground::copyFailingAfterItsChannelDetectsUnfiltered()
{
    const QString path = m_dir->filePath(QStringLiteral("cramped.edf"));
    QVERIFY(writeWideRecord(path));
    QList<double> unfiltered;
    {
        Experiment blocking(path, false);
        QVERIFY(blocking.reload());
        unfiltered = blocking.peaks;
    }
    QVERIFY(unfiltered.size() > 1000);
    QVERIFY(kavtest::writeFileContent(path + ".settings",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Experiment>\n"
                                      "<HPF>0.5</HPF>\n<LPF>40</LPF>\n</Experiment>\n"));

    const kavtest::FileSizeLimit limit(rlim_t(QFileInfo(path).size() / 2));
    if (!limit.active())
        QSKIP("no file size limit can be set here");
    Experiment experiment(path, false);
    QSignalSpy ready(&experiment, &Experiment::ready);
    QSignalSpy problem(&experiment, &Experiment::filterProblemFound);
    bool startedEarly = false;
    // The copy goes on once the detection has made its first step, as on a
    // disk slower than the filter: a loaded machine may run the copy to its
    // end before the detection's first report is handled.
    std::atomic<bool> detecting{false};
    FilteredCopy::setChunkHook([&detecting] {
        for (int waited = 0; waited < 10000 && !detecting.load(); waited += 5)
            QThread::msleep(5);
    });
    const auto hookOff = qScopeGuard([] { FilteredCopy::setChunkHook(nullptr); });
    connect(&experiment, &Experiment::detectionProgress, this, [&] {
        startedEarly = startedEarly || experiment.isFiltering();
        detecting = true;
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: cannot write the filtered copy"));
    experiment.reloadInBackground();
    QVERIFY(ready.wait(kTimeoutMs));
    QVERIFY2(startedEarly, "the detection did not start while the copy was written");
    QVERIFY(!problem.isEmpty());
    QVERIFY2(problem.last().at(0).toString().contains(QStringLiteral("cramped.edf.temp.edf")),
             qPrintable(problem.last().at(0).toString()));
    QVERIFY(sameBits(experiment.peaks, unfiltered));
}

QTEST_GUILESS_MAIN(tst_ExperimentBackground)
#include "tst_ExperimentBackground.moc"
