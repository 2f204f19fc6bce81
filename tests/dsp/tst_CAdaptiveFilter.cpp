/*
 * Checks a mains canceller that tracks the hum as an estimate and corrects it by a limited step
 * per sample. PlainCanceller works out the expected outputs one by one, and the filter must give
 * the same bits for a block as for single samples, with optional CPU instructions allowed or not.
 * The remaining tests judge behaviour: how the hum dies away, what passes, and which settings
 * leave the input untouched. The filter carries state between calls, so each comparison starts
 * from filters of its own.
 */
#include <QtTest>

#include "CAdaptiveFilter.h"
#include "CpuFeatures.h"
#include "FilterDesign.h"
#include "SignalFit.h"

#include <cfloat>
#include <random>

namespace {

// The canceller step written out plainly: the reference for every bit of the
// filter's results.
struct PlainCanceller
{
    // For 50 Hz sampled at 250 Hz, W is 2 cos(72 degrees) = 0.618 and the limit is 2 * 50 / 1.4142
    // / 50 = 1.4142. The limit grows with f0 and does not depend on fs.
    PlainCanceller(float fs, float f0)
        : W(2.0 * std::cos(2.0 * M_PI * f0 / fs)), limit(2.0 * f0 / M_SQRT2 / 50.0)
    {
    }

    float step(float in)
    {
        const double x = in;
        // What would be left of this sample if the prediction held, minus what was left of the
        // last one. A constant offset is in both terms and cancels, so it is not taken for hum
        // once the estimate has settled.
        const double e = (x - prediction) - (lastInput - lastEstimate);
        lastInput = x;
        // Rounding e to float and dividing in float are part of the expected bits. If e is NaN,
        // the comparison inside std::min is false and its first argument, limit, comes back, so
        // the step stays finite. With the arguments swapped it would return NaN and spoil all
        // later state.
        const double step = std::min(limit, double(std::fabs(float(e)) / float(M_SQRT2)));
        const double estimate = e >= 0.0 ? prediction + step : prediction - step;
        // Continues a sine of frequency f0 by one sample from its last two values. lastEstimate
        // must still hold the previous estimate here, so it is replaced afterwards.
        prediction = W * estimate - lastEstimate;
        lastEstimate = estimate;
        return float(x - estimate);
    }

    double W, limit;
    double lastInput = 0.0, prediction = 0.0, lastEstimate = 0.0;
};

} // namespace

class tst_CAdaptiveFilter : public QObject
{
    Q_OBJECT
private slots:
    void stepLimitFollowsMainsFrequency();
    void firstOutputsOfAConstant();
    void cleanup();
    void matchesPlainStep_data();
    void matchesPlainStep();
    void belowBoundSplitsLikeSingleRounding_data();
    void belowBoundSplitsLikeSingleRounding();
    void settles_data();
    void settles();
    void slowSignalPasses();
    void resetKeepsTrackedState();
    void unusableSettingsPassThrough_data();
    void unusableSettingsPassThrough();
    void staysBoundedOnNoise();
};

void tst_CAdaptiveFilter::stepLimitFollowsMainsFrequency()
{
    CAdaptiveFilter filter;
    filter.init(250.0f, 50.0f);
    // 2 * 50 / 1.4142 / 50 = 1.4142, and 60 Hz gives 1.6971.
    QVERIFY(std::fabs(filter.stepLimit() - 1.4142) < 1e-4);
    filter.init(360.0f, 60.0f);
    QVERIFY(std::fabs(filter.stepLimit() - 1.6971) < 1e-4);
}

void tst_CAdaptiveFilter::firstOutputsOfAConstant()
{
    CAdaptiveFilter filter;
    filter.init(250.0f, 50.0f);
    // First sample: e = 10, and 10 / 1.4142 = 7.07 is cut to 1.4142, leaving 8.5858. Second: the
    // prediction is 0.8740, e = 9.1260 - 8.5858 = 0.5402, the step 0.3820 is below the limit, the
    // estimate becomes 1.2560 and 8.7440 is left.
    const QList<float> out = filter.Process(QList<float>(3, 10.0f));
    const QList<float> expected{8.5858f, 8.7440f, 9.2987f};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(std::fabs(out[i] - expected[i]) < 1e-4, qPrintable(QStringLiteral("%1: %2").arg(i).arg(out[i])));
}

void tst_CAdaptiveFilter::cleanup()
{
    // QtTest calls this after each test function and data row. The switch outlives the row that
    // sets it, so without this the later tests would run on baseline instructions.
    CpuFeatures::allowOptional(true);
}

void tst_CAdaptiveFilter::matchesPlainStep_data()
{
    QTest::addColumn<QList<float>>("input");
    QTest::addColumn<float>("f0");
    QTest::addColumn<bool>("optionalInstructions");
    const QList<float> ecg = signalfit::mitdb100(200000, 20000);
    QVERIFY(!ecg.isEmpty());
    // At 360 Hz, a 100 Hz hum turns by 100 degrees per sample, so W = 2 cos(100 degrees) = -0.347
    // is negative, unlike in the 50 and 60 Hz cases.
    const QList<std::tuple<QByteArray, QList<float>, float>> cases{
        {"ecg, 60 Hz", ecg, 60.0f},
        // Mostly corrections below the limit, then mostly at it.
        {"small noise, 50 Hz", signalfit::noise(20000, 3, 1.5), 50.0f},
        {"large noise, 60 Hz", signalfit::noise(20000, 4, 500.0), 60.0f},
        // Two infinities in a row give e = NaN, which takes the minus branch.
        {"special values, 50 Hz", signalfit::noiseWithSpecials(20000), 50.0f},
        {"above a quarter of the rate, 100 Hz", signalfit::noise(5000, 6, 20.0), 100.0f},
    };
    for (const auto &[name, input, f0] : cases) {
        QTest::newRow(name.constData()) << input << f0 << true;
        QTest::newRow((name + ", baseline instructions").constData()) << input << f0 << false;
    }
}

void tst_CAdaptiveFilter::matchesPlainStep()
{
    QFETCH(QList<float>, input);
    QFETCH(float, f0);
    QFETCH(bool, optionalInstructions);
    CpuFeatures::allowOptional(optionalInstructions);
    constexpr float fs = 360.0f;
    PlainCanceller plain(fs, f0);
    QList<float> expected;
    for (float x : std::as_const(input))
        expected.append(plain.step(x));

    // Two objects, because the state left by one run would change the results of the other.
    CAdaptiveFilter block, perSample;
    block.init(fs, f0);
    perSample.init(fs, f0);
    QList<float> stepped;
    for (float x : std::as_const(input))
        stepped.append(perSample.Process(x));
    QVERIFY(signalfit::bitIdentical(block.Process(input), expected));
    QVERIFY(signalfit::bitIdentical(stepped, expected));
}

void tst_CAdaptiveFilter::belowBoundSplitsLikeSingleRounding_data()
{
    QTest::addColumn<float>("limit");
    QTest::newRow("smallest subnormal") << std::numeric_limits<float>::denorm_min();
    QTest::newRow("smallest normal") << FLT_MIN;
    QTest::newRow("one (even last bit)") << 1.0f;
    QTest::newRow("odd last bit") << std::nextafter(1.0f, 2.0f);
    QTest::newRow("threshold of 60 Hz at 360 Hz") << 2.4f;
    QTest::newRow("largest") << FLT_MAX;
    QTest::newRow("infinity") << INFINITY;
    // No value is below zero or NaN, so for these two limits the bound has to reject every probe,
    // 0.0 included.
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("not a number") << NAN;
}

// The loop tests |e| against the bound in double precision where the step is
// defined on |float(e)|: both must agree for every double, above all at the
// halfway points where the rounding turns.
void tst_CAdaptiveFilter::belowBoundSplitsLikeSingleRounding()
{
    QFETCH(float, limit);
    // For limit 1.0 the halfway point 1 - 2^-25 rounds up to the even 1.0 and must not count as
    // below. For the next float, 1 + 2^-23, the halfway point 1 + 2^-24 rounds down to 1.0 and
    // must count. The last bit of the limit thus decides on which side of the bound the halfway
    // point falls.
    const double bound = FilterDesign::singleBelowBound(limit);
    QList<double> probes{0.0, bound, std::nextafter(bound, 0.0), std::nextafter(bound, HUGE_VAL), DBL_MAX, HUGE_VAL};
    if (std::isfinite(limit) && limit > 0.0f) {
        // With float arguments, nextafter gives the neighbouring floats. They are kept as doubles
        // so that the halfway points between finite neighbours are exact. For FLT_MAX, above is
        // infinity.
        const double below = std::nextafter(limit, 0.0f), above = std::nextafter(limit, HUGE_VALF);
        for (double halfway : {(below + limit) / 2.0, (double(limit) + above) / 2.0})
            probes << halfway << std::nextafter(halfway, 0.0) << std::nextafter(halfway, HUGE_VAL);
        probes << below << double(limit);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> around(0.0, 2.0 * double(limit));
        for (int i = 0; i < 2000; ++i)
            probes << around(random);
    }
    for (double d : std::as_const(probes)) {
        for (double signedD : {d, -d}) {
            const bool roundedBelow = std::fabs(float(signedD)) < limit;
            QVERIFY2((std::fabs(signedD) < bound) == roundedBelow,
                     qPrintable(QStringLiteral("%1 against bound %2").arg(signedD, 0, 'g', 17).arg(bound, 0, 'g', 17)));
        }
    }
    // A NaN has to count as not below the limit, which matches std::min returning the limit in
    // PlainCanceller.
    QVERIFY(!(std::fabs(std::nan("")) < bound));
}

void tst_CAdaptiveFilter::settles_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("mainsAmplitude");
    QTest::newRow("mains alone") << 0.0 << 20.0;
    QTest::newRow("constant alone") << 10.0 << 0.0;
    QTest::newRow("constant plus mains") << 10.0 << 20.0;
}

void tst_CAdaptiveFilter::settles()
{
    QFETCH(double, offset);
    QFETCH(double, mainsAmplitude);
    CAdaptiveFilter filter;
    filter.init(250.0f, 50.0f);
    const QList<float> out = filter.Process(signalfit::sine(50.0, 250.0, 2500, mainsAmplitude, offset));
    // The first 8 s are left for settling and the last 2 s are judged. The offset has to survive
    // while the hum goes.
    for (int i = 2000; i < out.size(); ++i)
        QVERIFY2(std::fabs(out[i] - offset) < 1e-4, qPrintable(QStringLiteral("sample %1: %2").arg(i).arg(out[i])));
}

void tst_CAdaptiveFilter::slowSignalPasses()
{
    CAdaptiveFilter filter;
    filter.init(250.0f, 50.0f);
    const QList<float> out = filter.Process(signalfit::sine(5.0, 250.0, 5000, 20.0));
    // The corrections leave small harmonics: judge the peaks, not the fundamental.
    const double peak = signalfit::maxAbs(out, 2500);
    QVERIFY2(std::fabs(peak - 19.7) < 0.05, qPrintable(QString::number(peak)));
}

void tst_CAdaptiveFilter::resetKeepsTrackedState()
{
    const QList<float> in = signalfit::sine(50.0, 250.0, 400, 20.0, 3.0);
    CAdaptiveFilter plain, reset;
    plain.init(250.0f, 50.0f);
    reset.init(250.0f, 50.0f);
    const QList<float> head = in.mid(0, 200), tail = in.mid(200);
    plain.Process(head);
    reset.Process(head);
    // Reset must leave the tracked estimate alone. A cleared one would have to find the hum of
    // amplitude 20 again in steps of at most 1.4142, and the two tails would differ.
    reset.Reset();
    QCOMPARE(reset.Process(tail), plain.Process(tail));
}

void tst_CAdaptiveFilter::unusableSettingsPassThrough_data()
{
    QTest::addColumn<bool>("initialise");
    QTest::addColumn<float>("fs");
    QTest::addColumn<float>("f0");
    QTest::newRow("before init") << false << 0.0f << 0.0f;
    QTest::newRow("mains 0") << true << 250.0f << 0.0f;
    QTest::newRow("negative mains") << true << 250.0f << -50.0f;
    // The exact edge: the mains frequency has to be below fs / 2, so 50 Hz at a rate of 100 Hz
    // already passes through.
    QTest::newRow("mains at fs/2") << true << 100.0f << 50.0f;
    QTest::newRow("mains above fs/2") << true << 100.0f << 60.0f;
    QTest::newRow("rate 0") << true << 0.0f << 50.0f;
}

void tst_CAdaptiveFilter::unusableSettingsPassThrough()
{
    QFETCH(bool, initialise);
    QFETCH(float, fs);
    QFETCH(float, f0);
    CAdaptiveFilter filter;
    if (initialise)
        filter.init(fs, f0);
    const QList<float> in = signalfit::noise(1000);
    QCOMPARE(filter.Process(in), in);
}

void tst_CAdaptiveFilter::staysBoundedOnNoise()
{
    CAdaptiveFilter filter;
    filter.init(250.0f, 50.0f);
    // The recursion for the estimate has no decay of its own, so errors could pile up over a long
    // run. Noise far above the step limit keeps the correction at its limit much of the time.
    QList<float> in = signalfit::noise(100000, 11, 500.0);
    const QList<float> mains = signalfit::sine(50.0, 250.0, int(in.size()), 300.0);
    for (int i = 0; i < in.size(); ++i)
        in[i] += mains[i];
    const QList<float> out = filter.Process(in);
    QVERIFY(signalfit::allFinite(out));
    QVERIFY(signalfit::maxAbs(out) < 5000.0);
}

QTEST_APPLESS_MAIN(tst_CAdaptiveFilter)
#include "tst_CAdaptiveFilter.moc"
