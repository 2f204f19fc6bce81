/*
 * Forwards the signals of a Qt Bluetooth scan as those of DeviceDiscoveryAgent and asks the
 * default local adapter to power on before a scan.
 */
#include "QtDeviceDiscoveryAgent.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>

QtDeviceDiscoveryAgent::QtDeviceDiscoveryAgent(QObject *parent) : DeviceDiscoveryAgent(parent)
{
    agent = new QBluetoothDeviceDiscoveryAgent(this);
    connect(agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
            &DeviceDiscoveryAgent::deviceDiscovered);
    connect(agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &DeviceDiscoveryAgent::finished);
    connect(agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &DeviceDiscoveryAgent::canceled);
    // Qt's signal carries only an error code, so the text is read from the agent when the error
    // comes.
    connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [this](QBluetoothDeviceDiscoveryAgent::Error) { emit errorOccurred(agent->errorString()); });
}

DeviceDiscoveryAgent::AdapterState QtDeviceDiscoveryAgent::powerOnAdapter()
{
    // Made anew at each call, so the answer fits the adapter present now.
    QBluetoothLocalDevice adapter;
    if (!adapter.isValid())
        return NoAdapter;
    adapter.powerOn();
    return adapter.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? PoweredOff : PoweredOn;
}

void QtDeviceDiscoveryAgent::start()
{
    agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtDeviceDiscoveryAgent::stop()
{
    if (agent->isActive())
        agent->stop();
}
