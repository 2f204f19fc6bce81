/*
 * Gives a test direct hold of the hub's inner state and puts FakeDevices where Bluetooth drivers
 * would be made. The references are bound once, at construction, to the variables of the pipeline,
 * analysis, device search and recorder, so a test reads and writes the live values. Devices come
 * in through addFakeDevice() or through the hub's own call of makeBleDevice(); deviceNamed() and
 * foundInfo() look up what the search then holds.
 */
#include "TestVorbexCore.h"

// The base constructor runs first and has to create the units, as the references reach through
// their pointers. They would dangle if a unit object were replaced later.
TestVorbexCore::TestVorbexCore(QObject *parent)
    : VorbexCore(parent), currentChannelCount(packetPipeline->currentChannelCount),
      filterChains(packetPipeline->filterChains), generator(deviceSearch->generator),
      grabFilteredBuffer(packetPipeline->grabFilteredBuffer), grabRawBuffer(packetPipeline->grabRawBuffer),
      meditationHigh(analysis->meditationHigh), meditationLow(analysis->meditationLow),
      customMeditationRange(analysis->customMeditationRange), concentrationHigh(analysis->concentrationHigh),
      concentrationLow(analysis->concentrationLow), customConcentrationRange(analysis->customConcentrationRange),
      lpfOrderFIR(packetPipeline->lpfOrderFIR), hpfOrderFIR(packetPipeline->hpfOrderFIR),
      rawHistory(packetPipeline->rawHistory), reconnectDeviceName(deviceSearch->reconnectDeviceName),
      signalQuality(analysis->signalQuality), spectrumAnalyzers(analysis->spectrumAnalyzers),
      metaIndexes(analysis->metaIndexes), customAlgorithmResults(analysis->customAlgorithmResults),
      grabRhythmsBuffer(analysis->grabRhythmsBuffer), spectrumHistory(analysis->spectrumHistory),
      dataMutex(packetPipeline->dataMutex), edfWriter(recorder->edfWriter)
{
}

AbstractDevice *TestVorbexCore::deviceNamed(const QString &name) const
{
    // Null for a name that is not registered.
    return deviceSearch->devices.value(name);
}

FakeDevice *TestVorbexCore::addFakeDevice(const QString &name, const QStringList &channels, float rate)
{
    auto *device = new FakeDevice(channels, rate, name, this);
    addDevice(device);
    return device;
}

DeviceInfo TestVorbexCore::foundInfo(const QString &name) const
{
    // The first match wins; an unknown name gives a default DeviceInfo.
    for (const DeviceInfo &info : deviceSearch->foundDevices) {
        if (info.name == name)
            return info;
    }
    return DeviceInfo();
}

AbstractDevice *TestVorbexCore::makeBleDevice(const QBluetoothDeviceInfo &info, BleDriver driver,
                                              const QString &variant)
{
    // Noted before the branch, so real drivers are recorded too.
    madeDevices.append({info.name(), driver, variant});
    if (realDrivers)
        return VorbexCore::makeBleDevice(info, driver, variant);
    return new FakeDevice(bleChannels, bleRate, info.name(), this);
}
