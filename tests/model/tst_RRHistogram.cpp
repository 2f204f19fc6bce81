#include <QtTest>

#include "RRHistogram.h"

using Bins = QMap<int, int>;

class tst_RRHistogram : public QObject
{
    Q_OBJECT
private slots:
    void make_data();
    void make();
};

namespace {

QList<int> repeated(const QList<std::pair<int, int>> &valueAndCount)
{
    QList<int> values;
    for (const auto &[value, count] : valueAndCount)
        values.append(QList<int>(count, value));
    return values;
}

} // namespace

void tst_RRHistogram::make_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("unit");
    QTest::addColumn<Bins>("bins");
    QTest::addColumn<int>("maxCount");

    const int ms = KavrolinthCommon::MS;
    const int bpm = KavrolinthCommon::BPM;
    QTest::newRow("worked window") << QList<int>{800, 800, 810, 810, 810, 820, 820} << 0 << ms
                                   << Bins{{800, 2}, {810, 3}, {820, 2}} << 3;
    QTest::newRow("every value once") << QList<int>{790, 800, 805, 812} << 0 << ms << Bins{} << 1;
    QTest::newRow("empty") << QList<int>{} << 0 << ms << Bins{} << 0;
    QTest::newRow("offset past the end") << QList<int>{800, 800} << 2 << ms << Bins{} << 0;
    // The largest bin has 150, so bins of 2 or fewer are sparse: the 3 at
    // 700 stops the trimming from below, the 150 at 800 from above; the
    // sparse bin between them stays.
    QTest::newRow("threshold of two")
        << repeated({{600, 1}, {650, 2}, {700, 3}, {750, 1}, {800, 150}, {900, 2}, {950, 1}})
        << 0 << ms << Bins{{700, 3}, {750, 1}, {800, 150}} << 150;
    // Only the first 300 values from the offset count: the 800s before it
    // and the 900s after the window are left out.
    QTest::newRow("window of 300 from the offset")
        << repeated({{800, 10}, {700, 150}, {750, 150}, {900, 40}}) << 10 << ms
        << Bins{{700, 150}, {750, 150}} << 150;
    // In beats per minute: 800 -> 75, 810 -> 74, 790 -> 75 (truncated).
    QTest::newRow("beats per minute") << QList<int>{800, 810, 790, 810, 800} << 0 << bpm
                                      << Bins{{74, 2}, {75, 3}} << 3;
    // Keys far apart are walked by key, not value by value.
    QTest::newRow("keys far apart") << QList<int>{1, 1, 2000000000, 2000000000} << 0 << ms
                                    << Bins{{1, 2}, {2000000000, 2}} << 2;
}

void tst_RRHistogram::make()
{
    QFETCH(QList<int>, values);
    QFETCH(int, offset);
    QFETCH(int, unit);
    QFETCH(Bins, bins);
    QFETCH(int, maxCount);
    const RRHistogram histogram =
        RRHistogram::make(values, offset, KavrolinthCommon::DimensionRR(unit));
    QCOMPARE(histogram.bins, bins);
    QCOMPARE(histogram.maxCount, maxCount);
}

QTEST_GUILESS_MAIN(tst_RRHistogram)
#include "tst_RRHistogram.moc"
