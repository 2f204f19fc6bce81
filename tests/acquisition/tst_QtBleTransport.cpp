/*
 * Drives the transport on Qt's real Bluetooth classes and checks what can be observed without a
 * radio link. One test attempts a connection and waits for the stack's own error; the other uses
 * services, characteristics and descriptors that were never discovered and expects invalid handles
 * or no effect. Each test builds its own transport for the same fixed peripheral, so no state
 * passes between them.
 */
#include <QtTest>

#include "QtBleTransport.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>

// The real Qt Bluetooth stack on a machine without an adapter: every path
// that does not need the peripheral.
class tst_QtBleTransport : public QObject
{
    Q_OBJECT

    static QBluetoothDeviceInfo peripheral()
    {
        QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")),
                                  QStringLiteral("ZV8 (0001)"), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        return info;
    }

private slots:
    void connectWithoutAdapterReportsTheStacksError()
    {
        QtBleTransport transport(peripheral());
        // Both spies are attached before connecting, since an error emitted during the call itself
        // would otherwise be missed.
        QSignalSpy errors(&transport, &BleTransport::errorOccurred);
        QSignalSpy connected(&transport, &BleTransport::connected);
        transport.connectToDevice();
        // Runs the event loop for up to 2 seconds, so the error may arrive at once or later.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 2000);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("InvalidBluetoothAdapterError"));
        QCOMPARE(connected.count(), 0);
    }

    void nothingIsReachableBeforeDiscovery()
    {
        QtBleTransport transport(peripheral());
        const QBluetoothUuid battery(QBluetoothUuid::ServiceClassUuid::BatteryService);
        QVERIFY(transport.services().isEmpty());
        const BleHandle service = transport.openService(battery);
        QVERIFY(!service.isValid());
        QVERIFY(!transport.characteristic(BleHandle::forService(battery),
                                          QBluetoothUuid(QBluetoothUuid::CharacteristicType::BatteryLevel))
                     .isValid());
        // Operations on handles the transport did not give out do nothing.
        const BleHandle level = BleHandle::forCharacteristic(
            battery, QBluetoothUuid(QBluetoothUuid::CharacteristicType::BatteryLevel));
        transport.read(level);
        transport.write(level, QByteArray("\x01", 1), BleTransport::WriteMode::WithResponse);
        // The length 2 is given because the value contains a zero byte, at which a plain C string
        // would end.
        transport.writeDescriptor(
            BleHandle::forDescriptor(level, QBluetoothUuid(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)),
            QByteArray("\x01\x00", 2));
        transport.discoverDetails(BleHandle::forService(battery));
        transport.disconnectFromDevice();
    }
};

QTEST_GUILESS_MAIN(tst_QtBleTransport)
#include "tst_QtBleTransport.moc"
