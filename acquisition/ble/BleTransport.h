#pragma once

#include "BleHandle.h"

#include <QBluetoothDeviceInfo>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The link to one Bluetooth LE peripheral, as the device drivers use it:
// connect, disconnect, service discovery, and reads and writes of the
// characteristics and descriptors of its services, each answered by a signal.
// QtBleTransport speaks to the Qt Bluetooth stack; tests put a scripted
// peripheral in its place.
//
// A transport keeps at most one service object per service UUID, so every
// user of a service sees the same state changes and answers. Signals are
// emitted from the stack's own emissions (or, for the scripted peripheral,
// from the test); receivers that must not run inside them connect queued.
// Operations on an invalid handle, or on a service that was never opened, do
// nothing.
class BleTransport : public QObject
{
    Q_OBJECT
public:
    enum class WriteMode { WithResponse, WithoutResponse };
    Q_ENUM(WriteMode)

    explicit BleTransport(QObject *parent = nullptr);
    ~BleTransport() override;

    // The transport a new device object uses for `info`: a QtBleTransport
    // unless a factory is installed.
    static BleTransport *create(const QBluetoothDeviceInfo &info, QObject *parent);
    // Replaces what create() makes (tests of code that makes device objects
    // itself); an empty function restores the Qt transport.
    using Factory = std::function<BleTransport *(const QBluetoothDeviceInfo &, QObject *)>;
    static void setFactory(Factory factory);

    virtual void connectToDevice() = 0;
    virtual void disconnectFromDevice() = 0;
    virtual void discoverServices() = 0;
    // Service UUIDs found by the last discovery, in the peripheral's order.
    virtual QList<QBluetoothUuid> services() const = 0;
    // A valid handle when discovery found the service; makes its service
    // object on first use.
    virtual BleHandle openService(const QBluetoothUuid &service) = 0;
    // Asks for the characteristics and descriptors of an opened service;
    // serviceDetailsDiscovered() follows.
    virtual void discoverDetails(const BleHandle &service) = 0;
    // Valid once the service's details are known and it has the attribute.
    virtual BleHandle characteristic(const BleHandle &service, const QBluetoothUuid &uuid) const = 0;
    virtual BleHandle descriptor(const BleHandle &characteristic, const QBluetoothUuid &uuid) const = 0;
    virtual void read(const BleHandle &characteristic) = 0;
    virtual void write(const BleHandle &characteristic, const QByteArray &value, WriteMode mode) = 0;
    virtual void writeDescriptor(const BleHandle &descriptor, const QByteArray &value) = 0;

signals:
    void connected();
    void disconnected();
    // The link failed; `error` is the name of the stack's error value.
    void errorOccurred(const QString &error);
    void discoveryFinished();
    void serviceDetailsDiscovered(const BleHandle &service);
    void characteristicRead(const BleHandle &characteristic, const QByteArray &value);
    // A notification or indication from the peripheral.
    void characteristicChanged(const BleHandle &characteristic, const QByteArray &value);
    // The peripheral acknowledged a write with response.
    void characteristicWritten(const BleHandle &characteristic, const QByteArray &value);
    void descriptorWritten(const BleHandle &descriptor, const QByteArray &value);
};
