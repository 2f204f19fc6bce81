#pragma once

#include "AbstractDevice.h"
#include "SampleClock.h"

#include <QList>
#include <QString>
#include <QStringList>

class NTimer;
class VirtualDevicesSettings;

// A virtual device that synthesises test signals in microvolts, so that the
// whole chain from montage to recording runs without hardware: sine, saw,
// uniform noise, meander, the sum of two sines, a modulated sine and a
// synthetic ECG, with optional white noise on all but the noise itself.
//
// A 50 ms timer calls onDataTimer(), which delivers the samples that fell due
// since the previous tick (SampleClock, on NClock). start() restarts that
// clock, so the first tick after it delivers nothing and a stop never turns
// into a burst of the stopped time.
//
// The random source, the sine and saw/meander counters and the ECG table and
// its read position belong to the program, not to the object (the hub keeps
// one generator), so the waveforms run on across objects and the random
// sequence repeats from one run to the next. resetSharedState() puts them
// back to their start.
class GeneratorVirtualDevice : public AbstractDevice
{
    Q_OBJECT
public:
    enum GeneratorType { Sine = 0, Saw = 1, Random = 2, Meander = 3, DoubleSine = 4, ModulatedSine = 5, ECG = 6 };
    Q_ENUM(GeneratorType)

    // "GeneratorDevice": the name and the model word of the generator.
    static const QString deviceName;

    explicit GeneratorVirtualDevice(QObject *parent = nullptr);

    // start(0).
    void open() override;
    // Restarts the sample clock and the timer and marks the device
    // CONNECTED. The rate comes from the settings; the argument is ignored.
    bool start(int samplingRate) override;
    // Stops the timer; the device stays CONNECTED.
    bool stop() override;
    void close() override;
    bool hasBattery() const override;
    bool hasImpedance() const override;
    QString deviceType() const override;
    QString deviceVersion() const override;

    // Takes every generator value of the settings (channel names split at
    // "," and trimmed). Nothing for null.
    void setSettings(VirtualDevicesSettings *settings);
    // rate in Hz (kept for pacing only when above 0), frequencies in Hz,
    // amplitudes in uV; `value` is the second frequency of DoubleSine or the
    // modulation frequency of ModulatedSine. The next tick restarts the clock.
    void setSettings(double rate, double baseFrequency, double frequencyIncrement, double amplitude,
                     QStringList channelNames, int type, double value, double noiseAmplitude);
    void setChannelNames(QStringList names);
    void setAmplitude(double value);
    void setBaseFreq(double value);
    void setFreqIncrement(double value);
    void setNoiseAmp(double value);
    // A number outside GeneratorType is ignored.
    void setSignalType(int type);
    // Hz; paces the clock only when above 0.
    void setFrequency(double rate);

    // Puts the program-wide random source (seed 1), counters, ECG table and
    // read position back to their state at program start.
    static void resetSharedState();

public slots:
    // One tick: delivers the samples due since the last one as one block.
    // The timer calls it; tests call it directly after stepping NClock.
    void onDataTimer();

private:
    void calcSampleOnPack();
    void makeSine();
    void makeSaw();
    void makeRandom();
    void makeMeander();
    void makeECG();
    void emitSampleWithNoise(QList<QList<float>> &block);
    static double randomdouble(double min, double max);
    // A block of samplesDue zeros per channel.
    QList<QList<float>> emptyBlock() const;
    // Samples per period of channel k: rate / its frequency, at least 2.
    int periodSamples(int channel) const;

    NTimer *dataTimer = nullptr;
    SampleClock sampleClock;
    double secondFrequency = 0.0;      // Hz, DoubleSine
    double modulationFrequency = 0.0;  // Hz, ModulatedSine
    double amplitude = 250.0;          // uV
    double frequencyIncrement = 0.0;   // Hz added per channel index
    double baseFrequency = 10.0;       // Hz of channel 0
    int samplesDue = 0;                // per channel, this tick
    GeneratorType signalType = Random;
    double ecgBpm = 60.0;
    double ecgHrv = 0.5;               // used clamped to 1..2
    double noiseAmplitude = 0.0;       // uV
};
