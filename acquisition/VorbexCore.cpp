#include "VorbexCore.h"

#include "AbstractDevice.h"
#include "DeviceDiscoveryAgent.h"
#include "DeviceFamilies.h"
#include "DravisoneDevice.h"
#include "GlobalConsole.h"
#include "MetaIndex.h"
#include "MontageList.h"
#include "NClock.h"
#include "QuillotarDevice.h"
#include "SpectrumAnalyzer.h"
#include "VorbexAnalysis.h"
#include "VorbexDeviceSearch.h"
#include "VorbexPacket.h"
#include "VorbexPipeline.h"
#include "VorbexRecorder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

QStringList VorbexCore::ALLOWED_DEVICES;

namespace {
// Samples of all channels together that go through the pipeline and the
// record's writers at once: some 20 ms of the window's thread (at 2000 Hz
// and 6 channels, a 10 s packet takes 0.15 s whole).
constexpr qsizetype kPieceSamples = 20000;
} // namespace
bool VorbexCore::Use_FIR = true;

namespace {

// The channel names a Bluetooth device started with `count` channels gets.
QList<QString> bleChannelNames(int count, const QString &name)
{
    const bool ecgHeadband = name.startsWith(QLatin1String("Ka"), Qt::CaseInsensitive);
    switch (count) {
    case 1:
        if (ecgHeadband)
            return DeviceFamilies::KL_ChanNames1();
        if (name.startsWith(QLatin1String("EMG"), Qt::CaseInsensitive))
            return {QStringLiteral("ECG")};
        return DeviceFamilies::ZV_ChanNames1();
    case 2: return ecgHeadband ? DeviceFamilies::KL_ChanNames2() : DeviceFamilies::ZV_ChanNames2();
    case 4: return DeviceFamilies::ZV_ChanNames4();
    case 6: return DeviceFamilies::ZV_ChanNames6();
    case 8: return DeviceFamilies::ZV_ChanNames8();
    case 16: return DeviceFamilies::TW_ChanNames16();
    case 19:
    case 21: return DeviceFamilies::TW_ChanNames21Opt();
    default: return {};
    }
}

// The rates some families run at whatever their description says: the
// belt family's from the application settings.
void applyRateOverrides(DeviceInfo &info)
{
    for (auto mode = info.channelModes.begin(); mode != info.channelModes.end(); ++mode) {
        if (info.name.contains(QLatin1String("6E")))
            mode.value() = 250;
        if (info.name.startsWith(QLatin1String("ECG"), Qt::CaseInsensitive))
            mode.value() = float(QuillotarDevice::DefaultEcgViraFrequency);
        else if (info.name.startsWith(QLatin1String("EMG"), Qt::CaseInsensitive))
            mode.value() = float(QuillotarDevice::DefaultEmgViraFrequency);
        else if (info.name.startsWith(QLatin1String("TW2"), Qt::CaseInsensitive))
            mode.value() = float(QuillotarDevice::DefaultTW2Frequency);
    }
}


} // namespace

void VorbexCore::consoleLine(const QString &text)
{
    GlobalConsole::writeLine(text, NClock::currentDateTime());
}

VorbexCore::VorbexCore(QObject *parent)
    : QObject(parent), deviceSearch(std::make_unique<VorbexDeviceSearch>(*this)),
      packetPipeline(std::make_unique<VorbexPipeline>(*this)), recorder(std::make_unique<VorbexRecorder>(*this)),
      analysis(std::make_unique<VorbexAnalysis>(*this))
{
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<VorbexDataResult>("VorbexDataResult");
    qRegisterMetaType<PatientInfo>("PatientInfo");

    if (ALLOWED_DEVICES.isEmpty()) {
        ALLOWED_DEVICES << QStringLiteral("kavrolinth") << QStringLiteral("zv8g (0030)")
                        << QStringLiteral("zv8g (0035)") << QStringLiteral("zv")
                        << DeviceFamilies::beltValidNames();
    }
}

VorbexCore::~VorbexCore()
{
    stopRecord();
    stopDevice();
    stopDeviceSearch();
    deviceSearch->searchConnections.clear();
    if (discoveryAgent)
        discoveryAgent->stop();
}

// --- Device search -----------------------------------------------------------

bool VorbexCore::startDeviceSearch()
{
    deviceSearch->startDeviceSearch();
    return true;
}

void VorbexCore::stopDeviceSearch()
{
    deviceSearch->stopDeviceSearch();
}

void VorbexCore::setVirtualDeviceSettings(VirtualDevicesSettings *settings)
{
    deviceSearch->setVirtualDeviceSettings(settings);
}

void VorbexCore::onDeviceSearchFinished()
{
    deviceSearch->onDeviceSearchFinished();
}

void VorbexCore::onDeviceSearchCanceled()
{
    deviceSearch->onDeviceSearchCanceled();
}

bool VorbexCore::isAllowedDevice(QString deviceName)
{
    return VorbexDeviceSearch::isAllowedDevice(deviceName);
}

void VorbexCore::parseFoundDevice(QBluetoothDeviceInfo info)
{
    deviceSearch->parseFoundDevice(info);
}

void VorbexCore::addDevice(AbstractDevice *device)
{
    deviceSearch->addDevice(device);
}

void VorbexCore::onReconnectTimer()
{
    deviceSearch->onReconnectTimer();
}

void VorbexCore::reconnectToDevice(QString name)
{
    deviceSearch->reconnectToDevice(name);
}

AbstractDevice *VorbexCore::makeBleDevice(const QBluetoothDeviceInfo &info, BleDriver driver,
                                          const QString &variant)
{
    switch (driver) {
    case BleDriver::Belt: return new QuillotarDevice(info, this, variant);
    case BleDriver::Headband: return new DravisoneDevice(info, this);
    }
    return nullptr;
}

// --- Device start and stop ---------------------------------------------------

bool VorbexCore::startDevice(DeviceInfo info, QList<MontageChannel> newMontage, int channelCount)
{
    deviceSearch->cancelReconnect();
    // Only the reconnected device continues a record its loss paused.
    if (!deviceSearch->startingReconnectedDevice)
        recorder->pausedForReconnect = false;
    // An empty name is no device being started (a nameless description
    // would otherwise always be refused).
    if (!connectingDeviceName.isEmpty() && connectingDeviceName == info.name) {
        qDebug() << debugTag << "ALREADY CONNECTING TO THIS DEVICE" << info.name;
        return false;
    }
    deviceConnections.clear();
    // The record holds the replaced device's channels at its rate: fed by
    // the new device it would claim samples it never had. Only the device a
    // reconnect awaited continues its record.
    if (!deviceSearch->startingReconnectedDevice)
        recorder->stopRecord();
    if (runningDevice)
        releaseRunningDevice();

    qDebug() << debugTag << "START DEVICE" << info.name << channelCount;
    connectingDeviceName = info.name;
    emit deviceStarting();

    packetPipeline->currentChannelCount = channelCount < 0 ? info.preferredChannelCount : channelCount;
    QList<QString> names;
    const bool isVirtual = info.model == kVirtualModel;
    if (!isVirtual) {
        if (info.channelModes.isEmpty()) {
            // Refused: the name must not stay taken, or this device could never
            // be started again.
            connectingDeviceName.clear();
            return false;
        }
        int count = channelCount < 1 ? info.preferredChannelCount : channelCount;
        if (!info.channelModes.contains(count))
            count = info.channelModes.lastKey();
        applyRateOverrides(info);
        packetPipeline->currentDeviceFrequency = info.channelModes.value(count);
        names = bleChannelNames(count, info.name);
    } else if (AbstractDevice *object = deviceSearch->devices.value(info.name)) {
        if (info.name.contains(QLatin1String("EDF")) || info.name.contains(QLatin1String("Generator"))) {
            names = object->channelNames();
            packetPipeline->currentChannelCount = int(names.size());
            packetPipeline->currentDeviceFrequency = object->samplingRate();
        }
    }

    runningDeviceInfo.name = info.name;
    runningDeviceInfo.channelCount = info.channelCount;
    applyMontage(newMontage, {}, info, names);

    // A receiver of deviceStopped() or deviceStarting() may have started
    // another device meanwhile; this start wins.
    if (runningDevice) {
        deviceConnections.clear();
        releaseRunningDevice();
    }
    connectingDeviceName = info.name;

    AbstractDevice *device = deviceSearch->devices.value(info.name);
    if (!device) {
        connectingDeviceName.clear();
        return false;
    }

    runningDevice = device;
    runningDeviceInfo = info;
    const quint64 startNumber = ++startCount;
    deviceConnections << connect(
        device, &AbstractDevice::dataReady, this,
        [this, startNumber](const QList<QList<float>> &block) { onDeviceDataReady(startNumber, block); },
        Qt::QueuedConnection);
    deviceConnections << connect(
        device, &AbstractDevice::connected, this,
        [this] {
            if (discoveryAgent)
                discoveryAgent->stop();
            // A pause the user made stays until the user continues.
            if (recorder->recording && recorder->recordPaused && recorder->pausedForReconnect)
                recorder->continueRecord(QStringLiteral("Device reconnect"));
            emit deviceStarted();
        },
        Qt::QueuedConnection);
    deviceConnections << connect(
        device, &AbstractDevice::batteryLevelUpdated, this,
        [this](int level) {
            runningDeviceInfo.battery = level;
            emit deviceBatteryLevelUpdated(level);
        },
        Qt::DirectConnection);
    deviceConnections << connect(device, &AbstractDevice::impedanceFetched, this, &VorbexCore::newImpedances,
                                 Qt::QueuedConnection);

    if (isVirtual) {
        device->open();
        runningDeviceInfo.battery = -1;
        deviceSearch->stopDeviceSearch();
        emit deviceStarted();
        emit deviceStartedInfo(runningDeviceInfo);
        emit deviceBatteryLevelUpdated(-1);
        return true;
    }

    const QString name = info.name;
    deviceConnections << connect(
        device, &AbstractDevice::disconnected, this, [this, name] { deviceSearch->onRunningDeviceLost(name); },
        Qt::QueuedConnection);
    deviceConnections << connect(
        device, &AbstractDevice::startFailed, this,
        [this, name](const QString &reason) { onRunningDeviceStartFailed(name, reason); }, Qt::QueuedConnection);
    deviceConnections << connect(
        device, &AbstractDevice::wrongDataRate, this, [this, name] { deviceSearch->onRunningDeviceLost(name); },
        Qt::QueuedConnection);

    qDebug() << "STARTING DEVICE WITH MONTAGE" << packetPipeline->montage.size();
    device->open();
    device->start(int(packetPipeline->currentDeviceFrequency));
    takeStreamedRate(info);
    deviceConnections << connect(
        device, &AbstractDevice::channelsChanged, this,
        [this, info, names] {
            // Its blocks carry the new channel set from now on.
            if (runningDevice && runningDevice->channelCount() > 0)
                packetPipeline->currentChannelCount = runningDevice->channelCount();
            applyMontage({}, {}, info, names);
        },
        Qt::DirectConnection);
    return true;
}

void VorbexCore::takeStreamedRate(DeviceInfo &info)
{
    // The names' rate table is a guess the driver may contradict: a belt
    // streams at the class-wide belt rate whatever its name became ("KAB-..."
    // ECG belts, the "ZV16" cap). Filters and records follow what arrives.
    const float streamed = runningDevice ? runningDevice->samplingRate() : 0.0f;
    if (!(streamed > 0) || streamed == packetPipeline->currentDeviceFrequency)
        return;
    qDebug() << debugTag << "STREAMS AT" << streamed << "NOT" << packetPipeline->currentDeviceFrequency;
    packetPipeline->currentDeviceFrequency = streamed;
    for (float &rate : info.channelModes)
        rate = streamed;
    runningDeviceInfo.channelModes = info.channelModes;
    recreateDataAndFilters();
}

void VorbexCore::onRunningDeviceStartFailed(const QString &name, const QString &reason)
{
    if (!runningDevice || runningDevice->name() != name)
        return;
    VorbexCore::consoleLine(QStringLiteral("DEVICE NOT STARTED ") + name + QStringLiteral(": ") + reason);
    stopDevice();
    emit deviceStartFailed(name, reason);
}

bool VorbexCore::startDeviceBySerialNumber(QString, QList<MontageChannel>)
{
    qDebug() << "not impl";
    return false;
}

void VorbexCore::stopDevice()
{
    const bool awaitingDevice = !deviceSearch->reconnectDeviceName.isEmpty();
    deviceSearch->cancelReconnect();
    deviceConnections.clear();
    // The record holds this device's channels; whatever starts next must not
    // feed it.
    if (runningDevice || awaitingDevice)
        recorder->stopRecord();
    if (runningDevice)
        releaseRunningDevice();
}

void VorbexCore::releaseRunningDevice()
{
    // Forgotten before it is stopped: a stop that waits for the device runs
    // the event loop, and whatever runs there sees no device to stop again.
    AbstractDevice *device = std::exchange(runningDevice, nullptr);
    connectingDeviceName.clear();
    pendingPieces.clear();
    pieceScheduled = false;
    device->stop();
    device->close();
    deviceStartedFlag = false;
    runningDeviceInfo = DeviceInfo();
    packetPipeline->currentDeviceFrequency = 0;
    packetPipeline->montage.clear();
    analysis->signalQuality.clear();
    emit deviceStopped();
}

bool VorbexCore::createDevice(int channels, float rate)
{
    if (channels <= 0 || rate < 0)
        return false;
    DeviceInfo info;
    // Preferred too: the start takes its channel count from there, and a
    // description left at the default 8 would use 8 channels of any device.
    info.channelCount = info.preferredChannelCount = channels;
    info.channelModes.insert(channels, rate);
    QList<MontageChannel> channelMontage;
    for (int i = 0; i < channels; ++i)
        channelMontage.append(packetPipeline->defaultMontageChannel(QStringLiteral("Z") + QString::number(i), i));
    startDevice(info, channelMontage, -1);
    return true;
}

bool VorbexCore::createDevice(QList<QString> names, float rate)
{
    if (names.isEmpty() || rate < 0)
        return false;
    DeviceInfo info;
    info.channelCount = info.preferredChannelCount = int(names.size());
    info.channelModes.insert(int(names.size()), rate);
    QList<MontageChannel> channelMontage;
    for (int i = 0; i < names.size(); ++i)
        channelMontage.append(packetPipeline->defaultMontageChannel(names[i], i));
    startDevice(info, channelMontage, -1);
    return true;
}

// --- Montage and filter chains -----------------------------------------------

void VorbexCore::applyMontage(QList<MontageChannel> newMontage, QList<QString> names, const DeviceInfo &startInfo,
                              const QList<QString> &startNames)
{
    packetPipeline->applyMontage(std::move(newMontage), std::move(names), startInfo, startNames);
}

void VorbexCore::recreateDataAndFilters(bool)
{
    packetPipeline->recreateDataAndFilters();
}

QList<MontageList *> VorbexCore::defaultMontages(DeviceInfo info, float hpf, float lpf, float bsf)
{
    auto *list = new MontageList(QString(), false);
    list->setTitle(QCoreApplication::translate("Generic", "Automontage"));
    list->setFrequency(info.channelModes.isEmpty() ? -1.0f : info.channelModes.first());
    for (int i = 0; i < info.channelNames.size(); ++i)
        list->addChannel(MontageChannel(info.channelNames[i], i, -1, lpf, hpf, bsf, 1, 1, 0));
    return {list};
}

// --- Packet pipeline ---------------------------------------------------------

void VorbexCore::onDeviceDataReady(quint64 startNumber, const QList<QList<float>> &channelWise)
{
    // Queued packets outlive the start they belong to: one of a replaced
    // device may fit the new montage and would be shown and recorded as the
    // new device's.
    if (startNumber != startCount || !runningDevice)
        return;
    deviceStartedFlag = true;
    const qsizetype channels = channelWise.size();
    const qsizetype samples = channels > 0 ? channelWise.first().size() : 0;
    const qsizetype piece = std::max<qsizetype>(1, kPieceSamples / std::max<qsizetype>(1, channels));
    if (pendingPieces.isEmpty() && samples <= piece) {
        addDataChannelWise(channelWise);
        return;
    }
    for (qsizetype first = 0; first < samples; first += piece) {
        QList<QList<float>> part;
        part.reserve(channels);
        for (const QList<float> &channel : channelWise)
            part.append(channel.mid(first, piece));
        pendingPieces.append(part);
    }
    if (!pieceScheduled)
        takeNextPiece(startNumber);
}

void VorbexCore::takePendingPieces()
{
    while (!pendingPieces.isEmpty())
        addDataChannelWise(pendingPieces.takeFirst());
}

void VorbexCore::takeNextPiece(quint64 startNumber)
{
    // The pieces of a device replaced meanwhile went with it.
    if (startNumber != startCount || !runningDevice)
        return;
    pieceScheduled = false;
    if (pendingPieces.isEmpty())
        return;
    addDataChannelWise(pendingPieces.takeFirst());
    if (pendingPieces.isEmpty())
        return;
    pieceScheduled = true;
    QMetaObject::invokeMethod(this, [this, startNumber] { takeNextPiece(startNumber); }, Qt::QueuedConnection);
}

VorbexDataResult VorbexCore::addDataChannelWise(QList<QList<float>> channelWise)
{
    VorbexPacket packet;
    {
        QMutexLocker locker(packetPipeline->dataMutex.get());
        if (!packetPipeline->processPacket(channelWise, packet))
            return VorbexDataResult();
    }
    // Everything past the histories runs unlocked: the analysers, the writers
    // and the console announce what they do, and a receiver connected
    // directly that reads a history would otherwise wait on itself (the
    // mutex is not recursive).
    analysis->analysePacket(packet);
    packet.result.quality = analysis->signalQuality;
    if (recorder->isWriting())
        recorder->takePacket(packet);
    emitPacketSignals(packet);
    return packet.result;
}

void VorbexCore::emitPacketSignals(const VorbexPacket &packet)
{
    for (const QList<int> &quality : packet.qualitySteps)
        emit newSignalQuality(quality);
    analysis->writeBandPowerRow(packet);
    if (packet.newSpectrum)
        emit newVorbexDataResult(packet.result);
    emit newDataByChannel(packet.result.data);
    emit newRawDataByChannel(packet.raw);
}

VorbexDataResult VorbexCore::addData(QList<float> channelBlocked)
{
    const int channels = packetPipeline->currentChannelCount;
    if (channels <= 0)
        return VorbexDataResult();
    const qsizetype n = channelBlocked.size() / channels;
    if (n == 0)
        return VorbexDataResult();
    QList<QList<float>> channelWise;
    channelWise.reserve(channels);
    for (int c = 0; c < channels; ++c)
        channelWise.append(channelBlocked.mid(c * n, n));
    return addDataChannelWise(channelWise);
}

void VorbexCore::appendAndCropDataVector(QList<float> &list, const QList<float> &add, int n)
{
    if (n <= 0) {
        list.clear();
        return;
    }
    // Room for twice the history: the values cropped from the front leave
    // their space there, and the list moves its values back only once per
    // history length instead of reallocating as it slides.
    const qsizetype room = 2 * qsizetype(n);
    if (list.capacity() < room && list.size() + add.size() > list.capacity())
        list.reserve(room);
    list.append(add);
    if (list.size() > n)
        list.remove(0, list.size() - n);
}

QList<int> VorbexCore::channelIndexesFromNameString(QString names)
{
    return packetPipeline->channelIndexesFromNameString(names);
}
