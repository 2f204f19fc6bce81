#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The arithmetic of the deviation chart. Every percentage shown is scaled
// from the whole-number part P of the largest bin's share (c * P / M), so the
// largest bar is labelled P % at full height.
namespace DeviationLayout {

// P = M * 100 / total in whole numbers; 0 when there are no counts.
int topPercent(int maxCount, int total);
// The share of a bin as shown: c * P / M.
float percent(int count, int topPercent, int maxCount);
int total(const QMap<int, int> &histogram);

// Bar step: the plot width shared out in whole pixels, at least 1.
int barStep(double width, double axisWidth, qsizetype keys);
// The smallest n >= 1 with labelWidth <= n * step: every n-th bar is labelled.
int labelPeriod(double labelWidth, int step);

// The per-cent step of the value axis and its decimals: 0.5 % with one
// decimal when a text line fits into it, else whole steps doubling (up to 16)
// until the labels no longer overlap.
struct Ticks
{
    double step = 0.5;
    int decimals = 1;
};
Ticks ticks(double lineHeight, double plotHeight, int topPercent);

// Every tick of the value axis under the top, at the step above: its value,
// its height from the top of the plot and whether it carries a label. The
// unit stands centred on the top of the axis; a label that would run into it
// is left out and only its grid line drawn.
struct Tick
{
    double value = 0;
    double y = 0;
    bool labelled = true;
};
QList<Tick> tickMarks(double lineHeight, double plotHeight, int topPercent);

// The tooltip table: value, share and count of every bin; empty without bins.
QString toolTip(const QMap<int, int> &histogram, int maxCount);

} // namespace DeviationLayout
