/*
 * Tests the filter along two separate paths. The gain of Process() at one frequency is measured
 * and compared with the magnitude formulas in signalfit, while the tap generator is called
 * directly through a subclass and its taps are turned into a frequency response here. Further
 * tests pin down that cut-offs outside the usable range leave the samples untouched, and that
 * Reset() affects the delay line but not the state Process() carries from block to block.
 */
#include <QtTest>

#include "FIRfilter.h"
#include "SignalFit.h"

#include <complex>

namespace {

// Exposes the tap generator, which only subclasses may call.
class TapDesign : public FIRfilter
{
public:
    // The base class has no use for these settings here: each test calls calcCoefs() with its own
    // values before it looks at the taps.
    TapDesign() : FIRfilter(LowPass, Rectangular, 2, 250.0f, 40.0f) {}
    using FIRfilter::calcCoefs;
};

// Evaluates the Fourier sum of the taps at the single frequency f. Taking the magnitude drops the
// phase, so the delay of a symmetric filter does not matter.
double tapResponse(const QList<float> &taps, double f, double fs)
{
    std::complex<double> sum = 0.0;
    for (qsizetype k = 0; k < taps.size(); ++k)
        sum += double(taps[k]) * std::polar(1.0, -2.0 * M_PI * f / fs * double(k));
    return std::abs(sum);
}

} // namespace

class tst_FIRfilter : public QObject
{
    Q_OBJECT
private slots:
    void cascadeResponse_data();
    void cascadeResponse();
    void outOfRangePassesThrough_data();
    void outOfRangePassesThrough();
    void taps_data();
    void taps();
    void resetClearsDelayLineOnly();
};

void tst_FIRfilter::cascadeResponse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<float>("fc");
    QTest::addColumn<double>("f");
    QTest::newRow("low-pass at cut-off") << int(AbstractFilter::LowPass) << 4 << 40.0f << 40.0;
    QTest::newRow("low-pass order 3 designs 4") << int(AbstractFilter::LowPass) << 3 << 40.0f << 60.0;
    QTest::newRow("high-pass at cut-off") << int(AbstractFilter::HighPass) << 2 << 0.5f << 0.5;
    QTest::newRow("high-pass stop band") << int(AbstractFilter::HighPass) << 4 << 5.0f << 2.0;
    QTest::newRow("order 0 designs 2") << int(AbstractFilter::LowPass) << 0 << 40.0f << 40.0;
}

void tst_FIRfilter::cascadeResponse()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(float, fc);
    QFETCH(double, f);
    const double fs = 250.0;
    FIRfilter filter(AbstractFilter::FilterTypeEnum(type), FIRfilter::Rectangular, order, float(fs), fc);
    // Odd orders are rounded up to even ones and the smallest design is 2: order 3 gives 4, order
    // 0 gives 2 and order 4 stays 4. The expected magnitude must use this n, not the requested
    // order.
    const int n = std::max(2, order + order % 2);
    QCOMPARE(filter.order(), n);
    const bool highPass = type == AbstractFilter::HighPass;
    const double expected = highPass ? signalfit::highPassMagnitude(f, fc, fs, n)
                                     : signalfit::lowPassMagnitude(f, fc, fs, n);
    const double measured = signalfit::measuredGain(filter, f, fs);
    // The limit has a fixed and a relative part. Near a gain of 1 it is 2e-4, and deep in a stop
    // band it stays close to 1e-4 instead of shrinking to nothing.
    QVERIFY2(std::fabs(measured - expected) < 1e-4 + 1e-4 * expected,
             qPrintable(QStringLiteral("measured %1, expected %2").arg(measured).arg(expected)));
}

void tst_FIRfilter::outOfRangePassesThrough_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("fc");
    QTest::newRow("low-pass at 0") << int(AbstractFilter::LowPass) << 0.0f;
    // With the 250 Hz rate used by the test, fs/2 is 125 Hz. The limit itself already counts as
    // out of range, as does 0 at the lower end.
    QTest::newRow("high-pass at fs/2") << int(AbstractFilter::HighPass) << 125.0f;
    QTest::newRow("high-pass above fs/2") << int(AbstractFilter::HighPass) << 300.0f;
    QTest::newRow("negative") << int(AbstractFilter::LowPass) << -1.0f;
}

void tst_FIRfilter::outOfRangePassesThrough()
{
    QFETCH(int, type);
    QFETCH(float, fc);
    FIRfilter filter(AbstractFilter::FilterTypeEnum(type), FIRfilter::Rectangular, 4, 250.0f, fc);
    const QList<float> in = signalfit::noise(500);
    // Compared bit for bit, so passing through means no arithmetic that could round a sample.
    QVERIFY(signalfit::bitIdentical(filter.Process(in), in));
}

void tst_FIRfilter::taps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("gain");
    // Truncated ideal responses ripple near the edges: judge them well inside
    // their bands, with long filters.
    const int lp = AbstractFilter::LowPass, hp = AbstractFilter::HighPass;
    const int bp = AbstractFilter::BandPass, bs = AbstractFilter::BandStop;
    // One even and one odd order, giving 401 and 402 taps. The odd count has a middle tap of its
    // own and the even count does not. A symmetric set with an even count has zero gain at fs/2,
    // so the high-pass is judged at 80 Hz, well away from 125 Hz.
    for (int order : {400, 401}) {
        const QByteArray o = QByteArray::number(order);
        QTest::newRow("low-pass pass " + o) << lp << order << 10.0 << 1.0;
        QTest::newRow("low-pass stop " + o) << lp << order << 80.0 << 0.0;
        QTest::newRow("high-pass stop " + o) << hp << order << 10.0 << 0.0;
        QTest::newRow("high-pass pass " + o) << hp << order << 80.0 << 1.0;
        QTest::newRow("band-pass below " + o) << bp << order << 10.0 << 0.0;
        QTest::newRow("band-pass inside " + o) << bp << order << 50.0 << 1.0;
        QTest::newRow("band-stop below " + o) << bs << order << 10.0 << 1.0;
        QTest::newRow("band-stop inside " + o) << bs << order << 50.0 << 0.0;
        QTest::newRow("band-stop above " + o) << bs << order << 90.0 << 1.0;
    }
}

void tst_FIRfilter::taps()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(double, f);
    QFETCH(double, gain);
    // Low-pass at f1 = 30, high-pass at f2 = 60, bands between the two.
    TapDesign design;
    design.calcCoefs(AbstractFilter::FilterTypeEnum(type), order, 30.0f, 60.0f, 250.0f);
    const QList<float> taps = design.taps();
    QCOMPARE(taps.size(), order + 1);
    // Symmetry is what gives the filter the same delay at all frequencies. With 401 taps, index
    // 200 is compared with itself; with 402, indexes 200 and 201 form the middle pair.
    for (qsizetype k = 0; k < taps.size(); ++k)
        QCOMPARE(taps[k], taps[taps.size() - 1 - k]);
    const double measured = tapResponse(taps, f, 250.0);
    QVERIFY2(std::fabs(measured - gain) < 0.02, qPrintable(QString::number(measured)));
}

void tst_FIRfilter::resetClearsDelayLineOnly()
{
    TapDesign design;
    design.calcCoefs(AbstractFilter::LowPass, 10, 30.0f, 30.0f, 250.0f);
    // Designing the taps does not allocate the delay line. Reset() does, with one zero per tap:
    // order 10 gives 11.
    QVERIFY(design.delayLine().isEmpty());
    design.Reset();
    QCOMPARE(design.delayLine(), QList<float>(11, 0.0f));

    // The sections keep their state across Reset.
    FIRfilter plain(AbstractFilter::HighPass, FIRfilter::Rectangular, 4, 250.0f, 1.0f);
    FIRfilter reset(AbstractFilter::HighPass, FIRfilter::Rectangular, 4, 250.0f, 1.0f);
    const QList<float> in = signalfit::noise(400);
    plain.Process(in.mid(0, 200));
    reset.Process(in.mid(0, 200));
    reset.Reset();
    QVERIFY(signalfit::bitIdentical(reset.Process(in.mid(200)), plain.Process(in.mid(200))));
}

QTEST_APPLESS_MAIN(tst_FIRfilter)
#include "tst_FIRfilter.moc"
