/*
 * Checks NotchFilter at three levels: the coefficients it calculates, the gain it gives at chosen
 * frequencies, and its behaviour with settings it cannot use. The coefficient tests call the
 * protected Calculate() through a small subclass. The others build a filter from sample rate,
 * centre frequency and bandwidth, and run signals through Process(). For unusable settings iir()
 * is null and the input has to come out unchanged.
 */
#include <QtTest>

#include "IIRFilter.h"
#include "NotchFilter.h"
#include "SignalFit.h"

namespace {

// Reaches the coefficient calculation, which only subclasses may call.
class NotchDesign : public NotchFilter
{
public:
    using NotchFilter::Calculate;
};

} // namespace

class tst_NotchFilter : public QObject
{
    Q_OBJECT
private slots:
    void coefficients_data();
    void coefficients();
    void otherTypesLeaveListsAlone();
    void response_data();
    void response();
    void unusableSettingsPassThrough_data();
    void unusableSettingsPassThrough();
    void resetRepeatsOutputExactly();
};

void tst_NotchFilter::coefficients_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("bw");
    QTest::addColumn<QList<float>>("b");
    QTest::addColumn<QList<float>>("a");
    // Both filter types share this denominator, and their numerators add up to it: 0.988104 +
    // 0.011896 = 1, -0.610682 + 0.0000643 = -0.610618 after rounding, and 0.988104 - 0.011960 =
    // 0.976144.
    const QList<float> a{1.0f, -0.610618f, 0.976144f};
    const QList<float> notch{0.988104f, -0.610682f, 0.988104f};
    QTest::newRow("band-stop") << int(AbstractFilter::BandStop) << 1.0f << notch << a;
    // The sign of the bandwidth is ignored, so -1 gives the same coefficients as 1.
    QTest::newRow("negative bandwidth") << int(AbstractFilter::BandStop) << -1.0f << notch << a;
    QTest::newRow("band-pass") << int(AbstractFilter::BandPass) << 1.0f
                               << QList<float>{0.011896f, 0.0000643f, -0.011960f} << a;
}

void tst_NotchFilter::coefficients()
{
    QFETCH(int, type);
    QFETCH(float, bw);
    QFETCH(QList<float>, b);
    QFETCH(QList<float>, a);
    // Calculate() gets lists that already hold three values, which also keeps the indexing below
    // in range.
    QList<float> gotB(3, 0.0f), gotA(3, 0.0f);
    NotchDesign::Calculate(&gotB, &gotA, AbstractFilter::FilterTypeEnum(type), 250.0f, 50.0f, bw);
    for (int i = 0; i < 3; ++i) {
        // The expected values are rounded to six decimals or a little finer, so the tolerance is
        // just above the rounding error. Nine digits in the message are enough to identify a float
        // exactly.
        QVERIFY2(std::fabs(gotB[i] - b[i]) < 2e-6, qPrintable(QStringLiteral("b%1 = %2").arg(i).arg(gotB[i], 0, 'g', 9)));
        QVERIFY2(std::fabs(gotA[i] - a[i]) < 2e-6, qPrintable(QStringLiteral("a%1 = %2").arg(i).arg(gotA[i], 0, 'g', 9)));
    }
}

void tst_NotchFilter::otherTypesLeaveListsAlone()
{
    for (auto type : {AbstractFilter::LowPass, AbstractFilter::HighPass}) {
        // The two lists start with different values, so a write to either one would be noticed.
        QList<float> b{1, 2, 3}, a{4, 5, 6};
        NotchDesign::Calculate(&b, &a, type, 250.0f, 50.0f, 1.0f);
        QCOMPARE(b, (QList<float>{1, 2, 3}));
        QCOMPARE(a, (QList<float>{4, 5, 6}));
    }
}

void tst_NotchFilter::response_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("centre") << 50.0 << 0.0 << 1e-3;
    QTest::newRow("1 Hz below") << 49.0 << 0.90 << 0.01;
    QTest::newRow("1 Hz above") << 51.0 << 0.90 << 0.01;
    QTest::newRow("ECG band") << 10.0 << 1.0 << 2e-3;
    QTest::newRow("near Nyquist") << 120.0 << 1.0 << 2e-3;
}

void tst_NotchFilter::response()
{
    QFETCH(double, f);
    QFETCH(double, gain);
    QFETCH(double, tolerance);
    NotchFilter filter(250.0f, 50.0f, 1.0f);
    // The poles have a radius of about 0.988, so the start-up transient has died out long before
    // sample 5000. The remaining 2500 samples last 10 s and hold whole cycles of every test
    // frequency.
    const int settle = 5000;
    const QList<float> y = filter.Process(signalfit::sine(f, 250.0, settle + 2500, 20.0));
    // The frequency is passed in radians per sample, and dividing by the input's 20 turns the
    // measured amplitude into a gain.
    const double measured = signalfit::sineAmplitude(y, settle, 2.0 * M_PI * f / 250.0) / 20.0;
    QVERIFY2(std::fabs(measured - gain) <= tolerance, qPrintable(QString::number(measured)));

    // Constant and Nyquist pass with gain 1.
    NotchFilter dc(250.0f, 50.0f, 1.0f);
    QVERIFY(std::fabs(dc.Process(QList<float>(settle, 10.0f)).last() - 10.0f) < 1e-3);
}

void tst_NotchFilter::unusableSettingsPassThrough_data()
{
    QTest::addColumn<float>("fs");
    QTest::addColumn<float>("f0");
    QTest::addColumn<float>("bw");
    QTest::newRow("centre 0") << 250.0f << 0.0f << 1.0f;
    QTest::newRow("negative centre") << 250.0f << -50.0f << 1.0f;
    QTest::newRow("centre at fs/2") << 250.0f << 125.0f << 1.0f;
    QTest::newRow("centre above fs/2") << 100.0f << 60.0f << 1.0f;
    // Comparisons with NaN are false, so a check that only rejects values that are too small or
    // too large would let it through.
    QTest::newRow("centre NaN") << 250.0f << std::numeric_limits<float>::quiet_NaN() << 1.0f;
    QTest::newRow("rate 0") << 0.0f << 50.0f << 1.0f;
    QTest::newRow("bandwidth fs/3") << 250.0f << 50.0f << 250.0f / 3.0f;
    // Two thirds of 250 is about 166.7, so 200 lies beyond that point, while the row above sits
    // exactly on fs/3.
    QTest::newRow("bandwidth beyond 2fs/3") << 250.0f << 50.0f << 200.0f;
}

void tst_NotchFilter::unusableSettingsPassThrough()
{
    QFETCH(float, fs);
    QFETCH(float, f0);
    QFETCH(float, bw);
    NotchFilter filter(fs, f0, bw);
    QVERIFY(!filter.iir());
    const QList<float> in = signalfit::noise(500);
    QCOMPARE(filter.Process(in), in);
}

void tst_NotchFilter::resetRepeatsOutputExactly()
{
    NotchFilter filter(360.0f, 60.0f, 1.0f);
    // No type was passed to the constructor, so band-stop is the default.
    QCOMPARE(filter.notchType(), AbstractFilter::BandStop);
    const QList<float> in = signalfit::noise(2000);
    const QList<float> first = filter.Process(in);
    // Without this call the second run would start from the state left by the first and its
    // opening samples would differ.
    filter.Reset();
    const QList<float> second = filter.Process(in);
    QVERIFY(signalfit::bitIdentical(first, second));
}

QTEST_APPLESS_MAIN(tst_NotchFilter)
#include "tst_NotchFilter.moc"
