#include "RhythmogrammLayout.h"

#include "StatisticsHelper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace RhythmogrammLayout {

namespace {

constexpr std::array<int, 16> kTickSteps{1,   2,   5,    10,   25,   50,    100,   200,
                                         250, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr int kSmoothingWindow = 5;

} // namespace

Series build(const QList<int> &rrMarkedInUnit, int mode)
{
    Series series;
    if (rrMarkedInUnit.isEmpty())
        return series;
    series.minimum = std::numeric_limits<float>::max();
    series.maximum = std::numeric_limits<float>::min();
    int k = 0;
    for (int p = 0; p < rrMarkedInUnit.size(); ++p) {
        series.sourcePositions[k] = float(p);
        const float x = float(rrMarkedInUnit.at(p));
        if (x < 0 && mode != 0)
            continue;
        series.minimum = std::min(series.minimum, std::abs(x));
        series.maximum = std::max(series.maximum, std::abs(x));
        series.values.append(x);
        ++k;
    }
    if (mode == 2 && !series.values.isEmpty()) {
        series.values = smoothenVector(series.values, kSmoothingWindow);
        minmax(series.values, series.minimum, series.maximum);
    }
    for (float p : std::as_const(series.sourcePositions))
        series.sourceSet.insert(int(p));
    return series;
}

int barWidth(double plotWidth, qsizetype count)
{
    if (count <= 0)
        return 10;
    return int(std::floor(std::max(2.0, std::min(10.0, plotWidth / double(count)))));
}

int visibleCount(double plotWidth, int barWidth, qsizetype count)
{
    const int fit = barWidth > 0 ? int(plotWidth / barWidth) : 0;
    return int(std::min<qsizetype>(std::max(0, fit), count));
}

int clampScroll(int scrollOffset, int visibleCount, qsizetype count)
{
    if (scrollOffset + visibleCount > count)
        scrollOffset = int(count) - visibleCount;
    return std::max(0, scrollOffset);
}

int tickStep(double range, int lineHeight, double plotHeight)
{
    for (int step : kTickSteps) {
        if (range * lineHeight / step < plotHeight)
            return step;
    }
    return kTickSteps.back();
}

QList<int> ticks(double maximum, double base, int step)
{
    QList<int> values;
    if (step <= 0)
        return values;
    const long long top = (long long)std::floor(maximum / step) * step;
    const long long bottom = (long long)std::ceil(base / step) * step;
    for (long long tick = top; tick >= bottom; tick -= step) {
        if (tick != 0)
            values.append(int(tick));
    }
    return values;
}

QString tickLabel(int value, int step)
{
    if (step > 1000)
        return QString::number(value / 1000) + QLatin1Char('K');
    return QString::number(value);
}

int barAt(double x, double plotLeft, double barWidth, int scrollOffset, qsizetype count)
{
    if (barWidth <= 0 || x < plotLeft)
        return -1;
    const int index = int((x - plotLeft) / barWidth + scrollOffset);
    return index >= 0 && index < count ? index : -1;
}

int scrollForWindow(int offset, int scrollOffset, int visibleCount, int rejectedBefore, int maximum)
{
    const auto held = [maximum](int value) { return std::clamp(value, 0, std::max(0, maximum)); };
    const int shown = visibleCount - rejectedBefore;
    if (offset + kWindowLength > scrollOffset + shown)
        scrollOffset = held(offset + kWindowLength - shown);
    if (offset + rejectedBefore < scrollOffset)
        scrollOffset = held(offset + rejectedBefore);
    return scrollOffset;
}

} // namespace RhythmogrammLayout
