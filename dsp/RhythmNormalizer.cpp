/*
 * Rescales each raw value to its position between two levels that adapt to recent input. addValue
 * stores the value first, then updates the lower and the upper level from the stored history,
 * normalises against them and smooths the result, so the new value already counts in its own
 * levels. The same call fills lastSample, which markGap later edits when a period brings no
 * values. Partial values stay outside all of this until addValueFromPartial enters their mean as
 * one ordinary value.
 */
#include "RhythmNormalizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMaxHistory = 100000;

float bounded(float value, float lower, float upper)
{
    // If the bounds are crossed, lower wins; std::clamp would be undefined there.
    return std::max(lower, std::min(upper, value));
}

// Truncates towards zero; saturates where an int cannot hold the value
// (possible without the limit to 100).
int truncated(float value)
{
    // As a float the largest int rounds up to 2147483648, so the test needs >= to keep that value
    // away from the cast, which would be undefined.
    if (value >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

// Mean of the last count values, summed oldest first in single precision.
float meanOfLast(const QList<float> &values, int count)
{
    // Callers make sure that count is at least 1 and at most values.size().
    float sum = 0;
    for (auto it = values.cend() - count; it != values.cend(); ++it)
        sum += *it;
    return sum / float(count);
}

} // namespace

RhythmNormalizer::RhythmNormalizer(float initialLow, float initialTop, float lowMin,
                                   float lowMax, int historySizeLow, float topMin, float topMax,
                                   int historySizeTop, int historySize, int averaging,
                                   bool limitTo100)
{
    init(initialLow, initialTop, lowMin, lowMax, historySizeLow, topMin, topMax, historySizeTop,
         historySize, averaging, limitTo100);
}

void RhythmNormalizer::init(float initialLow, float initialTop, float lowMin, float lowMax,
                            int historySizeLow, float topMin, float topMax, int historySizeTop,
                            int historySize, int averaging, bool limitTo100)
{
    this->historySize = historySize;
    this->historySizeLow = historySizeLow;
    this->historySizeTop = historySizeTop;
    this->lowMin = lowMin;
    this->lowMax = lowMax;
    this->topMin = topMin;
    this->topMax = topMax;
    lowLevel = std::max(initialLow, lowMin);
    topLevel = std::max(initialTop, topMin);

    history.clear();
    normalizedHistory.clear();
    averagingWindow.clear();
    partialValues.clear();
    // The levels start from a history that swings between both initial levels.
    if (historySize > 0) {
        // Rounded up to whole pairs: a historySize of 5 gives 3 pairs, or 6 values, and the first
        // addValue trims the surplus.
        const int pairs = (historySize - 1) / 2 + 1;
        history.reserve(2 * qsizetype(pairs));
        for (int i = 0; i < pairs; ++i) {
            history.append(initialLow);
            history.append(initialTop);
        }
    }
    this->averaging = quint8(averaging & 0xff);
    this->limitTo100 = limitTo100;
}

void RhythmNormalizer::updateLowLevel()
{
    const qsizetype n = history.size();
    const int count = historySizeLow;
    // A span longer than the stored history leaves the level where it is.
    if (count <= 0 || count > n)
        return;
    const auto recent = history.cend() - count;
    const float mean = meanOfLast(history, count);
    float belowSum = 0;
    int below = 0;
    for (auto it = recent; it != history.cend(); ++it) {
        if (*it < mean) {
            belowSum += *it;
            ++below;
        }
    }
    // If all values are equal, none lies below the mean and the old level stays. For 10, 20 and 60
    // the mean is 30, and the level becomes 15, the mean of 10 and 20.
    if (below > 0)
        lowLevel = bounded(belowSum / float(below), lowMin, lowMax);
}

void RhythmNormalizer::updateTopLevel(float value)
{
    const qsizetype n = history.size();
    const int count = historySizeTop;
    if (count <= 0 || count > n)
        return;
    const auto recent = history.cend() - count;
    float threshold = meanOfLast(history, count);
    // A new peak pulls the threshold up a little, so the level reacts to it.
    if (value > threshold)
        threshold = (float(count) * threshold + bounded(value, topMin, topMax)) / float(count + 1);

    float aboveSum = 0;
    int above = 0;
    for (auto it = recent; it != history.cend(); ++it) {
        if (*it >= threshold && *it >= topMin) {
            aboveSum += *it;
            ++above;
        }
    }
    // With nothing above the threshold the level decays towards topMin: count 10, topLevel 80 and
    // topMin 14 give 814 / 11 = 74.
    const float level = above > 0 ? aboveSum / float(above)
                                  : (float(count) * topLevel + topMin) / float(count + 1);
    topLevel = bounded(level, topMin, topMax);
}

float RhythmNormalizer::smooth(float normalized)
{
    // An averaging of 0, which init also makes out of 256, means no smoothing.
    if (averaging == 0)
        averaging = 1;
    averagingWindow.append(truncated(normalized));
    while (averagingWindow.size() > averaging)
        averagingWindow.removeFirst();
    qint64 sum = 0;
    for (int value : std::as_const(averagingWindow))
        sum += value;
    // Integer division drops the fraction, so 50 and 53 average to 51. The 64-bit sum leaves room
    // for many saturated values.
    return float(sum / averagingWindow.size());
}

float RhythmNormalizer::addValue(float x, qint64 time)
{
    // A not-a-number value would poison every level for a whole history.
    float value = std::isnan(x) || x < 0 ? 0.0f : x;
    if (limitTo100 && value > 100)
        value = 100;

    history.append(value);
    // A loop, because a smaller setHistorySize can leave many values to drop at once.
    while (history.size() > std::max(0, historySize))
        history.removeFirst();
    if (history.isEmpty())
        return 0;

    updateLowLevel();
    updateTopLevel(value);
    // Keeps the divisor below from being zero or negative when the levels meet or cross.
    if (topLevel <= lowLevel)
        topLevel = lowLevel + 0.01f;

    // With levels 20 and 70, a value of 45 becomes 50.
    float normalized = (value - lowLevel) * 100.0f / (topLevel - lowLevel);
    // Values under the lower level read 0, and the negated comparison sends not-a-number there
    // too.
    if (limitTo100 && normalized > 100)
        normalized = 100;
    else if (!(normalized >= 0))
        normalized = 0;

    normalizedHistory.append(normalized);
    lastValue = normalized;
    const float average = smooth(normalized);

    lastSample.value = value;
    lastSample.low = lowLevel;
    lastSample.top = topLevel;
    lastSample.normalized = average;
    lastSample.time = time;
    return average;
}

bool RhythmNormalizer::addValueFromPartial(qint64 time)
{
    if (partialValues.isEmpty())
        return false;
    float sum = 0;
    for (float value : std::as_const(partialValues))
        sum += value;
    const float mean = sum / float(partialValues.size());
    partialValues.clear();
    addValue(mean, time);
    return true;
}

void RhythmNormalizer::markGap(qint64 time, bool expired)
{
    lastSample.time = time;
    if (expired)
        lastSample.normalized = 0;
}

void RhythmNormalizer::setHistorySize(int size)
{
    historySize = std::clamp(size, 1, kMaxHistory);
}

void RhythmNormalizer::setHistorySizeLow(int size)
{
    historySizeLow = std::clamp(size, 1, kMaxHistory);
}

void RhythmNormalizer::setHistorySizeTop(int size)
{
    historySizeTop = std::clamp(size, 1, kMaxHistory);
}
