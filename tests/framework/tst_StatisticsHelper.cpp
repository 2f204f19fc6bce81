/*
 * Checks the free functions of StatisticsHelper (means, medians, smoothing, scaling, clamping,
 * angle wrapping and point geometry) against values worked out by hand or recomputed by a plain
 * sort. Qt Test runs the private slots one after another; a slot whose name ends in _data fills a
 * table, and the slot without that ending then runs once per row, reading it through QFETCH. The
 * slots share no fields, so they can be run singly or reordered. Much of the input sits at the
 * edges: empty lists, one value, integer limits, NaN, infinities and windows that leave the list.
 */
#include <QtTest>
#include <QRandomGenerator>

#include "StatisticsHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Several slots bear the name of the function they test, and inside the class the slot hides the
// free function. That is why such calls are written with a leading ::, as in ::average; without it
// the compiler would find the slot, which takes no arguments.
class tst_StatisticsHelper : public QObject
{
    Q_OBJECT
private slots:
    void average();
    void median();
    void medianInPlace();
    void medianParams_data();
    void medianParams();
    void minmax();
    void meanVarianceDeviation();
    void smoothen_data();
    void smoothen();
    void smoothenInt();
    void scalingAndConversion();
    void clamping();
    void limitAngle_data();
    void limitAngle();
    void limitAngleEndsOnAnyInput_data();
    void limitAngleEndsOnAnyInput();
    void powerInt();
    void points();
};

void tst_StatisticsHelper::average()
{
    QCOMPARE(::average(QList<int>{1, 2}), 1); // integer division
    QCOMPARE(::average(QList<int>{-1, -2}), -1); // truncated toward zero
    QCOMPARE(::average(QList<float>{1, 2}), 1.5f);
    QCOMPARE(::average(QList<double>{7}), 7.0);
    QCOMPARE(::average(std::vector<double>{1, 2, 6}), 3.0);
    QCOMPARE(::average(std::vector<float>{}), 0.0f);
    QCOMPARE(::average(QList<int>{}), 0);
    // The sum of ints does not overflow on the way to the mean.
    const int big = std::numeric_limits<int>::max();
    // Three times 2147483647 is 6442450941, which needs more than 32 bits, so the running sum has
    // to be wider than the element type.
    QCOMPARE(::average(QList<int>{big, big, big}), big);
    QCOMPARE(sum(QList<double>{0.5, 1.5, -1}), 1.0);
    QCOMPARE(sum(QList<double>{}), 0.0);
}

void tst_StatisticsHelper::median()
{
    // An even count takes the mean of the two middle values in the element type: 3.5 becomes 3
    // here and -3.5 becomes -3 on the next line, both cut toward zero, while the float list keeps
    // 3.5.
    QCOMPARE(::median(QList<int>{4, 3}), 3);
    QCOMPARE(::median(QList<int>{-3, -4}), -3);
    QCOMPARE(::median(QList<float>{4, 3}), 3.5f);
    QCOMPARE(::median(QList<double>{5, 1, 3}), 3.0);
    QCOMPARE(::median(std::vector<double>{9, 1, 4, 2}), 3.0);
    QCOMPARE(::median(std::vector<float>{2}), 2.0f);
    const int big = std::numeric_limits<int>::max();
    // The two middle values add up to more than an int can hold, yet their mean, big - 1, fits;
    // the addition must therefore be done in a wider type.
    QCOMPARE(::median(QList<int>{big, big - 2}), big - 1);

    // Empty input gives 0 whatever the container.
    QCOMPARE(::median(QList<int>{}), 0);
    QCOMPARE(::median(QList<float>{}), 0.0f);
    QCOMPARE(::median(QList<double>{}), 0.0);
    QCOMPARE(::median(std::vector<float>{}), 0.0f);
    QCOMPARE(::median(std::vector<double>{}), 0.0);

    // The argument is the caller's copy: it stays unsorted.
    const QList<double> values{3, 1, 2};
    ::median(values);
    QCOMPARE(values, (QList<double>{3, 1, 2}));

    // The middle of the sorted list, whatever the order, the repeats and the
    // parity of the count (the lower middle value lies anywhere before the
    // upper one once the middle is placed).
    QRandomGenerator random(7);
    // The counts pair odd with even sizes. A spread of 3 gives values from -1 to 1, so long lists
    // are full of repeats; a spread of 1000 gives -333 to 666. The fixed seed makes a failure
    // repeatable.
    for (int count : {1, 2, 3, 4, 5, 10, 11, 100, 101, 1000, 1001}) {
        for (int spread : {3, 1000}) {
            QList<int> list;
            for (int i = 0; i < count; ++i)
                list.append(random.bounded(spread) - spread / 3);
            QList<int> sorted = list;
            std::sort(sorted.begin(), sorted.end());
            // For an odd count both indexes meet: 5 gives 2 and 2. For an even count they are
            // neighbours: 4 gives 1 and 2. One formula thus serves both parities.
            const qint64 lower = sorted.at((count - 1) / 2);
            const qint64 upper = sorted.at(count / 2);
            // The cast cuts toward zero, which the int median has to match: middle values -1 and 0
            // give -0.5 and hence 0.
            QCOMPARE(::median(list), int(double(lower + upper) * 0.5));
            const QList<double> doubles(list.cbegin(), list.cend());
            QCOMPARE(::median(doubles), (double(lower) + double(upper)) * 0.5);
        }
    }
}

// The in-place median reads keys of the float bits rather than comparing:
// it must give the sorting median's value for every sign, size and spacing,
// including values that share the keys' upper half and lists longer than
// one piece between two questions of the stop.
void tst_StatisticsHelper::medianInPlace()
{
    const float inf = std::numeric_limits<float>::infinity();
    // Hand-picked cases come first: no values, zeros of both signs, even counts, infinities, near
    // neighbours of 1 and numbers too small for the normal float range. Random lists are appended
    // below.
    QList<QList<float>> lists{
        {},
        {-0.0f},
        {0.0f, -0.0f, 0.0f},
        {3.0f, -2.5f},
        {-1.0f, -3.0f, -2.0f, -4.0f},
        {inf, -inf, 1.0f},
        {1.0f, 1.0000001f, 1.0000002f, 0.9999999f}, // one bin of the upper half
        {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), 0.0f, 5e-39f},
    };
    QRandomGenerator random(11);
    // The last two counts are 1048579 and 2097154, one odd and one even, both above 2^20 so that
    // the work spans several pieces.
    for (int count : {5, 6, 1001, (1 << 20) + 3, (1 << 21) + 2}) {
        for (double spread : {1e-3, 1.0, 1e6}) {
            QList<float> list(count);
            // Subtracting 0.3 from a number in [0, 1) makes roughly three values in ten negative,
            // so both signs occur in the long lists.
            for (float &v : list)
                v = float((random.generateDouble() - 0.3) * spread);
            lists.append(list);
        }
    }
    for (const QList<float> &list : std::as_const(lists)) {
        // A start value that the call has to replace, even for the empty list, where the median is
        // 0.
        float inPlace = -12345.0f;
        // An empty stop function means nobody interrupts: the call must run to the end and return
        // true. The copying overload then serves as the reference.
        QVERIFY(::median(list, {}, &inPlace));
        QCOMPARE(inPlace, ::median(list));
    }

    // Stopped at the first question and later on a long list: no answer.
    const QList<float> &longest = lists.last();
    for (int answerAt : {1, 2, 3, 5}) {
        int asked = 0;
        float result = -7.0f;
        // The stop function says yes at question number answerAt. The call must then return false,
        // ask no further question and leave the result at -7, so a caller can't mistake a
        // half-done search for a median.
        QVERIFY(!::median(longest, [&] { return ++asked >= answerAt; }, &result));
        QCOMPARE(asked, answerAt);
        QCOMPARE(result, -7.0f);
    }
}

void tst_StatisticsHelper::medianParams_data()
{
    // The rows below write 1u and 2u because Qt Test wants values of exactly the column's type; a
    // plain 1 would be an int and fail at run time.
    QTest::addColumn<unsigned>("index");
    QTest::addColumn<unsigned>("halfWidth");
    QTest::addColumn<double>("expected");
    // List: 10, 50, 20, 40, 30
    QTest::newRow("window starts before the list") << 1u << 2u << 0.0;
    QTest::newRow("whole list") << 2u << 2u << 30.0;
    // The window covers index - halfWidth to index + halfWidth, here 1 to 3: the values 50, 20, 40
    // sort to 20, 40, 50, with 40 in the middle.
    QTest::newRow("inner window") << 2u << 1u << 40.0;
    // The window would need indexes 3 to 5, but the last is 4. A window that does not fit is
    // answered with 0, not shortened.
    QTest::newRow("window ends past the list") << 4u << 1u << 0.0;
    QTest::newRow("half width zero") << 4u << 0u << 30.0;
    QTest::newRow("index past the list") << 5u << 0u << 0.0;
    // The window's start, index minus half width, comes to 0 and looks valid, so it is the far end
    // that must rule this window out.
    QTest::newRow("huge values do not wrap") << 4294967295u << 4294967295u << 0.0;
}

void tst_StatisticsHelper::medianParams()
{
    QFETCH(unsigned, index);
    QFETCH(unsigned, halfWidth);
    QFETCH(double, expected);
    QCOMPARE(::medianParams({10, 50, 20, 40, 30}, index, halfWidth), expected);
}

void tst_StatisticsHelper::minmax()
{
    // Start values no real result could give, since the minimum lies above the maximum. Empty
    // input must leave both as they are, so callers have to preset them.
    int imin = 99, imax = -99;
    ::minmax(QList<int>{}, imin, imax);
    QCOMPARE(imin, 99);
    QCOMPARE(imax, -99);
    ::minmax(std::vector<int>{}, imin, imax);
    QCOMPARE(imin, 99);

    ::minmax(QList<int>{3, -2, 8, 0}, imin, imax);
    QCOMPARE(imin, -2);
    QCOMPARE(imax, 8);

    double dmin = 0, dmax = 0;
    ::minmax(std::vector<double>{5.5}, dmin, dmax);
    QCOMPARE(dmin, 5.5);
    QCOMPARE(dmax, 5.5);

    float fmin = 0, fmax = 0;
    ::minmax(QList<float>{-0.0f, 0.0f}, fmin, fmax); // equal values: the first is kept
    // -0.0 and 0.0 compare equal, so the sign bit is the way to tell which of the two was kept.
    QVERIFY(std::signbit(fmin) && std::signbit(fmax));
}

void tst_StatisticsHelper::meanVarianceDeviation()
{
    double mean = -1, variance = -1, deviation = -1;
    // The squared distances from the mean 5 add up to 9+1+1+1+0+0+4+16 = 32. The divisor is 7, one
    // less than the count, so this is the sample variance.
    m_d_cko(QList<double>{2, 4, 4, 4, 5, 5, 7, 9}, &mean, &variance, &deviation);
    QCOMPARE(mean, 5.0);
    QCOMPARE(variance, 32.0 / 7.0);
    QCOMPARE(deviation, std::sqrt(32.0 / 7.0));

    float fmean = -1, fvariance = -1, fdeviation = -1;
    m_d_cko(QList<float>{2, 4, 4, 4, 5, 5, 7, 9}, &fmean, &fvariance, &fdeviation);
    QCOMPARE(fmean, 5.0f);
    QCOMPARE(fvariance, 32.0f / 7.0f);

    // One value: float has no spread to divide by, double reports none.
    m_d_cko(QList<float>{7}, &fmean, &fvariance, &fdeviation);
    QCOMPARE(fmean, 7.0f);
    // The two overloads differ here on purpose of this check: with one value float yields NaN and
    // double yields 0, so callers of the float form must be ready for NaN.
    QVERIFY(std::isnan(fvariance) && std::isnan(fdeviation));
    m_d_cko(QList<double>{7}, &mean, &variance, &deviation);
    QCOMPARE(mean, 7.0);
    QCOMPARE(variance, 0.0);
    QCOMPARE(deviation, 0.0);

    m_d_cko(QList<float>{}, &fmean, &fvariance, &fdeviation);
    QVERIFY(fmean == 0 && fvariance == 0 && fdeviation == 0);
    m_d_cko(QList<double>{}, &mean, &variance, &deviation);
    QVERIFY(mean == 0 && variance == 0 && deviation == 0);

    // Only the outputs asked for are written.
    m_d_cko(QList<double>{1, 3}, &mean, nullptr, nullptr);
    QCOMPARE(mean, 2.0);
    // The mean is needed on the way but has nowhere to go: 1 and 3 lie 1 away from 2, so the
    // variance is (1 + 1) / 1 = 2.
    m_d_cko(QList<float>{1, 3}, nullptr, &fvariance, nullptr);
    QCOMPARE(fvariance, 2.0f);
}

void tst_StatisticsHelper::smoothen_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QList<float>>("expected");
    const QList<float> input{1, 2, 3, 4, 5};
    // Each place gets the mean of itself and the values after it, as many as the window holds: (1
    // + 2) / 2 = 1.5. Near the end, where a full window no longer fits, the last full mean, 4.5,
    // is repeated, so the length stays the same.
    QTest::newRow("window 2") << 2 << QList<float>{1.5f, 2.5f, 3.5f, 4.5f, 4.5f};
    QTest::newRow("window 3") << 3 << QList<float>{2, 3, 4, 4, 4};
    QTest::newRow("window 4") << 4 << QList<float>{2.5f, 3.5f, 3.5f, 3.5f, 3.5f};
    // A window as long as the list would allow one full mean, 3, but from this size on the input
    // comes back unchanged, as it does for windows of 1 and less.
    QTest::newRow("window = count") << 5 << input;
    QTest::newRow("window > count") << 9 << input;
    QTest::newRow("window 1") << 1 << input;
    QTest::newRow("window 0") << 0 << input;
    QTest::newRow("negative window") << -3 << input;
}

void tst_StatisticsHelper::smoothen()
{
    QFETCH(int, window);
    QFETCH(QList<float>, expected);
    const QList<float> input{1, 2, 3, 4, 5};
    QCOMPARE(smoothenVector(input, window), expected);

    QList<double> expectedDouble;
    // The expected values are multiples of 0.5, which float and double both hold exactly, so one
    // table serves both types.
    for (float value : expected)
        expectedDouble.append(double(value));
    QCOMPARE(smoothenVector(QList<double>{1, 2, 3, 4, 5}, window), expectedDouble);
}

void tst_StatisticsHelper::smoothenInt()
{
    // The means 1.5, 2.5, 3.5 and 4.5 are cut to whole numbers, and the repeated tail value
    // becomes 4 as well.
    QCOMPARE(smoothenVector(QList<int>{1, 2, 3, 4, 5}, 2), (QList<int>{1, 2, 3, 4, 4}));
    QCOMPARE(smoothenVector(QList<int>{}, 2), QList<int>());
}

void tst_StatisticsHelper::scalingAndConversion()
{
    const QList<double> values{1, -2.5};
    QCOMPARE(multiplyVector(values, 2.0), (QList<double>{2, -5}));
    // multiplyVector returns a new list and leaves its argument alone, in contrast to
    // multiplyVectorInplace below.
    QCOMPARE(values, (QList<double>{1, -2.5}));
    QList<float> inPlace{1, 2};
    multiplyVectorInplace(inPlace, 0.5f);
    QCOMPARE(inPlace, (QList<float>{0.5f, 1}));
    QCOMPARE(multiplyVector(QList<float>{3}, -1.0f), QList<float>{-3});

    QCOMPARE(convertVectorFloatToDouble({0.5f, 2}), (QList<double>{0.5, 2}));
    // 0.1 has no exact binary form, so the double and the float nearest to it differ; the
    // conversion must land on the float one.
    QCOMPARE(convertVectorDoubleToFloat({0.1, 2}), (QList<float>{0.1f, 2}));
    QCOMPARE(stdVectorDoubleToFloat({0.1, -3}), (std::vector<float>{0.1f, -3}));
}

void tst_StatisticsHelper::clamping()
{
    QCOMPARE(cropToMinMax(5, 10, 20), 10);
    QCOMPARE(cropToMinMax(25, 10, 20), 20);
    QCOMPARE(cropToMinMax(15.5, 10.0, 20.0), 15.5);
    QCOMPARE(limit(-1.0f, 0.0f, 1.0f), 0.0f);
    QCOMPARE(limit(7, 0, 5), 5);
    QCOMPARE(limit(2.0, 0.0, 5.0), 2.0);

    // Truncation that stays defined for any double.
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    QCOMPARE(truncateToInt(800.9), 800);
    // Cut toward zero: rounding down would give -801.
    QCOMPARE(truncateToInt(-800.9), -800);
    // A plain cast of a double outside the int range is undefined in C++, so such values stop at
    // the nearest limit and NaN becomes 0.
    QCOMPARE(truncateToInt(3e9), intMax);
    QCOMPARE(truncateToInt(-3e9), intMin);
    QCOMPARE(truncateToInt(std::numeric_limits<double>::infinity()), intMax);
    QCOMPARE(truncateToInt(std::nan("")), 0);
}

void tst_StatisticsHelper::limitAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("to180");
    QTest::addColumn<double>("to360");
    QTest::newRow("540") << 540.0 << 180.0 << 180.0;
    // Both ends belong to the range. -180 is already inside [-180, 180] and stays, although 180 is
    // the same direction; for [0, 360] one turn is added.
    QTest::newRow("-180 stays") << -180.0 << -180.0 << 180.0;
    QTest::newRow("-30") << -30.0 << -30.0 << 330.0;
    QTest::newRow("360 stays in [0, 360]") << 360.0 << 0.0 << 360.0;
    // Three turns are added: -1000 + 1080 = 80.
    QTest::newRow("several turns down") << -1000.0 << 80.0 << 80.0;
    QTest::newRow("fraction") << 725.5 << 5.5 << 5.5;
    // The angle is a billion turns plus 90 degrees. A double still holds that number exactly, so
    // the remainder must be exactly 90, and stepping down turn by turn would take a billion steps.
    QTest::newRow("far away, exact") << 360.0 * 1e9 + 90.0 << 90.0 << 90.0;
}

void tst_StatisticsHelper::limitAngle()
{
    QFETCH(double, angle);
    QFETCH(double, to180);
    QFETCH(double, to360);
    QCOMPARE(limitAngle180(angle), to180);
    QCOMPARE(limitAngle360(angle), to360);
    QCOMPARE(::limitAngle(angle, -180.0, 180.0), to180);
}

void tst_StatisticsHelper::limitAngleEndsOnAnyInput_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("+inf") << inf << -180.0 << 180.0;
    QTest::newRow("-inf") << -inf << -180.0 << 180.0;
    QTest::newRow("NaN") << nan << 0.0 << 360.0;
    QTest::newRow("huge") << 1e300 << -180.0 << 180.0;
    QTest::newRow("huge negative") << -1e300 << 0.0 << 360.0;
    QTest::newRow("infinite bounds") << 10.0 << inf << -inf;
    QTest::newRow("NaN bounds") << 10.0 << nan << nan;
    // Near 1e19 neighbouring doubles lie 2048 apart, so adding 360 rounds back to the same number.
    // A loop that adds turns until it reaches the range, 4096 higher, would never end.
    QTest::newRow("steps lost in rounding") << 1e19 << 1e19 + 4096 << 1e19 + 8192;
}

void tst_StatisticsHelper::limitAngleEndsOnAnyInput()
{
    QFETCH(double, angle);
    QFETCH(double, low);
    QFETCH(double, high);
    const double result = ::limitAngle(angle, low, high);
    if (!std::isfinite(angle))
        QVERIFY(std::isnan(result));
    if (std::isfinite(low) && std::isfinite(high) && std::isfinite(angle) && high - low >= 360
        && std::abs(angle) < 1e15)
        QVERIFY(result >= low && result <= high);
    // Reaching this line is the point: the call returned.
    if (!std::isfinite(angle)) {
        QVERIFY(std::isnan(limitAngle180(angle)));
        QVERIFY(std::isnan(limitAngle360(angle)));
    }
    // Here the range alone is checked, since the row's own bounds may be of no use and the
    // remainder of 1e300 is of no interest.
    const double reduced = limitAngle180(1e300);
    QVERIFY(reduced >= -180 && reduced <= 180);
}

void tst_StatisticsHelper::powerInt()
{
    QCOMPARE(::powerInt(2, 0), 2.0);
    QCOMPARE(::powerInt(2, 1), 2.0);
    QCOMPARE(::powerInt(2, 2), 4.0);
    QCOMPARE(::powerInt(2, 10), 1024.0);
    QCOMPARE(::powerInt(-3, 3), -27.0);
}

void tst_StatisticsHelper::points()
{
    // First point minus second: 5 - 2 = 3 and 1 - 4 = -3.
    QCOMPARE(deltaPoint(QPoint(5, 1), QPoint(2, 4)), QPoint(3, -3));
    QCOMPARE(::distance(QPoint(0, 0), QPoint(3, 4)), 5.0);
    QCOMPARE(distanceX(QPoint(-2, 0), QPoint(3, 9)), 5.0);
    QCOMPARE(distanceY(QPoint(-2, 0), QPoint(3, 9)), 9.0);

    // Coordinates whose squared differences exceed 32 bits.
    const int far = 100000;
    QCOMPARE(::distance(QPoint(-far, 0), QPoint(far, 0)), 2.0 * far);
    const int m = std::numeric_limits<int>::max(), n = std::numeric_limits<int>::min();
    // The difference is 4294967295, about twice what an int holds, so the coordinates must be
    // widened before they are subtracted, not after.
    QCOMPARE(::distance(QPoint(n, 0), QPoint(m, 0)), double(m) - double(n));
    QCOMPARE(distanceX(QPoint(n, 0), QPoint(m, 0)), double(m) - double(n));
    QCOMPARE(middlePoint(QPoint(m, m), QPoint(m, m)), QPoint(m, m));

    QCOMPARE(middlePoint(QPoint(1, -1), QPoint(2, -2)), QPoint(1, -1)); // truncated toward zero
    const QList<QPoint> list{{0, 0}, {1, 1}, {3, -4}};
    // The sums are 4 and -3 over three points: 4 / 3 is cut to 1 and -3 / 3 is -1.
    QCOMPARE(middlePoint(list), QPoint(1, -1));
    QCOMPARE(middlePoint(NList<QPoint>(list)), QPoint(1, -1));
    QCOMPARE(middlePoint(QList<QPoint>{}), QPoint(0, 0));
}

// No application object is created, as nothing here needs an event loop or a screen. The .moc file
// must be included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_StatisticsHelper)
#include "tst_StatisticsHelper.moc"
