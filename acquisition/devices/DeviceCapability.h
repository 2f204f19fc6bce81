#pragma once

#include <QString>
#include <QStringList>

// What a Bluetooth driver knows of a device from its advertised name alone.
struct DeviceCapability
{
    QStringList channelNames;
    int frequency = 0; // Hz; 0 when unset
    QString model;     // empty when unset
};
