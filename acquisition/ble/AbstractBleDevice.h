#pragma once

#include "AbstractDevice.h"
#include "BleHandle.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QLowEnergyCharacteristic>
#include <QString>
#include <QStringList>

#include <functional>

class BleTransport;
class QLowEnergyService;
class QTimer;

// The device base of the Bluetooth LE peripherals (headband and belt
// drivers). It owns the link to one peripheral (a BleTransport, the Qt stack's
// unless one is given), opens and closes it, runs service discovery and hands
// every discovered service to the driver, reads the standard Battery service
// (and opens Device Information for drivers that want it), and watches the
// link with a one-second timer that stops a device that delivered no data
// for seven seconds. Everything device-specific stays in the driver.
//
// The watchdog counts only the time the window's thread could hear the
// device: after a tick that comes late (the thread was held up, the
// notifications of that time still waiting in the queue) the silence counts
// from that tick, so late samples are taken rather than the device stopped.
//
// Every signal of the transport and the watchdog timer reaches this class
// through a queued connection, and the watchdog's stop() is a queued call, so
// none of them runs inside the stack's own emission or inside a driver's
// call. Console lines carry the type "BLE_DEVICE" (link and discovery) or
// "ZV" (closing).
//
// A closed device is spent: open() needs the transport that close() let go,
// and notifications still in the queue are ignored.
class AbstractBleDevice : public AbstractDevice
{
    Q_OBJECT
public:
    AbstractBleDevice(const QBluetoothDeviceInfo &info, QObject *parent = nullptr);
    // The same over a given transport, which the device adopts.
    AbstractBleDevice(const QBluetoothDeviceInfo &info, BleTransport *transport,
                      QObject *parent = nullptr);
    ~AbstractBleDevice() override;

    // Connects: AWAITING_CONNECTION until the driver or the first block marks
    // the device connected. Nothing once closed.
    void open() override;
    // Drops the link and lets the transport go; the object is spent.
    void close() override;
    // The driver's stop commands, the watchdog stopped, close(), and
    // NOT_CONNECTED. A stop() that comes while one is under way (from the
    // watchdog, or from a handler run during the driver's waits) returns at
    // once. Always true.
    bool stop() override;
    bool hasBattery() const override;

    // True: open the Device Information service after discovery and read its
    // model number.
    virtual bool readStandardModelService() const;

    QBluetoothDeviceInfo bluetoothDeviceInfo() const;

    // Standard 16-bit UUIDs read by the base (functions, so that they are
    // whole whenever another file's static data is made from them).
    static QBluetoothUuid batteryServiceUuid();           // 0x180F
    static QBluetoothUuid batteryLevelUuid();             // 0x2A19
    static QBluetoothUuid deviceInformationServiceUuid(); // 0x180A
    static QBluetoothUuid modelNumberUuid();              // 0x2A24
    static QBluetoothUuid clientConfigurationUuid();      // 0x2902

    // What a diagnostic dump shows of a service's characteristics.
    struct DescriptorDump
    {
        QBluetoothUuid uuid;
        QString name;
        QBluetoothUuid type;
        bool valid = false;
    };
    struct CharacteristicDump
    {
        QBluetoothUuid uuid;
        QString name;
        QLowEnergyCharacteristic::PropertyTypes properties;
        QList<DescriptorDump> descriptors;
    };
    // The dump's lines: the service with its characteristic count, each
    // characteristic with its READ/WRITE/NOTIFY words and property flags,
    // each descriptor with its type and validity.
    static QStringList serviceDumpLines(const QString &label, const QBluetoothUuid &service,
                                        const QList<CharacteristicDump> &characteristics);
    // Writes the dump of a discovered service to the debug output, for
    // whoever explores a new peripheral; a null service is said to be none.
    static void parseService(QLowEnergyService *service, QString label);

protected:
    // The driver opens its own service objects for `uuid` (every discovered
    // service but Battery, Device Information included).
    virtual void parseDiscoveredService(const QBluetoothUuid &uuid) = 0;
    // Called on every watchdog tick while data flows.
    virtual void innerWatchConnection();
    // Resets the data counter and (re)starts the one-second watchdog; the
    // drivers call it when their start succeeded.
    virtual void watchConnection();
    // The driver's own stop commands.
    virtual void innerStop() = 0;

    // Asks for the battery level; false without the Battery service and its
    // level characteristic.
    bool startReadBattery();
    // Stops the watchdog through a queued call.
    void stopTimer();
    // Runs the event loop for up to `ms` milliseconds in slices of at most
    // `sliceMs`, ending early once `done` says so. False when the device was
    // destroyed meanwhile (the caller must then not touch it).
    bool waitEvents(int ms, int sliceMs, const std::function<bool()> &done = {});
    // A console line wrapped in a coloured span.
    static QString colored(const QString &text, const QString &color);
    // Whether an advertised name starts with one of a driver's name prefixes
    // (any case).
    static bool nameHasPrefix(const QString &name, const QStringList &prefixes);

    BleTransport *transport = nullptr; // child of the device; null after close()
    QBluetoothDeviceInfo bleDeviceInfo;
    BleHandle batteryService;
    BleHandle batteryLevelCharacteristic;
    BleHandle deviceInformationService;
    BleHandle modelNumberCharacteristic;
    QTimer *watchTimer = nullptr; // child of the device, made by the first watchConnection()
    int watchTicks = 0;
    int batteryReadPeriodTicks = 600;
    // A driver's start() found its services not yet discovered; it starts
    // when they are.
    bool startPending = false;
    // The driver's control write was acknowledged.
    bool writeConfirmed = false;

private:
    void connectTransport();
    void onConnected();
    void onDisconnected();
    void onError(const QString &error);
    void onDiscoveryFinished();
    void onBatteryDetails(const BleHandle &service);
    void onBatteryRead(const BleHandle &characteristic, const QByteArray &value);
    void onWatchTick();

    bool m_stopping = false;
    bool m_watchStopQueued = false;
    qint64 m_lastWatchTickMs = 0;
    qint64 m_heardSinceMs = 0; // the last tick after the thread was held up
};
