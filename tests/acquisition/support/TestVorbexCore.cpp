#include "TestVorbexCore.h"

FakeDevice *TestVorbexCore::addFakeDevice(const QString &name, const QStringList &channels, float rate)
{
    auto *device = new FakeDevice(channels, rate, name, this);
    addDevice(device);
    return device;
}

DeviceInfo TestVorbexCore::foundInfo(const QString &name) const
{
    for (const DeviceInfo &info : foundDevices) {
        if (info.name == name)
            return info;
    }
    return DeviceInfo();
}

AbstractDevice *TestVorbexCore::makeBleDevice(const QBluetoothDeviceInfo &info, BleDriver driver,
                                              const QString &variant)
{
    madeDevices.append({info.name(), driver, variant});
    if (realDrivers)
        return VorbexCore::makeBleDevice(info, driver, variant);
    return new FakeDevice(bleChannels, bleRate, info.name(), this);
}
