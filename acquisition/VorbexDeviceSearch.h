#pragma once

#include "ConnectionHelper.h"
#include "DeviceInfo.h"
#include "MontageChannel.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class AbstractDevice;
class EDFVirtualDevice;
class GeneratorVirtualDevice;
class QTimer;
class VirtualDevicesSettings;
class VorbexCore;

// The hub's device search, admission and reconnection: lists the enabled
// virtual devices, admits Bluetooth LE devices by their advertised names and
// makes their drivers, and searches again for a running device that lost its
// link or its data rate until the same peripheral is back, whose start then
// continues the record its loss paused.
//
// Scans: the agent ends every scan with exactly one signal, queued. The hub
// stops a running scan before it starts the next one, so the end of the
// stopped scan arrives while the new one runs; `scansAwaitingEnd` tells the
// two apart, and the search state follows the scan that runs.
//
// Reconnection: the first attempt runs queued after the loss; an attempt
// whose scan ends without the device waits 1 s, 2 s, 4 s, then 5 s before
// the next. Only the same peripheral (its name, and its address or UUID
// where the platform gives one) is started again, with the montage and
// channel count its record holds. Any start or search request of the user,
// and stopping the search, ends the reconnect.
class VorbexDeviceSearch
{
public:
    explicit VorbexDeviceSearch(VorbexCore &hub);
    ~VorbexDeviceSearch();
    Q_DISABLE_COPY_MOVE(VorbexDeviceSearch)

    // Stops the running device, then the search proper.
    void startDeviceSearch();
    // From deviceSearchStarted() to the scan: the objects of the earlier
    // search go, the virtual devices are listed, the scan starts (or the
    // search ends at once without an adapter).
    void beginSearch();
    void stopDeviceSearch();
    // Keeps the generator in step with the settings; a change that adds,
    // removes or alters a listed virtual device (switched on or off, the
    // generator's channels or rate, the EDF player's file) searches again,
    // so the list shows it without a search by hand, unless a device runs.
    void setVirtualDeviceSettings(VirtualDevicesSettings *settings);
    static bool changesVirtualDeviceList(const QString &property);
    void refreshVirtualDevices();
    void onDeviceSearchFinished();
    void onDeviceSearchCanceled();
    // The agent's end of a scan: true when a later scan runs, so that this
    // end belongs to a scan the hub stopped to start that one.
    bool endsOlderScan();
    static bool isAllowedDevice(const QString &deviceName);
    void parseFoundDevice(const QBluetoothDeviceInfo &info);
    void addDevice(AbstractDevice *device);
    // The EDF player of this search has opened its file (or failed to):
    // listed when it can play it; the search ends here when no scan runs.
    void onPlayerOpened(EDFVirtualDevice *player);

    // The running device `name` lost its link or its data rate.
    void onRunningDeviceLost(const QString &name);
    void reconnectToDevice(const QString &name);
    // Forgets a pending reconnect; the record stays as it is.
    void cancelReconnect();
    // One search for the awaited device; the lost device is let go, its
    // record is kept.
    void runReconnectAttempt();
    // The wait before the next attempt, after one ended without the device.
    void scheduleReconnectAttempt();
    void onReconnectTimer();
    bool reconnectPending() const { return !reconnectDeviceName.isEmpty(); }

    VorbexCore &hub;
    QList<DeviceInfo> foundDevices;          // in order of discovery
    QMap<QString, AbstractDevice *> devices; // this search's device objects by name
    // How each device of this search was discovered (its address or UUID).
    QHash<const AbstractDevice *, QBluetoothDeviceInfo> devicePeers;
    GeneratorVirtualDevice *generator = nullptr; // made once, a child of the hub
    QPointer<VirtualDevicesSettings> virtualDevicesSettings; // not owned
    bool searching = false;
    bool bluetoothOn = false;
    bool agentConnected = false;
    int scansAwaitingEnd = 0; // scans started whose end has not come yet
    ConnectionHelper searchConnections;
    ConnectionHelper settingsConnections;
    ConnectionHelper playerConnections; // the opening of this search's EDF player
    bool awaitingPlayer = false;        // that opening is on its way

    QString reconnectDeviceName;            // awaited by a reconnect; empty = none
    QBluetoothDeviceInfo reconnectPeer;     // the lost device as discovered
    QList<MontageChannel> reconnectMontage; // the montage its record holds
    int reconnectChannelCount = -1;
    int reconnectAttempts = 0;
    qint64 reconnectDueMs = 0;        // NClock::monotonicMs() of the next attempt
    QTimer *reconnectTimer = nullptr; // child of the hub
    bool startingReconnectedDevice = false;
    bool virtualRefreshQueued = false;
};
