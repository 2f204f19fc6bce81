/*
 * Tests ButterworthFilter against closed-form gains and against other instances of itself.
 * Expected gains come from the bilinear Butterworth formulas, with the order first adjusted as the
 * filter is expected to adjust it; measured gains come from a sine fitted to the settled output.
 * Where an unused cut-off, an unusable stage or earlier samples must make no difference, outputs
 * are compared bit for bit on seeded noise, which is the same in each run. Extreme designs only
 * have to stay finite and bounded. Filters keep state, so a clean start takes a new filter or a
 * Reset.
 */
#include <QtTest>

#include "ButterworthFilter.h"
#include "IIRFilter.h"
#include "SignalFit.h"

using signalfit::bitIdentical;
using signalfit::sineAmplitude;

namespace {

// The order a design is expected to have: at least 1, odd values rounded up to even, then capped.
// The cap comes last, so 25 goes to 26 and then to 20, while -5 goes to 1 and then to 2.
int effectiveOrder(int order)
{
    order = std::max(order, 1);
    return std::min(order + order % 2, ButterworthFilter::maxOrder);
}

using signalfit::highPassMagnitude;
using signalfit::lowPassMagnitude;

// Band-stop from a low-pass prototype of order n through the prewarped
// band-stop substitution; -3 dB at both band edges.
double bandStopMagnitude(double f, double f1, double f2, double fs, int n)
{
    // The tangents map digital frequencies to the analog ones the bilinear transform pairs them
    // with, so the band edges land exactly where asked.
    const double w = std::tan(M_PI * f / fs);
    const double w1 = std::tan(M_PI * f1 / fs);
    const double w2 = std::tan(M_PI * f2 / fs);
    // At f = f1 the divisor is w1 * (w2 - w1), which makes x = 1 and the gain 1/sqrt(2); f2 works
    // the same way. Where w * w nears w1 * w2 the divisor nears 0, x grows without limit and the
    // gain falls to 0.
    const double x = (w2 - w1) * w / std::fabs(w1 * w2 - w * w);
    return 1.0 / std::sqrt(1.0 + std::pow(x, 2 * n));
}

// Gain the filter should show at f. The cut-off arguments change role with the type: low-pass
// reads f1, high-pass reads f2, and band-pass takes f1 as its high-pass edge and f2 as its
// low-pass edge, multiplying the gains of the two stages.
double expectedMagnitude(int type, int order, double f1, double f2, double fs, double f)
{
    const int n = effectiveOrder(order);
    switch (type) {
    case AbstractFilter::LowPass:
        return lowPassMagnitude(f, f1, fs, n);
    case AbstractFilter::HighPass:
        return highPassMagnitude(f, f2, fs, n);
    case AbstractFilter::BandPass:
        return highPassMagnitude(f, f1, fs, n) * lowPassMagnitude(f, f2, fs, n);
    case AbstractFilter::BandStop:
        return bandStopMagnitude(f, f1, f2, fs, n);
    }
    // A type outside the four passes its input unchanged, hence gain 1.
    return 1.0;
}

} // namespace

class tst_ButterworthFilter : public QObject
{
    Q_OBJECT
private slots:
    void magnitudeMatchesBilinearButterworth_data();
    void magnitudeMatchesBilinearButterworth();
    void neverAmplifies_data();
    void neverAmplifies();
    void zeroAndNyquistGain_data();
    void zeroAndNyquistGain();
    void orderIsRoundedAndCapped_data();
    void orderIsRoundedAndCapped();
    void singleStageIgnoresOtherCutoff_data();
    void singleStageIgnoresOtherCutoff();
    void outOfRangeStagePassesThrough_data();
    void outOfRangeStagePassesThrough();
    void bandPassKeepsTheUsableStage();
    void extremeDesignsStayBounded_data();
    void extremeDesignsStayBounded();
    void resetRepeatsOutputExactly_data();
    void resetRepeatsOutputExactly();
};

void tst_ButterworthFilter::magnitudeMatchesBilinearButterworth_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<double>("f1");
    QTest::addColumn<double>("f2");
    QTest::addColumn<double>("fs");
    QTest::addColumn<double>("f");

    // Held as int because the table columns are int; the test casts back to the enum.
    const int lp = AbstractFilter::LowPass, hp = AbstractFilter::HighPass;
    const int bp = AbstractFilter::BandPass, bs = AbstractFilter::BandStop;
    QTest::newRow("LP4 40/250 at cut-off") << lp << 4 << 40.0 << 40.0 << 250.0 << 40.0;
    QTest::newRow("LP4 40/250 pass band") << lp << 4 << 40.0 << 40.0 << 250.0 << 20.0;
    QTest::newRow("LP4 40/250 stop band") << lp << 4 << 40.0 << 40.0 << 250.0 << 80.0;
    QTest::newRow("LP2 100/1000 at cut-off") << lp << 2 << 100.0 << 100.0 << 1000.0 << 100.0;
    QTest::newRow("LP2 100/1000 stop band") << lp << 2 << 100.0 << 100.0 << 1000.0 << 300.0;
    QTest::newRow("LP3 designs 4 at cut-off") << lp << 3 << 15.0 << 15.0 << 360.0 << 15.0;
    // At the cut-off the gain is 1/sqrt(2) for any order, so only a row away from it can tell
    // orders apart. Here the tangent ratio is about 2.035: order 4 gives a gain near 0.058, order
    // 3 would give about 0.118.
    QTest::newRow("LP3 designs 4 stop band") << lp << 3 << 15.0 << 15.0 << 360.0 << 30.0;
    QTest::newRow("LP25 designs 20 at cut-off") << lp << 25 << 40.0 << 40.0 << 250.0 << 40.0;
    // Just above the cut-off a steep design is still measurable: order 20 gives about 0.17 here,
    // while an uncapped 26 would give about 0.10.
    QTest::newRow("LP25 designs 20 edge") << lp << 25 << 40.0 << 40.0 << 250.0 << 43.0;
    QTest::newRow("HP4 0.5/250 at cut-off") << hp << 4 << 0.5 << 0.5 << 250.0 << 0.5;
    QTest::newRow("HP4 0.5/250 stop band") << hp << 4 << 0.5 << 0.5 << 250.0 << 0.25;
    QTest::newRow("HP4 0.5/250 pass band") << hp << 4 << 0.5 << 0.5 << 250.0 << 50.0;
    QTest::newRow("HP1 designs 2 at cut-off") << hp << 1 << 5.0 << 5.0 << 500.0 << 5.0;
    QTest::newRow("HP6 5/500 stop band") << hp << 6 << 5.0 << 5.0 << 500.0 << 2.5;
    QTest::newRow("HP4 30/1000 at cut-off") << hp << 4 << 30.0 << 30.0 << 1000.0 << 30.0;
    QTest::newRow("BP4 1-40/250 centre") << bp << 4 << 1.0 << 40.0 << 250.0 << 10.0;
    QTest::newRow("BP4 1-40/250 low edge") << bp << 4 << 1.0 << 40.0 << 250.0 << 1.0;
    QTest::newRow("BP4 1-40/250 high edge") << bp << 4 << 1.0 << 40.0 << 250.0 << 40.0;
    QTest::newRow("BS4 45-55/250 low edge") << bs << 4 << 45.0 << 55.0 << 250.0 << 45.0;
    QTest::newRow("BS4 45-55/250 high edge") << bs << 4 << 45.0 << 55.0 << 250.0 << 55.0;
    // Not quite the point of deepest rejection, since the prewarped centre is where w * w equals
    // w1 * w2, but x is already near 49 and the fourth-order gain is around 1e-7.
    QTest::newRow("BS4 45-55/250 centre") << bs << 4 << 45.0 << 55.0 << 250.0 << 50.0;
    QTest::newRow("BS4 45-55/250 below") << bs << 4 << 45.0 << 55.0 << 250.0 << 20.0;
    QTest::newRow("BS4 45-55/250 above") << bs << 4 << 45.0 << 55.0 << 250.0 << 100.0;
}

void tst_ButterworthFilter::magnitudeMatchesBilinearButterworth()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(double, f1);
    QFETCH(double, f2);
    QFETCH(double, fs);
    QFETCH(double, f);

    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), order, float(fs), float(f1), float(f2));
    const double expected = expectedMagnitude(type, order, f1, f2, fs, f);
    // The check below allows a fixed 2e-4 plus 0.2 % of the expected gain. The fixed part carries
    // the stop-band rows, where the expected gain is almost 0; at a cut-off the total is about
    // 1.6e-3.
    const double measured = signalfit::measuredGain(filter, f, fs);
    // Coefficients and state are single precision: allow for their rounding.
    QVERIFY2(std::fabs(measured - expected) <= 2e-4 + 2e-3 * expected,
             qPrintable(QStringLiteral("measured %1, expected %2").arg(measured, 0, 'g', 8).arg(expected, 0, 'g', 8)));
}

void tst_ButterworthFilter::neverAmplifies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fc");
    QTest::newRow("low-pass 40 Hz") << int(AbstractFilter::LowPass) << 40.0;
    QTest::newRow("high-pass 0.5 Hz") << int(AbstractFilter::HighPass) << 0.5;
}

void tst_ButterworthFilter::neverAmplifies()
{
    QFETCH(int, type);
    QFETCH(double, fc);
    // Must stay the rate given to the filter below, since the loop's upper end and the sine are
    // both derived from it.
    const double fs = 250.0;
    // Maximally flat: no ripple above 1 anywhere, including near the cut-off.
    for (double f = fc / 8.0; f < fs / 2.0; f *= 1.15) {
        // A new filter for each frequency keeps the tail of the previous sine out of the
        // measurement. The high-pass sweep starts at 0.0625 Hz, where the 10 s fitted cover less
        // than one period; the least-squares fit copes with that, a peak search would not.
        ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), 4, float(fs), float(fc), float(fc));
        const double g = signalfit::measuredGain(filter, f, fs);
        QVERIFY2(g <= 1.0 + 2e-4, qPrintable(QStringLiteral("gain %1 at %2 Hz").arg(g).arg(f)));
    }
}

void tst_ButterworthFilter::zeroAndNyquistGain_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fc");
    QTest::addColumn<double>("dcGain");
    QTest::addColumn<double>("nyquistGain");
    QTest::newRow("low-pass") << int(AbstractFilter::LowPass) << 40.0 << 1.0 << 0.0;
    QTest::newRow("high-pass") << int(AbstractFilter::HighPass) << 0.5 << 0.0 << 1.0;
}

void tst_ButterworthFilter::zeroAndNyquistGain()
{
    QFETCH(int, type);
    QFETCH(double, fc);
    QFETCH(double, dcGain);
    QFETCH(double, nyquistGain);
    // 100 s at 250 Hz, so that the start-up transient of the 0.5 Hz high-pass has died away before
    // the last sample is read.
    const int count = 25000;
    QList<float> constant(count, 10.0f);
    // Alternating signs are the highest frequency the rate can hold, fs/2. A sine of that
    // frequency would be 0 at each sample, so the sine fit used elsewhere cannot measure this
    // point.
    QList<float> alternating(count);
    for (int i = 0; i < count; ++i)
        alternating[i] = i % 2 ? -10.0f : 10.0f;

    const auto type_ = AbstractFilter::FilterTypeEnum(type);
    ButterworthFilter a(type_, 4, 250.0f, float(fc), float(fc));
    ButterworthFilter b(type_, 4, 250.0f, float(fc), float(fc));
    const QList<float> dc = a.Process(constant);
    const QList<float> ny = b.Process(alternating);
    // Only the last sample is looked at, by size: the sign of an alternating output depends on
    // where it stops. The limit of 1e-3 on an input of 10 means a gain error below 1e-4.
    QVERIFY(std::fabs(std::fabs(dc.last()) - 10.0 * dcGain) < 1e-3);
    QVERIFY(std::fabs(std::fabs(ny.last()) - 10.0 * nyquistGain) < 1e-3);
}

void tst_ButterworthFilter::orderIsRoundedAndCapped_data()
{
    QTest::addColumn<int>("order");
    // One section covers two orders, so the count is half the adjusted order: 3 becomes 4 and
    // gives 2 sections, 25 becomes 20 and gives 10.
    QTest::addColumn<int>("sections");
    QTest::newRow("negative counts as 1") << -5 << 1;
    QTest::newRow("0 counts as 1") << 0 << 1;
    QTest::newRow("1 rounds up to 2") << 1 << 1;
    QTest::newRow("3 rounds up to 4") << 3 << 2;
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("20") << 20 << 10;
    QTest::newRow("25 capped at 20") << 25 << 10;
}

void tst_ButterworthFilter::orderIsRoundedAndCapped()
{
    QFETCH(int, order);
    QFETCH(int, sections);
    ButterworthFilter low(AbstractFilter::LowPass, order, 250.0f, 40.0f, 40.0f);
    ButterworthFilter high(AbstractFilter::HighPass, order, 250.0f, 0.5f, 0.5f);
    // The low-pass sits in the first stage and the high-pass in the second, and an unused stage is
    // null. QVERIFY leaves the test on failure, so these checks also guard the pointer uses below.
    QVERIFY(low.firstStage());
    QVERIFY(!low.secondStage());
    QVERIFY(high.secondStage());
    QVERIFY(!high.firstStage());
    QCOMPARE(low.firstStage()->sectionCount(), sections);
    QCOMPARE(high.secondStage()->sectionCount(), sections);
}

void tst_ButterworthFilter::singleStageIgnoresOtherCutoff_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("used");
    QTest::addColumn<float>("f1");
    QTest::addColumn<float>("f2");
    QTest::newRow("high-pass uses f2") << int(AbstractFilter::HighPass) << 0.5f << 10.0f << 0.5f;
    // The unused cut-off is one that no stage could use, so a range check applied to both values
    // would wrongly turn the filter into a pass-through.
    QTest::newRow("high-pass, f1 out of range") << int(AbstractFilter::HighPass) << 0.5f << -3.0f << 0.5f;
    QTest::newRow("low-pass uses f1") << int(AbstractFilter::LowPass) << 40.0f << 40.0f << 0.5f;
    QTest::newRow("low-pass, f2 out of range") << int(AbstractFilter::LowPass) << 40.0f << 40.0f << 900.0f;
}

void tst_ButterworthFilter::singleStageIgnoresOtherCutoff()
{
    QFETCH(int, type);
    QFETCH(float, used);
    QFETCH(float, f1);
    QFETCH(float, f2);
    const auto type_ = AbstractFilter::FilterTypeEnum(type);
    // Both cut-offs hold the used value, so this design is the same whichever of them the filter
    // reads.
    ButterworthFilter reference(type_, 4, 250.0f, used, used);
    ButterworthFilter filter(type_, 4, 250.0f, f1, f2);
    const QList<float> in = signalfit::noise(2000);
    QVERIFY(bitIdentical(filter.Process(in), reference.Process(in)));
}

void tst_ButterworthFilter::outOfRangeStagePassesThrough_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<float>("fs");
    QTest::addColumn<float>("f1");
    QTest::addColumn<float>("f2");
    const int lp = AbstractFilter::LowPass, hp = AbstractFilter::HighPass;
    const int bp = AbstractFilter::BandPass, bs = AbstractFilter::BandStop;
    // NaN fails every ordered comparison, so a range check written as "reject if too low or too
    // high" would let it in.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("low-pass at 0") << lp << 4 << 250.0f << 0.0f << 0.0f;
    QTest::newRow("low-pass below 0") << lp << 4 << 250.0f << -10.0f << -10.0f;
    // Exactly fs/2 is already out of range; usable cut-offs lie strictly between 0 and fs/2.
    QTest::newRow("low-pass at fs/2") << lp << 4 << 250.0f << 125.0f << 125.0f;
    QTest::newRow("low-pass above fs/2") << lp << 4 << 250.0f << 300.0f << 300.0f;
    QTest::newRow("low-pass NaN") << lp << 4 << 250.0f << nan << nan;
    QTest::newRow("low-pass infinite") << lp << 4 << 250.0f << inf << inf;
    QTest::newRow("high-pass at 0") << hp << 4 << 250.0f << 0.0f << 0.0f;
    QTest::newRow("high-pass at fs/2") << hp << 4 << 250.0f << 125.0f << 125.0f;
    QTest::newRow("high-pass above fs/2") << hp << 2 << 250.0f << 1000.0f << 1000.0f;
    QTest::newRow("rate 0") << lp << 4 << 0.0f << 40.0f << 40.0f;
    QTest::newRow("negative rate") << hp << 4 << -250.0f << 0.5f << 0.5f;
    QTest::newRow("NaN rate") << hp << 4 << nan << 0.5f << 0.5f;
    // Both stages have to fail here: 0 is no high-pass edge and 200 Hz is above fs/2 = 125 Hz.
    // With one usable edge the band-pass would still filter.
    QTest::newRow("band-pass, both out of range") << bp << 4 << 250.0f << 0.0f << 200.0f;
    // A band-stop needs both edges in ascending order. Unlike the band-pass it has no half to fall
    // back on, so one bad edge makes the whole filter pass through.
    QTest::newRow("band-stop, edges swapped") << bs << 4 << 250.0f << 55.0f << 45.0f;
    QTest::newRow("band-stop, lower edge at 0") << bs << 4 << 250.0f << 0.0f << 45.0f;
    QTest::newRow("unknown type") << 7 << 4 << 250.0f << 10.0f << 40.0f;
}

void tst_ButterworthFilter::outOfRangeStagePassesThrough()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(float, fs);
    QFETCH(float, f1);
    QFETCH(float, f2);
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), order, fs, f1, f2);
    const QList<float> in = signalfit::noise(1000);
    // The output must be the input itself, bit for bit; a unit-gain filter that rounds would not
    // do.
    QVERIFY(bitIdentical(filter.Process(in), in));
}

void tst_ButterworthFilter::bandPassKeepsTheUsableStage()
{
    // A band-pass whose high-pass edge is out of range is just its low-pass.
    ButterworthFilter bandPass(AbstractFilter::BandPass, 4, 250.0f, 0.0f, 40.0f);
    // The same 40 Hz edge goes into f1 here and into f2 above, because the two types read it from
    // different arguments.
    ButterworthFilter lowPass(AbstractFilter::LowPass, 4, 250.0f, 40.0f, 40.0f);
    const QList<float> in = signalfit::noise(2000);
    QVERIFY(bitIdentical(bandPass.Process(in), lowPass.Process(in)));
}

void tst_ButterworthFilter::extremeDesignsStayBounded_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<float>("fs");
    QTest::addColumn<float>("fc");
    const int lp = AbstractFilter::LowPass, hp = AbstractFilter::HighPass;
    // The cut-off is 1e-8 of the rate, which puts the poles within about 6e-8 of the unit circle,
    // close to the spacing of single-precision numbers just below 1.
    QTest::newRow("high-pass 1 mHz at 100 kHz") << hp << 20 << 100000.0f << 0.001f;
    QTest::newRow("low-pass 1 uHz at 250 Hz") << lp << 4 << 250.0f << 1e-6f;
    QTest::newRow("low-pass just below fs/2") << lp << 20 << 250.0f << 124.999f;
    QTest::newRow("high-pass just below fs/2") << hp << 20 << 250.0f << 124.999f;
    // Far too low to have any practical effect, yet above 0 and so still a valid cut-off.
    QTest::newRow("high-pass just above 0") << hp << 4 << 250.0f << 1e-30f;
}

void tst_ButterworthFilter::extremeDesignsStayBounded()
{
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(float, fs);
    QFETCH(float, fc);
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), order, fs, fc, fc);
    QList<float> in = signalfit::noise(200000, 3, 100.0);
    for (int i = 0; i < in.size(); ++i)
        in[i] += 1000.0f; // a large offset exercises the low-frequency poles
    const QList<float> out = filter.Process(in);
    // Has to be checked separately: maxAbs skips NaN, because std::max keeps its first argument
    // when the comparison is false. An output full of NaN would pass the bound below.
    QVERIFY(signalfit::allFinite(out));
    // The input never exceeds 1100 in size, so the bound leaves a factor of about 90 for
    // transients and still catches a design that runs away.
    QVERIFY2(signalfit::maxAbs(out) < 1e5, qPrintable(QString::number(signalfit::maxAbs(out))));
}

void tst_ButterworthFilter::resetRepeatsOutputExactly_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("f1");
    QTest::addColumn<float>("f2");
    QTest::newRow("low-pass") << int(AbstractFilter::LowPass) << 40.0f << 40.0f;
    QTest::newRow("high-pass") << int(AbstractFilter::HighPass) << 0.5f << 0.5f;
    // Two stages in series, so a Reset that cleared only one of them would show up here.
    QTest::newRow("band-pass") << int(AbstractFilter::BandPass) << 1.0f << 40.0f;
    QTest::newRow("band-stop") << int(AbstractFilter::BandStop) << 45.0f << 55.0f;
}

void tst_ButterworthFilter::resetRepeatsOutputExactly()
{
    QFETCH(int, type);
    QFETCH(float, f1);
    QFETCH(float, f2);
    ButterworthFilter filter(AbstractFilter::FilterTypeEnum(type), 6, 250.0f, f1, f2);
    const QList<float> in = signalfit::noise(3000);
    const QList<float> first = filter.Process(in);
    // Without the Reset the second pass would start from the state left by the last of the 3000
    // samples and differ from the first.
    filter.Reset();
    QVERIFY(bitIdentical(filter.Process(in), first));
    // And a fresh filter agrees with both.
    ButterworthFilter fresh(AbstractFilter::FilterTypeEnum(type), 6, 250.0f, f1, f2);
    // Rules out a Reset that returns to some repeatable state other than the initial one.
    QVERIFY(bitIdentical(fresh.Process(in), first));
}

QTEST_APPLESS_MAIN(tst_ButterworthFilter)
#include "tst_ButterworthFilter.moc"
