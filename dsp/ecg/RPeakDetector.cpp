/*
 * Finds beats in two passes over the filtered signal. The first collects local maxima above the
 * median, pausing after each; the second keeps a candidate by its distance from the one before.
 * Fewer than two samples give an empty list.
 */
#include "RPeakDetector.h"

#include "DataFilterTool.h"
#include "StatisticsHelper.h"

#include <algorithm>

namespace {

constexpr float kBaselineCutoffHz = 0.5f;
constexpr int kShortestInterval = 90; // samples, exclusive
constexpr int kLongestInterval = 210; // samples, exclusive

} // namespace

QList<int> RPeakDetector::detect(const QList<float> &samples, double sampleRate, int refractory,
                                 float polarity, const std::function<bool()> &stopped)
{
    const QList<float> s = DataFilterTool::process(samples, sampleRate, 0.0f, kBaselineCutoffHz, 0.0f, stopped);
    const qsizetype n = s.size();
    if (n < 2)
        return {};
    // The median is read in place in pieces with the stop asked between
    // them, as the filtering is: half a day of samples is tens of megabytes.
    float threshold = 0.0f;
    if (!median(s, stopped, &threshold))
        return {};
    constexpr qsizetype kBetweenStops = qsizetype(1) << 20;

    QList<int> candidates;
    float previous = polarity * s[0];
    bool rising = polarity * s[1] > previous;
    int countdown = 0;
    for (qsizetype i = 1; i < n; ++i) {
        if (stopped && i % kBetweenStops == 0 && stopped())
            return {};
        const float t = polarity * s[i];
        if (countdown > 0) {
            --countdown;
        } else if (t > threshold) {
            // Equal neighbours count as rising, so a flat top is reported at the first lower
            // sample: 5, 5, 3 gives the index of 3.
            const bool up = t >= previous;
            if (rising && !up) {
                candidates.append(int(i));
                countdown = refractory;
            }
            rising = up;
        }
        // Updated during the pause too, so the first sample after it is compared with its direct
        // neighbour.
        previous = t;
    }

    QList<int> peaks;
    for (qsizetype k = 1; k < candidates.size(); ++k) {
        const int d = candidates[k] - candidates[k - 1];
        // The distance runs from the previous candidate even if that was dropped: 100, 250, 500,
        // 650 keeps 250 and 650.
        if (d > kShortestInterval && d < kLongestInterval)
            peaks.append(candidates[k]);
    }
    return peaks;
}
