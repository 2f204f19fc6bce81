/*
 * Plain arithmetic on samples and sizes, with no state kept between calls. The painting code
 * derives its scale from topValue, passes that scale to valueStep, and feeds barStep's result to
 * both barWidth and bars. toolTip depends on the samples alone.
 */
#include "PulseRangeLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace PulseRangeLayout {

int topValue(const QList<PulseRangeSample> &samples)
{
    int highest = 0;
    for (const PulseRangeSample &sample : samples)
        highest = std::max(highest, sample.max);
    // A highest of 101 gives 110, while 100 stays 100.
    return std::max(kLeastTop, int(10 * std::ceil(float(highest) / 10.0f)));
}

int valueStep(double scale, int lineHeight)
{
    // Negated so that NaN is caught too; with a zero scale the doubling below would never end.
    if (!(scale > 0))
        return 0;
    int step = 10;
    double pixels = 10 * scale;
    while (pixels < lineHeight) {
        step *= 2;
        pixels *= 2;
    }
    return step;
}

double barStep(double width, double axisWidth, qsizetype count)
{
    if (count <= 0)
        return axisWidth + 2;
    // Bars start a column right of the axis's; a period placed past
    // width - 1 is never seen (a day of minutes lost its last pixel's worth).
    const double columns = std::max(0.0, width - axisWidth - 1);
    // With width 300 and axisWidth 30, ten periods get 26.9 each; four would get 67.25 and are
    // capped at 32.
    return std::min(columns / double(count), axisWidth + 2);
}

int barWidth(double step)
{
    int width = int(std::max(1.0, step));
    if (width > 3)
        width -= 2;
    return width;
}

QList<Bar> bars(const QList<PulseRangeSample> &samples, double x0, double step)
{
    QList<Bar> bars;
    bars.reserve(step < 1 ? std::min<qsizetype>(samples.size(), qsizetype(samples.size() * step) + 2)
                          : samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const PulseRangeSample &sample = samples.at(i);
        const int column = int(std::floor(x0 + double(i) * step));
        // Columns never decrease while step is not negative, so checking the last bar suffices.
        // From x0 31 at step 0.4, three samples share column 31 and the fourth opens 32.
        if (!bars.isEmpty() && bars.last().x == column) {
            Bar &bar = bars.last();
            bar.min = std::min(bar.min, sample.min);
            bar.max = std::max(bar.max, sample.max);
        } else {
            bars.append({column, sample.min, sample.max});
        }
    }
    return bars;
}

QString toolTip(const QList<PulseRangeSample> &samples)
{
    // An empty string makes Qt show no tooltip, unlike a table without rows.
    if (samples.isEmpty())
        return QString();
    QStringList rows;
    for (const PulseRangeSample &sample : samples)
        rows << QStringLiteral("<tr><td style=\"text-align: right\">%1</td><td>/</td><td>%2</td></tr>")
                    .arg(sample.max)
                    .arg(sample.min);
    return QStringLiteral("<table cellpadding=\"1\">") + rows.join(QString()) + QStringLiteral("</table>");
}

} // namespace PulseRangeLayout
