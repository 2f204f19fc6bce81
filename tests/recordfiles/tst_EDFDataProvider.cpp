#include <QtTest>

#include <sys/stat.h>

#include "BackgroundWork.h"
#include "ButterworthFilter.h"
#include "ChildProcess.h"
#include "CpuFeatures.h"
#include "EDFDataProvider.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "FileDisposal.h"
#include "EDFWriter.h"
#include "EdfTestFiles.h"
#include "FilteredCopy.h"
#include "Latch.h"
#include "NotchFilter.h"
#include "TestSupport.h"

#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/resource.h>

using kavtest::fileContent;

namespace {

constexpr int kRate = 250;
constexpr int kSeconds = 4;
constexpr int kLength = kRate * kSeconds;
// One digital step of the writer's default EDF+ range.
constexpr float kStep = 4000.0f / 65535.0f;

float rampSample(int channel, int i)
{
    return channel == 0 ? float(i) * 0.5f : -float(i) * 0.25f;
}

PatientInfo somePatient()
{
    PatientInfo p;
    p.patientName = "Ivanov";
    p.patientCode = "P-17";
    p.equipment = "Belt";
    p.recordingAdditional = "rest";
    p.gender = 1;
    p.birthYear = 1980;
    p.birthMonth = 3;
    p.birthDay = 5;
    p.startYear = 2024;
    p.startMonth = 6;
    p.startDay = 7;
    p.startHour = 8;
    p.startMinute = 9;
    p.startSecond = 10;
    return p;
}

// Two channels of ramps, four seconds at 250 Hz, with annotations and patient fields.
bool writeRecord(const QString &path)
{
    EDFWriter writer(path, QList<QString>{"ECG", "Resp"}, kRate, {{"HP", 0.5f}, {"LP", 35.0f}}, {});
    writer.setPatientInfo(somePatient());
    QList<QList<float>> data(2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kLength; ++i)
            data[c].append(rampSample(c, i));
    const bool written = writer.writeData(data);
    writer.addAnnotation("start", 0, 0);
    writer.addAnnotation("  spaced word  ", 1500, 0);
    writer.addAnnotation("first", 2250, 0);
    writer.addAnnotation("second", 2250, 100);
    return writer.close(true) && written;
}

// A plain EDF file of one signal in records of `duration` seconds and
// `samplesPerRecord` samples, 1000 samples in all, sample i stored as i / 10 uV.
bool writeShortRecordFile(const QString &path, const QByteArray &duration = "0.3",
                          int samplesPerRecord = 100, const QByteArray &unit = "uV")
{
    auto field = [](const QByteArray &text, int width) { return text.leftJustified(width, ' ', true); };
    QByteArray bytes = field("0", 8) + field("X", 80) + field("X", 80) + field("05.03.20", 8)
                       + field("10.20.30", 8) + field("512", 8) + field("", 44)
                       + field(QByteArray::number(1000 / samplesPerRecord), 8) + field(duration, 8)
                       + field("1", 4);
    bytes += field("ECG", 16) + field("", 80) + field(unit, 8) + field("-3276.8", 8)
             + field("3276.7", 8) + field("-32768", 8) + field("32767", 8) + field("HP:0.5Hz", 80)
             + field(QByteArray::number(samplesPerRecord), 8) + field("", 32);
    for (int i = 0; i < 1000; ++i) {
        const qint16 value = qint16(i);
        bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    return kavtest::writeFileContent(path, bytes);
}

bool samplesNear(const QList<float> &actual, const QList<float> &expected, float tolerance)
{
    if (actual.size() != expected.size()) {
        qWarning() << "got" << actual.size() << "samples, expected" << expected.size();
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (std::abs(actual.at(i) - expected.at(i)) > tolerance) {
            qWarning() << "sample" << i << "is" << actual.at(i) << "expected" << expected.at(i);
            return false;
        }
    return true;
}

// The ramp's samples first .. first + count - 1 times gain, as read back from
// a record (one quantisation) or its copy (one more, after the gain).
bool nearRamp(const QList<float> &actual, int channel, int first, int count, float gain = 1.0f)
{
    QList<float> expected;
    for (int i = first; i < first + count; ++i)
        expected.append(rampSample(channel, i) * gain);
    return samplesNear(actual, expected, (std::abs(gain) + 1.5f) * kStep);
}

// Saving fails at the moment the copy would replace its target.
class FailingReplaceProvider : public EDFDataProvider
{
public:
    using EDFDataProvider::EDFDataProvider;

protected:
    bool replaceFile(const QString &, const QString &, bool, bool *, QString *error) override
    {
        *error = QStringLiteral("injected failure");
        return false;
    }
};

// A record whose channel is described by `dim`: a 1 Hz wave of `amplitude`
// around `centre` with a sharp peak of `peak` every second, the way a QRS
// stands out of an ECG.
bool writeDescribedRecord(const QString &path, const ChannelDim &dim, double centre, double amplitude,
                          double peak)
{
    EDFWriter writer(path, QList<ChannelDim>{dim}, kRate);
    QList<QList<float>> data(1);
    for (int i = 0; i < kRate * 6; ++i) {
        const double t = double(i) / kRate;
        const int within = i % kRate;
        const double spike = within >= 100 && within < 104 ? peak : 0.0;
        data[0].append(float(centre + amplitude * std::sin(2 * M_PI * t) + spike));
    }
    return writer.writeData(data) && writer.close(true);
}

// The chain the copy runs, sample by sample over the whole channel.
QList<float> filteredByChain(const QList<float> &record, double highPass, double lowPass, double notch,
                             double gain)
{
    std::vector<std::unique_ptr<AbstractFilter>> chain;
    if (highPass > 0)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, 4, float(kRate),
                                                            float(highPass), float(highPass)));
    if (lowPass > 0)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, 4, float(kRate),
                                                            float(lowPass), float(lowPass)));
    if (notch > 0)
        chain.push_back(std::make_unique<NotchFilter>(float(kRate), float(notch), 1.0f));
    QList<float> out;
    for (float x : record) {
        float y = float(double(x) * gain);
        for (const auto &filter : chain)
            y = filter->Process(y);
        out.append(y);
    }
    return out;
}

double stepOf(const ChannelDim &dim)
{
    return (dim.physicalMax - dim.physicalMin) / double(dim.digitalMax - dim.digitalMin);
}


// Eight channels at 500 Hz for 20 minutes, each a different mix of slow
// waves, mains hum and sharp peaks within +-5000 uV: a background copy of it
// is written in several chunks.
bool writeLongRecord(const QString &path)
{
    constexpr int kChannels = 8;
    constexpr int kLongRate = 500;
    QList<QString> labels;
    for (int c = 0; c < kChannels; ++c)
        labels.append(QStringLiteral("ECG%1").arg(c + 1));
    EDFWriter writer(path, labels, kLongRate, {}, QList<double>(kChannels, 5000.0));
    for (int minute = 0; minute < 20; ++minute) {
        QList<QList<float>> data(kChannels);
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < 60 * kLongRate; ++i) {
                const qint64 n = qint64(minute) * 60 * kLongRate + i;
                const double t = double(n) / kLongRate;
                const double peak = n % (kLongRate - 37 * c) < 6 ? 1500.0 : 0.0;
                data[c].append(float(1800.0 * std::sin(2 * M_PI * (0.2 + 0.3 * c) * t)
                                     + 200.0 * std::sin(2 * M_PI * 50 * t) + peak - 100.0 * c));
            }
        }
        if (!writer.writeData(data))
            return false;
    }
    return writer.close(true);
}

} // namespace

class tst_EDFDataProvider : public QObject
{
    Q_OBJECT

    QString freshRecord(const QString &name)
    {
        const QString path = m_dir->filePath(name);
        if (!writeRecord(path))
            return {};
        return path;
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        CpuFeatures::allowOptional(true);
        FilteredCopy::allowWriterThread(true);
        // A failed test leaves its readers behind; the next starts without
        // them, so that only the first failure is reported.
        const QList<QString> held = EDFReaderDepo::Instance()->openedFiles();
        for (const QString &path : held)
            EDFReaderDepo::Instance()->closeEvery(path);
        if (!QTest::currentTestFailed())
            QVERIFY2(held.isEmpty(), qPrintable(held.join(QLatin1String(", "))));
    }

    void describesTheRecord();
    void ranges_data();
    void ranges();
    void markers();
    void invalidRecord();
    void channelUnits_data();
    void channelUnits();

    void gainOnlyCopy();
    void copyEqualsTheChainOverTheWholeRecord_data();
    void copyEqualsTheChainOverTheWholeRecord();
    void filteredCopyLifecycle();
    void twoProvidersFilterOneRecord();
    void takeEndedByCloseEvery();
    void replacedCopyReaderIsReleased();
    void copyThatCannotBeWritten();
    void recordSwappedForAFifo();
    void copyThatRunsOutOfRoom();
    void channelsSideBySideAsEachAlone_data();
    void channelsSideBySideAsEachAlone();
    void copyStoppedWhileAChunkIsWritten();
    void copyHoldsTheFilteredSignal_data();
    void copyHoldsTheFilteredSignal();
    void filterThatCannotActIsNotApplied_data();
    void filterThatCannotActIsNotApplied();
    void copyInTheBackground();
    void backgroundCopyEndedEarly();
    void stoppedCopyIsLeftToItsWorker_data();
    void stoppedCopyIsLeftToItsWorker();
    void programEndsOnlyOnceAStoppedCopyIsGone();
    void keptChannelIsWhatTheCopyReads_data();
    void keptChannelIsWhatTheCopyReads();
    void keptChannelOnlyOnceAndForTheCopyInPlace();
    void wholeReadsMatchTheDuration_data();
    void wholeReadsMatchTheDuration();

    void saveInPlaceKeepsTheRecordsFields();
    void recordSavedOverIsFreedOffTheCallingThread();
    void saveKeepsAnotherWritersRecord_data();
    void saveKeepsAnotherWritersRecord();
    void saveToAnotherPath();
    void failedReplaceKeepsTheRecord();
    void destroyingNeverDeletesTheOnlyCopy();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_EDFDataProvider::describesTheRecord()
{
    const QString path = freshRecord("rec.edf");
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    QCOMPARE(provider.path(), path);
    QCOMPARE(provider.getSamplingRate(), float(kRate));
    QCOMPARE(provider.getDurationSeconds(), float(kSeconds));
    QCOMPARE(provider.getDurationSamples(), kLength);
    QCOMPARE(provider.getChannelCount(), 2);
    QCOMPARE(provider.getChannelNames().size(), 2);
    QCOMPARE(provider.getChannelNames().at(1).trimmed(), QString("Resp"));
    QTest::ignoreMessage(QtDebugMsg, "EDFDataReader: getChannelTypes() NOT IMPLEMENTED");
    QCOMPARE(provider.getChannelTypes(), QList<QString>({"EEG", "EEG"}));
    QCOMPARE(provider.getPrefilters(), (QMap<QString, float>{{"HP", 0.5f}, {"LP", 35.0f}}));
    QVERIFY(!provider.isFiltered());
}

void tst_EDFDataProvider::channelUnits_data()
{
    QTest::addColumn<QByteArray>("field"); // the header's 8 bytes, blank-padded
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("factor");

    QTest::newRow("uV") << QByteArray("uV") << "uV" << 1.0;
    // A Latin-1 micro sign, which is no UTF-8.
    QTest::newRow("Latin-1 micro sign") << QByteArray("\xb5V") << "\u00b5V" << 1.0;
    QTest::newRow("UTF-8 micro sign") << QByteArray("\xc2\xb5V") << "\u00b5V" << 1.0;
    QTest::newRow("mV") << QByteArray("mV") << "mV" << 1e3;
    QTest::newRow("mV in capitals") << QByteArray("MV") << "MV" << 1e3;
    QTest::newRow("mV lower case, padded") << QByteArray(" mv") << "mv" << 1e3;
    QTest::newRow("millivolts") << QByteArray("millivol") << "millivol" << 1.0; // cut at 8: not a unit
    QTest::newRow("V") << QByteArray("V") << "V" << 1e6;
    QTest::newRow("volts") << QByteArray("volts") << "volts" << 1e6;
    QTest::newRow("none") << QByteArray() << "" << 1.0;
    QTest::newRow("not a voltage") << QByteArray("mmHg") << "mmHg" << 1.0;
    QTest::newRow("nanovolts as today") << QByteArray("nV") << "nV" << 1.0;
}

// The unit of a channel as its header names it, and the factor the analyses
// take it to microvolts by.
void tst_EDFDataProvider::channelUnits()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, unit);
    QFETCH(double, factor);
    const QString path = m_dir->filePath("unit.edf");
    QVERIFY(writeShortRecordFile(path, "0.3", 100, field));
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    QCOMPARE(provider.getChannelUnit(0), unit);
    QCOMPARE(provider.microvoltFactor(0), factor);
    QCOMPARE(provider.getChannelUnit(1), QString());
    QCOMPARE(provider.microvoltFactor(1), 1.0);
}

void tst_EDFDataProvider::ranges_data()
{
    QTest::addColumn<bool>("inSeconds");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("samples: whole channel") << false << 0.0 << -1.0 << 0 << kLength;
    QTest::newRow("samples: end past the length") << false << 0.0 << 5000.0 << 0 << kLength;
    QTest::newRow("samples: end is an end") << false << 10.0 << 20.0 << 10 << 10;
    QTest::newRow("samples: last one") << false << 999.0 << 1000.0 << 999 << 1;
    QTest::newRow("samples: start at the end") << false << 1000.0 << -1.0 << 0 << 0;
    QTest::newRow("samples: start after end") << false << 20.0 << 10.0 << 0 << 0;
    QTest::newRow("samples: empty range") << false << 20.0 << 20.0 << 0 << 0;
    QTest::newRow("seconds: 0 to 0 is all") << true << 0.0 << 0.0 << 0 << kLength;
    QTest::newRow("seconds: negative end is all") << true << 0.0 << -5.0 << 0 << kLength;
    QTest::newRow("seconds: 1.5 to 2.5") << true << 1.5 << 2.5 << 375 << 250;
    QTest::newRow("seconds: truncated") << true << 3.999 << 100.0 << 999 << 1;
    QTest::newRow("seconds: negative start") << true << -1.0 << 2.0 << 0 << 0;
    QTest::newRow("seconds: start not a number") << true << qQNaN() << 2.0 << 0 << 0;
    QTest::newRow("seconds: end not a number") << true << 3.0 << qQNaN() << 750 << 250;
    QTest::newRow("seconds: end beyond any count") << true << 1.0 << 1e300 << 250 << 750;
}

void tst_EDFDataProvider::ranges()
{
    QFETCH(bool, inSeconds);
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(int, first);
    QFETCH(int, count);
    EDFDataProvider provider(freshRecord("ranges.edf"));
    GeneralDataProvider &general = provider;

    const QList<QList<float>> all = inSeconds ? general.getDataSeconds(start, end)
                                              : general.getDataSamples(uint(start), int(end));
    QCOMPARE(all.size(), 2);
    for (int c = 0; c < 2; ++c) {
        QVERIFY2(nearRamp(all.at(c), c, first, count),
                 qPrintable(QString("channel %1 has %2 samples").arg(c).arg(all.at(c).size())));
        const QList<float> single = inSeconds ? general.getSingleChannelDataSeconds(uint(c), start, end)
                                              : general.getSingleChannelDataSamples(uint(c), uint(start),
                                                                                    int(end));
        QCOMPARE(single, all.at(c));
    }
}

void tst_EDFDataProvider::markers()
{
    EDFDataProvider provider(freshRecord("markers.edf"));
    const QMap<double, QString> expected = {{0.0, "start"}, {1.5, "spaced word"}, {2.25, "second"}};
    QCOMPARE(provider.getMarkers(), expected);
    // Still those of the record while the copy is in use.
    QVERIFY(provider.applyFilters(0, 0, 0, 3));
    QCOMPARE(provider.getMarkers(), expected);
}

void tst_EDFDataProvider::invalidRecord()
{
    const QString path = m_dir->filePath("not-a-record.edf");
    QVERIFY(kavtest::writeFileContent(path, "hello"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFReader: the file is shorter than its header"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^INVALID FILE .*not-a-record.edf"));
    EDFDataProvider provider(path);
    QVERIFY(!provider.isValid());
    QVERIFY(provider.path().isEmpty());
    QCOMPARE(provider.getSamplingRate(), 0.0f);
    QCOMPARE(provider.getDurationSamples(), 0);
    QCOMPARE(provider.getChannelCount(), 0);
    QVERIFY(provider.getChannelNames().isEmpty());
    QVERIFY(provider.getChannelTypes().isEmpty());
    QVERIFY(provider.getSingleChannelDataSamples(0, 0, -1).isEmpty());
    QVERIFY(provider.getDataSeconds(0, -1).isEmpty());
    QVERIFY(provider.getMarkers().isEmpty());
    QVERIFY(!provider.applyFilters(1, 0, 0, 1));
    QVERIFY(!provider.isFiltered());
    QVERIFY(!provider.saveChanges());
    QVERIFY(!QFile::exists(path + ".temp.edf"));
}

void tst_EDFDataProvider::gainOnlyCopy()
{
    const QString path = freshRecord("gain.edf");
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(0, 0, 0, 2));
    QVERIFY(provider.isFiltered());
    QVERIFY(QFile::exists(path + ".temp.edf"));
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(1, 100, 200), 1, 100, 100, 2));
    const QByteArray header = fileContent(path + ".temp.edf").left(256 * 4);
    QVERIFY(header.contains("HP:0.5Hz LP:35.0Hz"));
    QVERIFY(!header.contains("HP2") && !header.contains("LP2") && !header.contains("BS2"));
}

void tst_EDFDataProvider::copyEqualsTheChainOverTheWholeRecord_data()
{
    QTest::addColumn<double>("highPass");
    QTest::addColumn<double>("lowPass");
    QTest::addColumn<double>("notch");
    QTest::addColumn<double>("gain");
    QTest::newRow("high-pass, low-pass and notch") << 0.5 << 40.0 << 50.0 << 1.0;
    QTest::newRow("high-pass and gain") << 1.0 << 0.0 << 0.0 << -2.0;
    QTest::newRow("low-pass") << 0.0 << 20.0 << 0.0 << 1.0;
    QTest::newRow("notch and gain") << 0.0 << 0.0 << 50.0 << 0.5;
}

// The copy is filtered one record at a time; its samples must be those of
// the same chain run sample by sample over the whole record, the state of
// every filter carried across the record boundaries.
void tst_EDFDataProvider::copyEqualsTheChainOverTheWholeRecord()
{
    QFETCH(double, highPass);
    QFETCH(double, lowPass);
    QFETCH(double, notch);
    QFETCH(double, gain);
    const QString path = m_dir->filePath("chain.edf");
    {
        // A slow wave, mains hum and a drift, 7 s: a transient that outlasts a record.
        constexpr int kSamples = kRate * 7;
        EDFWriter writer(path, QList<QString>{"ECG", "Resp"}, kRate, {}, {});
        QList<QList<float>> data(2);
        for (int i = 0; i < kSamples; ++i) {
            const double t = double(i) / kRate;
            data[0].append(float(300 * std::sin(2 * M_PI * 1.3 * t) + 100 * std::sin(2 * M_PI * 50 * t)
                                 + 20 * t));
            data[1].append(float(-500 + 150 * std::sin(2 * M_PI * 0.2 * t)));
        }
        QVERIFY(writer.writeData(data));
        QVERIFY(writer.close(true));
    }
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    QList<QList<float>> record;
    for (uint c = 0; c < 2; ++c)
        record.append(provider.getSingleChannelDataSamples(c, 0, -1));
    QVERIFY(provider.applyFilters(highPass, lowPass, notch, gain));

    for (uint c = 0; c < 2; ++c) {
        const QList<float> expected = filteredByChain(record[c], highPass, lowPass, notch, gain);
        // One quantisation step of the copy, and a little for the rounding of
        // the filters' block and sample paths.
        QVERIFY2(samplesNear(provider.getSingleChannelDataSamples(c, 0, -1), expected, 1.5f * kStep),
                 qPrintable(QStringLiteral("channel %1").arg(c)));
    }
}

void tst_EDFDataProvider::filteredCopyLifecycle()
{
    const QString path = freshRecord("a.edf");
    const QString copy = path + ".temp.edf";
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.applyFilters(0.5, 40, 50, 1));
        QVERIFY(provider.isFiltered());
        QVERIFY(QFile::exists(copy));
        const QByteArray header = fileContent(copy).left(256 * 4);
        QVERIFY2(header.contains("BS2:50.0Hz HP:0.5Hz HP2:0.5Hz LP:35.0Hz LP2:40.0Hz"), header.constData());
        // Rate and length describe the record; the filtered reads agree with them.
        QCOMPARE(provider.getDurationSamples(), kLength);
        const QList<float> filtered = provider.getSingleChannelDataSamples(0, 0, -1);
        QCOMPARE(filtered.size(), kLength);
        QVERIFY(!nearRamp(filtered, 0, 0, kLength)); // the high-pass takes the slope away

        // A new setting replaces the copy.
        QVERIFY(provider.applyFilters(0, 0, 0, 0.5));
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 0.5f));

        // No filter: the copy goes, reads come from the record again.
        QVERIFY(provider.applyFilters(0, 0, 0, 1));
        QVERIFY(!provider.isFiltered());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
        QVERIFY(!provider.saveChanges()); // nothing to save

        QVERIFY(provider.applyFilters(1, 0, 0, 1));
        QVERIFY(QFile::exists(copy));
    }
    // Destroyed without saving: the copy goes, the record stays.
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(path));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QList<QString>{"a.edf"});

    // A new copy under the same name at once: the old one's data, let go
    // off the thread, takes nothing of it, and nothing holds the old any more.
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.applyFilters(0, 0, 0, 0.5));
        FileDisposal::settle();
        QVERIFY(QFile::exists(copy));
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 0.5f));
    }
    FileDisposal::settle();
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(kavtest::descriptorsOn(copy), 0);
}

void tst_EDFDataProvider::twoProvidersFilterOneRecord()
{
    const QString path = freshRecord("shared.edf");
    EDFDataProvider first(path);
    EDFDataProvider second(path);
    QVERIFY(first.applyFilters(0, 0, 0, 2));
    QVERIFY(second.applyFilters(0, 0, 0, 3));
    QVERIFY(nearRamp(first.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
    QVERIFY(nearRamp(second.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 3));
    QVERIFY(first.applyFilters(0, 0, 0, 1));
    QVERIFY(nearRamp(second.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 3));
}

// The records page lets every reader of a record go before it moves the file;
// a provider made before that must not take the reader of one made after.
void tst_EDFDataProvider::takeEndedByCloseEvery()
{
    const QString path = freshRecord("moved.edf");
    auto older = std::make_unique<EDFDataProvider>(path);
    QVERIFY(nearRamp(older->getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
    EDFReaderDepo::Instance()->closeEvery(path);
    QVERIFY(older->getSingleChannelDataSamples(0, 0, -1).isEmpty());

    EDFDataProvider newer(path);
    QVERIFY(newer.isValid());
    older.reset();
    QVERIFY(nearRamp(newer.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
    QVERIFY(nearRamp(newer.getSingleChannelDataSamples(1, 0, -1), 1, 0, kLength));
}

// A replaced copy's reader is destroyed with its samples, not kept aside.
void tst_EDFDataProvider::replacedCopyReaderIsReleased()
{
    const QString path = freshRecord("refilter.edf");
    const QString copy = path + ".temp.edf";
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(0, 0, 0, 2));
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
    // The depot hands out the copy's reader, the one the provider reads from.
    QPointer<EDFReader> copyReader = EDFReaderDepo::Instance()->reader(copy, "probe");
    EDFReaderDepo::Instance()->close(copy, "probe");
    QVERIFY(copyReader && copyReader->isFileOpened());

    QVERIFY(provider.applyFilters(0, 0, 0, 3));
    QVERIFY(copyReader.isNull());
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 3));
}

void tst_EDFDataProvider::copyThatCannotBeWritten()
{
    const QString path = freshRecord("blocked.edf");
    // Something that is not a file stands where the copy would go.
    QVERIFY(QDir(m_dir->path()).mkdir("blocked.edf.temp.edf"));
    EDFDataProvider provider(path);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: cannot write the filtered copy"));
    QVERIFY(!provider.applyFilters(0, 0, 0, 2));
    QVERIFY(!provider.errorString().isEmpty());
    // The record is still shown, unfiltered, and there is nothing to save.
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: no filtered copy"));
    QVERIFY(!provider.saveChanges());
    QVERIFY(QFileInfo(path + ".temp.edf").isDir());
}

// A record swapped for a FIFO after it was opened: the copy reads it by its
// path, refuses it with the reason and never waits for a writer.
void tst_EDFDataProvider::recordSwappedForAFifo()
{
    const QString path = freshRecord("swapped.edf");
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    QVERIFY(QFile::rename(path, path + ".away"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: cannot write the filtered copy"));
    QVERIFY(!provider.applyFilters(0.5, 40, 0, 1));
    QVERIFY2(provider.errorString().contains(QStringLiteral("FIFO")), qPrintable(provider.errorString()));
    QVERIFY(!QFileInfo::exists(path + ".temp.edf"));
}

// A copy the file system stops taking half-way (here: a file size limit, as
// a full disk would) says which file and why, and leaves no part behind.
void tst_EDFDataProvider::copyThatRunsOutOfRoom()
{
    const QString path = freshRecord("cramped.edf");
    const QString copy = path + ".temp.edf";
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write past the limit fails with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = rlim_t(QFileInfo(path).size() / 2);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool applied = true;
    {
        EDFDataProvider provider(path);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: cannot write the filtered copy"));
        applied = provider.applyFilters(0.5, 40, 0, 1);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!applied);
        QVERIFY2(provider.errorString().contains(copy), qPrintable(provider.errorString()));
        QVERIFY2(provider.errorString().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(provider.errorString()));
        QVERIFY(!provider.isFiltered() || provider.appliedFilters().isEmpty());
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
        QVERIFY(!QFile::exists(copy));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"cramped.edf"});
}

void tst_EDFDataProvider::channelsSideBySideAsEachAlone_data()
{
    QTest::addColumn<bool>("avx");
    QTest::addColumn<bool>("writerThread");
    QTest::addColumn<double>("highPass");
    QTest::addColumn<double>("lowPass");
    QTest::addColumn<double>("notch");
    QTest::addColumn<double>("gain");
    for (const bool avx : {true, false}) {
        // The baseline instructions on one thread, AVX with the writer's own.
        const char *set = avx ? "avx, writer thread" : "baseline, one thread";
        QTest::addRow("high-pass, low-pass, notch, %s", set) << avx << avx << 0.5 << 40.0 << 50.0 << 1.0;
        // Beyond the ranges: written twice, each channel widened on its own.
        QTest::addRow("low-pass and a gain of 3, %s", set) << avx << avx << 0.0 << 30.0 << 0.0 << 3.0;
    }
}

// Nine channels of different ranges, filtered side by side: each comes out
// of the copy exactly as the copy of a record holding it alone.
void tst_EDFDataProvider::channelsSideBySideAsEachAlone()
{
    QFETCH(bool, avx);
    QFETCH(bool, writerThread);
    QFETCH(double, highPass);
    QFETCH(double, lowPass);
    QFETCH(double, notch);
    QFETCH(double, gain);
    CpuFeatures::allowOptional(avx);
    FilteredCopy::allowWriterThread(writerThread);
    constexpr int kChannels = 9;
    constexpr int kSamples = kRate * 5;
    QList<QString> labels;
    QList<double> ranges;
    QList<QList<float>> data(kChannels);
    for (int c = 0; c < kChannels; ++c) {
        labels.append(QStringLiteral("C%1").arg(c + 1));
        ranges.append(1000.0 * (c + 1));
        for (int i = 0; i < kSamples; ++i) {
            const double t = double(i) / kRate;
            data[c].append(float(300.0 * (c + 1) * std::sin(2 * M_PI * (0.4 + 0.7 * c) * t)
                                 + 120.0 * std::sin(2 * M_PI * 50 * t) + 40.0 * c));
        }
    }
    const QString all = m_dir->filePath("nine.edf");
    {
        EDFWriter writer(all, labels, kRate, {}, ranges);
        QVERIFY(writer.writeData(data));
        QVERIFY(writer.close(true));
    }
    EDFDataProvider together(all);
    QVERIFY(together.applyFilters(highPass, lowPass, notch, gain));
    for (int c = 0; c < kChannels; ++c) {
        const QString one = m_dir->filePath(QStringLiteral("one-%1.edf").arg(c));
        {
            EDFWriter writer(one, QList<QString>{labels[c]}, kRate, {}, QList<double>{ranges[c]});
            QVERIFY(writer.writeData(QList<QList<float>>{data[c]}));
            QVERIFY(writer.close(true));
        }
        EDFDataProvider alone(one);
        QVERIFY(alone.applyFilters(highPass, lowPass, notch, gain));
        QCOMPARE(together.getSingleChannelDataSamples(uint(c), 0, -1), alone.getSingleChannelDataSamples(0, 0, -1));
        EDFReader *copy = EDFReaderDepo::Instance()->reader(QString(one + ".temp.edf"), "probe");
        QVERIFY(copy->open());
        EDFReader *copies = EDFReaderDepo::Instance()->reader(QString(all + ".temp.edf"), "probe");
        QVERIFY(copies->open());
        QCOMPARE(copies->channelDims().at(c).physicalMin, copy->channelDims().at(0).physicalMin);
        QCOMPARE(copies->channelDims().at(c).physicalMax, copy->channelDims().at(0).physicalMax);
        EDFReaderDepo::Instance()->close(QString(one + ".temp.edf"), "probe");
        EDFReaderDepo::Instance()->close(QString(all + ".temp.edf"), "probe");
    }
}

// A copy stopped after its first chunks, while the writer thread may still
// be writing one, ends without a reason and leaves no file behind.
void tst_EDFDataProvider::copyStoppedWhileAChunkIsWritten()
{
    const QString path = m_dir->filePath("long.edf");
    const QString target = m_dir->filePath("long-filtered.edf");
    {
        // Several chunks of a few MB each.
        constexpr int kChannels = 9;
        constexpr int kHighRate = 1000;
        EDFWriter writer(path, QList<QString>(kChannels, QStringLiteral("ECG")), kHighRate, {}, {});
        QList<QList<float>> data(kChannels);
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < kHighRate * 60; ++i)
                data[c].append(float(100.0 * std::sin(0.01 * (i + 100 * c))));
        for (int minute = 0; minute < 12; ++minute)
            QVERIFY(writer.writeData(data));
        QVERIFY(writer.close(true));
    }
    EDFReader reader(path);
    QVERIFY(reader.open());
    FilteredCopy copy;
    QString why;
    QVERIFY(copy.plan(reader, target, FilteredCopy::Filters{0.5, 40, 50, 1}, &why));
    QList<int> reports;
    QVERIFY(!copy.write(
        [&reports](int percent) {
            reports.append(percent);
            return reports.size() < 3;
        },
        &why));
    QCOMPARE(reports.size(), 3);
    QVERIFY(reports.last() > 0 && reports.last() < 100);
    QCOMPARE(why, QString());
    QVERIFY(!QFile::exists(target));
}

void tst_EDFDataProvider::wholeReadsMatchTheDuration_data()
{
    QTest::addColumn<QByteArray>("duration");
    QTest::addColumn<int>("samplesPerRecord");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("copyLength");
    QTest::newRow("records of 0.3 s, 333.33 Hz") << QByteArray("0.3") << 100 << 1000.0 / 3.0 << qint64(1000);
    QTest::newRow("records of 2 s, 62.5 Hz") << QByteArray("2") << 125 << 62.5 << qint64(1000);
    QTest::newRow("records of 1 s, 250 Hz") << QByteArray("1") << 250 << 250.0 << qint64(1000);
}

// The copy keeps the record's rate, even one that is not a whole number, and
// reads never run past the record's own length.
void tst_EDFDataProvider::wholeReadsMatchTheDuration()
{
    QFETCH(QByteArray, duration);
    QFETCH(int, samplesPerRecord);
    QFETCH(double, rate);
    QFETCH(qint64, copyLength);
    const QString path = m_dir->filePath("short-records.edf");
    QVERIFY(writeShortRecordFile(path, duration, samplesPerRecord));
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    QCOMPARE(provider.getSamplingRate(), rate);
    QCOMPARE(provider.getDurationSamples(), 1000);
    QCOMPARE(provider.getSingleChannelDataSamples(0, 0, -1).size(), 1000);
    QVERIFY(provider.applyFilters(0, 0, 0, 2));
    const QList<float> doubled = provider.getSingleChannelDataSamples(0, 0, -1);
    QCOMPARE(doubled.size(), provider.getDurationSamples());
    QCOMPARE(provider.getDataSeconds(0, -1).first().size(), 1000);
    // A plain EDF file of another writer: read in its own polarity.
    QList<float> expected;
    for (int i = 0; i < 1000; ++i)
        expected.append(0.2f * float(i));
    // Within one and a half of the record's steps of 0.1 uV, which the copy keeps.
    QVERIFY(samplesNear(doubled, expected, 0.15f));

    // The provider holds the copy open; the depot shares its reader.
    const QString copyPath = path + ".temp.edf";
    EDFReader *copy = EDFReaderDepo::Instance()->reader(copyPath, "probe");
    QVERIFY(copy->open());
    QCOMPARE(copy->samplingRate(), rate);
    QCOMPARE(copy->samplesPerRecord(), qint64(samplesPerRecord));
    QCOMPARE(copy->lengthSamples(), copyLength);
    EDFReaderDepo::Instance()->close(copyPath, "probe");
}

void tst_EDFDataProvider::saveInPlaceKeepsTheRecordsFields()
{
    const QString path = freshRecord("keep.edf");
    // Shared with the group, as the user left it.
    QVERIFY(kavtest::setFileMode(path, 0640));
    QMap<double, QString> markers;
    {
        EDFDataProvider provider(path);
        markers = provider.getMarkers();
        QVERIFY(provider.applyFilters(0, 0, 0, 2));
        QVERIFY(provider.saveChanges());
        QCOMPARE(provider.path(), path);
        QVERIFY(!provider.isFiltered());
        QVERIFY(!QFile::exists(path + ".temp.edf"));
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(kavtest::fileMode(path), 0640);
    EDFDataProvider saved(path);
    QVERIFY(saved.isValid());
    QCOMPARE(saved.getDurationSamples(), kLength);
    QVERIFY(nearRamp(saved.getSingleChannelDataSamples(1, 0, -1), 1, 0, kLength, 2));
    QCOMPARE(saved.getMarkers(), markers);
    QCOMPARE(saved.getPrefilters(), (QMap<QString, float>{{"HP", 0.5f}, {"LP", 35.0f}}));

    EDFReader *reader = EDFReaderDepo::Instance()->reader(path, "prov");
    const PatientInfo patient = reader->patientInfo();
    const PatientInfo expected = somePatient();
    QCOMPARE(patient.patientName, expected.patientName);
    QCOMPARE(patient.patientCode, expected.patientCode);
    QCOMPARE(patient.equipment, expected.equipment);
    QCOMPARE(patient.recordingAdditional, expected.recordingAdditional);
    QCOMPARE(patient.gender, 1);
    QCOMPARE(QDate(patient.birthYear, patient.birthMonth, patient.birthDay), QDate(1980, 3, 5));
    QCOMPARE(reader->startDate(), QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10)));
    EDFReaderDepo::Instance()->close(path, "prov");
}

// "Save" puts the filtered copy in the record's place: the record it
// replaces, a day's of it over a gigabyte, is freed as the last descriptor
// of it closes, on the disposal thread, not on the thread that saves (the
// window's).
void tst_EDFDataProvider::recordSavedOverIsFreedOffTheCallingThread()
{
    const QString path = freshRecord("saved.edf");
    std::mutex mutex;
    QList<QPair<QString, QThread *>> closed;
    FileDisposal::setCloseHookForTests([&](int fd) {
        const std::lock_guard lock(mutex);
        closed.append({kavtest::descriptorTarget(fd), QThread::currentThread()});
    });
    const auto unhooked = qScopeGuard([] { FileDisposal::setCloseHookForTests(nullptr); });
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(0, 0, 0, 2));
    QVERIFY(provider.saveChanges());
    FileDisposal::settle();
    const std::lock_guard lock(mutex);
    const QString replaced = QFileInfo(path).absoluteFilePath() + " (deleted)";
    const auto found = std::find_if(closed.cbegin(), closed.cend(), [&](const auto &c) { return c.first == replaced; });
    QVERIFY(found != closed.cend());
    QVERIFY(found->second != QThread::currentThread());
}

void tst_EDFDataProvider::saveKeepsAnotherWritersRecord_data()
{
    QTest::addColumn<QString>("source"); // empty: written here by another writer
    QTest::addColumn<QByteArray>("prefilter");
    QTest::newRow("record 100") << kavtest::sharedDataPath("ecg/mitdb-100.edf") << QByteArray("LP2:40.0Hz");
    QTest::newRow("annotated, in mV, with a technician") << QString() << QByteArray("HP:0.05Hz LP2:40.0Hz");
}

// A record of another writer, filtered and saved in its place, is the same
// record: every header field but the prefilters' new entry, its one
// annotation signal, its size, its annotations, and its polarity for every
// reader.
void tst_EDFDataProvider::saveKeepsAnotherWritersRecord()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, prefilter);
    const QString path = m_dir->filePath("foreign.edf");
    if (!source.isEmpty()) {
        QVERIFY(QFile::copy(source, path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    } else {
        edftest::Signal ecg = edftest::plain("ECG", kRate);
        ecg.unit = "mV";
        ecg.physicalMin = -5;
        ecg.physicalMax = 5;
        ecg.prefilter = "HP:0.05Hz";
        const int handle = edftest::openWriter(path, EDF_KIND_EDFPLUS, {ecg});
        QVERIFY(handle >= 0);
        QCOMPARE(edf_set_signal_transducer(handle, 0, "AgAgCl electrode"), 0);
        QCOMPARE(edf_set_technician_text(handle, "Tech"), 0);
        QCOMPARE(edf_set_equipment_text(handle, "Amp9"), 0);
        QCOMPARE(edf_set_start_date_time(handle, 2021, 4, 5, 6, 7, 8), 0);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(edf_queue_annotation(handle, (10 + 20 * k) * 10000000LL, EDF_NO_DURATION,
                                          QByteArray("beat ").append(char('a' + k)).constData()), 0);
        QCOMPARE(edftest::writeRecords(handle, {ecg}, 60, [](int, long long i) {
                     return 0.3 * std::sin(2 * M_PI * double(i) / kRate) + (i % kRate < 5 ? 1.2 : 0.0);
                 }), 0);
        QCOMPARE(edf_close_handle(handle), 0);
    }
    const QByteArray before = fileContent(path);
    QList<edf_annotation_struct> annotations;
    QList<float> samples;
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.isValid());
        EDFReader *reader = EDFReaderDepo::Instance()->reader(path, "prov");
        QVERIFY(!reader->storesNegated());
        QCOMPARE(reader->annotationSignalCount(), 1);
        reader->getAnnotationList(annotations);
        samples = provider.getSingleChannelDataSamples(0, 0, -1);
        EDFReaderDepo::Instance()->close(path, "prov");
        QVERIFY(provider.applyFilters(0, 40, 0, 1));
        QVERIFY(provider.saveChanges());
    }
    const QByteArray after = fileContent(path);
    QCOMPARE(after.size(), before.size());
    const int signals_ = before.mid(252, 4).trimmed().toInt();
    const int headerBytes = 256 * (1 + signals_);
    QCOMPARE(after.left(256), before.left(256));
    // Per signal: label 16, transducer 80, unit 8, ranges 4 x 8, prefilter 80,
    // samples per record 8, reserved 32.
    const int prefilterAt = 256 + signals_ * (16 + 80 + 8 + 4 * 8);
    QCOMPARE(after.mid(256, prefilterAt - 256), before.mid(256, prefilterAt - 256));
    QCOMPARE(after.mid(prefilterAt, 80).trimmed(), prefilter);
    QCOMPARE(after.mid(prefilterAt + 80, 80), before.mid(prefilterAt + 80, 80)); // the annotation signal's
    const int afterPrefilters = prefilterAt + 80 * signals_;
    QCOMPARE(after.mid(afterPrefilters, headerBytes - afterPrefilters),
             before.mid(afterPrefilters, headerBytes - afterPrefilters));

    EDFDataProvider saved(path);
    QVERIFY(saved.isValid());
    EDFReader *reader = EDFReaderDepo::Instance()->reader(path, "prov");
    QVERIFY(!reader->storesNegated());
    QList<edf_annotation_struct> kept;
    reader->getAnnotationList(kept);
    QCOMPARE(kept.size(), annotations.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept.at(i).onset, annotations.at(i).onset);
        QCOMPARE(QByteArray(kept.at(i).annotation), QByteArray(annotations.at(i).annotation));
    }
    EDFReaderDepo::Instance()->close(path, "prov");
    // Low-passed (and so a little late), the same signal the same way up.
    const QList<float> filtered = saved.getSingleChannelDataSamples(0, 0, -1);
    QCOMPARE(filtered.size(), samples.size());
    double product = 0, own = 0, theirs = 0;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        product += double(samples.at(i)) * filtered.at(i);
        own += double(samples.at(i)) * samples.at(i);
        theirs += double(filtered.at(i)) * filtered.at(i);
    }
    QVERIFY2(product > 0.5 * std::sqrt(own * theirs), qPrintable(QString::number(product / std::sqrt(own * theirs))));
}

void tst_EDFDataProvider::saveToAnotherPath()
{
    const QString path = freshRecord("orig.edf");
    const QByteArray original = fileContent(path);
    const QString taken = freshRecord("taken.edf");
    const QString target = m_dir->filePath("filtered.edf");
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(0, 0, 0, 2));

    // Another record is not overwritten.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("already exists"));
    QVERIFY(!provider.saveChanges(taken));
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));

    // A folder that does not exist: a real failed move.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: cannot save"));
    QVERIFY(!provider.saveChanges(m_dir->filePath("missing/filtered.edf")));
    QVERIFY(QFile::exists(path + ".temp.edf"));
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));

    QVERIFY(provider.saveChanges(target));
    QCOMPARE(provider.path(), target);
    QCOMPARE(fileContent(path), original);
    QVERIFY(!QFile::exists(path + ".temp.edf"));
    EDFDataProvider moved(target);
    QVERIFY(nearRamp(moved.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
}

void tst_EDFDataProvider::failedReplaceKeepsTheRecord()
{
    const QString path = freshRecord("precious.edf");
    const QByteArray original = fileContent(path);
    const QString copy = path + ".temp.edf";
    {
        FailingReplaceProvider provider(path);
        QVERIFY(provider.applyFilters(0, 0, 0, 2));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFDataProvider: cannot save .*injected failure"));
        QVERIFY(!provider.saveChanges());
        QVERIFY(provider.errorString().contains("injected failure"));
        QCOMPARE(fileContent(path), original);
        QVERIFY(QFile::exists(copy));
        // The provider goes on as before: filtered reads, the record's description.
        QVERIFY(provider.isFiltered());
        QCOMPARE(provider.getDurationSamples(), kLength);
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
        QCOMPARE(provider.getMarkers().size(), 3);
    }
    QCOMPARE(fileContent(path), original);
    QVERIFY(!QFile::exists(copy));
    EDFDataProvider again(path);
    QVERIFY(nearRamp(again.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
}

void tst_EDFDataProvider::destroyingNeverDeletesTheOnlyCopy()
{
    const QString path = freshRecord("vanishing.edf");
    const QString copy = path + ".temp.edf";
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.applyFilters(0, 0, 0, 2));
        QVERIFY(QFile::remove(path)); // gone behind the provider's back
    }
    QVERIFY(QFile::exists(copy));
    EDFDataProvider rescued(copy);
    QVERIFY(nearRamp(rescued.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
}


void tst_EDFDataProvider::copyHoldsTheFilteredSignal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("physicalMin");
    QTest::addColumn<double>("physicalMax");
    QTest::addColumn<int>("digitalMin");
    QTest::addColumn<int>("digitalMax");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("highPass");
    QTest::addColumn<double>("lowPass");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("keepsStep");
    // Peaks of 3.5 mV in a record of +-5 mV: a copy of +-2 mV would cut them.
    QTest::newRow("peaks beyond 2 mV") << "peaks.edf" << "uV" << -5000.0 << 5000.0 << -32768 << 32767 << 0.0
                                       << 300.0 << 3200.0 << 0.0 << 40.0 << 1.0 << true;
    // Stored in mV with 12-bit samples, as many foreign ECG files are.
    QTest::newRow("stored in mV") << "millivolts.edf" << "mV" << -10.24 << 10.235 << -2048 << 2047 << 0.0
                                  << 0.5 << 2.5 << 0.5 << 40.0 << 1.0 << true;
    // An offset signal in the upper half of its range (stored negated): the
    // high-pass moves it below the range, which widens; 12-bit samples leave
    // the copy room to keep their step, 16-bit ones do not.
    QTest::newRow("offset, 12-bit mV, high-pass") << "offset12.edf" << "mV" << 0.0 << 10.0 << -2048 << 2047
                                                  << -7.0 << 1.0 << -2.0 << 0.5 << 0.0 << 1.0 << true;
    QTest::newRow("offset, 16-bit uV, high-pass") << "offset16.edf" << "uV" << 0.0 << 4000.0 << -32768 << 32767
                                                  << -3000.0 << 400.0 << -500.0 << 0.5 << 0.0 << 1.0 << false;
    // A gain that takes the peaks beyond the range widens it.
    QTest::newRow("gain beyond the range") << "gain.edf" << "uV" << -3000.0 << 3000.0 << -32768 << 32767
                                           << 0.0 << 500.0 << 2000.0 << 0.0 << 30.0 << -2.0 << false;
    QTest::newRow("gain within the range") << "half.edf" << "uV" << -3000.0 << 3000.0 << -32768 << 32767
                                           << 0.0 << 500.0 << 2000.0 << 0.0 << 30.0 << 0.5 << true;
    // BDF: 24-bit samples stay 24-bit.
    QTest::newRow("BDF in mV") << "fine.bdf" << "mV" << -100.0 << 100.0 << -8388608 << 8388607 << 0.0 << 1.0
                               << 4.0 << 0.5 << 40.0 << 1.0 << true;
}

// The filtered copy keeps each channel's unit and resolution and holds the
// whole filtered signal: nothing of it is cut at a range of its own.
void tst_EDFDataProvider::copyHoldsTheFilteredSignal()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(double, physicalMin);
    QFETCH(double, physicalMax);
    QFETCH(int, digitalMin);
    QFETCH(int, digitalMax);
    QFETCH(double, centre);
    QFETCH(double, amplitude);
    QFETCH(double, peak);
    QFETCH(double, highPass);
    QFETCH(double, lowPass);
    QFETCH(double, gain);
    QFETCH(bool, keepsStep);
    const QString path = m_dir->filePath(name);
    ChannelDim dim(QStringLiteral("ECG"), {{"HP", 0.05f}});
    dim.unit = unit;
    dim.physicalMin = physicalMin;
    dim.physicalMax = physicalMax;
    dim.digitalMin = digitalMin;
    dim.digitalMax = digitalMax;
    dim.exactRange = true;
    QVERIFY(writeDescribedRecord(path, dim, centre, amplitude, peak));

    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    const QList<float> record = provider.getSingleChannelDataSamples(0, 0, -1);
    QVERIFY(provider.applyFilters(highPass, lowPass, 0, gain));
    const QList<float> copied = provider.getSingleChannelDataSamples(0, 0, -1);
    const QList<float> expected = filteredByChain(record, highPass, lowPass, 0, gain);

    const QString copyPath = path + ".temp." + QFileInfo(path).suffix();
    const ChannelDim copy = EDFReaderDepo::Instance()->reader(copyPath, "test")->channelDims().value(0);
    EDFReaderDepo::Instance()->close(copyPath, "test");
    QCOMPARE(copy.unit, unit);
    QCOMPARE(copy.label, QStringLiteral("ECG"));
    QVERIFY(copy.prefilters.contains("HP"));
    // The source's range at least; widened to what the filter made.
    QVERIFY(copy.physicalMin <= physicalMin);
    QVERIFY(copy.physicalMax >= physicalMax);
    QVERIFY(copy.digitalMax - copy.digitalMin >= digitalMax - digitalMin);
    // The record's own resolution, wherever the format leaves room.
    if (keepsStep)
        QVERIFY2(stepOf(copy) <= stepOf(dim) * 1.0001,
                 qPrintable(QStringLiteral("step %1").arg(stepOf(copy))));

    const float tolerance = float(1.5 * stepOf(copy) + 1e-3 * std::abs(peak));
    QVERIFY(samplesNear(copied, expected, tolerance));
    // The peaks are there, as large as filtered.
    const auto [low, high] = std::minmax_element(expected.cbegin(), expected.cend());
    const auto [copiedLow, copiedHigh] = std::minmax_element(copied.cbegin(), copied.cend());
    QVERIFY(std::abs(*copiedHigh - *high) <= tolerance);
    QVERIFY(std::abs(*copiedLow - *low) <= tolerance);
}

void tst_EDFDataProvider::filterThatCannotActIsNotApplied_data()
{
    QTest::addColumn<double>("highPass");
    QTest::addColumn<double>("lowPass");
    QTest::addColumn<double>("notch");
    QTest::addColumn<QByteArray>("named"); // in the copy's header; empty: no copy
    QTest::newRow("low-pass at half the rate") << 0.0 << 125.0 << 0.0 << QByteArray();
    QTest::newRow("low-pass above it") << 0.0 << 200.0 << 0.0 << QByteArray();
    QTest::newRow("band-stop above it") << 0.0 << 0.0 << 130.0 << QByteArray();
    QTest::newRow("high-pass above it") << 150.0 << 0.0 << 0.0 << QByteArray();
    QTest::newRow("high-pass acts, low-pass does not") << 0.5 << 150.0 << 0.0 << QByteArray("HP2:0.5Hz");
}

// A filter the record's rate leaves no room for changes nothing: it is
// neither applied nor named, and alone it makes no copy.
void tst_EDFDataProvider::filterThatCannotActIsNotApplied()
{
    QFETCH(double, highPass);
    QFETCH(double, lowPass);
    QFETCH(double, notch);
    QFETCH(QByteArray, named);
    const QString path = freshRecord("rate.edf");
    const QString copy = path + ".temp.edf";
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(highPass, lowPass, notch, 1));
    QCOMPARE(provider.errorString(), QString());
    QCOMPARE(provider.isFiltered(), !named.isEmpty());
    QCOMPARE(QFile::exists(copy), !named.isEmpty());
    if (named.isEmpty()) {
        QVERIFY(provider.appliedFilters().isEmpty());
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
        QVERIFY(!provider.saveChanges());
        return;
    }
    QCOMPARE(provider.appliedFilters(), (QMap<QString, float>{{"HP2", 0.5f}}));
    const QByteArray header = fileContent(copy).left(256 * 4);
    QVERIFY(header.contains(named));
    QVERIFY(!header.contains("LP2") && !header.contains("BS2"));
}

// The copy written on a worker is the copy written in place; the record
// serves reads meanwhile.
void tst_EDFDataProvider::copyInTheBackground()
{
    const QString path = freshRecord("background.edf");
    QList<float> blocking;
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.applyFilters(0.5, 40, 50, 1));
        blocking = provider.getSingleChannelDataSamples(0, 0, -1);
    }
    EDFDataProvider provider(path);
    QSignalSpy applied(&provider, &EDFDataProvider::filtersApplied);
    QSignalSpy progress(&provider, &EDFDataProvider::filteringProgress);
    QVERIFY(provider.applyFiltersInBackground(0.5, 40, 50, 1));
    QVERIFY(provider.isApplyingFilters());
    QVERIFY(provider.appliedFilters().isEmpty());
    QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength));
    QVERIFY(!provider.saveChanges());
    QVERIFY(applied.wait(10000));
    QCOMPARE(applied.size(), 1);
    QCOMPARE(applied.at(0).at(0).toBool(), true);
    QVERIFY(!provider.isApplyingFilters());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QCOMPARE(provider.getSingleChannelDataSamples(0, 0, -1), blocking);
    QCOMPARE(provider.appliedFilters(), (QMap<QString, float>{{"HP2", 0.5f}, {"LP2", 40.0f}, {"BS2", 50.0f}}));
    // Nothing to filter: done at once, the copy gone.
    QVERIFY(!provider.applyFiltersInBackground(0, 0, 0, 1));
    QCOMPARE(provider.errorString(), QString());
    QVERIFY(!QFile::exists(path + ".temp.edf"));
}

// A background copy overtaken by new filters, or by the provider's end,
// leaves no file and no late signal behind.
void tst_EDFDataProvider::backgroundCopyEndedEarly()
{
    const QString path = freshRecord("ended.edf");
    {
        EDFDataProvider provider(path);
        QSignalSpy applied(&provider, &EDFDataProvider::filtersApplied);
        QVERIFY(provider.applyFiltersInBackground(0.5, 40, 0, 1));
        QVERIFY(provider.applyFilters(0, 0, 0, 2));
        QVERIFY(!provider.isApplyingFilters());
        kavtest::deliverQueued(20);
        QCOMPARE(applied.size(), 0);
        QVERIFY(nearRamp(provider.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
        // The stopped worker's copy goes once it has seen the stop; the one
        // copy left is the one in place.
        BackgroundWork::settleAbandoned();
        QTRY_COMPARE(kavtest::threadsNamed(QStringLiteral("Record filtering")), 0);
        const QStringList copies = QDir(m_dir->path()).entryList({QStringLiteral("ended.edf.temp*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY(!fileContent(m_dir->filePath(copies.first())).left(256 * 3).contains("LP2"));
    }
    // The stopped worker removes its copy itself, once it has seen the stop.
    QVERIFY(!QFile::exists(path + ".temp.edf"));
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.applyFiltersInBackground(0.5, 40, 0, 1));
    }
    BackgroundWork::settleAbandoned();
    QTRY_COMPARE(kavtest::threadsNamed(QStringLiteral("Record filtering")), 0);
    QVERIFY(!QFile::exists(path + ".temp.edf"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"ended.edf"});
}

void tst_EDFDataProvider::stoppedCopyIsLeftToItsWorker_data()
{
    QTest::addColumn<bool>("providerDeleted"); // else its filters change
    QTest::newRow("provider deleted") << true;
    QTest::newRow("filters changed") << false;
}

// A copy stopped while its worker is held in the middle of writing it: the
// stop returns without waiting, and the worker, let on, removes what it
// wrote by itself. Copies of the same record made meanwhile are named apart
// and left whole; once the worker has ended, a new copy takes the name again
// and keeps it.
void tst_EDFDataProvider::stoppedCopyIsLeftToItsWorker()
{
    QFETCH(bool, providerDeleted);
    const QString path = freshRecord("held.edf");
    const QString copy = path + ".temp.edf";
    const QString copyThread = QStringLiteral("Record filtering");
    kavtest::Latch latch;
    QThread *const main = QThread::currentThread();
    FilteredCopy::setChunkHook([&latch, main] {
        if (QThread::currentThread() != main)
            latch.hold(std::chrono::seconds(5));
    });
    // The worker is let go, not waited for: a check that fails while it is
    // held must still see it end before the latch its hook holds goes.
    const auto hookOff = qScopeGuard([&latch] {
        latch.open();
        BackgroundWork::settleAbandoned();
        FilteredCopy::setChunkHook(nullptr);
    });

    auto provider = std::make_unique<EDFDataProvider>(path);
    QSignalSpy applied(provider.get(), &EDFDataProvider::filtersApplied);
    QVERIFY(provider->applyFiltersInBackground(0.5, 40, 0, 1));
    QVERIFY(latch.reached());
    QVERIFY(QFile::exists(copy));
    if (providerDeleted)
        provider.reset();
    else
        QVERIFY(provider->applyFilters(0, 0, 0, 2));
    QVERIFY2(latch.holding(), "the stop waited for the copy's worker");
    EDFDataProvider meanwhile(path);
    QVERIFY(meanwhile.applyFilters(0, 0, 0, 0.5));
    QVERIFY(QFile::exists(copy)); // still the held worker's

    latch.open();
    BackgroundWork::settleAbandoned();
    QTRY_COMPARE(kavtest::threadsNamed(copyThread), 0);
    QVERIFY(!QFile::exists(copy));
    // Its data is freed off the worker too.
    FileDisposal::settle();
    QCOMPARE(kavtest::descriptorsOn(copy), 0);
    QVERIFY(nearRamp(meanwhile.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 0.5f));
    if (!providerDeleted) {
        QCOMPARE(applied.size(), 0);
        QVERIFY(nearRamp(provider->getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 2));
    }
    {
        EDFDataProvider after(path);
        QVERIFY(after.applyFilters(0, 0, 0, 3));
        QVERIFY(QFile::exists(copy));
        QVERIFY(nearRamp(after.getSingleChannelDataSamples(0, 0, -1), 0, 0, kLength, 3));
    }
    provider.reset();
}

// A program that returns while a copy it let go is still being written ends
// with the worker ended and the copy removed.
void tst_EDFDataProvider::programEndsOnlyOnceAStoppedCopyIsGone()
{
    const QString path = freshRecord("exit.edf");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(COPYEXIT_PATH), {path});
    QString failure;
    QVERIFY2(kavtest::waitForEnd(program, 60000, &failure), qPrintable(failure));
    QVERIFY(kavtest::endedWithZero(program));
    QVERIFY(!QFile::exists(path + ".temp.edf"));
}

void tst_EDFDataProvider::keptChannelIsWhatTheCopyReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source"); // empty: the long record, written here
    QTest::addColumn<bool>("writerThread");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("highPass");
    QTest::addColumn<double>("lowPass");
    QTest::addColumn<double>("notch");
    QTest::addColumn<double>("gain");
    QTest::newRow("all filters, writer thread") << "long.edf" << QString() << true << 0 << 0.5 << 40.0 << 50.0 << 1.0;
    QTest::newRow("all filters, one thread, last channel") << "long.edf" << QString() << false << 7 << 0.5 << 40.0 << 50.0 << 1.0;
    QTest::newRow("BDF, three bytes a sample") << "long.bdf" << QString() << true << 3 << 0.5 << 40.0 << 0.0 << 1.0;
    // Beyond the record's range: the copy is written a second time, widened.
    QTest::newRow("gain past the range") << "long.edf" << QString() << true << 5 << 0.0 << 30.0 << 0.0 << 3.0;
    // Another writer's record keeps its polarity in the copy.
    QTest::newRow("record 100, its own polarity") << "foreign.edf" << kavtest::sharedDataPath("ecg/mitdb-100.edf")
                                                  << true << 0 << 0.5 << 40.0 << 50.0 << 1.0;
}

// The channel filtered alone, handed over while the copy is written, is, bit
// for bit, what a read of the finished copy gives, over every chunk and
// through a second pass.
void tst_EDFDataProvider::keptChannelIsWhatTheCopyReads()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(bool, writerThread);
    QFETCH(int, channel);
    QFETCH(double, highPass);
    QFETCH(double, lowPass);
    QFETCH(double, notch);
    QFETCH(double, gain);
    FilteredCopy::allowWriterThread(writerThread);
    const QString path = m_dir->filePath(name);
    if (source.isEmpty()) {
        QVERIFY(writeLongRecord(path));
    } else {
        QVERIFY(QFile::copy(source, path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }
    EDFDataProvider provider(path);
    QSignalSpy applied(&provider, &EDFDataProvider::filtersApplied);
    // Taken as soon as it is announced: while the copy is still written.
    QList<float> kept;
    bool copyInPlace = true;
    connect(&provider, &EDFDataProvider::channelFiltered, this, [&](int filtered) {
        QCOMPARE(filtered, channel);
        copyInPlace = !applied.isEmpty() || !provider.isApplyingFilters();
        kept = provider.takeKeptChannel(channel);
    });
    QVERIFY(provider.applyFiltersInBackground(highPass, lowPass, notch, gain, channel));
    QVERIFY(applied.wait(60000));
    QCOMPARE(applied.at(0).at(0).toBool(), true);
    QVERIFY2(!copyInPlace, "the channel came only with the finished copy");
    const QList<float> read = provider.getSingleChannelDataSamples(uint(channel), 0, -1);
    if (source.isEmpty())
        QCOMPARE(read.size(), qsizetype(20 * 60 * 500));
    QVERIFY(!read.isEmpty());
    QCOMPARE(kept.size(), read.size());
    QVERIFY(std::memcmp(kept.constData(), read.constData(), sizeof(float) * size_t(read.size())) == 0);
    if (gain > 1) {
        const auto [low, high] = std::minmax_element(read.cbegin(), read.cend());
        QVERIFY2(std::max(-*low, *high) > 5000.0f, "the gain row must take the signal past its range");
    }
}

// Only the channel that was kept, only once, and only while the copy it came
// with serves the reads.
void tst_EDFDataProvider::keptChannelOnlyOnceAndForTheCopyInPlace()
{
    const QString path = m_dir->filePath("long.edf");
    QVERIFY(writeLongRecord(path));
    EDFDataProvider provider(path);
    QSignalSpy applied(&provider, &EDFDataProvider::filtersApplied);
    const auto copyKeeping = [&](int channel) {
        applied.clear();
        return provider.applyFiltersInBackground(0.5, 40, 0, 1, channel) && applied.wait(60000)
               && applied.at(0).at(0).toBool();
    };
    QVERIFY(copyKeeping(2));
    QVERIFY(!provider.takeKeptChannel(2).isEmpty());
    QVERIFY(provider.takeKeptChannel(2).isEmpty());
    // Another channel asked for: nothing, and the kept one is let go.
    QVERIFY(copyKeeping(2));
    QVERIFY(provider.takeKeptChannel(1).isEmpty());
    QVERIFY(provider.takeKeptChannel(2).isEmpty());
    QVERIFY(copyKeeping(-1));
    QVERIFY(provider.takeKeptChannel(0).isEmpty());
    // Filters changed since: the samples belong to a copy no longer read.
    QVERIFY(copyKeeping(2));
    QVERIFY(provider.applyFilters(0.5, 30, 0, 1));
    QVERIFY(provider.takeKeptChannel(2).isEmpty());
    QVERIFY(copyKeeping(2));
    QVERIFY(provider.applyFilters(0, 0, 0, 1));
    QVERIFY(provider.takeKeptChannel(2).isEmpty());
}

QTEST_GUILESS_MAIN(tst_EDFDataProvider)
#include "tst_EDFDataProvider.moc"
