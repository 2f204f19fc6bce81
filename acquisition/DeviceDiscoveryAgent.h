#pragma once

#include <QBluetoothDeviceInfo>
#include <QObject>
#include <QString>

// The hub's view of the platform's Bluetooth LE scan: the default local
// adapter and a discovery agent on it. The application hands the hub a
// QtDeviceDiscoveryAgent; tests hand it a scripted one, so a search runs the
// same road with or without an adapter.
//
// Call order: powerOnAdapter(), then start() when it says PoweredOn. A scan
// ends with exactly one of finished() (the platform's own scan time-out),
// canceled() (after stop()) or errorOccurred(). The hub receives every signal
// queued. GUI thread only.
class DeviceDiscoveryAgent : public QObject
{
    Q_OBJECT
public:
    enum AdapterState {
        NoAdapter = 0,  // no valid local adapter
        PoweredOff = 1, // an adapter that stayed off when asked to power on
        PoweredOn = 2,
    };
    Q_ENUM(AdapterState)

    using QObject::QObject;

    // Asks a valid default adapter to power on and says what it found.
    virtual AdapterState powerOnAdapter() = 0;
    // Starts a scan for Low Energy devices only.
    virtual void start() = 0;
    // Ends a running scan; canceled() follows. Nothing when none runs.
    virtual void stop() = 0;

signals:
    void deviceDiscovered(const QBluetoothDeviceInfo &info);
    void finished();
    void canceled();
    // The scan failed and is over; `message` is the platform's text.
    void errorOccurred(const QString &message);
};
