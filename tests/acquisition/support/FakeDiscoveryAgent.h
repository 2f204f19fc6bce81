#pragma once

#include "DeviceDiscoveryAgent.h"

#include <QString>

// A discovery agent the test plays: the adapter answers `adapter`, start()
// and stop() count themselves, and scan results arrive only when the test
// says so. stop() of a running scan emits canceled() as the platform does.
//
//     FakeDiscoveryAgent agent;             // adapter powered on
//     hub.discoveryAgent = &agent;
//     hub.startDeviceSearch();              // agent.starts == 1
//     agent.discover("ZV-8 0042");          // deviceDiscovered
//     agent.finish();                       // finished()
class FakeDiscoveryAgent : public DeviceDiscoveryAgent
{
    Q_OBJECT
public:
    using DeviceDiscoveryAgent::DeviceDiscoveryAgent;

    AdapterState powerOnAdapter() override;
    void start() override;
    void stop() override;

    // A peripheral advertising `name`; the address is made from `address`.
    void discover(const QString &name, quint64 address = 1);
    // A peripheral as the platform describes it (a UUID in place of an
    // address, say).
    void discover(const QBluetoothDeviceInfo &info);
    // The scan ends by itself, or fails.
    void finish();
    void fail(const QString &message = QStringLiteral("scripted failure"));

    AdapterState adapter = PoweredOn;
    int adapterChecks = 0;
    int starts = 0;
    int stops = 0;
    bool active = false;
};
