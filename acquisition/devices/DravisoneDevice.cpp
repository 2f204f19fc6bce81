/*
 * Drives one headband over a Bluetooth link, from its advertised name to decoded sample blocks.
 * parseDiscoveredService() opens the services and connects the handlers, which collect the handles
 * and the firmware code that start() needs. A start requested too early is remembered in
 * startPending and repeated from a discovery handler. Once the start command is written, data
 * notifications pass through the grabber to emitSample(), and innerWatchConnection() compares the
 * counted rate with the nominal one. start() and innerStop() let events run while they wait, so
 * the link has to be tested again after each wait.
 */
#include "DravisoneDevice.h"

#include "BleTransport.h"
#include "DataCounter.h"
#include "DravisoneDataGrabber.h"
#include "GlobalConsole.h"
#include "NClock.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QUuid>

#include <limits>

namespace {
const QString kZv = QStringLiteral("ZV");

void console(const QString &text)
{
    GlobalConsole::writeItem(text, kZv);
}

// Compares without regard to case, unlike the contains() tests in capabilityByDeviceName().
bool startsWithAny(const QString &name, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

QBluetoothUuid DravisoneDevice::mainServiceUuid()
{
    return QBluetoothUuid(QUuid(QStringLiteral("{f0001298-0451-4000-b000-000000000000}")));
}

QBluetoothUuid DravisoneDevice::dataCharacteristicUuid()
{
    return QBluetoothUuid(QUuid(QStringLiteral("{f0001299-0451-4000-b000-000000000000}")));
}

QBluetoothUuid DravisoneDevice::controlCharacteristicUuid()
{
    return QBluetoothUuid(QUuid(QStringLiteral("{f000129a-0451-4000-b000-000000000000}")));
}

QBluetoothUuid DravisoneDevice::firmwareRevisionUuid()
{
    // A 16-bit number assigned by the Bluetooth standard, unlike the headband's own 128-bit UUIDs
    // above.
    return QBluetoothUuid(quint16(0x2A26));
}

bool DravisoneDevice::WATCH_WRONG_DATA_RATE = true;
bool DravisoneDevice::UseLatestFirmwareOptions = true;
// The position of a name is the index of the decoder's output list, so reordering names would
// relabel the signals.
const QStringList DravisoneDevice::ZV_ChanNames1{QStringLiteral("O1")};
const QStringList DravisoneDevice::ZV_ChanNames2{QStringLiteral("O1"), QStringLiteral("O2")};
const QStringList DravisoneDevice::ZV_ChanNames4{QStringLiteral("O1"), QStringLiteral("Fp1"),
                                                 QStringLiteral("Fp2"), QStringLiteral("O2")};
const QStringList DravisoneDevice::ZV_ChanNames6{QStringLiteral("O1"), QStringLiteral("T3"),
                                                 QStringLiteral("Fp1"), QStringLiteral("Fp2"),
                                                 QStringLiteral("T4"), QStringLiteral("O2")};
const QStringList DravisoneDevice::ZV_ChanNames8{QStringLiteral("O1"), QStringLiteral("P3"),
                                                 QStringLiteral("C3"), QStringLiteral("F3"),
                                                 QStringLiteral("F4"), QStringLiteral("C4"),
                                                 QStringLiteral("P4"), QStringLiteral("O2")};
const QStringList DravisoneDevice::KL_ChanNames1{QStringLiteral("ECG")};
const QStringList DravisoneDevice::KL_ChanNames2{QStringLiteral("ECG"), QStringLiteral("ECG2")};

DravisoneDevice::DravisoneDevice(const QBluetoothDeviceInfo &info, QObject *parent)
    : DravisoneDevice(info, nullptr, parent)
{
}

DravisoneDevice::DravisoneDevice(const QBluetoothDeviceInfo &info, BleTransport *link,
                                 QObject *parent)
    : AbstractBleDevice(info, link, parent)
{
    const QString advertised = info.name();
    deviceName = advertised;
    devicePrivateName = advertised;
    // Looked up with the advertised name, before the replacements below change deviceName.
    const DeviceCapability capability = capabilityByDeviceName(advertised);
    deviceSamplingRate = float(capability.frequency);
    deviceChannelCount = int(capability.channelNames.size());
    deviceChannelNames = capability.channelNames;
    if (deviceName == QLatin1String("ZV8G (0030)") || deviceName == QLatin1String("ZV8G (0035)")) {
        qDebug() << "as KAB";
        deviceName.replace(QStringLiteral("ZV8G"), QStringLiteral("Kavrolinth"));
    }
    // Only the shown name changes. isSupportFrameFormat6x3() looks for 6G in the advertised name,
    // because after this line deviceName no longer holds it.
    if (deviceName.contains(QLatin1String("6G")))
        deviceName.replace(QStringLiteral("6G"), QStringLiteral("6C"));
    const qsizetype open = deviceName.indexOf(QLatin1Char('('));
    const qsizetype close = deviceName.indexOf(QLatin1Char(')'));
    // The serial number is the text between the first parentheses: "ZV8G (0030)" gives 0030. It
    // stays unset if either one is missing or they come in the wrong order.
    if (open >= 0 && open < close)
        deviceSerialNumber = deviceName.mid(open + 1, close - open - 1);
}

DravisoneDevice::~DravisoneDevice() = default;

QStringList DravisoneDevice::ValidNames()
{
    // capabilityByDeviceName() also knows prefixes that are absent here, such as RQ4, so its table
    // does not decide which names are admitted.
    static const QStringList names{
        QStringLiteral("Dravisone"), QStringLiteral("ZV"),         QStringLiteral("Kavrolinth"),
        QStringLiteral("Marnetide"), QStringLiteral("Kavrolinth"), QStringLiteral("Marnetide"),
        QStringLiteral("Marne-Tide"), QStringLiteral("Cobrux"),    QStringLiteral("Co-brux")};
    return names;
}

bool DravisoneDevice::isDravisoneName(const QString &name)
{
    return nameHasPrefix(name, ValidNames());
}

DeviceCapability DravisoneDevice::capabilityByDeviceName(const QString &name)
{
    DeviceCapability capability;
    // The first match wins, so the order matters: "Kavrolinth-2" also contains "Ka" and has to be
    // tested before it, or it would get one channel at 1000 Hz.
    if (name.contains(QLatin1String("Kavrolinth-2"))) {
        capability.channelNames = KL_ChanNames2;
        capability.frequency = 500;
    } else if (name.contains(QLatin1String("Ka")) || name == QLatin1String("ZV8G (0030)")
               || name == QLatin1String("ZV8G (0035)")) {
        capability.channelNames = KL_ChanNames1;
        // Whatever is chosen here becomes the nominal rate until start() is given another one.
        capability.frequency = 1000;
    } else if (name.contains(QLatin1String("ZV8G (2C"))) {
        capability.channelNames = ZV_ChanNames2;
        capability.frequency = 250;
    } else if (startsWithAny(name, {"Dravisone-4", "Dravisone4", "ZV4", "RQ4"})) {
        capability.channelNames = ZV_ChanNames4;
        capability.frequency = 125;
    } else if (startsWithAny(name, {"Dravisone-6", "Dravisone6", "ZV6", "RQ6", "Marnetide",
                                    "Marne-Tide", "Cobrux", "Zindrapo-6", "Zindrapo6", "Zindrapo"})) {
        capability.channelNames = ZV_ChanNames6;
        capability.frequency = 125;
    } else {
        // A name that matches nothing above, even an empty one, is taken as an eight-channel
        // headband. "ZV8G (0012)" ends here, while "ZV8G (2C01)" has already become a two-channel
        // device.
        capability.channelNames = ZV_ChanNames8;
        capability.frequency = 125;
    }
    if (!capability.channelNames.isEmpty())
        capability.model = QStringLiteral("Dravisone");
    return capability;
}

// Turns a revision text into major * 1000 + minor, so that versions compare as plain numbers.
// "v1.3 beta" is cut at the space, loses its v and gives 1003; "1.10" gives 1010, above "1.9" with
// 1009. Further parts are ignored, and a part that is not a number counts as 0.
int DravisoneDevice::firmwareCodeFromRevision(const QString &revision)
{
    // Splitting an empty text still gives one empty element, so constFirst() has something to
    // return and the code becomes 0.
    QString first = revision.split(QLatin1Char(' ')).constFirst();
    first.remove(QLatin1Char('v'));
    const QStringList parts = first.split(QLatin1Char('.'));
    // The arithmetic is 64-bit because a large major overflows int: 3000000 * 1000 is above the
    // int limit and is answered with 0.
    const qint64 major = parts.value(0).toInt();
    const qint64 minor = parts.size() > 1 ? parts.at(1).toInt() : 0;
    const qint64 code = major * 1000 + minor;
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max())
        return 0;
    return int(code);
}

bool DravisoneDevice::isSupportFrameFormat6x3() const
{
    // start() and the creation of the grabber both ask this method, which keeps the requested
    // frame format and the decoder in step.
    const QString advertised = bleDeviceInfo.name();
    return advertised.contains(QLatin1String("6G"), Qt::CaseInsensitive)
           || advertised.contains(QLatin1String("6E"), Qt::CaseInsensitive);
}

bool DravisoneDevice::hasImpedance() const
{
    return false;
}

QString DravisoneDevice::deviceType() const
{
    return QStringLiteral("Dravisone");
}

QString DravisoneDevice::deviceVersion() const
{
    return QStringLiteral("1");
}

void DravisoneDevice::parseDiscoveredService(const QBluetoothUuid &uuid)
{
    if (!transport)
        return;
    // Queued handlers run from the event loop, after the transport's own call has returned. The
    // unique flag matters because both branches connect serviceDetailsDiscovered to the same slot;
    // a second connection would run the slot twice per signal.
    const auto queued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    if (uuid == mainServiceUuid()) {
        mainService = transport->openService(uuid);
        if (!mainService.isValid())
            return;
        connections << connect(transport, &BleTransport::serviceDetailsDiscovered, this,
                               &DravisoneDevice::onServiceDetails, queued);
        // Direct, so that the acknowledgement is seen inside stop's wait.
        connections << connect(transport, &BleTransport::characteristicWritten, this,
                               &DravisoneDevice::onControlWritten,
                               Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
        connections << connect(transport, &BleTransport::characteristicChanged, this,
                               &DravisoneDevice::onDataCharacteristicChanged, queued);
        // Requested after the connections are made, so the answer finds its handler in place.
        transport->discoverDetails(mainService);
    } else if (uuid == deviceInformationServiceUuid()) {
        qDebug() << "FOUND DEV INFO";
        infoService = transport->openService(uuid);
        if (!infoService.isValid())
            return;
        connections << connect(transport, &BleTransport::serviceDetailsDiscovered, this,
                               &DravisoneDevice::onServiceDetails, queued);
        connections << connect(transport, &BleTransport::characteristicRead, this,
                               &DravisoneDevice::onInfoRead, queued);
    }
}

void DravisoneDevice::onServiceDetails(const BleHandle &service)
{
    // The call was queued, so the link may have been given up before it is delivered.
    if (!transport)
        return;
    if (mainService.isValid() && service.service == mainServiceUuid())
        onMainServiceDiscovered();
    else if (infoService.isValid() && service.service == deviceInformationServiceUuid())
        onInfoServiceDiscovered();
}

void DravisoneDevice::onMainServiceDiscovered()
{
    dataCharacteristic = transport->characteristic(mainService, dataCharacteristicUuid());
    if (!dataCharacteristic.isValid()) {
        console(QStringLiteral("CHAR DATA NOT VALID"));
        return;
    }
    // Handles are looked up afresh each time details arrive; start() tests that each of them is
    // valid before it writes.
    dataNotificationDescriptor = transport->descriptor(dataCharacteristic, clientConfigurationUuid());
    controlCharacteristic = transport->characteristic(mainService, controlCharacteristicUuid());
    if (dataNotificationDescriptor.isValid() && controlCharacteristic.isValid()) {
        console(QStringLiteral("ALL EEG CHARS VALID"));
        // start() chooses the command format by the firmware code, so a pending start waits until
        // the code is known. If it is still 0 here, onInfoRead() makes the start when the revision
        // arrives.
        if (startPending && deviceFirmwareCode > 0) {
            console(QStringLiteral("STARTING ON DISCOVERED"));
            start(int(deviceSamplingRate));
        }
        return;
    }
    if (!dataNotificationDescriptor.isValid())
        console(QStringLiteral("CHAR DATA NOTIFICATION DESCRIPTOR NOT VALID"));
    if (!controlCharacteristic.isValid())
        console(QStringLiteral("CHAR CONTROL NOT VALID"));
}

void DravisoneDevice::onInfoServiceDiscovered()
{
    modelCharacteristic = transport->characteristic(infoService, modelNumberUuid());
    if (modelCharacteristic.isValid())
        transport->read(modelCharacteristic);
    // The model is only logged, but the revision answer sets the firmware code and can release a
    // pending start.
    revisionCharacteristic = transport->characteristic(infoService, firmwareRevisionUuid());
    if (revisionCharacteristic.isValid())
        transport->read(revisionCharacteristic);
}

void DravisoneDevice::onInfoRead(const BleHandle &characteristic, const QByteArray &value)
{
    // The handler receives every read result of the transport, so other services' values are
    // filtered out first.
    if (characteristic.service != deviceInformationServiceUuid())
        return;
    if (characteristic.names(modelNumberUuid())) {
        qDebug() << "Dravisone Model" << value;
        return;
    }
    if (!characteristic.names(firmwareRevisionUuid()))
        return;
    qDebug() << "Dravisone Revision" << value;
    // Stored before the pending start below, which uses it to choose the command format.
    deviceFirmwareCode = firmwareCodeFromRevision(QString::fromUtf8(value));
    // start() runs events while it waits, and one of them may delete this object. The guarded
    // pointer becomes null in that case, and the signals below must not be emitted.
    QPointer<DravisoneDevice> self(this);
    if (startPending) {
        qDebug() << "Start here";
        start(int(deviceSamplingRate));
        if (!self)
            return;
    }
    emit modelDiscovered();
    emit deviceInfoChanged();
}

// Enables notifications, waits, and then writes the start command. Returns true only when that
// command has been handed to the transport, not when the device has acknowledged it. If handles
// are still missing it leaves startPending set, so a discovery handler calls it again with the
// stored rate.
bool DravisoneDevice::start(int samplingRate)
{
    if (m_starting) {
        // A handler run during the wait below: the start under way sends the
        // one start command.
        qDebug() << "START ALREADY UNDER WAY" << deviceName;
        return false;
    }
    // Stored before the checks, because a postponed start reads the rate back from here.
    deviceSamplingRate = float(samplingRate);
    qDebug() << "RATE" << samplingRate;
    console(QStringLiteral("START @") + QString::number(samplingRate) + QStringLiteral("Hz"));
    startReadBattery();
    if (!transport || !mainService.isValid() || !infoService.isValid()
        || !controlCharacteristic.isValid() || !dataCharacteristic.isValid()
        || !dataNotificationDescriptor.isValid()) {
        console(QStringLiteral("START ERROR: NOT ALL SERVICES DISCOVERED"));
        startPending = true;
        return false;
    }
    // Cleared before the wait: the discovery handlers that run meanwhile must
    // not start a second time.
    startPending = false;
    m_starting = true;
    // 01 00 is the little-endian value that turns notifications on in the client configuration
    // descriptor. It goes out before the start command, so that the first frames already have a
    // way to arrive.
    transport->writeDescriptor(dataNotificationDescriptor, QByteArray("\x01\x00", 2));
    console(QStringLiteral("START NOTIFY"));
    if (!waitEvents(100, 100))
        return false;
    m_starting = false;
    if (!transport)
        return false; // closed meanwhile
    int rate = samplingRate;
    // The command carries the rate as a multiple of 125 Hz. Any other request, such as 200,
    // becomes 125, and the corrected value is stored so that the rate watch compares with what was
    // really asked for.
    if (rate != 125 && rate != 250 && rate != 500 && rate != 1000)
        rate = 125;
    deviceSamplingRate = float(rate);
    char format = 1;
    // The 6x3 layout takes precedence over the firmware choice, since the grabber will decode that
    // layout for the same names. Otherwise the code has to be above 1002: revision 1.3 gives 1003
    // and qualifies, 1.2 does not.
    if (isSupportFrameFormat6x3())
        format = 2;
    else if (UseLatestFirmwareOptions && deviceFirmwareCode > 1002)
        format = 3;
    // A 500 Hz start with format 3 sends the bytes 3 and 4; 1000 Hz gives 8 as the second byte.
    const char command[2] = {format, char(rate / 125)};
    transport->write(controlCharacteristic, QByteArray(command, 2), BleTransport::WriteMode::WithResponse);
    console(QStringLiteral("START ADC"));
    // Each successful start opens a new period of rate watching.
    rateWatchTicks = 0;
    watchConnection();
    return true;
}

void DravisoneDevice::onDataCharacteristicChanged(const BleHandle &characteristic,
                                                  const QByteArray &value)
{
    // Notifications still queued when the device closed belong to a spent link.
    if (!transport || characteristic.service != mainServiceUuid()
        || !characteristic.names(dataCharacteristicUuid()))
        return;
    // The grabber is created on the first notification and replaced when the channel count
    // changes. A new one starts with an empty queue and a loss count of 0, so a partly collected
    // group is given up.
    if (!grabber || grabber->channels() != deviceChannelCount) {
        grabber = std::make_unique<DravisoneDataGrabber>(
            deviceChannelCount, isSupportFrameFormat6x3() ? FrameFormat6x3 : FrameFormatDefault);
        grabber->setSourceName(name());
    }
    // Set before decoding, so a notification that yields no samples still counts as a sign of
    // life.
    lastNotificationMs = NClock::monotonicMs();
    const QList<QList<float>> block = grabber->addData(value, nullptr);
    // The grabber's count is a running total, so it is assigned and not added.
    dataCounter->lostPackets = grabber->lostFrameCount();
    // In the default layout the block is an empty list while a group is incomplete, and it is
    // passed on all the same.
    emitSample(block);
}

void DravisoneDevice::onControlWritten(const BleHandle &characteristic, const QByteArray &value)
{
    if (characteristic.service != mainServiceUuid() || !characteristic.names(controlCharacteristicUuid()))
        return;
    console(QStringLiteral("ADC WRITTEN - ") + QString::fromLatin1(value.toHex(' ')));
    // The start command is acknowledged through this handler too; only a write seen while a stop
    // is pending may confirm the stop.
    if (stopPending && !writeConfirmed)
        writeConfirmed = true;
}

// Stops the data, then the notifications, waits for the control write to be acknowledged and
// closes the link. The close follows even without an acknowledgement; only the console message
// differs. A device that is not connected counts as confirmed at once and is not closed here.
void DravisoneDevice::innerStop()
{
    stopPending = deviceState == CONNECTED;
    rateWatchTicks = 0;
    if (!stopPending) {
        writeConfirmed = true;
        qDebug() << "ALREADY STOPPED" << deviceName;
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    // Cleared before the write, because the acknowledgement is delivered directly and could
    // otherwise be wiped out again.
    writeConfirmed = false;
    if (transport && mainService.isValid()) {
        if (controlCharacteristic.isValid()) {
            // Two zero bytes take the place of the format and rate bytes that start() sends.
            transport->write(controlCharacteristic, QByteArray(2, '\0'),
                             BleTransport::WriteMode::WithResponse);
            console(QStringLiteral("STOP ADC"));
        }
        if (!waitEvents(50, 50))
            return;
        // Events ran during the wait, so the link is tested again before it is used.
        if (transport && dataNotificationDescriptor.isValid()) {
            // 00 00 in the client configuration descriptor turns notifications off.
            transport->writeDescriptor(dataNotificationDescriptor, QByteArray(2, '\0'));
            console(QStringLiteral("STOP NOTIFY"));
        }
    }
    // The condition becomes true in onControlWritten(), which runs directly inside the transport's
    // signal.
    if (!waitEvents(1000, 50, [this] { return writeConfirmed; }))
        return;
    if (writeConfirmed)
        console(QStringLiteral("DEVICE STOPPED SUCCESSFULLY"));
    else
        console(colored(QStringLiteral("DEVICE NOT STOPPED"), QStringLiteral("#CC0")));
    qDebug() << "STOPPED" << deviceName << "in" << elapsed.elapsed() << "ms";
    close();
}

void DravisoneDevice::innerWatchConnection()
{
    // A nominal rate of 0 gives ratio 0 instead of a division by zero, and the test below then
    // ignores it.
    const double ratio = deviceSamplingRate > 0.0f
                             ? double(dataCounter->dataRate()) / double(deviceSamplingRate)
                             : 0.0;
    ++rateWatchTicks;
    // The equality prints the notice once; later ticks leave silently at the next test until
    // start() or innerStop() sets the counter back to 0.
    if (rateWatchTicks == rateWatchLimit) {
        console(QStringLiteral("From now on bad frame rate is not watched"));
        return;
    }
    // A rate this low is not judged, and badRateCount keeps its value. At 125 Hz nominal that
    // means 37.5 samples per second or fewer.
    if (rateWatchTicks > rateWatchLimit || ratio <= 0.3)
        return;
    const int before = badRateCount;
    // At 125 Hz nominal, rates under 73.75 or over 162.5 are bad. Each bad tick adds one and each
    // good tick takes one away, not below 0, so a single outlier is soon forgotten.
    if (ratio < 0.59 || ratio > 1.3) {
        console(QStringLiteral("KINDA WRONG DATA RATE ") + QString::number(ratio, 'g', 6));
        ++badRateCount;
    } else {
        badRateCount = qMax(0, badRateCount - 1);
    }
    // The comparison with the earlier value keeps an unchanged count from reporting again.
    if (badRateCount != before && badRateCount == badRateLimit) {
        // The switch silences only the signal; the console line is written either way.
        if (WATCH_WRONG_DATA_RATE)
            emit wrongDataRate();
        console(QStringLiteral("WRONG DATA RATE!!!"));
    }
}
