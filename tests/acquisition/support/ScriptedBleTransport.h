#pragma once

#include "BleTransport.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

// A peripheral the test scripts, behind the transport interface the drivers
// use. The test describes the peripheral's services, characteristics,
// descriptors and readable values; the transport records every call and
// every write, answers as a peripheral would, and plays connection changes,
// errors and notifications when the test says so.
//
//     auto *link = new ScriptedBleTransport;          // the device adopts it
//     link->addCharacteristic(service, data, {}, {cccd});
//     link->addCharacteristic(info, revision, "v1.3");
//     Device device(info, link);
//     device.open();
//     link->settle();                                  // connected, discovered
//     link->notify(service, data, bytes);
//
// Answers are posted to the event loop, as a real stack delivers them a
// little later; settle() runs the event loop until nothing is left, so the
// answers and everything they set off (the devices' queued handlers) happen.
// What happens on its own:
//  - connectToDevice(): connected() with `acceptConnection`, else nothing
//    (the test plays an error or the link's loss);
//  - discoverServices(): discoveryFinished() with `answerDiscovery`;
//  - discoverDetails(): the service's attributes become visible and
//    serviceDetailsDiscovered() follows, with `answerDetails`;
//  - read(): characteristicRead() with the scripted value, when it has one;
//  - write() with response: characteristicWritten() as `acks` says;
//  - writeDescriptor(): descriptorWritten().
class ScriptedBleTransport : public BleTransport
{
    Q_OBJECT
public:
    enum class Acks { Posted, AtOnce, Never };

    struct Write
    {
        BleHandle target; // a characteristic or a descriptor
        QByteArray value;
        WriteMode mode = WriteMode::WithResponse;
    };

    explicit ScriptedBleTransport(QObject *parent = nullptr);

    // The peripheral. A service is added by its first characteristic (or by
    // addService for an empty one); services are discovered in that order.
    void addService(const QBluetoothUuid &service);
    void addCharacteristic(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
                           const QByteArray &readValue = {},
                           const QList<QBluetoothUuid> &descriptors = {});
    void setReadValue(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
                      const QByteArray &value);

    // Playing the peripheral's side.
    void playConnected() { emit connected(); }
    void playDisconnected() { emit disconnected(); }
    void playError(const QString &error) { emit errorOccurred(error); }
    // Completes the details of an opened service at once, whatever
    // `answerDiscovery` says (to play answers in an order of the test's).
    void playDetailsDiscovered(const QBluetoothUuid &service);
    void playRead(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
                  const QByteArray &value)
    {
        emit characteristicRead(BleHandle::forCharacteristic(service, characteristic), value);
    }
    void notify(const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
                const QByteArray &value);
    // The stack while the window's thread is held up: notifications wait
    // (notify() keeps them) until the thread takes them again, then come in
    // order. A stack that could not keep them all keeps the first `kept`
    // and loses the rest (-1: none lost).
    void holdNotifications() { m_holding = true; }
    void releaseNotifications(qsizetype kept = -1);
    qsizetype waitingNotifications() const { return m_waiting.size(); }
    // Runs the event loop until no posted event is left (bounded).
    static void settle();

    // The transport's calls, in order.
    bool acceptConnection = true;
    bool answerDiscovery = true;
    bool answerDetails = true;
    Acks acks = Acks::Posted;
    int connectCalls = 0;
    int disconnectCalls = 0;
    int discoverCalls = 0;
    QList<QBluetoothUuid> opened;        // openService() of a present service
    QList<QBluetoothUuid> detailRequests;
    QList<BleHandle> reads;              // of present characteristics
    QList<Write> writes;                 // characteristics and descriptors, in order
    // The writes to one characteristic or descriptor, in order.
    QList<QByteArray> writesTo(const QBluetoothUuid &characteristic,
                               const QBluetoothUuid &descriptor = {}) const;

    // BleTransport
    void connectToDevice() override;
    void disconnectFromDevice() override;
    void discoverServices() override;
    QList<QBluetoothUuid> services() const override;
    BleHandle openService(const QBluetoothUuid &service) override;
    void discoverDetails(const BleHandle &service) override;
    BleHandle characteristic(const BleHandle &service, const QBluetoothUuid &uuid) const override;
    BleHandle descriptor(const BleHandle &characteristic, const QBluetoothUuid &uuid) const override;
    void read(const BleHandle &characteristic) override;
    void write(const BleHandle &characteristic, const QByteArray &value, WriteMode mode) override;
    void writeDescriptor(const BleHandle &descriptor, const QByteArray &value) override;

private:
    struct Characteristic
    {
        QByteArray readValue;
        QList<QBluetoothUuid> descriptors;
    };
    struct Service
    {
        QList<QBluetoothUuid> order;
        QHash<QBluetoothUuid, Characteristic> characteristics;
        bool detailsKnown = false;
    };
    const Characteristic *find(const BleHandle &handle) const;
    // Runs `answer` from the event loop, unless the transport is gone by then.
    void post(std::function<void()> answer);

    struct Notification
    {
        BleHandle characteristic;
        QByteArray value;
    };
    bool m_holding = false;
    QList<Notification> m_waiting;
    QList<QBluetoothUuid> m_order;
    QHash<QBluetoothUuid, Service> m_services;
    QSet<QBluetoothUuid> m_open;
    bool m_discovered = false;
};
