/*
 * Runs the baseline remover on synthetic signals whose wanted part is known, so the output can be
 * compared with a formula instead of a recording. It is driven in three ways: in place on the
 * caller's buffer, read-only with the result taken out afterwards, and segmented, where windows
 * are asked for one at a time. The in-place run is judged against the 10 Hz wave. The other two
 * are judged against a whole-signal run on the same input. A missing filter folder shows up in the
 * call that does the work, not in the init call before it.
 */
#include "EcgDenoise.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The ":/" prefix names Qt's compiled-in resources, so the tests do not depend on the working
// directory.
const QString kFolder = QStringLiteral(":/ECG/filters");

// A 10 Hz component to keep on top of an offset and a slow wave to remove.
double fast(int i, double rate)
{
    // The amplitude of 0.5 is tied to the 0.35 limit in removesBaseline(): if this wave were
    // removed along with the baseline, the error would reach about 0.5 and the test would fail.
    return 0.5 * std::sin(2 * M_PI * 10.0 * i / rate);
}

double slow(int i, double rate)
{
    // Swings between 4 and 6 with a period of 10 s. At 360 Hz the 3600-sample row holds exactly
    // one period, while the 250 Hz and 1000 Hz rows hold 9.25 s and end partway through one.
    return 5.0 + 1.0 * std::sin(2 * M_PI * 0.1 * i / rate);
}

} // namespace

class tst_EcgDenoise : public QObject
{
    Q_OBJECT

private slots:
    void removesBaseline_data();
    void removesBaseline();
    void oneSecondSignal_data();
    void oneSecondSignal();
    void missingFilterLeavesSignal();
    // Qt Test finds the data function by the "_data" suffix, so sharing rows needs this forwarding
    // slot. The "levels" column comes along but is not fetched by readOnlyMatchesInPlace().
    void readOnlyMatchesInPlace_data() { removesBaseline_data(); }
    void readOnlyMatchesInPlace();
    void piecesMatchWholeSignal_data();
    void piecesMatchWholeSignal();
};

void tst_EcgDenoise::removesBaseline_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("levels");

    // The lengths are chosen so that the padded copy is not a multiple of
    // 2^levels and the transform would rebuild fewer samples than the signal
    // reaches: the last samples must still be rebuilt.
    QTest::newRow("250 Hz") << 250.0 << 256 * 10 - 247 << 8;
    QTest::newRow("360 Hz") << 360.0 << 3600 << 8;
    QTest::newRow("1000 Hz") << 1000.0 << 1024 * 10 - 990 << 10;
}

void tst_EcgDenoise::removesBaseline()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    QFETCH(int, levels);

    QCOMPARE(EcgDenoise::levels(rate), levels);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = slow(i, rate) + fast(i, rate);

    EcgDenoise denoise;
    // The result is written back into x, so the vector must neither be resized nor go away before
    // removeBaseline() has run.
    denoise.init(kFolder, x.data(), n, rate, true);
    QVERIFY(denoise.removeBaseline());

    // The offset and the slow wave are gone everywhere, the 10 Hz wave stays.
    double worst = 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        worst = std::max(worst, std::fabs(x[i] - fast(i, rate)));
        sum += x[i];
    }
    QVERIFY2(worst < 0.35, qPrintable(QString::number(worst)));
    // The 10 Hz wave nearly cancels in the sum. At 250 Hz, 2313 samples are 92 periods of 25 plus
    // 13 samples, which add only about 4 / 2313 = 0.002 to the mean. What is left of the offset
    // therefore shows here.
    QVERIFY2(std::fabs(sum / n) < 0.05, qPrintable(QString::number(sum / n)));
    for (int i = n - 20; i < n; ++i)
        QVERIFY2(std::fabs(x[i] - fast(i, rate)) < 0.35, qPrintable(QString::number(i)));
}

void tst_EcgDenoise::oneSecondSignal_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("mirror");

    QTest::newRow("exactly one second") << 250.0 << 250 << true;
    QTest::newRow("one second and a sample") << 250.0 << 251 << true;
    QTest::newRow("shorter than a second") << 360.0 << 100 << true;
    QTest::newRow("one second, held ends") << 360.0 << 360 << false;
}

void tst_EcgDenoise::oneSecondSignal()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    QFETCH(bool, mirror);

    // The padding never reads outside the signal (the sanitizer build checks
    // this), and a constant comes out as a small remainder.
    std::vector<double> x(n, 3.0);
    EcgDenoise denoise;
    denoise.init(kFolder, x.data(), n, rate, mirror);
    QVERIFY(denoise.removeBaseline());
    for (int i = 0; i < n; ++i)
        QVERIFY2(std::fabs(x[i]) < 0.05, qPrintable(QStringLiteral("%1: %2").arg(i).arg(x[i])));
}

void tst_EcgDenoise::missingFilterLeavesSignal()
{
    std::vector<double> x(500, 2.0);
    EcgDenoise denoise;
    // init() returns nothing that is checked. The unreadable folder is reported by
    // removeBaseline() returning false, and the caller's samples must then be exactly as they
    // were.
    denoise.init(QStringLiteral("/no/such/folder"), x.data(), 500, 250.0, true);
    QVERIFY(!denoise.removeBaseline());
    QCOMPARE(x, std::vector<double>(500, 2.0));
}

void tst_EcgDenoise::readOnlyMatchesInPlace()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    std::vector<double> x(n);
    // The i % 7 term adds small steps of 0.01, from 0 to 0.06, on top of the two waves.
    for (int i = 0; i < n; ++i)
        x[i] = slow(i, rate) + fast(i, rate) + 0.01 * (i % 7);
    const std::vector<double> input = x;

    EcgDenoise readOnly;
    readOnly.initReadOnly(kFolder, x.data(), n, rate, true);
    QVERIFY(readOnly.removeBaseline());
    QCOMPARE(x, input);
    const std::vector<double> result = readOnly.takeResult();
    // The first takeResult() hands the result over, so a second call finds nothing.
    QVERIFY(readOnly.takeResult().empty());

    EcgDenoise inPlace;
    // This run has to come after the read-only one because it overwrites x. From here on x holds
    // the in-place result, and the untouched samples survive only in input.
    inPlace.init(kFolder, x.data(), n, rate, true);
    QVERIFY(inPlace.removeBaseline());
    QCOMPARE(result, x);
    QVERIFY(inPlace.takeResult().empty());

    EcgDenoise missing;
    missing.initReadOnly(QStringLiteral("/no/such/folder"), input.data(), n, rate, true);
    QVERIFY(!missing.removeBaseline());
    QVERIFY(missing.takeResult().empty());
}

void tst_EcgDenoise::piecesMatchWholeSignal_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("mirror");
    // Lengths with and without a remainder after the 2^levels grid, long
    // enough for windows that touch neither end, and shorter than the padding.
    QTest::newRow("250 Hz, 2 min") << 250.0 << 30000 << true;
    QTest::newRow("250 Hz, 2 min + 77, held ends") << 250.0 << 30077 << false;
    QTest::newRow("360 Hz, 97 s") << 360.0 << 34927 << true;
    QTest::newRow("1000 Hz, 70 s") << 1000.0 << 70001 << true;
    QTest::newRow("1000 Hz, one second") << 1000.0 << 1000 << true;
    QTest::newRow("250 Hz, shorter than a second") << 250.0 << 101 << true;
}

// The baseline worked out over windows must equal the whole-signal result bit
// for bit, wherever the windows fall.
void tst_EcgDenoise::piecesMatchWholeSignal()
{
    QFETCH(double, rate);
    QFETCH(int, n);
    QFETCH(bool, mirror);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = slow(i, rate) + fast(i, rate) + 0.3 * std::sin(i * 0.37) * std::sin(i * 0.0011);

    EcgDenoise whole;
    whole.initReadOnly(kFolder, x.data(), n, rate, mirror);
    QVERIFY(whole.removeBaseline());
    const std::vector<double> expected = whole.takeResult();

    EcgDenoise pieces;
    pieces.initSegmented(kFolder, x.data(), n, rate, mirror);
    // The whole signal, its first sample, its last sample and one sample in the middle. One object
    // then serves these and the tiles below, jumping back and forth, so an answer must not depend
    // on the windows asked for earlier.
    QList<QPair<int, int>> ranges = {{0, n}, {0, 1}, {n - 1, n}, {n / 2, n / 2 + 1}};
    // The steps do not divide the lengths, so the last tile is usually short. With n = 30000 and
    // step 4999 the seventh window is [29994, 30000), just 6 samples.
    for (int step : {4999, 12007}) {
        for (int from = 0; from < n; from += step)
            ranges.append({from, std::min(n, from + step)});
    }
    for (const auto &[from, to] : ranges) {
        // The returned pointer starts at sample from, hence the index i - from below. It is read
        // before the next request is made on the same object.
        const double *v = pieces.baselineFree(from, to);
        QVERIFY2(v, qPrintable(QStringLiteral("[%1, %2)").arg(from).arg(to)));
        for (int i = from; i < to; ++i) {
            QVERIFY2(v[i - from] == expected[i],
                     qPrintable(QStringLiteral("%1 in [%2, %3): %4 instead of %5")
                                    .arg(i).arg(from).arg(to)
                                    .arg(v[i - from], 0, 'g', 17).arg(expected[i], 0, 'g', 17)));
        }
    }
    // Floats are read as the doubles they convert to.
    const std::vector<float> floats(x.begin(), x.end());
    const std::vector<double> widened(floats.begin(), floats.end());
    EcgDenoise wideWhole;
    wideWhole.initReadOnly(kFolder, widened.data(), n, rate, mirror);
    QVERIFY(wideWhole.removeBaseline());
    const std::vector<double> wideExpected = wideWhole.takeResult();
    EcgDenoise floatPieces;
    floatPieces.initSegmented(kFolder, floats.data(), n, rate, mirror);
    for (int from = 0; from < n; from += 9001) {
        const int to = std::min(n, from + 9001);
        const double *v = floatPieces.baselineFree(from, to);
        QVERIFY(v);
        QVERIFY(std::equal(v, v + (to - from), wideExpected.begin() + from));
    }

    // An empty range and one reaching past the end are refused with a null pointer. They are not
    // shortened to fit.
    QVERIFY(!pieces.baselineFree(0, 0));
    QVERIFY(!pieces.baselineFree(0, n + 1));

    EcgDenoise missing;
    missing.initSegmented(QStringLiteral("/no/such/folder"), x.data(), n, rate, mirror);
    QVERIFY(!missing.baselineFree(0, n));
}

QTEST_GUILESS_MAIN(tst_EcgDenoise)
#include "tst_EcgDenoise.moc"
