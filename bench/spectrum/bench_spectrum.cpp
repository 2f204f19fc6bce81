// Cost of the transform and of one analyser window, swept over the lengths the
// live view (a few seconds of EEG) and the HRV analysis (a whole resampled RR
// series) use. Target: a 4096-point window well under 1 ms, so a 250 Hz
// stream of 8 channels with 0.5 s steps costs a negligible share of a core.
#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "SpectrumAnalyzer.h"

class bench_spectrum : public QObject
{
    Q_OBJECT
private slots:
    void transform_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {256, 1024, 4096, 65536})
            QTest::addRow("n=%d", n) << n;
    }
    void transform()
    {
        QFETCH(int, n);
        std::vector<std::complex<float>> input(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            input[size_t(i)] = {float(std::sin(0.1 * i)), 0};
        std::vector<std::complex<float>> work(input.size());
        std::vector<std::complex<float>> output(input.size());
        QBENCHMARK {
            work = input;
            SpectrumAnalyzer::fft(n, work.data(), output.data());
        }
    }

    void analyzerWindow_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<float>("taper");
        QTest::addRow("4 s, no taper") << 4.0f << 0.0f;
        QTest::addRow("4 s, 20 %% taper") << 4.0f << 20.0f;
        QTest::addRow("256 s, 20 %% taper") << 256.0f << 20.0f;
    }
    void analyzerWindow()
    {
        QFETCH(float, seconds);
        QFETCH(float, taper);
        const float fs = 250;
        SpectrumAnalyzer analyzer;
        analyzer.setDataFrequency(fs);
        analyzer.setWindowSize(seconds);
        analyzer.setSmoothingWindowPercent(taper);
        for (const char *name : {"alpha", "beta", "theta", "delta", "gamma"})
            analyzer.addRhythm(QString::fromLatin1(name), 1, 40);
        QList<float> window;
        for (int i = 0; i < int(fs * seconds); ++i)
            window.append(float(std::sin(2 * std::numbers::pi * 10 * i / fs)));
        QBENCHMARK {
            analyzer.calculateSpectrum(QList<float>(window));
        }
    }
};

QTEST_APPLESS_MAIN(bench_spectrum)
#include "bench_spectrum.moc"
