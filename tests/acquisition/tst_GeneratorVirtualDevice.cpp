/*
 * Drives a GeneratorVirtualDevice by hand and checks the blocks it emits: how many samples a
 * stretch of time brings and which values the waveforms give. FakeClock supplies the time,
 * onDataTimer turns the time since its last call into samples, and BlockSpy collects them by
 * channel. The first onDataTimer after a start or new settings delivers nothing and only marks the
 * time to count from, so that call comes before the clock is stepped. Waveform counters and the
 * random source outlive each generator, which is why init resets them before every test.
 */
#include <QtTest>

#include "BlockSpy.h"
#include "FakeClock.h"
#include "GeneratorVirtualDevice.h"
#include "VirtualDevicesSettings.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using Type = GeneratorVirtualDevice::GeneratorType;
using Samples = QList<float>;

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// A started generator on a stepped clock; tick(ms) steps the clock and calls
// the generator's tick.
struct Bench
{
    // The increment is added once per channel index, so 0 gives all channels the same frequency.
    // The value argument is the second tone of DoubleSine, where 0 leaves that tone out, and the
    // envelope frequency of ModulatedSine.
    explicit Bench(int rate = 125, Type type = Type::Sine, QStringList channels = {"A"},
                   double base = 10.0, double increment = 0.0, double amplitude = 250.0,
                   double value = 0.0, double noise = 0.0)
        : spy(&generator)
    {
        generator.setSettings(rate, base, increment, amplitude, channels, type, value, noise);
        generator.start(0);
        generator.stop(); // ticks come from the test alone
        // A direct call works on a stopped generator too. Without this one, the first tick of a
        // test would be used up as the starting mark and bring no samples.
        generator.onDataTimer();
    }

    void tick(int ms)
    {
        clock.advance(ms);
        generator.onDataTimer();
    }

    // Ticks until each channel has at least n samples.
    void run(int n)
    {
        // May overshoot: at 125 Hz a tick brings 6 or 7 samples, so run(24) ends with 25. Tests
        // either cut the channel to length or check all of channel.size().
        while (spy.samplesPerChannel() < n)
            tick(50);
    }

    FakeClock clock;
    GeneratorVirtualDevice generator;
    // Has to stay below generator: members are built in declaration order and the constructor
    // passes &generator to the spy. It is also destroyed first, while the generator still exists.
    BlockSpy spy;
};

} // namespace

class tst_GeneratorVirtualDevice : public QObject
{
    Q_OBJECT
private slots:
    // The waveforms' counters and random source belong to the program: every
    // test starts them afresh.
    void init() { GeneratorVirtualDevice::resetSharedState(); }

    void identity()
    {
        GeneratorVirtualDevice generator;
        QCOMPARE(generator.name(), QStringLiteral("GeneratorDevice"));
        QCOMPARE(generator.deviceType(), QStringLiteral("GeneratorDevice"));
        QCOMPARE(generator.deviceVersion(), QStringLiteral("1"));
        QVERIFY(!generator.hasBattery());
        QVERIFY(!generator.hasImpedance());
        QVERIFY(!generator.hasAccelerometer());
        QVERIFY(!generator.hasGyros());
        QCOMPARE(generator.connectionState(), AbstractDevice::NOT_CONNECTED);
        // fromName finds only types registered with the meta-type system under exactly this
        // qualified name.
        QVERIFY(QMetaType::fromName("GeneratorVirtualDevice::GeneratorType").isValid());

        QSignalSpy connected(&generator, &AbstractDevice::connected);
        generator.open();
        QCOMPARE(generator.connectionState(), AbstractDevice::CONNECTED);
        QVERIFY(generator.stop());
        QCOMPARE(generator.connectionState(), AbstractDevice::CONNECTED);
        QVERIFY(generator.start(500));
        // Closing leaves the device CONNECTED, and the whole open, stop, start, close sequence
        // emits connected just once.
        generator.close();
        QCOMPARE(connected.count(), 1);
        QCOMPARE(generator.connectionState(), AbstractDevice::CONNECTED);
    }

    void deliversExactlyTheRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<int>>("gapsMs");

        // Uneven gaps, with one of 0 ms and one of a full second, so that rounding errors would
        // have a chance to add up.
        const QList<int> jitter{50, 61, 38, 50, 120, 5, 50, 49, 0, 51, 77, 23, 50, 1000, 50};
        QTest::newRow("125 Hz") << 125 << jitter;
        QTest::newRow("10 Hz") << 10 << jitter;
        QTest::newRow("333 Hz") << 333 << jitter;
        QTest::newRow("2000 Hz") << 2000 << jitter;
    }

    void deliversExactlyTheRate()
    {
        QFETCH(int, rate);
        QFETCH(QList<int>, gapsMs);

        Bench bench(rate, Type::Saw, {"A", "B", "C"});
        QVERIFY(bench.spy.blocks.isEmpty()); // the first tick starts the clock
        qint64 totalMs = 0;
        for (int gap : gapsMs) {
            bench.tick(gap);
            totalMs += gap;
            // The count follows the total time, rounded down, not the single gaps. At 333 Hz the
            // first three gaps total 149 ms and give 49 samples; rounding each gap down on its own
            // would give 16 + 20 + 12 = 48.
            QCOMPARE(qint64(bench.spy.samplesPerChannel()), totalMs * rate / 1000);
        }
        QVERIFY(bench.spy.allBlocksHave(3));
        QVERIFY(bench.generator.dataRate() > 0.0f);
    }

    void restartDoesNotCatchUp_data()
    {
        QTest::addColumn<int>("stoppedMs");
        QTest::newRow("five seconds") << 5000;
        QTest::newRow("an hour") << 3600 * 1000;
    }

    void restartDoesNotCatchUp()
    {
        QFETCH(int, stoppedMs);

        Bench bench(2000, Type::Sine, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        bench.tick(50);
        QCOMPARE(bench.spy.samplesPerChannel(), 100);

        bench.generator.stop();
        bench.clock.advance(stoppedMs);
        bench.generator.start(0);
        // Marks a new starting time. If the pause counted, the hour would bring 7,200,000 samples
        // for each of the ten channels here.
        bench.generator.onDataTimer();
        QCOMPARE(bench.spy.samplesPerChannel(), 100);
        bench.tick(50);
        // Two blocks, one per 50 ms tick: the call right after the restart emitted none, not even
        // an empty one.
        QCOMPARE(bench.spy.blocks.size(), 2);
        QCOMPARE(bench.spy.blocks.last().first().size(), 100);
    }

    void newSettingsRestartTheClock()
    {
        Bench bench(125);
        bench.tick(1000);
        QCOMPARE(bench.spy.samplesPerChannel(), 125);
        bench.clock.advance(1000);
        bench.generator.setSettings(250, 10, 0, 250, {"A"}, Type::Sine, 0, 0);
        bench.generator.onDataTimer();
        // The second that passed before setSettings is dropped, at the old rate as well as the new
        // one, so the total stays at 125.
        QCOMPARE(bench.spy.samplesPerChannel(), 125);
        bench.tick(1000);
        // 125 samples from before plus one second at the new 250 Hz.
        QCOMPARE(bench.spy.samplesPerChannel(), 375);
    }

    void sineFamily_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<double>("value");

        QTest::newRow("sine") << Type::Sine << 0.0;
        QTest::newRow("double sine") << Type::DoubleSine << 3.0;
        QTest::newRow("double sine without a second tone") << Type::DoubleSine << 0.0;
        QTest::newRow("modulated sine") << Type::ModulatedSine << 0.5;
    }

    void sineFamily()
    {
        QFETCH(Type, type);
        QFETCH(double, value);

        // The rate is a double so that i / rate below gives fractions of a second; integer
        // division would hold t at 0 for the first 250 samples.
        const double rate = 250, base = 7, increment = 2, amplitude = 100;
        Bench bench(int(rate), type, {"A", "B"}, base, increment, amplitude, value);
        bench.run(600);
        for (int k = 0; k < 2; ++k) {
            const Samples channel = bench.spy.channel(k);
            for (int i = 0; i < channel.size(); ++i) {
                const double t = i / rate;
                double s = std::cos(kTwoPi * (base + k * increment) * t);
                // With value 0 the second tone has to be left out altogether: cos(0) would
                // otherwise lift channel 0 by the full amplitude and add a 2 Hz tone to channel 1.
                // The sum is not scaled down, so two tones can reach twice the amplitude.
                if (type == Type::DoubleSine && value > 0)
                    s += std::cos(kTwoPi * (value + k * increment) * t);
                else if (type == Type::ModulatedSine)
                    s *= std::abs(std::cos(kTwoPi * value * t));
                // The samples are floats and the expected values doubles, hence the tolerance.
                QVERIFY2(qAbs(channel.at(i) - amplitude * s) < 1e-3,
                         qPrintable(QStringLiteral("channel %1 sample %2").arg(k).arg(i)));
            }
        }
        // The counter runs on across blocks: the waveform has no seams.
        QVERIFY(bench.spy.blocks.size() > 1);
    }

    void sawAndMeanderPeriods_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<double>("base");
        QTest::addColumn<Samples>("cycle"); // in units of the amplitude

        // 125 / 10 = 12.5 is cut to 12 samples. The saw climbs in twelfths and drops back before
        // it reaches the amplitude: its last step is 11/12. The meander spends 12 samples on each
        // level, low first, so its full cycle takes 24.
        Samples saw12, meander12;
        for (int i = 0; i < 12; ++i)
            saw12 << float(i) / 12.0f;
        for (int i = 0; i < 24; ++i)
            meander12 << (i < 12 ? 0.0f : 1.0f);
        QTest::newRow("saw 10 Hz at 125 Hz: 12 samples") << Type::Saw << 10.0 << saw12;
        // There is no period to compute from 0 Hz, so the minimum applies.
        QTest::newRow("saw at 0 Hz: the 2-sample minimum") << Type::Saw << 0.0 << Samples{0.0f, 0.5f};
        // 125 / 100 is cut to 1 sample, which the minimum raises to 2.
        QTest::newRow("saw above half the rate") << Type::Saw << 100.0 << Samples{0.0f, 0.5f};
        QTest::newRow("meander 10 Hz at 125 Hz: 12 per level") << Type::Meander << 10.0 << meander12;
        QTest::newRow("meander at 0 Hz") << Type::Meander << 0.0 << Samples{0, 0, 1, 1};
    }

    void sawAndMeanderPeriods()
    {
        QFETCH(Type, type);
        QFETCH(double, base);
        QFETCH(Samples, cycle);

        const float amplitude = 60.0f;
        Bench bench(125, type, {"A", "B"}, base, 0.0, amplitude);
        // Three full cycles and a bit more, so the wrap to the start is crossed several times.
        bench.run(int(cycle.size()) * 3 + 5);
        for (int k = 0; k < 2; ++k) {
            const Samples channel = bench.spy.channel(k);
            for (int i = 0; i < channel.size(); ++i)
                QCOMPARE(channel.at(i), cycle.at(i % cycle.size()) * amplitude);
        }
    }

    void sawChannelsHaveTheirOwnPeriod()
    {
        // 125 Hz over 10, 15 and 20 Hz: 12, 8 and 6 samples per period.
        Bench bench(125, Type::Saw, {"A", "B", "C"}, 10.0, 5.0, 24.0);
        // 48 is a multiple of all three periods: 4, 6 and 8 whole cycles.
        bench.run(48);
        const QList<int> periods{12, 8, 6};
        for (int k = 0; k < 3; ++k) {
            const Samples channel = bench.spy.channel(k);
            // Amplitude 24 divides evenly by each period, which makes the steps 2, 3 and 4, whole
            // numbers that a float holds exactly.
            for (int i = 0; i < 48; ++i)
                QCOMPARE(channel.at(i), float((i % periods[k]) * 24.0 / periods[k]));
        }
    }

    void randomIsUniformInTheAmplitude()
    {
        Bench bench(1000, Type::Random, {"A", "B"}, 10.0, 0.0, 40.0);
        bench.run(5000);
        const Samples a = bench.spy.channel(0);
        const Samples b = bench.spy.channel(1);
        // Each channel draws its own values instead of sharing one.
        QVERIFY(a != b);
        const auto [low, high] = std::minmax_element(a.cbegin(), a.cend());
        // The range is half open: -40 may occur, +40 may not.
        QVERIFY(*low >= -40.0f && *high < 40.0f);
        QVERIFY(*low < -39.0f && *high > 39.0f);
        const double mean = std::accumulate(a.cbegin(), a.cend(), 0.0) / a.size();
        // A uniform spread over 80 units has a standard deviation of about 23, so the mean of 5000
        // samples strays by about 0.33. The limit of 2 is some six times that.
        QVERIFY(qAbs(mean) < 2.0);
    }

    void sequenceRepeatsAfterReset()
    {
        Samples first, second;
        {
            Bench bench(500, Type::Random, {"A"});
            bench.run(200);
            first = bench.spy.channel(0);
        }
        // Rewinds the random source; the new Bench alone would not, since that state does not
        // belong to the generator object.
        GeneratorVirtualDevice::resetSharedState();
        {
            Bench bench(500, Type::Random, {"A"});
            bench.run(200);
            second = bench.spy.channel(0);
        }
        QCOMPARE(second, first);
    }

    void stateRunsOnAcrossObjects()
    {
        // The saw counter is the program's: a second generator continues
        // where the first one left off.
        Samples first;
        {
            Bench bench(125, Type::Saw, {"A"}, 10.0, 0.0, 12.0);
            bench.tick(40); // 5 samples
            first = bench.spy.channel(0);
        }
        Bench bench(125, Type::Saw, {"A"}, 10.0, 0.0, 12.0);
        bench.tick(24); // 3 samples
        // Period and amplitude are both 12, so every sample equals the counter itself and the
        // handover from 4 to 5 can be read off directly.
        QCOMPARE(first, Samples({0, 1, 2, 3, 4}));
        QCOMPARE(bench.spy.channel(0), Samples({5, 6, 7}));
    }

    void noiseOnEveryTypeButRandom_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("noisy");

        QTest::newRow("sine") << Type::Sine << true;
        QTest::newRow("saw") << Type::Saw << true;
        QTest::newRow("meander") << Type::Meander << true;
        QTest::newRow("double sine") << Type::DoubleSine << true;
        QTest::newRow("modulated sine") << Type::ModulatedSine << true;
        QTest::newRow("ECG") << Type::ECG << true;
        // Random is listed to show that its noise setting has no effect.
        QTest::newRow("random") << Type::Random << false;
    }

    void noiseOnEveryTypeButRandom()
    {
        QFETCH(Type, type);
        QFETCH(bool, noisy);

        const double noise = 5.0;
        Samples clean, withNoise;
        {
            Bench bench(250, type, {"A", "B"}, 10.0, 1.0, 100.0, 3.0, 0.0);
            bench.run(500);
            clean = bench.spy.channel(0) + bench.spy.channel(1);
        }
        // Puts both runs at the same starting point, so that subtracting them sample by sample
        // leaves only the noise.
        GeneratorVirtualDevice::resetSharedState();
        {
            Bench bench(250, type, {"A", "B"}, 10.0, 1.0, 100.0, 3.0, noise);
            bench.run(500);
            withNoise = bench.spy.channel(0) + bench.spy.channel(1);
        }
        QCOMPARE(withNoise.size(), clean.size());
        if (!noisy) {
            // Equality also shows that no extra random numbers are drawn for the noise; they would
            // shift the sequence.
            QCOMPARE(withNoise, clean);
            return;
        }
        double largest = 0.0;
        int changed = 0;
        for (int i = 0; i < clean.size(); ++i) {
            const double difference = withNoise.at(i) - clean.at(i);
            // Noise lies in [-5, 5); the extra 1e-3 allows for float rounding in the two runs.
            QVERIFY2(difference >= -noise - 1e-3 && difference < noise + 1e-3, qPrintable(QString::number(i)));
            largest = std::max(largest, std::abs(difference));
            changed += difference != 0.0;
        }
        // Guards against noise that stays far below the requested level: among some 1000 samples
        // one should come close to the limit.
        QVERIFY(largest > noise * 0.9);
        QVERIFY(changed > clean.size() * 9 / 10);
    }

    void ecgWithTheDefaults()
    {
        VirtualDevicesSettings settings;
        settings.setSignalType(Type::ECG);
        settings.setGeneratorChannelNames("I, II");
        FakeClock clock;
        GeneratorVirtualDevice generator;
        BlockSpy spy(&generator);
        generator.setSettings(&settings);
        // The generator was never started here; onDataTimer delivers all the same, beginning with
        // the call that marks the time.
        generator.onDataTimer();
        // One full pass of the table plus 200 samples, which the comparison at the end needs to
        // see the repeat.
        while (spy.samplesPerChannel() < 7187 + 200) {
            clock.advance(50);
            generator.onDataTimer();
        }
        const Samples lead = spy.channel(0);
        QCOMPARE(spy.channel(1), lead);
        // R peaks of the amplitude (250 uV) at the start of each QRS: the
        // first beat spans 125 samples, beat 30 114, and the table repeats
        // after 7187 samples.
        QCOMPARE(lead.at(32), 250.0f);
        QCOMPARE(lead.at(125 + 32), 250.0f);
        QCOMPARE(*std::max_element(lead.cbegin(), lead.cend()), 250.0f);
        int beat30 = 0;
        // Adds up beats 0 to 29 to find where beat 30 starts. The cosine swings the length from
        // 125 down to 125 / 1.1, rounded up; the 1e-9 keeps a rounding error just above a whole
        // number from adding a sample. As lengths mirror around beat 30, the sum is 125 + (7187 -
        // 125 - 114) / 2 = 3599.
        for (int n = 0; n < 30; ++n)
            beat30 += int(std::ceil(125 * (1 / 1.1 + (1 - 1 / 1.1) * (0.5 + 0.5 * std::cos(kTwoPi * n / 60)))
                                    - 1e-9));
        QCOMPARE(lead.at(beat30 + 32), 250.0f);
        // The template fills samples 0 to 112 of the beat, so 113 is its single padding zero, and
        // the next beat opens at 114.
        QCOMPARE(lead.at(beat30 + 113), 0.0f);
        QCOMPARE(lead.at(beat30 + 114 + 32), 250.0f);
        QCOMPARE(lead.mid(7187, 200), lead.mid(0, 200));
    }

    void ecgFollowsTheRate()
    {
        // A new rate plays the same heart rate: at 60 bpm beat 0 always
        // spans one second.
        VirtualDevicesSettings settings;
        settings.setSignalType(Type::ECG);
        settings.setGeneratorChannelNames("I");
        for (int rate : {125, 250}) {
            settings.setGeneratorSamplingRate(rate);
            FakeClock clock;
            GeneratorVirtualDevice generator;
            BlockSpy spy(&generator);
            generator.setSettings(&settings);
            generator.onDataTimer();
            clock.advance(2000);
            generator.onDataTimer();
            const Samples lead = spy.channel(0);
            QCOMPARE(lead.size(), qsizetype(2 * rate));
            // The distance between two peaks is measured because the place of the first one in the
            // beat moves with the rate. indexOf compares exactly, so a peak has to come out as 250
            // with no rounding error.
            const qsizetype firstPeak = lead.indexOf(250.0f);
            QCOMPARE(lead.indexOf(250.0f, firstPeak + 1) - firstPeak, qsizetype(rate));
        }
    }

    void unknownTypeKeepsTheWaveform()
    {
        Bench bench(125, Type::Meander, {"A"}, 10.0, 0.0, 5.0);
        // Numbers outside the enum are ignored and the meander plays on: 12 samples low, then 12
        // at the amplitude.
        bench.generator.setSignalType(9);
        bench.generator.setSignalType(-1);
        bench.run(24);
        QCOMPARE(bench.spy.channel(0).mid(0, 24), Samples(12, 0.0f) + Samples(12, 5.0f));
    }

    void noChannelsNoBlocks()
    {
        Bench bench(125, Type::Saw, {});
        // A plain tick, since run would wait for samples that do not come.
        bench.tick(500);
        QVERIFY(bench.spy.blocks.isEmpty());
        QCOMPARE(bench.generator.connectionState(), AbstractDevice::CONNECTED);
    }

    void takesTheSettings()
    {
        VirtualDevicesSettings settings;
        settings.setGeneratorSamplingRate(500);
        // Blanks around a name are trimmed and empty entries dropped, including the one after the
        // last comma.
        settings.setGeneratorChannelNames(" O1, T3 ,,Fp1 ,");
        settings.setSignalType(Type::ModulatedSine);
        settings.setGeneratorBaseFrequency(20.0);
        settings.setGeneratorSecondFrequency(1.0);
        settings.setGeneratorAmplitude(80.0);

        GeneratorVirtualDevice generator;
        // A null pointer is accepted and leaves the new generator without channels.
        generator.setSettings(nullptr);
        QCOMPARE(generator.channelCount(), 0);
        generator.setSettings(&settings);
        QCOMPARE(generator.channelNames(), QStringList({"O1", "T3", "Fp1"}));
        QCOMPARE(generator.channelCount(), 3);
        QCOMPARE(generator.samplingRate(), 500.0f);

        // The second frequency modulates: a 20 Hz cosine under |cos(2 pi t)|.
        FakeClock clock;
        BlockSpy spy(&generator);
        generator.onDataTimer();
        clock.advance(1000);
        generator.onDataTimer();
        const Samples channel = spy.channel(0);
        QCOMPARE(channel.size(), 500);
        QCOMPARE(channel.at(0), 80.0f);
        // The 20 Hz carrier is at its peak here, cos(10 pi) = 1, so the zero comes from the
        // envelope alone.
        QVERIFY(qAbs(channel.at(125)) < 1e-3f); // t = 0.25 s: the envelope is 0
        // At t = 0.5 s cos(pi) is -1, and only the absolute value in the envelope makes this +80
        // instead of -80.
        QVERIFY(qAbs(channel.at(250) - 80.0f) < 1e-3f);
    }
};

// Runs on QCoreApplication, without a GUI. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_GeneratorVirtualDevice)
#include "tst_GeneratorVirtualDevice.moc"
