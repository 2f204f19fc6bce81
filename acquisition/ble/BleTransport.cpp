/*
 * Holds the one process-wide factory slot that decides which kind of transport a new device object
 * receives.
 */
#include "BleTransport.h"

#include "QtBleTransport.h"

namespace {
BleTransport::Factory &factory()
{
    // Built on first use, so a factory set during static initialisation is kept.
    static BleTransport::Factory f;
    return f;
}
} // namespace

BleTransport::BleTransport(QObject *parent) : QObject(parent)
{
}

BleTransport::~BleTransport() = default;

BleTransport *BleTransport::create(const QBluetoothDeviceInfo &info, QObject *parent)
{
    if (factory())
        return factory()(info, parent);
    return new QtBleTransport(info, parent);
}

void BleTransport::setFactory(Factory f)
{
    factory() = std::move(f);
}
