/*
 * Checks that IIRFilter turns its coefficients into the right output, using signals short enough
 * to work out by hand. A filter is built either from one numerator and denominator pair or from a
 * list of sections with an overall gain, and Process() then runs samples through it. The remaining
 * cases cover coefficients that must leave the input unchanged, and Reset(), which has to clear
 * the state that Process() builds up.
 */
#include <QtTest>

#include "IIRFilter.h"
#include "SignalFit.h"

class tst_IIRFilter : public QObject
{
    Q_OBJECT
private slots:
    void directFormScalesByLeadingDenominator();
    void cascadeRunsSectionsThenGain();
    void unusableCoefficientsPassThrough_data();
    void unusableCoefficientsPassThrough();
    void resetRepeatsOutputExactly();
};

void tst_IIRFilter::directFormScalesByLeadingDenominator()
{
    // 2y[n] + y[n-1] = 2x[n] + 4x[n-1]  ->  y[n] = x[n] + 2x[n-1] - 0.5y[n-1]
    const QList<float> b{2, 4};
    const QList<float> a{2, 1};
    IIRFilter filter(&b, &a);
    QCOMPARE(filter.numerator(), (QList<float>{1, 2}));
    QCOMPARE(filter.denominator(), (QList<float>{1, 0.5f}));
    // The impulse gives 1, then 2 - 0.5 * 1 = 1.5. After that only feedback is left: -0.5 * 1.5 =
    // -0.75, then 0.375.
    QCOMPARE(filter.Process(QList<float>{1, 0, 0, 0}), (QList<float>{1, 1.5f, -0.75f, 0.375f}));
}

void tst_IIRFilter::cascadeRunsSectionsThenGain()
{
    // Two integrators y[n] = x[n] + y[n-1] in series, then a gain of 3: a unit
    // step gives 3 * (1, 3, 6, 10).
    const QList<QList<float>> sections{{1, 0, 1, -1}, {1, 0, 1, -1}};
    // Each section holds its numerator first and then its denominator, here {1, 0} over {1, -1}.
    IIRFilter filter(&sections, 3.0f);
    QCOMPARE(filter.sectionCount(), 2);
    QCOMPARE(filter.gain(), 3.0f);
    QCOMPARE(filter.Process(QList<float>{1, 1, 1, 1}), (QList<float>{3, 9, 18, 30}));
    // Both poles lie at z = 1, on the unit circle, so the cascade must not count as stable even
    // though these four outputs are finite.
    QVERIFY(!filter.isStable());
}

void tst_IIRFilter::unusableCoefficientsPassThrough_data()
{
    QTest::addColumn<QList<float>>("b");
    QTest::addColumn<QList<float>>("a");
    QTest::newRow("empty numerator") << QList<float>{} << QList<float>{1, 0.5f};
    QTest::newRow("empty denominator") << QList<float>{1, 2} << QList<float>{};
    QTest::newRow("leading denominator 0") << QList<float>{1, 2} << QList<float>{0, 0.5f};
}

void tst_IIRFilter::unusableCoefficientsPassThrough()
{
    QFETCH(QList<float>, b);
    QFETCH(QList<float>, a);
    IIRFilter filter(&b, &a);
    const QList<float> in{1, -2, 3.5f};
    QCOMPARE(filter.Process(in), in);
}

void tst_IIRFilter::resetRepeatsOutputExactly()
{
    const QList<QList<float>> sections{{1, 2, 1, 1, -1.6f, 0.7f}, {1, -2, 1, 1, -1.9f, 0.92f}};
    IIRFilter filter(&sections, 0.5f);
    const QList<float> in = signalfit::noise(2000);
    const QList<float> first = filter.Process(in);
    filter.Reset();
    const QList<float> second = filter.Process(in);
    QVERIFY(signalfit::bitIdentical(first, second));
}

QTEST_APPLESS_MAIN(tst_IIRFilter)
#include "tst_IIRFilter.moc"
