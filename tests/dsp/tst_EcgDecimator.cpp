/*
 * Checks EcgDecimator's rate reduction through its static functions: the choice of factor, the
 * response to sine waves, output lengths, and behaviour at the ends of a signal. Qt Test runs each
 * private slot as a test and first calls the slot of the same name ending in _data, whose rows the
 * test reads back with QFETCH. The column names and types in the two must therefore match.
 */
#include "EcgDecimator.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <limits>
#include <numeric>

namespace {



// The amplitude of 1000 sets the scale for absolute error limits: a difference of 6 is 0.6 percent
// of the peak.
std::vector<float> sine(double hz, double rate, qsizetype n, double phase = 0.3)
{
    std::vector<float> x(n);
    for (qsizetype i = 0; i < n; ++i)
        x[i] = float(1000.0 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate + phase));
    return x;
}

} // namespace

class tst_EcgDecimator : public QObject
{
    Q_OBJECT
private slots:
    void factorFor_data();
    void factorFor();
    void frequencyResponse_data();
    void frequencyResponse();
    void endsAndLengths_data();
    void endsAndLengths();
};

// The expected factor is the rate divided by 250, rounded down and at least 1: 499 stays at 1, and
// 1100 / 250 = 4.4 gives 4. Zero, NaN and infinity also give 1.
void tst_EcgDecimator::factorFor_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("factor");
    QTest::newRow("250 Hz") << 250.0 << 1;
    QTest::newRow("360 Hz") << 360.0 << 1;
    QTest::newRow("499 Hz") << 499.0 << 1;
    QTest::newRow("500 Hz") << 500.0 << 2;
    QTest::newRow("1000 Hz") << 1000.0 << 4;
    QTest::newRow("1100 Hz") << 1100.0 << 4;
    QTest::newRow("2000 Hz") << 2000.0 << 8;
    QTest::newRow("0 Hz") << 0.0 << 1;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1;
}

void tst_EcgDecimator::factorFor()
{
    QFETCH(double, rate);
    QFETCH(int, factor);
    QCOMPARE(EcgDecimator::factorFor(rate, 250.0), factor);
}

// What a QRS complex is made of passes unchanged and in place (a delay
// would move every R peak); what would fold back onto it is gone.
void tst_EcgDecimator::frequencyResponse_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("lowest"); // gain bounds
    QTest::addColumn<double>("highest");
    for (int factor : {2, 4}) {
        const double rate = 250.0 * factor;
        QTest::addRow("x%d, 5 Hz", factor) << factor << 5.0 << 0.999 << 1.001;
        QTest::addRow("x%d, 40 Hz", factor) << factor << 40.0 << 0.995 << 1.005;
        QTest::addRow("x%d, 80 Hz", factor) << factor << 80.0 << 0.95 << 1.02;
        // Folds onto 0 to 110 Hz at 250 Hz.
        QTest::addRow("x%d, 140 Hz", factor) << factor << 140.0 << 0.0 << 0.01;
        QTest::addRow("x%d, 240 Hz", factor) << factor << 240.0 << 0.0 << 0.005;
        // A tone must lie below half the input rate. Factor 4 gives 1000 / 2 = 500, so 400 Hz
        // fits; factor 2 gives only 250.
        if (rate / 2 > 400.0)
            QTest::addRow("x%d, 400 Hz", factor) << factor << 400.0 << 0.0 << 0.005;
    }
}

void tst_EcgDecimator::frequencyResponse()
{
    QFETCH(int, factor);
    QFETCH(double, hz);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    const double rate = 250.0 * factor;
    // Four seconds of input gives 1000 outputs for either factor, for example (4000 - 1) / 4 + 1.
    const qsizetype n = qsizetype(rate * 4);
    const std::vector<float> x = sine(hz, rate, n);
    const std::vector<float> y = EcgDecimator::decimate(x.data(), n, factor);
    QCOMPARE(qsizetype(y.size()), (n - 1) / factor + 1);

    // Away from the ends: the gain, and for what passes, the phase.
    const qsizetype margin = 64;
    double energy = 0.0;
    double inputEnergy = 0.0;
    double worstShift = 0.0;
    for (qsizetype j = margin; j < qsizetype(y.size()) - margin; ++j) {
        energy += double(y[j]) * y[j];
        inputEnergy += double(x[j * factor]) * x[j * factor];
        // Output j is compared with input j * factor, so a delay shows up here even though it
        // would leave the gain unchanged.
        worstShift = std::max(worstShift, std::fabs(double(y[j]) - x[j * factor]));
    }
    const double gain = std::sqrt(energy / inputEnergy);
    QVERIFY2(gain >= lowest && gain <= highest, QByteArray::number(gain).constData());
    if (hz <= 40.0)
        QVERIFY2(worstShift < 6.0, QByteArray::number(worstShift).constData());
}

void tst_EcgDecimator::endsAndLengths_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("factor");
    QTest::newRow("one sample") << 1 << 4;
    QTest::newRow("shorter than the filter") << 10 << 4;
    QTest::newRow("not a multiple") << 1003 << 4;
    QTest::newRow("factor 1 copies") << 17 << 1;
}

// A level signal stays level to its last sample: the mirrored ends add no
// step, and short signals are read inside their bounds.
void tst_EcgDecimator::endsAndLengths()
{
    QFETCH(int, n);
    QFETCH(int, factor);
    const std::vector<float> x(n, 250.0f);
    const std::vector<float> y = EcgDecimator::decimate(x.data(), n, factor);
    // Outputs stand for inputs 0, factor, 2 * factor and so on: 1003 samples at factor 4 give 1002
    // / 4 + 1 = 251, the last at index 1000.
    QCOMPARE(int(y.size()), (n - 1) / std::max(factor, 1) + 1);
    for (float v : y)
        QVERIFY2(std::fabs(v - 250.0f) < 0.01f, QByteArray::number(v).constData());

    const std::vector<float> h = EcgDecimator::taps(factor);
    QCOMPARE(int(h.size()), 16 * std::max(factor, 1) + 1);
    // Taps that sum to 1 keep a constant level unchanged. The 0.0 start value makes the sum run in
    // double.
    QVERIFY(std::fabs(std::accumulate(h.begin(), h.end(), 0.0) - 1.0) < 1e-5);
    QVERIFY(EcgDecimator::decimate(nullptr, 5, factor).empty());
}

QTEST_APPLESS_MAIN(tst_EcgDecimator)
#include "tst_EcgDecimator.moc"
