/*
 * Checks a spectrum analyser from its bare transform up to the figures derived from a spectrum.
 * Samples come either as a complete window through calculateSpectrum or in chunks through
 * addDataSample, which buffers them until a window is full. A calculated spectrum is kept, and
 * band shares, dominant frequencies, weighted averages and custom bands are then read from that
 * kept state. Rate, window, bands and the option to store band values are therefore set before the
 * calculation. Most inputs are sums of sines whose amplitudes are known, so the expected results
 * can be worked out by hand.
 */
#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "SpectrumAnalyzer.h"

namespace {

QList<float> sine(int count, float fs, float hz, float amplitude, float offset = 0)
{
    QList<float> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(offset + amplitude * float(std::sin(2.0 * std::numbers::pi * hz * i / fs)));
    return values;
}

struct Tone
{
    float hz;
    float amplitude;
};

QList<float> tones(int count, float fs, std::initializer_list<Tone> parts)
{
    QList<float> values(count, 0.0f);
    for (const Tone &tone : parts) {
        const QList<float> part = sine(count, fs, tone.hz, tone.amplitude);
        for (int i = 0; i < count; ++i)
            values[i] += part[i];
    }
    return values;
}

// Window and step are in seconds and the taper in percent. With 256 Hz and 4 s a window has 1024
// samples and bins 0.25 Hz apart, so the tones used with that setup fall exactly on bins. Call it
// before feeding samples, because changing the step discards the buffer.
void configure(SpectrumAnalyzer &analyzer, float fs, float window, float step, float taper = 0)
{
    analyzer.setDataFrequency(fs);
    analyzer.setWindowSize(window);
    analyzer.setWindowStep(step);
    analyzer.setSmoothingWindowPercent(taper);
}

} // namespace

class tst_SpectrumAnalyzer : public QObject
{
    Q_OBJECT
private slots:
    void transformMatchesDirectSum_data();
    void transformMatchesDirectSum();
    void transformLengths_data();
    void transformLengths();
    void binLayout();
    void sineAmplitude_data();
    void sineAmplitude();
    void constantInputHasNoRhythms();
    void sharedEdgeBelongsToUpperBand();
    void bandAboveSpectrumHasZeroShare();
    void streaming_data();
    void streaming();
    void settersClampAndDiscardBuffer();
    void tooShortWindowGivesEmptySpectrum_data();
    void tooShortWindowGivesEmptySpectrum();
    void dominantFrequency();
    void dominantFrequencyWithSteps();
    void rhythmFrequencies();
    void customRhythm();
};

// The transform against a plain O(n^2) sum, on noise, for every level of the
// recursion the analyser can reach in practice.
void tst_SpectrumAnalyzer::transformMatchesDirectSum_data()
{
    QTest::addColumn<int>("n");
    for (int n : {1, 2, 4, 8, 64, 1024})
        QTest::addRow("n=%d", n) << n;
}

void tst_SpectrumAnalyzer::transformMatchesDirectSum()
{
    QFETCH(int, n);
    // Seeding with the length gives each row the same noise on every run, so a failure can be
    // repeated.
    std::mt19937 generator(static_cast<unsigned>(n));
    std::uniform_real_distribution<float> noise(-1, 1);
    std::vector<std::complex<float>> input(static_cast<size_t>(n));
    for (auto &value : input)
        value = {noise(generator), noise(generator)};
    // The reference sum reads this copy, so it stays valid even if the transform uses its input as
    // working space.
    const std::vector<std::complex<float>> original = input;

    std::vector<std::complex<float>> output(static_cast<size_t>(n));
    SpectrumAnalyzer::fft(n, input.data(), output.data());

    for (int k = 0; k < n; ++k) {
        std::complex<double> expected = 0;
        for (int t = 0; t < n; ++t)
            expected += std::complex<double>(original[size_t(t)])
                * std::polar(1.0, -2.0 * std::numbers::pi * k * t / n);
        const double error = std::abs(std::complex<double>(output[size_t(k)]) - expected);
        // Rounding errors grow with the length, so the limit does too: 1e-4 up to n = 16 and 64
        // times that, 6.4e-3, for n = 1024. The integer division gives 0 for short lengths, which
        // max lifts to 1.
        QVERIFY2(error < 1e-4 * std::max(1, n / 16), qPrintable(QStringLiteral("bin %1 off by %2").arg(k).arg(error)));
    }
}

void tst_SpectrumAnalyzer::transformLengths_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("nfft");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 4;
    QTest::newRow("exact power") << 1024 << 1024;
    QTest::newRow("one above") << 1025 << 2048;
    QTest::newRow("window of 1000") << 1000 << 1024;
}

void tst_SpectrumAnalyzer::transformLengths()
{
    QFETCH(int, n);
    QFETCH(int, nfft);
    QCOMPARE(SpectrumAnalyzer::CalcSpectrumNFFT(250, n), nfft);
    // A real signal needs only the bins from 0 to half the rate, both included: 1000 samples are
    // padded to 1024 and give 513 bins. A length of 1 gives 1 / 2 + 1 = 1 bin, and a length of 0
    // or less gives none.
    QCOMPARE(SpectrumAnalyzer::CalcSpectrumFrequencies(250, n).size(), nfft > 0 ? nfft / 2 + 1 : 0);
}

void tst_SpectrumAnalyzer::binLayout()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 250, 4, 0.5);
    const QList<float> frequencies = analyzer.getFrequencies();
    QCOMPARE(frequencies.size(), 513);
    // The step follows the padded length and not the 1000 samples of the window: 250 / 1024 =
    // 0.244140625 Hz. Bin 512 then lies at 125 Hz, half the rate.
    QCOMPARE(analyzer.getFrequencyStep(), 0.244140625f);
    QCOMPARE(frequencies.last(), 125.0f);
    QCOMPARE(SpectrumAnalyzer::CalcSpectrumFrequenciesStep(250, 1000), 0.244140625f);

    // The old element must be gone afterwards: the conversion replaces the contents of the list
    // and fills up to the transform length with zeros.
    QList<std::complex<float>> converted{{9, 9}};
    SpectrumAnalyzer::ConvertDataForFFt(4, {1, 2}, converted);
    QCOMPARE(converted, (QList<std::complex<float>>{{1, 0}, {2, 0}, {0, 0}, {0, 0}}));
}

// A sine on a bin: its amplitude with and without taper (the taper's norm must
// restore it), and the leakage the taper spreads to the neighbours.
void tst_SpectrumAnalyzer::sineAmplitude_data()
{
    QTest::addColumn<float>("taper");
    QTest::addColumn<float>("neighbour");
    // Beyond farFrom bins of the peak nothing may exceed farLeakage (the
    // taper's own lobes are wider than one bin).
    QTest::addColumn<int>("farFrom");
    QTest::addColumn<float>("farLeakage");
    QTest::newRow("no taper") << 0.0f << 0.0f << 2 << 1e-4f;
    QTest::newRow("20 % taper") << 20.0f << 0.225f << 6 << 3e-3f;
}

void tst_SpectrumAnalyzer::sineAmplitude()
{
    QFETCH(float, taper);
    QFETCH(float, neighbour);
    QFETCH(int, farFrom);
    QFETCH(float, farLeakage);
    const float amplitude = 37.5f;
    SpectrumAnalyzer analyzer;
    configure(analyzer, 256, 4, 1, taper);
    QSignalSpy rhythmsSpy(&analyzer, &SpectrumAnalyzer::spectrumRhythmsCalculated);

    // 10 Hz falls on bin 40. The offset of 5 must not show up in bin 0, which the leakage loop
    // below also covers, so the mean has to be removed before the transform.
    const QList<float> spectrum = analyzer.calculateSpectrum(sine(1024, 256, 10, amplitude, 5));
    QCOMPARE(spectrum.size(), 513);
    // The signal is emitted once per spectrum even though no rhythm has been added.
    QCOMPARE(rhythmsSpy.count(), 1);
    QVERIFY2(std::abs(spectrum[40] - amplitude) < 1e-3f * amplitude, qPrintable(QString::number(spectrum[40])));
    // With the taper the bins next to the peak carry 0.225 of the amplitude, about 8.4 of 37.5.
    // Without it they have to be practically 0.
    QVERIFY2(std::abs(spectrum[39] - neighbour * amplitude) < 0.01f * amplitude, qPrintable(QString::number(spectrum[39])));
    QVERIFY2(std::abs(spectrum[41] - neighbour * amplitude) < 0.01f * amplitude, qPrintable(QString::number(spectrum[41])));
    for (int k = 0; k < spectrum.size(); ++k) {
        if (std::abs(k - 40) > farFrom)
            QVERIFY2(spectrum[k] < farLeakage * amplitude, qPrintable(QStringLiteral("bin %1: %2").arg(k).arg(spectrum[k])));
    }
    QCOMPARE(analyzer.getLastSpectrum(), spectrum);
}

void tst_SpectrumAnalyzer::constantInputHasNoRhythms()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 256, 1, 1);
    analyzer.addRhythm(QStringLiteral("alpha"), 8, 14);
    const QList<float> spectrum = analyzer.calculateSpectrum(QList<float>(256, 42.0f));
    QCOMPARE(spectrum.size(), 129);
    for (float value : spectrum)
        QCOMPARE(value, 0.0f);
    // The total amplitude is 0, so there is nothing to take shares of: the map stays empty and the
    // custom band returns 0 instead of dividing by zero.
    QVERIFY(analyzer.getLastRhythms().isEmpty());
    QCOMPARE(analyzer.calculateCustomRhythm(8, 14), 0.0f);
}

void tst_SpectrumAnalyzer::sharedEdgeBelongsToUpperBand()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 256, 4, 1);
    analyzer.addRhythm(QStringLiteral("alpha"), 8, 14);
    analyzer.addRhythm(SpectrumRhythm(QStringLiteral("beta"), 14, 35));
    analyzer.setOutputRhythmsValues(true);
    analyzer.calculateSpectrum(sine(1024, 256, 14, 10));

    const QMap<QString, QList<float>> values = analyzer.getLastRhythmsValues();
    // The lower edge counts and the upper one does not. At 0.25 Hz per bin alpha takes bins 32 to
    // 55 and beta bins 56 to 139, so the tone at 14 Hz, bin 56, belongs to beta alone.
    QCOMPARE(values.value(QStringLiteral("alpha")).size(), 24); // 8 .. 13.75 Hz
    QCOMPARE(values.value(QStringLiteral("beta")).size(), 84);  // 14 .. 34.75 Hz
    QCOMPARE(values.value(QStringLiteral("sum")).size(), 513);

    const QMap<QString, float> shares = analyzer.getLastRhythms();
    QVERIFY2(shares.value(QStringLiteral("alpha")) < 0.01f, qPrintable(QString::number(shares.value(QStringLiteral("alpha")))));
    QVERIFY2(shares.value(QStringLiteral("beta")) > 99.9f, qPrintable(QString::number(shares.value(QStringLiteral("beta")))));
    // Unlike the bands, which are percentages, the entry named sum is the total amplitude itself,
    // here the 10 of the single tone.
    QVERIFY(std::abs(shares.value(QStringLiteral("sum")) - 10.0f) < 0.01f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(QStringLiteral("beta"), 0), 14.0f);
}

void tst_SpectrumAnalyzer::bandAboveSpectrumHasZeroShare()
{
    SpectrumAnalyzer analyzer;
    // At 62.5 Hz the spectrum ends at 31.25 Hz, below the whole gamma band. The band must still
    // appear in the result, with a share of 0.
    configure(analyzer, 62.5, 4, 1);
    analyzer.addRhythm(QStringLiteral("alpha"), 8, 14);
    analyzer.addRhythm(QStringLiteral("gamma"), 35, 50);
    analyzer.calculateSpectrum(sine(250, 62.5, 10, 1));
    const QMap<QString, float> shares = analyzer.getLastRhythms();
    QVERIFY(shares.contains(QStringLiteral("gamma")));
    QCOMPARE(shares.value(QStringLiteral("gamma")), 0.0f);
    // The 250 samples are padded to 256, so 10 Hz falls between two bins and leaks into others.
    // That is why only a loose lower limit is checked.
    QVERIFY(shares.value(QStringLiteral("alpha")) > 50);
}

// Windows of 1000 samples, steps of 125: which calls complete a window.
void tst_SpectrumAnalyzer::streaming_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QList<bool>>("spectrumOnCall");
    // The eighth chunk brings the buffer to 1000 samples. Each window then drops only 125 of them,
    // so every later chunk fills the next window.
    QTest::newRow("chunks equal to the step")
        << 125 << QList<bool>{false, false, false, false, false, false, false, true, true, true};
    // The buffer grows by 125 samples a call, so one window per call from the fourth on.
    QTest::newRow("chunks of two steps")
        << 250 << QList<bool>{false, false, false, true, true, true, true, true};
}

void tst_SpectrumAnalyzer::streaming()
{
    QFETCH(int, chunk);
    QFETCH(QList<bool>, spectrumOnCall);
    SpectrumAnalyzer analyzer;
    configure(analyzer, 250, 4, 0.5);
    QSignalSpy spy(&analyzer, &SpectrumAnalyzer::spectrumCalculated);
    const QList<float> signal = sine(chunk * int(spectrumOnCall.size()), 250, 10, 1);

    int expectedSignals = 0;
    // A call returns at most one spectrum, and the signal must be emitted on exactly those calls
    // that return one.
    for (qsizetype call = 0; call < spectrumOnCall.size(); ++call) {
        const QList<float> spectrum = analyzer.addDataSample(signal.mid(call * chunk, chunk));
        QCOMPARE(!spectrum.isEmpty(), spectrumOnCall.at(call));
        if (spectrumOnCall.at(call)) {
            ++expectedSignals;
            QCOMPARE(spectrum.size(), 513);
        }
        QCOMPARE(spy.count(), expectedSignals);
    }
}

void tst_SpectrumAnalyzer::settersClampAndDiscardBuffer()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 100, 0.05, 0.001, 80);
    // The requested values lie outside the permitted ranges and are moved to the nearest limit:
    // 0.05 s to 0.1 s, 0.001 s to 0.01 s and 80 percent to 50.
    QCOMPARE(analyzer.getWindowSize(), 0.1f);
    QCOMPARE(analyzer.getWindowStep(), 0.01f);
    QCOMPARE(analyzer.getSmoothingWindowPercent(), 50.0f);
    analyzer.setSmoothingWindowPercent(-3);
    QCOMPARE(analyzer.getSmoothingWindowPercent(), 0.0f);

    analyzer.setWindowSize(1); // 100 samples
    QVERIFY(analyzer.addDataSample(QList<float>(99, 1)).isEmpty());
    analyzer.setChannelName(QStringLiteral("Fp1")); // label only: keeps the buffer
    analyzer.setWindowStep(0.5);                      // discards it
    // Had the 99 samples survived the new step, this one would complete the window. Since they are
    // gone, it is the first of a new window that the 99 samples below complete.
    QVERIFY(analyzer.addDataSample({1}).isEmpty());
    QVERIFY(!analyzer.addDataSample(QList<float>(99, 1)).isEmpty());
    QCOMPARE(analyzer.channelName(), QStringLiteral("Fp1"));
}

void tst_SpectrumAnalyzer::tooShortWindowGivesEmptySpectrum_data()
{
    QTest::addColumn<float>("fs");
    QTest::addColumn<int>("samples");
    // The windows of 0.1 s hold 0, 1 and 2 samples in these rows, all too few for a spectrum.
    QTest::newRow("rate unset") << 0.0f << 0;
    QTest::newRow("one sample") << 10.0f << 1;
    QTest::newRow("two samples") << 20.0f << 2;
}

void tst_SpectrumAnalyzer::tooShortWindowGivesEmptySpectrum()
{
    QFETCH(float, fs);
    QFETCH(int, samples);
    SpectrumAnalyzer analyzer;
    configure(analyzer, fs, 0.1, 0.01);
    QVERIFY(analyzer.calculateSpectrum(QList<float>(samples, 1.0f)).isEmpty());
    // Three samples a call exceed each of these windows, and still no call may return a spectrum.
    for (int call = 0; call < 3; ++call)
        QVERIFY(analyzer.addDataSample({1, 2, 3}).isEmpty());
    QVERIFY(analyzer.getLastSpectrum().isEmpty());
}

// Equal maxima: the lower frequency wins.
void tst_SpectrumAnalyzer::dominantFrequency()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 256, 4, 1);
    analyzer.calculateSpectrum(tones(1024, 256, {{10, 3}, {12, 3}}));

    QCOMPARE(analyzer.calcMaximumDominantFrequency(8, 14, 0), 10.0f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(11, 14, 0), 12.0f);
    // A reversed range, a range reaching past the last bin at 128 Hz and an analyser without a
    // spectrum all give 0 instead of a frequency.
    QCOMPARE(analyzer.calcMaximumDominantFrequency(14, 11, 0), 0.0f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(8, 200, 0), 0.0f);

    SpectrumAnalyzer empty;
    QCOMPARE(empty.calcMaximumDominantFrequency(8, 14, 0), 0.0f);
}

// With a step, the start of the step whose summed amplitude is largest: a
// wide hump beats a single taller bin.
void tst_SpectrumAnalyzer::dominantFrequencyWithSteps()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 256, 4, 1);
    analyzer.addRhythm(QStringLiteral("band"), 8, 16);
    analyzer.setOutputRhythmsValues(true);
    analyzer.calculateSpectrum(tones(1024, 256, {{9, 5}, {13, 2}, {13.25, 2}, {13.5, 2}, {13.75, 2}}));

    QCOMPARE(analyzer.calcMaximumDominantFrequency(8, 16, 0), 9.0f);
    // A step of 1 Hz spans four bins. The four tones from 13 to 13.75 Hz add up to 8 and beat the
    // 5 in the step from 9 Hz, although 9 Hz holds the tallest bin.
    QCOMPARE(analyzer.calcMaximumDominantFrequency(8, 16, 1), 13.0f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(QStringLiteral("band"), 0), 9.0f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(QStringLiteral("band"), 1), 13.0f);
    // One bin per step is the same as no steps.
    QCOMPARE(analyzer.calcMaximumDominantFrequency(8, 16, analyzer.getFrequencyStep()), 9.0f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(QStringLiteral("band"), analyzer.getFrequencyStep()), 9.0f);
}

void tst_SpectrumAnalyzer::rhythmFrequencies()
{
    SpectrumAnalyzer analyzer;
    configure(analyzer, 256, 4, 1);
    analyzer.addRhythm(QStringLiteral("alpha"), 8, 14);
    analyzer.addRhythm(QStringLiteral("gamma"), 35, 50);
    analyzer.setOutputRhythmsValues(true);
    analyzer.calculateSpectrum(tones(1024, 256, {{9, 1}, {12, 1}}));

    // Both tones have amplitude 1, so the weighted mean is (9 + 12) / 2 = 10.5 Hz.
    QVERIFY(std::abs(analyzer.calcWeightedAverageFrequency(QStringLiteral("alpha")) - 10.5f) < 0.01f);
    // Names are matched with their case, and an unknown name gives 0 rather than an error.
    QCOMPARE(analyzer.calcWeightedAverageFrequency(QStringLiteral("Alpha")), 0.0f);
    QCOMPARE(analyzer.calcMaximumDominantFrequency(QStringLiteral("unknown"), 0), 0.0f);

    // Without stored values nothing can be computed.
    SpectrumAnalyzer withoutValues;
    configure(withoutValues, 256, 4, 1);
    withoutValues.addRhythm(QStringLiteral("alpha"), 8, 14);
    withoutValues.calculateSpectrum(sine(1024, 256, 9, 1));
    QCOMPARE(withoutValues.calcMaximumDominantFrequency(QStringLiteral("alpha"), 0), 0.0f);
    QCOMPARE(withoutValues.calcWeightedAverageFrequency(QStringLiteral("alpha")), 0.0f);
}

void tst_SpectrumAnalyzer::customRhythm()
{
    const QList<float> signal = tones(1024, 256, {{10, 3}, {20, 1}});

    // Once as a fraction of the rhythm computation's total, once without any
    // rhythm (no recorded total): both divide by the spectrum's total.
    for (bool withRhythm : {true, false}) {
        SpectrumAnalyzer analyzer;
        configure(analyzer, 256, 4, 1);
        // Before the first spectrum there is no total to divide by, and the result is 0.
        QCOMPARE(analyzer.calculateCustomRhythm(8, 14), 0.0f);
        if (withRhythm)
            analyzer.addRhythm(QStringLiteral("beta"), 14, 35);
        analyzer.calculateSpectrum(QList<float>(signal));
        const float alpha = analyzer.calculateCustomRhythm(8, 14);
        // The 10 Hz tone holds 3 of the total amplitude of 4. The result is a fraction, 0.75,
        // while the shares in getLastRhythms are percentages, so the 20 Hz tone appears there as
        // 25.
        QVERIFY2(std::abs(alpha - 0.75f) < 1e-3f, qPrintable(QString::number(alpha)));
        if (withRhythm)
            QVERIFY(std::abs(analyzer.getLastRhythms().value(QStringLiteral("beta")) - 25.0f) < 0.1f);
    }
}

// Creates a core application without a GUI. The moc include that follows is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_SpectrumAnalyzer)
#include "tst_SpectrumAnalyzer.moc"
