/*
 * Turns counts and pixel sizes into the shares, bar steps and axis ticks of the deviation chart,
 * without any state. The chart and its tooltip both take their shares from topPercent and percent,
 * so they agree. Sizes that would lead to a division by zero are answered with a fixed result
 * instead.
 */
#include "DeviationLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace DeviationLayout {

int topPercent(int maxCount, int total)
{
    if (total < 1)
        return 0;
    // Widened before the multiplication, which would overflow an int from about 21.5 million
    // counts. 30 of 400 gives 7, 3 of 400 gives 0.
    return int(qint64(maxCount) * 100 / total);
}

float percent(int count, int topPercent, int maxCount)
{
    if (maxCount <= 0)
        return 0;
    // With a top of 7 and a largest count of 30, a count of 15 shows as 3.5, not its exact 3.75.
    return float(count) * float(topPercent) / float(maxCount);
}

int total(const QMap<int, int> &histogram)
{
    int sum = 0;
    for (int count : histogram)
        sum += count;
    return sum;
}

int barStep(double width, double axisWidth, qsizetype keys)
{
    const int step = keys > 0 ? int((width - axisWidth) / double(keys)) : 0;
    // With more bars than pixels the step stays 1 and the bars run past the plot's right edge.
    return step > 0 ? step : 1;
}

int labelPeriod(double labelWidth, int step)
{
    if (step <= 0)
        return 1;
    return std::max(1, int(std::ceil(labelWidth / step)));
}

Ticks ticks(double lineHeight, double plotHeight, int topPercent)
{
    if (topPercent <= 0)
        return {};
    if (lineHeight <= plotHeight / (2.0 * topPercent))
        return {0.5, 1};
    // A line of 15, a plot of 150 and a top of 40 try 1 (3.75 pixels), 2 (7.5) and 4 (15), and
    // stop at 4. The last try is 16, kept even if the labels still do not fit.
    double step = 0.5;
    while (step < 10) {
        step *= 2;
        if (lineHeight <= plotHeight * step / topPercent)
            break;
    }
    return {step, 0};
}

QList<Tick> tickMarks(double lineHeight, double plotHeight, int topPercent)
{
    QList<Tick> marks;
    if (topPercent <= 0)
        return marks;
    const Ticks axis = ticks(lineHeight, plotHeight, topPercent);
    const double scale = plotHeight / topPercent;
    // Steps are 0.5 or powers of two, exact in a double, so the sum does not drift. The top itself
    // gets no tick.
    for (double c = axis.step; c < topPercent; c += axis.step) {
        const double y = plotHeight - c * scale;
        // Half a line each: the label's upper half meets the unit's lower one.
        marks.append({c, y, y >= lineHeight});
    }
    return marks;
}

QString toolTip(const QMap<int, int> &histogram, int maxCount)
{
    if (histogram.isEmpty())
        return QString();
    const int top = topPercent(maxCount, total(histogram));
    QStringList rows;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
        rows << QStringLiteral("<tr><td><b>%1</b>:</td><td style=\"text-align: right\">%2%</td>"
                               "<td style=\"text-align: right\">(%3)</td></tr>")
                    .arg(it.key())
                    .arg(QString::number(percent(it.value(), top, maxCount), 'f', 2))
                    .arg(it.value());
    }
    return QStringLiteral("<table cellpadding=\"2\">") + rows.join(QString()) + QStringLiteral("</table>");
}

} // namespace DeviationLayout
