#include "ECGAnnotationNames.h"
#include "EcgAnnotation.h"
#include "NoiseStress.h"
#include "SyntheticEcg.h"
#include "TestSupport.h"
#include "WideComplexes.h"

#include <QFile>
#include <QTest>

#include <climits>
#include <cstring>
#include <limits>
#include <cmath>
#include <random>
#include <vector>

using Records = QList<EcgAnnotationRecord>;
using syntheticecg::gauss;
using syntheticecg::SyntheticEcg;
using syntheticecg::syntheticEcg;
Q_DECLARE_METATYPE(EcgAnnotationRecord)

namespace {

const QString kFolder = QStringLiteral(":/ECG/filters");

std::vector<double> varyingRhythm(int beats)
{
    std::vector<double> rr;
    for (int k = 0; k < beats; ++k)
        rr.push_back(0.8 + 0.15 * std::sin(k * 0.7));
    return rr;
}

// QRS list from known R times: onset and end 50 ms either side.
std::vector<EcgAnnotationRecord> qrsAround(const std::vector<int> &rPeaks, double rate)
{
    std::vector<EcgAnnotationRecord> qrs;
    for (int r : rPeaks) {
        qrs.push_back({r - int(0.05 * rate), EcgCode::Normal, -1});
        qrs.push_back({r + int(0.05 * rate), EcgCode::QrsEnd, -1});
    }
    return qrs;
}

QList<int> codesBetween(const EcgAnnotationRecord *list, int count, int from, int to)
{
    QList<int> codes;
    for (int i = 0; i < count; ++i) {
        if (list[i].position > from && list[i].position < to)
            codes.append(list[i].code);
    }
    return codes;
}

EcgAnnotationRecord rec(int position, int code)
{
    return {position, code, -1};
}

// Everything the annotator finds in one signal, in comparable form.
struct Findings
{
    QList<QPair<int, int>> qrs;
    std::vector<int> noise;
    QList<QPair<int, int>> annotations;
    std::vector<int> peaks;
    std::vector<double> heartRates;
};

QList<QPair<int, int>> pairsOf(const EcgAnnotationRecord *list, int count)
{
    QList<QPair<int, int>> pairs;
    for (int i = 0; i < count && list; ++i)
        pairs.append({list[i].position, list[i].code});
    return pairs;
}

template <typename T>
Findings annotate(const std::vector<T> &x, double rate, int filterMode, int segmentLength)
{
    EcgAnnotationParams params;
    params.qrsFilterMode = filterMode;
    EcgAnnotation annotation(&params);
    annotation.setSegmentLength(segmentLength);
    Findings found;
    const int n = int(x.size());
    EcgAnnotationRecord *qrs = annotation.detectQrs(x.data(), n, rate, kFolder);
    found.noise = annotation.noisePositions();
    if (!qrs)
        return found;
    const int complexes = annotation.qrsCount();
    found.qrs = pairsOf(qrs, 2 * complexes);
    annotation.markEctopicBeats(qrs, complexes, rate);
    const EcgAnnotationRecord *list = annotation.detectPTWaves(x.data(), n, rate, kFolder, qrs, complexes);
    found.annotations = pairsOf(list, annotation.annotationCount());
    annotation.extractRPeaks(list, annotation.annotationCount(), rate, found.heartRates, found.peaks);
    return found;
}

std::vector<double> referenceRecord()
{
    QFile raw(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.i16")));
    if (!raw.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = raw.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    std::vector<double> x;
    x.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        x.push_back(double(qint16(data[i] | (data[i + 1] << 8))));
    return x;
}

} // namespace

class tst_EcgAnnotation : public QObject
{
    Q_OBJECT

private slots:
    void codeNames();
    void filterLevels_data();
    void filterLevels();
    void filteredSignalIsZeroBetweenComplexes();
    void quietGapNeedsRoom();
    void detectsStretchesOfFilteredSignal();
    void complexBesideActivityInQuietGap_data();
    void complexBesideActivityInQuietGap();
    void noisyBlocksKeepWhatStandsOut_data();
    void noisyBlocksKeepWhatStandsOut();
    void ectopicBeats_data();
    void ectopicBeats();
    void extractRPeaks_data();
    void extractRPeaks();
    void findsRPeaksOfSyntheticEcg_data();
    void findsRPeaksOfSyntheticEcg();
    void delineatesWaves();
    void flatComplexIsArtefact_data();
    void flatComplexIsArtefact();
    void smallAndLargeR_data();
    void smallAndLargeR();
    void singleComplexHasNoGaps();
    void fastPairHasNoWaves();
    void wideComplexBetweenBeats_data();
    void wideComplexBetweenBeats();
    void piecesMatchWholeRecord_data();
    void piecesMatchWholeRecord();
};

void tst_EcgAnnotation::codeNames()
{
    QCOMPARE(ECGAnnotationNames.size(), 51);
    QCOMPARE(ECGAnnotationNames[EcgCode::Normal], QStringLiteral("N"));
    QCOMPARE(ECGAnnotationNames[EcgCode::Noise], QStringLiteral("NOISE"));
    QCOMPARE(ECGAnnotationNames[EcgCode::Artefact], QStringLiteral("ARFCT"));
    QCOMPARE(ECGAnnotationNames[EcgCode::TPeak], QStringLiteral("T"));
    QCOMPARE(ECGAnnotationNames[41], QStringLiteral("RONT"));
    QCOMPARE(ECGAnnotationNames[EcgCode::POnset], QStringLiteral("(p"));
    QCOMPARE(ECGAnnotationNames[EcgCode::TEnd], QStringLiteral("t)"));
    QCOMPARE(ECGAnnotationNames[EcgCode::Ectopic], QStringLiteral("ECT"));
    QCOMPARE(ECGAnnotationNames[EcgCode::LargeS], QStringLiteral("S"));
}

void tst_EcgAnnotation::filterLevels_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QList<int>>("blocks"); // level 1 first
    QTest::addColumn<bool>("findsBeats");

    QTest::newRow("250 Hz") << 250.0 << 2 << QList<int>{250, 125} << true;
    QTest::newRow("360 Hz") << 360.0 << 2 << QList<int>{360, 180} << true;
    QTest::newRow("1000 Hz") << 1000.0 << 4 << QList<int>{1000, 500, 250, 125} << true;
    QTest::newRow("62.5 Hz") << 62.5 << 0 << QList<int>{} << false;
    QTest::newRow("40 Hz") << 40.0 << -1 << QList<int>{} << false;
}

void tst_EcgAnnotation::filterLevels()
{
    QFETCH(double, rate);
    QFETCH(int, levels);
    QFETCH(QList<int>, blocks);
    QFETCH(bool, findsBeats);

    QCOMPARE(EcgAnnotation::qrsFilterLevels(rate), levels);
    for (int level = 1; level <= blocks.size(); ++level)
        QCOMPARE(EcgAnnotation::qrsBlockLength(rate, level), blocks[level - 1]);

    const SyntheticEcg ecg = syntheticEcg(rate, varyingRhythm(20));
    EcgAnnotation annotation;
    const EcgAnnotationRecord *qrs =
        annotation.detectQrs(ecg.samples.data(), int(ecg.samples.size()), rate, kFolder);
    QCOMPARE(qrs != nullptr, findsBeats);
    if (findsBeats)
        QVERIFY(annotation.qrsCount() >= 18);
    else
        QCOMPARE(annotation.qrsCount(), 0);
}

void tst_EcgAnnotation::filteredSignalIsZeroBetweenComplexes()
{
    const double rate = 360.0;
    const SyntheticEcg ecg = syntheticEcg(rate, std::vector<double>(10, 0.8));
    std::vector<double> x = ecg.samples;
    EcgAnnotation annotation;
    QVERIFY(annotation.filterSignal(x.data(), int(x.size()), rate, kFolder));
    for (std::size_t k = 0; k + 1 < ecg.rPeaks.size(); ++k) {
        const int r = ecg.rPeaks[k];
        bool active = false;
        for (int i = r - int(0.02 * rate); i <= r + int(0.02 * rate); ++i)
            active = active || x[i] != 0.0;
        QVERIFY2(active, qPrintable(QString::number(k)));
        // Between the T wave and the next P wave nothing is left.
        for (int i = r + int(0.45 * rate); i < r + int(0.55 * rate); ++i)
            QCOMPARE(x[i], 0.0);
    }

    // Without its filter bank the signal keeps the wavelet transform.
    std::vector<double> y = ecg.samples;
    QVERIFY(!annotation.filterSignal(y.data(), int(y.size()), rate, QStringLiteral("/no/such/folder")));
    QVERIFY(y != ecg.samples);
    QVERIFY(!annotation.filterSignal(y.data(), int(y.size()), 40.0, kFolder)); // too slow for any level
}

void tst_EcgAnnotation::quietGapNeedsRoom()
{
    const SyntheticEcg ecg = syntheticEcg(250.0, varyingRhythm(10));
    EcgAnnotation defaults;
    QVERIFY(defaults.detectQrs(ecg.samples.data(), int(ecg.samples.size()), 250.0, kFolder));
    QCOMPARE(defaults.params().maxHeartRate, 200);

    // 60 / 300 - 0.2 leaves no gap after the QRS window: a 0.1 s gap is used
    // and the highest heart rate follows from it.
    EcgAnnotationParams params;
    params.maxHeartRate = 300;
    EcgAnnotation fast(&params);
    QVERIFY(fast.detectQrs(ecg.samples.data(), int(ecg.samples.size()), 250.0, kFolder));
    QCOMPARE(fast.params().maxHeartRate, 200);
    QCOMPARE(fast.qrsCount(), defaults.qrsCount());
}

void tst_EcgAnnotation::detectsStretchesOfFilteredSignal()
{
    // Already filtered input (no folder): non-zero stretches are complexes.
    const double rate = 250.0;
    std::vector<double> x(2500, 0.0);
    auto stretch = [&](int from, int length) {
        for (int i = from; i < from + length; ++i)
            x[i] = 1.0 + (i % 3);
    };
    stretch(0, 15);     // cut by the start of the record: skipped
    stretch(250, 20);   // complex
    stretch(500, 20);   // complex
    stretch(600, 7);    // 0.03 s: too narrow
    stretch(800, 20);   // complex
    stretch(1100, 125); // over-long: noise
    stretch(1300, 125); // over-long again, no complex since: no second noise mark
    stretch(1600, 30);  // complex
    stretch(1800, 110); // over-long: noise
    stretch(1940, 20);  // complex after a pause of 30 samples, just over the 25 of the quiet gap
    stretch(2400, 20);  // in the last half second: not looked at

    EcgAnnotation annotation;
    const EcgAnnotationRecord *qrs = annotation.detectQrs(x.data(), int(x.size()), rate);
    QVERIFY(qrs);
    Records found(qrs, qrs + 2 * annotation.qrsCount());
    const Records expected = {rec(249, 1), rec(271, 40), rec(499, 1), rec(521, 40),
                              rec(799, 1), rec(821, 40), rec(1599, 1), rec(1631, 40),
                              rec(1939, 1), rec(1961, 40)};
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(found[i].position, expected[i].position);
        QCOMPARE(found[i].code, expected[i].code);
    }
    QCOMPARE(annotation.noisePositions(), (std::vector<int>{1099, 1799}));

    const std::vector<double> silent(1000, 0.0);
    QVERIFY(!annotation.detectQrs(silent.data(), 1000, rate));
    QCOMPARE(annotation.qrsCount(), 0);
    QVERIFY(!annotation.detectQrs(x.data(), int(x.size()), rate, QStringLiteral("/no/such/folder")));
}

using Stretches = QList<QPair<int, int>>; // from, length

void tst_EcgAnnotation::complexBesideActivityInQuietGap_data()
{
    // At 250 Hz: QRS window 50 samples, quiet gap 25, narrowest complex 11,
    // a pause that sets a stretch apart 10. Complexes at 200 and 1000 frame
    // each case at 500.
    QTest::addColumn<Stretches>("stretches");
    QTest::addColumn<QList<int>>("complexes"); // onset, end, onset, end, ...
    QTest::addColumn<std::vector<int>>("noise");

    // Noise begins 12 samples after the complex, inside its quiet gap, and
    // runs on: the complex stays, the noise is noise.
    QTest::newRow("complex, pause, noise")
        << Stretches{{200, 20}, {500, 20}, {532, 90}, {1000, 20}}
        << QList<int>{199, 221, 499, 521, 999, 1021} << std::vector<int>{531};
    // Without a pause between them the complex cannot be told from the
    // noise: all of it is noise, as before.
    QTest::newRow("complex running into noise")
        << Stretches{{200, 20}, {500, 20}, {528, 90}, {1000, 20}}
        << QList<int>{199, 221, 999, 1021} << std::vector<int>{499};
    // A spike before a complex that runs past the spike's window: the spike
    // is too narrow, the complex is found from its own onset.
    QTest::newRow("spike, pause, complex")
        << Stretches{{200, 20}, {500, 4}, {540, 25}, {1000, 20}}
        << QList<int>{199, 221, 539, 566, 999, 1021} << std::vector<int>{};
    // Two complexes each followed by noise in the quiet gap: each noise
    // after a complex is reported.
    QTest::newRow("twice complex, pause, noise")
        << Stretches{{200, 20}, {233, 80}, {500, 20}, {532, 90}, {1000, 20}}
        << QList<int>{199, 221, 499, 521, 999, 1021} << std::vector<int>{232, 531};
}

// A complex followed within its quiet gap by other activity (or preceded by
// a spike) is still a complex when a pause sets it apart.
void tst_EcgAnnotation::complexBesideActivityInQuietGap()
{
    QFETCH(Stretches, stretches);
    QFETCH(QList<int>, complexes);
    QFETCH(std::vector<int>, noise);

    const double rate = 250.0;
    std::vector<double> x(2000, 0.0);
    for (const auto &[from, length] : stretches) {
        for (int i = from; i < from + length; ++i)
            x[i] = 1.0 + (i % 3);
    }
    EcgAnnotation annotation;
    const EcgAnnotationRecord *qrs = annotation.detectQrs(x.data(), int(x.size()), rate);
    QVERIFY(qrs);
    QList<int> found;
    for (int k = 0; k < 2 * annotation.qrsCount(); ++k) {
        found.append(qrs[k].position);
        QCOMPARE(qrs[k].code, k % 2 == 0 ? int(EcgCode::Normal) : int(EcgCode::QrsEnd));
    }
    QCOMPARE(found, complexes);
    QCOMPARE(annotation.noisePositions(), noise);
}

void tst_EcgAnnotation::noisyBlocksKeepWhatStandsOut_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("asPlainCut"); // the result is denoiseBlocks' kind 0

    // Complexes set the spread: the block's own cut alone, bit for bit.
    QTest::newRow("clean") << "clean" << 400 << true;
    QTest::newRow("clean, tail of 5 left alone") << "clean" << 405 << true;
    QTest::newRow("with a NaN") << "nan" << 400 << true;
    // Noise sets it: what the cut alone would keep of the noise goes.
    QTest::newRow("noisy") << "noisy" << 400 << false;
    QTest::newRow("noisy, tail of 5 left alone") << "noisy" << 405 << false;
}

// Detail coefficients of a noisy block: a complex (a run of large values)
// keeps its values above the noise's spread near its mark; elsewhere even
// values the block's own cut would pass are dropped.
void tst_EcgAnnotation::noisyBlocksKeepWhatStandsOut()
{
    QFETCH(QString, content);
    QFETCH(int, n);
    QFETCH(bool, asPlainCut);

    const int blockLength = 100;
    const int reach = 5;
    std::mt19937 engine(7);
    std::normal_distribution<double> gaussian(0.0, 1.0);
    std::vector<double> x(n);
    for (double &v : x)
        v = gaussian(engine) * (content == QLatin1String("noisy") ? 1.0 : 0.01);
    // A complex in each block: large at its middle, falling off to the sides.
    for (int b = 0; b + 20 <= n; b += blockLength) {
        for (int k = -4; k <= 4; ++k)
            x[b + 50 + k] = (k % 2 == 0 ? 1.0 : -1.0) * (content == QLatin1String("noisy") ? 7.0 - std::abs(k) : 10.0);
    }
    if (content == QLatin1String("nan"))
        x[130] = std::numeric_limits<double>::quiet_NaN();
    // A lone value far from any complex, well above the noise.
    x[10] = content == QLatin1String("noisy") ? 3.0 : 0.0;

    std::vector<double> plain = x;
    Signal::denoiseBlocks(plain.data(), n, blockLength, 0, false);
    std::vector<double> result = x;
    std::vector<double> scratch;
    EcgAnnotation::thresholdQrsDetails(result.data(), n, blockLength, reach, scratch);

    for (int i = 0; i < n; ++i) {
        const bool same = (std::isnan(result[i]) && std::isnan(plain[i]))
            || std::memcmp(&result[i], &plain[i], sizeof(double)) == 0;
        if (asPlainCut)
            QVERIFY2(same, qPrintable(QString::number(i)));
    }
    if (asPlainCut)
        return;

    // The lone value passes the block's own cut, but is no complex.
    QVERIFY(plain[10] != 0.0);
    QCOMPARE(result[10], 0.0);
    for (int b = 0; b + blockLength <= n; b += blockLength) {
        // Every value of the complex stays.
        for (int k = -4; k <= 4; ++k)
            QCOMPARE(result[b + 50 + k], x[b + 50 + k]);
        // Beyond its reach nothing stays; within it only what stands above
        // about the noise's spread.
        for (int i = b; i < b + blockLength; ++i) {
            if (std::abs(i - (b + 50)) > 4 + reach)
                QCOMPARE(result[i], 0.0);
            else if (result[i] != 0.0)
                QVERIFY(std::fabs(result[i]) > 0.8);
        }
    }
    // The short tail keeps its values.
    for (int i = n - n % blockLength; i < n && n % blockLength < 6; ++i)
        QCOMPARE(result[i], x[i]);
}

void tst_EcgAnnotation::ectopicBeats_data()
{
    QTest::addColumn<QList<double>>("intervals");
    QTest::addColumn<int>("minHeartRate");
    QTest::addColumn<QList<int>>("ectopic");

    QTest::newRow("premature beat") << QList<double>{0.8, 0.8, 0.6, 1.0} << 40 << QList<int>{3};
    QTest::newRow("regular") << QList<double>{0.8, 0.8, 0.8, 0.8} << 40 << QList<int>{};
    QTest::newRow("two complexes") << QList<double>{0.6} << 40 << QList<int>{};
    QTest::newRow("before a long pause") << QList<double>{0.5, 0.5, 2.5, 0.5} << 20 << QList<int>{2};
    QTest::newRow("pause below the lowest rate") << QList<double>{0.5, 0.5, 2.5, 0.5} << 40 << QList<int>{};
    QTest::newRow("implausibly fast pair") << QList<double>{0.8, 0.8, 0.2, 1.0} << 40 << QList<int>{};
}

void tst_EcgAnnotation::ectopicBeats()
{
    QFETCH(QList<double>, intervals);
    QFETCH(int, minHeartRate);
    QFETCH(QList<int>, ectopic);

    const double rate = 250.0;
    std::vector<EcgAnnotationRecord> qrs;
    double t = 1.0;
    qrs.push_back(rec(int(t * rate), 1));
    qrs.push_back(rec(int(t * rate) + 20, 40));
    for (double interval : intervals) {
        t += interval;
        qrs.push_back(rec(int(std::lround(t * rate)), 1));
        qrs.push_back(rec(int(std::lround(t * rate)) + 20, 40));
    }
    EcgAnnotationParams params;
    params.minHeartRate = minHeartRate;
    EcgAnnotation annotation(&params);
    annotation.markEctopicBeats(qrs.data(), int(qrs.size() / 2), rate);
    QList<int> marked;
    for (std::size_t k = 0; k < qrs.size() / 2; ++k) {
        QCOMPARE(qrs[2 * k + 1].code, 40);
        if (qrs[2 * k].code == EcgCode::Ectopic)
            marked.append(int(k));
    }
    QCOMPARE(marked, ectopic);
}

void tst_EcgAnnotation::extractRPeaks_data()
{
    QTest::addColumn<Records>("list");
    QTest::addColumn<QList<int>>("peaks");
    QTest::addColumn<QList<double>>("heartRates");

    QTest::newRow("R marks after onsets")
        << Records{rec(0, 1), rec(10, 48), rec(20, 40), rec(250, 1), rec(260, 47), rec(270, 40),
                   rec(500, 1), rec(510, 48), rec(520, 40)}
        << QList<int>{10, 260, 510} << QList<double>{60, 60};
    QTest::newRow("R after a q mark")
        << Records{rec(0, 1), rec(5, 15), rec(10, 48), rec(20, 40), rec(300, 1), rec(305, 17),
                   rec(310, 48), rec(320, 40)}
        << QList<int>{10, 310} << QList<double>{50};
    QTest::newRow("no marks: onsets")
        << Records{rec(0, 1), rec(20, 40), rec(250, 46), rec(270, 40), rec(500, 1), rec(520, 40)}
        << QList<int>{0, 250, 500} << QList<double>{60, 60};
    QTest::newRow("noise between beats")
        << Records{rec(0, 1), rec(10, 48), rec(20, 40), rec(100, 14), rec(250, 1), rec(260, 48),
                   rec(270, 40), rec(500, 1), rec(510, 48), rec(520, 40)}
        << QList<int>{260, 510} << QList<double>{60};
    // Each run reports its last beat too, the one before the noise mark.
    QTest::newRow("two runs around noise")
        << Records{rec(0, 1), rec(10, 48), rec(20, 40), rec(250, 1), rec(260, 48), rec(270, 40),
                   rec(400, 14), rec(500, 1), rec(510, 48), rec(520, 40), rec(750, 1), rec(760, 48),
                   rec(770, 40)}
        << QList<int>{10, 260, 510, 760} << QList<double>{60, 60};
    QTest::newRow("artefact breaks the run")
        << Records{rec(0, 1), rec(10, 48), rec(20, 40), rec(250, 16), rec(260, 48), rec(270, 40),
                   rec(500, 1), rec(510, 48), rec(520, 40)}
        << QList<int>{} << QList<double>{};
    QTest::newRow("pair at 250 per minute left out")
        << Records{rec(0, 1), rec(5, 48), rec(20, 40), rec(60, 1), rec(65, 48), rec(80, 40),
                   rec(310, 1), rec(315, 48), rec(330, 40)}
        << QList<int>{65, 315} << QList<double>{60};
    QTest::newRow("waves are passed over")
        << Records{rec(0, 1), rec(10, 48), rec(20, 40), rec(80, 44), rec(100, 27), rec(130, 45),
                   rec(200, 42), rec(215, 24), rec(230, 43), rec(250, 1), rec(260, 48), rec(270, 40),
                   rec(500, 1), rec(510, 48), rec(520, 40)}
        << QList<int>{10, 260, 510} << QList<double>{60, 60};
    QTest::newRow("S-dominant")
        << Records{rec(0, 1), rec(12, 50), rec(20, 40), rec(250, 1), rec(262, 49), rec(270, 40),
                   rec(500, 1), rec(512, 50), rec(520, 40)}
        << QList<int>{12, 262, 512} << QList<double>{60, 60};
    QTest::newRow("S-dominant, r before s")
        << Records{rec(0, 1), rec(6, 47), rec(12, 50), rec(20, 40), rec(250, 1), rec(256, 47),
                   rec(262, 50), rec(270, 40), rec(500, 1), rec(512, 50), rec(520, 40)}
        << QList<int>{12, 262, 512} << QList<double>{60, 60};
    QTest::newRow("S-dominant complex without s or r is skipped")
        << Records{rec(0, 1), rec(12, 50), rec(20, 40), rec(250, 1), rec(255, 15), rec(270, 40),
                   rec(500, 1), rec(512, 50), rec(520, 40), rec(750, 1), rec(762, 50), rec(770, 40)}
        << QList<int>{512, 762} << QList<double>{60};
    QTest::newRow("S-dominant list ending in a q mark")
        << Records{rec(0, 1), rec(12, 50), rec(20, 40), rec(250, 1), rec(262, 50), rec(270, 40),
                   rec(500, 1), rec(505, 15)}
        << QList<int>{12, 262} << QList<double>{60};
    QTest::newRow("empty") << Records{} << QList<int>{} << QList<double>{};
}

void tst_EcgAnnotation::extractRPeaks()
{
    QFETCH(Records, list);
    QFETCH(QList<int>, peaks);
    QFETCH(QList<double>, heartRates);

    EcgAnnotation annotation;
    std::vector<double> rates = {1.0};
    std::vector<int> found = {1};
    const bool ok = annotation.extractRPeaks(list.constData(), int(list.size()), 250.0, rates, found);
    QCOMPARE(ok, !peaks.isEmpty());
    QCOMPARE(QList<int>(found.begin(), found.end()), peaks);
    QCOMPARE(rates.size(), std::size_t(heartRates.size()));
    for (int i = 0; i < heartRates.size(); ++i)
        QVERIFY(std::fabs(rates[i] - heartRates[i]) < 1e-9);
}

void tst_EcgAnnotation::findsRPeaksOfSyntheticEcg_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("polarity");
    QTest::addColumn<int>("filterMode");

    QTest::newRow("360 Hz") << 360.0 << 1.0 << 0;
    QTest::newRow("250 Hz") << 250.0 << 1.0 << 0;
    QTest::newRow("1000 Hz") << 1000.0 << 1.0 << 0;
    QTest::newRow("500 Hz, squared shaping") << 500.0 << 1.0 << 1;
}

void tst_EcgAnnotation::findsRPeaksOfSyntheticEcg()
{
    QFETCH(double, rate);
    QFETCH(double, polarity);
    QFETCH(int, filterMode);

    const std::vector<double> rr = varyingRhythm(40);
    SyntheticEcg ecg = syntheticEcg(rate, rr);
    for (double &v : ecg.samples)
        v *= polarity;
    const std::vector<double> input = ecg.samples;
    const int n = int(ecg.samples.size());

    EcgAnnotationParams params;
    params.qrsFilterMode = filterMode;
    EcgAnnotation annotation(&params);
    EcgAnnotationRecord *qrs = annotation.detectQrs(ecg.samples.data(), n, rate, kFolder);
    QVERIFY(qrs);
    QCOMPARE(annotation.qrsCount(), int(ecg.rPeaks.size()));
    annotation.markEctopicBeats(qrs, annotation.qrsCount(), rate);
    const EcgAnnotationRecord *list =
        annotation.detectPTWaves(ecg.samples.data(), n, rate, kFolder, qrs, annotation.qrsCount());
    QVERIFY(list);
    QVERIFY(ecg.samples == input); // the input is left alone

    std::vector<double> heartRates;
    std::vector<int> peaks;
    QVERIFY(annotation.extractRPeaks(list, annotation.annotationCount(), rate, heartRates, peaks));
    // Every beat is reported, the last one too, within 10 ms of its R wave;
    // each interval with its rate.
    QCOMPARE(peaks.size(), ecg.rPeaks.size());
    QCOMPARE(heartRates.size(), ecg.rPeaks.size() - 1);
    const int tolerance = int(std::ceil(0.01 * rate));
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        QVERIFY2(std::abs(peaks[k] - ecg.rPeaks[k]) <= tolerance,
                 qPrintable(QStringLiteral("beat %1: %2 vs %3").arg(k).arg(peaks[k]).arg(ecg.rPeaks[k])));
        if (k == heartRates.size())
            break;
        const double expected = 60.0 / rr[k];
        QVERIFY2(std::fabs(heartRates[k] - expected) < 0.03 * expected,
                 qPrintable(QStringLiteral("beat %1: %2 vs %3").arg(k).arg(heartRates[k]).arg(expected)));
    }
}

void tst_EcgAnnotation::delineatesWaves()
{
    const double rate = 360.0;
    const SyntheticEcg ecg = syntheticEcg(rate, std::vector<double>(12, 0.9));
    const int n = int(ecg.samples.size());
    EcgAnnotation annotation;
    EcgAnnotationRecord *qrs = annotation.detectQrs(ecg.samples.data(), n, rate, kFolder);
    QVERIFY(qrs);
    const int complexes = annotation.qrsCount();
    const EcgAnnotationRecord *list =
        annotation.detectPTWaves(ecg.samples.data(), n, rate, kFolder, qrs, complexes);
    const int count = annotation.annotationCount();
    QVERIFY(list);

    int tWaves = 0;
    int pWaves = 0;
    for (int k = 0; k + 1 < complexes; ++k) {
        const int r = ecg.rPeaks[k];
        const int next = ecg.rPeaks[k + 1];
        const QList<int> gap = codesBetween(list, count, qrs[2 * k + 1].position, qrs[2 * (k + 1)].position);
        for (int i = 0; i < count; ++i) {
            if (list[i].code == EcgCode::TPeak && list[i].position > r && list[i].position < next) {
                ++tWaves;
                // The T wave of the model peaks 250 ms after R.
                QVERIFY(std::abs(list[i].position - (r + int(0.25 * rate))) < int(0.05 * rate));
            }
            if (list[i].code == EcgCode::PPeak && list[i].position > r && list[i].position < next) {
                ++pWaves;
                QVERIFY(std::abs(list[i].position - (next - int(0.16 * rate))) < int(0.05 * rate));
            }
        }
        QVERIFY2(!gap.contains(EcgCode::Noise), qPrintable(QString::number(k)));
    }
    QVERIFY2(tWaves >= complexes - 2, qPrintable(QString::number(tWaves)));
    QVERIFY2(pWaves >= complexes - 2, qPrintable(QString::number(pWaves)));

    // Each complex: onset, marks, end, in that order, with the R mark large.
    int rMarks = 0;
    for (int i = 0; i < count; ++i)
        rMarks += list[i].code == EcgCode::LargeR ? 1 : 0;
    QCOMPARE(rMarks, complexes);
}

void tst_EcgAnnotation::flatComplexIsArtefact_data()
{
    QTest::addColumn<double>("unit"); // size of a millivolt in the signal
    QTest::newRow("millivolts") << 1.0;
    QTest::newRow("microvolts") << 1000.0;
}

void tst_EcgAnnotation::flatComplexIsArtefact()
{
    QFETCH(double, unit);
    const double rate = 360.0;
    SyntheticEcg ecg = syntheticEcg(rate, std::vector<double>(6, 0.9), 1.2, 0.0);
    // Beat 3 loses its QRS deflections.
    const int r = ecg.rPeaks[3];
    const SyntheticEcg quiet = syntheticEcg(rate, std::vector<double>(6, 0.9), 0.0, 0.0);
    for (int i = r - int(0.1 * rate); i <= r + int(0.1 * rate); ++i)
        ecg.samples[i] = quiet.samples[i] * 0.2;
    for (double &v : ecg.samples)
        v *= unit;
    std::vector<EcgAnnotationRecord> qrs = qrsAround(ecg.rPeaks, rate);
    const int complexes = int(ecg.rPeaks.size());

    EcgAnnotationParams params;
    params.minWaveAmplitude *= unit;
    EcgAnnotation annotation(&params);
    const EcgAnnotationRecord *list = annotation.detectPTWaves(
        ecg.samples.data(), int(ecg.samples.size()), rate, kFolder, qrs.data(), complexes);
    QVERIFY(list);
    const int count = annotation.annotationCount();
    for (int k = 0; k < complexes; ++k)
        QCOMPARE(qrs[2 * k].code, k == 3 ? EcgCode::Artefact : EcgCode::Normal);

    const QList<int> before = codesBetween(list, count, qrs[5].position, qrs[6].position);
    const QList<int> after = codesBetween(list, count, qrs[7].position, qrs[8].position);
    QVERIFY(!before.contains(EcgCode::PPeak));
    QVERIFY(before.contains(EcgCode::TPeak)); // the T of the beat before stays
    QVERIFY(!after.contains(EcgCode::TPeak));
    QVERIFY(after.contains(EcgCode::PPeak)); // the P of the beat after stays

    std::vector<double> heartRates;
    std::vector<int> peaks;
    QVERIFY(annotation.extractRPeaks(list, count, rate, heartRates, peaks));
    // Beats 0-1, 1-2 pair up, then the artefact breaks the run; 4-5 pair up.
    QCOMPARE(peaks.size(), std::size_t(5));
    QCOMPARE(heartRates.size(), std::size_t(3));
}

void tst_EcgAnnotation::smallAndLargeR_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("minWaveAmplitude");
    QTest::addColumn<int>("code");

    // The limits are amplitudes in the signal's unit: the same wave in
    // microvolts, with the smallest R height given in microvolts, gets the
    // same mark.
    QTest::newRow("0.4 mV: r") << 0.4 << 0.2 << int(EcgCode::SmallR);
    QTest::newRow("0.6 mV: R") << 0.6 << 0.2 << int(EcgCode::LargeR);
    QTest::newRow("400 uV: r") << 400.0 << 200.0 << int(EcgCode::SmallR);
    QTest::newRow("600 uV: R") << 600.0 << 200.0 << int(EcgCode::LargeR);
}

void tst_EcgAnnotation::smallAndLargeR()
{
    QFETCH(double, amplitude);
    QFETCH(double, minWaveAmplitude);
    QFETCH(int, code);

    // An R wave alone on a flat line.
    const double rate = 250.0;
    std::vector<double> x(5 * 250, 0.0);
    const std::vector<int> rPeaks = {500, 750};
    for (int i = 0; i < int(x.size()); ++i) {
        for (int r : rPeaks)
            x[i] += amplitude * gauss(i, r, 3.0);
    }
    std::vector<EcgAnnotationRecord> qrs = qrsAround(rPeaks, rate);
    EcgAnnotationParams params;
    params.minWaveAmplitude = minWaveAmplitude;
    EcgAnnotation annotation(&params);
    const EcgAnnotationRecord *list =
        annotation.detectPTWaves(x.data(), int(x.size()), rate, kFolder, qrs.data(), 2);
    QVERIFY(list);
    QList<int> marks;
    for (int i = 0; i < annotation.annotationCount(); ++i) {
        if (list[i].code >= EcgCode::SmallR)
            marks.append(list[i].code);
        if (list[i].code == code)
            QVERIFY(list[i].position == 500 || list[i].position == 750);
    }
    QCOMPARE(marks, (QList<int>{code, code}));
}

void tst_EcgAnnotation::singleComplexHasNoGaps()
{
    const double rate = 360.0;
    const SyntheticEcg ecg = syntheticEcg(rate, {1.0}, 1.2, 0.0);
    std::vector<EcgAnnotationRecord> qrs = qrsAround({ecg.rPeaks[0]}, rate);
    EcgAnnotation annotation;
    const EcgAnnotationRecord *list = annotation.detectPTWaves(
        ecg.samples.data(), int(ecg.samples.size()), rate, kFolder, qrs.data(), 1);
    QVERIFY(list);
    const int count = annotation.annotationCount();
    QVERIFY(count >= 3);
    QCOMPARE(list[0].code, EcgCode::Normal);
    QCOMPARE(list[count - 1].code, EcgCode::QrsEnd);
    for (int i = 1; i < count - 1; ++i) {
        QVERIFY(list[i].code == 15 || list[i].code == 17 || list[i].code >= EcgCode::SmallR);
        QVERIFY(list[i].position > list[0].position && list[i].position < list[count - 1].position);
    }
}

void tst_EcgAnnotation::fastPairHasNoWaves()
{
    // 190 per minute is above 200 - 20: no T or P is searched, yet the beats pair up.
    const double rate = 360.0;
    const SyntheticEcg ecg = syntheticEcg(rate, {60.0 / 190, 60.0 / 190, 60.0 / 190}, 1.2, 0.0);
    std::vector<EcgAnnotationRecord> qrs = qrsAround(ecg.rPeaks, rate);
    EcgAnnotation annotation;
    const EcgAnnotationRecord *list = annotation.detectPTWaves(
        ecg.samples.data(), int(ecg.samples.size()), rate, kFolder, qrs.data(), int(ecg.rPeaks.size()));
    QVERIFY(list);
    const int count = annotation.annotationCount();
    for (int i = 0; i < count; ++i) {
        QVERIFY(list[i].code != EcgCode::TPeak);
        QVERIFY(list[i].code != EcgCode::PPeak);
    }
    std::vector<double> heartRates;
    std::vector<int> peaks;
    QVERIFY(annotation.extractRPeaks(list, count, rate, heartRates, peaks));
    QCOMPARE(peaks.size(), ecg.rPeaks.size());
}

void tst_EcgAnnotation::wideComplexBetweenBeats_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("width");    // s
    QTest::addColumn<double>("size");     // mV, signed: the polarity
    QTest::addColumn<double>("coupling"); // of the RR before it
    QTest::addColumn<bool>("biphasic");

    // The normal complexes are 1.5 mV from R to S; the wide ones half to
    // twice that, premature (the next beat two RR after the one before) or
    // escaping after a pause (the next beat one RR after it).
    QTest::newRow("premature, 120 ms, small, up") << 360.0 << 0.12 << 0.75 << 0.6 << false;
    QTest::newRow("premature, 200 ms, large, down") << 360.0 << 0.2 << -3.0 << 0.8 << false;
    QTest::newRow("premature, 160 ms, biphasic, down") << 360.0 << 0.16 << -1.5 << 0.7 << true;
    QTest::newRow("escape, 200 ms, small, down") << 360.0 << 0.2 << -0.75 << 1.8 << false;
    QTest::newRow("escape, 140 ms, large, up") << 360.0 << 0.14 << 3.0 << 1.5 << false;
    QTest::newRow("escape, 180 ms, biphasic, up, 250 Hz") << 250.0 << 0.18 << 1.5 << 2.0 << true;
    QTest::newRow("premature, 200 ms, small, down, 1000 Hz") << 1000.0 << 0.2 << -0.75 << 0.65 << false;
}

// A wide complex has next to nothing in the filter bank's detail bands, so
// it came out of the QRS filtering as 0 and was lost, and the interval
// around it entered the rates doubled. It is one complex (its T wave none)
// and one beat, the normal beats all keep theirs.
void tst_EcgAnnotation::wideComplexBetweenBeats()
{
    QFETCH(double, rate);
    QFETCH(double, width);
    QFETCH(double, size);
    QFETCH(double, coupling);
    QFETCH(bool, biphasic);

    const double rr = 0.8;
    const int before = 6; // normal beats before the wide one
    std::vector<double> intervals(12, rr);
    intervals[before - 1] = coupling < 1.0 ? 2.0 * rr : coupling * rr + rr;
    SyntheticEcg ecg = syntheticEcg(rate, intervals);
    const double apex = ecg.rPeaks[before - 1] / rate + coupling * rr;
    const double apexShare = biphasic ? 0.3 : 0.5;
    const double onset = apex - apexShare * width;
    for (std::size_t i = 0; i < ecg.samples.size(); ++i) {
        const double t = i / rate;
        auto lobe = [t](double from, double length, double height) {
            const double u = (t - from) / length;
            return u > 0.0 && u < 1.0 ? height * 0.5 * (1.0 - std::cos(2.0 * M_PI * u)) : 0.0;
        };
        if (biphasic)
            ecg.samples[i] += lobe(onset, 0.6 * width, size * 2.0 / 3.0) + lobe(onset + 0.5 * width, 0.5 * width, -size / 3.0);
        else
            ecg.samples[i] += lobe(onset, width, size);
        ecg.samples[i] += lobe(onset + width + 0.075, 0.25, -size / 4.0);
    }
    const int wide = int(std::lround(apex * rate));
    const int n = int(ecg.samples.size());

    EcgAnnotation annotation;
    EcgAnnotationRecord *qrs = annotation.detectQrs(ecg.samples.data(), n, rate, kFolder);
    QVERIFY(qrs);
    QCOMPARE(annotation.qrsCount(), int(ecg.rPeaks.size()) + 1);
    const EcgAnnotationRecord &wideOnset = qrs[2 * before];
    const EcgAnnotationRecord &wideEnd = qrs[2 * before + 1];
    QVERIFY2(wideOnset.position <= wide && wideEnd.position >= wide - int(0.05 * rate),
             qPrintable(QStringLiteral("%1..%2 for %3").arg(wideOnset.position).arg(wideEnd.position).arg(wide)));
    QVERIFY(wideEnd.position - wideOnset.position <= int(0.2 * rate) + 2);
    QVERIFY(annotation.noisePositions().empty());

    annotation.markEctopicBeats(qrs, annotation.qrsCount(), rate);
    const EcgAnnotationRecord *list =
        annotation.detectPTWaves(ecg.samples.data(), n, rate, kFolder, qrs, annotation.qrsCount());
    std::vector<double> heartRates;
    std::vector<int> peaks;
    QVERIFY(annotation.extractRPeaks(list, annotation.annotationCount(), rate, heartRates, peaks));
    std::vector<int> expected(ecg.rPeaks.begin(), ecg.rPeaks.end());
    expected.insert(expected.begin() + before, wide);
    QCOMPARE(peaks.size(), expected.size());
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        const int tolerance = int(rate * (k == std::size_t(before) ? 0.15 : 0.01));
        QVERIFY2(std::abs(peaks[k] - expected[k]) <= tolerance,
                 qPrintable(QStringLiteral("beat %1: %2 vs %3").arg(k).arg(peaks[k]).arg(expected[k])));
    }
}

void tst_EcgAnnotation::piecesMatchWholeRecord_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("filterMode");
    QTest::addColumn<int>("segmentLength");

    // The real record with its R waves down (as the ECG processor hands it
    // over) and up; synthetic records whose length ends exactly on, just
    // before and just after a piece edge (250 Hz: 2000-sample pieces), with
    // the squared shaping, and at a rate whose threshold grid is longer than
    // the record (one QRS piece, baseline still in pieces).
    QTest::newRow("mitdb-100 negated") << "record-" << 360.0 << 0 << 0 << 5000;
    QTest::newRow("mitdb-100") << "record+" << 360.0 << 0 << 0 << 20011;
    QTest::newRow("mitdb-100 with wide complexes") << "wide" << 360.0 << 0 << 0 << 7001;
    QTest::newRow("250 Hz, on an edge") << "synthetic" << 250.0 << 40000 << 0 << 2000;
    QTest::newRow("250 Hz, one short") << "synthetic" << 250.0 << 39999 << 0 << 2000;
    QTest::newRow("250 Hz, one over") << "synthetic" << 250.0 << 40001 << 0 << 2000;
    QTest::newRow("1000 Hz, squared") << "synthetic" << 1000.0 << 150017 << 1 << 4000;
    QTest::newRow("333 Hz") << "synthetic" << 333.0 << 50000 << 0 << 3000;
}

// A long record is worked in pieces; every complex, mark, noise position and
// R peak must be the one found over the whole record at once, also when the
// samples are floats, and the QRS search must equal the search over the signal
// filtered in one piece.
void tst_EcgAnnotation::piecesMatchWholeRecord()
{
    QFETCH(QString, source);
    QFETCH(double, rate);
    QFETCH(int, samples);
    QFETCH(int, filterMode);
    QFETCH(int, segmentLength);

    std::vector<double> x;
    if (source == QLatin1String("wide")) {
        noisestress::Record record;
        QVERIFY(noisestress::loadRecord(kavtest::sharedDataPath(QStringLiteral("ecg")), &record));
        const widecomplexes::Set set = widecomplexes::make(record.samples, record.beats, rate);
        x.assign(set.samples.begin(), set.samples.end());
    } else if (source.startsWith(QLatin1String("record"))) {
        x = referenceRecord();
        QVERIFY(!x.empty());
        if (source.endsWith(QLatin1Char('-'))) {
            for (double &v : x)
                v = -v;
        }
    } else {
        std::vector<double> rr;
        for (double total = 0.0; total < samples / rate; total += rr.back())
            rr.push_back(rr.size() % 23 == 22 ? 1.9 : 0.7 + 0.2 * std::sin(rr.size() * 0.3));
        x = syntheticEcg(rate, rr).samples;
        x.resize(samples, 0.0);
        // A burst that no quiet gap ends: noise.
        for (int i = samples / 2; i < samples / 2 + int(2.5 * rate); ++i)
            x[i] += 1.5 * std::sin(2 * M_PI * 12.0 * i / rate);
    }

    const Findings whole = annotate(x, rate, filterMode, INT_MAX);
    QVERIFY(whole.qrs.size() > 20);
    QVERIFY(!whole.peaks.empty());
    if (source == QLatin1String("synthetic"))
        QVERIFY(!whole.noise.empty());
    const Findings pieces = annotate(x, rate, filterMode, segmentLength);
    QCOMPARE(pieces.qrs, whole.qrs);
    QCOMPARE(pieces.noise, whole.noise);
    QCOMPARE(pieces.annotations, whole.annotations);
    QCOMPARE(pieces.peaks, whole.peaks);
    QCOMPARE(pieces.heartRates, whole.heartRates);

    // Samples held as float are read as the doubles they convert to.
    const std::vector<float> floats(x.begin(), x.end());
    const std::vector<double> widened(floats.begin(), floats.end());
    const Findings wideWhole = annotate(widened, rate, filterMode, INT_MAX);
    const Findings floatPieces = annotate(floats, rate, filterMode, segmentLength);
    QVERIFY(!wideWhole.peaks.empty());
    QCOMPARE(floatPieces.qrs, wideWhole.qrs);
    QCOMPARE(floatPieces.noise, wideWhole.noise);
    QCOMPARE(floatPieces.annotations, wideWhole.annotations);
    QCOMPARE(floatPieces.peaks, wideWhole.peaks);
    QCOMPARE(floatPieces.heartRates, wideWhole.heartRates);

    // The signal filtered in one piece, searched as it is.
    EcgAnnotationParams params;
    params.qrsFilterMode = filterMode;
    EcgAnnotation oneGo(&params);
    std::vector<double> filtered = x;
    QVERIFY(oneGo.filterSignal(filtered.data(), int(filtered.size()), rate, kFolder));
    const EcgAnnotationRecord *qrs = oneGo.detectQrs(filtered.data(), int(filtered.size()), rate);
    QCOMPARE(pairsOf(qrs, 2 * oneGo.qrsCount()), whole.qrs);
    QCOMPARE(oneGo.noisePositions(), whole.noise);
}

QTEST_GUILESS_MAIN(tst_EcgAnnotation)
#include "tst_EcgAnnotation.moc"
