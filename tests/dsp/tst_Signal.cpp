/*
 * Checks basic statistics, hard and soft thresholding, and denoising in blocks on plain arrays of
 * doubles. The thresholding functions change the array in place, so the tests compare the array
 * itself afterwards. The block test builds noise with known spikes and checks full blocks and the
 * shorter tail by separate rules.
 */
#include "Signal.h"

#include <QTest>

#include <cmath>
#include <vector>

class tst_Signal : public QObject
{
    Q_OBJECT

private slots:
    void statistics();
    void thresholds();
    void denoiseBlocks_data();
    void denoiseBlocks();
};

void tst_Signal::statistics()
{
    const double v[] = {1, 2, 3, 4};
    QCOMPARE(Signal::mean(v, 4), 2.5);
    // The squared deviations add up to 5 and are divided by n - 1 = 3. A single value would make
    // that divisor 0, so its result is defined as 0.
    QCOMPARE(Signal::standardDeviation(v, 4), std::sqrt(5.0 / 3.0));
    QCOMPARE(Signal::standardDeviation(v, 1), 0.0);

    const double w[] = {3, -1, 7, -1, 7, 2};
    double lo = 0;
    double hi = 0;
    Signal::minMax(w, 6, &lo, &hi);
    QCOMPARE(lo, -1.0);
    QCOMPARE(hi, 7.0);
}

void tst_Signal::thresholds()
{
    std::vector<double> hard = {-3, -1, 0.5, 1, 2};
    // Magnitudes up to and including the threshold 1 are multiplied by 0.5; -3 and 2 stay as they
    // are.
    Signal::hardThreshold(hard.data(), 5, 1.0, 0.5);
    QCOMPARE(hard, (std::vector<double>{-3, -0.5, 0.25, 0.5, 2}));

    std::vector<double> soft = {-3, -1, 0.5, 1, 2};
    Signal::softThreshold(soft.data(), 5, 1.0, 0.0);
    QCOMPARE(soft, (std::vector<double>{-2, 0, 0, 0, 1}));

    std::vector<double> partial = {-3, 2};
    // The factor 0.25 weakens the shrinking from 1 to 0.75, so -3 becomes -2.25 and 2 becomes
    // 1.25.
    Signal::softThreshold(partial.data(), 2, 1.0, 0.25);
    QCOMPARE(partial, (std::vector<double>{-2.25, 1.25}));
}

void tst_Signal::denoiseBlocks_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("blockLength");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("tailThresholded");

    QTest::newRow("100 in 40s, tail of 20") << 100 << 40 << 0 << true;
    // A tail of 5 samples is left untouched, while one of 6 is thresholded like a block.
    QTest::newRow("85 in 40s, tail of 5") << 85 << 40 << 0 << false;
    QTest::newRow("86 in 40s, tail of 6") << 86 << 40 << 0 << true;
    QTest::newRow("universal threshold") << 100 << 40 << 1 << true;
    QTest::newRow("kind 2") << 100 << 40 << 2 << true;
}

void tst_Signal::denoiseBlocks()
{
    QFETCH(int, n);
    QFETCH(int, blockLength);
    QFETCH(int, kind);
    QFETCH(bool, tailThresholded);

    // Small noise with one spike per block and one in the tail: the spikes
    // survive, the noise is cut to 0 block by block.
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = 0.01 * ((i * 7919) % 13 - 6);
    const int tail = (n / blockLength) * blockLength;
    std::vector<int> spikes;
    for (int b = 0; b < tail; b += blockLength)
        spikes.push_back(b + blockLength / 2);
    spikes.push_back(tail + (n - tail) / 2);
    for (int s : spikes)
        x[s] = 5.0;
    const std::vector<double> before = x;

    Signal::denoiseBlocks(x.data(), n, blockLength, kind, false);

    for (int s : spikes)
        QCOMPARE(x[s], 5.0);
    for (int i = 0; i < tail; ++i) {
        if (x[i] != 5.0)
            QVERIFY2(x[i] == 0.0, qPrintable(QString::number(i)));
    }
    for (int i = tail; i < n; ++i) {
        if (x[i] == 5.0)
            continue;
        if (tailThresholded)
            QCOMPARE(x[i], 0.0);
        else
            QCOMPARE(x[i], before[i]);
    }
}

QTEST_APPLESS_MAIN(tst_Signal)
#include "tst_Signal.moc"
