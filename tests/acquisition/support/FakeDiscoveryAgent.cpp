/*
 * Plays a Bluetooth scan by hand: start() only marks it running, and the test then sends the
 * results and the end of the scan.
 */
#include "FakeDiscoveryAgent.h"

#include <QBluetoothAddress>

DeviceDiscoveryAgent::AdapterState FakeDiscoveryAgent::powerOnAdapter()
{
    ++adapterChecks;
    return adapter;
}

void FakeDiscoveryAgent::start()
{
    ++starts;
    active = true;
}

void FakeDiscoveryAgent::stop()
{
    ++stops;
    // An idle stop is counted but emits nothing. Below, the flag falls before the signal, so a
    // slot may start a new scan.
    if (!active)
        return;
    active = false;
    emit canceled();
}

void FakeDiscoveryAgent::discover(const QString &name, quint64 address)
{
    emit deviceDiscovered(QBluetoothDeviceInfo(QBluetoothAddress(address), name, 0));
}

void FakeDiscoveryAgent::discover(const QBluetoothDeviceInfo &info)
{
    emit deviceDiscovered(info);
}

void FakeDiscoveryAgent::finish()
{
    active = false;
    emit finished();
}

void FakeDiscoveryAgent::fail(const QString &message)
{
    active = false;
    emit errorOccurred(message);
}
