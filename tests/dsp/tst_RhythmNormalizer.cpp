/*
 * Checks how raw values are scaled to 0 to 100 between a low and a top level that follow recent
 * history, and how the result is smoothed. One test lets the levels move from their default start;
 * several others pin both levels through a helper, so that clamping, averaging, partial values and
 * gaps can be checked on their own. An entered value normally reaches the last sample, the history
 * and the returned smoothed value, and the tests read these separately because they hold different
 * stages of one result. Each test builds its own normaliser, so no state passes between them.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "RhythmNormalizer.h"

namespace {

// Levels pinned by their bounds: the normalised value is then the raw value
// scaled between low and top, which isolates clamping and smoothing.
RhythmNormalizer pinned(float low, float top, int averaging, bool limitTo100 = true)
{
    // The order is starting low and top, bounds and history length of the low level, bounds and
    // history length of the top level, overall history size, averaging length and limit. Giving
    // each level equal bounds leaves it a single permitted value, so the history cannot move it.
    return RhythmNormalizer(low, top, low, low, 1000, top, top, 10, 1000, averaging, limitTo100);
}

} // namespace

class tst_RhythmNormalizer : public QObject
{
    Q_OBJECT
private slots:
    void levelsFollowHistory();
    void inputClamping_data();
    void inputClamping();
    void integerMovingAverage_data();
    void integerMovingAverage();
    void scaleNeverCollapses();
    void partialValues();
    void gapKeepsLevels();
    void withoutHistory();
    void setterBounds_data();
    void setterBounds();
    void initResets();
};

// From the default start (a history swinging between 0 and 100) two values of 50.
void tst_RhythmNormalizer::levelsFollowHistory()
{
    RhythmNormalizer normalizer;
    QCOMPARE(normalizer.getLow(), 0.0f);
    QCOMPARE(normalizer.getTop(), 100.0f);

    // With levels of 0.1 and 100, the value 50 lies at 49.9 / 99.9, or 49.95 percent. The smoothed
    // return value drops the fraction and is 49, while getLastValue keeps 49.95.
    QCOMPARE(normalizer.addValue(50, 1000), 49.0f);
    QCOMPARE(normalizer.getLow(), 0.1f);
    QCOMPARE(normalizer.getTop(), 100.0f);
    QVERIFY(std::abs(normalizer.getLastValue() - 49.95f) < 1e-4f);

    // The top has fallen to 83.3333, so 50 is normalised to 60. Smoothing adds the integers 49 and
    // 60, and 109 / 2 is cut to 54.
    QCOMPARE(normalizer.addValue(50, 2000), 54.0f);
    QCOMPARE(normalizer.getLow(), 0.0f);
    QVERIFY(std::abs(normalizer.getTop() - 83.3333f) < 1e-3f);
    QCOMPARE(normalizer.getLastValue(), 60.0f);

    const RhythmNormSample sample = normalizer.getLastSample();
    QCOMPARE(sample.value, 50.0f);
    QCOMPARE(sample.low, 0.0f);
    QCOMPARE(sample.top, normalizer.getTop());
    QCOMPARE(sample.normalized, 54.0f);
    QCOMPARE(sample.time, qint64(2000));
    QCOMPARE(sample.flag, false);
    // The history holds values from before smoothing, so its second entry is 60 and not 54. The
    // first was checked to a tolerance above.
    QCOMPARE(normalizer.getHistoryOfValues(), (QList<float>{normalizer.getHistoryOfValues().first(), 60.0f}));
}

void tst_RhythmNormalizer::inputClamping_data()
{
    QTest::addColumn<float>("input");
    QTest::addColumn<bool>("limitTo100");
    QTest::addColumn<float>("entered");
    QTest::addColumn<float>("normalized");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("negative") << -5.0f << true << 0.0f << 0.0f;
    QTest::newRow("above 100, limited") << 150.0f << true << 100.0f << 100.0f;
    QTest::newRow("above 100, unlimited") << 150.0f << false << 150.0f << 150.0f;
    QTest::newRow("far above, unlimited") << 1e30f << false << 1e30f << 1e30f;
    // Comparisons with NaN are false, so an ordinary range check can let it through, and it would
    // then spoil any sum it entered. It has to count as 0.
    QTest::newRow("not a number") << nan << true << 0.0f << 0.0f;
    QTest::newRow("inside") << 42.5f << true << 42.5f << 42.5f;
}

void tst_RhythmNormalizer::inputClamping()
{
    QFETCH(float, input);
    QFETCH(bool, limitTo100);
    QFETCH(float, entered);
    QFETCH(float, normalized);
    RhythmNormalizer normalizer = pinned(0, 100, 1, limitTo100);
    normalizer.addValue(input, 7);
    QCOMPARE(normalizer.getLastSample().value, entered);
    QCOMPARE(normalizer.getLastValue(), normalized);
    QCOMPARE(normalizer.getLow(), 0.0f);
    QCOMPARE(normalizer.getTop(), 100.0f);
}

// The smoothed value averages the truncated normalised values as integers.
void tst_RhythmNormalizer::integerMovingAverage_data()
{
    QTest::addColumn<int>("averaging");
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<float>("result");

    // 50.9 and 51.9 become 50 and 51, and 101 / 2 gives 50. Averaging the floats first would give
    // 51.4, and so 51.
    QTest::newRow("truncated before averaging") << 2 << QList<float>{50.9f, 51.9f} << 50.0f;
    QTest::newRow("oldest value leaves the window") << 2 << QList<float>{90, 10, 20} << 15.0f;
    QTest::newRow("zero length acts as one") << 0 << QList<float>{80, 30.7f} << 30.0f;
    // 300 keeps its low 8 bits: a window of 44, so the first 100 has left it.
    QList<float> longRun{100};
    longRun.append(QList<float>(44, 0.0f));
    QTest::newRow("length above 255") << 300 << longRun << 0.0f;
    // With one more place in the window the 100 still counts, and 100 / 45 is cut to 2.
    QTest::newRow("45 would still see it") << 45 << longRun << 2.0f;
}

void tst_RhythmNormalizer::integerMovingAverage()
{
    QFETCH(int, averaging);
    QFETCH(QList<float>, values);
    QFETCH(float, result);
    RhythmNormalizer normalizer = pinned(0, 100, averaging);
    float last = -1;
    for (float value : std::as_const(values))
        last = normalizer.addValue(value, 0);
    QCOMPARE(last, result);
}

// Bounds that would put the upper level below the lower one.
void tst_RhythmNormalizer::scaleNeverCollapses()
{
    // The low level is pinned to 50 and the top to 20. The top has to end up 0.01 above the low,
    // which keeps the divisor of the normalisation above zero.
    RhythmNormalizer normalizer = pinned(50, 20, 1);
    normalizer.addValue(50.005f, 0);
    QCOMPARE(normalizer.getLow(), 50.0f);
    QCOMPARE(normalizer.getTop(), 50.01f);
    // 50.005 is halfway between 50 and 50.01. Floats near 50 are about 0.000004 apart, which is
    // noticeable in a span of 0.01, hence the wide tolerance.
    QVERIFY(std::abs(normalizer.getLastValue() - 50.0f) < 0.1f);
    normalizer.addValue(10, 0);
    QCOMPARE(normalizer.getLastValue(), 0.0f);
}

void tst_RhythmNormalizer::partialValues()
{
    RhythmNormalizer normalizer = pinned(0, 100, 1);
    // With nothing pending the call returns false and enters nothing, so the time 5 is not taken
    // over.
    QVERIFY(!normalizer.addValueFromPartial(5));
    QCOMPARE(normalizer.getLastSample().time, qint64(0));
    QVERIFY(normalizer.getHistoryOfValues().isEmpty());

    for (float value : {10.0f, 20.0f, 30.0f})
        normalizer.addPartialValue(value);
    QCOMPARE(normalizer.partialValuesCount(), 3);
    // The three pending values enter as one value of 20 with the time passed here, and are used up
    // by it.
    QVERIFY(normalizer.addValueFromPartial(5));
    QCOMPARE(normalizer.partialValuesCount(), 0);
    QCOMPARE(normalizer.getLastSample().value, 20.0f);
    QCOMPARE(normalizer.getLastSample().time, qint64(5));

    normalizer.addPartialValue(1);
    normalizer.clearPartialValues();
    QVERIFY(!normalizer.addValueFromPartial(6));
    QCOMPARE(normalizer.getHistoryOfValues(), QList<float>{20.0f});
}

// A gap moves the sample's time and, once expired, zeroes only the value
// shown: the next value is normalised against the levels from before.
void tst_RhythmNormalizer::gapKeepsLevels()
{
    RhythmNormalizer normalizer = pinned(0, 100, 1);
    normalizer.addValue(40, 10);
    const RhythmNormSample before = normalizer.getLastSample();

    normalizer.markGap(20, false);
    RhythmNormSample held = normalizer.getLastSample();
    QCOMPARE(held.time, qint64(20));
    QCOMPARE(held.normalized, 40.0f);
    QCOMPARE(held.value, before.value);

    normalizer.markGap(30, true);
    held = normalizer.getLastSample();
    QCOMPARE(held.time, qint64(30));
    QCOMPARE(held.normalized, 0.0f);
    QCOMPARE(held.low, before.low);
    QCOMPARE(held.top, before.top);
    QCOMPARE(normalizer.getHistoryOfValues(), QList<float>{40.0f});

    QCOMPARE(normalizer.addValue(60, 40), 60.0f);
}

void tst_RhythmNormalizer::withoutHistory()
{
    RhythmNormalizer normalizer(0, 100, 0, 100, 1000, 0, 100, 10, 0);
    QCOMPARE(normalizer.addValue(50, 3), 0.0f);
    QCOMPARE(normalizer.addValue(70, 4), 0.0f);
    QVERIFY(normalizer.getHistoryOfValues().isEmpty());
    // A history size of 0 makes addValue return 0 and store nothing, so the sample still has its
    // initial value of -1.
    QCOMPARE(normalizer.getLastSample().value, -1.0f);
    QCOMPARE(normalizer.getLastValue(), 0.0f);

    // A setter never stores a size that would switch the history off.
    normalizer.setHistorySize(0);
    QCOMPARE(normalizer.getHistorySize(), 1);
    QCOMPARE(normalizer.addValue(50, 5), 50.0f);
}

void tst_RhythmNormalizer::setterBounds_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("stored");
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -7 << 1;
    QTest::newRow("inside") << 250 << 250;
    QTest::newRow("too large") << 200000 << 100000;
}

void tst_RhythmNormalizer::setterBounds()
{
    QFETCH(int, size);
    QFETCH(int, stored);
    RhythmNormalizer normalizer;
    normalizer.setHistorySize(size);
    normalizer.setHistorySizeLow(size);
    normalizer.setHistorySizeTop(size);
    QCOMPARE(normalizer.getHistorySize(), stored);
    QCOMPARE(normalizer.getHistorySizeLow(), stored);
    QCOMPARE(normalizer.getHistorySizeTop(), stored);
}

void tst_RhythmNormalizer::initResets()
{
    // Limit, history and pending values are all changed before init, so the checks after it show
    // that it replaces old state.
    RhythmNormalizer normalizer;
    normalizer.setLimitTo100(false);
    QVERIFY(!normalizer.isLimitedTo100());
    normalizer.addValue(80, 1);
    normalizer.addPartialValue(3);

    // Initial levels below their minimums start at the minimums.
    normalizer.init(-10, 5, 2, 90, 100, 10, 95, 5, 100, 4, true);
    QCOMPARE(normalizer.getLow(), 2.0f);
    QCOMPARE(normalizer.getTop(), 10.0f);
    QVERIFY(normalizer.isLimitedTo100());
    QCOMPARE(normalizer.getHistorySize(), 100);
    QCOMPARE(normalizer.getHistorySizeLow(), 100);
    QCOMPARE(normalizer.getHistorySizeTop(), 5);
    QCOMPARE(normalizer.partialValuesCount(), 0);
    QVERIFY(normalizer.getHistoryOfValues().isEmpty());
}

QTEST_APPLESS_MAIN(tst_RhythmNormalizer)
#include "tst_RhythmNormalizer.moc"
