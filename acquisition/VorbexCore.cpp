#include "VorbexCore.h"

#include "AbstractDevice.h"
#include "CustomBCIAlgorithm.h"
#include "DeviceDiscoveryAgent.h"
#include "DeviceFamilies.h"
#include "DravisoneDevice.h"
#include "EDFVirtualDevice.h"
#include "EDFWriter.h"
#include "FileUtilities.h"
#include "GeneratorVirtualDevice.h"
#include "GlobalConsole.h"
#include "MetaIndex.h"
#include "MontageList.h"
#include "NClock.h"
#include "QuillotarDevice.h"
#include "SpectrumAnalyzer.h"
#include "TextDataFile.h"
#include "TextHelper.h"
#include "VirtualDevicesSettings.h"
#include "ZVDWriter.h"
#include "edf/EdfFileLayer.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

QStringList VorbexCore::ALLOWED_DEVICES;
bool VorbexCore::Use_FIR = true;

namespace {

const QString kVirtualModel = QStringLiteral("Virtual");

// The rate a found Bluetooth device is described with, by its channel count;
// 0 where there is none (such a device cannot be started).
float defaultRateForChannels(int channels)
{
    switch (channels) {
    case 1: return 1000;
    case 2: return 500;
    case 4:
    case 6:
    case 8:
    case 19: return 125;
    case 16:
    case 21: return 250;
    default: return 0;
    }
}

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

void consoleLine(const QString &text)
{
    GlobalConsole::writeLine(text, NClock::currentDateTime());
}

constexpr qint64 kReconnectFirstDelayMs = 1000;
constexpr qint64 kReconnectMaxDelayMs = 5000;

// Another peripheral may advertise the lost device's name: where the
// platform identified the lost one (its address, or a UUID where the
// platform hides addresses), only the same identity is the same device.
bool samePeripheral(const QBluetoothDeviceInfo &lost, const QBluetoothDeviceInfo &found)
{
    if (!lost.address().isNull())
        return lost.address() == found.address();
    if (!lost.deviceUuid().isNull())
        return lost.deviceUuid() == found.deviceUuid();
    return true;
}

} // namespace

VorbexCore::VorbexCore(QObject *parent) : QObject(parent), dataMutex(std::make_unique<QMutex>())
{
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<VorbexDataResult>("VorbexDataResult");
    qRegisterMetaType<PatientInfo>("PatientInfo");

    if (ALLOWED_DEVICES.isEmpty()) {
        ALLOWED_DEVICES << QStringLiteral("kavrolinth") << QStringLiteral("zv8g (0030)")
                        << QStringLiteral("zv8g (0035)") << QStringLiteral("zv")
                        << DeviceFamilies::beltValidNames();
    }

    const QMetaEnum keys = QMetaEnum::fromType<MetaIndexes>();
    for (int k = 0; k < keys.keyCount(); ++k)
        metaIndexes.append(new MetaIndex(QString::fromLatin1(keys.key(k))));

    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    connect(reconnectTimer, &QTimer::timeout, this, &VorbexCore::onReconnectTimer);
}

VorbexCore::~VorbexCore()
{
    stopRecord();
    stopDevice();
    stopDeviceSearch();
    searchConnections.clear();
    if (discoveryAgent)
        discoveryAgent->stop();
    qDeleteAll(metaIndexes);
}

// --- Device search -----------------------------------------------------------

bool VorbexCore::startDeviceSearch()
{
    consoleLine(QStringLiteral("START DEVICE SEARCH"));
    stopDevice();
    beginSearch();
    return true;
}

void VorbexCore::beginSearch()
{
    searching = true;
    emit deviceSearchStarted();

    // Nothing uses the objects of an earlier search (a start takes them from
    // `devices`), and a closed Bluetooth device cannot be opened again: without
    // this, every search left its objects behind. The generator is kept.
    for (AbstractDevice *old : findChildren<AbstractDevice *>(Qt::FindDirectChildrenOnly)) {
        if (old != generator)
            old->deleteLater();
    }
    devices.clear();
    devicePeers.clear();
    foundDevices.clear();

    if (virtualDevicesSettings && virtualDevicesSettings->getIsEnabled()) {
        const QList<QString> names =
            TextHelper::splitAndTrim(virtualDevicesSettings->getGeneratorChannelNames(), QStringLiteral(","));
        if (!names.isEmpty()) {
            if (!generator)
                generator = new GeneratorVirtualDevice(this);
            setVirtualDeviceSettings(virtualDevicesSettings);
            DeviceInfo info;
            info.name = GeneratorVirtualDevice::deviceName;
            info.model = kVirtualModel;
            info.maxChannels = 10;
            info.preferredChannelCount = info.channelCount = int(names.size());
            info.channelModes.insert(int(names.size()), float(virtualDevicesSettings->getGeneratorSamplingRate()));
            info.channelNames = names;
            devices.insert(info.name, generator);
            foundDevices.append(info);
            emit deviceFound(info);
        }
        const QString edfPath = virtualDevicesSettings->getEDFPath();
        if (!edfPath.isEmpty() && QFileInfo(edfPath).isFile()) {
            auto *player = new EDFVirtualDevice(this);
            player->setPath(edfPath);
            const int count = player->channelCount();
            if (count > 0) {
                DeviceInfo info;
                info.name = EDFVirtualDevice::deviceName;
                info.model = kVirtualModel;
                info.maxChannels = info.preferredChannelCount = info.channelCount = count;
                info.channelModes.insert(count, player->samplingRate());
                info.channelNames = player->channelNames();
                devices.insert(info.name, player);
                foundDevices.append(info);
                emit deviceFound(info);
            } else {
                player->deleteLater();
            }
        }
    }

    if (discoveryAgent)
        discoveryAgent->stop();
    if (discoveryAgent && !agentConnected) {
        DeviceDiscoveryAgent *agent = discoveryAgent;
        searchConnections << connect(
            agent, &DeviceDiscoveryAgent::finished, this,
            [this] {
                if (!endsOlderScan())
                    onDeviceSearchFinished();
            },
            Qt::QueuedConnection);
        searchConnections << connect(
            agent, &DeviceDiscoveryAgent::canceled, this,
            [this] {
                if (!endsOlderScan())
                    onDeviceSearchCanceled();
            },
            Qt::QueuedConnection);
        // A failed scan never finishes: without this the search would stay on
        // for good.
        searchConnections << connect(
            agent, &DeviceDiscoveryAgent::errorOccurred, this,
            [this](const QString &message) {
                qDebug() << "Device search failed:" << message;
                if (!endsOlderScan())
                    onDeviceSearchCanceled();
            },
            Qt::QueuedConnection);
        searchConnections << connect(
            agent, &DeviceDiscoveryAgent::deviceDiscovered, this,
            [this](const QBluetoothDeviceInfo &info) {
                if (isAllowedDevice(info.name()))
                    parseFoundDevice(info);
                else
                    qDebug() << "REFUSED" << info.name();
            },
            Qt::QueuedConnection);
        agentConnected = true;
    }

    bluetoothOn = false;
    if (discoveryAgent) {
        switch (discoveryAgent->powerOnAdapter()) {
        case DeviceDiscoveryAgent::NoAdapter:
            qDebug() << "No local BLE device";
            break;
        case DeviceDiscoveryAgent::PoweredOff:
            break;
        case DeviceDiscoveryAgent::PoweredOn:
            bluetoothOn = true;
            ++scansAwaitingEnd;
            discoveryAgent->start();
            break;
        }
    }
    if (!bluetoothOn) {
        qDebug() << "NO BLE!";
        searching = false;
        emit deviceSearchFinished();
    }
}

void VorbexCore::stopDeviceSearch()
{
    cancelReconnect();
    searching = false;
    if (discoveryAgent)
        discoveryAgent->stop();
    emit deviceSearchFinished();
}

void VorbexCore::setVirtualDeviceSettings(VirtualDevicesSettings *settings)
{
    settingsConnections.clear();
    virtualDevicesSettings = settings;
    if (!settings)
        return;
    settingsConnections << connect(
        settings, &AbstractSettings::propertyChanged, this,
        [this] {
            if (generator && virtualDevicesSettings)
                generator->setSettings(virtualDevicesSettings);
        },
        Qt::QueuedConnection);
    if (generator)
        generator->setSettings(settings);
}

bool VorbexCore::endsOlderScan()
{
    // Every scan ends with exactly one signal, queued. A scan stopped to make
    // room for the next one ends after that one has started: its end must
    // neither end the search that runs nor cut it short by starting the next
    // reconnect attempt.
    if (scansAwaitingEnd > 0)
        --scansAwaitingEnd;
    return scansAwaitingEnd > 0;
}

void VorbexCore::onDeviceSearchFinished()
{
    searching = false;
    emit deviceSearchFinished();
    scheduleReconnectAttempt();
}

void VorbexCore::onDeviceSearchCanceled()
{
    searching = false;
    emit deviceSearchFinished();
    // A scan that failed while a device is awaited is tried again later (the
    // adapter may come back); the user's own stop has ended the reconnect.
    scheduleReconnectAttempt();
}

// --- Reconnection ------------------------------------------------------------

void VorbexCore::onRunningDeviceLost(const QString &name)
{
    if (!runningDevice || runningDevice->name() != name)
        return;
    // A wrong data rate pauses too: the gap until the device returns is
    // marked in the record instead of being joined up silently.
    if (pauseRecord())
        pausedForReconnect = true;
    reconnectToDevice(name);
}

void VorbexCore::reconnectToDevice(QString name)
{
    if (name.isEmpty() || reconnectDeviceName == name)
        return;
    cancelReconnect();
    reconnectDeviceName = name;
    if (runningDevice && runningDevice->name() == name) {
        reconnectPeer = devicePeers.value(runningDevice);
        // The record holds this montage; the device's default one could
        // change its channels half-way.
        reconnectMontage = montage;
        reconnectChannelCount = currentChannelCount;
    }
    QMetaObject::invokeMethod(
        this,
        [this, name] {
            if (reconnectDeviceName == name && reconnectAttempts == 0)
                runReconnectAttempt();
        },
        Qt::QueuedConnection);
}

void VorbexCore::cancelReconnect()
{
    reconnectDeviceName.clear();
    reconnectPeer = QBluetoothDeviceInfo();
    reconnectMontage.clear();
    reconnectChannelCount = -1;
    reconnectAttempts = 0;
    reconnectDueMs = 0;
    reconnectTimer->stop();
}

void VorbexCore::runReconnectAttempt()
{
    reconnectTimer->stop();
    const QString name = reconnectDeviceName;
    ++reconnectAttempts;
    consoleLine(QStringLiteral("RECONNECT ") + name + QStringLiteral(" #") + QString::number(reconnectAttempts));
    emit deviceReconnecting(name, reconnectAttempts);
    if (reconnectDeviceName != name)
        return; // a receiver ended it
    // The lost device goes; its record stays open and paused for its return.
    deviceConnections.clear();
    if (runningDevice)
        releaseRunningDevice();
    if (reconnectDeviceName != name)
        return; // the device's stop waits in the event loop, where the user may end it
    beginSearch();
    if (!searching)
        scheduleReconnectAttempt(); // no adapter: the search ended at once
}

void VorbexCore::scheduleReconnectAttempt()
{
    if (reconnectDeviceName.isEmpty() || reconnectAttempts == 0 || reconnectTimer->isActive())
        return;
    const int doublings = std::min(reconnectAttempts - 1, 8);
    const qint64 delay = std::min(kReconnectFirstDelayMs << doublings, kReconnectMaxDelayMs);
    reconnectDueMs = NClock::currentMSecsSinceEpoch() + delay;
    reconnectTimer->start(int(delay));
}

void VorbexCore::onReconnectTimer()
{
    if (reconnectDeviceName.isEmpty() || reconnectAttempts == 0 || searching)
        return;
    const qint64 left = reconnectDueMs - NClock::currentMSecsSinceEpoch();
    if (left > 0) {
        // The timer and the clock disagree (a replaced clock): wait for the
        // clock.
        reconnectTimer->start(int(std::min(left, kReconnectMaxDelayMs)));
        return;
    }
    runReconnectAttempt();
}

bool VorbexCore::isAllowedDevice(QString deviceName)
{
    if (deviceName.isEmpty() || deviceName.startsWith(QLatin1String("Bluetooth")))
        return false;
    return std::any_of(ALLOWED_DEVICES.cbegin(), ALLOWED_DEVICES.cend(), [&deviceName](const QString &prefix) {
        return deviceName.startsWith(prefix, Qt::CaseInsensitive);
    });
}

void VorbexCore::parseFoundDevice(QBluetoothDeviceInfo info)
{
    const QString name = info.name();
    AbstractDevice *device = nullptr;
    // Every belt prefix decides before the headband's: "ZV16" caps would
    // otherwise get the headband driver through its "zv" prefix.
    if (QuillotarDevice::isQuillotarName(name)) {
        const QString variant = name.startsWith(QLatin1String("TW2-EEG16")) ? QStringLiteral("ECGx1") : QString();
        device = makeBleDevice(info, BleDriver::Belt, variant);
    } else {
        device = makeBleDevice(info, BleDriver::Headband, QString());
    }
    if (!device)
        return;
    devicePeers.insert(device, info);
    addDevice(device);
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

void VorbexCore::addDevice(AbstractDevice *device)
{
    if (!device)
        return;
    const QString name = device->name();
    devices.insert(name, device);

    DeviceInfo info;
    info.name = name;
    info.model = device->deviceType();
    info.serialNumber = device->serialNumber();
    info.maxChannels = info.preferredChannelCount = info.channelCount = device->channelCount();
    const float rate = defaultRateForChannels(info.channelCount);
    if (rate > 0)
        info.channelModes.insert(info.channelCount, rate);

    // Dropped with the device, so repeated searches leave no connections.
    searchConnections.append(connect(
                                 device, &AbstractDevice::modelDiscovered, this,
                                 [this] {
                                     emit deviceBatteryLevelUpdated(runningDevice ? runningDevice->batteryLevel()
                                                                                  : 0);
                                 },
                                 Qt::QueuedConnection),
                             device, this);

    if (name.startsWith(QLatin1String("Kavrolinth-2"), Qt::CaseInsensitive)) {
        info.preferredChannelCount = 2;
    } else if (name.startsWith(QLatin1String("KAB"), Qt::CaseInsensitive)
               || name.startsWith(QLatin1String("Ka"), Qt::CaseInsensitive)) {
        info.preferredChannelCount = 1;
        qDebug() << "KAB prefer 1" << name;
    }

    foundDevices.append(info);
    emit deviceFound(info);

    if (!reconnectDeviceName.isEmpty() && reconnectDeviceName == name) {
        if (!samePeripheral(reconnectPeer, devicePeers.value(device))) {
            consoleLine(QStringLiteral("NOT THE LOST DEVICE ") + name);
            return;
        }
        consoleLine(QStringLiteral("RESTART DEVICE ") + name);
        QPointer<AbstractDevice> awaited = device;
        QMetaObject::invokeMethod(
            this,
            [this, info, awaited] {
                // Ended meanwhile by the user, or already started.
                if (!awaited || reconnectDeviceName != info.name)
                    return;
                // Another peripheral of that name sighted since must not be
                // the one started.
                devices.insert(info.name, awaited);
                const QList<MontageChannel> keptMontage = reconnectMontage;
                const int keptCount = reconnectChannelCount;
                startingReconnectedDevice = true;
                startDevice(info, keptMontage, keptCount);
                startingReconnectedDevice = false;
            },
            Qt::QueuedConnection);
    }
}

// --- Device start and stop ---------------------------------------------------

bool VorbexCore::startDevice(DeviceInfo info, QList<MontageChannel> newMontage, int channelCount)
{
    cancelReconnect();
    // Only the reconnected device continues a record its loss paused.
    if (!startingReconnectedDevice)
        pausedForReconnect = false;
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
    if (!startingReconnectedDevice)
        stopRecord();
    if (runningDevice)
        releaseRunningDevice();

    qDebug() << debugTag << "START DEVICE" << info.name << channelCount;
    connectingDeviceName = info.name;
    emit deviceStarting();

    currentChannelCount = channelCount < 0 ? info.preferredChannelCount : channelCount;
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
        currentDeviceFrequency = info.channelModes.value(count);
        names = bleChannelNames(count, info.name);
    } else if (AbstractDevice *object = devices.value(info.name)) {
        if (info.name.contains(QLatin1String("EDF")) || info.name.contains(QLatin1String("Generator"))) {
            names = object->channelNames();
            currentChannelCount = int(names.size());
            currentDeviceFrequency = object->samplingRate();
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

    AbstractDevice *device = devices.value(info.name);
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
            if (recording && recordPausedFlag && pausedForReconnect)
                continueRecord(QStringLiteral("Device reconnect"));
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
        stopDeviceSearch();
        emit deviceStarted();
        emit deviceStartedInfo(runningDeviceInfo);
        emit deviceBatteryLevelUpdated(-1);
        return true;
    }

    const QString name = info.name;
    deviceConnections << connect(
        device, &AbstractDevice::disconnected, this, [this, name] { onRunningDeviceLost(name); },
        Qt::QueuedConnection);
    deviceConnections << connect(
        device, &AbstractDevice::startFailed, this,
        [this, name](const QString &reason) { onRunningDeviceStartFailed(name, reason); }, Qt::QueuedConnection);
    deviceConnections << connect(
        device, &AbstractDevice::wrongDataRate, this, [this, name] { onRunningDeviceLost(name); },
        Qt::QueuedConnection);

    qDebug() << "STARTING DEVICE WITH MONTAGE" << montage.size();
    device->open();
    device->start(int(currentDeviceFrequency));
    takeStreamedRate(info);
    deviceConnections << connect(
        device, &AbstractDevice::channelsChanged, this,
        [this, info, names] {
            // Its blocks carry the new channel set from now on.
            if (runningDevice && runningDevice->channelCount() > 0)
                currentChannelCount = runningDevice->channelCount();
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
    if (!(streamed > 0) || streamed == currentDeviceFrequency)
        return;
    qDebug() << debugTag << "STREAMS AT" << streamed << "NOT" << currentDeviceFrequency;
    currentDeviceFrequency = streamed;
    for (float &rate : info.channelModes)
        rate = streamed;
    runningDeviceInfo.channelModes = info.channelModes;
    recreateDataAndFilters(true);
}

void VorbexCore::onRunningDeviceStartFailed(const QString &name, const QString &reason)
{
    if (!runningDevice || runningDevice->name() != name)
        return;
    consoleLine(QStringLiteral("DEVICE NOT STARTED ") + name + QStringLiteral(": ") + reason);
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
    const bool awaitingDevice = !reconnectDeviceName.isEmpty();
    cancelReconnect();
    deviceConnections.clear();
    // The record holds this device's channels; whatever starts next must not
    // feed it.
    if (runningDevice || awaitingDevice)
        stopRecord();
    if (runningDevice)
        releaseRunningDevice();
}

void VorbexCore::releaseRunningDevice()
{
    // Forgotten before it is stopped: a stop that waits for the device runs
    // the event loop, and whatever runs there sees no device to stop again.
    AbstractDevice *device = std::exchange(runningDevice, nullptr);
    connectingDeviceName.clear();
    device->stop();
    device->close();
    deviceStartedFlag = false;
    runningDeviceInfo = DeviceInfo();
    currentDeviceFrequency = 0;
    montage.clear();
    signalQuality.clear();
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
        channelMontage.append(defaultMontageChannel(QStringLiteral("Z") + QString::number(i), i));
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
        channelMontage.append(defaultMontageChannel(names[i], i));
    startDevice(info, channelMontage, -1);
    return true;
}

// --- Montage and filter chains -----------------------------------------------

MontageChannel VorbexCore::defaultMontageChannel(const QString &name, int index) const
{
    MontageChannel channel(name, index, -1, lpf, hpf, bsf, 1, 1, 0);
    channel.bs2 = bsf2;
    channel.lpOrder = Use_FIR ? lpfOrderFIR : lpfOrder;
    channel.hpOrder = Use_FIR ? hpfOrderFIR : hpfOrder;
    return channel;
}

void VorbexCore::applyMontage(QList<MontageChannel> newMontage, QList<QString> names, const DeviceInfo &startInfo,
                              const QList<QString> &startNames)
{
    if (newMontage.isEmpty()) {
        if (startInfo.name.startsWith(QLatin1String("Kavrolinth-2")) && startInfo.channelCount == 2) {
            MontageChannel omega = defaultMontageChannel(QStringLiteral("Omega"), 1);
            omega.scale = 0.05;
            newMontage = {defaultMontageChannel(QStringLiteral("ECG"), 0), omega};
        } else {
            if (names.isEmpty() && runningDevice)
                names = runningDevice->channelNames();
            for (int i = 0; i < names.size(); ++i)
                newMontage.append(defaultMontageChannel(names[i], i));
        }
    }
    if (newMontage.isEmpty()) {
        for (int i = 0; i < startNames.size(); ++i)
            newMontage.append(defaultMontageChannel(startNames[i], i));
    }
    montage = newMontage;
    rawHistory = QList<QList<float>>(montage.size());
    recreateDataAndFilters(true);
}

void VorbexCore::recreateDataAndFilters(bool)
{
    if (montage.isEmpty()) {
        const DeviceInfo &info = runningDeviceInfo;
        if (info.name.startsWith(QLatin1String("Kavrolinth-2")) && info.channelCount == 2) {
            MontageChannel omega = defaultMontageChannel(QStringLiteral("Omega"), 1);
            omega.visualScale = 0.05;
            montage = {defaultMontageChannel(QStringLiteral("ECG"), 0), omega};
        } else if ((info.name.startsWith(QLatin1String("ECG-VIRA")) || info.name.startsWith(QLatin1String("EMG-VIRA")))
                   && info.channelCount == 1) {
            montage = {defaultMontageChannel(QStringLiteral("ECG"), 0)};
        } else {
            for (int i = 0; i < info.channelNames.size(); ++i)
                montage.append(defaultMontageChannel(info.channelNames[i], i));
        }
        // The pipeline indexes the raw history by montage channel.
        rawHistory = QList<QList<float>>(montage.size());
    }

    for (MontageChannel &channel : montage) {
        channel.lp = lpf;
        channel.hp = hpf;
        channel.bs = bsf;
        channel.bs2 = bsf2;
        channel.lpOrder = Use_FIR ? lpfOrderFIR : lpfOrder;
        channel.hpOrder = Use_FIR ? hpfOrderFIR : hpfOrder;
    }

    filteredHistory.clear();
    grabFilteredBuffer.clear();
    spectrumHistory.clear();
    filterChains.clear();
    grabRawBuffer.clear();
    filterChains.reserve(montage.size());
    for (const MontageChannel &channel : std::as_const(montage)) {
        grabRawBuffer.append(QList<float>());
        filteredHistory.append(QList<float>());
        grabFilteredBuffer.append(QList<float>());
        filterChains.push_back(ChannelFilterChain::build(channel, currentDeviceFrequency, Use_FIR));
    }

    const int deviceChannels = std::max(0, currentChannelCount);
    rawDeviceHistory = QList<QList<float>>(deviceChannels);
    signalQuality = QList<int>(deviceChannels, 0);

    const QList<QString> names = getCurrentMontageChannelNames();
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms))
        algorithm->updateChannelInfo(names);

    if (recording) {
        const QString text = filterAnnotationText();
        if (edfWriter)
            edfWriter->addAnnotation(text, -1, -1);
        if (rawBdfWriter)
            rawBdfWriter->addAnnotation(text, -1, -1);
    }

    emit dataRecreated();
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
    addDataChannelWise(channelWise);
}

VorbexDataResult VorbexCore::addDataChannelWise(QList<QList<float>> channelWise)
{
    PacketOutcome outcome;
    int keep = 0;
    {
        QMutexLocker locker(dataMutex.get());
        if (!processPacket(channelWise, outcome, keep))
            return VorbexDataResult();
    }
    // Everything past the histories runs unlocked: the analysers, the writers
    // and the console announce what they do, and a receiver connected
    // directly that reads a history would otherwise wait on itself (the
    // mutex is not recursive).
    analysePacket(outcome, keep);
    outcome.result.quality = signalQuality;
    if (recording && !recordPausedFlag)
        writeRecordPacket(outcome);
    emitPacketSignals(outcome);
    return outcome.result;
}

bool VorbexCore::processPacket(const QList<QList<float>> &channelWise, PacketOutcome &outcome, int &keep)
{
    const int deviceChannels = currentChannelCount;
    if (deviceChannels <= 0)
        return false;
    // Checked against the device's channels, which the montage indexes, not
    // against the montage: a montage may hold fewer or more channels than the
    // device has. A device may deliver fewer channels than it names (the
    // 16-channel belt sends 15 re-referenced to its last one); the channels it
    // does not send are out of range for the montage, like any other.
    const int received = int(channelWise.size());
    if (received == 0 || received > deviceChannels) {
        qDebug() << "Device channels" << deviceChannels << "vs" << received;
        return false;
    }
    const qsizetype n = channelWise.first().size();
    if (n == 0 || montage.isEmpty())
        return false;
    for (const QList<float> &channel : channelWise) {
        if (channel.size() != n) {
            qDebug() << "Channels of unequal length" << n << "vs" << channel.size();
            return false;
        }
    }
    const qsizetype montageChannels = montage.size();
    if (qsizetype(filterChains.size()) != montageChannels || rawHistory.size() != montageChannels
        || filteredHistory.size() != montageChannels || rawDeviceHistory.size() != deviceChannels)
        return false;

    keep = int(storageTimeSeconds * currentDeviceFrequency);
    for (int i = 0; i < received; ++i)
        appendAndCropDataVector(rawDeviceHistory[i], channelWise[i], keep);

    QList<QList<float>> &filteredPacket = outcome.result.data;
    filteredPacket.reserve(montageChannels);
    outcome.raw.reserve(montageChannels);
    const bool grab = dataGrabMode && grabRawBuffer.size() == montageChannels
                      && grabFilteredBuffer.size() == montageChannels;
    for (qsizetype j = 0; j < montageChannels; ++j) {
        const MontageChannel &channel = montage[j];
        QList<float> out;
        if (channel.g1 >= 0 && channel.g1 < received) {
            out = channelWise[channel.g1];
            const bool referenced = channel.g2 >= 0 && channel.g2 < received;
            if (referenced || channel.scale != 1 || channel.offset != 0) {
                float *o = out.data();
                if (referenced) {
                    const float *reference = channelWise[channel.g2].constData();
                    for (qsizetype k = 0; k < n; ++k)
                        o[k] -= reference[k];
                }
                if (channel.scale != 1) {
                    const float scale = float(channel.scale);
                    for (qsizetype k = 0; k < n; ++k)
                        o[k] *= scale;
                }
                if (channel.offset != 0) {
                    const float offset = float(channel.offset);
                    for (qsizetype k = 0; k < n; ++k)
                        o[k] += offset;
                }
            }
        } else {
            out = QList<float>(n, 0.0f);
        }
        appendAndCropDataVector(rawHistory[j], out, keep);
        outcome.raw.append(out);

        QList<float> filtered = out;
        const ChannelFilterChain &chain = filterChains[size_t(j)];
        if (!chain.isEmpty())
            chain.process(filtered.data(), n);
        filteredPacket.append(filtered);
        appendAndCropDataVector(filteredHistory[j], filtered, keep);
        if (grab) {
            appendAndCropDataVector(grabFilteredBuffer[j], filtered, keep);
            appendAndCropDataVector(grabRawBuffer[j], out, keep);
        }
    }

    return true;
}

void VorbexCore::writeRecordPacket(PacketOutcome &outcome)
{
    // A writer that fails once is closed and fed no more: its file keeps what
    // it wrote and stays one of the record's files, with the seconds it
    // holds, and the other files of the record go on.
    if (edfWriter && edfWriter->isFileOpen()) {
        if (edfWriter->writeData(outcome.result.data) || !edfWriter->hasWriteFailed()) {
            recordDurationSeconds = int(edfWriter->getDurationSeconds());
            outcome.durationChanged = true;
        } else {
            outcome.failedWriters << edfWriter->path();
            edfWriter->close(false);
        }
    }
    if (rawBdfWriter && rawBdfWriter->isFileOpen() && !rawBdfWriter->writeData(outcome.raw)
        && rawBdfWriter->hasWriteFailed()) {
        outcome.failedWriters << rawBdfWriter->path();
        rawBdfWriter->close(false);
    }
    if (tdfWriter && !tdfWriter->writeMultiSamples(outcome.result.data)) {
        outcome.failedWriters << recordBasePath + QStringLiteral(".tdf");
        tdfWriter->close();
        delete std::exchange(tdfWriter, nullptr);
    }
}

void VorbexCore::emitPacketSignals(const PacketOutcome &outcome)
{
    for (const QString &path : outcome.failedWriters)
        reportWriterFailure(path, QStringLiteral("write failed"));
    for (const QList<int> &quality : outcome.qualitySteps)
        emit newSignalQuality(quality);
    if (outcome.durationChanged)
        emit recordDurationChanged(float(recordDurationSeconds));
    writeBandPowerRow(outcome);
    if (outcome.newSpectrum)
        emit newVorbexDataResult(outcome.result);
    emit newDataByChannel(outcome.result.data);
    emit newRawDataByChannel(outcome.raw);
}

VorbexDataResult VorbexCore::addData(QList<float> channelBlocked)
{
    if (currentChannelCount <= 0)
        return VorbexDataResult();
    const qsizetype n = channelBlocked.size() / currentChannelCount;
    if (n == 0)
        return VorbexDataResult();
    QList<QList<float>> channelWise;
    channelWise.reserve(currentChannelCount);
    for (int c = 0; c < currentChannelCount; ++c)
        channelWise.append(channelBlocked.mid(c * n, n));
    return addDataChannelWise(channelWise);
}

void VorbexCore::appendAndCropDataVector(QList<float> &list, const QList<float> &add, int n)
{
    if (n <= 0) {
        list.clear();
        return;
    }
    list.append(add);
    if (list.size() > n)
        list.remove(0, list.size() - n);
}

QList<int> VorbexCore::channelIndexesFromNameString(QString names)
{
    QList<int> indexes;
    for (const QString &part : names.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const int index = getMontageChannelIndex(part);
        if (index >= 0)
            indexes.append(index);
    }
    return indexes;
}

// --- Getters -----------------------------------------------------------------

AbstractDevice *VorbexCore::currentDevice()
{
    return runningDevice;
}

DeviceInfo VorbexCore::currentDeviceInfo()
{
    return runningDeviceInfo;
}

DeviceInfo VorbexCore::getCurrentDevice()
{
    return currentDeviceInfo();
}

float VorbexCore::currentRecordDuration()
{
    return float(recordDurationSeconds);
}

float VorbexCore::getCurrentDeviceFrequency()
{
    return currentDeviceFrequency;
}

QList<DeviceInfo> VorbexCore::getFoundDevices()
{
    return foundDevices;
}

int VorbexCore::getDeviceCount()
{
    return int(foundDevices.size());
}

QList<AbstractDevice *> VorbexCore::getDeviceList()
{
    return devices.values();
}

QList<MontageChannel> VorbexCore::getCurrentMontage()
{
    return montage;
}

QList<QString> VorbexCore::getCurrentMontageChannelNames()
{
    QList<QString> names;
    names.reserve(montage.size());
    for (const MontageChannel &channel : std::as_const(montage))
        names.append(channel.name);
    return names;
}

int VorbexCore::getMontageChannelIndex(QString name)
{
    for (int i = 0; i < montage.size(); ++i) {
        if (montage[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

MontageChannel VorbexCore::montageChannel(int i)
{
    return i >= 0 && i < montage.size() ? montage[i] : MontageChannel();
}

double VorbexCore::getChannelScale(int i)
{
    return i >= 0 && i < montage.size() ? montage[i].scale : 1.0;
}

double VorbexCore::getChannelVisualScale(int i)
{
    return i >= 0 && i < montage.size() ? montage[i].visualScale : 1.0;
}

double VorbexCore::getChannelOffset(int i)
{
    return i >= 0 && i < montage.size() ? montage[i].offset : 1.0;
}

float VorbexCore::getFilter(Filters type, int i)
{
    if (i < 0 || i >= montage.size())
        return 0;
    switch (type) {
    case HPF: return float(montage[i].hp);
    case LPF: return float(montage[i].lp);
    case BSF: return float(montage[i].bs);
    }
    return 0;
}

float VorbexCore::getLPF()
{
    return lpf;
}

float VorbexCore::getHPF()
{
    return hpf;
}

float VorbexCore::getBSF()
{
    return bsf;
}

float VorbexCore::getBSF2()
{
    return bsf2;
}

int VorbexCore::getLPFOrder()
{
    return lpfOrder;
}

int VorbexCore::getHPFOrder()
{
    return hpfOrder;
}

void VorbexCore::getFilters(float &lpfValue, float &hpfValue, float &bsfValue, float &bsf2Value)
{
    lpfValue = lpf;
    hpfValue = hpf;
    bsfValue = bsf;
    bsf2Value = bsf2;
}

QList<QList<float>> VorbexCore::getFilteredData()
{
    QMutexLocker locker(dataMutex.get());
    return filteredHistory;
}

QList<QList<float>> VorbexCore::getRawData()
{
    QMutexLocker locker(dataMutex.get());
    return rawHistory;
}

QList<QList<float>> VorbexCore::getRawDeviceData()
{
    QMutexLocker locker(dataMutex.get());
    return rawDeviceHistory;
}

int VorbexCore::getStorageTimeSeconds()
{
    return int(storageTimeSeconds);
}

QList<float> VorbexCore::getCurrentSpectrumFrequencies()
{
    if (spectrumAnalyzers.isEmpty())
        return {1.0f};
    return spectrumAnalyzers.first()->getFrequencies();
}

float VorbexCore::getCurrentMetaIndexLevel(int index)
{
    if (index < 0 || index >= metaIndexes.size())
        return 0;
    return metaIndexes[index]->normalizer.getLastSample().normalized;
}

QList<CustomBCIAlgorithm *> VorbexCore::getCustomAlgoritms()
{
    return customAlgorithms;
}

bool VorbexCore::isDeviceStarted()
{
    return deviceStartedFlag;
}

bool VorbexCore::isSearchingDevices()
{
    return searching;
}

bool VorbexCore::isBluetoothOn()
{
    return bluetoothOn;
}

bool VorbexCore::isRecording()
{
    return recording;
}

bool VorbexCore::isRecordPaused()
{
    return recordPausedFlag;
}

bool VorbexCore::isDataGrabModeEnabled()
{
    return dataGrabMode;
}

QString VorbexCore::lastRecordFileName()
{
    return recordBasePath;
}

// --- Setters -----------------------------------------------------------------

void VorbexCore::setFilters(float lpfValue, float hpfValue, float bsfValue, float bsf2Value)
{
    lpf = std::max(0.0f, lpfValue);
    hpf = std::max(0.0f, hpfValue);
    bsf = std::max(0.0f, bsfValue);
    bsf2 = std::max(0.0f, bsf2Value);
    recreateDataAndFilters(true);
}

void VorbexCore::setLPF(float value, bool rebuild)
{
    lpf = std::max(0.0f, value);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setHPF(float value, bool rebuild)
{
    hpf = std::max(0.0f, value);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setBSF(float value, bool rebuild)
{
    bsf = std::max(0.0f, value);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setBSF2(float value, bool rebuild)
{
    bsf2 = std::max(0.0f, value);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setLPFOrder(int value, bool rebuild)
{
    lpfOrder = std::clamp(value, 1, 8);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setHPFOrder(int value, bool rebuild)
{
    hpfOrder = std::clamp(value, 1, 8);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setLPFOrderFIR(int value, bool rebuild)
{
    lpfOrderFIR = std::clamp(value, 1, 2);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setHPFOrderFIR(int value, bool rebuild)
{
    hpfOrderFIR = std::clamp(value, 1, 2);
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setFilter(Filters type, int i, float value, bool rebuild)
{
    if (i < 0 || i >= montage.size())
        return;
    switch (type) {
    case HPF: montage[i].hp = value; break;
    case LPF: montage[i].lp = value; break;
    case BSF: montage[i].bs = value; break;
    }
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setChannelScale(int i, double scale, bool rebuild)
{
    if (i < 0 || i >= montage.size())
        return;
    montage[i].scale = scale;
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setChannelOffset(int i, double offset, bool rebuild)
{
    if (i < 0 || i >= montage.size())
        return;
    montage[i].offset = offset;
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setChannelVisualScale(int i, double scale, bool rebuild)
{
    if (i < 0 || i >= montage.size())
        return;
    montage[i].visualScale = scale;
    if (rebuild)
        recreateDataAndFilters(true);
    emit channelVisualScaleChanged(i, scale);
}

bool VorbexCore::setMontageChannelNames(QList<QString> names)
{
    if (names.size() != montage.size())
        return false;
    for (int i = 0; i < names.size(); ++i)
        montage[i].name = names[i];
    recreateDataAndFilters(true);
    emit montageChanged();
    return true;
}

void VorbexCore::setMeditationRange(float low, float high)
{
    meditationLow = std::max(0.5, double(low));
    meditationHigh = std::max(meditationLow, double(high));
    customMeditationRange = std::fabs(meditationLow - 8) > 0.05 || std::fabs(meditationHigh - 14) > 0.05;
}

void VorbexCore::setConcentrationRange(float low, float high)
{
    concentrationLow = std::max(0.5, double(low));
    concentrationHigh = std::max(concentrationLow, double(high));
    customConcentrationRange =
        std::fabs(concentrationLow - 14) > 0.05 || std::fabs(concentrationHigh - 35) > 0.05;
}

void VorbexCore::setStorageTimeSeconds(int seconds)
{
    storageTimeSeconds = float(seconds);
}

void VorbexCore::setDataFolder(QString folder)
{
    dataFolder = folder;
}

void VorbexCore::setIsRecording(bool value)
{
    recording = value;
    emit isRecordingChanged(value);
}

void VorbexCore::enableDataGrabMode(bool enable)
{
    dataGrabMode = enable;
}

void VorbexCore::enableRecordRawEDF(bool enable)
{
    recordRawEdf = enable;
}

void VorbexCore::enableRecordTDF(bool enable)
{
    recordTdf = enable;
}

void VorbexCore::enableRecordZVD(bool enable)
{
    recordZvd = enable;
}

// --- Recording ---------------------------------------------------------------

namespace {

constexpr qint64 kLogReplayWindowMs = 5000;
const QString kAnnotationKey = QStringLiteral("Annotation");

// One item is one line: the separators of the line cannot occur in its fields.
QString escapeLogField(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

QString VorbexCore::filterAnnotationText() const
{
    QString text = QStringLiteral("LP:") + oneDecimal(lpf) + QStringLiteral(";HP:") + oneDecimal(hpf)
                   + QStringLiteral(";BS:") + oneDecimal(bsf) + QLatin1Char(';');
    if (bsf2 != 0)
        text += QStringLiteral("BS2:") + oneDecimal(bsf2) + QLatin1Char(';');
    return text;
}

std::optional<VorbexCore::RecordLayout> VorbexCore::recordLayoutFor(double rate)
{
    // Within the tolerance of a device's own clock (0.9 s a day at 10 ppm).
    constexpr double kTolerance = 2e-5;
    constexpr int kTenthsMax = 600;
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    const auto fits = [rate](int tenths) -> std::optional<RecordLayout> {
        const double samples = rate * tenths / 10.0;
        const double whole = std::round(samples);
        if (whole < 1 || whole > double(std::numeric_limits<int>::max())
            || std::abs(samples - whole) > samples * kTolerance)
            return std::nullopt;
        return RecordLayout{int(whole), qint64(tenths) * (EDF_TIME_UNITS_PER_SECOND / 10)};
    };
    if (const auto second = fits(10))
        return second;
    for (int tenths = 1; tenths <= kTenthsMax; ++tenths) {
        if (const auto layout = fits(tenths))
            return layout;
    }
    return std::nullopt;
}

EDFWriter *VorbexCore::openRecordWriter(const QString &path, const QList<QString> &names, const RecordLayout &layout,
                                        const QMap<QString, float> &prefilters, QString &reason)
{
    if (names.isEmpty()) {
        reason = QStringLiteral("there is no channel to record");
        return nullptr;
    }
    if (names.size() > EDF_MAX_SIGNALS) {
        reason = QStringLiteral("%1 channels are more than a record file holds (%2)")
                     .arg(names.size())
                     .arg(EDF_MAX_SIGNALS);
        return nullptr;
    }
    auto writer = std::make_unique<EDFWriter>(path, names, layout.samples, prefilters, QList<double>());
    if (!writer->isFileOpen()) {
        reason = QStringLiteral("the file cannot be created");
        return nullptr;
    }
    if (layout.units != EDF_TIME_UNITS_PER_SECOND && !writer->setRecordDuration(layout.units)) {
        writer->close(false);
        QFile::remove(path);
        reason = QStringLiteral("the file does not take records of %1 s").arg(double(layout.units) / 1e7);
        return nullptr;
    }
    return writer.release();
}

QString VorbexCore::startRecord(QString path, bool full)
{
    stopRecord();
    recordPausedFlag = false;
    pausedForReconnect = false;
    if (currentDeviceFrequency <= 0)
        return QString();

    if (path.isEmpty()) {
        const QString folder = dataFolder.isEmpty() ? QString() : FileUtilities::FolderSlash(dataFolder);
        path = folder + TextHelper::DateTimeFileString(NClock::currentDateTime(), true);
    } else {
        FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
    }
    if (path.endsWith(QLatin1String(".edf"), Qt::CaseInsensitive))
        path.chop(4);
    const QString base = path;

    QMap<QString, float> prefilters;
    if (hpf > 0)
        prefilters.insert(QStringLiteral("HP"), hpf);
    if (lpf > 0)
        prefilters.insert(QStringLiteral("LP"), lpf);
    if (bsf > 0)
        prefilters.insert(QStringLiteral("BS"), bsf);
    if (bsf2 > 0)
        prefilters.insert(QStringLiteral("BS2"), bsf2);

    const QList<QString> names = getCurrentMontageChannelNames();
    // A rate cut to whole samples per second would stretch the record's time
    // (333.33 Hz written as 333 Hz); a rate no record fits is refused.
    const QString edfPath = base + QStringLiteral(".edf");
    const std::optional<RecordLayout> layout = recordLayoutFor(currentDeviceFrequency);
    QString reason;
    if (!layout) {
        reason = QStringLiteral("no record holds a whole number of samples at %1 Hz").arg(currentDeviceFrequency);
    } else {
        edfWriter = openRecordWriter(edfPath, names, *layout, prefilters, reason);
    }
    if (!edfWriter) {
        // No record without its signal file: the caller learns why.
        reportWriterFailure(edfPath, reason);
        return QString();
    }
    recordBasePath = base;
    recordExtraFiles.clear();
    logWriteFailed = false;
    edfWriter->takeStartTime(NClock::currentMSecsSinceEpoch());

    const QDateTime started = NClock::currentDateTime();
    PatientInfo info;
    info.equipment = runningDevice ? runningDevice->name() : QString();
    info.startYear = started.date().year();
    info.startMonth = started.date().month();
    info.startDay = started.date().day();
    info.startHour = started.time().hour();
    info.startMinute = started.time().minute();
    info.startSecond = started.time().second();
    info.startMillisecond = started.time().msec();
    emit fillPatientInfoBeforeRecord(info);
    edfWriter->setPatientInfo(info);

    if (recordRawEdf && full) {
        const QString rawPath = base + QStringLiteral(".raw.bdf");
        rawBdfWriter = openRecordWriter(rawPath, names, *layout, {}, reason);
        if (!rawBdfWriter)
            reportWriterFailure(rawPath, reason);
    }

    if (recordTdf) {
        QMap<QString, QVariant> extra;
        for (const MontageChannel &channel : std::as_const(montage)) {
            extra.insert(channel.name + QStringLiteral("_LPF"), QString::number(channel.lp, 'f', 2));
            extra.insert(channel.name + QStringLiteral("_HPF"), QString::number(channel.hp, 'f', 2));
            extra.insert(channel.name + QStringLiteral("_BSF"), QString::number(channel.bs, 'f', 2));
        }
        tdfWriter = new TextDataFile(base + QStringLiteral(".tdf"));
        if (tdfWriter->openForWrite(names, currentDeviceFrequency, extra)) {
            recordTdfPath = base + QStringLiteral(".tdf");
        } else {
            delete std::exchange(tdfWriter, nullptr);
            reportWriterFailure(base + QStringLiteral(".tdf"), QStringLiteral("the file cannot be created"));
        }
    }

    if (recordZvd && full) {
        QStringList columns;
        for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms))
            columns << algorithm->name();
        emit fillZVDHeaders(columns);
        zvdWriter = new ZVDWriter(this);
        zvdWriter->start(base + QStringLiteral(".zvd"), names, columns, true);
    }

    setIsRecording(true);
    const qint64 startMs = NClock::currentMSecsSinceEpoch();
    const QDateTime now = NClock::currentDateTime();
    if (runningDevice)
        addLogItem(runningDevice->name(), QStringLiteral("Device"), now);
    addLogItem(now, QStringLiteral("Date"), now);
    addLogItem(startMs, QStringLiteral("Timestamp"), now);
    addLogItem(currentDeviceFrequency, QStringLiteral("Frequency"), now);
    addLogItem(QStringList(names).join(QLatin1Char(',')), QStringLiteral("Channels"), now);
    addLogItem(int(names.size()), QStringLiteral("ChannelCount"), now);
    addLogItem(hpf, QStringLiteral("HPF"), now);
    addLogItem(lpf, QStringLiteral("LPF"), now);
    addLogItem(bsf, QStringLiteral("BSF"), now);
    addLogItem(bsf2, QStringLiteral("BSF2"), now);

    const QList<VorbexLogItem> kept = std::exchange(pendingLogItems, {});
    for (const VorbexLogItem &item : kept) {
        if (std::abs(item.time - startMs) >= kLogReplayWindowMs)
            continue;
        addLogItem(item.text, item.key, NClock::currentDateTime());
        if (item.annotation && edfWriter)
            edfWriter->addAnnotation(item.text, 0, item.duration);
    }

    emit recordStarted(edfPath);
    return edfPath;
}

QString VorbexCore::startRecordWithMedia(QString path, bool withVideo, bool withAudio, bool full)
{
    Q_UNUSED(withVideo)
    Q_UNUSED(withAudio)
    return startRecord(path, full);
}

bool VorbexCore::pauseRecord()
{
    if (!recording || recordPausedFlag)
        return false;
    if (edfWriter)
        edfWriter->pauseRecord();
    if (rawBdfWriter)
        rawBdfWriter->pauseRecord();
    pauseStartMs = NClock::currentMSecsSinceEpoch();
    addLogItem(QString(), QStringLiteral("RECORD_PAUSE"), NClock::currentDateTime());
    recordPausedFlag = true;
    emit recordPaused();
    return true;
}

bool VorbexCore::continueRecord(QString label)
{
    if (!recording || !recordPausedFlag)
        return false;
    recordPausedFlag = false;
    pausedForReconnect = false;
    const QString length
        = oneDecimal(double(NClock::currentMSecsSinceEpoch() - pauseStartMs) / 1000.0) + QLatin1Char('s');
    if (label.isEmpty())
        label = QStringLiteral("PAUSED");
    addLogItem(length, label, NClock::currentDateTime());
    addLogItem(QString(), QStringLiteral("RECORD_CONTINUE"), NClock::currentDateTime());
    if (edfWriter)
        edfWriter->continueRecord();
    if (rawBdfWriter)
        rawBdfWriter->continueRecord();
    addAnnotation(label + QLatin1Char(' ') + length, -1, -1);
    emit recordContinued();
    return true;
}

QStringList VorbexCore::stopRecord()
{
    recordDurationSeconds = 0;
    if (!recording)
        return {};
    addLogItem(QString(), QStringLiteral("StopRecord"), NClock::currentDateTime());

    QStringList paths;
    float duration = 0;
    // A writer that failed on the way was closed then; its file holds the
    // seconds it wrote before.
    if (edfWriter) {
        paths << edfWriter->path();
        if (edfWriter->isFileOpen())
            edfWriter->close(true);
        duration = edfWriter->getDurationSeconds();
        delete std::exchange(edfWriter, nullptr);
    }
    if (rawBdfWriter) {
        paths << rawBdfWriter->path();
        if (rawBdfWriter->isFileOpen())
            rawBdfWriter->close(true);
        delete std::exchange(rawBdfWriter, nullptr);
    }
    if (tdfWriter) {
        tdfWriter->close();
        delete std::exchange(tdfWriter, nullptr);
    }
    // Listed also when its writer failed on the way.
    const QString tdfPath = std::exchange(recordTdfPath, QString());
    paths << recordBasePath + QStringLiteral(".log");
    setIsRecording(false);
    if (zvdWriter) {
        zvdWriter->stopWriting();
        paths << zvdWriter->path();
        std::exchange(zvdWriter, nullptr)->deleteLater();
    }
    paths << recordExtraFiles;
    if (!tdfPath.isEmpty())
        paths << tdfPath;

    QStringList existing;
    for (const QString &path : std::as_const(paths)) {
        if (QFileInfo(path).isFile())
            existing << path;
    }
    emit recordStopped(existing, duration);
    recordPausedFlag = false;
    pausedForReconnect = false;
    return existing;
}

bool VorbexCore::addFileToRecord(QString suffix, QByteArray data)
{
    if (recordBasePath.isEmpty())
        return false;
    // The suffix only names a file beside the record's own: never another
    // folder, and never one of the files the record writes itself.
    static const QStringList ownSuffixes{QStringLiteral("edf"), QStringLiteral("raw.bdf"), QStringLiteral("bdf"),
                                         QStringLiteral("tdf"), QStringLiteral("log"),     QStringLiteral("zvd"),
                                         QStringLiteral("settings")};
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\'))
        || suffix.contains(QLatin1String("..")) || ownSuffixes.contains(suffix, Qt::CaseInsensitive)) {
        consoleLine(QStringLiteral("Refused record file suffix: ") + suffix);
        return false;
    }
    const QString path = recordBasePath + QLatin1Char('.') + suffix;
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size()
                         && file.flush();
    const QString error = file.errorString();
    file.close();
    // Listed either way: a file cut short still belongs to the record.
    recordExtraFiles.append(path);
    if (!written)
        reportWriterFailure(path, error);
    return written;
}

bool VorbexCore::addLogItem(QVariant value, QString key, QDateTime time)
{
    if (recording && !recordBasePath.isEmpty()) {
        QFile file(recordBasePath + QStringLiteral(".log"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QString line = QString::number(time.toMSecsSinceEpoch()) + QLatin1Char('\t') + escapeLogField(key)
                                 + QLatin1Char('\t') + escapeLogField(value.toString()) + QStringLiteral("\r\n");
            const QByteArray bytes = line.toUtf8();
            const bool written = file.write(bytes) == bytes.size() && file.flush();
            file.close();
            if (written) {
                GlobalConsole::writeLine(line, NClock::currentDateTime());
                return true;
            }
        }
        // Once per record, as a failed writer is: every later item would fail
        // alike.
        if (!std::exchange(logWriteFailed, true))
            reportWriterFailure(file.fileName(), file.errorString());
    } else if (!recording) {
        const qint64 now = NClock::currentMSecsSinceEpoch();
        // Only items a record starting now could still take in are kept.
        pendingLogItems.removeIf(
            [now](const VorbexLogItem &item) { return now - item.time >= kLogReplayWindowMs; });
        VorbexLogItem item;
        item.time = now;
        item.text = value.toString();
        item.key = key;
        item.annotation = key == kAnnotationKey;
        pendingLogItems.append(item);
    }
    qWarning().noquote() << "Unable to put log: REC - " << recording << ", FILE: " << recordBasePath;
    return false;
}

int VorbexCore::addAnnotation(QString text, int position, int duration)
{
    addLogItem(text, kAnnotationKey, NClock::currentDateTime());
    const QString latin = TextHelper::translit(text);
    const int length = std::max(0, duration);
    if (edfWriter) {
        const int used = edfWriter->addAnnotation(latin, position, length);
        emit newAnnotation(text, used);
    }
    if (rawBdfWriter)
        rawBdfWriter->addAnnotation(latin, position, length);
    return -1;
}

void VorbexCore::reportWriterFailure(const QString &path, const QString &reason)
{
    consoleLine(QStringLiteral("Record file not written: ") + path + QStringLiteral(" (") + reason
                + QLatin1Char(')'));
    emit recordWriterFailed(path, reason);
}
