#pragma once

#include "AbstractBleDevice.h"
#include "DeviceCapability.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class DravisoneDataGrabber;

// The driver of the headband family: EEG headbands with 2, 4, 6 or 8
// channels and the one- and two-channel ECG devices of the family. The
// advertised name alone gives the display name, the serial number, the
// channels and the default rate. After connection it finds the main service
// with its data and control characteristics and the Device Information
// service, reads the firmware revision, starts and stops the acquisition with
// two-byte commands on the control characteristic, and decodes every data
// notification into sample blocks. For the first 200 ticks of the watchdog it
// reports a data rate that does not match the rate it was started at.
//
// start() before the services are known returns false and leaves the start
// pending; the device then starts by itself once the characteristics and the
// firmware revision are known, with one start command.
class DravisoneDevice : public AbstractBleDevice
{
    Q_OBJECT
public:
    DravisoneDevice(const QBluetoothDeviceInfo &info, QObject *parent = nullptr);
    // The same over a given transport, which the device adopts.
    DravisoneDevice(const QBluetoothDeviceInfo &info, BleTransport *transport,
                    QObject *parent = nullptr);
    ~DravisoneDevice() override;

    // The advertised-name prefixes of the family, in order, duplicates kept.
    static QStringList ValidNames();
    // The name starts, ignoring case, with one of ValidNames().
    static bool isDravisoneName(const QString &name);
    // Channels and default rate from an advertised name; the first matching
    // rule wins (containment and equality case-sensitive, prefixes not).
    static DeviceCapability capabilityByDeviceName(const QString &name);
    // Firmware code (major x 1000 + minor) of a revision text: the first
    // blank-separated word without its "v"s, split at "."; parts that are not
    // numbers count 0, and so does a code out of range.
    static int firmwareCodeFromRevision(const QString &revision);

    // The advertised name (not the display name) holds "6G" or "6E", any case.
    bool isSupportFrameFormat6x3() const;

    bool start(int samplingRate) override;
    bool hasImpedance() const override;
    QString deviceType() const override;
    QString deviceVersion() const override;

    // The headband's GATT layout.
    static QBluetoothUuid mainServiceUuid();
    static QBluetoothUuid dataCharacteristicUuid();
    static QBluetoothUuid controlCharacteristicUuid();
    static QBluetoothUuid firmwareRevisionUuid(); // 0x2A26

    // The watchdog may emit wrongDataRate().
    static bool WATCH_WRONG_DATA_RATE;
    // Firmware newer than 1.2 gets frame format byte 3.
    static bool UseLatestFirmwareOptions;
    static const QStringList ZV_ChanNames1;
    static const QStringList ZV_ChanNames2;
    static const QStringList ZV_ChanNames4;
    static const QStringList ZV_ChanNames6;
    static const QStringList ZV_ChanNames8;
    static const QStringList KL_ChanNames1;
    static const QStringList KL_ChanNames2;

protected:
    void parseDiscoveredService(const QBluetoothUuid &uuid) override;
    void innerWatchConnection() override;
    void innerStop() override;

private:
    void onServiceDetails(const BleHandle &service);
    void onMainServiceDiscovered();
    void onInfoServiceDiscovered();
    void onInfoRead(const BleHandle &characteristic, const QByteArray &value);
    void onDataCharacteristicChanged(const BleHandle &characteristic, const QByteArray &value);
    void onControlWritten(const BleHandle &characteristic, const QByteArray &value);

    BleHandle mainService;
    BleHandle controlCharacteristic;
    BleHandle dataCharacteristic;
    BleHandle dataNotificationDescriptor;
    BleHandle infoService;
    BleHandle modelCharacteristic;
    BleHandle revisionCharacteristic;
    int badRateCount = 0;     // ticks with a bad rate ratio, net of good ones
    int badRateLimit = 10;
    int rateWatchTicks = 0;   // since the last start or stop
    int rateWatchLimit = 200; // ticks after which the rate is not watched
    qint64 lastNotificationMs = 0; // NClock::monotonicMs()
    std::unique_ptr<DravisoneDataGrabber> grabber;
    // A stop command went to a connected device; its acknowledgement is awaited.
    bool stopPending = false;
    // A start is waiting in its local event loop.
    bool m_starting = false;
};
