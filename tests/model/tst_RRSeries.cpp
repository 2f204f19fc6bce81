#include <QtTest>

#include "RRSeries.h"

#include <limits>

class tst_RRSeries : public QObject
{
    Q_OBJECT
private slots:
    void intervalsFromPeaks_data();
    void intervalsFromPeaks();
    void fromPeaks_data();
    void fromPeaks();
    void window_data();
    void window();
};

void tst_RRSeries::intervalsFromPeaks_data()
{
    QTest::addColumn<QList<float>>("peaks");
    QTest::addColumn<QList<int>>("intervals");
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    QTest::newRow("truncated toward zero") << QList<float>{0, 800, 1600.7f} << QList<int>{800, 800};
    QTest::newRow("no peak") << QList<float>{} << QList<int>{};
    QTest::newRow("one peak") << QList<float>{1000} << QList<int>{};
    QTest::newRow("out of order") << QList<float>{1000, 0, 2000.9f} << QList<int>{-1000, 2000};
    QTest::newRow("far apart") << QList<float>{0, 3e9f, 0} << QList<int>{intMax, intMin};
    QTest::newRow("not a number") << QList<float>{0, std::numeric_limits<float>::quiet_NaN()}
                                  << QList<int>{0};
}

void tst_RRSeries::intervalsFromPeaks()
{
    QFETCH(QList<float>, peaks);
    QFETCH(QList<int>, intervals);
    QCOMPARE(RRSeries::intervalsFromPeaks(peaks), intervals);
}

void tst_RRSeries::fromPeaks_data()
{
    QTest::addColumn<QList<float>>("peaks");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QList<int>>("valid");
    QTest::addColumn<QList<int>>("markedInUnit");
    QTest::addColumn<QList<int>>("validInUnit");

    const int bpm = KavrolinthCommon::BPM;
    const int ms = KavrolinthCommon::MS;
    // Intervals 800, 810, 2000, 790: median 805, accepted from 483 to 1127.
    const QList<float> withLongBeat = {0, 800, 1610, 3610, 4400};
    QTest::newRow("long beat, bpm") << withLongBeat << bpm << QList<int>{800, 810, -2000, 790}
                                    << QList<int>{800, 810, 790} << QList<int>{75, 74, -30, 75}
                                    << QList<int>{75, 74, 75};
    QTest::newRow("long beat, ms") << withLongBeat << ms << QList<int>{800, 810, -2000, 790}
                                   << QList<int>{800, 810, 790} << QList<int>{800, 810, -2000, 790}
                                   << QList<int>{800, 810, 790};
    QTest::newRow("fewer than two peaks") << QList<float>{500} << bpm << QList<int>{} << QList<int>{}
                                          << QList<int>{} << QList<int>{};
    // A peak read back as 0 from a damaged line: -1000 must not turn into an
    // accepted 1000 when the marking negates it.
    QTest::newRow("peaks out of order")
        << QList<float>{0, 1000, 2000, 3000, 0, 4000, 5000} << ms
        << QList<int>{1000, 1000, 1000, -3000, -4000, 1000} << QList<int>{1000, 1000, 1000, 1000}
        << QList<int>{1000, 1000, 1000, -3000, -4000, 1000} << QList<int>{1000, 1000, 1000, 1000};
    // Nothing accepted: the unit lists stay empty.
    QTest::newRow("only rejected") << QList<float>{1000, 0, 2000} << bpm << QList<int>{-1000, -2000}
                                   << QList<int>{} << QList<int>{} << QList<int>{};
    // Two peaks at one time are no beat, whatever the marking says of 0 ms.
    QTest::newRow("doubled peak") << QList<float>{0, 800, 800, 1600, 2400} << ms
                                  << QList<int>{800, 0, 800, 800} << QList<int>{800, 800, 800}
                                  << QList<int>{800, 0, 800, 800} << QList<int>{800, 800, 800};
}

void tst_RRSeries::fromPeaks()
{
    QFETCH(QList<float>, peaks);
    QFETCH(int, unit);
    QFETCH(QList<int>, marked);
    QFETCH(QList<int>, valid);
    QFETCH(QList<int>, markedInUnit);
    QFETCH(QList<int>, validInUnit);

    const RRSeries series = RRSeries::fromPeaks(peaks, KavrolinthCommon::DimensionRR(unit));
    QCOMPARE(series.rrIntervals, RRSeries::intervalsFromPeaks(peaks));
    QCOMPARE(series.rrMarked, marked);
    QCOMPARE(series.rrValid, valid);
    QCOMPARE(series.rrMarkedInUnit, markedInUnit);
    QCOMPARE(series.rrValidInUnit, validInUnit);
    QCOMPARE(series.rhythmogram, QList<float>(markedInUnit.cbegin(), markedInUnit.cend()));
    QCOMPARE(int(series.unit), unit);
}

void tst_RRSeries::window_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");
    QTest::newRow("301 values from 0") << 301 << 0 << 0 << 300;
    QTest::newRow("segment offset") << 1000 << 450 << 450 << 300;
    QTest::newRow("last ten") << 1000 << 990 << 990 << 10;
    QTest::newRow("offset at the end") << 1000 << 1000 << 0 << 0;
    QTest::newRow("offset past the end") << 10 << 50 << 0 << 0;
    QTest::newRow("negative offset") << 20 << -5 << 0 << 20;
    QTest::newRow("no values") << 0 << 0 << 0 << 0;
}

void tst_RRSeries::window()
{
    QFETCH(int, count);
    QFETCH(int, offset);
    QFETCH(int, first);
    QFETCH(int, length);
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    const QList<int> window = RRSeries::window(values, offset);
    QCOMPARE(window.size(), length);
    if (length > 0) {
        QCOMPARE(window.first(), first);
        QCOMPARE(window.last(), first + length - 1);
    }
}

QTEST_GUILESS_MAIN(tst_RRSeries)
#include "tst_RRSeries.moc"
