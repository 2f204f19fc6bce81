// The hub's spectra, signal quality, meta indexes, custom algorithms, grab
// getters and band-power table.
#include "FakeBCIAlgorithm.h"
#include "FakeClock.h"
#include "FakeDevice.h"
#include "MetaIndex.h"
#include "NumericTableCSV.h"
#include "SpectrumAnalyzer.h"
#include "TestVorbexCore.h"
#include "ZVDWriter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

using Block = QList<QList<float>>;

// 256 Hz and half-second windows: 128 samples, bins 2 Hz apart, so every
// whole even frequency lies on a bin.
constexpr float kRate = 256;
constexpr int kWindow = 128;
// A sine of this amplitude (µV) rates 100, ten times that rates 0.
constexpr float kGood = 200;
constexpr float kSaturated = 2000;

struct Wave
{
    double hz = 0;
    float amplitude = 0;
};

QList<float> sine(const Wave &wave, qint64 first, int n)
{
    QList<float> samples(n);
    for (int k = 0; k < n; ++k)
        samples[k] = float(wave.amplitude * std::sin(2 * std::numbers::pi * wave.hz * double(first + k) / kRate));
    return samples;
}

QStringList channelNames(int count)
{
    static const QStringList all{"O1", "O2", "T3", "T4", "C3", "C4", "F3", "F4"};
    return all.mid(0, count);
}

// A hub running a FakeDevice at 256 Hz with one montage channel per device
// channel and every filter off, so that the analysers see the test's sines
// unchanged; the clock is fake.
struct SpectrumHub
{
    explicit SpectrumHub(int channels, bool spectra = true)
    {
        hub.setFilters(0, 0, 0, 0);
        const QStringList names = channelNames(channels);
        device = hub.addFakeDevice(QStringLiteral("ZV-S"), names, kRate);
        DeviceInfo info = hub.foundInfo(device->name());
        info.channelModes = {{channels, kRate}};
        QList<MontageChannel> montage;
        for (int i = 0; i < channels; ++i)
            montage.append(MontageChannel(names[i], i, -1, 0, 0, 0, 1, 1, 0));
        started = hub.startDevice(info, montage);
        if (spectra)
            hub.startSpectrumCalculation(0.5f, 0.5f, 10);
    }

    // n samples of every channel's wave; the clock moves on by their length.
    VorbexDataResult feed(const QList<Wave> &waves, int n = kWindow)
    {
        Block block;
        for (const Wave &wave : waves)
            block.append(sine(wave, position, n));
        position += n;
        clock.advance(qint64(n) * 1000 / qint64(kRate));
        return hub.addDataChannelWise(block);
    }

    void meter(VorbexCore::MetaIndexes index, const QList<int> &channels)
    {
        hub.startMetaIndexMetering(index, channels, 0, 100, 0, 100, 0, 100, 1000, 1000, 10, 1, true);
    }

    FakeClock clock;
    TestVorbexCore hub;
    FakeDevice *device = nullptr;
    bool started = false;
    qint64 position = 0;
};

float share(const StandardRhythmSample &sample, const QString &rhythm)
{
    if (rhythm == "alpha")
        return sample.alpha;
    if (rhythm == "beta")
        return sample.beta;
    if (rhythm == "gamma")
        return sample.gamma;
    if (rhythm == "delta")
        return sample.delta;
    return sample.theta;
}

const QStringList kRhythms{"alpha", "beta", "gamma", "delta", "theta"};

// A fixed pseudo-random noise of up to 1000 µV, so that every bin of its
// spectrum holds some amplitude.
QList<float> noise(int n)
{
    std::minstd_rand random(7);
    QList<float> samples(n);
    for (float &sample : samples)
        sample = float(random() % 2001) - 1000;
    return samples;
}

} // namespace

class tst_VorbexCoreSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void qualityFromPower_data()
    {
        QTest::addColumn<float>("power");
        QTest::addColumn<int>("quality");
        QTest::newRow("none") << 0.0f << 0;
        QTest::newRow("weak") << 5.0f << 50;
        QTest::newRow("just below 10") << 9.99f << 99;
        QTest::newRow("10") << 10.0f << 100;
        QTest::newRow("just below 28") << 27.99f << 100;
        QTest::newRow("28") << 28.0f << 100;
        QTest::newRow("29") << 29.0f << 50;
        QTest::newRow("30") << 30.0f << 0;
        QTest::newRow("31") << 31.0f << 0;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 0;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
    }
    void qualityFromPower()
    {
        QFETCH(float, power);
        QFETCH(int, quality);
        QCOMPARE(VorbexCore::signalQualityFromPower(power), quality);
    }

    // Before a start nothing is analysed; a start makes one analyser per
    // montage channel (not per device channel), named after it, and the
    // branch stays idle once the montage no longer matches.
    void analysersFollowTheMontage()
    {
        SpectrumHub idle(2, false);
        QSignalSpy idleQuality(&idle.hub, &VorbexCore::newSignalQuality);
        QSignalSpy idleResults(&idle.hub, &VorbexCore::newVorbexDataResult);
        const VorbexDataResult plain = idle.feed({{10, kGood}, {10, kGood}});
        QCOMPARE(plain.data.size(), 2);
        QVERIFY(!plain.hasSpectrum);
        QVERIFY(idle.hub.getLastSpectrum().isEmpty());
        QCOMPARE(idle.hub.getSpectrumFrequencyStep(), 0.0f);
        QCOMPARE(idle.hub.getCurrentSpectrumFrequencies(), QList<float>{1.0f});
        QCOMPARE(idleQuality.count(), 0);
        QCOMPARE(idleResults.count(), 0);

        FakeClock clock;
        TestVorbexCore hub;
        auto *device = hub.addFakeDevice(QStringLiteral("ZV-8"), channelNames(8), kRate);
        DeviceInfo info = hub.foundInfo(device->name());
        info.channelModes = {{8, kRate}};
        QVERIFY(hub.startDevice(info, {MontageChannel("A", 5, -1, 0, 0, 0, 1, 1, 0),
                                       MontageChannel("B", 2, -1, 0, 0, 0, 1, 1, 0),
                                       MontageChannel("C", 7, 0, 0, 0, 0, 1, 1, 0)}));
        QVERIFY(hub.startSpectrumCalculation(0.5f, 0.25f, 20));
        QCOMPARE(hub.spectrumAnalyzers.size(), 3);
        QStringList names;
        for (SpectrumAnalyzer *analyzer : std::as_const(hub.spectrumAnalyzers))
            names << analyzer->channelName();
        QCOMPARE(names, QStringList({"A", "B", "C"}));
        QCOMPARE(hub.getSpectrumFrequencyStep(), 2.0f);
        QCOMPARE(hub.getSpectrumWindowSeconds(), 0.5f);
        QCOMPARE(hub.getSpectrumWindowStepSeconds(), 0.25f);
        QCOMPARE(hub.getSpectrumHanningPercent(), 20.0f);
        QCOMPARE(hub.getCurrentSpectrumFrequencies().size(), kWindow / 2 + 1);

        // A second start replaces the analysers.
        const QPointer<SpectrumAnalyzer> first = hub.spectrumAnalyzers.first();
        hub.startSpectrumCalculation(1, 1, 0);
        QCOMPARE(hub.spectrumAnalyzers.size(), 3);
        QVERIFY(first.isNull());
        QCOMPARE(hub.getSpectrumFrequencyStep(), 1.0f);

        // A device of another layout leaves them without a matching montage.
        QSignalSpy quality(&hub, &VorbexCore::newSignalQuality);
        auto *pair = hub.addFakeDevice(QStringLiteral("ZV-2"), channelNames(2), kRate);
        DeviceInfo pairInfo = hub.foundInfo(pair->name());
        pairInfo.channelModes = {{2, kRate}};
        QVERIFY(hub.startDevice(pairInfo));
        const VorbexDataResult result = hub.addDataChannelWise({QList<float>(256, 1), QList<float>(256, 2)});
        QCOMPARE(result.data.size(), 2);
        QVERIFY(result.spectrum.isEmpty());
        QCOMPARE(quality.count(), 0);
    }

    // A sine lands in its rhythm's share, the power is the root of the
    // spectrum's total, and both meta indexes take their raw value from it.
    void sineLandsInItsRhythm_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QString>("rhythm");
        QTest::newRow("2 Hz") << 2.0 << "delta";
        QTest::newRow("6 Hz") << 6.0 << "theta";
        QTest::newRow("10 Hz") << 10.0 << "alpha";
        QTest::newRow("20 Hz") << 20.0 << "beta";
        QTest::newRow("40 Hz") << 40.0 << "gamma";
    }
    void sineLandsInItsRhythm()
    {
        QFETCH(double, hz);
        QFETCH(QString, rhythm);
        SpectrumHub s(1);
        QVERIFY(s.started);
        s.meter(VorbexCore::Meditation, {0});
        s.meter(VorbexCore::Concentration, {0});
        const VorbexDataResult result = s.feed({{hz, kGood}});
        QVERIFY(result.hasSpectrum);
        QCOMPARE(result.spectrum.size(), 1);
        QCOMPARE(result.spectrum.first().size(), kWindow / 2 + 1);

        const QList<StandardRhythmSample> samples = s.hub.getLastStandardRhythms();
        QCOMPARE(samples.size(), 1);
        const StandardRhythmSample sample = samples.first();
        // Shares of summed amplitude: the taper's side lobes take a good part.
        const float own = share(sample, rhythm);
        QVERIFY2(own > 60, qPrintable(QString::number(own)));
        for (const QString &other : kRhythms) {
            if (other != rhythm)
                QVERIFY2(share(sample, other) < own / 2, qPrintable(other));
        }
        const QMap<QString, float> map = result.rhythms.value(0);
        QCOMPARE(map.value("alpha"), sample.alpha);
        QCOMPARE(map.value("theta"), sample.theta);
        QCOMPARE(sample.totalRoot, std::sqrt(map.value("sum")));
        QCOMPARE(sample.time, s.clock.now());
        QCOMPARE(s.hub.getSignalQuality(), QList<int>{100});

        const RhythmNormSample meditation = s.hub.getLastMetaIndexResult(VorbexCore::Meditation);
        const RhythmNormSample concentration = s.hub.getLastMetaIndexResult(VorbexCore::Concentration);
        QCOMPARE(meditation.value, sample.alpha);
        QCOMPARE(concentration.value, std::max(0.0f, sample.beta - sample.theta));
        QCOMPARE(meditation.time, s.clock.now());
        QVERIFY(result.hasMeditation && result.hasConcentration);
        QCOMPARE(result.meditation.normalized, meditation.normalized);
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation), meditation.normalized);
        if (rhythm == "alpha")
            QVERIFY(meditation.normalized > 60);
        else
            QVERIFY(meditation.normalized < 20);
    }

    // Each rhythm's share sums exactly the bins of its band: with quarter-hertz
    // bins, a limit one bin off moves a share of noise by a few per cent.
    void rhythmBands_data()
    {
        QTest::addColumn<QString>("rhythm");
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::newRow("alpha") << "alpha" << 8.0f << 14.0f;
        QTest::newRow("beta") << "beta" << 14.0f << 35.0f;
        QTest::newRow("theta") << "theta" << 4.0f << 8.0f;
        QTest::newRow("delta") << "delta" << 0.5f << 4.0f;
        QTest::newRow("gamma") << "gamma" << 35.0f << 50.0f;
    }
    void rhythmBands()
    {
        QFETCH(QString, rhythm);
        QFETCH(float, from);
        QFETCH(float, to);
        SpectrumHub s(1, false);
        QVERIFY(s.hub.startSpectrumCalculation(4, 4, 0));
        QCOMPARE(s.hub.getSpectrumFrequencyStep(), 0.25f);
        QVERIFY(s.hub.addDataChannelWise({noise(4 * int(kRate))}).hasSpectrum);

        const float own = share(s.hub.getLastStandardRhythms().value(0), rhythm);
        const float band = 100 * s.hub.spectrumAnalyzers.first()->calculateCustomRhythm(from, to);
        QVERIFY2(band > 1, qPrintable(QString::number(band)));
        QVERIFY2(std::abs(own - band) < 1e-4f * band, qPrintable(QStringLiteral("%1 %2").arg(own).arg(band)));
    }

    // Custom bands replace alpha and beta by the band's share of the
    // spectrum in per cent; theta is still taken off concentration.
    void customBands_data()
    {
        QTest::addColumn<QList<float>>("meditationBand");
        QTest::addColumn<QList<float>>("concentrationBand");
        QTest::newRow("meditation 9-11") << QList<float>{9, 11} << QList<float>{14, 35};
        QTest::newRow("concentration 8-20") << QList<float>{8, 14} << QList<float>{8, 20};
    }
    void customBands()
    {
        QFETCH(QList<float>, meditationBand);
        QFETCH(QList<float>, concentrationBand);
        SpectrumHub s(1);
        s.hub.setMeditationRange(meditationBand[0], meditationBand[1]);
        s.hub.setConcentrationRange(concentrationBand[0], concentrationBand[1]);
        s.meter(VorbexCore::Meditation, {0});
        s.meter(VorbexCore::Concentration, {0});
        s.feed({{11, kGood}}); // between two bins: a band edge between them matters
        SpectrumAnalyzer *analyzer = s.hub.spectrumAnalyzers.first();
        const StandardRhythmSample sample = s.hub.getLastStandardRhythms().first();

        const float meditation = s.hub.customMeditationRange
                                     ? 100 * analyzer->calculateCustomRhythm(meditationBand[0], meditationBand[1])
                                     : sample.alpha;
        const float band = s.hub.customConcentrationRange
                               ? 100 * analyzer->calculateCustomRhythm(concentrationBand[0], concentrationBand[1])
                               : sample.beta;
        QCOMPARE(s.hub.getLastMetaIndexResult(VorbexCore::Meditation).value, meditation);
        QCOMPARE(s.hub.getLastMetaIndexResult(VorbexCore::Concentration).value, std::max(0.0f, band - sample.theta));
        // The custom band differs from the standard one on this spectrum.
        if (s.hub.customMeditationRange)
            QVERIFY(std::abs(meditation - sample.alpha) > 1);
        else
            QVERIFY(std::abs(band - sample.beta) > 1);
    }

    // Channel 0 carries a clean alpha, channel 1 the same rhythm saturated
    // (quality 0), channel 2 a clean beta: the index takes the mean of the
    // channels of its list whose quality is above 80.
    void onlyGoodChannelsFeedAMetaIndex_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<int>>("feeders");
        QTest::newRow("good and saturated") << QList<int>{0, 1} << QList<int>{0};
        QTest::newRow("two good") << QList<int>{0, 2} << QList<int>{0, 2};
        QTest::newRow("saturated only") << QList<int>{1} << QList<int>{};
        QTest::newRow("names of no channel") << QList<int>{7} << QList<int>{};
    }
    void onlyGoodChannelsFeedAMetaIndex()
    {
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, feeders);
        SpectrumHub s(3);
        s.meter(VorbexCore::Meditation, channels);
        s.feed({{10, kGood}, {10, kSaturated}, {20, kGood}});

        const QList<int> quality = s.hub.getSignalQuality();
        QCOMPARE(quality.size(), 3);
        QVERIFY(quality[0] > 80 && quality[2] > 80);
        QCOMPARE(quality[1], 0);

        const QList<StandardRhythmSample> samples = s.hub.getLastStandardRhythms();
        const RhythmNormSample meditation = s.hub.getLastMetaIndexResult(VorbexCore::Meditation);
        if (feeders.isEmpty()) {
            QCOMPARE(meditation.value, -1.0f); // never entered
            QCOMPARE(meditation.time, s.clock.now());
            return;
        }
        float sum = 0;
        for (int channel : feeders)
            sum += samples[channel].alpha;
        QCOMPARE(meditation.value, sum / float(feeders.size()));
    }

    // Names pick the montage channels like any other name list of the hub.
    void meteringByNames()
    {
        SpectrumHub s(3);
        QVERIFY(s.hub.startMetaIndexMetering(VorbexCore::Concentration, QStringLiteral("t3,XX,O1"), 0, 100, 0, 100, 0,
                                             100, 1000, 1000, 10, 1, true));
        QCOMPARE(s.hub.metaIndexes[VorbexCore::Concentration]->channels, (QList<int>{2, 0}));
        QVERIFY(s.hub.metaIndexes[VorbexCore::Meditation]->channels.isEmpty());
        QVERIFY(!s.hub.startMetaIndexMetering(2, QList<int>{0}, 0, 100, 0, 100, 0, 100, 1000, 1000, 10, 1, true));
        QVERIFY(!s.hub.startMetaIndexMetering(-1, QList<int>{0}, 0, 100, 0, 100, 0, 100, 1000, 1000, 10, 1, true));
        QCOMPARE(s.hub.getLastMetaIndexResult(2).value, -1.0f);
        QCOMPARE(s.hub.getLastMetaIndexResult(2).time, qint64(0));
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(-1), 0.0f);
    }

    // Without values the index keeps its last value, stamped with each
    // spectrum's time, for 1000 ms from the first spectrum without values;
    // after that it reads 0 until values come again. The gap is timed in real
    // time: the system's date and time set forward or back during it neither
    // ends it early nor draws it out.
    void gapTimeOut()
    {
        SpectrumHub s(1);
        s.meter(VorbexCore::Meditation, {0});
        s.feed({{10, kGood}});
        const float level = s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation);
        QVERIFY(level > 0);

        const Wave flat{10, 0};
        s.feed({flat});
        QCOMPARE(s.hub.metaIndexes[VorbexCore::Meditation]->gapStartMs, s.clock.monotonicNow());
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation), level);

        s.clock.stepWall(3600 * 1000);
        s.feed({flat}); // 500 ms into the gap
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation), level);
        s.clock.stepWall(-2 * 3600 * 1000);
        s.feed({flat}); // 1000 ms
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation), level);
        QCOMPARE(s.hub.getLastMetaIndexResult(VorbexCore::Meditation).time, s.clock.now());

        // Values end the gap; the next one starts afresh, and the index
        // reads 0 once it lasts 1001 ms.
        s.feed({{10, kGood}});
        const float again = s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation);
        QVERIFY(again > 0);
        QCOMPARE(s.hub.metaIndexes[VorbexCore::Meditation]->gapStartMs, qint64(-1));
        s.clock.advance(5000);
        s.feed({flat});
        const qint64 secondGapStart = s.clock.now();
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation), again);
        s.clock.advance(1001 - 500);
        s.feed({flat});
        QCOMPARE(s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation), 0.0f);
        QCOMPARE(s.hub.getLastMetaIndexResult(VorbexCore::Meditation).time, secondGapStart + 1001);

        // An idle index has no cycle at all.
        QCOMPARE(s.hub.metaIndexes[VorbexCore::Concentration]->gapStartMs, qint64(-1));
        QCOMPARE(s.hub.getLastMetaIndexResult(VorbexCore::Concentration).time, qint64(0));
    }

    // While spectra are on, every packet announces the quality once per
    // channel, as it stands after that channel; a completed spectrum also
    // brings the packet's result, before the samples.
    void packetSignals()
    {
        SpectrumHub s(2);
        QStringList order;
        QList<QList<int>> qualities;
        connect(&s.hub, &VorbexCore::newSignalQuality, this, [&](const QList<int> &quality) {
            order << "quality";
            qualities << quality;
        });
        connect(&s.hub, &VorbexCore::newVorbexDataResult, this, [&] { order << "result"; });
        connect(&s.hub, &VorbexCore::newDataByChannel, this, [&] { order << "data"; });
        QSignalSpy results(&s.hub, &VorbexCore::newVorbexDataResult);

        VorbexDataResult half = s.feed({{10, kGood}, {20, kGood}}, kWindow / 2);
        QVERIFY(!half.hasSpectrum);
        QCOMPARE(half.spectrum, (QList<QList<float>>{{}, {}}));
        QCOMPARE(order, QStringList({"quality", "quality", "data"}));
        QCOMPARE(qualities, (QList<QList<int>>{{0, 0}, {0, 0}}));

        order.clear();
        qualities.clear();
        const VorbexDataResult full = s.feed({{10, kGood}, {20, kGood}}, kWindow / 2);
        QCOMPARE(order, QStringList({"quality", "quality", "result", "data"}));
        QCOMPARE(qualities, (QList<QList<int>>{{100, 0}, {100, 100}}));
        QVERIFY(full.hasSpectrum && full.hasRhythms);
        QCOMPARE(full.quality, (QList<int>{100, 100}));
        QCOMPARE(full.rhythms.size(), 2);
        QVERIFY(!full.hasMeditation && !full.hasConcentration); // neither index is fed
        QCOMPARE(results.count(), 1);
        QCOMPARE(results.first().first().value<VorbexDataResult>().spectrum, full.spectrum);
    }

    void registration()
    {
        SpectrumHub s(2);
        FakeBCIAlgorithm a("A", CustomBCIAlgorithm::DataType_None, 1);
        FakeBCIAlgorithm b("B", CustomBCIAlgorithm::DataType_None, 2);
        s.hub.addCustomBCIAlgorithm(nullptr);
        QVERIFY(s.hub.getCustomAlgoritms().isEmpty());

        s.hub.addCustomBCIAlgorithm(&a);
        s.hub.addCustomBCIAlgorithm(&b);
        s.hub.addCustomBCIAlgorithm(&a);
        QCOMPARE(a.channelInfos, (QList<QList<QString>>{{"O1", "O2"}, {"O1", "O2"}}));
        QCOMPARE(s.hub.getCustomAlgoritms(), (QList<CustomBCIAlgorithm *>{&a, &b, &a}));
        QVERIFY(s.hub.setMontageChannelNames({"L", "R"}));
        QCOMPARE(b.channelInfos.last(), (QList<QString>{"L", "R"}));

        s.feed({{10, kGood}, {10, kGood}});
        QCOMPARE(s.hub.customAlgorithmResults, (QMap<QString, double>{{"A", 1}, {"B", 2}}));

        QVERIFY(!s.hub.removeCustomBCIAlgorithm("a"));
        QVERIFY(s.hub.removeCustomBCIAlgorithm("A"));
        QCOMPARE(s.hub.getCustomAlgoritms(), (QList<CustomBCIAlgorithm *>{&b, &a}));
        QCOMPARE(s.hub.customAlgorithmResults.value("A"), 1.0);

        {
            FakeBCIAlgorithm gone("C", CustomBCIAlgorithm::DataType_Data);
            s.hub.addCustomBCIAlgorithm(&gone);
        }
        QCOMPARE(s.hub.getCustomAlgoritms(), (QList<CustomBCIAlgorithm *>{&b, &a}));
        s.feed({{10, kGood}, {10, kGood}}); // would call the destroyed one

        s.hub.clearCustomBCIAlgorithms();
        QVERIFY(s.hub.getCustomAlgoritms().isEmpty());
        QVERIFY(s.hub.customAlgorithmResults.isEmpty());
    }

    // Each algorithm gets the data of its type and its result is kept under
    // its name; what it does to its data stays its own.
    void algorithmsByDataType()
    {
        SpectrumHub s(2);
        FakeBCIAlgorithm samples("samples", CustomBCIAlgorithm::DataType_Data, 3);
        samples.scribble = 99;
        samples.select({0}); // the hub gives no quality here, so it runs anyway
        FakeBCIAlgorithm spectra("spectra", CustomBCIAlgorithm::DataType_Spectrum, 4);
        spectra.select({0, 1});
        FakeBCIAlgorithm rhythms("rhythms", CustomBCIAlgorithm::DataType_Rhythms, 5);
        FakeBCIAlgorithm results("results", CustomBCIAlgorithm::DataType_Results, 6);
        FakeBCIAlgorithm fixed("fixed", CustomBCIAlgorithm::DataType_None, 7);
        for (FakeBCIAlgorithm *algorithm : {&samples, &spectra, &rhythms, &results, &fixed})
            s.hub.addCustomBCIAlgorithm(algorithm);

        const VorbexDataResult half = s.feed({{10, kGood}, {10, kSaturated}}, kWindow / 2);
        QCOMPARE(samples.runs, 1);
        QCOMPARE(samples.data, half.data);
        QCOMPARE(half.data[0], sine({10, kGood}, 0, kWindow / 2)); // not the scribble
        QCOMPARE(spectra.runs + rhythms.runs, 0);
        QCOMPARE(results.runs, 1);
        QCOMPARE(results.results, (QMap<QString, double>{{"samples", 3}}));

        const VorbexDataResult full = s.feed({{10, kGood}, {10, kSaturated}}, kWindow / 2);
        QCOMPARE(samples.runs, 2);
        QCOMPARE(spectra.runs, 1);
        QCOMPARE(spectra.data, full.spectrum);
        QCOMPARE(spectra.frequencyStep, 2.0f);
        QCOMPARE(spectra.goodChannels, QList<int>{0}); // channel 1 is saturated
        QCOMPARE(rhythms.runs, 1);
        QCOMPARE(rhythms.rhythms.size(), 2);
        QCOMPARE(rhythms.rhythms[0].alpha, s.hub.getLastStandardRhythms()[0].alpha);
        QCOMPARE(results.results,
                 (QMap<QString, double>{{"samples", 3}, {"spectra", 4}, {"rhythms", 5}, {"results", 6}, {"fixed", 7}}));
        QCOMPARE(s.hub.customAlgorithmResults,
                 (QMap<QString, double>{{"samples", 3}, {"spectra", 4}, {"rhythms", 5}, {"results", 6}, {"fixed", 7}}));
    }

    // Each grab getter hands over what was collected since its last call;
    // without grab mode nothing is collected.
    void grabGetters()
    {
        SpectrumHub s(2);
        s.meter(VorbexCore::Meditation, {0});
        QVERIFY(s.hub.grabFilteredData() == (QList<QList<float>>{{}, {}}));

        s.feed({{10, kGood}, {20, kGood}});
        QCOMPARE(s.hub.grabFilteredData(), (QList<QList<float>>{{}, {}}));
        QVERIFY(s.hub.grabLastStandardRhythms().isEmpty());
        QVERIFY(s.hub.grabMetaIndexData(VorbexCore::Meditation).isEmpty());
        QVERIFY(s.hub.grabSpectrumData().isEmpty());

        s.hub.enableDataGrabMode(true);
        s.feed({{10, kGood}, {20, kGood}});
        const qint64 firstTime = s.clock.now();
        s.feed({{10, kGood}, {20, kGood}});

        const QList<QList<float>> filtered = s.hub.grabFilteredData();
        QCOMPARE(filtered.size(), 2);
        QCOMPARE(filtered[1], sine({20, kGood}, kWindow, 2 * kWindow));
        QCOMPARE(s.hub.grabFilteredData(), (QList<QList<float>>{{}, {}}));
        QCOMPARE(s.hub.grabOriginalData(), filtered); // no filters
        QCOMPARE(s.hub.grabOriginalData(), (QList<QList<float>>{{}, {}}));

        const QList<QList<StandardRhythmSample>> rhythms = s.hub.grabLastStandardRhythms();
        QCOMPARE(rhythms.size(), 2);
        QCOMPARE(rhythms[1].size(), 2);
        QCOMPARE(rhythms[1][1].beta, s.hub.getLastStandardRhythms()[1].beta);
        QVERIFY(s.hub.grabLastStandardRhythms().isEmpty());

        const QList<RhythmNormSample> meditation = s.hub.grabMetaIndexData(VorbexCore::Meditation);
        QCOMPARE(meditation.size(), 2);
        QCOMPARE(meditation[0].time, firstTime);
        QCOMPARE(meditation[1].normalized, s.hub.getCurrentMetaIndexLevel(VorbexCore::Meditation));
        QVERIFY(s.hub.grabMetaIndexData(VorbexCore::Meditation).isEmpty());
        QVERIFY(s.hub.grabMetaIndexData(VorbexCore::Concentration).isEmpty()); // idle
        QVERIFY(s.hub.grabMetaIndexData(5).isEmpty());

        QCOMPARE(s.hub.getSpectrumData().size(), 2);
        const QList<TimestampedData> spectra = s.hub.grabSpectrumData();
        QCOMPARE(spectra.size(), 2);
        QCOMPARE(spectra[0].timestamp, firstTime);
        QCOMPARE(spectra[1].data, s.hub.getLastSpectrum());
        QVERIFY(s.hub.grabSpectrumData().isEmpty());
    }

    // Spectra older than the storage time leave the history as new ones come.
    void spectrumHistoryIsBounded()
    {
        SpectrumHub s(1);
        s.hub.enableDataGrabMode(true);
        s.hub.setStorageTimeSeconds(1);
        QList<qint64> times;
        for (int i = 0; i < 5; ++i) {
            // The system's date and time set back on the way: the spectra
            // are dated by it, but kept by their age.
            if (i == 3)
                s.clock.stepWall(-3600 * 1000);
            s.feed({{10, kGood}});
            times << s.clock.now();
        }
        // 500 ms apart: the window is 1000 ms and its edge is kept.
        QList<qint64> kept;
        for (const TimestampedData &entry : s.hub.getSpectrumData())
            kept << entry.timestamp;
        QCOMPARE(kept, times.mid(2));
    }

    // The band-power table: one row per spectrum while recording (none while
    // paused), holding the rhythm samples, quality and meta values the
    // packet's result carries, the algorithms' results and what receivers add.
    void bandPowerRows()
    {
        QTemporaryDir dir;
        SpectrumHub s(2);
        s.meter(VorbexCore::Meditation, {0, 1});
        s.meter(VorbexCore::Concentration, {1});
        FakeBCIAlgorithm fixed("fixed", CustomBCIAlgorithm::DataType_None, 7);
        s.hub.addCustomBCIAlgorithm(&fixed);
        connect(&s.hub, &VorbexCore::fillZVDHeaders, this, [](QStringList &columns) { columns << "extra"; });
        connect(&s.hub, &VorbexCore::fillZVDValues, this,
                [](ZVDWriter *writer, int row) { writer->setValue(row, "extra", row + 10); });
        QList<VorbexDataResult> results;
        QList<QList<StandardRhythmSample>> rhythms;
        connect(&s.hub, &VorbexCore::newVorbexDataResult, this, [&](const VorbexDataResult &result) {
            results << result;
            rhythms << s.hub.getLastStandardRhythms();
        });

        const QString base = dir.filePath("rec");
        QVERIFY(!s.hub.startRecord(base, true).isEmpty());
        const QList<Wave> waves{{10, kGood}, {20, kGood}};
        s.feed(waves);
        s.feed(waves, kWindow / 2); // no spectrum, no row
        s.feed(waves, kWindow / 2);
        QVERIFY(s.hub.pauseRecord());
        s.feed(waves);
        QVERIFY(s.hub.continueRecord(QString()));
        s.feed({{10, kGood}, {20, kSaturated}});
        QVERIFY(s.hub.stopRecord().contains(base + ".zvd"));
        QCOMPARE(results.size(), 4);
        const VorbexDataResult paused = results.takeAt(2);
        rhythms.removeAt(2);

        NumericTableCSV table;
        QVERIFY(table.load(base + ".zvd"));
        QCOMPARE(table.count(), 3);
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.006; };
        for (int row = 0; row < 3; ++row) {
            const VorbexDataResult &result = results[row];
            const QString at = QStringLiteral(" row %1").arg(row);
            QCOMPARE(qint64(table.doubleValueAt("timestamp", row)), rhythms[row][0].time);
            QVERIFY2(near(table.doubleValueAt("meditation", row), result.meditation.normalized), qPrintable(at));
            QVERIFY2(near(table.doubleValueAt("meditation_thr_min", row), result.meditation.low), qPrintable(at));
            QVERIFY2(near(table.doubleValueAt("meditation_thr_max", row), result.meditation.top), qPrintable(at));
            QVERIFY2(near(table.doubleValueAt("concentration", row), result.concentration.normalized), qPrintable(at));
            QVERIFY2(near(table.doubleValueAt("concentration_thr_min", row), result.concentration.low), qPrintable(at));
            QVERIFY2(near(table.doubleValueAt("concentration_thr_max", row), result.concentration.top), qPrintable(at));
            double power = 0;
            for (int c = 0; c < 2; ++c) {
                const QString suffix = c == 0 ? "_O1" : "_O2";
                const StandardRhythmSample &sample = rhythms[row][c];
                QVERIFY2(near(table.doubleValueAt("alpha" + suffix, row), sample.alpha), qPrintable(at + suffix));
                QVERIFY2(near(table.doubleValueAt("beta" + suffix, row), sample.beta), qPrintable(at + suffix));
                QVERIFY2(near(table.doubleValueAt("gamma" + suffix, row), sample.gamma), qPrintable(at + suffix));
                QVERIFY2(near(table.doubleValueAt("delta" + suffix, row), sample.delta), qPrintable(at + suffix));
                QVERIFY2(near(table.doubleValueAt("theta" + suffix, row), sample.theta), qPrintable(at + suffix));
                QVERIFY2(near(table.doubleValueAt("spectrum_power" + suffix, row), sample.totalRoot),
                         qPrintable(at + suffix));
                QCOMPARE(int(table.doubleValueAt("Q" + suffix, row)), result.quality[c]);
                power += sample.totalRoot;
            }
            QVERIFY2(near(table.doubleValueAt("spectrum_power", row), power / 2), qPrintable(at));
            QCOMPARE(table.doubleValueAt("fixed", row), 7.0);
            QCOMPARE(table.doubleValueAt("extra", row), double(row + 10));
        }
        // The saturated channel's quality reached the last row, and with it
        // the concentration index lost its only channel.
        QCOMPARE(int(table.doubleValueAt("Q_O2", 2)), 0);
        QCOMPARE(results[2].concentration.normalized, paused.concentration.normalized);
        QCOMPARE(results[2].concentration.time, rhythms[2][0].time);
    }
};

QTEST_GUILESS_MAIN(tst_VorbexCoreSpectrum)
#include "tst_VorbexCoreSpectrum.moc"
