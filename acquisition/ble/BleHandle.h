#pragma once

#include <QBluetoothUuid>
#include <QMetaType>

// Names one attribute of a peripheral as a BleTransport hands it out: a
// service, a characteristic of a service, or a descriptor of such a
// characteristic. A plain value, so drivers keep handles where they would keep
// Qt characteristic objects (which test code cannot make). An invalid handle
// is what a transport gives for an attribute the peripheral does not have, or
// does not have yet because its service's details are still unknown.
struct BleHandle
{
    QBluetoothUuid service;
    QBluetoothUuid characteristic; // null for a service handle
    QBluetoothUuid descriptor;     // null unless this names a descriptor
    bool valid = false;

    static BleHandle forService(const QBluetoothUuid &service)
    {
        return {service, {}, {}, true};
    }
    static BleHandle forCharacteristic(const QBluetoothUuid &service,
                                       const QBluetoothUuid &characteristic)
    {
        return {service, characteristic, {}, true};
    }
    static BleHandle forDescriptor(const BleHandle &characteristic, const QBluetoothUuid &descriptor)
    {
        return {characteristic.service, characteristic.characteristic, descriptor, true};
    }

    bool isValid() const { return valid; }
    bool isService() const { return characteristic.isNull(); }
    bool isDescriptor() const { return !descriptor.isNull(); }
    // A valid handle of this characteristic (whatever its service's handle).
    bool names(const QBluetoothUuid &characteristicUuid) const
    {
        return valid && !isDescriptor() && characteristic == characteristicUuid;
    }

    friend bool operator==(const BleHandle &a, const BleHandle &b)
    {
        return a.valid == b.valid && a.service == b.service
               && a.characteristic == b.characteristic && a.descriptor == b.descriptor;
    }
};

Q_DECLARE_METATYPE(BleHandle)
