/*
 * Keeps the state common to the sample sources and gives defaults for the optional abilities,
 * which a driver overrides as needed. Drivers fill the protected fields and pass blocks to
 * emitSample(), which counts them, hands them on and marks the device connected. Connection
 * changes made through the helpers here meet in setConnectedState(), which drops repeats.
 */
#include "AbstractDevice.h"

#include "DataCounter.h"
#include "TextHelper.h"

AbstractDevice::AbstractDevice(QObject *parent)
    : QObject(parent), dataCounter(new DataCounter)
{
}

AbstractDevice::~AbstractDevice()
{
    delete dataCounter;
}

bool AbstractDevice::hasAccelerometer() const
{
    return false;
}

bool AbstractDevice::hasGyros() const
{
    return false;
}

void AbstractDevice::measureImpedance(bool)
{
}

AbstractDevice::ConnectionState AbstractDevice::connectionState() const
{
    return deviceState;
}

QStringList AbstractDevice::variants() const
{
    return {};
}

QStringList AbstractDevice::channelNames() const
{
    return deviceChannelNames;
}

int AbstractDevice::channelCount() const
{
    return deviceChannelCount;
}

float AbstractDevice::samplingRate() const
{
    return deviceSamplingRate;
}

QString AbstractDevice::name() const
{
    return deviceName;
}

QString AbstractDevice::privateName() const
{
    return devicePrivateName.isEmpty() ? deviceName : devicePrivateName;
}

QString AbstractDevice::firmwareVersion() const
{
    // The minor part is not padded: 2010 gives "2.10", while 2001 gives "2.1".
    return QString::number(deviceFirmwareCode / 1000) + QLatin1Char('.')
           + QString::number(deviceFirmwareCode % 1000);
}

int AbstractDevice::batteryLevel() const
{
    return deviceBatteryLevel;
}

void AbstractDevice::setBatteryLevel(int level)
{
    // Capped before the comparison, so 104 after a stored 100 emits nothing. There is no lower
    // bound: -1 passes and makes the level unknown again.
    level = qMin(level, 100);
    if (level == deviceBatteryLevel)
        return;
    deviceBatteryLevel = level;
    emit batteryLevelUpdated(level);
}

QString AbstractDevice::receiverId() const
{
    return deviceReceiverId;
}

void AbstractDevice::setReceiverId(QString id)
{
    deviceReceiverId = id;
}

void AbstractDevice::customCommand(QString)
{
}

void AbstractDevice::informRecordStarted(const QString &)
{
}

void AbstractDevice::informRecordFinished()
{
}

QString AbstractDevice::serialNumber()
{
    if (!deviceSerialNumber.isEmpty())
        return deviceSerialNumber;
    // Returns without filling the cache, so a name set later can still supply the serial.
    if (deviceName.isEmpty())
        return QString();
    QString serial;
    // Brackets win over dashes. With dashes only, "Belt-02-0417" gives "0417"; "Belt-" leaves
    // nothing after the dash and falls back to the whole name.
    if (deviceName.contains(QLatin1Char('(')))
        serial = TextHelper::textBetween(deviceName, QStringLiteral("("), QStringLiteral(")"));
    else if (deviceName.contains(QLatin1Char('-')))
        serial = deviceName.mid(deviceName.lastIndexOf(QLatin1Char('-')) + 1);
    if (serial.isEmpty())
        serial = deviceName;
    deviceSerialNumber = serial;
    return serial;
}

QString AbstractDevice::variant() const
{
    return deviceVariant;
}

float AbstractDevice::dataRate() const
{
    return dataCounter ? float(dataCounter->dataRate()) : 0.0f;
}

void AbstractDevice::emitSample(const QList<QList<float>> &block)
{
    if (block.isEmpty())
        return;
    // Counts samples per channel, not values: 4 channels of 10 samples add 10. The first channel
    // stands for all, as their lengths are equal.
    dataCounter->addFrame(int(block.first().size()));
    emit dataReady(block);
    // Comes after dataReady(), so receivers of the very first block run before connected() is
    // emitted. For later blocks the call returns at once.
    setConnectedState(CONNECTED);
}

void AbstractDevice::emitAccelerometerSample(const QList<QList<float>> &block)
{
    if (!block.isEmpty())
        emit accelerometerDataReady(block);
}

void AbstractDevice::setConnected(bool isConnected)
{
    setConnectedState(isConnected ? CONNECTED : NOT_CONNECTED);
}

void AbstractDevice::setConnectedState(ConnectionState state)
{
    if (state == deviceState)
        return;
    // Stored before the signals, so a handler that asks connectionState() sees the new value.
    // AWAITING_CONNECTION emits only the general signal.
    deviceState = state;
    emit connectionStateChanged();
    if (state == CONNECTED)
        emit connected();
    else if (state == NOT_CONNECTED)
        emit disconnected();
}
