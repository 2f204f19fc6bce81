#pragma once

#include <QList>

#include <functional>

// Threshold R-peak detector: a 0.5 Hz high-pass removes the baseline, the
// median of the result is the threshold, and every local maximum above it
// starts a refractory pause. Only beats 91 to 209 samples after the previous
// candidate are kept; those counts are fixed whatever the rate, since the
// detector serves rodent recordings at high rates.
class RPeakDetector
{
public:
    // samples in any unit, sampleRate in Hz, refractory in samples, polarity a
    // sign factor applied after the threshold is taken (1 for upward R waves).
    // Returns the sample index just after each kept maximum, ascending. The
    // first candidate is never kept (it has no interval before it).
    // stopped, when given, is asked every megasample; once it says true the
    // rest is left undone and nothing is returned.
    static QList<int> detect(const QList<float> &samples, double sampleRate, int refractory,
                             float polarity, const std::function<bool()> &stopped = {});
};
