/*
 * Plays a device without hardware. Calls from the hub are counted or logged and answered from
 * plain fields, while the push and report methods go the other way and send blocks, states and
 * signals through the base class as a driver would. Nothing is delivered until the test calls one
 * of them.
 */
#include "FakeDevice.h"

FakeDevice::FakeDevice(QStringList channels, float rate, QString name, QObject *parent)
    : AbstractDevice(parent)
{
    deviceName = name;
    deviceChannelNames = channels;
    deviceChannelCount = int(channels.size());
    deviceSamplingRate = rate;
}

void FakeDevice::open()
{
    ++calls.open;
}

void FakeDevice::close()
{
    ++calls.close;
}

bool FakeDevice::start(int samplingRate)
{
    ++calls.start;
    calls.lastStartRate = samplingRate;
    // Streams at the rate asked for, as the headband does, unless the test
    // plays a device with a rate of its own.
    if (!fixedRate)
        deviceSamplingRate = float(samplingRate);
    // The rate is stored before the state changes, so code reached by that change already sees it.
    // A start that fails still leaves the new rate behind.
    if (startResult && connectOnStart)
        setConnectedState(CONNECTED);
    return startResult;
}

bool FakeDevice::stop()
{
    ++calls.stop;
    if (disconnectOnStop)
        setConnectedState(NOT_CONNECTED);
    return stopResult;
}

void FakeDevice::measureImpedance(bool on)
{
    calls.impedanceCalls.append(on);
}

void FakeDevice::customCommand(QString command)
{
    calls.commands.append(command);
}

void FakeDevice::pushBlock(const QList<QList<float>> &block)
{
    emitSample(block);
}

void FakeDevice::pushSamples(int n, float value, float step)
{
    QList<QList<float>> block;
    for (int c = 0; c < deviceChannelCount; ++c) {
        QList<float> channel;
        channel.reserve(n);
        // With value 1.5 and step 0.5, sample 2 of channel 1 is 1.5 + 1 + 1 = 3.5.
        for (int j = 0; j < n; ++j)
            channel.append(value + float(c) + float(j) * step);
        block.append(channel);
    }
    emitSample(block);
}

void FakeDevice::pushAccelerometer(const QList<QList<float>> &block)
{
    emitAccelerometerSample(block);
}

void FakeDevice::setState(ConnectionState state)
{
    setConnectedState(state);
}

void FakeDevice::dropConnection()
{
    setConnected(false);
}

void FakeDevice::reportWrongDataRate()
{
    emit wrongDataRate();
}

void FakeDevice::reportImpedances(const QList<double> &impedances)
{
    emit impedanceFetched(impedances);
}

void FakeDevice::reportModel()
{
    emit modelDiscovered();
}

void FakeDevice::reportBattery(int level)
{
    setBatteryLevel(level);
}

void FakeDevice::changeChannels(const QStringList &names)
{
    // Names and count are both updated before the signal, so a slot that reads them finds them in
    // agreement.
    deviceChannelNames = names;
    deviceChannelCount = int(names.size());
    emit channelsChanged();
}
