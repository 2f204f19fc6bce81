/*
 * Works out round axis ends, tick steps and labels, and the band colours of the spectrum's bins.
 * The functions keep no state and do not call each other, so they can be used in any order. Spans
 * that are empty or not finite give 0 instead of a step.
 */
#include "SpectrumAxes.h"

#include <algorithm>
#include <cmath>

namespace SpectrumAxes {

float niceCeil(float x)
{
    // Written as !(x > 0) so that NaN is turned away too.
    if (!(x > 0) || !std::isfinite(x))
        return 0;
    float b = 1;
    if (x > 1) {
        while (x / b > 10)
            b *= 10;
        return std::ceil(x / b) * b;
    }
    while (b * x < 1)
        b *= 10;
    return std::ceil(b * x) / b;
}

int tickCount(int n)
{
    int count = 1;
    while (count * 2 <= n)
        count *= 2;
    return count;
}

double tickStep(double span, int room)
{
    if (!(span > 0) || !std::isfinite(span))
        return 0;
    const double least = span / std::max(1, room);
    // A hair of tolerance: 0.3 / 3 ticks must give 0.1, not 0.2.
    const double tolerance = 1 + 1e-6;
    // Returned when the next step would pass the span: for 0.4 with room for one tick, 0.25 is too
    // fine but 0.5 lies outside, so 0.25 is used.
    double fitting = 0.01; // the largest step with a tick inside the span
    for (double decade = 0.01;; decade *= 10) {
        for (double factor : {1.0, 2.0, 2.5, 5.0}) {
            // Quarters only where two decimals still write them.
            if (factor == 2.5 && decade < 0.1)
                continue;
            const double step = factor * decade;
            if (step > span * tolerance)
                return fitting;
            if (step * tolerance >= least)
                return step;
            fitting = step;
        }
    }
}

QString amplitudeLabel(double amplitude)
{
    return amplitude > 1000 ? QString::number(amplitude / 1000, 'f', 1) + QLatin1Char('K')
                            : QString::number(amplitude, 'g', 6);
}

int windowIntervals(qsizetype validCount, int offset)
{
    if (offset < 0 || offset >= validCount)
        return 0;
    return int(std::min<qsizetype>(validCount - offset, kWindowLength));
}

QList<int> binBands(qsizetype bins, float binWidth, const QList<SpectrumBand> &bands)
{
    QList<int> colours;
    colours.reserve(bins);
    // Declared outside the loop so that a bin between two bands inherits the last colour.
    int current = -1;
    for (qsizetype i = 0; i < bins; ++i) {
        const float frequency = float(i) * binWidth;
        for (qsizetype j = 0; j + 1 < bands.size(); ++j) {
            const QPointF range = bands.at(j).range;
            if (range.x() <= frequency && frequency <= range.y())
                current = int(j);
        }
        colours.append(current);
    }
    return colours;
}

} // namespace SpectrumAxes
