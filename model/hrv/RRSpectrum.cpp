/*
 * Turns one window of RR intervals into an amplitude spectrum and the power of each HRV band.
 * calculate() smooths the intervals if asked, squares them, gives the analyser a rate and duration
 * taken from the window itself, then adds the squared amplitude of each bin to the bands that hold
 * it. powersOf() scales those sums by the bin width and forms the ratios. The analyser is the
 * caller's and is set up by prepareAnalyzer() before calculate() uses it.
 */
#include "RRSpectrum.h"

#include "SpectrumAnalyzer.h"
#include "StatisticsHelper.h"

#include <algorithm>
#include <cmath>

namespace {

// Lower limit of the divisor in ic, so that a window without VLF power still gives a finite value:
// hf + lf = 0.002 gives 0.002 / 0.0001 = 20.
constexpr double kVlfFloor = 0.0001;

double sumOfBand(const RRSpectrum::Result &result, const QList<SpectrumBand> &bands,
                 const QString &name)
{
    // bandSums runs parallel to bands, so a position in one is valid in the other. Of two bands
    // with the same name the first is taken.
    for (qsizetype b = 0; b < bands.size(); ++b) {
        if (bands.at(b).name == name)
            return result.bandSums.at(b);
    }
    return 0;
}

RRSpectrum::Powers powersOf(const RRSpectrum::Result &result, const QList<SpectrumBand> &bands)
{
    const double pTp = sumOfBand(result, bands, QStringLiteral("TP"));
    const double pHf = sumOfBand(result, bands, QStringLiteral("HF"));
    const double pLf = sumOfBand(result, bands, QStringLiteral("LF"));
    const double pVlf = sumOfBand(result, bands, QStringLiteral("VLF"));
    const double pUhf = sumOfBand(result, bands, QStringLiteral("UHF"));
    const double step = result.step;

    RRSpectrum::Powers p;
    p.tp = step * pTp;
    p.hf = step * pHf;
    p.lf = step * pLf;
    p.vlf = step * pVlf;
    p.uhf = step * pUhf;
    p.hfPercent = p.hf * 100 / p.tp;
    p.lfPercent = p.lf * 100 / p.tp;
    p.vlfPercent = p.vlf * 100 / p.tp;
    // The bin width would cancel out, so the raw sums are divided.
    p.lfToHf = pLf / pHf;
    p.ic = (p.hf + p.lf) / std::max(p.vlf, kVlfFloor);
    return p;
}

} // namespace

void RRSpectrum::prepareAnalyzer(SpectrumAnalyzer &analyzer)
{
    analyzer.setSmoothingWindowPercent(TaperPercent);
    analyzer.setWindowStep(0);
}

RRSpectrum::Result RRSpectrum::calculate(QList<int> window, bool smoothing,
                                         const QList<SpectrumBand> &bands,
                                         SpectrumAnalyzer &analyzer)
{
    Result result;
    result.bandSums.fill(0.0, bands.size());

    if (smoothing)
        window = smoothenVector(window, SmoothingLength);

    double seconds = 0;
    for (int value : std::as_const(window))
        seconds += value / 1000.0;
    const qsizetype count = window.size();
    // Without a duration, count / seconds below would divide by zero. The step is still 0 here, so
    // the powers come out as 0 and the ratios to tp and HF as NaN.
    if (count == 0 || !(seconds > 0)) {
        result.powers = powersOf(result, bands);
        return result;
    }

    // Squares in double: an interval of 46341 ms or more squares past the
    // int range.
    QList<float> squares;
    squares.reserve(count);
    for (int value : std::as_const(window))
        squares.append(float(double(value) * double(value)));

    // 300 intervals of 800 ms last 240 s, which gives 1.25 Hz. Rate and window size are set before
    // the step and the frequencies are read, so that both describe this window.
    analyzer.setDataFrequency(float(double(count) / seconds));
    analyzer.setWindowSize(float(seconds));
    result.step = analyzer.getFrequencyStep();
    result.frequencies = analyzer.getFrequencies();

    if (count > 2)
        result.spectrum = analyzer.calculateSpectrum(std::move(squares));
    // The analyser has no spectrum for fewer than three samples, nor for a
    // window shorter than its 0.1 s minimum: zeros, never what an earlier
    // window left behind.
    if (result.spectrum.size() != result.frequencies.size()) {
        result.spectrum.fill(0.0f, result.frequencies.size());
    } else {
        for (qsizetype i = 0; i < result.spectrum.size(); ++i) {
            // The limits are compared with the bin's frequency in float; a bin on a limit shared
            // by two bands counts in both.
            const float f = float(i) * result.step;
            const double power = double(result.spectrum.at(i)) * double(result.spectrum.at(i));
            for (qsizetype b = 0; b < bands.size(); ++b) {
                const QPointF &range = bands.at(b).range;
                if (range.x() <= f && f <= range.y())
                    result.bandSums[b] += power;
            }
        }
    }
    result.powers = powersOf(result, bands);
    return result;
}
