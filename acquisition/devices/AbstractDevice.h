#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DataCounter;

// Base of every sample source: the Bluetooth LE headbands and belts, the
// signal generator and the EDF player. The acquisition hub drives a device
// through this interface only.
//
// Sample block: a QList<QList<float>> with one inner list per channel, in the
// order of channelNames(), each holding that channel's new samples in
// microvolts, oldest first; all inner lists have the same length. A block
// without inner lists is never delivered. Signals carry the type spelled out
// so that connections made by signature match.
//
// Call order, as the hub uses it: open(), start(rate) ... stop(), close().
// A device starts NOT_CONNECTED; its first delivered block marks it
// CONNECTED whatever the transport did before. Everything runs on the GUI
// thread.
class AbstractDevice : public QObject
{
    Q_OBJECT
public:
    enum ConnectionState { CONNECTED = 0, NOT_CONNECTED = 1, AWAITING_CONNECTION = 2 };
    Q_ENUM(ConnectionState)

    explicit AbstractDevice(QObject *parent = nullptr);
    ~AbstractDevice() override;

    // Connects to or opens the source.
    virtual void open() = 0;
    virtual void close() = 0;
    // Begins delivering samples at `samplingRate` Hz; false when it cannot.
    virtual bool start(int samplingRate) = 0;
    virtual bool stop() = 0;
    virtual bool hasBattery() const = 0;
    virtual bool hasImpedance() const = 0;
    virtual bool hasAccelerometer() const;
    virtual bool hasGyros() const;
    // Does nothing unless the device measures electrode impedances.
    virtual void measureImpedance(bool on);
    // The model word the hub stores as the model of the device's DeviceInfo.
    virtual QString deviceType() const = 0;
    virtual QString deviceVersion() const = 0;
    virtual ConnectionState connectionState() const;
    // The variants a device object can be made in (belt); empty by default.
    virtual QStringList variants() const;
    virtual QStringList channelNames() const;
    virtual int channelCount() const;
    // Samples per second per channel.
    virtual float samplingRate() const;
    virtual QString name() const;
    // The alternative display name when there is one, else name().
    virtual QString privateName() const;
    // deviceFirmwareCode as "major.minor": 1002 gives "1.2", 0 gives "0.0".
    virtual QString firmwareVersion() const;
    // Per cent; -1 while unknown.
    virtual int batteryLevel() const;
    // Caps the level at 100; emits batteryLevelUpdated() when it changed.
    virtual void setBatteryLevel(int level);
    virtual QString receiverId() const;
    virtual void setReceiverId(QString id);
    // Ignored unless a driver knows the command.
    virtual void customCommand(QString command);
    virtual void informRecordStarted(const QString &path);
    virtual void informRecordFinished();

    // deviceSerialNumber, derived from the name on first use and then kept:
    // the text in the first "(...)", else what follows the last "-", else the
    // whole name; empty for an empty name.
    QString serialNumber();
    QString variant() const;
    // Samples per second per channel measured by dataCounter (0 without one).
    float dataRate() const;

signals:
    void disconnected();
    void connected();
    void batteryLevelUpdated(int value);
    void dataReady(QList<QList<float>> channelWise);
    void accelerometerDataReady(QList<QList<float>> channelWise);
    void impedanceFetched(QList<double> impedances);
    // Any change of the connection state; emitted before connected() or
    // disconnected().
    void connectionStateChanged();
    void wrongDataRate();
    // start() could not be carried out (at once, or once the services it
    // waited for were found); `reason` is meant for the user.
    void startFailed(QString reason);
    void accelerometerData(float x, float y, float z);
    void channelsChanged();
    void modelDiscovered();
    void deviceInfoChanged();

protected:
    // Delivers one sample block: counts it, emits dataReady() and marks the
    // device CONNECTED when it was not. A block without inner lists is
    // dropped; one with empty inner lists is delivered but counts nothing.
    void emitSample(const QList<QList<float>> &block);
    // Emits accelerometerDataReady() for a block with at least one inner list.
    void emitAccelerometerSample(const QList<QList<float>> &block);
    // CONNECTED for true, NOT_CONNECTED for false.
    void setConnected(bool isConnected);
    // Stores a changed state, emits connectionStateChanged(), then
    // connected() or disconnected() for the two end states.
    void setConnectedState(ConnectionState state);

    DataCounter *dataCounter = nullptr;   // owned
    int deviceFirmwareCode = 0;           // major x 1000 + minor
    QString deviceName;                   // advertised or fixed name
    QString devicePrivateName;
    QStringList deviceChannelNames;       // in transmission order
    QString deviceReceiverId;
    int deviceChannelCount = 0;           // channels in a delivered block
    int transmittedChannelCount = 0;      // channels the hardware sends (belt)
    int deviceBatteryLevel = -1;          // per cent; -1 = unknown
    float deviceSamplingRate = 0.0f;      // Hz per channel
    QString deviceSerialNumber;           // cache of serialNumber()
    QString deviceVariant;
    ConnectionState deviceState = NOT_CONNECTED;
    ConnectionHelper connections;
};
