#pragma once

#include "SpectrumBand.h"

#include <QList>
#include <QString>

// The arithmetic of the RR spectrum panel: round axis ends, tick counts and
// the band a bin is coloured by.
namespace SpectrumAxes {

// The analysis window below this many accepted intervals has no spectrum
// worth showing.
constexpr int kMinimumIntervals = 16;
constexpr int kWindowLength = 300;

// x rounded up to one significant digit (347 -> 400, 0.0347 -> 0.04); 0 for
// 0 or less.
float niceCeil(float x);
// The largest power of two not above n, at least 1.
int tickCount(int n);
// A round step (1, 2 or 5 times a power of ten, 2.5 from 0.25 on, at least
// 0.01) that lays at most `room` ticks over a span, every one of them inside
// it, and at least one; 0 for an empty span.
double tickStep(double span, int room);
// The text of an amplitude tick: thousands above 1000 with one decimal and
// "K" (100000 -> "100.0K"), else up to six significant digits.
QString amplitudeLabel(double amplitude);
// The accepted intervals in the analysis window from offset.
int windowIntervals(qsizetype validCount, int offset);
// The band colour index of every bin (-1: none yet, no bar): the last band
// holding the bin's frequency, the total band left out; a bin in no band
// keeps the colour of the bin before.
QList<int> binBands(qsizetype bins, float binWidth, const QList<SpectrumBand> &bands);

} // namespace SpectrumAxes
