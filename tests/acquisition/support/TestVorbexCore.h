#pragma once

#include "FakeDevice.h"
#include "VorbexCore.h"

#include <QList>
#include <QString>
#include <QStringList>

// The hub with its protected slots and state in reach of a test, and
// Bluetooth drivers replaced by FakeDevices: every device the admission
// handler lets in becomes a FakeDevice named as advertised, with
// `bleChannels` channels at `bleRate` Hz, and is noted in `madeDevices`.
//
//     TestVorbexCore hub;
//     auto *device = new FakeDevice({"O1", "O2"}, 500, "ZV-2", &hub);
//     hub.addDevice(device);                       // deviceFound
//     hub.startDevice(hub.getFoundDevices().last());
class TestVorbexCore : public VorbexCore
{
    Q_OBJECT
public:
    using VorbexCore::VorbexCore;

    using VorbexCore::BleDriver;
    using VorbexCore::addDevice;
    using VorbexCore::applyMontage;
    using VorbexCore::isAllowedDevice;
    using VorbexCore::onDeviceSearchCanceled;
    using VorbexCore::onDeviceSearchFinished;
    using VorbexCore::onReconnectTimer;
    using VorbexCore::parseFoundDevice;
    using VorbexCore::setIsRecording;

    using VorbexCore::connectingDeviceName;
    using VorbexCore::currentChannelCount;
    using VorbexCore::filterChains;
    using VorbexCore::generator;
    using VorbexCore::grabFilteredBuffer;
    using VorbexCore::grabRawBuffer;
    using VorbexCore::meditationHigh;
    using VorbexCore::meditationLow;
    using VorbexCore::customMeditationRange;
    using VorbexCore::concentrationHigh;
    using VorbexCore::concentrationLow;
    using VorbexCore::customConcentrationRange;
    using VorbexCore::lpfOrderFIR;
    using VorbexCore::hpfOrderFIR;
    using VorbexCore::rawHistory;
    using VorbexCore::reconnectDeviceName;
    using VorbexCore::signalQuality;
    using VorbexCore::spectrumAnalyzers;
    using VorbexCore::metaIndexes;
    using VorbexCore::customAlgorithmResults;
    using VorbexCore::grabRhythmsBuffer;
    using VorbexCore::spectrumHistory;
    using VorbexCore::dataMutex;
    using VorbexCore::edfWriter;

    struct MadeDevice
    {
        QString name;
        BleDriver driver;
        QString variant;
    };
    QList<MadeDevice> madeDevices;
    QStringList bleChannels{QStringLiteral("Ch1"), QStringLiteral("Ch2")};
    float bleRate = 250;
    // The hub's own drivers instead of FakeDevices (still noted in
    // `madeDevices`); install a BleTransport factory so they reach no stack.
    bool realDrivers = false;

    // Registers a FakeDevice with the hub as its parent, as the admission
    // handler would, and returns it with its description.
    FakeDevice *addFakeDevice(const QString &name, const QStringList &channels, float rate = 250);
    DeviceInfo foundInfo(const QString &name) const;
    // The device object registered under `name` by this search.
    AbstractDevice *deviceNamed(const QString &name) const { return devices.value(name); }

protected:
    AbstractDevice *makeBleDevice(const QBluetoothDeviceInfo &info, BleDriver driver,
                                  const QString &variant) override;
};
