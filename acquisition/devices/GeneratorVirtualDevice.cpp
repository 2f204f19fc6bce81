/*
 * Synthesises test waveforms on a timer and hands them on as blocks of samples per channel. Each
 * tick first asks the sample clock how many samples fell due, then runs the generator of the
 * selected waveform, which fills a zeroed block and passes it to emitSample(), with noise added on
 * the way except for the random waveform. Phase counters, the random source and the ECG table sit
 * in one program-wide state, so a waveform continues from block to block and from one generator
 * object to the next. The settings must be in place before a tick, because the block takes its
 * channel count, rate and amplitude from them.
 */
#include "GeneratorVirtualDevice.h"

#include "EcgBeatTable.h"
#include "NTimer.h"
#include "TextHelper.h"
#include "VirtualDevicesSettings.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <climits>
#include <cmath>
#include <numbers>

namespace {

// A tick nominally covers 12.5 samples at 250 Hz, so the block size cannot be fixed and is asked
// of the sample clock each time.
constexpr int kTickMs = 50;
// The sine counter starts again at 0 rather than pass this.
constexpr int kSineCounterLimit = 2147483646;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The waveform names as the settings page shows them.
[[maybe_unused]] const char *const kTypeNames[] = {
    QT_TRANSLATE_NOOP("GeneratorType", "Sine"),
    QT_TRANSLATE_NOOP("GeneratorType", "Saw"),
    QT_TRANSLATE_NOOP("GeneratorType", "Random"),
    QT_TRANSLATE_NOOP("GeneratorType", "Meander"),
    QT_TRANSLATE_NOOP("GeneratorType", "DoubleSine"),
    QT_TRANSLATE_NOOP("GeneratorType", "ModulatedSine"),
    QT_TRANSLATE_NOOP("GeneratorType", "ECG"),
};

// What the waveforms carry from one tick, and one generator object, to the
// next.
struct SharedState
{
    QRandomGenerator random{1u};
    // Samples played so far by the sine waveforms; one counter serves all channels, which keeps
    // them on a common time axis.
    int sineCounter = 0;
    QList<int> sawCounters;        // per channel
    QList<int> meanderCounters;    // per channel
    QList<bool> meanderHigh;       // per channel
    EcgBeatTable ecg;
    double ecgPosition = 0.0;      // read position in the table
};

SharedState &shared()
{
    // Built on the first call. Nothing locks it, so generators that tick must share one thread,
    // and two of them running together would advance the same counters.
    static SharedState state;
    return state;
}

} // namespace

const QString GeneratorVirtualDevice::deviceName = QStringLiteral("GeneratorDevice");

GeneratorVirtualDevice::GeneratorVirtualDevice(QObject *parent) : AbstractDevice(parent)
{
    qRegisterMetaType<GeneratorType>();
    // The base class has a member of the same name that the static one hides, hence the qualified
    // names on both sides.
    AbstractDevice::deviceName = GeneratorVirtualDevice::deviceName;
    dataTimer = new NTimer(this);
    dataTimer->setInterval(kTickMs);
    connections << connect(dataTimer, &QTimer::timeout, this, &GeneratorVirtualDevice::onDataTimer);
}

void GeneratorVirtualDevice::open()
{
    start(0);
}

bool GeneratorVirtualDevice::start(int)
{
    // The time since the last tick before a stop is not owed: without this
    // the first tick would deliver the whole stopped time in one block.
    sampleClock.restart();
    dataTimer->start();
    setConnectedState(CONNECTED);
    return true;
}

bool GeneratorVirtualDevice::stop()
{
    dataTimer->stop();
    return true;
}

void GeneratorVirtualDevice::close()
{
    dataTimer->stop();
}

bool GeneratorVirtualDevice::hasBattery() const
{
    return false;
}

bool GeneratorVirtualDevice::hasImpedance() const
{
    return false;
}

QString GeneratorVirtualDevice::deviceType() const
{
    return GeneratorVirtualDevice::deviceName;
}

QString GeneratorVirtualDevice::deviceVersion() const
{
    return QStringLiteral("1");
}

void GeneratorVirtualDevice::setSettings(VirtualDevicesSettings *settings)
{
    // A null pointer leaves the previous values untouched.
    if (!settings)
        return;
    setSettings(settings->getGeneratorSamplingRate(), settings->getGeneratorBaseFrequency(),
                settings->getGeneratorFrequencyIncrement(), settings->getGeneratorAmplitude(),
                TextHelper::splitAndTrim(settings->getGeneratorChannelNames(), QStringLiteral(",")),
                settings->getSignalType(), settings->getGeneratorSecondFrequency(),
                settings->getWhiteNoiseAmplitude());
    // The ECG values have no place in the longer overload. makeECG() compares them with those of
    // its table, so a change takes effect at the next ECG tick.
    ecgBpm = settings->getGeneratorECGbpm();
    ecgHrv = settings->getGeneratorECGHRV();
}

void GeneratorVirtualDevice::setSettings(double rate, double baseFrequency, double frequencyIncrement,
                                         double amplitude, QStringList channelNames, int type,
                                         double value, double noiseAmplitude)
{
    setFrequency(rate);
    this->baseFrequency = baseFrequency;
    this->frequencyIncrement = frequencyIncrement;
    this->amplitude = amplitude;
    setChannelNames(channelNames);
    this->noiseAmplitude = noiseAmplitude;
    // Both are cleared first because makeSine() picks its formula by which of them is above 0; a
    // value left from an earlier waveform would turn a plain sine into a sum or a modulated one.
    secondFrequency = 0.0;
    modulationFrequency = 0.0;
    if (type == DoubleSine)
        secondFrequency = value;
    else if (type == ModulatedSine)
        modulationFrequency = value;
    // Time that passed under the old settings is not delivered at the new rate.
    sampleClock.restart();
    setSignalType(type);
}

void GeneratorVirtualDevice::setChannelNames(QStringList names)
{
    // The count must follow the names: emptyBlock() sizes the block by it, and the saw and meander
    // counters start again when it changes.
    deviceChannelNames = names;
    deviceChannelCount = int(names.size());
}

void GeneratorVirtualDevice::setAmplitude(double value)
{
    amplitude = value;
}

void GeneratorVirtualDevice::setBaseFreq(double value)
{
    baseFrequency = value;
}

void GeneratorVirtualDevice::setFreqIncrement(double value)
{
    frequencyIncrement = value;
}

void GeneratorVirtualDevice::setNoiseAmp(double value)
{
    noiseAmplitude = value;
}

void GeneratorVirtualDevice::setSignalType(int type)
{
    // A number outside the enumeration is no waveform; keep the current one.
    if (type >= Sine && type <= ECG)
        signalType = GeneratorType(type);
}

void GeneratorVirtualDevice::setFrequency(double rate)
{
    // The base class keeps the rate as a float, which the waveform formulas use; the clock gets
    // the unrounded double.
    deviceSamplingRate = float(rate);
    sampleClock.setRate(rate);
}

void GeneratorVirtualDevice::resetSharedState()
{
    shared() = SharedState();
}

void GeneratorVirtualDevice::onDataTimer()
{
    // This must come first: samplesDue sizes the block and bounds the sample loops of the
    // generators.
    calcSampleOnPack();
    if (samplesDue <= 0)
        return;
    switch (signalType) {
    // The three sine waveforms share one generator, which tells them apart by the second and
    // modulation frequencies and not by signalType.
    case Sine:
    case DoubleSine:
    case ModulatedSine:
        makeSine();
        break;
    case Saw:
        makeSaw();
        break;
    case Random:
        makeRandom();
        break;
    case Meander:
        makeMeander();
        break;
    case ECG:
        makeECG();
        break;
    }
}

void GeneratorVirtualDevice::calcSampleOnPack()
{
    samplesDue = sampleClock.tick();
}

QList<QList<float>> GeneratorVirtualDevice::emptyBlock() const
{
    // The channels start out sharing one zero list; Qt copies it when a channel is first written,
    // so filling one does not change the others.
    return QList<QList<float>>(deviceChannelCount, QList<float>(samplesDue, 0.0f));
}

int GeneratorVirtualDevice::periodSamples(int channel) const
{
    // Channel k runs at base + k x increment. With 250 Hz sampling, a base of 10 Hz and an
    // increment of 2 Hz, channel 0 gets 25 samples and channel 1 gets int(20.83) = 20.
    const double frequency = baseFrequency + channel * frequencyIncrement;
    // A frequency of 0 (or a rate of 0) gives the 2-sample minimum rather
    // than an infinite period.
    const double samples = frequency > 0.0 ? double(deviceSamplingRate) / frequency : 0.0;
    // Written as a negation so that a NaN also ends at the minimum.
    if (!(samples >= 2.0))
        return 2;
    return samples < double(INT_MAX) ? int(samples) : INT_MAX;
}

void GeneratorVirtualDevice::makeSine()
{
    SharedState &state = shared();
    const double rate = deviceSamplingRate;
    QList<QList<float>> block = emptyBlock();
    for (int k = 0; k < deviceChannelCount; ++k) {
        const double frequency = baseFrequency + k * frequencyIncrement;
        QList<float> &channel = block[k];
        for (int j = 0; j < samplesDue; ++j) {
            // The sum is formed in double, so adding j cannot overflow the integer counter.
            const double t = (double(state.sineCounter) + j) / rate;
            double s = std::cos(kTwoPi * frequency * t);
            // The channel increment is added to the second sine as well, so both components move
            // up together from channel to channel.
            if (secondFrequency > 0.0)
                s += std::cos(kTwoPi * (secondFrequency + k * frequencyIncrement) * t);
            else if (modulationFrequency > 0.0)
                s *= std::abs(std::cos(kTwoPi * modulationFrequency * t));
            channel[j] = float(amplitude * s);
        }
    }
    // Compared by subtraction, since adding first could overflow the int. On a restart the next
    // block begins again at t = 0.
    if (state.sineCounter > kSineCounterLimit - samplesDue)
        state.sineCounter = 0;
    else
        state.sineCounter += samplesDue;
    emitSampleWithNoise(block);
}

void GeneratorVirtualDevice::makeSaw()
{
    SharedState &state = shared();
    // A different channel count makes the old counters unusable, so all channels restart at the
    // foot of the ramp.
    if (state.sawCounters.size() != deviceChannelCount)
        state.sawCounters = QList<int>(deviceChannelCount, 0);
    QList<QList<float>> block = emptyBlock();
    for (int k = 0; k < deviceChannelCount; ++k) {
        const int period = periodSamples(k);
        int &counter = state.sawCounters[k];
        QList<float> &channel = block[k];
        for (int j = 0; j < samplesDue; ++j) {
            // With amplitude 250 and a period of 25 the ramp runs 0, 10, 20 up to 240 and drops to
            // 0; the amplitude itself is not reached.
            channel[j] = float(counter * amplitude / period);
            if (++counter >= period)
                counter = 0;
        }
    }
    emitSampleWithNoise(block);
}

void GeneratorVirtualDevice::makeRandom()
{
    QList<QList<float>> block = emptyBlock();
    for (QList<float> &channel : block)
        for (float &sample : channel)
            sample = float(randomdouble(-amplitude, amplitude));
    // Goes past emitSampleWithNoise(), so the noise setting does not affect this waveform.
    emitSample(block);
}

void GeneratorVirtualDevice::makeMeander()
{
    SharedState &state = shared();
    // Counters and levels are replaced together because both are indexed by channel below.
    if (state.meanderCounters.size() != deviceChannelCount) {
        state.meanderCounters = QList<int>(deviceChannelCount, 0);
        state.meanderHigh = QList<bool>(deviceChannelCount, false);
    }
    QList<QList<float>> block = emptyBlock();
    for (int k = 0; k < deviceChannelCount; ++k) {
        // The level flips after this many samples: a result of 25 gives 25 samples at 0 followed
        // by 25 at the amplitude.
        const int halfPeriod = periodSamples(k);
        int &counter = state.meanderCounters[k];
        bool &high = state.meanderHigh[k];
        QList<float> &channel = block[k];
        for (int j = 0; j < samplesDue; ++j) {
            channel[j] = high ? float(amplitude) : 0.0f;
            if (++counter >= halfPeriod) {
                counter = 0;
                high = !high;
            }
        }
    }
    emitSampleWithNoise(block);
}

void GeneratorVirtualDevice::makeECG()
{
    SharedState &state = shared();
    // Built for the rate too: a table kept from another rate would play the
    // beats at another heart rate than the one set.
    if (state.ecg.isEmpty() || !state.ecg.isBuiltFor(deviceSamplingRate, ecgBpm, ecgHrv)) {
        state.ecg.build(deviceSamplingRate, ecgBpm, ecgHrv);
        // A rebuilt table can be shorter than the old one, and the old position would fall into
        // the middle of some beat.
        state.ecgPosition = 0.0;
    }
    QList<QList<float>> block = emptyBlock();
    const int size = state.ecg.size();
    if (size > 0) {
        double position = state.ecgPosition;
        for (QList<float> &channel : block) {
            // Each channel reads from the same start, so all show the same ECG and the shared
            // position advances by one block, not by one block per channel.
            position = state.ecgPosition;
            for (float &sample : channel) {
                if (position >= size)
                    position = 0.0;
                sample = float(state.ecg.value(int(position)) * amplitude);
                position += 1.0;
                if (position >= size)
                    position = 0.0;
            }
        }
        // With no channels the loop does not run and the position is stored back unchanged. An
        // empty table skips all this and leaves a block of zeros.
        state.ecgPosition = position;
    }
    emitSampleWithNoise(block);
}

void GeneratorVirtualDevice::emitSampleWithNoise(QList<QList<float>> &block)
{
    // With the noise off no random numbers are drawn, so the shared sequence does not advance.
    if (noiseAmplitude > 0.0) {
        for (QList<float> &channel : block)
            for (float &sample : channel)
                sample += float(randomdouble(-noiseAmplitude, noiseAmplitude));
    }
    emitSample(block);
}

double GeneratorVirtualDevice::randomdouble(double min, double max)
{
    // generateDouble() lies in [0, 1), so the result reaches min but, apart from rounding, not
    // max.
    return min + (max - min) * shared().random.generateDouble();
}
