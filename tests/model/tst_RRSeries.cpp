/*
 * Checks how RRSeries turns beat times in milliseconds into intervals, marks the rejected ones
 * with a negative sign, keeps the accepted ones in a list of their own and converts both to
 * milliseconds or beats per minute. Rows worked out by hand fix the results of intervalsFromPeaks,
 * fromPeaks and window. The incremental update is held against fromPeaks on the edited peaks: both
 * must leave the same lists. Edits come from tables and from seeded generators, so a failing run
 * can be repeated. The last test moves one set of beats up to 24 hours later and expects the same
 * intervals.
 */
#include <QtTest>

#include "ECGProcessor.h"
#include "HrvIndicators.h"
#include "RRSeries.h"
#include "StatisticsHelper.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

// Five minutes of a resting heart: a breathing wave and some jitter around
// 800 ms, whole milliseconds.
QList<int> restingIntervals()
{
    QList<int> rr;
    // The unsigned 32-bit state wraps on overflow, which is well defined, so the fixed start value
    // gives the same intervals on every run.
    quint32 state = 12345;
    for (int k = 0; k < 360; ++k) {
        state = state * 1103515245u + 12345u;
        const int jitter = int((state >> 16) % 31) - 15;
        // The wave adds at most 40 and the jitter at most 15 either way, so every interval lies
        // between 745 and 855 ms. Whatever their median, the accepted band then reaches at least
        // from 513 to 1043, and none is rejected. lateBeatsKeepTheirIntervals depends on that when
        // it expects rrValid to equal these intervals.
        rr.append(800 + int(std::lround(40.0 * std::sin(k * 2.0 * M_PI / 4.5))) + jitter);
    }
    return rr;
}

// The series of `after` updated from that of `before` is the one made
// anew, counts included, in either unit.
void checkUpdate(const QList<double> &before, const QList<double> &after)
{
    // The accepted band is found in milliseconds but two of the lists are in the unit, so an
    // update could be right in one unit and stale in the other.
    for (const auto unit : {KavrolinthCommon::MS, KavrolinthCommon::BPM}) {
        RRSeries::PlausibleCounts counts;
        RRSeries series = RRSeries::fromPeaks(before, unit, &counts);
        // Changes series and counts in place. They must describe exactly the peaks in before,
        // which is why both come from the same fromPeaks call.
        RRSeries::update(series, counts, before, after);
        RRSeries::PlausibleCounts freshCounts;
        const RRSeries fresh = RRSeries::fromPeaks(after, unit, &freshCounts);
        // A failed QCOMPARE returns from this helper only, not from the test that called it. Here
        // nothing follows the call, so the failure is still reported once for the row.
        QCOMPARE(series.rrIntervals, fresh.rrIntervals);
        QCOMPARE(series.rrMarked, fresh.rrMarked);
        QCOMPARE(series.rrValid, fresh.rrValid);
        QCOMPARE(series.rrMarkedInUnit, fresh.rrMarkedInUnit);
        QCOMPARE(series.rrValidInUnit, fresh.rrValidInUnit);
        QCOMPARE(series.rhythmogram, fresh.rhythmogram);
        QCOMPARE(series.unit, unit);
        QCOMPARE(counts.total, freshCounts.total);
        QVERIFY(counts.counts == freshCounts.counts);
    }
}

// Beats of some 800 ms with jitter, a few too early or too late.
QList<double> beats(int count, quint32 seed)
{
    // The same count and seed give the same peaks, so rows built on them stay comparable between
    // runs.
    QRandomGenerator random(seed);
    QList<double> peaks;
    double time = 500;
    for (int i = 0; i < count; ++i) {
        peaks.append(time);
        // Of the values 0 to 99, 0 to 2 give an early beat of 300 to 399 ms, 3 to 5 a late one of
        // 1500 to 1899 ms, and the rest 760 to 839 ms. With a median near 800 the band runs from
        // about 480 to 1120, so both rare kinds are rejected and the marking has work to do.
        const int chance = random.bounded(100);
        time += chance < 3 ? 300 + random.bounded(100) : chance < 6 ? 1500 + random.bounded(400)
                                                                   : 760 + random.bounded(80);
    }
    return peaks;
}

} // namespace

// QtTest finds the tests through the private slots and runs name_data before name, once for each
// row it adds. A renamed test needs its data slot renamed with it. updateAfterManyEdits has no
// data slot and runs once.
class tst_RRSeries : public QObject
{
    Q_OBJECT
private slots:
    void intervalsFromPeaks_data();
    void intervalsFromPeaks();
    void fromPeaks_data();
    void fromPeaks();
    void updateIsFromPeaks_data();
    void updateIsFromPeaks();
    void updateAfterManyEdits();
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
    // The difference is cut, not rounded: 1600.7 - 800 = 800.7 gives 800. Each list has one
    // interval fewer than it has peaks.
    QTest::newRow("truncated toward zero") << QList<double>{0, 800, 1600.7} << QList<int>{800, 800};
    QTest::newRow("no peak") << QList<double>{} << QList<int>{};
    QTest::newRow("one peak") << QList<double>{1000} << QList<int>{};
    QTest::newRow("out of order") << QList<double>{1000, 0, 2000.9} << QList<int>{-1000, 2000};
    // A difference of 3e9 does not fit an int, and converting it directly would be undefined
    // behaviour. The result must stop at the largest or the smallest int.
    QTest::newRow("far apart") << QList<double>{0, 3e9, 0} << QList<int>{intMax, intMin};
    // A NaN passes no range comparison, so clamping alone would not catch it before the conversion
    // to int. It must come out as 0.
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
    // Beats per minute are 60000 / interval, truncated with the sign kept: 60000 / 810 = 74.07
    // gives 74, and the rejected -2000 gives -30.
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

    // The unit travels through the data table as a plain int and becomes the enumeration again
    // here.
    const RRSeries series = RRSeries::fromPeaks(peaks, KavrolinthCommon::DimensionRR(unit));
    // rrIntervals keeps the intervals as measured. Only the marked lists carry the sign of a
    // rejection, so a negative value there may also be an interval that was negative from the
    // start.
    QCOMPARE(series.rrIntervals, RRSeries::intervalsFromPeaks(peaks));
    QCOMPARE(series.rrMarked, marked);
    QCOMPARE(series.rrValid, valid);
    QCOMPARE(series.rrMarkedInUnit, markedInUnit);
    QCOMPARE(series.rrValidInUnit, validInUnit);
    // The rhythmogram is the marked list in the chosen unit as floats, rejected beats included,
    // and is empty when that list is.
    QCOMPARE(series.rhythmogram, QList<float>(markedInUnit.cbegin(), markedInUnit.cend()));
    QCOMPARE(int(series.unit), unit);
}

void tst_RRSeries::updateIsFromPeaks_data()
{
    QTest::addColumn<QList<double>>("before");
    QTest::addColumn<QList<double>>("after");
    const QList<double> day = beats(400, 1);
    // The three helpers copy day before editing, so each row differs from the untouched list by
    // one edit.
    const auto with = [&day](qsizetype at, double time) {
        QList<double> peaks = day;
        peaks.insert(at, time);
        return peaks;
    };
    const auto without = [&day](qsizetype at) {
        QList<double> peaks = day;
        peaks.removeAt(at);
        return peaks;
    };
    const auto moved = [&day](qsizetype at, double by) {
        QList<double> peaks = day;
        peaks[at] += by;
        return peaks;
    };
    QTest::newRow("added in the middle") << day << with(200, (day.at(199) + day.at(200)) / 2);
    // Removing an inner peak joins its two intervals into one, while moving one by 5 ms lengthens
    // the interval before it and shortens the one after it by 5. At either end of the list only
    // one interval is affected.
    QTest::newRow("removed in the middle") << day << without(200);
    QTest::newRow("moved in the middle") << day << moved(200, 5);
    // The first peak lies at 500, so the new one lies at -200: a negative time with an ordinary
    // interval of 700 after it.
    QTest::newRow("added before the first") << day << with(0, day.first() - 700);
    QTest::newRow("added after the last") << day << with(day.size(), day.last() + 800);
    QTest::newRow("first removed") << day << without(0);
    QTest::newRow("last removed") << day << without(day.size() - 1);
    QTest::newRow("second removed") << day << without(1);
    QTest::newRow("first moved") << day << moved(0, -3);
    QTest::newRow("last moved") << day << moved(day.size() - 1, 3);
    QTest::newRow("no change") << day << day;
    // Makes an interval of 0 ms. The next row puts the time of peak 300 at index 100, which gives
    // one very long interval and then a negative one.
    QTest::newRow("added on a peak") << day << with(100, day.at(100));
    QTest::newRow("added out of order") << day << with(100, day.at(300));
    // About 1e9 ms still fits an int, so this interval is not clamped and has to be rejected for
    // its size.
    QTest::newRow("interval beyond any heart") << day << moved(day.size() - 1, 1e9);
    // Few intervals: one edit moves their median and the band with it.
    // Median 400, then 900: the two long intervals before the edit are
    // rejected, then accepted.
    QTest::newRow("band moves") << QList<double>{0, 1000, 2000, 2400, 2800, 3200}
                                << QList<double>{0, 1000, 2000, 2800, 3200};
    QTest::newRow("band moves the other way") << QList<double>{0, 1000, 2000, 2800, 3200}
                                              << QList<double>{0, 1000, 2000, 2400, 2800, 3200};
    QTest::newRow("nothing accepted after") << QList<double>{0, 800, 1600} << QList<double>{0, 800, 800};
    QTest::newRow("nothing accepted before") << QList<double>{0, 800, 800} << QList<double>{0, 800, 1600};
    QTest::newRow("two peaks to one") << QList<double>{0, 800} << QList<double>{0};
    QTest::newRow("one peak to two") << QList<double>{0} << QList<double>{0, 800};
    // No peak time is shared, so an update finds nothing to keep at either end, although all
    // intervals are 800 before and after.
    QTest::newRow("all replaced") << QList<double>{0, 800, 1600, 2400} << QList<double>{100, 900, 1700};
}

void tst_RRSeries::updateIsFromPeaks()
{
    QFETCH(QList<double>, before);
    QFETCH(QList<double>, after);
    checkUpdate(before, after);
}

void tst_RRSeries::updateAfterManyEdits()
{
    // Edits as a user makes them, one after another on the same series; the
    // marking stays that of the plausible intervals' median.
    QRandomGenerator random(3);
    QList<double> peaks = beats(600, 2);
    // The peaks left by the first unit are the start for the second. Each edit removes at most
    // one, so the 600 edits still find at least one of the 600 peaks when they draw a position.
    for (const auto unit : {KavrolinthCommon::MS, KavrolinthCommon::BPM}) {
        RRSeries::PlausibleCounts counts;
        RRSeries series = RRSeries::fromPeaks(peaks, unit, &counts);
        for (int edit = 0; edit < 300; ++edit) {
            QList<double> after = peaks;
            const qsizetype at = random.bounded(int(after.size()));
            switch (random.bounded(3)) {
            // The new beat lies 1 to 700 ms before the one at this index. Where the preceding
            // interval is shorter than that, it falls before the previous peak and makes a
            // negative interval.
            case 0: after.insert(at, after.at(at) - 1 - random.bounded(700)); break;
            case 1: after.removeAt(at); break;
            default: after[at] += random.bounded(41) - 20; break;
            }
            // The series is not rebuilt between edits, so an error left by one update stays and
            // shows in a later comparison.
            RRSeries::update(series, counts, peaks, after);
            peaks = after;
            const RRSeries fresh = RRSeries::fromPeaks(peaks, unit);
            QCOMPARE(series.rrMarked, fresh.rrMarked);
            QCOMPARE(series.rrValid, fresh.rrValid);
            QCOMPARE(series.rrMarkedInUnit, fresh.rrMarkedInUnit);
            QCOMPARE(series.rrValidInUnit, fresh.rrValidInUnit);
            QCOMPARE(series.rhythmogram, fresh.rhythmogram);
        }
        QList<int> plausible;
        for (int interval : std::as_const(series.rrIntervals)) {
            if (RRSeries::isPlausibleInterval(interval))
                plausible.append(interval);
        }
        // The running counts must give the same median as the plausible intervals listed one by
        // one; a count missed in any edit would shift it.
        QCOMPARE(counts.median(), median(plausible));
        const QList<int> marked = ECGProcessor::markRROutliers(plausible);
        // marked has entries for the plausible intervals only, so it needs an index of its own
        // that moves on only when such an interval is met.
        qsizetype next = 0;
        for (qsizetype i = 0; i < series.rrMarked.size(); ++i) {
            if (RRSeries::isPlausibleInterval(series.rrIntervals.at(i)))
                QCOMPARE(series.rrMarked.at(i), marked.at(next++));
        }
    }
}

void tst_RRSeries::window_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");
    // A window holds at most 300 values. From offset 450 it covers 450 to 749, and from 990 of
    // 1000 only the last ten are left.
    QTest::newRow("301 values from 0") << 301 << 0 << 0 << 300;
    QTest::newRow("segment offset") << 1000 << 450 << 450 << 300;
    QTest::newRow("last ten") << 1000 << 990 << 990 << 10;
    QTest::newRow("offset at the end") << 1000 << 1000 << 0 << 0;
    QTest::newRow("offset past the end") << 10 << 50 << 0 << 0;
    // An offset below zero counts as 0, so all 20 values are returned.
    QTest::newRow("negative offset") << 20 << -5 << 0 << 20;
    QTest::newRow("no values") << 0 << 0 << 0 << 0;
}

void tst_RRSeries::window()
{
    QFETCH(int, count);
    QFETCH(int, offset);
    QFETCH(int, first);
    QFETCH(int, length);
    // Each value equals its index, so the first and last value show where the window lies.
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    const QList<int> window = RRSeries::window(values, offset);
    QCOMPARE(window.size(), length);
    // first() and last() must not be called on an empty list; for those rows the size is the whole
    // check.
    if (length > 0) {
        QCOMPARE(window.first(), first);
        QCOMPARE(window.last(), first + length - 1);
    }
}

void tst_RRSeries::lateBeatsKeepTheirIntervals_data()
{
    QTest::addColumn<double>("hours");
    // 4 h is 14 400 000 ms, below 2^24 = 16 777 216, and 5 h is above it. Past that point a float
    // no longer holds every whole millisecond, and at 24 h its steps are 8 ms, so times kept as
    // float would fail the later rows.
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
    // The quarter is exact in a double even at 24 h, so each difference is a whole number and
    // truncation cannot lose a millisecond.
    QList<double> peaks{t};
    for (int interval : rr) {
        t += interval;
        peaks.append(t);
    }
    const RRSeries series = RRSeries::fromPeaks(peaks, KavrolinthCommon::MS);
    // The expected values come straight from the generated intervals, without passing through beat
    // times.
    const HrvIndicators::TimeDomain expected =
        HrvIndicators::timeDomain(QList<float>(rr.cbegin(), rr.cend()));
    const HrvIndicators::TimeDomain actual =
        HrvIndicators::timeDomain(QList<float>(series.rrValid.cbegin(), series.rrValid.cend()));
    // Serves the failure message only. The shorter length bounds the loop, as the lists may differ
    // in size when the test fails.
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
    // RMSSD is built from differences between neighbouring intervals, so errors of a few
    // milliseconds in single beats change it directly.
    QCOMPARE(actual.rmssd, expected.rmssd);
}

// The class is declared in a .cpp, so its moc output has to be included below; without it the
// meta-object is undefined and linking fails.
QTEST_GUILESS_MAIN(tst_RRSeries)
#include "tst_RRSeries.moc"
