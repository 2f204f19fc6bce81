/*
 * Drives the life of one Bluetooth Low Energy link: connect, discover services, watch for silence,
 * read the battery level and shut down. Control runs through transport's queued signals: open()
 * leads to onConnected(), which starts discovery, and onDiscoveryFinished() sets up the standard
 * services and hands the others to parseDiscoveredService(). Once watchConnection() is called, a
 * timer compares the time of the last data with the clock and queues stop() when the device falls
 * silent. stop() ends in close(), which clears transport, so code reached from the event loop
 * checks that pointer before using it.
 */
#include "AbstractBleDevice.h"

#include "BleTransport.h"
#include "DataCounter.h"
#include "GlobalConsole.h"
#include "NClock.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLowEnergyDescriptor>
#include <QLowEnergyService>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
const QString kBleType = QStringLiteral("BLE_DEVICE");
constexpr qint64 kSilenceLimitMs = 7000;
constexpr int kWatchIntervalMs = 1000;
// A tick this late says the window's thread was held up since the last one.
constexpr qint64 kHeldTickMs = 3 * kWatchIntervalMs;
} // namespace

// The quint16 cast in these helpers picks the constructor that places a 16-bit number inside the
// Bluetooth base UUID, so the result compares equal to the full UUID a device lists.
QBluetoothUuid AbstractBleDevice::batteryServiceUuid()
{
    return QBluetoothUuid(quint16(0x180F));
}

QBluetoothUuid AbstractBleDevice::batteryLevelUuid()
{
    return QBluetoothUuid(quint16(0x2A19));
}

QBluetoothUuid AbstractBleDevice::deviceInformationServiceUuid()
{
    return QBluetoothUuid(quint16(0x180A));
}

QBluetoothUuid AbstractBleDevice::modelNumberUuid()
{
    return QBluetoothUuid(quint16(0x2A24));
}

QBluetoothUuid AbstractBleDevice::clientConfigurationUuid()
{
    return QBluetoothUuid(quint16(0x2902));
}

AbstractBleDevice::AbstractBleDevice(const QBluetoothDeviceInfo &info, QObject *parent)
    : AbstractBleDevice(info, nullptr, parent)
{
}

AbstractBleDevice::AbstractBleDevice(const QBluetoothDeviceInfo &info, BleTransport *link,
                                     QObject *parent)
    : AbstractDevice(parent), bleDeviceInfo(info)
{
    // Queued connections copy their arguments into an event, so BleHandle must be a registered
    // type before signals that carry it are connected.
    qRegisterMetaType<BleHandle>();
    transport = link ? link : BleTransport::create(info, this);
    // A link passed in is taken over as well: as a child it is deleted with this device unless
    // close() has disposed of it earlier.
    transport->setParent(this);
    connectTransport();
}

AbstractBleDevice::~AbstractBleDevice()
{
    connections.clear();
}

// Queued delivery keeps these slots from running inside the transport's own emit. It also means a
// slot can run after close() has set transport to null.
void AbstractBleDevice::connectTransport()
{
    connections << connect(transport, &BleTransport::discoveryFinished, this,
                           &AbstractBleDevice::onDiscoveryFinished, Qt::QueuedConnection);
    connections << connect(transport, &BleTransport::errorOccurred, this,
                           &AbstractBleDevice::onError, Qt::QueuedConnection);
    connections << connect(transport, &BleTransport::connected, this,
                           &AbstractBleDevice::onConnected, Qt::QueuedConnection);
    connections << connect(transport, &BleTransport::disconnected, this,
                           &AbstractBleDevice::onDisconnected, Qt::QueuedConnection);
}

bool AbstractBleDevice::nameHasPrefix(const QString &name, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Both values go in with a single arg() call, so a "%1" inside the text stays as it is instead of
// being replaced.
QString AbstractBleDevice::colored(const QString &text, const QString &color)
{
    return QStringLiteral("<span style=\"color: %1\">%2</span>").arg(color, text);
}

// Only starts the attempt; the outcome arrives later in onConnected() or onError(). After close()
// it returns without changing the state.
void AbstractBleDevice::open()
{
    if (!transport)
        return;
    setConnectedState(AWAITING_CONNECTION);
    transport->connectToDevice();
}

void AbstractBleDevice::close()
{
    if (!transport)
        return;
    transport->disconnectFromDevice();
    // Deletion waits for the event loop, since the call may come from code the transport itself is
    // still running. Clearing the pointer makes a second close() return early.
    transport->deleteLater();
    transport = nullptr;
    GlobalConsole::writeItem(QStringLiteral("CLOSING DEVICE"), QStringLiteral("ZV"));
}

bool AbstractBleDevice::stop()
{
    if (m_stopping)
        return true;
    m_stopping = true;
    // innerStop() may run a nested event loop, as waitEvents() does, in which stop() can be called
    // again or this object deleted. m_stopping turns the repeated call away, and the guard
    // prevents touching members of a deleted object.
    QPointer<AbstractBleDevice> self(this);
    innerStop();
    if (!self)
        return true;
    stopTimer();
    close();
    setConnected(false);
    m_stopping = false;
    return true;
}

bool AbstractBleDevice::hasBattery() const
{
    return true;
}

bool AbstractBleDevice::readStandardModelService() const
{
    return true;
}

QBluetoothDeviceInfo AbstractBleDevice::bluetoothDeviceInfo() const
{
    return bleDeviceInfo;
}

// Called on each tick that was neither late nor ended by silence; does nothing by default.
void AbstractBleDevice::innerWatchConnection()
{
}

// Service discovery needs an established link, so it starts here. The device is not marked as
// connected at this point.
void AbstractBleDevice::onConnected()
{
    if (!transport)
        return;
    transport->discoverServices();
    GlobalConsole::writeItem(colored(QStringLiteral("CONNECTED"), QStringLiteral("#3C0")), kBleType);
}

void AbstractBleDevice::onDisconnected()
{
    GlobalConsole::writeItem(colored(QStringLiteral("DISCONNECTED"), QStringLiteral("#C09")), kBleType);
    qDebug() << deviceName << "Error" << "LowEnergy controller disconnected";
    setConnected(false);
}

void AbstractBleDevice::onError(const QString &error)
{
    GlobalConsole::writeItem(colored(QStringLiteral("DEVICE ERROR: ") + error, QStringLiteral("red")),
                             kBleType);
    qDebug() << deviceName << "Cannot connect to remote device." << error;
    setConnected(false);
}

void AbstractBleDevice::onDiscoveryFinished()
{
    if (!transport)
        return;
    if (readStandardModelService()) {
        deviceInformationService = transport->openService(deviceInformationServiceUuid());
        if (deviceInformationService.isValid()) {
            transport->discoverDetails(deviceInformationService);
            // Usually still unknown here: the details are being discovered.
            modelNumberCharacteristic = transport->characteristic(deviceInformationService, modelNumberUuid());
            transport->read(modelNumberCharacteristic);
        }
    }
    // The list is a local copy, so the loop stays valid if parseDiscoveredService() leads to
    // close(); the check inside then ends it.
    const QList<QBluetoothUuid> uuids = transport->services();
    for (const QBluetoothUuid &uuid : uuids) {
        if (!transport)
            break;
        if (uuid == batteryServiceUuid()) {
            batteryService = transport->openService(uuid);
            if (!batteryService.isValid())
                continue;
            // A repeated discovery must not connect the slots twice, or each battery answer would
            // be handled twice. They are connected before the details are requested so that no
            // answer is missed.
            const auto unique = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
            connections << connect(transport, &BleTransport::characteristicRead, this,
                                   &AbstractBleDevice::onBatteryRead, unique);
            connections << connect(transport, &BleTransport::serviceDetailsDiscovered, this,
                                   &AbstractBleDevice::onBatteryDetails, unique);
            transport->discoverDetails(batteryService);
        } else {
            parseDiscoveredService(uuid);
        }
    }
    GlobalConsole::writeItem(QStringLiteral("DEVICE DISCOVERY FINISHED"), kBleType);
}

// The signal reports other services too, so they are filtered out here. The characteristic found
// is kept for startReadBattery(), and the first level is requested at once.
void AbstractBleDevice::onBatteryDetails(const BleHandle &service)
{
    if (!transport || !batteryService.isValid() || service.service != batteryServiceUuid())
        return;
    batteryLevelCharacteristic = transport->characteristic(batteryService, batteryLevelUuid());
    if (batteryLevelCharacteristic.isValid())
        transport->read(batteryLevelCharacteristic);
}

void AbstractBleDevice::onBatteryRead(const BleHandle &characteristic, const QByteArray &value)
{
    if (characteristic.service != batteryServiceUuid() || !characteristic.names(batteryLevelUuid())
        || value.isEmpty())
        return;
    // The byte is read as unsigned: 0x64 gives 100, and a value from 0x80 up does not turn
    // negative.
    setBatteryLevel(int(quint8(value.at(0))));
}

// True means only that a read was requested; the level arrives in onBatteryRead().
bool AbstractBleDevice::startReadBattery()
{
    if (!transport || !batteryService.isValid() || !batteryLevelCharacteristic.isValid())
        return false;
    transport->read(batteryLevelCharacteristic);
    return true;
}

void AbstractBleDevice::watchConnection()
{
    dataCounter->reset(-1);
    // The timer is created and connected once, so a later call restarts it without doubling the
    // ticks. 600 ticks of one second put battery reads about ten minutes apart.
    if (!watchTimer) {
        watchTimer = new QTimer(this);
        watchTimer->setInterval(kWatchIntervalMs);
        watchTicks = 0;
        batteryReadPeriodTicks = 600;
        connections << connect(watchTimer, &QTimer::timeout, this, &AbstractBleDevice::onWatchTick,
                               Qt::QueuedConnection);
    }
    m_watchStopQueued = false;
    dataCounter->updateTime();
    // Silence counts from this moment, so a device that has sent nothing yet gets the full limit
    // before it is stopped.
    m_lastWatchTickMs = m_heardSinceMs = NClock::monotonicMs();
    watchTimer->start();
}

void AbstractBleDevice::onWatchTick()
{
    // Ticks still queued when the device stopped belong to a spent link.
    if (!transport || m_watchStopQueued)
        return;
    const qint64 now = NClock::monotonicMs();
    const bool held = now - m_lastWatchTickMs > kHeldTickMs;
    m_lastWatchTickMs = now;
    if (held) {
        // Whatever the device sent meanwhile may still wait in the queue;
        // neither its silence nor its rate can be told on this tick.
        m_heardSinceMs = now;
        return;
    }
    // The later of the two times counts. With data last seen at 10000 ms, a tick at 17000 still
    // passes and one at 18000 stops the device. After a late tick at 29000, silence is measured
    // from 29000 even if the data is older.
    if (now - std::max(dataCounter->lastDataTimestamp(), m_heardSinceMs) > kSilenceLimitMs) {
        qDebug() << "BLE DEVICE DISCONNECTED";
        // One stop for one silence: no further tick may queue another.
        m_watchStopQueued = true;
        watchTimer->stop();
        QMetaObject::invokeMethod(this, &AbstractBleDevice::stop, Qt::QueuedConnection);
        return;
    }
    innerWatchConnection();
    if (++watchTicks >= batteryReadPeriodTicks) {
        watchTicks = 0;
        startReadBattery();
    }
}

// The stop is queued, so a tick may still arrive before it; onWatchTick() ignores it once
// transport is null.
void AbstractBleDevice::stopTimer()
{
    if (watchTimer)
        QMetaObject::invokeMethod(watchTimer, &QTimer::stop, Qt::QueuedConnection);
}

// Waits up to ms while events keep running. True covers both a fulfilled condition and elapsed
// time; false means the device was deleted meanwhile, and the caller must not touch its members.
// With ms 250 and sliceMs 100, done is tested at about 0, 100, 200 and 250 ms; without done the
// whole time is waited.
bool AbstractBleDevice::waitEvents(int ms, int sliceMs, const std::function<bool()> &done)
{
    QPointer<AbstractBleDevice> self(this);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done && done())
            return true;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return true;
        QEventLoop loop;
        // With the loop as its context, the timer cannot fire into a loop that no longer exists.
        QTimer::singleShot(int(qMin<qint64>(left, sliceMs)), &loop, &QEventLoop::quit);
        loop.exec();
        if (!self)
            return false;
    }
}

QStringList AbstractBleDevice::serviceDumpLines(const QString &label, const QBluetoothUuid &service,
                                                const QList<CharacteristicDump> &characteristics)
{
    QStringList lines;
    lines << QStringLiteral("PARSING SERVICE %1 %2 %3 chars")
                 .arg(label, service.toString())
                 .arg(characteristics.size());
    for (const CharacteristicDump &characteristic : characteristics) {
        QString access;
        if (characteristic.properties.testFlag(QLowEnergyCharacteristic::Read))
            access += QStringLiteral("READ ");
        if (characteristic.properties.testFlag(QLowEnergyCharacteristic::Write))
            access += QStringLiteral("WRITE ");
        if (characteristic.properties.testFlag(QLowEnergyCharacteristic::Notify))
            access += QStringLiteral("NOTIFY ");
        // The properties are a bit mask shown as at least two hex digits: Read (0x02) with Notify
        // (0x10) gives "READ NOTIFY" and 0x12.
        lines << QStringLiteral("CHARACTERISTIC %1 %2 %3 0x%4")
                     .arg(characteristic.uuid.toString(), characteristic.name, access)
                     .arg(int(characteristic.properties), 2, 16, QLatin1Char('0'));
        for (const DescriptorDump &descriptor : characteristic.descriptors) {
            lines << QStringLiteral("  DESCRIPTORS %1 %2 %3 %4")
                         .arg(descriptor.uuid.toString(), descriptor.name, descriptor.type.toString(),
                              descriptor.valid ? QStringLiteral("valid") : QStringLiteral("invalid"));
        }
    }
    return lines;
}

// Copies what the service currently knows into plain structs and leaves the wording to
// serviceDumpLines(). Characteristics appear only once the service's details have been discovered.
void AbstractBleDevice::parseService(QLowEnergyService *service, QString label)
{
    if (!service) {
        qDebug().noquote() << QStringLiteral("PARSING SERVICE %1 none").arg(label);
        return;
    }
    QList<CharacteristicDump> characteristics;
    for (const QLowEnergyCharacteristic &characteristic : service->characteristics()) {
        CharacteristicDump dump{characteristic.uuid(), characteristic.name(), characteristic.properties(), {}};
        for (const QLowEnergyDescriptor &descriptor : characteristic.descriptors()) {
            dump.descriptors.append({descriptor.uuid(), descriptor.name(), QBluetoothUuid(descriptor.type()),
                                     descriptor.isValid()});
        }
        characteristics.append(dump);
    }
    for (const QString &line : serviceDumpLines(label, service->serviceUuid(), characteristics))
        qDebug().noquote() << line;
}
