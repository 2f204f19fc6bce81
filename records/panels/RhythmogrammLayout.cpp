/*
 * Turns the analysis' list of signed intervals into the series on display and answers the geometry
 * questions of its painter. build() makes a series from nothing, while update() splices an edit
 * into an existing one through the same helpers and must be given the list and mode that series
 * was made of. The sign of a value carries its rejection, so lengths are read through their
 * absolute value. The remaining functions keep no state: bar width leads to the visible count, and
 * that to the scroll limits.
 */
#include "RhythmogrammLayout.h"

#include "ListEdit.h"
#include "StatisticsHelper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace RhythmogrammLayout {

namespace {

// Ascending, because tickStep() takes the first step that fits.
constexpr std::array<int, 16> kTickSteps{1,   2,   5,    10,   25,   50,    100,   200,
                                         250, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr int kSmoothingWindow = 5;

} // namespace

bool Series::showsSource(int position) const
{
    // The binary search needs the positions ascending; appendShown() adds them in list order and
    // update() keeps that order.
    return std::binary_search(sourcePositions.cbegin(), sourcePositions.cend(), position);
}

namespace {

// The values of a part of the list, from its position `first` on, with
// their positions; in Original mode (0) every one, else the accepted ones.
void appendShown(const QList<int> &rrMarkedInUnit, qsizetype first, qsizetype end, int mode, QList<float> &values,
                 QList<int> &positions)
{
    for (qsizetype p = first; p < end; ++p) {
        const float x = float(rrMarkedInUnit.at(p));
        // Only negative values are left out; a zero stays on display in each mode.
        if (x < 0 && mode != 0)
            continue;
        values.append(x);
        positions.append(int(p));
    }
}

// The entry after the last value, when the list ends with intervals left out.
void closeSeries(Series &series, const QList<int> &rrMarkedInUnit)
{
    // The resize drops a closing entry left from before, so a repeated call adds no second one.
    // For {800, -700} without rejected intervals the values are {800} and the positions {0, 1}.
    series.sourcePositions.resize(series.values.size());
    if (series.sourcePositions.isEmpty() || series.sourcePositions.constLast() != rrMarkedInUnit.size() - 1)
        series.sourcePositions.append(int(rrMarkedInUnit.size() - 1));
}

void findExtremes(Series &series)
{
    series.minimum = std::numeric_limits<float>::max();
    series.maximum = std::numeric_limits<float>::min();
    for (float x : std::as_const(series.values)) {
        series.minimum = std::min(series.minimum, std::abs(x));
        series.maximum = std::max(series.maximum, std::abs(x));
    }
}

} // namespace

Series build(const QList<int> &rrMarkedInUnit, int mode)
{
    // An empty list gives an empty series with both extremes 0.
    Series series;
    if (rrMarkedInUnit.isEmpty())
        return series;
    // update() changes the lists in place.
    series.values.reserve(ListEdit::roomToGrow(rrMarkedInUnit.size()));
    series.sourcePositions.reserve(ListEdit::roomToGrow(rrMarkedInUnit.size() + 1));
    appendShown(rrMarkedInUnit, 0, rrMarkedInUnit.size(), mode, series.values, series.sourcePositions);
    closeSeries(series, rrMarkedInUnit);
    findExtremes(series);
    if (mode == 2 && !series.values.isEmpty()) {
        // Smoothing comes last, and the extremes are then taken again, since those found above
        // belong to the unsmoothed values.
        series.values = smoothenVector(series.values, kSmoothingWindow);
        minmax(series.values, series.minimum, series.maximum);
    }
    return series;
}

void update(Series &series, const QList<int> &before, const QList<int> &after, int mode)
{
    // Smoothing spreads a change over its window: made anew.
    if (mode == 2 || before.isEmpty() || after.isEmpty()) {
        series = build(after, mode);
        return;
    }
    // prefix and suffix are the lengths of the equal ends; only the entries between them are
    // replaced. From {800, -700, 810} to {800, 700, 810} in mode 1, with 1 equal at each end, from
    // and to are both 1, so 700 goes in between 800 and 810 and nothing is removed.
    const auto [prefix, suffix] = ListEdit::between(before, after);
    const qsizetype beforeEnd = before.size() - suffix;
    const qsizetype afterEnd = after.size() - suffix;

    // The display positions of the part that changed.
    series.sourcePositions.resize(series.values.size());
    const auto positions = series.sourcePositions.cbegin();
    const qsizetype from = std::lower_bound(positions, series.sourcePositions.cend(), int(prefix)) - positions;
    const qsizetype to = std::lower_bound(positions, series.sourcePositions.cend(), int(beforeEnd)) - positions;
    QList<float> values;
    QList<int> sources;
    appendShown(after, prefix, afterEnd, mode, values, sources);

    const int shift = int(after.size() - before.size());
    if (shift != 0) {
        // Entries behind the edit keep their values but move in the list. They are shifted before
        // the splice, while `to` still points at the first of them.
        for (qsizetype i = to; i < series.sourcePositions.size(); ++i)
            series.sourcePositions[i] += shift;
    }
    series.values.remove(from, to - from);
    series.values.insert(from, values.size(), 0.0f);
    std::copy(values.cbegin(), values.cend(), series.values.begin() + from);
    series.sourcePositions.remove(from, to - from);
    series.sourcePositions.insert(from, sources.size(), 0);
    std::copy(sources.cbegin(), sources.cend(), series.sourcePositions.begin() + from);
    closeSeries(series, after);
    findExtremes(series);
}

int barWidth(double plotWidth, qsizetype count)
{
    if (count <= 0)
        return 10;
    // Rounded down so that the bars do not outgrow the plot: 1000 pixels for 300 bars give 3. For
    // 1000 bars the least width of 2 holds, and only 500 fit.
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
        // range / step estimates the number of labels. With a range of 1000, lines of 15 and a
        // height of 200, step 50 needs 300 pixels and step 100 needs 150, so 100 is taken.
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
    // Both ends are rounded inwards to multiples of the step: 870 down to 620 by 100 gives 800 and
    // 700.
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
    // Each step of the table above 1000 is a multiple of 1000, so the division loses nothing.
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
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const auto held = [maximum](int value) { return std::clamp(value, 0, std::max(0, maximum)); };
    const int shown = visibleCount - rejectedBefore;
    // offset counts accepted intervals and scrollOffset counts bars; rejectedBefore converts
    // between them. With offset 500, scroll 100 and 400 bars in view, none rejected, the end 800
    // lies past 500 and the scroll becomes 400.
    if (offset + kWindowLength > scrollOffset + shown)
        scrollOffset = held(offset + kWindowLength - shown);
    // Tested on the offset just changed, so the start wins when the window is wider than the view:
    // with 200 bars in view, 600 goes back to 500.
    if (offset + rejectedBefore < scrollOffset)
        scrollOffset = held(offset + rejectedBefore);
    return scrollOffset;
}

} // namespace RhythmogrammLayout
