/*
 * Checks a wavelet transform against a slow direct sum and against itself along different routes.
 * An object is set up with initTransform for a length, wavelet kind and sampling rate; transform
 * then returns one output per sample, while prepare with transformRange works out a run of outputs
 * alone. directTransform gives independent values within a tolerance, since the class may cut the
 * wavelet where it has died out. Comparisons between the class's own routes, or between a reused
 * and a new object, are exact.
 */
#include "CWT.h"
#include "CpuFeatures.h"

#include <QTest>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Direct evaluation of the transform at one index over the whole wavelet (as
// far as n - 1 samples either side), with the signal extended by mirroring or
// by its end values.
double directTransform(const std::vector<double> &x, int a, int kind, double scale, bool mirror)
{
    // p stays within n - 1 samples of a, so a single reflection at either end is enough to bring q
    // back into range.
    const int n = int(x.size());
    double re = 0.0;
    double im = 0.0;
    for (int p = a - (n - 1); p <= a + n - 1; ++p) {
        int q = p;
        if (mirror) {
            // Mirrors about the end sample without repeating it: index -1 reads sample 1, and
            // index n reads sample n - 2.
            if (q < 0)
                q = -q;
            if (q > n - 1)
                q = 2 * (n - 1) - q;
        } else {
            q = std::clamp(q, 0, n - 1);
        }
        // t is the distance from the centre in units of the scale.
        const double t = (p - a) / scale;
        const double e = std::exp(-t * t / 2);
        // Covers the three kinds used by matchesDirectEvaluation. Any other kind would sum to 0,
        // so a new row with one needs its formula added here.
        switch (kind) {
        case 0: re += x[q] * e * (1 - t * t); break;
        case 3:
            // The constant is 6.28 and not 2 pi, both here and in the normalisation below. The
            // exact value would shift the phase by about 0.003 for each unit of t, against a
            // tolerance of 1e-5 in the comparison.
            re += x[q] * e * std::cos(6.28 * t);
            im += x[q] * e * std::sin(6.28 * t);
            break;
        case 6: re += x[q] * -t * e; break;
        }
    }
    // The complex wavelet gives the modulus, which has no sign; the real ones keep theirs.
    const double value = kind == 3 ? std::sqrt(re * re + im * im) / std::sqrt(6.28) : re;
    return value / std::sqrt(scale);
}

std::vector<double> noise(int n)
{
    // The fixed seed repeats the same signal in each run. The standard does not fix the algorithm
    // of normal_distribution, so another library may produce other values.
    std::mt19937 rng(7);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> x(n);
    for (double &v : x)
        v = d(rng);
    return x;
}

} // namespace

class tst_CWT : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void scale_data();
    void scale();
    void oddWaveletOfConstantIsZero();
    void matchesDirectEvaluation_data();
    void matchesDirectEvaluation();
    void keepsOnlyTheSupport();
    void reinitialisedForAnotherSize();
    void reusedWaveletEqualsFreshOne();
    void transformEqualsConvolveAt_data();
    void transformEqualsConvolveAt();
};

void tst_CWT::cleanup()
{
    // Undoes the setting made by the rows with baseline instructions, so that it does not carry
    // over into other tests.
    CpuFeatures::allowOptional(true);
}

void tst_CWT::scale_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("parameter");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("scale");

    // The scale is a factor of the wavelet times rate / frequency: 0.16 * 1000 / 13 = 12.3
    // samples. For the Morlet with centre, the parameter multiplies the factor: 0.1589 * 5 * 360 /
    // 9 = 31.8.
    QTest::newRow("QRS at 1000 Hz") << 6 << 0.0 << 1000.0 << 13.0 << 0.16 * 1000 / 13;
    QTest::newRow("Mexican hat") << 0 << 0.0 << 250.0 << 10.0 << 0.22222 * 25;
    QTest::newRow("Morlet") << 3 << 0.0 << 360.0 << 9.0 << 40.0;
    QTest::newRow("Morlet with centre") << 4 << 5.0 << 360.0 << 9.0 << 0.1589 * 5 * 40;
    QTest::newRow("Gaussian") << 5 << 0.0 << 250.0 << 3.0 << 0.2 * 250 / 3;
    QTest::newRow("7th derivative") << 12 << 0.0 << 250.0 << 3.0 << 0.42 * 250 / 3;
}

void tst_CWT::scale()
{
    QFETCH(int, kind);
    QFETCH(double, parameter);
    QFETCH(double, rate);
    QFETCH(double, frequency);
    QFETCH(double, scale);

    const std::vector<double> x = noise(400);
    CWT cwt;
    cwt.initTransform(400, kind, parameter, rate);
    // The frequency arrives with this call, so the scale can be read just after it.
    QVERIFY(cwt.transform(x.data(), frequency, true));
    QVERIFY(std::fabs(cwt.scale() - scale) < 1e-9);
}

void tst_CWT::oddWaveletOfConstantIsZero()
{
    const std::vector<double> x(300, 42.0);
    CWT cwt;
    cwt.initTransform(300, 6, 0.0, 250.0);
    // Kind 6 is odd, -t * exp(-t * t / 2), so samples at equal distances on both sides cancel.
    // This fails near the ends if the extension does not supply as many samples on one side as on
    // the other.
    const double *y = cwt.transform(x.data(), 13.0, true);
    for (int i = 0; i < 300; ++i)
        QVERIFY2(std::fabs(y[i]) < 1e-9, qPrintable(QString::number(i)));
    // Held ends: a constant stays a constant, so the result is 0 as well.
    y = cwt.transform(x.data(), 3.0, false);
    for (int i = 0; i < 300; ++i)
        QVERIFY2(std::fabs(y[i]) < 1e-9, qPrintable(QString::number(i)));
}

void tst_CWT::matchesDirectEvaluation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("mirror");

    QTest::newRow("derivative, mirrored") << 6 << 500 << 13.0 << true;
    QTest::newRow("derivative, held ends") << 6 << 500 << 13.0 << false;
    QTest::newRow("Mexican hat, mirrored") << 0 << 300 << 20.0 << true;
    QTest::newRow("complex Morlet, held ends") << 3 << 300 << 40.0 << false;
    // The scale is 0.16 * 250 / 3 = 13.3, so the farthest sample, 39 away, lies at t = 2.9, where
    // the wavelet is still 0.04 against a peak of 0.61. Nothing may be dropped here.
    QTest::newRow("wider than the signal") << 6 << 40 << 3.0 << true;
}

void tst_CWT::matchesDirectEvaluation()
{
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(double, frequency);
    QFETCH(bool, mirror);

    const std::vector<double> x = noise(n);
    CWT cwt;
    cwt.initTransform(n, kind, 0.0, 250.0);
    const double *y = cwt.transform(x.data(), frequency, mirror);
    // Both ends and their neighbours use the extension most; the two inner points cover the middle
    // of the signal.
    for (int a : {0, 1, n / 3, n / 2, n - 2, n - 1}) {
        const double expected = directTransform(x, a, kind, cwt.scale(), mirror);
        QVERIFY2(std::fabs(y[a] - expected) < 1e-5,
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(a).arg(y[a]).arg(expected)));
    }
}

void tst_CWT::keepsOnlyTheSupport()
{
    // A long record sampled fast: the wavelet dies out after a few hundred
    // samples, and that is all that is kept.
    const int n = 1000 * 60 * 10;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(2 * M_PI * 10.0 * i / 1000.0);
    CWT cwt;
    cwt.initTransform(n, 6, 0.0, 1000.0);
    const double *y = cwt.transform(x.data(), 13.0, true);
    QVERIFY(cwt.supportTruncated());
    // At a scale of 12.3 samples, 200 samples are about 16 scales, far beyond where the wavelet
    // matters, and tiny beside the 600000 samples of the record.
    QVERIFY2(cwt.supportLength() < 200, qPrintable(QString::number(cwt.supportLength())));
    // Guards against a cut that removes the wavelet itself. The sine crosses zero upwards at n /
    // 2, where the odd wavelet answers most strongly, with a size of about 5.
    QVERIFY(std::fabs(y[n / 2]) > 1.0);

    // A wavelet wider than the signal is kept whole.
    cwt.initTransform(50, 6, 0.0, 1000.0);
    cwt.transform(x.data(), 3.0, true);
    QVERIFY(!cwt.supportTruncated());
    // The support counts one side with the centre, distances 0 to 49. At a scale of 53.3 samples
    // the wavelet is still large at 49.
    QCOMPARE(cwt.supportLength(), 50);
}

void tst_CWT::reinitialisedForAnotherSize()
{
    const std::vector<double> x = noise(200);
    CWT reference;
    reference.initTransform(120, 6, 0.0, 250.0);
    // The two calls supply the begin and end of one range, which relies on transform returning the
    // same buffer both times.
    const std::vector<double> expected(reference.transform(x.data() + 40, 9.0, true),
                                       reference.transform(x.data() + 40, 9.0, true) + 120);

    CWT cwt;
    cwt.initTransform(200, 0, 0.0, 250.0);
    cwt.transform(x.data(), 20.0, true);
    cwt.release();
    // A second release in a row must do no harm, and initTransform must work after it.
    cwt.release();
    cwt.initTransform(120, 6, 0.0, 0.0); // rate 0 keeps 250 Hz
    QCOMPARE(cwt.samplingRate(), 250.0);
    const double *y = cwt.transform(x.data() + 40, 9.0, true);
    for (int i = 0; i < 120; ++i)
        QCOMPARE(y[i], expected[i]);
}

void tst_CWT::reusedWaveletEqualsFreshOne()
{
    // One object through windows of changing length, wavelet and frequency
    // (as the per-beat searches use it) gives what a new object gives each
    // time, support included.
    const std::vector<double> x = noise(700);
    struct Window
    {
        int n;
        int kind;
        double frequency;
    };
    // The order matters. Lengths shrink and grow again with the wavelet unchanged, so a kept table
    // may be too long or too short. Then the frequency or the kind changes and later returns to
    // the first wavelet. Lengths of 1 to 3 leave hardly more than the centre.
    const Window windows[] = {{40, 6, 3.0},  {95, 6, 3.0},  {60, 6, 3.0}, {300, 6, 3.0},
                              {120, 6, 3.0}, {50, 6, 9.0},  {20, 6, 9.0}, {70, 5, 3.0},
                              {95, 6, 3.0},  {600, 6, 3.0}, {3, 6, 3.0},  {1, 6, 3.0},
                              {2, 6, 3.0},   {80, 3, 20.0}, {30, 3, 20.0}, {95, 6, 3.0}};
    CWT reused;
    int offset = 0;
    for (const Window &w : windows) {
        // Moves the window along and wraps it so that it ends inside x. For the window of 600
        // samples, the offset goes from 333 to 370 % 100 = 70.
        offset = (offset + 37) % (int(x.size()) - w.n);
        CWT fresh;
        fresh.initTransform(w.n, w.kind, 0.0, 250.0);
        const double *expected = fresh.transform(x.data() + offset, w.frequency, true);
        reused.initTransform(w.n, w.kind, 0.0, 250.0);
        const double *y = reused.transform(x.data() + offset, w.frequency, true);
        const QByteArray where = QByteArray::number(w.n) + " samples, kind " + QByteArray::number(w.kind);
        QVERIFY2(reused.supportLength() == fresh.supportLength(), where);
        // The flag is compared as well, because a table kept from a longer window could give the
        // right outputs and still report the wrong support.
        QVERIFY2(reused.supportTruncated() == fresh.supportTruncated(), where);
        for (int a = 0; a < w.n; ++a)
            QVERIFY2(y[a] == expected[a], where + " at " + QByteArray::number(a));
    }
}

void tst_CWT::transformEqualsConvolveAt_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("optionalInstructions");
    struct Case
    {
        const char *name;
        int kind;
        int n;
        double frequency;
        bool mirror;
    };
    // 2001, 1502 and 2003 samples leave remainders of 1, 2 and 3 after groups of four.
    const Case cases[] = {
        // Long enough that most outputs see the whole wavelet, with counts
        // that leave a remainder after groups of four.
        {"derivative, 2001 samples", 6, 2001, 13.0, true},
        {"derivative, 2003 samples, held ends", 6, 2003, 13.0, false},
        {"Mexican hat, 1502 samples", 0, 1502, 20.0, true},
        {"Gaussian, 1000 samples", 5, 1000, 3.0, true},
        {"complex Morlet, 600 samples", 3, 600, 20.0, true},
        {"shorter than the wavelet", 6, 40, 3.0, true},
        // Windows of the T and P searches: the wavelet reaches past both ends
        // of nearly every output, in groups of 32 down to four with a few
        // left over.
        {"T window, 95 samples", 6, 95, 3.0, true},
        {"T window, 101 samples, held ends", 6, 101, 3.0, false},
        {"Gaussian T window, 70 samples", 5, 70, 3.0, true},
        {"P window, 50 samples", 6, 50, 9.0, true},
        {"P window, 37 samples, held ends", 6, 37, 9.0, false},
    };
    for (const Case &c : cases) {
        // Each case runs twice, so both the optional and the baseline instructions have to agree
        // with convolveAt.
        QTest::newRow(c.name) << c.kind << c.n << c.frequency << c.mirror << true;
        QTest::addRow("%s, baseline instructions", c.name)
            << c.kind << c.n << c.frequency << c.mirror << false;
    }
}

// Outputs summed several at a time must equal, bit for bit, the one-at-a-time
// convolution, and any run of outputs worked out alone (without the whole
// output buffer) must equal the same run of the whole transform.
void tst_CWT::transformEqualsConvolveAt()
{
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(double, frequency);
    QFETCH(bool, mirror);
    QFETCH(bool, optionalInstructions);
    CpuFeatures::allowOptional(optionalInstructions);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = std::sin(0.05 * i) + 0.3 * std::sin(0.9 * i + 0.2) + 0.001 * i;
    CWT cwt;
    cwt.initTransform(n, kind, 0.0, 250.0);
    const double *y = cwt.transform(x.data(), frequency, mirror);
    QVERIFY(y);
    for (int a = 0; a < n; ++a) {
        const double single = cwt.convolveAt(a, cwt.scale());
        // Floating-point sums depend on the order of the additions, so exact equality holds just
        // as long as the grouped sums add their terms in the same order as convolveAt.
        QVERIFY2(y[a] == single, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                .arg(a).arg(y[a], 0, 'g', 17).arg(single, 0, 'g', 17)));
    }

    CWT pieces;
    pieces.initTransform(n, kind, 0.0, 250.0);
    // transformRange takes the signal, wavelet and extension from this call, so it has to come
    // first.
    pieces.prepare(x.data(), frequency, mirror);
    const int third = n / 3;
    // Starts and counts that do not fit groups of four: 9 and 13 leave one over, and single
    // outputs sit at both ends and in the middle. The runs stay inside the signal for n of 13 or
    // more; the shortest case has 37.
    const QList<QPair<int, int>> runs = {{0, n},     {0, 1},     {n - 1, 1},        {third, 9},
                                         {3, third}, {n / 2, 1}, {third, n - third}, {n - 13, 13}};
    for (const auto &[from, count] : runs) {
        // Filled with -1 so that an output that was not written shows up as a difference.
        std::vector<double> out(count, -1.0);
        pieces.transformRange(from, count, out.data());
        for (int k = 0; k < count; ++k)
            QVERIFY2(out[k] == y[from + k], qPrintable(QStringLiteral("%1 + %2").arg(from).arg(k)));
    }

    // Floats are read as the doubles they convert to.
    const std::vector<float> floats(x.begin(), x.end());
    // Narrowing to float changes the values, so the results for x itself cannot be the reference.
    // Going back to double is exact and gives the values the float input stands for.
    const std::vector<double> widened(floats.begin(), floats.end());
    // Copied out, because the same object runs again on the floats before the comparison.
    const std::vector<double> expected(cwt.transform(widened.data(), frequency, mirror),
                                       cwt.transform(widened.data(), frequency, mirror) + n);
    const double *fromFloats = cwt.transform(floats.data(), frequency, mirror);
    for (int a = 0; a < n; ++a)
        QVERIFY2(fromFloats[a] == expected[a], qPrintable(QString::number(a)));
}

QTEST_APPLESS_MAIN(tst_CWT)
#include "tst_CWT.moc"
