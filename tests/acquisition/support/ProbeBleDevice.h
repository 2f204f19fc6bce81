#pragma once

#include "AbstractBleDevice.h"

#include <QList>

// The smallest driver over AbstractBleDevice, for tests of the base: it
// records the services handed to it and its stop calls, starts the watchdog
// on start(), and lets the test deliver blocks and reach the protected parts.
class ProbeBleDevice : public AbstractBleDevice
{
    Q_OBJECT
public:
    ProbeBleDevice(const QBluetoothDeviceInfo &info, BleTransport *transport, QObject *parent = nullptr)
        : AbstractBleDevice(info, transport, parent)
    {
        deviceName = info.name();
    }
    ProbeBleDevice(const QBluetoothDeviceInfo &info, QObject *parent = nullptr)
        : AbstractBleDevice(info, parent)
    {
        deviceName = info.name();
    }

    bool start(int samplingRate) override
    {
        deviceSamplingRate = float(samplingRate);
        watchConnection();
        return true;
    }
    bool hasImpedance() const override { return false; }
    QString deviceType() const override { return QStringLiteral("Probe"); }
    QString deviceVersion() const override { return QStringLiteral("1"); }

    void pushBlock(const QList<QList<float>> &block) { emitSample(block); }
    bool readBattery() { return startReadBattery(); }
    void markConnected() { setConnected(true); }
    void restartWatch() { watchConnection(); }
    int ticks() const { return watchTicks; }
    DataCounter *counter() const { return dataCounter; }

    QList<QBluetoothUuid> parsed;  // parseDiscoveredService() arguments, in order
    int innerStops = 0;
    int watchCalls = 0;            // innerWatchConnection() calls
    // Run inside innerStop(): what a handler may do during a driver's wait.
    std::function<void()> duringStop;

protected:
    void parseDiscoveredService(const QBluetoothUuid &uuid) override { parsed.append(uuid); }
    void innerWatchConnection() override { ++watchCalls; }
    void innerStop() override
    {
        ++innerStops;
        if (duringStop)
            duringStop();
    }
};
