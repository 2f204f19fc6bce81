#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// What is known about one device, real or virtual.
struct DeviceInfo
{
    QString name;                 // advertised Bluetooth name, or the virtual device's name
    QString reserved1;
    QString serialNumber;         // empty for virtual devices
    QString model;                // the type word the driver reports
    int maxChannels = 0;
    int preferredChannelCount = 8;
    int channelCount = 0;         // channels in use
    int battery = -1;             // per cent; -1 while unknown
    QString reserved2;
    QMap<int, float> channelModes; // channel count -> sampling frequency in Hz
    QList<QString> channelNames;   // in channel order

    DeviceInfo() = default;

    // A description for logs and exports; the channel modes come in ascending
    // order of channel count. Nothing reads this form back.
    QJsonObject toJson() const;
};

Q_DECLARE_METATYPE(DeviceInfo)
