/*
 * Plays a Bluetooth peripheral from tables the test fills in. A driver has to take the usual path:
 * connect, discover services, open one, discover its details, and only then get valid handles to
 * read or write. Requests are logged, and most answers are posted to the event loop, so they
 * arrive after the requesting call has returned, as from a real stack. Switches let the test
 * withhold single answers, and notifications can be held back and released later. settle() runs
 * the loop until such chains of answers have played out.
 */
#include "ScriptedBleTransport.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <utility>

ScriptedBleTransport::ScriptedBleTransport(QObject *parent) : BleTransport(parent)
{
}

void ScriptedBleTransport::addService(const QBluetoothUuid &service)
{
    // The separate order list keeps services in the sequence they were added, and adding one again
    // changes nothing.
    if (!m_services.contains(service)) {
        m_order.append(service);
        m_services.insert(service, Service{});
    }
}

void ScriptedBleTransport::addCharacteristic(const QBluetoothUuid &service,
                                             const QBluetoothUuid &characteristic,
                                             const QByteArray &readValue,
                                             const QList<QBluetoothUuid> &descriptors)
{
    addService(service);
    Service &s = m_services[service];
    if (!s.characteristics.contains(characteristic))
        s.order.append(characteristic);
    // Adding a characteristic again replaces its value and descriptors but keeps its place in the
    // order.
    s.characteristics.insert(characteristic, Characteristic{readValue, descriptors});
}

void ScriptedBleTransport::setReadValue(const QBluetoothUuid &service,
                                        const QBluetoothUuid &characteristic,
                                        const QByteArray &value)
{
    // Both lookups are checked first because operator[] would insert a missing entry.
    if (m_services.contains(service) && m_services[service].characteristics.contains(characteristic))
        m_services[service].characteristics[characteristic].readValue = value;
}

void ScriptedBleTransport::notify(const QBluetoothUuid &service,
                                  const QBluetoothUuid &characteristic, const QByteArray &value)
{
    const BleHandle handle = BleHandle::forCharacteristic(service, characteristic);
    // Held notifications keep their order until releaseNotifications().
    if (m_holding) {
        m_waiting.append({handle, value});
        return;
    }
    emit characteristicChanged(handle, value);
}

void ScriptedBleTransport::releaseNotifications(qsizetype kept)
{
    // Holding ends and the queue is moved out before anything is emitted, so a slot that causes
    // another notification has it delivered directly and cannot change the list being walked.
    m_holding = false;
    const QList<Notification> waiting = std::exchange(m_waiting, {});
    // With 10 waiting and kept at 4, the first four are delivered and the other six are lost; a
    // negative kept delivers all.
    const qsizetype count = kept < 0 ? waiting.size() : std::min(kept, waiting.size());
    for (qsizetype i = 0; i < count; ++i)
        emit characteristicChanged(waiting[i].characteristic, waiting[i].value);
}

void ScriptedBleTransport::playDetailsDiscovered(const QBluetoothUuid &service)
{
    // The test calls this to send an answer that answerDetails held back. The flag is set first,
    // so a slot can fetch characteristics at once.
    m_services[service].detailsKnown = true;
    emit serviceDetailsDiscovered(BleHandle::forService(service));
}

void ScriptedBleTransport::settle()
{
    // Each round delivers what the previous one posted; answers set off at
    // most a few hops of queued calls.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QList<QByteArray> ScriptedBleTransport::writesTo(const QBluetoothUuid &characteristic,
                                                 const QBluetoothUuid &descriptor) const
{
    QList<QByteArray> values;
    for (const Write &w : writes) {
        // The descriptor must match too, so a write to a descriptor is listed only when that
        // descriptor is asked for. The service is not compared.
        if (w.target.characteristic == characteristic && w.target.descriptor == descriptor)
            values.append(w.value);
    }
    return values;
}

void ScriptedBleTransport::post(std::function<void()> answer)
{
    // The answer is dropped if the transport is deleted before the event loop reaches it.
    QPointer<ScriptedBleTransport> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, answer = std::move(answer)] {
            if (self)
                answer();
        },
        Qt::QueuedConnection);
}

void ScriptedBleTransport::connectToDevice()
{
    ++connectCalls;
    // A refused connection gets no answer at all, not an error.
    if (acceptConnection)
        post([this] { emit connected(); });
}

void ScriptedBleTransport::disconnectFromDevice()
{
    // Only counted: no signal follows, and discovered and opened services stay as they are.
    ++disconnectCalls;
}

void ScriptedBleTransport::discoverServices()
{
    ++discoverCalls;
    if (answerDiscovery) {
        // The services become visible when the answer runs, not when it is asked for; until then
        // services() is empty and openService() gives an invalid handle.
        post([this] {
            m_discovered = true;
            emit discoveryFinished();
        });
    }
}

QList<QBluetoothUuid> ScriptedBleTransport::services() const
{
    return m_discovered ? m_order : QList<QBluetoothUuid>{};
}

BleHandle ScriptedBleTransport::openService(const QBluetoothUuid &service)
{
    if (!m_discovered || !m_services.contains(service))
        return {};
    m_open.insert(service);
    opened.append(service);
    return BleHandle::forService(service);
}

void ScriptedBleTransport::discoverDetails(const BleHandle &service)
{
    // A service that was not opened first is ignored and not even logged.
    if (!service.isValid() || !m_open.contains(service.service))
        return;
    // Logged before the switch is checked, so a test can see a request that stays unanswered.
    detailRequests.append(service.service);
    if (!answerDetails)
        return;
    const QBluetoothUuid uuid = service.service;
    post([this, uuid] {
        m_services[uuid].detailsKnown = true;
        emit serviceDetailsDiscovered(BleHandle::forService(uuid));
    });
}

const ScriptedBleTransport::Characteristic *ScriptedBleTransport::find(const BleHandle &handle) const
{
    // The gate for all access to characteristics: the service must be open and its details known,
    // otherwise the result is null even for an entry in the tables. A descriptor handle finds the
    // characteristic it belongs to.
    if (!handle.isValid() || handle.isService() || !m_open.contains(handle.service))
        return nullptr;
    const auto s = m_services.constFind(handle.service);
    if (s == m_services.cend() || !s->detailsKnown)
        return nullptr;
    const auto c = s->characteristics.constFind(handle.characteristic);
    return c == s->characteristics.cend() ? nullptr : &*c;
}

BleHandle ScriptedBleTransport::characteristic(const BleHandle &service,
                                               const QBluetoothUuid &uuid) const
{
    const BleHandle handle = BleHandle::forCharacteristic(service.service, uuid);
    return service.isValid() && find(handle) ? handle : BleHandle{};
}

BleHandle ScriptedBleTransport::descriptor(const BleHandle &characteristic,
                                           const QBluetoothUuid &uuid) const
{
    const Characteristic *c = find(characteristic);
    if (!c || !c->descriptors.contains(uuid))
        return {};
    return BleHandle::forDescriptor(characteristic, uuid);
}

void ScriptedBleTransport::read(const BleHandle &characteristic)
{
    const Characteristic *c = find(characteristic);
    if (!c || characteristic.isDescriptor())
        return;
    reads.append(characteristic);
    // A null value means the read is logged but never answered. An empty value that is not null is
    // still answered.
    if (c->readValue.isNull())
        return;
    // The value is taken now, so a later setReadValue() does not change an answer already posted.
    const QByteArray value = c->readValue;
    post([this, characteristic, value] { emit characteristicRead(characteristic, value); });
}

void ScriptedBleTransport::write(const BleHandle &characteristic, const QByteArray &value,
                                 WriteMode mode)
{
    if (!find(characteristic) || characteristic.isDescriptor())
        return;
    // Each write that passes the check is logged, but only one with response can be acknowledged.
    writes.append(Write{characteristic, value, mode});
    if (mode != WriteMode::WithResponse)
        return;
    switch (acks) {
    case Acks::AtOnce:
        // Emitted inside write(), so the driver's slot runs before its own call returns.
        emit characteristicWritten(characteristic, value);
        break;
    case Acks::Posted:
        post([this, characteristic, value] { emit characteristicWritten(characteristic, value); });
        break;
    case Acks::Never:
        break;
    }
}

void ScriptedBleTransport::writeDescriptor(const BleHandle &descriptor, const QByteArray &value)
{
    // The parameter hides the method of the same name, hence this->. The lookup demands an open
    // service with known details and a descriptor listed for the characteristic.
    if (!descriptor.isDescriptor() || !this->descriptor(
            BleHandle::forCharacteristic(descriptor.service, descriptor.characteristic),
            descriptor.descriptor).isValid())
        return;
    writes.append(Write{descriptor, value, WriteMode::WithResponse});
    // Always acknowledged through the event loop; the acks setting applies to characteristics
    // only.
    post([this, descriptor, value] { emit descriptorWritten(descriptor, value); });
}
