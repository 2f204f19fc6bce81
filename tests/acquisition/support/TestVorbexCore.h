#pragma once

#include "FakeDevice.h"
#include "VorbexAnalysis.h"
#include "VorbexCore.h"
#include "VorbexDeviceSearch.h"
#include "VorbexPipeline.h"
#include "VorbexRecorder.h"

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
    explicit TestVorbexCore(QObject *parent = nullptr);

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

    // The units' state, by the names the rest of the subsystem uses.
    int &currentChannelCount;
    std::vector<ChannelFilterChain> &filterChains;
    GeneratorVirtualDevice *&generator;
    QList<QList<float>> &grabFilteredBuffer;
    QList<QList<float>> &grabRawBuffer;
    double &meditationHigh;
    double &meditationLow;
    bool &customMeditationRange;
    double &concentrationHigh;
    double &concentrationLow;
    bool &customConcentrationRange;
    int &lpfOrderFIR;
    int &hpfOrderFIR;
    QList<QList<float>> &rawHistory;
    QString &reconnectDeviceName;
    QList<int> &signalQuality;
    QList<SpectrumAnalyzer *> &spectrumAnalyzers;
    QList<MetaIndex *> &metaIndexes;
    QMap<QString, double> &customAlgorithmResults;
    QList<QList<StandardRhythmSample>> &grabRhythmsBuffer;
    QList<TimestampedData> &spectrumHistory;
    std::unique_ptr<QMutex> &dataMutex;
    EDFWriter *&edfWriter;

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
    AbstractDevice *deviceNamed(const QString &name) const;

protected:
    AbstractDevice *makeBleDevice(const QBluetoothDeviceInfo &info, BleDriver driver,
                                  const QString &variant) override;
};
