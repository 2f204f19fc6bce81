/*
 * Turns handle-based requests into calls on Qt's controller and service objects, and turns their
 * signals back into handle-based ones. The work goes in stages: connect, discover services, open a
 * service by UUID, discover its details, and only then look up, read or write its attributes.
 * Handles hold just UUIDs, so each request finds the live Qt object again through the table of
 * opened services, and a failed lookup ends the request without a signal.
 */
#include "QtBleTransport.h"

#include <QDebug>
#include <QMetaEnum>

QtBleTransport::QtBleTransport(const QBluetoothDeviceInfo &info, QObject *parent)
    : BleTransport(parent), m_controller(QLowEnergyController::createCentral(info, this))
{
    // Signal joined to signal: receivers connected directly run inside the controller's own
    // emission.
    connect(m_controller, &QLowEnergyController::connected, this, &BleTransport::connected);
    connect(m_controller, &QLowEnergyController::disconnected, this, &BleTransport::disconnected);
    connect(m_controller, &QLowEnergyController::discoveryFinished, this,
            &BleTransport::discoveryFinished);
    connect(m_controller, &QLowEnergyController::errorOccurred, this,
            [this](QLowEnergyController::Error error) {
                // valueToKey() gives null for a value the enum does not list; the number is then
                // sent as text, so the error still reaches the receivers.
                const char *key = QMetaEnum::fromType<QLowEnergyController::Error>().valueToKey(error);
                emit errorOccurred(key ? QString::fromLatin1(key) : QString::number(int(error)));
            });
}

QtBleTransport::~QtBleTransport() = default;

void QtBleTransport::connectToDevice()
{
    m_controller->connectToDevice();
}

void QtBleTransport::disconnectFromDevice()
{
    m_controller->disconnectFromDevice();
}

void QtBleTransport::discoverServices()
{
    m_controller->discoverServices();
}

QList<QBluetoothUuid> QtBleTransport::services() const
{
    return m_controller->services();
}

BleHandle QtBleTransport::openService(const QBluetoothUuid &uuid)
{
    // A repeated open must return here: a second service object would replace the first in the
    // table, and with both watched each answer could be emitted twice.
    if (m_services.contains(uuid))
        return BleHandle::forService(uuid);
    QLowEnergyService *service = m_controller->createServiceObject(uuid, this);
    // The controller gives null for a UUID it has not discovered. Nothing is stored then, so the
    // same UUID can be opened after a later discovery.
    if (!service)
        return {};
    m_services.insert(uuid, service);
    watchService(service);
    return BleHandle::forService(uuid);
}

void QtBleTransport::watchService(QLowEnergyService *service)
{
    // The UUID is copied into the lambdas because they run long after this function has returned.
    const QBluetoothUuid uuid = service->serviceUuid();
    auto handle = [uuid](const auto &attribute) {
        return BleHandle::forCharacteristic(uuid, attribute.uuid());
    };
    connect(service, &QLowEnergyService::stateChanged, this,
            [this, uuid](QLowEnergyService::ServiceState state) {
                // Only the end of detail discovery is reported. Other states, such as discovery
                // still running or a service turned invalid, emit nothing, so a caller waiting for
                // details needs its own time limit.
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    emit serviceDetailsDiscovered(BleHandle::forService(uuid));
            });
    connect(service, &QLowEnergyService::characteristicRead, this,
            [this, handle](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                emit characteristicRead(handle(c), value);
            });
    connect(service, &QLowEnergyService::characteristicChanged, this,
            [this, handle](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                emit characteristicChanged(handle(c), value);
            });
    connect(service, &QLowEnergyService::characteristicWritten, this,
            [this, handle](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                emit characteristicWritten(handle(c), value);
            });
    connect(service, &QLowEnergyService::descriptorWritten, this,
            [this, service, uuid](const QLowEnergyDescriptor &d, const QByteArray &value) {
                // A descriptor does not name its characteristic; find the owner.
                const QList<QLowEnergyCharacteristic> all = service->characteristics();
                // The descriptor's UUID alone would not do: two notifying characteristics of one
                // service each have a 0x2902 descriptor. Comparing the descriptor objects picks
                // the right owner; without a match no signal is sent.
                for (const QLowEnergyCharacteristic &c : all) {
                    if (c.descriptors().contains(d)) {
                        emit descriptorWritten(
                            BleHandle::forDescriptor(
                                BleHandle::forCharacteristic(uuid, c.uuid()), d.uuid()),
                            value);
                        return;
                    }
                }
            });
    connect(service, &QLowEnergyService::errorOccurred, this,
            [uuid](QLowEnergyService::ServiceError error) {
                qDebug() << "BLE service" << uuid << "error" << error;
            });
}

void QtBleTransport::discoverDetails(const BleHandle &service)
{
    // FullDiscovery also reads the attributes' values, not just their list.
    if (QLowEnergyService *s = serviceOf(service))
        s->discoverDetails(QLowEnergyService::FullDiscovery);
}

QLowEnergyService *QtBleTransport::serviceOf(const BleHandle &handle) const
{
    // Works for service, characteristic and descriptor handles alike, since all three carry the
    // service UUID. A service that was not opened gives the hash's default, a null pointer.
    return handle.isValid() ? m_services.value(handle.service) : nullptr;
}

QLowEnergyCharacteristic QtBleTransport::characteristicOf(const BleHandle &handle) const
{
    // A descriptor handle yields the characteristic that owns it, which writeDescriptor() relies
    // on.
    QLowEnergyService *s = serviceOf(handle);
    if (!s || handle.isService())
        return {};
    return s->characteristic(handle.characteristic);
}

BleHandle QtBleTransport::characteristic(const BleHandle &service, const QBluetoothUuid &uuid) const
{
    // The probe handle is always marked valid, so the validity of the service handle has to be
    // tested separately. Before the details are known the service has no such characteristic, and
    // the result is an invalid handle.
    const BleHandle handle = BleHandle::forCharacteristic(service.service, uuid);
    return service.isValid() && characteristicOf(handle).isValid() ? handle : BleHandle{};
}

BleHandle QtBleTransport::descriptor(const BleHandle &characteristic, const QBluetoothUuid &uuid) const
{
    const QLowEnergyCharacteristic c = characteristicOf(characteristic);
    if (!c.isValid() || !c.descriptor(uuid).isValid())
        return {};
    return BleHandle::forDescriptor(characteristic, uuid);
}

void QtBleTransport::read(const BleHandle &characteristic)
{
    // A valid characteristic proves that its service is in the table, so the serviceOf() result
    // below can be used without a null check. write() and writeDescriptor() rest on the same rule.
    const QLowEnergyCharacteristic c = characteristicOf(characteristic);
    if (c.isValid())
        serviceOf(characteristic)->readCharacteristic(c);
}

void QtBleTransport::write(const BleHandle &characteristic, const QByteArray &value, WriteMode mode)
{
    const QLowEnergyCharacteristic c = characteristicOf(characteristic);
    if (!c.isValid())
        return;
    // Only a write with response is followed by characteristicWritten(); a caller that waits for
    // the acknowledgement must not choose the other mode.
    serviceOf(characteristic)->writeCharacteristic(
        c, value,
        mode == WriteMode::WithResponse ? QLowEnergyService::WriteWithResponse
                                        : QLowEnergyService::WriteWithoutResponse);
}

void QtBleTransport::writeDescriptor(const BleHandle &descriptor, const QByteArray &value)
{
    if (!descriptor.isDescriptor())
        return;
    // When the characteristic is missing, the lookup runs on a default-made object and gives an
    // invalid descriptor, so the one check below covers an unknown service, characteristic or
    // descriptor.
    const QLowEnergyDescriptor d = characteristicOf(descriptor).descriptor(descriptor.descriptor);
    if (d.isValid())
        serviceOf(descriptor)->writeDescriptor(d, value);
}
