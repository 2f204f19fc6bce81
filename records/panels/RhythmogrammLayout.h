#pragma once

#include <QList>
#include <QString>

// The arithmetic of the intervallogram, apart from any painting: the series
// on display, the bar geometry and scrolling, the value-axis ticks and the
// bar under a pointer.
namespace RhythmogrammLayout {

// x of the value axis and of the first bar, and the width of the label column.
constexpr int kAxisX = 27;
constexpr int kPlotLeft = 28;
constexpr int kLabelWidth = 25;
// The analysis window: this many accepted intervals from its offset.
constexpr int kWindowLength = 300;

// The intervals on display for one mode (the values of
// Experiment::RhythmogrammMode: 0 all, 1 without the rejected ones,
// 2 without them and smoothed over 5).
struct Series
{
    QList<float> values; // a negative value is a rejected interval
    // Display position -> position in the analysis' list, ascending; when
    // the series ends with intervals left out, one entry more, the last of
    // them.
    QList<int> sourcePositions;
    float minimum = 0; // of the absolute values
    float maximum = 0;

    // Whether a value at that position of the analysis' list is on display
    // (false where a gap is marked).
    bool showsSource(int position) const;
};
Series build(const QList<int> &rrMarkedInUnit, int mode);
// The series of `after` made from the series `before` was built into in
// the same mode, where the two lists differ only: after an edit of a peak
// a day's series changes in a few places. Equal to build(after, mode).
void update(Series &series, const QList<int> &before, const QList<int> &after, int mode);

// Whole pixels from 2 to 10.
int barWidth(double plotWidth, qsizetype count);
// Bars that fit, at most count.
int visibleCount(double plotWidth, int barWidth, qsizetype count);
// The scroll offset pulled back so that the view ends on the last bar.
int clampScroll(int scrollOffset, int visibleCount, qsizetype count);

// The first step of the tick table whose labels (one line each) fit into
// the plot height over the range; the largest step when none does.
int tickStep(double range, int lineHeight, double plotHeight);
// Tick values from the top down, 0 left out.
QList<int> ticks(double maximum, double base, int step);
// A tick's label: thousands as "4K" once the step passes 1000.
QString tickLabel(int value, int step);

// The display position under x, or -1 when x lies on no bar.
int barAt(double x, double plotLeft, double barWidth, int scrollOffset, qsizetype count);

// Where the scroll bar must go so that the analysis window starting at
// `offset` is in view: its end at the right edge when it lies past the view,
// its start at the left edge when it lies before; the current offset when
// it is in view already. The scroll bar holds its value within [0, maximum].
int scrollForWindow(int offset, int scrollOffset, int visibleCount, int rejectedBefore, int maximum);

} // namespace RhythmogrammLayout
