/*
 * Computes means, medians, spreads, extremes and moving averages of sample lists, and does small
 * arithmetic on angles, numbers and points. The public overloads for int, float and double are
 * largely thin calls into templates in the first unnamed namespace, so a change of behaviour
 * belongs in the template. The median comes in two forms: one partly orders a copy of its own, the
 * other counts bit keys in two passes over the list and can be stopped between pieces. Nothing is
 * kept between calls.
 */
#include "StatisticsHelper.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

// int lists are summed in 64 bits: the mean of ints always fits an int, but
// their sum may not.
template <typename T>
using Accumulator = std::conditional_t<std::is_integral_v<T>, qint64, T>;

// The division is done in the accumulator's type, so ints are cut toward zero: -3 and -4 give -7 /
// 2 = -3.
template <typename Container>
auto meanOf(const Container &list) -> typename Container::value_type
{
    using T = typename Container::value_type;
    if (list.empty())
        return T(0);
    Accumulator<T> total = 0;
    for (const T &value : list)
        total += value;
    return T(total / Accumulator<T>(list.size()));
}

// Takes the list by value because nth_element reorders it; the public overloads move their own
// copy in, so the caller's list keeps its order.
template <typename Container>
auto medianOf(Container list) -> typename Container::value_type
{
    using T = typename Container::value_type;
    const size_t count = size_t(list.size());
    if (count == 0)
        return T(0);
    // Only the middle is placed, not the whole list sorted: a day's RR
    // intervals are two hundred thousand, and their median is taken again
    // after every edit of a peak.
    const auto middle = list.begin() + qsizetype(count / 2);
    // Afterwards the middle position holds what a full sort would put there, with nothing larger
    // before it. For 5, 1, 4, 2 the middle is index 2, upper is 4, lower is 2 and the median 3.
    std::nth_element(list.begin(), middle, list.end());
    const T upper = *middle;
    if (count % 2 == 1)
        return upper;
    // Everything before the middle is at most it: the largest of those is
    // the lower middle value of the sorted list.
    const T lower = *std::max_element(list.begin(), middle);
    // The sum of two ints may not fit an int, so it is taken in 64 bits; half of it lies between
    // the two and fits again. 3 and 4 give 3.5, cut to 3.
    if constexpr (std::is_integral_v<T>)
        return T(double(qint64(lower) + qint64(upper)) * 0.5);
    else
        return (lower + upper) * T(0.5);
}

template <typename Container, typename T>
void minmaxOf(const Container &list, T &min, T &max)
{
    if (list.empty())
        return;
    // Starting from the first element needs no made-up extreme. A NaN further on is passed over,
    // as both comparisons are false for it, but a NaN in first place stays as both results.
    min = list[0];
    max = list[0];
    for (const T &value : list) {
        if (value < min)
            min = value;
        if (value > max)
            max = value;
    }
}

// Goes through the list twice, first for the mean and then for the squared distances from it: 2,
// 4, 6 give mean 4, squares 8, variance 8 / 2 = 4 and deviation 2. singleValueSpread stands in for
// one value, where the divisor n - 1 would be 0.
template <typename T>
void meanVarianceDeviation(const QList<T> &list, T singleValueSpread, T *mean, T *variance,
                           T *standardDeviation)
{
    T m = 0, v = 0, sd = 0;
    const qsizetype n = list.size();
    if (n == 1) {
        m = list.first();
        v = sd = singleValueSpread;
    } else if (n > 1) {
        T total = 0;
        for (T x : list)
            total += x;
        m = total / T(n);
        T squares = 0;
        for (T x : list)
            squares += (x - m) * (x - m);
        v = squares / T(n - 1);
        sd = std::sqrt(v);
    }
    if (mean)
        *mean = m;
    if (variance)
        *variance = v;
    if (standardDeviation)
        *standardDeviation = sd;
}

template <typename T>
QList<T> smoothen(const QList<T> &list, int window)
{
    const qsizetype count = list.size();
    // Past this test the list is longer than the window, so at least two means are made and
    // result.last() below has an element to read.
    if (window <= 1 || window >= count)
        return list;
    QList<T> result;
    result.reserve(count);
    // Each window is summed afresh, so the cost grows with count times window, but no rounding
    // error is carried from one position to the next. 1, 2, 3, 4 with window 2 gives 1.5, 2.5,
    // 3.5, 3.5, or as ints 1, 2, 3, 3.
    for (qsizetype i = 0; i + window <= count; ++i) {
        Accumulator<T> total = 0;
        for (qsizetype j = i; j < i + window; ++j)
            total += list.at(j);
        result.append(T(total / Accumulator<T>(window)));
    }
    const T last = result.last();
    while (result.size() < count)
        result.append(last);
    return result;
}

// The list comes by value, and the writing loop detaches this copy from any it shares data with,
// so the caller's values stay.
template <typename T>
QList<T> multiplied(QList<T> list, T factor)
{
    for (T &value : list)
        value *= factor;
    return list;
}

// NaN fails both tests and comes back unchanged.
template <typename T>
T clamp(T x, T min, T max)
{
    if (x < min)
        return min;
    if (x > max)
        return max;
    return x;
}

// Beyond this many turns the angle is brought near the range in one step;
// plain repetition would take too long, or never end where adding 360 no
// longer changes a large double.
constexpr double manyTurns = 360.0 * 64;

double raiseAngle(double angle, double low)
{
    // The negated test also returns at once when either side is NaN.
    if (!(angle < low))
        return angle;
    // The remainder is below 360, so the angle lands within one turn under low and the loop has
    // little left to do. With low 0, -36010 leaves the remainder 10, becomes -10 and then 350.
    if (low - angle > manyTurns)
        angle = low - std::fmod(low - angle, 360.0); // NaN when infinite
    while (angle < low) {
        const double next = angle + 360.0;
        // Beside a very large low, 360 is lost in rounding and the angle stands still; without
        // this the loop would not end.
        if (next == angle)
            break;
        angle = next;
    }
    return angle;
}

// The mirror of raiseAngle. An angle equal to high is kept, so 360 stays 360 when high is 360,
// while 36370 leaves the remainder 10, becomes 370 and then 10.
double lowerAngle(double angle, double high)
{
    if (!(angle > high))
        return angle;
    if (angle - high > manyTurns)
        angle = high + std::fmod(angle - high, 360.0); // NaN when infinite
    while (angle > high) {
        const double next = angle - 360.0;
        if (next == angle)
            break;
        angle = next;
    }
    return angle;
}

} // namespace

int average(const QList<int> &list) { return meanOf(list); }
float average(const QList<float> &list) { return meanOf(list); }
double average(const QList<double> &list) { return meanOf(list); }
float average(const std::vector<float> &list) { return meanOf(list); }
double average(const std::vector<double> &list) { return meanOf(list); }

double sum(const QList<double> &list)
{
    double total = 0;
    for (double value : list)
        total += value;
    return total;
}

// The parameter is already a copy of the function's own, so moving it on spares another.
int median(QList<int> list) { return medianOf(std::move(list)); }
float median(QList<float> list) { return medianOf(std::move(list)); }
double median(QList<double> list) { return medianOf(std::move(list)); }
float median(std::vector<float> list) { return medianOf(std::move(list)); }
double median(std::vector<double> list) { return medianOf(std::move(list)); }

namespace {

// Floats as unsigned keys in the same order: negative values have all bits
// turned, the others only the sign.
quint32 orderKey(float value)
{
    // memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Among negative floats a larger magnitude has larger bits, so turning them reverses their
    // order: -2 (0xc0000000) becomes 0x3fffffff, -1 (0xbf800000) becomes 0x407fffff, and 1
    // (0x3f800000) becomes 0xbf800000. NaN is ordered by its bits too, beyond the infinity of its
    // sign.
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

float fromOrderKey(quint32 key)
{
    // A set top bit marks a key made from a float whose sign bit was clear, so the two cases undo
    // orderKey bit for bit.
    const quint32 bits = (key & 0x80000000u) ? (key & 0x7fffffffu) : ~key;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The values of the two ranks (counted from 0 in ascending order), found by
// the keys' upper half and then their lower half: two reads of the list.
bool valuesAtRanks(const QList<float> &list, const std::array<qsizetype, 2> &ranks,
                   const std::function<bool()> &stopped, std::array<float, 2> *values)
{
    // About a million values are read between two questions to stopped(), which is also asked
    // before the first piece of each pass.
    constexpr qsizetype kBetweenStops = qsizetype(1) << 20;
    constexpr int kBins = 1 << 16;
    const qsizetype n = list.size();
    const float *data = list.constData();
    // Both passes give up in the same way through this helper: false as soon as stopped() says so,
    // before anything is written to values. An empty stopped is not asked.
    const auto inPieces = [&](const auto &visit) {
        for (qsizetype from = 0; from < n; from += kBetweenStops) {
            if (stopped && stopped())
                return false;
            const qsizetype to = std::min(n, from + kBetweenStops);
            for (qsizetype i = from; i < to; ++i)
                visit(orderKey(data[i]));
        }
        return true;
    };

    // 65536 counters a table, whatever the length of the list; counting whole keys in one pass
    // would need 2^32 of them.
    std::vector<qsizetype> upper(kBins, 0);
    if (!inPieces([&](quint32 key) { ++upper[key >> 16]; }))
        return false;
    std::array<quint32, 2> bin{};
    std::array<qsizetype, 2> rest{};
    for (int r = 0; r < 2; ++r) {
        qsizetype below = 0;
        quint32 b = 0;
        // Steps up the bins until the next would pass the rank. The counters add up to n, so the
        // ranks must be below n or the walk leaves the table. With counts 3, 0, 4 and rank 3,
        // below becomes 3, the empty bin is stepped over, and b is 2 with rest 0.
        while (below + upper[b] <= ranks[r])
            below += upper[b++];
        bin[r] = b;
        rest[r] = ranks[r] - below;
    }

    // One table for each rank, as the two middle values may fall into different bins; if they
    // share one, both tables count the same keys.
    std::array<std::vector<qsizetype>, 2> lower{std::vector<qsizetype>(kBins, 0),
                                                std::vector<qsizetype>(kBins, 0)};
    if (!inPieces([&](quint32 key) {
            for (int r = 0; r < 2; ++r) {
                if ((key >> 16) == bin[r])
                    ++lower[r][key & 0xffffu];
            }
        }))
        return false;
    // The same walk within the chosen bin, by the rank left over in it. rest is smaller than the
    // bin's count, so this walk ends inside the table too; the bin above and b below make up the
    // whole key.
    for (int r = 0; r < 2; ++r) {
        qsizetype below = 0;
        quint32 b = 0;
        while (below + lower[r][b] <= rest[r])
            below += lower[r][b++];
        (*values)[r] = fromOrderKey((bin[r] << 16) | b);
    }
    return true;
}

} // namespace

bool median(const QList<float> &list, const std::function<bool()> &stopped, float *result)
{
    const qsizetype count = list.size();
    // An empty list has no rank to look up. stopped() is still asked once, so a stop is reported
    // here as well.
    if (count == 0) {
        if (stopped && stopped())
            return false;
        *result = 0.0f;
        return true;
    }
    const qsizetype middle = count / 2;
    std::array<float, 2> values{};
    // For an odd count both ranks are the middle; for 4 values they are ranks 1 and 2.
    if (!valuesAtRanks(list, {count % 2 == 1 ? middle : middle - 1, middle}, stopped, &values))
        return false;
    *result = count % 2 == 1 ? values[1] : (values[0] + values[1]) * 0.5f;
    return true;
}

double medianParams(QList<double> list, unsigned index, unsigned halfWidth)
{
    // In 64 bits, because i + h and 2 * h + 1 may pass the range of unsigned.
    const quint64 i = index;
    const quint64 h = halfWidth;
    // h > i is ruled out first, since i - h is unsigned and would wrap. Index 5 with halfWidth 2
    // reads positions 3 to 7 and so needs at least 8 values.
    if (h > i || i + h >= quint64(list.size()))
        return 0;
    return medianOf(list.mid(qsizetype(i - h), qsizetype(2 * h + 1)));
}

void minmax(const QList<int> &list, int &min, int &max) { minmaxOf(list, min, max); }
void minmax(const QList<float> &list, float &min, float &max) { minmaxOf(list, min, max); }
void minmax(const QList<double> &list, double &min, double &max) { minmaxOf(list, min, max); }
void minmax(const std::vector<int> &list, int &min, int &max) { minmaxOf(list, min, max); }
void minmax(const std::vector<float> &list, float &min, float &max) { minmaxOf(list, min, max); }
void minmax(const std::vector<double> &list, double &min, double &max) { minmaxOf(list, min, max); }

void m_d_cko(const QList<float> &list, float *mean, float *variance, float *standardDeviation)
{
    // One value leaves nothing to divide the spread by.
    meanVarianceDeviation(list, std::numeric_limits<float>::quiet_NaN(), mean, variance,
                          standardDeviation);
}

void m_d_cko(const QList<double> &list, double *mean, double *variance, double *standardDeviation)
{
    meanVarianceDeviation(list, 0.0, mean, variance, standardDeviation);
}

QList<int> smoothenVector(const QList<int> &list, int window) { return smoothen(list, window); }
QList<float> smoothenVector(const QList<float> &list, int window) { return smoothen(list, window); }
QList<double> smoothenVector(const QList<double> &list, int window) { return smoothen(list, window); }

QList<float> multiplyVector(const QList<float> &list, float factor) { return multiplied(list, factor); }
QList<double> multiplyVector(const QList<double> &list, double factor) { return multiplied(list, factor); }

void multiplyVectorInplace(QList<float> &list, float factor)
{
    for (float &value : list)
        value *= factor;
}

void multiplyVectorInplace(QList<double> &list, double factor)
{
    for (double &value : list)
        value *= factor;
}

// A double holds each float value exactly, so nothing is lost this way; the way back rounds.
QList<double> convertVectorFloatToDouble(const QList<float> &list)
{
    return QList<double>(list.cbegin(), list.cend());
}

QList<float> convertVectorDoubleToFloat(const QList<double> &list)
{
    QList<float> result;
    result.reserve(list.size());
    for (double value : list)
        result.append(float(value));
    return result;
}

std::vector<float> stdVectorDoubleToFloat(const std::vector<double> &list)
{
    std::vector<float> result;
    result.reserve(list.size());
    for (double value : list)
        result.push_back(float(value));
    return result;
}

int truncateToInt(double x)
{
    if (std::isnan(x))
        return 0;
    // The limits are tested before the cast, as converting a double that does not fit an int is
    // undefined. Both int limits are exact in a double, so the tests are exact too.
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(x);
}

int cropToMinMax(int x, int min, int max) { return clamp(x, min, max); }
double cropToMinMax(double x, double min, double max) { return clamp(x, min, max); }
int limit(int x, int min, int max) { return clamp(x, min, max); }
float limit(float x, float min, float max) { return clamp(x, min, max); }
double limit(double x, double min, double max) { return clamp(x, min, max); }

double limitAngle180(double angle)
{
    return limitAngle(angle, -180.0, 180.0);
}

double limitAngle360(double angle)
{
    return limitAngle(angle, 0.0, 360.0);
}

double limitAngle(double angle, double low, double high)
{
    // No number of turns brings an infinite angle into a range, so it is turned away before the
    // stepping.
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    // The range must span at least 360 for the result to lie in it: with 0 to 90, an angle of 100
    // would become -260. At exactly 360 both ends are kept, so 540 in -180 to 180 gives 180 and
    // -540 gives -180.
    return lowerAngle(raiseAngle(angle, low), high);
}

double powerInt(double x, unsigned n)
{
    // Starting from x leaves n - 1 multiplications: 2 with n = 3 goes 2, 4, 8.
    double result = x;
    for (unsigned i = 1; i < n; ++i)
        result *= x;
    return result;
}

QPoint deltaPoint(const QPoint &a, const QPoint &b)
{
    return QPoint(a.x() - b.x(), a.y() - b.y());
}

double distance(const QPoint &a, const QPoint &b)
{
    // In double: the squares of large coordinate differences overflow an int.
    const double dx = double(a.x()) - double(b.x());
    const double dy = double(a.y()) - double(b.y());
    return std::sqrt(dx * dx + dy * dy);
}

double distanceX(const QPoint &a, const QPoint &b)
{
    return std::abs(double(a.x()) - double(b.x()));
}

double distanceY(const QPoint &a, const QPoint &b)
{
    return std::abs(double(a.y()) - double(b.y()));
}

QPoint middlePoint(const QPoint &a, const QPoint &b)
{
    // The sum is taken in 64 bits because two large coordinates may not fit an int together; 3 and
    // 4 give 3, -3 and -4 give -3.
    return QPoint(int((qint64(a.x()) + b.x()) / 2), int((qint64(a.y()) + b.y()) / 2));
}

QPoint middlePoint(const QList<QPoint> &points)
{
    // The explicit NList picks the other overload; passing points as it is would call this
    // function again.
    return middlePoint(NList<QPoint>(points));
}

QPoint middlePoint(NList<QPoint> points)
{
    if (points.isEmpty())
        return QPoint(0, 0);
    // Summed in double, so many large coordinates cannot overflow, and cut to int only after the
    // division.
    double x = 0, y = 0;
    for (const QPoint &p : std::as_const(points)) {
        x += p.x();
        y += p.y();
    }
    return QPoint(int(x / double(points.size())), int(y / double(points.size())));
}
