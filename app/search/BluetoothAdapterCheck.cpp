/*
 * Asks Qt's default local adapter whether it exists and is powered.
 */
#include "BluetoothAdapterCheck.h"

#include <QBluetoothLocalDevice>

bool BluetoothAdapterCheck::platformAdapterUsable()
{
    QBluetoothLocalDevice adapter;
    return adapter.isValid() && adapter.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}
