#include <QtTest>

#include "HrvIndicators.h"
#include "RRSeries.h"

#include <cmath>
#include <limits>

namespace {

// Five minutes of a resting heart: a breathing wave and some jitter around
// 800 ms, whole milliseconds.
QList<int> restingIntervals()
{
    QList<int> rr;
    quint32 state = 12345;
    for (int k = 0; k < 360; ++k) {
        state = state * 1103515245u + 12345u;
        const int jitter = int((state >> 16) % 31) - 15;
        rr.append(800 + int(std::lround(40.0 * std::sin(k * 2.0 * M_PI / 4.5))) + jitter);
    }
    return rr;
}

} // namespace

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
    void lateBeatsKeepTheirIntervals_data();
    void lateBeatsKeepTheirIntervals();
};

void tst_RRSeries::intervalsFromPeaks_data()
{
    QTest::addColumn<QList<double>>("peaks");
    QTest::addColumn<QList<int>>("intervals");
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    QTest::newRow("truncated toward zero") << QList<double>{0, 800, 1600.7} << QList<int>{800, 800};
    QTest::newRow("no peak") << QList<double>{} << QList<int>{};
    QTest::newRow("one peak") << QList<double>{1000} << QList<int>{};
    QTest::newRow("out of order") << QList<double>{1000, 0, 2000.9} << QList<int>{-1000, 2000};
    QTest::newRow("far apart") << QList<double>{0, 3e9, 0} << QList<int>{intMax, intMin};
    QTest::newRow("not a number") << QList<double>{0, std::numeric_limits<double>::quiet_NaN()}
                                  << QList<int>{0};
}

void tst_RRSeries::intervalsFromPeaks()
{
    QFETCH(QList<double>, peaks);
    QFETCH(QList<int>, intervals);
    QCOMPARE(RRSeries::intervalsFromPeaks(peaks), intervals);
}

void tst_RRSeries::fromPeaks_data()
{
    QTest::addColumn<QList<double>>("peaks");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QList<int>>("valid");
    QTest::addColumn<QList<int>>("markedInUnit");
    QTest::addColumn<QList<int>>("validInUnit");

    const int bpm = KavrolinthCommon::BPM;
    const int ms = KavrolinthCommon::MS;
    // Intervals 800, 810, 2000, 790: median 805, accepted from 483 to 1127.
    const QList<double> withLongBeat = {0, 800, 1610, 3610, 4400};
    QTest::newRow("long beat, bpm") << withLongBeat << bpm << QList<int>{800, 810, -2000, 790}
                                    << QList<int>{800, 810, 790} << QList<int>{75, 74, -30, 75}
                                    << QList<int>{75, 74, 75};
    QTest::newRow("long beat, ms") << withLongBeat << ms << QList<int>{800, 810, -2000, 790}
                                   << QList<int>{800, 810, 790} << QList<int>{800, 810, -2000, 790}
                                   << QList<int>{800, 810, 790};
    QTest::newRow("fewer than two peaks") << QList<double>{500} << bpm << QList<int>{} << QList<int>{}
                                          << QList<int>{} << QList<int>{};
    // A peak read back as 0 from a damaged line: -1000 must not turn into an
    // accepted 1000 when the marking negates it.
    QTest::newRow("peaks out of order")
        << QList<double>{0, 1000, 2000, 3000, 0, 4000, 5000} << ms
        << QList<int>{1000, 1000, 1000, -3000, -4000, 1000} << QList<int>{1000, 1000, 1000, 1000}
        << QList<int>{1000, 1000, 1000, -3000, -4000, 1000} << QList<int>{1000, 1000, 1000, 1000};
    // Nothing accepted: the unit lists stay empty.
    QTest::newRow("only rejected") << QList<double>{1000, 0, 0} << bpm << QList<int>{-1000, 0}
                                   << QList<int>{} << QList<int>{} << QList<int>{};
    // An interval out of order takes no part in judging the others.
    QTest::newRow("beat after a peak out of order")
        << QList<double>{1000, 0, 2000} << bpm << QList<int>{-1000, 2000} << QList<int>{2000}
        << QList<int>{-60, 30} << QList<int>{30};
    // Times from a damaged peak list give intervals no heart produces: they
    // are rejected without moving the median of the others (three of them
    // would have made 2^30 ms the typical beat) and without arithmetic (the
    // lowest int has no negation).
    const double big = 1073741824.0;
    const int intMin = std::numeric_limits<int>::min();
    QTest::newRow("intervals beyond any heart")
        << QList<double>{0, 800, 800 + big, 800 + 2 * big, 800 + 3 * big, 1600 + 3 * big} << ms
        << QList<int>{800, -1073741824, -1073741824, -1073741824, 800} << QList<int>{800, 800}
        << QList<int>{800, -1073741824, -1073741824, -1073741824, 800} << QList<int>{800, 800};
    QTest::newRow("time of -1e10 ms") << QList<double>{0, -1e10} << ms << QList<int>{intMin} << QList<int>{}
                                      << QList<int>{} << QList<int>{};
    // Two peaks at one time are no beat, whatever the marking says of 0 ms.
    QTest::newRow("doubled peak") << QList<double>{0, 800, 800, 1600, 2400} << ms
                                  << QList<int>{800, 0, 800, 800} << QList<int>{800, 800, 800}
                                  << QList<int>{800, 0, 800, 800} << QList<int>{800, 800, 800};
}

void tst_RRSeries::fromPeaks()
{
    QFETCH(QList<double>, peaks);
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

void tst_RRSeries::lateBeatsKeepTheirIntervals_data()
{
    QTest::addColumn<double>("hours");
    for (double hours : {0.0, 4.0, 5.0, 12.0, 23.0, 24.0})
        QTest::addRow("beats after %g h", hours) << hours;
}

// A day-long record's last beats lie some 86 400 000 ms from its start; their
// intervals and the indicators drawn from them must be those of the same
// beats at the start.
void tst_RRSeries::lateBeatsKeepTheirIntervals()
{
    QFETCH(double, hours);
    const QList<int> rr = restingIntervals();
    // A quarter millisecond past the hour, as a peak between two samples lies.
    double t = hours * 3600000.0 + 0.25;
    QList<double> peaks{t};
    for (int interval : rr) {
        t += interval;
        peaks.append(t);
    }
    const RRSeries series = RRSeries::fromPeaks(peaks, KavrolinthCommon::MS);
    const HrvIndicators::TimeDomain expected =
        HrvIndicators::timeDomain(QList<float>(rr.cbegin(), rr.cend()));
    const HrvIndicators::TimeDomain actual =
        HrvIndicators::timeDomain(QList<float>(series.rrValid.cbegin(), series.rrValid.cend()));
    int worst = 0;
    for (qsizetype i = 0; i < std::min(rr.size(), series.rrIntervals.size()); ++i)
        worst = std::max(worst, std::abs(series.rrIntervals.at(i) - rr.at(i)));
    QVERIFY2(series.rrIntervals == rr && series.rrValid == rr,
             qPrintable(QStringLiteral("intervals off by up to %1 ms; RMSSD %2 ms, not %3 ms; "
                                       "SDNN %4 ms, not %5 ms")
                            .arg(worst)
                            .arg(actual.rmssd, 0, 'f', 3)
                            .arg(expected.rmssd, 0, 'f', 3)
                            .arg(actual.sdnn, 0, 'f', 3)
                            .arg(expected.sdnn, 0, 'f', 3)));
    QCOMPARE(actual.rmssd, expected.rmssd);
}

QTEST_GUILESS_MAIN(tst_RRSeries)
#include "tst_RRSeries.moc"
