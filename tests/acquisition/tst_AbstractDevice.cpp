/*
 * Drives AbstractDevice through FakeDevice, which pushes blocks, states, battery levels and
 * firmware codes into it by hand, and checks what comes out as signals, getters and DataCounter
 * totals. The first delivered block is what moves a device to CONNECTED, so several tests watch
 * the data and state signals together. Tests with a _data partner run once per table row, each
 * time with a new device. Where time matters, a FakeClock replaces waiting.
 */
#include <QtTest>

#include "DataCounter.h"
#include "FakeClock.h"
#include "FakeDevice.h"

using Block = QList<QList<float>>;

class tst_AbstractDevice : public QObject
{
    Q_OBJECT
private slots:
    void freshDeviceState()
    {
        FakeDevice device({"A", "B", "C"}, 500.0f, "Band");
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
        QCOMPARE(device.batteryLevel(), -1);
        QCOMPARE(device.channelCount(), 3);
        QCOMPARE(device.channelNames(), QStringList({"A", "B", "C"}));
        QCOMPARE(device.samplingRate(), 500.0f);
        QCOMPARE(device.dataRate(), 0.0f);
        QVERIFY(!device.hasAccelerometer());
        QVERIFY(!device.hasGyros());
        QVERIFY(device.variants().isEmpty());
        // The private name starts out equal to the device name; changing it leaves name() as it
        // was.
        QCOMPARE(device.privateName(), QStringLiteral("Band"));
        device.setPrivateName("My band");
        QCOMPARE(device.privateName(), QStringLiteral("My band"));
        QCOMPARE(device.name(), QStringLiteral("Band"));
        device.setReceiverId("rx-7");
        QCOMPARE(device.receiverId(), QStringLiteral("rx-7"));
    }

    void emitSample_data()
    {
        QTest::addColumn<Block>("block");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("counted");

        QTest::newRow("no inner lists") << Block{} << false << 0;
        // Two channels without samples still make a block: it is delivered and connects the
        // device, yet adds nothing to the counter. A block without channels does neither.
        QTest::newRow("inner lists of length 0") << Block{{}, {}} << true << 0;
        // Samples are counted per channel, so 2 channels of 3 values count as 3, not 6.
        QTest::newRow("three samples on two channels") << Block{{1, 2, 3}, {4, 5, 6}} << true << 3;
    }

    void emitSample()
    {
        QFETCH(Block, block);
        QFETCH(bool, delivered);
        QFETCH(int, counted);

        FakeClock clock;
        FakeDevice device;
        QSignalSpy data(&device, &AbstractDevice::dataReady);
        QSignalSpy connected(&device, &AbstractDevice::connected);
        QSignalSpy changed(&device, &AbstractDevice::connectionStateChanged);

        device.pushBlock(block);
        QCOMPARE(data.count(), delivered ? 1 : 0);
        // The guard is needed because first() on a spy that recorded nothing is out of range.
        if (delivered)
            QCOMPARE(data.first().first().value<Block>(), block);
        QCOMPARE(device.counter()->packets(), counted);
        // A block that counts 0 samples leaves no entry in frames, even when it was delivered.
        QCOMPARE(device.counter()->frames.size(), counted > 0 ? 1 : 0);
        QCOMPARE(device.connectionState(),
                 delivered ? AbstractDevice::CONNECTED : AbstractDevice::NOT_CONNECTED);
        QCOMPARE(connected.count(), delivered ? 1 : 0);
        QCOMPARE(changed.count(), delivered ? 1 : 0);

        // Later blocks are delivered but mark the device connected only once.
        device.pushBlock(block);
        QCOMPARE(data.count(), delivered ? 2 : 0);
        QCOMPARE(connected.count(), delivered ? 1 : 0);
        QCOMPARE(changed.count(), delivered ? 1 : 0);
    }

    void dataReadyComesBeforeConnected()
    {
        // A receiver of connected() already finds the first block delivered.
        FakeDevice device;
        // The lambdas run directly inside the emission, in this thread, so the list holds the
        // order in which the signals were emitted.
        QStringList order;
        connect(&device, &AbstractDevice::dataReady, this, [&] { order << "data"; });
        connect(&device, &AbstractDevice::connectionStateChanged, this, [&] { order << "changed"; });
        connect(&device, &AbstractDevice::connected, this, [&] { order << "connected"; });
        device.pushSamples(4);
        QCOMPARE(order, QStringList({"data", "changed", "connected"}));
    }

    void connectionStates()
    {
        FakeDevice device;
        QStringList log;
        connect(&device, &AbstractDevice::connectionStateChanged, this, [&] { log << "changed"; });
        connect(&device, &AbstractDevice::connected, this, [&] { log << "connected"; });
        connect(&device, &AbstractDevice::disconnected, this, [&] { log << "disconnected"; });

        device.setState(AbstractDevice::AWAITING_CONNECTION);
        QCOMPARE(log, QStringList({"changed"}));
        // Setting the state the device already has emits nothing, so the log stays at one entry.
        device.setState(AbstractDevice::AWAITING_CONNECTION);
        QCOMPARE(log, QStringList({"changed"}));
        device.setState(AbstractDevice::CONNECTED);
        QCOMPARE(log, QStringList({"changed", "changed", "connected"}));
        // Leaving CONNECTED gives the general signal first and disconnected after it, the same
        // order as on connecting. The second drop below finds the device NOT_CONNECTED and is
        // silent, so the log stays at 5.
        device.dropConnection();
        QCOMPARE(log, QStringList({"changed", "changed", "connected", "changed", "disconnected"}));
        device.dropConnection();
        QCOMPARE(log.size(), 5);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
    }

    void batteryLevel_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<int>("stored");

        // 150 is stored as 100, so the 100 that follows is a repeat and goes unreported.
        QTest::newRow("above 100 is capped") << QList<int>{150, 100} << QList<int>{100} << 100;
        QTest::newRow("repeats report once") << QList<int>{40, 40, 39} << QList<int>{40, 39} << 39;
        QTest::newRow("no lower bound") << QList<int>{-5} << QList<int>{-5} << -5;
        // -1 is also the level of a new device, so reporting it changes nothing and emits nothing.
        QTest::newRow("unknown stays silent") << QList<int>{-1} << QList<int>{} << -1;
    }

    void batteryLevel()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<int>, reported);
        QFETCH(int, stored);

        FakeDevice device;
        QSignalSpy spy(&device, &AbstractDevice::batteryLevelUpdated);
        for (int level : levels)
            device.reportBattery(level);
        // Each spy entry is the argument list of one emission; its first argument is the level, so
        // seen holds the reported levels in order.
        QList<int> seen;
        for (const QList<QVariant> &arguments : spy)
            seen << arguments.first().toInt();
        QCOMPARE(seen, reported);
        QCOMPARE(device.batteryLevel(), stored);
    }

    void serialNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serial");

        QTest::newRow("in brackets") << "Sensor (A1B2)" << "A1B2";
        QTest::newRow("after the last dash") << "Sensor-0042" << "0042";
        // The text in brackets is taken whole, inner dash included: X-9, and neither 21 nor 3.
        QTest::newRow("brackets win over dashes") << "Belt-21 (X-9)-3" << "X-9";
        QTest::newRow("several dashes") << "ZV-8-77" << "77";
        QTest::newRow("plain name") << "Sensor" << "Sensor";
        // When the part after the dash or between the brackets would be empty, the whole name
        // serves as the serial number.
        QTest::newRow("nothing after the dash") << "Sensor-" << "Sensor-";
        QTest::newRow("empty brackets") << "Sensor ()" << "Sensor ()";
        QTest::newRow("unclosed bracket") << "Sensor (A1" << "Sensor (A1";
        QTest::newRow("no name") << "" << "";
    }

    void serialNumber()
    {
        QFETCH(QString, name);
        QFETCH(QString, serial);

        FakeDevice device({}, 0.0f, name);
        QCOMPARE(device.serialNumber(), serial);
        // Once derived it stays, whatever the name becomes.
        device.setDeviceName("Other-1");
        // An empty result does not count as derived: with no name at first, the next call works on
        // "Other-1" and gives 1. Any other row keeps its first answer.
        QCOMPARE(device.serialNumber(), serial.isEmpty() ? QStringLiteral("1") : serial);
    }

    void firmwareVersion_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");

        // The code is major times 1000 plus minor: 1002 splits into 1 and 2. The minor part is
        // printed without padding, so 2010 reads 2.10 while 1002 reads 1.2.
        QTest::newRow("1.2") << 1002 << "1.2";
        QTest::newRow("12.345") << 12345 << "12.345";
        QTest::newRow("0.0") << 0 << "0.0";
        QTest::newRow("below 1000") << 7 << "0.7";
        QTest::newRow("round thousand") << 3000 << "3.0";
        QTest::newRow("minor 10") << 2010 << "2.10";
    }

    void firmwareVersion()
    {
        QFETCH(int, code);
        QFETCH(QString, text);

        FakeDevice device;
        device.setFirmwareCode(code);
        QCOMPARE(device.firmwareVersion(), text);
    }

    void accelerometerBlocks()
    {
        FakeDevice device;
        QSignalSpy spy(&device, &AbstractDevice::accelerometerDataReady);
        QSignalSpy data(&device, &AbstractDevice::dataReady);
        // An empty motion block is dropped without a signal.
        device.pushAccelerometer({});
        QCOMPARE(spy.count(), 0);
        device.pushAccelerometer({{0.1f}, {0.2f}, {9.8f}});
        QCOMPARE(spy.count(), 1);
        // Motion samples are not signal samples: no count, no state change.
        QCOMPARE(data.count(), 0);
        QCOMPARE(device.counter()->packets(), 0);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
    }

    void dataRateFollowsDeliveredBlocks()
    {
        FakeClock clock;
        FakeDevice device;
        for (int i = 0; i < 20; ++i) {
            device.pushSamples(25);
            // Advancing after the push leaves 100 ms behind the last block too, so the span is
            // 2000 ms. Reading the rate right at the last push would divide by 1900 ms and give
            // about 263.
            clock.advance(100);
        }
        // 20 blocks of 25 samples over the 2000 ms since the first one.
        QCOMPARE(device.dataRate(), 250.0f);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_AbstractDevice)
#include "tst_AbstractDevice.moc"
