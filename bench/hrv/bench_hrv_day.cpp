// Time of the HRV analysis of a day-long record, as the records views ask for
// it: the RR series from about 100 000 R peaks, then every indicator (time
// domain, histogram indices, spectrum and band powers) for the 300-interval
// window that starts at each 5-minute mark. Target: the windows of the whole
// day under 50 ms on one core. Run by hand:
//   bench_hrv_day [runs = 31]

#include "HrvIndicators.h"
#include "RRSeries.h"
#include "RRSpectrum.h"
#include "SpectrumAnalyzer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace {

// A day of beats around 860 ms: a slow daily swing, LF and HF modulation,
// noise, and now and then an ectopic pair for the outlier marking to reject.
QList<double> dayOfPeaks()
{
    std::mt19937 random(20240);
    std::normal_distribution<double> noise(0.0, 12.0);
    const double day = 24.0 * 3600.0 * 1000.0;
    QList<double> peaks;
    double t = 0;
    for (int beat = 0; t < day; ++beat) {
        const double s = t / 1000.0;
        double rr = 860 + 90 * std::sin(2 * std::numbers::pi * t / day)
            + 35 * std::sin(2 * std::numbers::pi * 0.1 * s) + 20 * std::sin(2 * std::numbers::pi * 0.27 * s)
            + noise(random);
        if (beat % 700 == 350)
            rr *= 0.55;
        else if (beat % 700 == 351)
            rr *= 1.45;
        peaks.append(t);
        t += rr;
    }
    return peaks;
}

// Index of the first accepted interval that starts at or after each 5-minute mark.
QList<int> fiveMinuteOffsets(const QList<int> &rrValid)
{
    QList<int> offsets;
    qint64 start = 0;
    qint64 mark = 0;
    for (qsizetype i = 0; i < rrValid.size(); ++i) {
        if (start >= mark) {
            offsets.append(int(i));
            mark += 5 * 60 * 1000;
        }
        start += rrValid.at(i);
    }
    return offsets;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const QList<double> peaks = dayOfPeaks();
    const QList<SpectrumBand> bands = KavrolinthCommon::defaultBands(KavrolinthCommon::Human);
    SpectrumAnalyzer analyzer;
    RRSpectrum::prepareAnalyzer(analyzer);

    std::vector<double> seriesMs;
    std::vector<double> windowsMs;
    qsizetype windows = 0;
    qsizetype accepted = 0;
    double checksum = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const RRSeries series = RRSeries::fromPeaks(peaks, KavrolinthCommon::BPM);
        seriesMs.push_back(timer.nsecsElapsed() / 1e6);

        const QList<int> offsets = fiveMinuteOffsets(series.rrValid);
        timer.restart();
        for (int offset : offsets) {
            const HrvIndicators::Results results = HrvIndicators::calculate(
                series.rrValid, offset, KavrolinthCommon::Human, bands, true, analyzer);
            checksum += results.calcResults.constLast().value;
        }
        windowsMs.push_back(timer.nsecsElapsed() / 1e6);
        windows = offsets.size();
        accepted = series.rrValid.size();
    }

    std::printf("%lld peaks, %lld accepted intervals, %lld windows, %d runs\n",
                static_cast<long long>(peaks.size()), static_cast<long long>(accepted),
                static_cast<long long>(windows), runs);
    std::printf("series from peaks: median %.2f ms, best %.2f ms\n", median(seriesMs),
                *std::min_element(seriesMs.begin(), seriesMs.end()));
    std::printf("all windows:       median %.2f ms, best %.2f ms (%.1f us per window)\n",
                median(windowsMs), *std::min_element(windowsMs.begin(), windowsMs.end()),
                1000.0 * median(windowsMs) / double(std::max<qsizetype>(windows, 1)));
    std::printf("(checksum %g)\n", checksum);
    return 0;
}
