// A real ECG record opened and analysed as the application does it: its R
// peaks against the reference beats, and the indicators of its first segment
// against the independent reference computation (tests/model/hrv_reference.py,
// numpy; that part is skipped where Python or numpy is missing).
#include <QtTest>

#include "EDFDataProvider.h"
#include "Experiment.h"
#include "NoiseStress.h"
#include "PeakTimesText.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

class tst_ExperimentAccuracy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void peaksMatchTheReferenceBeats();
    void peaksSitOnTheUprightR();
    void firstSegmentMatchesTheReferenceIndicators();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Experiment> m_experiment;
};

namespace {

constexpr double kToleranceMs = 150.0;
constexpr double kRelative = 1e-6; // the rows hold floats

QList<float> referenceBeatTimes()
{
    QList<float> times;
    QFile file(kavtest::sharedDataPath("ecg/mitdb-100.beats.csv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return times;
    file.readLine(); // header
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(';');
        if (fields.size() >= 2)
            times.append(fields.at(1).toFloat());
    }
    return times;
}

} // namespace

void tst_ExperimentAccuracy::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString record = m_dir.filePath("mitdb-100.edf");
    QVERIFY(QFile::copy(kavtest::sharedDataPath("ecg/mitdb-100.edf"), record));
    // As the records page opens a record: construct, read the settings
    // (none yet, so the peaks are detected), recalculate.
    m_experiment = std::make_unique<Experiment>(record, false);
    QVERIFY(m_experiment->dataProvider()->isValid());
    QVERIFY(m_experiment->reload());
    m_experiment->recalculate(KavrolinthCommon::MS);
}

void tst_ExperimentAccuracy::peaksMatchTheReferenceBeats()
{
    const QList<float> reference = referenceBeatTimes();
    QCOMPARE(reference.size(), 2272);
    const noisestress::Score score = noisestress::score(m_experiment->peaks, reference, kToleranceMs);
    const QByteArray summary = QStringLiteral("%1 peaks: sensitivity %2 %, positive predictivity %3 %")
                                   .arg(m_experiment->peaks.size())
                                   .arg(score.sensitivity(), 0, 'f', 2)
                                   .arg(score.predictivity(), 0, 'f', 2)
                                   .toUtf8();
    qInfo("%s", summary.constData());
    QVERIFY2(score.sensitivity() >= 99.5, summary.constData());
    QVERIFY2(score.predictivity() >= 99.5, summary.constData());
}

// The record of another writer is read the way up it was stored: its R
// waves rise, and the peaks sit on them, not on the Q trough before them.
void tst_ExperimentAccuracy::peaksSitOnTheUprightR()
{
    const QList<float> reference = referenceBeatTimes();
    QVERIFY(!reference.isEmpty());
    const QList<double> &peaks = m_experiment->peaks;
    QList<double> offsets;
    qsizetype next = 0;
    for (float r : reference) {
        while (next < peaks.size() && peaks.at(next) < r - kToleranceMs)
            ++next;
        qsizetype best = -1;
        for (qsizetype i = next; i < peaks.size() && peaks.at(i) <= r + kToleranceMs; ++i)
            if (best < 0 || std::abs(peaks.at(i) - r) < std::abs(peaks.at(best) - r))
                best = i;
        if (best >= 0)
            offsets.append(double(peaks.at(best)) - double(r));
    }
    QVERIFY(offsets.size() > reference.size() * 99 / 100);
    std::sort(offsets.begin(), offsets.end());
    const double median = offsets.at(offsets.size() / 2);
    qInfo("median offset of the peaks to the reference beats: %.1f ms", median);
    QVERIFY2(std::abs(median) <= 10.0, qPrintable(QString::number(median)));

    // Shown upright: at the reference beats the samples stand above the
    // record's median, by far more than any trough goes below it.
    EDFDataProvider *provider = m_experiment->dataProvider();
    const QList<float> samples = provider->getSingleChannelDataSamples(0, 0, -1);
    QList<float> sorted = samples;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float baseline = sorted.at(sorted.size() / 2);
    int upright = 0;
    const float rate = provider->getSamplingRate();
    for (float r : reference) {
        const qsizetype at = qsizetype(std::lround(r * rate / 1000.0f));
        float high = -1e9f, low = 1e9f;
        for (qsizetype i = std::max<qsizetype>(0, at - 20); i < std::min(samples.size(), at + 20); ++i) {
            high = std::max(high, samples.at(i) - baseline);
            low = std::min(low, samples.at(i) - baseline);
        }
        upright += high > -low ? 1 : 0;
    }
    QVERIFY2(upright > reference.size() * 95 / 100, qPrintable(QString::number(upright)));
}

void tst_ExperimentAccuracy::firstSegmentMatchesTheReferenceIndicators()
{
    const QString python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                  : QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("no python3");

    // The detected peaks in the reference beat file's form.
    const QString beats = m_dir.filePath("detected.beats.csv");
    QFile file(beats);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("sample;time_ms;symbol\n");
    for (double t : std::as_const(m_experiment->peaks))
        file.write(QStringLiteral("%1;%2;N\n")
                       .arg(qRound(t * 360.0 / 1000.0))
                       .arg(PeakTimesText::formatTime(t))
                       .toUtf8());
    file.close();

    QProcess process;
    process.start(python, {HRV_REFERENCE_SCRIPT, "beats", beats});
    QVERIFY(process.waitForFinished(60000));
    if (process.exitCode() == 77)
        QSKIP("numpy is not installed");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    const QJsonObject reference = QJsonDocument::fromJson(process.readAllStandardOutput()).object();

    QList<int> accepted;
    for (const QJsonValue &value : reference.value("intervals").toArray())
        accepted.append(value.toInt());
    QCOMPARE(m_experiment->rrValid, accepted);

    const QJsonObject first = reference.value("windows").toArray().at(0).toObject();
    QCOMPARE(first.value("offset").toInt(), 0);
    QCOMPARE(m_experiment->currentSegment, 0);
    QCOMPARE(m_experiment->spectrumOffset(), 0);
    const QJsonObject textbook = first.value("indices").toObject();
    const QList<CalcResult> &rows = m_experiment->calcResults;
    QCOMPARE(rows.size(), 26);

    // Our pNNx divides by the number of intervals, the textbook by the
    // number of differences.
    const double k = double(std::min<qsizetype>(300, accepted.size()));
    const double pnnScale = k / (k - 1);
    const QList<std::tuple<int, const char *, double>> compared = {
        {0, "hr", 1.0}, {1, "mean", 1.0}, {2, "sdnn", 1.0}, {3, "rmssd", 1.0},
        {4, "pnn3", pnnScale}, {5, "pnn5", pnnScale}, {6, "pnn10", pnnScale}, {7, "cv", 1.0},
    };
    for (const auto &[row, name, scale] : compared) {
        const double ours = double(rows.at(row).value) * scale;
        const double expected = textbook.value(name).toDouble();
        QVERIFY2(std::abs(ours - expected) <= kRelative * std::abs(expected),
                 qPrintable(QString("%1 (%2): %3 instead of %4")
                                .arg(name, rows.at(row).name)
                                .arg(ours, 0, 'g', 10)
                                .arg(expected, 0, 'g', 10)));
    }
}

QTEST_GUILESS_MAIN(tst_ExperimentAccuracy)
#include "tst_ExperimentAccuracy.moc"
