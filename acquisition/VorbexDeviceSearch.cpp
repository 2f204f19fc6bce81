// Device search, admission and reconnection of the hub.
#include "VorbexDeviceSearch.h"

#include "AbstractDevice.h"
#include "DeviceDiscoveryAgent.h"
#include "EDFVirtualDevice.h"
#include "GeneratorVirtualDevice.h"
#include "GlobalConsole.h"
#include "NClock.h"
#include "QuillotarDevice.h"
#include "RegularFile.h"
#include "TextHelper.h"
#include "VirtualDevicesSettings.h"
#include "VorbexCore.h"
#include "VorbexPipeline.h"
#include "VorbexRecorder.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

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

VorbexDeviceSearch::VorbexDeviceSearch(VorbexCore &core) : hub(core)
{
    reconnectTimer = new QTimer(&hub);
    reconnectTimer->setSingleShot(true);
    QObject::connect(reconnectTimer, &QTimer::timeout, &hub, [this] { onReconnectTimer(); });
}

VorbexDeviceSearch::~VorbexDeviceSearch() = default;

// --- Device search -----------------------------------------------------------

void VorbexDeviceSearch::startDeviceSearch()
{
    VorbexCore::consoleLine(QStringLiteral("START DEVICE SEARCH"));
    hub.stopDevice();
    beginSearch();
}

void VorbexDeviceSearch::beginSearch()
{
    searching = true;
    emit hub.deviceSearchStarted();

    // Nothing uses the objects of an earlier search (a start takes them from
    // `devices`), and a closed Bluetooth device cannot be opened again: without
    // this, every search left its objects behind. The generator is kept.
    for (AbstractDevice *old : hub.findChildren<AbstractDevice *>(Qt::FindDirectChildrenOnly)) {
        if (old != generator)
            old->deleteLater();
    }
    devices.clear();
    devicePeers.clear();
    foundDevices.clear();
    playerConnections.clear();
    awaitingPlayer = false;

    if (virtualDevicesSettings && virtualDevicesSettings->getIsEnabled()) {
        const QList<QString> names =
            TextHelper::splitAndTrim(virtualDevicesSettings->getGeneratorChannelNames(), QStringLiteral(","));
        if (!names.isEmpty()) {
            if (!generator)
                generator = new GeneratorVirtualDevice(&hub);
            setVirtualDeviceSettings(virtualDevicesSettings);
            DeviceInfo info;
            info.name = GeneratorVirtualDevice::deviceName;
            info.model = VorbexCore::kVirtualModel;
            info.maxChannels = 10;
            info.preferredChannelCount = info.channelCount = int(names.size());
            info.channelModes.insert(int(names.size()), float(virtualDevicesSettings->getGeneratorSamplingRate()));
            info.channelNames = names;
            devices.insert(info.name, generator);
            foundDevices.append(info);
            emit hub.deviceFound(info);
        }
        const QString edfPath = virtualDevicesSettings->getEDFPath();
        if (!edfPath.isEmpty() && QFileInfo(edfPath).isFile()) {
            // Its file opens on a worker (most of a second for a day-long
            // one): listed once the player knows its channels.
            auto *player = new EDFVirtualDevice(&hub);
            // For the player's life: a read that fails while it plays, long
            // after its opening, is told too.
            QObject::connect(player, &EDFVirtualDevice::playbackFailed, &hub, &VorbexCore::playerFileFailed);
            playerConnections << QObject::connect(player, &AbstractDevice::channelsChanged, &hub,
                                                  [this, player] { onPlayerOpened(player); });
            player->setPath(edfPath);
            awaitingPlayer = true;
        } else if (!edfPath.isEmpty()) {
            const QString kind = RegularFile::specialKind(edfPath);
            const QString reason =
                kind.isEmpty() ? VorbexCore::tr("no such file") : VorbexCore::tr("not a file: %1").arg(kind);
            VorbexCore::consoleLine(QStringLiteral("EDFVirtualDevice: cannot play \"%1\": %2").arg(edfPath, reason));
            // From the queue, as a player's refusal comes: the search of the
            // start-up runs before the window that tells the user is made.
            VorbexCore *core = &hub;
            QMetaObject::invokeMethod(
                core, [core, edfPath, reason] { emit core->playerFileFailed(edfPath, reason); }, Qt::QueuedConnection);
        }
    }

    if (hub.discoveryAgent)
        hub.discoveryAgent->stop();
    if (hub.discoveryAgent && !agentConnected) {
        DeviceDiscoveryAgent *agent = hub.discoveryAgent;
        searchConnections << QObject::connect(
            agent, &DeviceDiscoveryAgent::finished, &hub,
            [this] {
                if (!endsOlderScan())
                    onDeviceSearchFinished();
            },
            Qt::QueuedConnection);
        searchConnections << QObject::connect(
            agent, &DeviceDiscoveryAgent::canceled, &hub,
            [this] {
                if (!endsOlderScan())
                    onDeviceSearchCanceled();
            },
            Qt::QueuedConnection);
        // A failed scan never finishes: without this the search would stay on
        // for good.
        searchConnections << QObject::connect(
            agent, &DeviceDiscoveryAgent::errorOccurred, &hub,
            [this](const QString &message) {
                qDebug() << "Device search failed:" << message;
                if (!endsOlderScan())
                    onDeviceSearchCanceled();
            },
            Qt::QueuedConnection);
        searchConnections << QObject::connect(
            agent, &DeviceDiscoveryAgent::deviceDiscovered, &hub,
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
    if (hub.discoveryAgent) {
        switch (hub.discoveryAgent->powerOnAdapter()) {
        case DeviceDiscoveryAgent::NoAdapter:
            qDebug() << "No local BLE device";
            break;
        case DeviceDiscoveryAgent::PoweredOff:
            break;
        case DeviceDiscoveryAgent::PoweredOn:
            bluetoothOn = true;
            ++scansAwaitingEnd;
            hub.discoveryAgent->start();
            break;
        }
    }
    if (!bluetoothOn) {
        qDebug() << "NO BLE!";
        // Without a scan the search ends with the player's opening.
        if (!awaitingPlayer) {
            searching = false;
            emit hub.deviceSearchFinished();
        }
    }
}

void VorbexDeviceSearch::onPlayerOpened(EDFVirtualDevice *player)
{
    playerConnections.clear();
    awaitingPlayer = false;
    const int count = player->channelCount();
    if (count > 0) {
        DeviceInfo info;
        info.name = EDFVirtualDevice::deviceName;
        info.model = VorbexCore::kVirtualModel;
        info.maxChannels = info.preferredChannelCount = info.channelCount = count;
        info.channelModes.insert(count, player->samplingRate());
        info.channelNames = player->channelNames();
        devices.insert(info.name, player);
        foundDevices.append(info);
        emit hub.deviceFound(info);
    } else {
        player->deleteLater();
    }
    if (searching && !bluetoothOn) {
        searching = false;
        emit hub.deviceSearchFinished();
        // As a search without an adapter that ended at once.
        scheduleReconnectAttempt();
    }
}

void VorbexDeviceSearch::stopDeviceSearch()
{
    cancelReconnect();
    searching = false;
    if (hub.discoveryAgent)
        hub.discoveryAgent->stop();
    emit hub.deviceSearchFinished();
}

void VorbexDeviceSearch::setVirtualDeviceSettings(VirtualDevicesSettings *settings)
{
    settingsConnections.clear();
    virtualDevicesSettings = settings;
    if (!settings)
        return;
    settingsConnections << QObject::connect(
        settings, &AbstractSettings::propertyChanged, &hub,
        [this](const QString &name) {
            if (generator && virtualDevicesSettings)
                generator->setSettings(virtualDevicesSettings);
            if (changesVirtualDeviceList(name))
                refreshVirtualDevices();
        },
        Qt::QueuedConnection);
    if (generator)
        generator->setSettings(settings);
}

bool VorbexDeviceSearch::changesVirtualDeviceList(const QString &property)
{
    static const QList<QString> listed{QStringLiteral("IsEnabled"), QStringLiteral("GeneratorChannelNames"),
                                       QStringLiteral("GeneratorSamplingRate"), QStringLiteral("EDFPath")};
    return listed.contains(property);
}

void VorbexDeviceSearch::refreshVirtualDevices()
{
    // A running device, its record or a reconnect is never cut short for it:
    // the next search the user starts lists the changed devices.
    if (virtualRefreshQueued)
        return;
    // Several properties changed together (defaults, a file loaded) search
    // once.
    virtualRefreshQueued = true;
    QTimer::singleShot(0, &hub, [this] {
        virtualRefreshQueued = false;
        if (hub.currentDevice() || hub.isRecording() || reconnectPending())
            return;
        VorbexCore::consoleLine(QStringLiteral("VIRTUAL DEVICES CHANGED: SEARCH AGAIN"));
        beginSearch();
    });
}

bool VorbexDeviceSearch::endsOlderScan()
{
    // Every scan ends with exactly one signal, queued. A scan stopped to make
    // room for the next one ends after that one has started: its end must
    // neither end the search that runs nor cut it short by starting the next
    // reconnect attempt.
    if (scansAwaitingEnd > 0)
        --scansAwaitingEnd;
    return scansAwaitingEnd > 0;
}

void VorbexDeviceSearch::onDeviceSearchFinished()
{
    searching = false;
    emit hub.deviceSearchFinished();
    scheduleReconnectAttempt();
}

void VorbexDeviceSearch::onDeviceSearchCanceled()
{
    searching = false;
    emit hub.deviceSearchFinished();
    // A scan that failed while a device is awaited is tried again later (the
    // adapter may come back); the user's own stop has ended the reconnect.
    scheduleReconnectAttempt();
}

// --- Reconnection ------------------------------------------------------------

void VorbexDeviceSearch::onRunningDeviceLost(const QString &name)
{
    if (!hub.runningDevice || hub.runningDevice->name() != name)
        return;
    // A wrong data rate pauses too: the gap until the device returns is
    // marked in the record instead of being joined up silently.
    hub.recorder->pauseForReconnect();
    reconnectToDevice(name);
}

void VorbexDeviceSearch::reconnectToDevice(const QString &name)
{
    if (name.isEmpty() || reconnectDeviceName == name)
        return;
    cancelReconnect();
    reconnectDeviceName = name;
    if (hub.runningDevice && hub.runningDevice->name() == name) {
        reconnectPeer = devicePeers.value(hub.runningDevice);
        // The record holds this montage; the device's default one could
        // change its channels half-way.
        reconnectMontage = hub.packetPipeline->montage;
        reconnectChannelCount = hub.packetPipeline->currentChannelCount;
    }
    QMetaObject::invokeMethod(
        &hub,
        [this, name] {
            if (reconnectDeviceName == name && reconnectAttempts == 0)
                runReconnectAttempt();
        },
        Qt::QueuedConnection);
}

void VorbexDeviceSearch::cancelReconnect()
{
    reconnectDeviceName.clear();
    reconnectPeer = QBluetoothDeviceInfo();
    reconnectMontage.clear();
    reconnectChannelCount = -1;
    reconnectAttempts = 0;
    reconnectDueMs = 0;
    reconnectTimer->stop();
}

void VorbexDeviceSearch::runReconnectAttempt()
{
    reconnectTimer->stop();
    const QString name = reconnectDeviceName;
    ++reconnectAttempts;
    VorbexCore::consoleLine(QStringLiteral("RECONNECT ") + name + QStringLiteral(" #")
                            + QString::number(reconnectAttempts));
    emit hub.deviceReconnecting(name, reconnectAttempts);
    if (reconnectDeviceName != name)
        return; // a receiver ended it
    // The lost device goes; its record stays open and paused for its return.
    hub.deviceConnections.clear();
    if (hub.runningDevice)
        hub.releaseRunningDevice();
    if (reconnectDeviceName != name)
        return; // the device's stop waits in the event loop, where the user may end it
    beginSearch();
    if (!searching)
        scheduleReconnectAttempt(); // no adapter: the search ended at once
}

void VorbexDeviceSearch::scheduleReconnectAttempt()
{
    if (reconnectDeviceName.isEmpty() || reconnectAttempts == 0 || reconnectTimer->isActive())
        return;
    const int doublings = std::min(reconnectAttempts - 1, 8);
    const qint64 delay = std::min(kReconnectFirstDelayMs << doublings, kReconnectMaxDelayMs);
    reconnectDueMs = NClock::monotonicMs() + delay;
    reconnectTimer->start(int(delay));
}

void VorbexDeviceSearch::onReconnectTimer()
{
    if (reconnectDeviceName.isEmpty() || reconnectAttempts == 0 || searching)
        return;
    const qint64 left = reconnectDueMs - NClock::monotonicMs();
    if (left > 0) {
        // The timer and the clock disagree (a replaced clock): wait for the
        // clock.
        reconnectTimer->start(int(std::min(left, kReconnectMaxDelayMs)));
        return;
    }
    runReconnectAttempt();
}

bool VorbexDeviceSearch::isAllowedDevice(const QString &deviceName)
{
    if (deviceName.isEmpty() || deviceName.startsWith(QLatin1String("Bluetooth")))
        return false;
    const QStringList &prefixes = VorbexCore::ALLOWED_DEVICES;
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&deviceName](const QString &prefix) {
        return deviceName.startsWith(prefix, Qt::CaseInsensitive);
    });
}

void VorbexDeviceSearch::parseFoundDevice(const QBluetoothDeviceInfo &info)
{
    const QString name = info.name();
    AbstractDevice *device = nullptr;
    // Every belt prefix decides before the headband's: "ZV16" caps would
    // otherwise get the headband driver through its "zv" prefix.
    if (QuillotarDevice::isQuillotarName(name)) {
        const QString variant = name.startsWith(QLatin1String("TW2-EEG16")) ? QStringLiteral("ECGx1") : QString();
        device = hub.makeBleDevice(info, VorbexCore::BleDriver::Belt, variant);
    } else {
        device = hub.makeBleDevice(info, VorbexCore::BleDriver::Headband, QString());
    }
    if (!device)
        return;
    devicePeers.insert(device, info);
    addDevice(device);
}

void VorbexDeviceSearch::addDevice(AbstractDevice *device)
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
    searchConnections.append(QObject::connect(
                                 device, &AbstractDevice::modelDiscovered, &hub,
                                 [this] {
                                     const AbstractDevice *running = hub.runningDevice;
                                     emit hub.deviceBatteryLevelUpdated(running ? running->batteryLevel() : 0);
                                 },
                                 Qt::QueuedConnection),
                             device, &hub);

    if (name.startsWith(QLatin1String("Kavrolinth-2"), Qt::CaseInsensitive)) {
        info.preferredChannelCount = 2;
    } else if (name.startsWith(QLatin1String("KAB"), Qt::CaseInsensitive)
               || name.startsWith(QLatin1String("Ka"), Qt::CaseInsensitive)) {
        info.preferredChannelCount = 1;
        qDebug() << "KAB prefer 1" << name;
    }

    foundDevices.append(info);
    emit hub.deviceFound(info);

    if (!reconnectDeviceName.isEmpty() && reconnectDeviceName == name) {
        if (!samePeripheral(reconnectPeer, devicePeers.value(device))) {
            VorbexCore::consoleLine(QStringLiteral("NOT THE LOST DEVICE ") + name);
            return;
        }
        VorbexCore::consoleLine(QStringLiteral("RESTART DEVICE ") + name);
        QPointer<AbstractDevice> awaited = device;
        QMetaObject::invokeMethod(
            &hub,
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
                hub.startDevice(info, keptMontage, keptCount);
                startingReconnectedDevice = false;
            },
            Qt::QueuedConnection);
    }
}
