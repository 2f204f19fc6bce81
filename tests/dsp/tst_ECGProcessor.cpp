#include "ECGAnnotationNames.h"
#include "ECGProcessor.h"
#include "MotionNoise.h"
#include "NoiseStress.h"
#include "PulseTrain.h"
#include "TestSupport.h"
#include "WideComplexes.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

// The shared record in µV at 360 Hz and its reference beat times in ms.
struct ReferenceRecord
{
    noisestress::Record record;
    QList<float> beatTimes;
};

// CPU seconds of the calling thread: what the work itself took, however
// busy the machine is.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

QList<float> negated(QList<float> samples)
{
    for (float &v : samples)
        v = -v;
    return samples;
}

QByteArray summaryOf(const noisestress::Score &m)
{
    return QStringLiteral("TP %1 FN %2 FP %3, Se %4 %, +P %5 %")
        .arg(m.truePositives).arg(m.falseNegatives).arg(m.falsePositives)
        .arg(m.sensitivity(), 0, 'f', 2).arg(m.predictivity(), 0, 'f', 2)
        .toLatin1();
}

} // namespace

class tst_ECGProcessor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rejectsRate_data();
    void rejectsRate();
    void thresholdPath_data();
    void thresholdPath();
    void tooFewPeaks_data();
    void tooFewPeaks();
    void beatsLateInADayKeepTheirIntervals_data();
    void beatsLateInADayKeepTheirIntervals();
    void waveletPathWithoutBeats();
    void waveletAccuracyOnReferenceRecord_data();
    void waveletAccuracyOnReferenceRecord();
    void cleanRecordKeepsItsPeaks_data();
    void cleanRecordKeepsItsPeaks();
    void waveletAccuracyInNoise_data();
    void waveletAccuracyInNoise();
    void wideComplexesAreBeats_data();
    void wideComplexesAreBeats();
    void wideSearchTakesNoNoiseForBeats_data();
    void wideSearchTakesNoNoiseForBeats();
    void rodentTimeScaleGivesRealBeatsPerMinute();
    void fastPathPlacesPeaksAsFullRate_data();
    void fastPathPlacesPeaksAsFullRate();
    void progressRisesAndStops();
    void stopIsAskedThroughoutALongRecord_data();
    void stopIsAskedThroughoutALongRecord();
    void markRROutliers_data();
    void markRROutliers();

private:
    ReferenceRecord m_record;
    QMap<QPair<int, quint64>, QList<float>> m_noisy; // the record with noise, by SNR in dB and seed
};

void tst_ECGProcessor::initTestCase()
{
    const QString folder = kavtest::sharedDataPath(QStringLiteral("ecg"));
    QVERIFY2(noisestress::loadRecord(folder, &m_record.record), qPrintable(folder));
    QCOMPARE(m_record.record.samples.size(), 649800);
    QCOMPARE(m_record.record.beats.size(), 2272);
    for (int b : std::as_const(m_record.record.beats))
        m_record.beatTimes.append(float(b * 1000.0 / noisestress::kRate));
}

void tst_ECGProcessor::rejectsRate_data()
{
    QTest::addColumn<bool>("useWavelet");
    QTest::addColumn<float>("rate");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool wavelet : {false, true}) {
        const char *path = wavelet ? "wavelet" : "threshold";
        QTest::addRow("%s, rate 0", path) << wavelet << 0.0f;
        QTest::addRow("%s, negative rate", path) << wavelet << -250.0f;
        QTest::addRow("%s, rate above the sample count", path) << wavelet << 1501.0f;
        QTest::addRow("%s, NaN rate", path) << wavelet << nan;
    }
}

void tst_ECGProcessor::rejectsRate()
{
    QFETCH(bool, useWavelet);
    QFETCH(float, rate);
    const QList<float> samples = pulsetrain::make(pulsetrain::apexes(150, QList<int>(12, 100)), 1500);
    ECGProcessor processor;
    // A good analysis first, so that the failed one must clear its results.
    QVERIFY(processor.analyze(false, samples, 1000.0f, 1.0f, 1.0f) > 0.0f);
    QVERIFY(!processor.rrIntervals().isEmpty());

    QCOMPARE(processor.analyze(useWavelet, samples, rate, 1.0f, 1.0f), -1.0f);
    QCOMPARE(processor.heartRate(), -1.0f);
    QVERIFY(processor.rPeakTimes().isEmpty());
    QVERIFY(processor.rrIntervals().isEmpty());
    QVERIFY(processor.markedRRIntervals().isEmpty());
    QVERIFY(processor.validRRIntervals().isEmpty());
    QCOMPARE(processor.meanRR(), 0.0f);
    QCOMPARE(processor.minRR(), 0.0f);
    QCOMPARE(processor.maxRR(), 0.0f);
}

void tst_ECGProcessor::thresholdPath_data()
{
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<float>("rate");
    QTest::addColumn<QList<float>>("marked");
    QTest::addColumn<float>("heartRate");

    // The first beat is never reported, so the intervals start at the second gap.
    QTest::newRow("even beats at 1 kHz") << QList<int>{100, 100, 100, 100} << 1000.0f
                                         << QList<float>{100, 100, 100} << 600.0f;
    QTest::newRow("even beats at 2 kHz") << QList<int>{100, 100, 100, 100} << 2000.0f
                                         << QList<float>{50, 50, 50} << 1200.0f;
    // Median 100, band [60, 140]: the 200 ms interval falls outside.
    QTest::newRow("one long interval") << QList<int>{100, 100, 100, 200, 100} << 1000.0f
                                       << QList<float>{100, 100, -200, 100} << 600.0f;
    // Median 150, band [90, 210]: both ends are inside.
    QTest::newRow("band ends included") << QList<int>{150, 91, 209, 150, 150} << 1000.0f
                                        << QList<float>{91, 209, 150, 150} << 400.0f;
}

void tst_ECGProcessor::thresholdPath()
{
    QFETCH(QList<int>, gaps);
    QFETCH(float, rate);
    QFETCH(QList<float>, marked);
    QFETCH(float, heartRate);

    const QList<int> apexes = pulsetrain::apexes(150, gaps);
    const QList<float> samples = pulsetrain::make(apexes, std::max(apexes.last() + 150, int(rate)));
    ECGProcessor processor;
    QCOMPARE(processor.analyze(false, samples, rate, 4.0f, 1.0f), heartRate);
    QCOMPARE(processor.heartRate(), heartRate);

    QList<double> times;
    for (qsizetype k = 1; k < apexes.size(); ++k)
        times.append(double(apexes[k] + 1) * 1000.0 / rate);
    QCOMPARE(processor.rPeakTimes(), times);
    QCOMPARE(processor.markedRRIntervals(), marked);
    QList<float> all;
    QList<float> valid;
    for (float v : marked) {
        all.append(std::fabs(v));
        if (v > 0)
            valid.append(v);
    }
    QCOMPARE(processor.rrIntervals(), all);
    QCOMPARE(processor.validRRIntervals(), valid);
    QCOMPARE(processor.meanRR(), 60000.0f / heartRate);
    QCOMPARE(processor.minRR(), *std::min_element(valid.begin(), valid.end()));
    QCOMPARE(processor.maxRR(), *std::max_element(valid.begin(), valid.end()));
    QVERIFY(processor.annotations().isEmpty());
}

void tst_ECGProcessor::tooFewPeaks_data()
{
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<int>("peaks");
    QTest::newRow("no peak") << QList<int>() << 0;
    QTest::newRow("one peak") << QList<int>{100} << 1;
    QTest::newRow("beats too close") << QList<int>(10, 80) << 0;
}

// Without an interval there is no heart rate to report, rather than the
// 60 000 000 per minute a division by the 0.001 ms floor would give.
void tst_ECGProcessor::tooFewPeaks()
{
    QFETCH(QList<int>, gaps);
    QFETCH(int, peaks);
    const QList<int> apexes = pulsetrain::apexes(150, gaps);
    ECGProcessor processor;
    QCOMPARE(processor.analyze(false, pulsetrain::make(apexes, 2000), 1000.0f, 1.0f, 1.0f), -1.0f);
    QCOMPARE(processor.heartRate(), -1.0f);
    QCOMPARE(processor.rPeakTimes().size(), peaks);
    QVERIFY(processor.rrIntervals().isEmpty());
    QCOMPARE(processor.meanRR(), 0.0f);
}

void tst_ECGProcessor::beatsLateInADayKeepTheirIntervals_data()
{
    QTest::addColumn<int>("hours");
    // Past 4.66 h a float in ms steps by 2 ms, and by 8 ms from 18.6 h on; a
    // record five hours long keeps the test small.
    for (int hours : {0, 5})
        QTest::addRow("beats after %d h", hours) << hours;
}

void tst_ECGProcessor::beatsLateInADayKeepTheirIntervals()
{
    QFETCH(int, hours);
    // A period of 3.33 ms, so that the times are not whole milliseconds.
    constexpr float rate = 300.0f;
    const int start = hours * 3600 * int(rate) + 151;
    const QList<int> gaps{151, 149, 153, 147, 151, 150, 149};
    const QList<int> apexes = pulsetrain::apexes(start, gaps);
    ECGProcessor processor;
    QVERIFY(processor.analyze(false, pulsetrain::make(apexes, apexes.last() + 150), rate, 1.0f, 1.0f)
            > 0.0f);

    QCOMPARE(processor.rPeakTimes().size(), apexes.size() - 1);
    double worstTime = 0;
    for (qsizetype k = 1; k < apexes.size(); ++k) {
        const double expected = (apexes[k] + 1) * 1000.0 / rate;
        worstTime = std::max(worstTime, std::fabs(double(processor.rPeakTimes().at(k - 1)) - expected));
    }
    double worstInterval = 0;
    QCOMPARE(processor.rrIntervals().size(), gaps.size() - 1);
    for (qsizetype k = 1; k < gaps.size(); ++k) {
        const double expected = gaps[k] * 1000.0 / rate;
        worstInterval = std::max(worstInterval,
                                 std::fabs(double(processor.rrIntervals().at(k - 1)) - expected));
    }
    QVERIFY2(worstTime < 1e-6 && worstInterval < 1e-3,
             qPrintable(QStringLiteral("peak times off by up to %1 ms, intervals by up to %2 ms")
                            .arg(worstTime, 0, 'f', 4)
                            .arg(worstInterval, 0, 'f', 4)));
}

void tst_ECGProcessor::waveletPathWithoutBeats()
{
    ECGProcessor processor;
    QCOMPARE(processor.analyze(true, QList<float>(5000, 12.0f), 250.0f, 1.0f, 1.0f), -1.0f);
    QVERIFY(processor.rPeakTimes().isEmpty());
    QVERIFY(processor.rrIntervals().isEmpty());
    QCOMPARE(processor.analyze(true, QList<float>(5000, 12.0f), 250.0f, 0.0f, 1.0f), -1.0f);
}

void tst_ECGProcessor::waveletAccuracyOnReferenceRecord_data()
{
    QTest::addColumn<bool>("negate");
    QTest::addColumn<float>("closeMs"); // 95 % of the matches are this close; 0: not checked
    QTest::addColumn<double>("rate");   // the record resampled to it
    // The record analysis reads the samples back from the file and negates
    // them; the live heart rate takes them as the device delivers them. Only
    // the first sees the R waves upright, so only its peaks sit on the R apex;
    // the live peaks land on a nearby deflection of the complex.
    QTest::newRow("record analysis") << true << 10.0f << noisestress::kRate;
    QTest::newRow("live") << false << 0.0f << noisestress::kRate;
    // The belts record at 500 and 1000 Hz: the same beats must be found there.
    QTest::newRow("record analysis, 500 Hz") << true << 10.0f << 500.0;
    QTest::newRow("record analysis, 1000 Hz") << true << 10.0f << 1000.0;
}

void tst_ECGProcessor::waveletAccuracyOnReferenceRecord()
{
    QFETCH(bool, negate);
    QFETCH(float, closeMs);
    QFETCH(double, rate);
    const QList<float> source = rate == noisestress::kRate
        ? m_record.record.samples
        : noisestress::resampled(m_record.record.samples, noisestress::kRate, rate);
    const QList<float> samples = negate ? negated(source) : source;
    ECGProcessor processor;
    const float heartRate = processor.analyze(true, samples, float(rate), 1.0f, 1.0f);

    const noisestress::Score m = noisestress::score(processor.rPeakTimes(), m_record.beatTimes, 150.0);
    const QByteArray summary = summaryOf(m);
    qInfo("%s", summary.constData());
    QVERIFY2(m.sensitivity() >= 99.5, summary.constData());
    QVERIFY2(m.predictivity() >= 99.5, summary.constData());
    if (closeMs > 0.0f) {
        std::vector<double> distances = m.distances;
        std::sort(distances.begin(), distances.end());
        const float p95 = distances[distances.size() * 95 / 100];
        QVERIFY2(p95 <= closeMs, QByteArray::number(p95).constData());
    }

    // Record 100 is a steady sinus rhythm of about 75 beats per minute.
    QVERIFY2(heartRate > 70.0f && heartRate < 80.0f, QByteArray::number(heartRate).constData());
    QCOMPARE(processor.rrIntervals().size(), processor.rPeakTimes().size() - 1);
    QVERIFY(processor.validRRIntervals().size() >= processor.rrIntervals().size() - 5);

    // Every R peak is a sample of the signal as given and an annotated
    // position of the delineation.
    const QMap<int, QString> annotations = processor.annotations();
    for (double t : processor.rPeakTimes()) {
        const double position = t * rate / 1000.0;
        QVERIFY2(std::fabs(position - std::round(position)) < 1e-6, QByteArray::number(t).constData());
        const int index = int(std::lround(position));
        QVERIFY2(annotations.contains(index), qPrintable(QString::number(index)));
        QVERIFY(ECGAnnotationNames.contains(annotations.value(index)));
    }
}

void tst_ECGProcessor::cleanRecordKeepsItsPeaks_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("360 Hz") << noisestress::kRate;
    QTest::newRow("1000 Hz") << 1000.0; // found at 250 Hz, placed at the full rate
}

// Peaks of a record are stored with its analysis; a detector that finds more
// in noise must not move those of a clean record. The fixtures hold what the
// record analysis found in record 100 before the noise rules changed.
void tst_ECGProcessor::cleanRecordKeepsItsPeaks()
{
    QFETCH(double, rate);
    QFile file(QStringLiteral(KAV_DSP_FIXTURES "/mitdb-100-peaks-%1.txt").arg(int(rate)));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    QList<int> stored;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            stored.append(line.toInt());
    }
    QCOMPARE(stored.size(), 2271);

    const QList<float> source = rate == noisestress::kRate
        ? m_record.record.samples
        : noisestress::resampled(m_record.record.samples, noisestress::kRate, rate);
    ECGProcessor processor;
    processor.analyze(true, negated(source), float(rate), 1.0f, 1.0f);
    const QList<double> times = processor.rPeakTimes();
    QCOMPARE(times.size(), stored.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        const double position = times[i] * rate / 1000.0;
        QVERIFY2(std::fabs(position - stored[i]) <= 1.0 + 1e-6,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(i).arg(position).arg(stored[i])));
    }
}

void tst_ECGProcessor::waveletAccuracyInNoise_data()
{
    QTest::addColumn<bool>("negate");
    QTest::addColumn<int>("snr");                 // dB
    QTest::addColumn<quint64>("seed");            // of the noise
    QTest::addColumn<double>("sensitivityGoal");  // %
    QTest::addColumn<double>("predictivityGoal"); // %

    // Noise that sets the spread of the wavelet filter's blocks and spikes in
    // the quiet gap after a complex used to cost most complexes at 6 dB.
    for (bool negate : {true, false}) {
        const char *way = negate ? "record analysis" : "live";
        QTest::addRow("%s, 18 dB", way) << negate << 18 << quint64(20240623) << 99.5 << 99.5;
        QTest::addRow("%s, 12 dB", way) << negate << 12 << quint64(20240623) << 99.5 << 99.5;
        QTest::addRow("%s, 6 dB", way) << negate << 6 << quint64(20240623) << 95.0 << 90.0;
    }
    // Other noise of the same kind: the rules were not fitted to one draw.
    QTest::addRow("record analysis, 12 dB, other noise") << true << 12 << quint64(31) << 99.5 << 99.5;
    QTest::addRow("record analysis, 6 dB, other noise") << true << 6 << quint64(31) << 95.0 << 90.0;
}

void tst_ECGProcessor::waveletAccuracyInNoise()
{
    QFETCH(bool, negate);
    QFETCH(int, snr);
    QFETCH(quint64, seed);
    QFETCH(double, sensitivityGoal);
    QFETCH(double, predictivityGoal);

    const QPair<int, quint64> key(snr, seed);
    if (!m_noisy.contains(key)) {
        m_noisy.insert(key, noisestress::noisy(m_record.record.samples, m_record.record.beats,
                                               noisestress::kRate, snr, seed));
    }
    const QList<float> &source = m_noisy[key];
    ECGProcessor processor;
    processor.analyze(true, negate ? negated(source) : source, 360.0f, 1.0f, 1.0f);

    const noisestress::Score m = noisestress::score(processor.rPeakTimes(), m_record.beatTimes, 150.0);
    const QByteArray summary = summaryOf(m);
    qInfo("%s", summary.constData());
    QVERIFY2(m.sensitivity() >= sensitivityGoal, summary.constData());
    QVERIFY2(m.predictivity() >= predictivityGoal, summary.constData());
}

void tst_ECGProcessor::wideComplexesAreBeats_data()
{
    QTest::addColumn<bool>("negate");
    QTest::addColumn<double>("rate"); // the set resampled to it
    QTest::newRow("record analysis") << true << noisestress::kRate;
    QTest::newRow("live") << false << noisestress::kRate;
    QTest::newRow("record analysis, 1000 Hz") << true << 1000.0;
}

// Ventricular complexes, premature and escaping, wide, of either polarity and
// larger or smaller than the normal ones, put into record 100: each missed
// one doubles an interval of the heart rate variability. The wavelet path
// lost about half of them.
void tst_ECGProcessor::wideComplexesAreBeats()
{
    QFETCH(bool, negate);
    QFETCH(double, rate);
    const widecomplexes::Set set =
        widecomplexes::make(m_record.record.samples, m_record.record.beats, noisestress::kRate);
    QVERIFY(set.wide.size() > 250);
    QList<float> beatTimes;
    for (int b : set.beats)
        beatTimes.append(float(b * 1000.0 / noisestress::kRate));
    QList<float> wideTimes;
    for (int b : set.wide)
        wideTimes.append(float(b * 1000.0 / noisestress::kRate));
    const QList<float> source = rate == noisestress::kRate
        ? set.samples
        : noisestress::resampled(set.samples, noisestress::kRate, rate);
    ECGProcessor processor;
    processor.analyze(true, negate ? negated(source) : source, float(rate), 1.0f, 1.0f);

    const noisestress::Score all = noisestress::score(processor.rPeakTimes(), beatTimes, 150.0);
    const noisestress::Score wide = noisestress::score(processor.rPeakTimes(), wideTimes, 150.0);
    const QByteArray summary = summaryOf(all)
        + QStringLiteral("; %1 of %2 wide complexes").arg(wide.truePositives).arg(set.wide.size()).toLatin1();
    qInfo("%s", summary.constData());
    QVERIFY2(all.sensitivity() >= 99.5, summary.constData());
    QVERIFY2(all.predictivity() >= 99.5, summary.constData());
    QVERIFY2(wide.sensitivity() >= 99.0, summary.constData());
}

void tst_ECGProcessor::wideSearchTakesNoNoiseForBeats_data()
{
    QTest::addColumn<bool>("wide");       // the record with wide complexes put in
    QTest::addColumn<QString>("noise");   // "motion" or "stress"
    QTest::addColumn<int>("snr");         // dB
    QTest::addColumn<double>("wideGoal"); // share of the wide complexes to find, %
    QTest::addColumn<int>("beatsPerFalse"); // the search may add a false peak per so many beats

    // The moving-electrode artefacts fooled the search for wide complexes:
    // it added about 200 false peaks to either record at 24 dB and at
    // 12 dB. Where wide complexes and artefacts meet it still adds about
    // one per 350 beats at 12 dB and one per 170 at 6 dB; the spikes it
    // took for complexes there made that one per 240 and one per 100.
    QTest::newRow("record 100, motion, 24 dB") << false << "motion" << 24 << 0.0 << 2000;
    QTest::newRow("record 100, motion, 12 dB") << false << "motion" << 12 << 0.0 << 2000;
    QTest::newRow("wide complexes, motion, 24 dB") << true << "motion" << 24 << 99.0 << 2000;
    QTest::newRow("wide complexes, motion, 12 dB") << true << "motion" << 12 << 95.0 << 300;
    QTest::newRow("wide complexes, motion, 6 dB") << true << "motion" << 6 << 85.0 << 150;
    QTest::newRow("record 100, stress, 12 dB") << false << "stress" << 12 << 0.0 << 2000;
    QTest::newRow("wide complexes, stress, 12 dB") << true << "stress" << 12 << 85.0 << 2000;
}

// The search may add few false peaks over the detector without it, and must
// still find the wide complexes.
void tst_ECGProcessor::wideSearchTakesNoNoiseForBeats()
{
    QFETCH(bool, wide);
    QFETCH(QString, noise);
    QFETCH(int, snr);
    QFETCH(double, wideGoal);
    QFETCH(int, beatsPerFalse);

    widecomplexes::Set set;
    if (wide) {
        set = widecomplexes::make(m_record.record.samples, m_record.record.beats, noisestress::kRate);
    } else {
        set.samples = m_record.record.samples;
        set.beats = m_record.record.beats;
    }
    const QList<float> samples = noise == QLatin1String("motion")
        ? motionnoise::noisy(set.samples, set.beats, noisestress::kRate, snr)
        : noisestress::noisy(set.samples, set.beats, noisestress::kRate, snr);
    QList<float> beatTimes;
    for (int b : std::as_const(set.beats))
        beatTimes.append(float(b * 1000.0 / noisestress::kRate));
    QList<float> wideTimes;
    for (int b : std::as_const(set.wide))
        wideTimes.append(float(b * 1000.0 / noisestress::kRate));

    noisestress::Score scores[2];
    int wideFound = 0;
    for (bool search : {false, true}) {
        ECGProcessor processor;
        processor.setWideComplexSearch(search);
        processor.analyze(true, negated(samples), float(noisestress::kRate), 1.0f, 1.0f);
        scores[search] = noisestress::score(processor.rPeakTimes(), beatTimes, 150.0);
        if (search)
            wideFound = noisestress::score(processor.rPeakTimes(), wideTimes, 150.0).truePositives;
    }
    const QByteArray summary = "without: " + summaryOf(scores[0]) + "; with: " + summaryOf(scores[1])
        + QStringLiteral("; %1 of %2 wide complexes").arg(wideFound).arg(set.wide.size()).toLatin1();
    qInfo("%s", summary.constData());
    QVERIFY2(scores[1].falsePositives - scores[0].falsePositives <= set.beats.size() / beatsPerFalse,
             summary.constData());
    QVERIFY2(scores[1].truePositives >= scores[0].truePositives, summary.constData());
    QVERIFY2(100.0 * wideFound >= wideGoal * set.wide.size(), summary.constData());
}

// A rodent's heart beats about four times as fast as a human's; the wavelet
// path slows the signal down by the time scale so the annotator sees a human
// rhythm, and the rates and times it reports must be those of the animal.
// The reference record, taken as if sampled four times as fast, is such an
// animal: 300 beats per minute where the human analysis finds 75.
void tst_ECGProcessor::rodentTimeScaleGivesRealBeatsPerMinute()
{
    const qsizetype fiveMinutes = 5 * 60 * 360;
    const QList<float> samples = negated(m_record.record.samples.first(fiveMinutes));
    QList<float> beatTimes;
    for (float t : m_record.beatTimes)
        if (t < 300000.0f)
            beatTimes.append(t / 4.0f);

    ECGProcessor human;
    const float humanRate = human.analyze(true, samples, 360.0f, 1.0f, 1.0f);
    ECGProcessor rodent;
    const float rodentRate = rodent.analyze(true, samples, 4.0f * 360.0f, 4.0f, 1.0f);

    QVERIFY2(humanRate > 70.0f && humanRate < 80.0f, QByteArray::number(humanRate).constData());
    QVERIFY2(std::fabs(rodentRate - 4.0f * humanRate) < 0.02f * 4.0f * humanRate,
             QByteArray::number(rodentRate).constData());
    const noisestress::Score m = noisestress::score(rodent.rPeakTimes(), beatTimes, 150.0 / 4.0);
    QVERIFY2(m.sensitivity() >= 99.0 && m.predictivity() >= 99.0, summaryOf(m).constData());
    // Intervals in real milliseconds: a quarter of the human ones.
    QCOMPARE(rodent.rrIntervals().size(), rodent.rPeakTimes().size() - 1);
    QVERIFY2(std::fabs(rodent.meanRR() - human.meanRR() / 4.0f) < 0.02f * human.meanRR() / 4.0f,
             QByteArray::number(rodent.meanRR()).constData());
}

// From 500 Hz on the complexes are found on a decimated copy; the record
// analysis's peaks must be where the analysis at the full rate puts them.
// (The live orientation is left out: there the annotator marks a smaller
// deflection beside the R wave, and which of two near-equal ones it takes
// can change with the low-pass.)
void tst_ECGProcessor::fastPathPlacesPeaksAsFullRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("500 Hz") << 500.0;
    QTest::newRow("1000 Hz") << 1000.0;
}

void tst_ECGProcessor::fastPathPlacesPeaksAsFullRate()
{
    QFETCH(double, rate);
    const QList<float> samples =
        negated(noisestress::resampled(m_record.record.samples, noisestress::kRate, rate));
    ECGProcessor full;
    full.setFullRateDetection(true);
    full.analyze(true, samples, float(rate), 1.0f, 1.0f);
    ECGProcessor fast;
    fast.analyze(true, samples, float(rate), 1.0f, 1.0f);

    const double sampleMs = 1000.0 / rate;
    const noisestress::Score m = noisestress::score(fast.rPeakTimes(), full.rPeakTimes(), sampleMs * 1.001);
    const QByteArray summary = QStringLiteral("full %1, fast %2 peaks; %3")
                                   .arg(full.rPeakTimes().size())
                                   .arg(fast.rPeakTimes().size())
                                   .arg(QString::fromLatin1(summaryOf(m)))
                                   .toLatin1();
    qInfo("%s", summary.constData());
    QVERIFY(full.rPeakTimes().size() > 2000);
    QVERIFY2(m.falseNegatives == 0 && m.falsePositives == 0, summary.constData());

    // The faster path did run: its complex ends lie on the 250 Hz grid.
    const int step = int(rate / 250.0);
    auto offGrid = [step](const QMap<int, QString> &annotations) {
        int count = 0;
        for (auto it = annotations.begin(); it != annotations.end(); ++it)
            count += it.value() == QLatin1String(")") && it.key() % step != 0 ? 1 : 0;
        return count;
    };
    QCOMPARE(offGrid(fast.annotations()), 0);
    QVERIFY(offGrid(full.annotations()) > 100);
}

// A record analysis reports how far it is and stops when told to, handing
// out nothing.
void tst_ECGProcessor::progressRisesAndStops()
{
    const QList<float> samples = negated(noisestress::resampled(
        m_record.record.samples.first(5 * 60 * 360), noisestress::kRate, 1000.0));
    QList<int> seen;
    ECGProcessor processor;
    processor.setProgressHandler([&seen](int percent) {
        seen.append(percent);
        return true;
    });
    QVERIFY(processor.analyze(true, samples, 1000.0f, 1.0f, 1.0f) > 0.0f);
    QVERIFY(seen.size() > 3);
    QCOMPARE(seen.first(), 0);
    QCOMPARE(seen.last(), 100);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(std::adjacent_find(seen.begin(), seen.end()) == seen.end());

    for (int stopAt : {0, 30, 100}) {
        bool stopped = false;
        int callsAfterStop = 0;
        processor.setProgressHandler([&](int percent) {
            callsAfterStop += stopped ? 1 : 0;
            stopped = stopped || percent >= stopAt;
            return !stopped;
        });
        QCOMPARE(processor.analyze(true, samples, 1000.0f, 1.0f, 1.0f), -1.0f);
        QVERIFY(stopped);
        QCOMPARE(callsAfterStop, 0);
        QVERIFY(processor.rPeakTimes().isEmpty());
        QVERIFY(processor.rrIntervals().isEmpty());
        QVERIFY(processor.annotations().isEmpty());
        QCOMPARE(processor.heartRate(), -1.0f);
    }
}

void tst_ECGProcessor::stopIsAskedThroughoutALongRecord_data()
{
    QTest::addColumn<bool>("useWavelet");
    QTest::addColumn<double>("rate");
    QTest::newRow("wavelet, decimated from 1000 Hz") << true << 1000.0;
    QTest::newRow("threshold, 250 Hz") << false << 250.0;
}

// The record page's detection is let go when the record is left or the
// program ends, and the end waits for it: every step of a long record asks
// for the stop, so that no stretch of the work between two questions is
// more than a small part of the whole. Measured in the thread's own CPU
// time, which waiting for a core does not stretch; what a busy machine
// still adds to it (pages reclaimed for the thread, caches shared) lands on
// one stretch or another, so the same analysis runs twice and each stretch
// counts with the less of its two times.
void tst_ECGProcessor::stopIsAskedThroughoutALongRecord()
{
    QFETCH(bool, useWavelet);
    QFETCH(double, rate);
    // Half a day of the reference record, repeated.
    const QList<float> once = negated(noisestress::resampled(m_record.record.samples, noisestress::kRate, rate));
    const qsizetype count = qsizetype(12 * 3600 * rate);
    QList<float> samples;
    samples.reserve(count);
    while (samples.size() < count)
        samples.append(once.first(std::min(once.size(), count - samples.size())));

    // The stretches of one analysis, the last one up to its end.
    const auto stretches = [&] {
        // The record's own copy, handed over as the record page does.
        QList<float> own = samples;
        own.detach();
        ECGProcessor processor;
        QList<double> times;
        double last = threadSeconds();
        processor.setStopCheck([&last, &times] {
            const double now = threadSeconds();
            times.append(now - last);
            last = now;
            return false;
        });
        processor.analyze(useWavelet, std::move(own), float(rate), 1.0f, 1.0f);
        times.append(threadSeconds() - last);
        return processor.rPeakTimes().isEmpty() ? QList<double>() : times;
    };
    const QList<double> first = stretches();
    QList<double> least = stretches();
    QVERIFY(!least.isEmpty());
    // The same work asks at the same steps.
    QCOMPARE(least.size(), first.size());
    for (qsizetype i = 0; i < least.size(); ++i)
        least[i] = std::min(least[i], first[i]);
    const double longest = *std::max_element(least.cbegin(), least.cend());
    const double whole = std::accumulate(least.cbegin(), least.cend(), 0.0);
    const QString figures = QStringLiteral("%1 s without asking, of %2 s in %3 stretches")
                                .arg(longest, 0, 'f', 3)
                                .arg(whole, 0, 'f', 3)
                                .arg(least.size());
    qInfo("%s", qPrintable(figures));
    QVERIFY2(longest <= whole / 5.0, qPrintable(figures));
}

void tst_ECGProcessor::markRROutliers_data()
{
    QTest::addColumn<QList<int>>("rr");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("empty") << QList<int>() << QList<int>();
    QTest::newRow("long and short beats") << QList<int>{1000, 1000, 1000, 2000, 500}
                                          << QList<int>{1000, 1000, 1000, -2000, -500};
    QTest::newRow("band ends included") << QList<int>{1000, 1000, 1000, 600, 1400, 599, 1401}
                                        << QList<int>{1000, 1000, 1000, 600, 1400, -599, -1401};
    QTest::newRow("negative values come back positive") << QList<int>{800, 800, -800}
                                                        << QList<int>{800, 800, 800};
    // Median of {100, 799, 801, 1121} is 800, band [480, 1120].
    QTest::newRow("even count") << QList<int>{799, 801, 1121, 100} << QList<int>{799, 801, -1121, -100};
}

void tst_ECGProcessor::markRROutliers()
{
    QFETCH(QList<int>, rr);
    QFETCH(QList<int>, expected);
    QCOMPARE(ECGProcessor::markRROutliers(rr), expected);
}

QTEST_GUILESS_MAIN(tst_ECGProcessor)
#include "tst_ECGProcessor.moc"
