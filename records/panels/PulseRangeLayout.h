#pragma once

#include "PulseRangeSample.h"

#include <QList>
#include <QString>

// The arithmetic of the pulse-range chart: the top of the scale, the grid
// step, the bar step and width, and the tooltip table.
namespace PulseRangeLayout {

// The scale reaches at least this many beats per minute.
constexpr int kLeastTop = 70;

// max(70, the highest maximum rounded up to tens).
int topValue(const QList<PulseRangeSample> &samples);
// The grid step in beats per minute: 10 doubled until a step is at least a
// text line tall (scale in pixels per beat per minute).
int valueStep(double scale, int lineHeight);
// The step between periods: the plot's pixel columns, from the one after the
// axis's to the last of the width, shared among them, so the last period
// lies on the chart's last column; capped so that few periods do not get
// enormous bars.
double barStep(double width, double axisWidth, qsizetype count);
// Whole pixels, at least 1, with a 2-pixel gap once wider than 3.
int barWidth(double step);
// What the chart draws of one period, or of the periods that share a pixel
// column: a bar from the pixel column x on.
struct Bar
{
    int x = 0;
    int min = 0;
    int max = 0;
};
// The bars of samples placed from x0 on at step, each from the pixel column
// its period's left edge falls on. Periods narrower than a pixel (a day of
// minutes) share that column's bar, the lowest minimum and the highest
// maximum among them; painted one over the other, each would cost as much
// as a visible one and show only the last.
QList<Bar> bars(const QList<PulseRangeSample> &samples, double x0, double step);
// One row "max / min" per sample; empty without samples.
QString toolTip(const QList<PulseRangeSample> &samples);

} // namespace PulseRangeLayout
