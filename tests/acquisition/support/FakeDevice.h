#pragma once

#include "AbstractDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

// A device the test plays: it answers the hub's calls from plain fields,
// logs them, and delivers blocks and connection changes only when the test
// says so. Pair it with FakeClock when time matters (DataCounter, watchdog).
//
//     FakeDevice device(QStringList{"C3", "C4"}, 250);
//     device.open();                       // logged, nothing else
//     device.pushSamples(10, 1.5f);        // dataReady + connected()
//     device.dropConnection();             // disconnected()
//
// What the calls do:
//  - open(), close(), start(rate), stop() count themselves in `calls`;
//    start() stores the rate (also as its sampling rate, unless
//    `fixedRate`) and returns `startResult`, stop() returns
//    `stopResult`. With `connectOnStart` a successful start() marks the
//    device CONNECTED; `disconnectOnStop` makes stop() mark it NOT_CONNECTED.
//  - customCommand() and measureImpedance() append to `calls`.
class FakeDevice : public AbstractDevice
{
    Q_OBJECT
public:
    struct Calls
    {
        int open = 0;
        int close = 0;
        int start = 0;
        int stop = 0;
        int lastStartRate = -1;
        QStringList commands;       // customCommand() texts, in order
        QList<bool> impedanceCalls; // measureImpedance() arguments, in order
    };

    explicit FakeDevice(QStringList channels = {QStringLiteral("Ch1"), QStringLiteral("Ch2")},
                        float rate = 250.0f, QString name = QStringLiteral("FakeDevice"),
                        QObject *parent = nullptr);

    void open() override;
    void close() override;
    bool start(int samplingRate) override;
    bool stop() override;
    bool hasBattery() const override { return battery; }
    bool hasImpedance() const override { return impedance; }
    QString deviceType() const override { return type; }
    QString deviceVersion() const override { return version; }
    void measureImpedance(bool on) override;
    void customCommand(QString command) override;

    // Delivers a block as the device's own emitSample() does.
    void pushBlock(const QList<QList<float>> &block);
    // Delivers n samples per channel; sample j of channel c is value + c + j
    // x step, so blocks are easy to tell apart.
    void pushSamples(int n, float value = 0.0f, float step = 0.0f);
    void pushAccelerometer(const QList<QList<float>> &block);
    // Connection changes as a transport reports them.
    void setState(ConnectionState state);
    void dropConnection();
    // Signals the hub listens to.
    void reportWrongDataRate();
    void reportImpedances(const QList<double> &impedances);
    void reportModel();
    void reportBattery(int level);
    // New channel set (belt-style): names, count, then channelsChanged().
    void changeChannels(const QStringList &names);

    // Fields of the base a driver would fill in.
    void setFirmwareCode(int code) { deviceFirmwareCode = code; }
    void setPrivateName(const QString &text) { devicePrivateName = text; }
    void setDeviceName(const QString &text) { deviceName = text; }
    void setSamplingRate(float rate) { deviceSamplingRate = rate; }
    void setVariant(const QString &text) { deviceVariant = text; }
    DataCounter *counter() const { return dataCounter; }

    Calls calls;
    bool startResult = true;
    bool fixedRate = false;
    bool stopResult = true;
    bool connectOnStart = false;
    bool disconnectOnStop = false;
    bool battery = false;
    bool impedance = false;
    QString type = QStringLiteral("FakeDevice");
    QString version = QStringLiteral("1");
};
