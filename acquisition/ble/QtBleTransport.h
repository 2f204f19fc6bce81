#pragma once

#include "BleTransport.h"

#include <QHash>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>

// BleTransport over the Qt Bluetooth stack: a central QLowEnergyController
// for one peripheral (a child of the transport) and one QLowEnergyService per
// opened service UUID. The stack's signals are passed on as they come; the
// errors of a service, which no caller acts on, go to the debug output.
class QtBleTransport : public BleTransport
{
    Q_OBJECT
public:
    QtBleTransport(const QBluetoothDeviceInfo &info, QObject *parent = nullptr);
    ~QtBleTransport() override;

    void connectToDevice() override;
    void disconnectFromDevice() override;
    void discoverServices() override;
    QList<QBluetoothUuid> services() const override;
    BleHandle openService(const QBluetoothUuid &service) override;
    void discoverDetails(const BleHandle &service) override;
    BleHandle characteristic(const BleHandle &service, const QBluetoothUuid &uuid) const override;
    BleHandle descriptor(const BleHandle &characteristic, const QBluetoothUuid &uuid) const override;
    void read(const BleHandle &characteristic) override;
    void write(const BleHandle &characteristic, const QByteArray &value, WriteMode mode) override;
    void writeDescriptor(const BleHandle &descriptor, const QByteArray &value) override;

private:
    QLowEnergyService *serviceOf(const BleHandle &handle) const;
    // The stack's characteristic behind a handle; invalid when there is none.
    QLowEnergyCharacteristic characteristicOf(const BleHandle &handle) const;
    void watchService(QLowEnergyService *service);

    QLowEnergyController *m_controller = nullptr;
    QHash<QBluetoothUuid, QLowEnergyService *> m_services; // children of the transport
};
