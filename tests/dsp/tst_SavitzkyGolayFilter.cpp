/*
 * Checks a filter that, whatever its name suggests, returns the mean of the latest samples up to
 * the window length. It keeps its window between calls, so feeding a list or single values
 * continues the same stream until Reset. The tests cover short windows, absolute values, a long
 * run against a directly computed mean, and a fresh start.
 */
#include <QtTest>

#include "SavitzkyGolayFilter.h"
#include "SignalFit.h"

class tst_SavitzkyGolayFilter : public QObject
{
    Q_OBJECT
private slots:
    void averages_data();
    void averages();
    void absoluteValueSwitches();
    void matchesPlainTrailingMean();
    void resetStartsAfresh();
};

void tst_SavitzkyGolayFilter::averages_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QList<float>>("in");
    QTest::addColumn<QList<float>>("expected");
    const QList<float> ramp{1, 2, 3, 4, 5};
    // Until the window is full the mean covers only what has arrived, as in (1 + 2) / 2 = 1.5. The
    // last output is (2 + 3 + 4 + 5) / 4 = 3.5.
    QTest::newRow("window 4") << 4 << ramp << QList<float>{1, 1.5f, 2, 2.5f, 3.5f};
    QTest::newRow("window 2") << 2 << ramp << QList<float>{1, 1.5f, 2.5f, 3.5f, 4.5f};
    QTest::newRow("window 1 passes") << 1 << ramp << ramp;
    QTest::newRow("window 0 passes") << 0 << ramp << ramp;
    QTest::newRow("negative window passes") << -3 << QList<float>{-1, 2} << QList<float>{-1, 2};
}

void tst_SavitzkyGolayFilter::averages()
{
    QFETCH(int, window);
    QFETCH(QList<float>, in);
    QFETCH(QList<float>, expected);
    SavitzkyGolayFilter filter(window);
    QCOMPARE(filter.Process(in), expected);
}

void tst_SavitzkyGolayFilter::absoluteValueSwitches()
{
    SavitzkyGolayFilter filter(2);
    filter.useAbs(true);
    QCOMPARE(filter.Process(QList<float>{-2, 4}), (QList<float>{2, 3}));
    filter.useAbs(false);
    // The 4 from the call before is still in the window, and -2 now keeps its sign: (4 - 2) / 2 =
    // 1.
    QCOMPARE(filter.Process(-2.0f), 1.0f);

    SavitzkyGolayFilter single(1);
    single.useAbs(true);
    QCOMPARE(single.Process(-7.0f), 7.0f);
}

void tst_SavitzkyGolayFilter::matchesPlainTrailingMean()
{
    // Well past the first wrap of the internal ring.
    const int window = 7;
    SavitzkyGolayFilter filter(window);
    const QList<float> in = signalfit::noise(100);
    const QList<float> out = filter.Process(in);
    for (int i = 0; i < in.size(); ++i) {
        const int from = std::max(0, i - window + 1);
        float sum = 0.0f;
        for (int k = from; k <= i; ++k)
            sum += in[k];
        QCOMPARE(out[i], sum / float(i - from + 1));
    }
}

void tst_SavitzkyGolayFilter::resetStartsAfresh()
{
    SavitzkyGolayFilter filter(3);
    filter.Process(QList<float>{100, 200, 300, 400});
    // Without the reset, 300 and 400 would still count and the next output would be 701 / 3
    // instead of 1.
    filter.Reset();
    QCOMPARE(filter.Process(QList<float>{1, 2}), (QList<float>{1, 1.5f}));
}

QTEST_APPLESS_MAIN(tst_SavitzkyGolayFilter)
#include "tst_SavitzkyGolayFilter.moc"
