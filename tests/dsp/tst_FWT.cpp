/*
 * Checks the wavelet transform: which filter files it accepts, how long each level becomes, how
 * well the inverse undoes the forward pass, and whether its values equal those of a simple second
 * implementation. A transform is loaded with a filter bank and samples, split with forward(), and
 * rebuilt with inverse(). Each halving rounds down, so odd lengths leave samples that belong to no
 * block and the rebuilt signal can be shorter than the input. Each inverse() follows a
 * levelLengths() call with the same number of levels, even where the returned list is not used.
 */
#include "FWT.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Ends in a slash because the tests append the bare file name to it.
const QString kFilters = QStringLiteral(":/ECG/filters/");

std::vector<double> testSignal(int n)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.37 * i) + 0.25 * std::cos(1.9 * i) + 0.01 * i * (i % 3);
    return x;
}

// The transform as two plain buffers, each level reading one and writing the
// other: the reference for the in-place work buffer of FWT.
struct TwoBufferTransform
{
    // Held by reference, so the FWT must outlive this object. Its filter tables are read and
    // nothing else, which means both transforms work with the same taps.
    const FWT &filters; // loaded
    // After forward() the approximation lies at the front, in [0, current), and the detail blocks
    // lie at the end, coarsest first.
    std::vector<double> x;
    int current = 0;
    // Start of the detail block written last. forward() moves it down towards the front and
    // inverse() moves it back up.
    int detailPosition = 0;

    // Maps an index outside a block of m samples to one inside. Before the start it mirrors, so -1
    // becomes 1. Past the end it does not mirror: m, m + 1 and so on all become m - 2. The clamp
    // covers very short blocks, where m = 1 would otherwise give -1, or -5 in a block of 3 would
    // give 5.
    static int position(int p, int m)
    {
        if (p < 0)
            p = -p;
        else if (p >= m)
            p = m - 2;
        return std::clamp(p, 0, std::max(m - 1, 0));
    }

    void forward(int levels)
    {
        const FWT::Filter &low = filters.filter(0);
        const FWT::Filter &high = filters.filter(1);
        current = detailPosition = int(x.size());
        for (int l = 0; l < levels; ++l) {
            const int m = current;
            // Rounds down. 100 samples over 3 levels give halves of 50, 25 and 12, with details at
            // 50 to 99, 25 to 49 and 13 to 24. Index 12 then belongs to neither the approximation
            // nor a detail block.
            const int half = m / 2;
            detailPosition -= half;
            // Starting from a copy keeps the details of the earlier levels, and all reads below
            // still see the values from before this level.
            std::vector<double> out = x;
            for (int j = 0; j < half; ++j) {
                double a = 0.0;
                // k runs so that the tap index starts at 0 and covers the whole filter. With 4
                // taps and offset 1 it goes from -1 to 2, reading samples 2j - 1 to 2j + 2.
                for (int k = -low.offset; k < low.length - low.offset; ++k)
                    a += x[position(2 * j + k, m)] * low.taps[low.offset + k];
                double d = 0.0;
                for (int k = -high.offset; k < high.length - high.offset; ++k)
                    d += x[position(2 * j + k, m)] * high.taps[high.offset + k];
                out[j] = a;
                out[detailPosition + j] = d;
            }
            x = out;
            current = half;
        }
    }

    // Adds one filter's share to output samples 2i and 2i + 1 in a single pass over the taps. With
    // 4 taps and offset 1, the even sample takes tap 1 from block[i] and tap 3 from block[i - 1].
    // The odd sample takes tap 0 from block[i + 1] and tap 2 from block[i]. Both add to the
    // caller's sums, so these must start at zero.
    static void synthesise(const FWT::Filter &f, const double *block, int i, int m, double *even, double *odd)
    {
        for (int t = 0; t < f.length; ++t) {
            const double c = block[position(i + f.offset - t, m)];
            const int evenTap = 2 * t - f.offset;
            if (evenTap >= 0 && evenTap < f.length)
                *even += c * f.taps[evenTap];
            if (evenTap + 1 >= 0 && evenTap + 1 < f.length)
                *odd += c * f.taps[evenTap + 1];
        }
    }

    void inverse(const std::vector<int> &lengths)
    {
        const FWT::Filter &low = filters.filter(2);
        const FWT::Filter &high = filters.filter(3);
        for (int length : lengths) {
            const int m = current;
            // The output covers [0, 2m) and overwrites the approximation and possibly the details
            // being read, so the input has to be a copy.
            const std::vector<double> in = x;
            for (int i = 0; i < m; ++i) {
                double even = 0.0;
                double odd = 0.0;
                synthesise(low, in.data(), i, m, &even, &odd);
                synthesise(high, in.data() + detailPosition, i, m, &even, &odd);
                x[2 * i] = 2.0 * even;
                x[2 * i + 1] = 2.0 * odd;
            }
            // Steps over the full detail block even when some of it was not used. For 100 samples
            // over 3 levels the second step rebuilds from 24 pairs although the block holds 25.
            // Advancing by 24 would misplace the last block by one sample.
            detailPosition += length;
            current = 2 * m;
        }
    }
};

// Compares the half-open range [from, to) exactly, without tolerance. The text in where is set
// only when a difference is found.
bool sameValues(const double *a, const double *b, int from, int to, QByteArray *where)
{
    for (int i = from; i < to; ++i) {
        if (a[i] != b[i]) {
            *where = "index " + QByteArray::number(i) + ": " + QByteArray::number(a[i], 'g', 17)
                + " instead of " + QByteArray::number(b[i], 'g', 17);
            return false;
        }
    }
    return true;
}

} // namespace

class tst_FWT : public QObject
{
    Q_OBJECT

private slots:
    void shippedFilterBanks_data();
    void shippedFilterBanks();
    void daub2RoundTripIsExactInside();
    void levelLengthsOfOddSizes_data();
    void levelLengthsOfOddSizes();
    void inter1SplitsOffConstantFromDetail();
    void refusedFiles_data();
    void refusedFiles();
    void matchesTwoBufferTransform_data();
    void matchesTwoBufferTransform();
};

void tst_FWT::shippedFilterBanks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<double>("lowPassSum");

    // The lists follow the filter numbers: 0 and 1 are the low-pass and high-pass of the forward
    // pass, 2 and 3 those of the inverse.
    QTest::newRow("inter1") << "inter1.flt" << QList<int>{1, 5, 3, 1} << QList<int>{0, 3, 1, 0} << 1.0;
    QTest::newRow("bior13") << "bior13.flt" << QList<int>{6, 4, 2, 6} << QList<int>{3, 2, 0, 2} << 1.0;
    QTest::newRow("daub2") << "daub2.flt" << QList<int>{4, 4, 4, 4} << QList<int>{1, 1, 1, 1} << 1.0;
}

void tst_FWT::shippedFilterBanks()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, offsets);
    QFETCH(double, lowPassSum);

    FWT fwt;
    QVERIFY2(fwt.loadFilters(kFilters + name), qPrintable(name));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(fwt.filter(i).length, counts[i]);
        QCOMPARE(fwt.filter(i).taps.size(), counts[i]);
        QCOMPARE(fwt.filter(i).offset, offsets[i]);
    }
    // Taps that sum to 1 pass a constant unchanged, so the approximation keeps the signal's scale
    // from level to level.
    double sum = 0.0;
    for (double tap : fwt.filter(0).taps)
        sum += tap;
    QVERIFY(std::fabs(sum - lowPassSum) < 1e-9);
}

void tst_FWT::daub2RoundTripIsExactInside()
{
    const int n = 64;
    const int levels = 3;
    const std::vector<double> x = testSignal(n);
    FWT fwt;
    QVERIFY(fwt.initTransform(kFilters + "daub2.flt", x.data(), n));
    fwt.forward(levels);
    QCOMPARE(fwt.currentLength(), 8);
    QCOMPARE(fwt.level(), levels);
    fwt.levelLengths(levels, n);
    fwt.inverse(levels);
    QCOMPARE(fwt.currentLength(), 64);
    QCOMPARE(fwt.level(), 0);

    const double *y = fwt.data();
    // Seven samples at each end are left out, 0 to 6 and 57 to 63. The loop further down looks at
    // exactly these.
    for (int i = 7; i <= 56; ++i)
        QVERIFY2(std::fabs(y[i] - x[i]) < 1e-9, qPrintable(QString::number(i)));
    // The boundary rule (mirror at the start, second-to-last sample at the end)
    // does not invert exactly: both edges come back changed.
    double leftError = 0.0;
    double rightError = 0.0;
    for (int i = 0; i < 7; ++i) {
        leftError = std::max(leftError, std::fabs(y[i] - x[i]));
        rightError = std::max(rightError, std::fabs(y[n - 1 - i] - x[n - 1 - i]));
    }
    // These two checks require the edges to be wrong. A boundary rule that inverts exactly would
    // fail here, and the test would have to change with it.
    QVERIFY(leftError > 1e-6);
    QVERIFY(rightError > 1e-6);
}

void tst_FWT::levelLengthsOfOddSizes_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QList<int>>("details");
    QTest::addColumn<int>("detailTotal");
    QTest::addColumn<int>("approximation");
    QTest::addColumn<int>("reconstructed");

    // 100 halves to 50, 25 and 12, listed coarsest first, and 12 + 25 + 50 = 87. Doubling the 12
    // approximation values three times gives 96, so the last four samples are not rebuilt.
    QTest::newRow("100 over 3") << 100 << 3 << QList<int>{12, 25, 50} << 87 << 12 << 96;
    QTest::newRow("64 over 3") << 64 << 3 << QList<int>{8, 16, 32} << 56 << 8 << 64;
    QTest::newRow("no levels") << 100 << 0 << QList<int>{} << 0 << 100 << 100;
    // 7 halves to 3 and then 1, so the details total 4 and two doublings of 1 give back 4 samples.
    QTest::newRow("7 over 2") << 7 << 2 << QList<int>{1, 3} << 4 << 1 << 4;
}

void tst_FWT::levelLengthsOfOddSizes()
{
    QFETCH(int, n);
    QFETCH(int, levels);
    QFETCH(QList<int>, details);
    QFETCH(int, detailTotal);
    QFETCH(int, approximation);
    QFETCH(int, reconstructed);

    // Neither size can be -1, so a value the call fails to set is noticed.
    int total = -1;
    int approx = -1;
    FWT::detailAndApproximationSizes(levels, n, &total, &approx);
    QCOMPARE(total, detailTotal);
    QCOMPARE(approx, approximation);

    const std::vector<double> x = testSignal(n);
    FWT fwt;
    QVERIFY(fwt.initTransform(kFilters + "daub2.flt", x.data(), n));
    fwt.forward(levels);
    QCOMPARE(fwt.currentLength(), approximation);
    const std::vector<int> lengths = fwt.levelLengths(levels, n);
    QCOMPARE(QList<int>(lengths.begin(), lengths.end()), details);
    fwt.inverse(levels);
    QCOMPARE(fwt.currentLength(), reconstructed);
    for (int i = 0; i < reconstructed; ++i)
        QVERIFY(std::isfinite(fwt.data()[i]));
}

void tst_FWT::inter1SplitsOffConstantFromDetail()
{
    // The QRS filter bank's high-pass is a second difference: a straight line
    // leaves no detail inside the signal, and the forward/inverse pair gives the
    // line back.
    const int n = 32;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = 3.0 + 0.5 * i;
    FWT fwt;
    QVERIFY(fwt.initTransform(kFilters + "inter1.flt", x.data(), n));
    fwt.forward(1);
    const double *detail = fwt.data() + n / 2;
    // j = 2 is the first position whose taps stay inside the signal. The high-pass has 5 taps and
    // offset 3, so it reads samples 1 to 5 there, while j = 1 would read from -1.
    for (int j = 2; j < n / 2 - 1; ++j)
        QVERIFY2(std::fabs(detail[j]) < 1e-12, qPrintable(QString::number(j)));
    fwt.levelLengths(1, n);
    fwt.inverse(1);
    for (int i = 2; i < n - 2; ++i)
        QVERIFY2(std::fabs(fwt.data()[i] - x[i]) < 1e-9, qPrintable(QString::number(i)));
}

void tst_FWT::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    // Four blocks, each with a tap count, an offset and then that many taps. Some rows below put a
    // block on one line, so line breaks are not what makes them invalid.
    const QByteArray good = "1 0\r\n1\r\n\r\n2 0\r\n0.5 -0.5\r\n\r\n1 0\r\n1\r\n\r\n2 0\r\n0.5 -0.5\r\n";
    QTest::newRow("one tap short") << QByteArray("1 0\r\n1\r\n\r\n3 0\r\n0.5 -0.5\r\n\r\n1 0\r\n1\r\n\r\n2 0\r\n0.5 -0.5\r\n");
    QTest::newRow("one tap too many") << good + "0.25\r\n";
    QTest::newRow("three blocks") << QByteArray("1 0\r\n1\r\n\r\n2 0\r\n0.5 -0.5\r\n\r\n1 0\r\n1\r\n");
    QTest::newRow("text as tap") << QByteArray("1 0\r\nx\r\n\r\n2 0\r\n0.5 -0.5\r\n\r\n1 0\r\n1\r\n\r\n2 0\r\n0.5 -0.5\r\n");
    QTest::newRow("zero taps") << QByteArray("0 0\r\n\r\n2 0\r\n0.5 -0.5\r\n\r\n1 0\r\n1\r\n\r\n2 0\r\n0.5 -0.5\r\n");
    // Offsets outside the taps: found by fuzzing, they overflowed the
    // transform's position arithmetic.
    QTest::newRow("offset past the taps") << QByteArray("2 2147483647 1 1\n1 0 1\n1 0 1\n1 0 1\n");
    // The smallest int: its negation, needed where a loop starts at -offset, does not fit in an
    // int.
    QTest::newRow("negative offset") << QByteArray("1 -2147483648 1\n1 0 1\n1 0 1\n1 0 1\n");
    // With 2 taps the valid offsets are 0 and 1, so 2 is the first one to refuse.
    QTest::newRow("offset one past the last tap") << QByteArray("1 0 1\n2 2 0.5 -0.5\n1 0 1\n1 0 1\n");
    QTest::newRow("empty") << QByteArray();
    // A marker, not file content: the test sees it and creates no file. The row before it does
    // create one, of zero length.
    QTest::newRow("missing file") << QByteArray("<missing>");
}

void tst_FWT::refusedFiles()
{
    QFETCH(QByteArray, content);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("bank.flt");
    if (content != "<missing>") {
        // The file is local to this block, so it is closed and its content written out before
        // loadFilters() opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    FWT fwt;
    // A valid bank is loaded first so that the checks after the refusal can tell whether the old
    // filters are still in place.
    QVERIFY(fwt.loadFilters(kFilters + "daub2.flt"));
    QVERIFY(!fwt.loadFilters(path));
    // The refused file changes nothing: the transform still works with the
    // filters loaded before.
    QCOMPARE(fwt.filter(0).length, 4);
    const std::vector<double> x = testSignal(16);
    QVERIFY(!fwt.initTransform(path, x.data(), 16));
    QVERIFY(fwt.initTransform(kFilters + "daub2.flt", x.data(), 16));
    fwt.forward(1);
    fwt.levelLengths(1, 16);
    fwt.inverse(1);
    QVERIFY(std::fabs(fwt.data()[8] - x[8]) < 1e-9);
}

QTEST_GUILESS_MAIN(tst_FWT)
#include "tst_FWT.moc"

void tst_FWT::matchesTwoBufferTransform_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("levels");
    for (const char *name : {"inter1.flt", "bior13.flt", "daub2.flt"}) {
        // Short levels take a copy; long ones work in place, at their start
        // and end as well as in the middle.
        for (int n : {7, 40, 101, 1000, 4099, 65536 + 37}) {
            for (int levels : {1, 3, 8}) {
                // Skips combinations that would halve the signal down to nothing. 7 samples allow
                // 1 level but not 3, since 7 >> 3 is 0.
                if ((n >> levels) >= 1)
                    QTest::addRow("%s, %d samples, %d levels", name, n, levels) << QString::fromLatin1(name) << n << levels;
            }
        }
    }
}

void tst_FWT::matchesTwoBufferTransform()
{
    QFETCH(QString, name);
    QFETCH(int, n);
    QFETCH(int, levels);

    const std::vector<double> x = testSignal(n);
    FWT fwt;
    QVERIFY(fwt.initTransform(kFilters + name, x.data(), n));
    // Has to follow initTransform(), which loads the filters the reference reads. The samples are
    // copied, so the two transforms share no buffer.
    TwoBufferTransform reference{fwt, x};
    fwt.forward(levels);
    reference.forward(levels);

    int detailTotal = 0;
    int approximation = 0;
    FWT::detailAndApproximationSizes(levels, n, &detailTotal, &approximation);
    QByteArray where;
    QVERIFY2(sameValues(fwt.data(), reference.x.data(), 0, approximation, &where), where);
    // Details are compared apart from the approximation because of the unused samples between
    // them. For 101 samples over 3 levels the blocks are [0, 12) and [14, 101), and what lies at
    // 12 and 13 is not part of the result.
    QVERIFY2(sameValues(fwt.data(), reference.x.data(), n - detailTotal, n, &where), where);

    const std::vector<int> lengths = fwt.levelLengths(levels, n);
    fwt.inverse(levels);
    reference.inverse(lengths);
    QCOMPARE(fwt.currentLength(), reference.current);
    QVERIFY2(sameValues(fwt.data(), reference.x.data(), 0, reference.current, &where), where);
}
