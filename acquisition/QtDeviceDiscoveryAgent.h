#pragma once

#include "DeviceDiscoveryAgent.h"

class QBluetoothDeviceDiscoveryAgent;

// The discovery agent on Qt Bluetooth: the default local adapter and a Low
// Energy scan with the platform's default time-out. Without an adapter the
// adapter check says NoAdapter and a scan started anyway reports
// errorOccurred() rather than finishing.
class QtDeviceDiscoveryAgent : public DeviceDiscoveryAgent
{
    Q_OBJECT
public:
    explicit QtDeviceDiscoveryAgent(QObject *parent = nullptr);

    AdapterState powerOnAdapter() override;
    void start() override;
    void stop() override;

private:
    QBluetoothDeviceDiscoveryAgent *agent = nullptr; // child
};
