/*
 * Checks what the Bluetooth device base does around a driver: connecting, discovery, the battery,
 * ending a session once, and the watchdog that stops a silent device. A ProbeBleDevice stands on a
 * scripted peripheral, whose answers are posted, so the tests call settle() before they compare
 * results. The watchdog tests hold the real timer still and fire it by hand through tick(), with a
 * FakeClock supplying the seconds. Many checks count lines in the shared console text, which is
 * why init() clears it each time.
 */
#include <QtTest>

#include "DataCounter.h"
#include "FakeClock.h"
#include "GlobalConsole.h"
#include "ProbeBleDevice.h"
#include "ScriptedBleTransport.h"

#include <QBluetoothAddress>
#include <QPointer>
#include <QTimer>

namespace {
// The quint16 cast selects the constructor for short Bluetooth ids; a bare integer literal would
// be ambiguous between the 16-bit and 32-bit ones.
const QBluetoothUuid kBattery(quint16(0x180F));
const QBluetoothUuid kLevel(quint16(0x2A19));
const QBluetoothUuid kInfo(quint16(0x180A));
const QBluetoothUuid kModel(quint16(0x2A24));
const QBluetoothUuid kCustom(QUuid("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"));
const QBluetoothUuid kCustomChar(QUuid("{6e400003-b5a3-f393-e0a9-e50e24dcca9e}"));

QBluetoothDeviceInfo peripheral()
{
    QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")),
                              QStringLiteral("Probe (0042)"), 0);
    // A description built by hand does not say which kind of Bluetooth it is, so Low Energy is set
    // here.
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

int consoleCount(const QString &text)
{
    // Finds the text anywhere, also inside a longer line. Comparing the count with 1 proves both
    // that a message was written and that it was not repeated.
    return int(GlobalConsole::currentText().count(text));
}

// Fires the watchdog as its timer would, one second later on the fake clock.
void tick(ProbeBleDevice &device, FakeClock &clock)
{
    // The clock moves before the timeout, so the handler sees the full second as already gone.
    clock.advance(1000);
    QTimer *timer = device.findChild<QTimer *>();
    // A failed QVERIFY returns from this helper only; the calling test runs on, though it is
    // marked as failed.
    QVERIFY(timer);
    // timeout is a private signal and cannot be emitted from here directly, so it is invoked by
    // name. This also works while the timer is stopped, which openAndStart() relies on.
    QMetaObject::invokeMethod(timer, "timeout");
    ScriptedBleTransport::settle();
}
} // namespace

class tst_AbstractBleDevice : public QObject
{
    Q_OBJECT

    // A peripheral with Device Information, Battery (level `level`) and one
    // service of its own, in that order.
    static ScriptedBleTransport *standardPeripheral(const QByteArray &level = QByteArray(1, char(87)))
    {
        // Created without a parent, because the device it is handed to adopts it. The order of the
        // calls below is the order of discovery, which the list of parsed services is compared
        // with.
        auto *link = new ScriptedBleTransport;
        link->addCharacteristic(kInfo, kModel, "Model 1");
        link->addCharacteristic(kBattery, kLevel, level);
        link->addCharacteristic(kCustom, kCustomChar);
        return link;
    }

    // Connected and discovered, with the real watchdog timer held still so
    // that only the test's ticks count.
    static void openAndStart(ProbeBleDevice &device)
    {
        device.open();
        ScriptedBleTransport::settle();
        device.start(250);
        // The pointer is used unchecked: start() must have given the device its timer by now.
        device.findChild<QTimer *>()->stop();
    }

private slots:
    // Qt Test calls init() before every test function and again before every data row, so each row
    // counts its console lines from zero.
    void init() { GlobalConsole::ClearText(); }
    void cleanupTestCase() { GlobalConsole::freeData(); }

    void openConnectsDiscoversAndReadsTheBattery()
    {
        auto *link = standardPeripheral();
        ProbeBleDevice device(peripheral(), link);
        QSignalSpy states(&device, &AbstractDevice::connectionStateChanged);
        QSignalSpy battery(&device, &AbstractDevice::batteryLevelUpdated);
        QVERIFY(device.hasBattery());

        device.open();
        // Checked before settle(): the scripted answer is only posted, so open() by itself gets no
        // further than waiting.
        QCOMPARE(device.connectionState(), AbstractDevice::AWAITING_CONNECTION);
        QCOMPARE(link->connectCalls, 1);
        ScriptedBleTransport::settle();

        QCOMPARE(link->discoverCalls, 1);
        QCOMPARE(consoleCount(QStringLiteral("BLE_DEVICE <span style=\"color: #3C0\">CONNECTED</span>")), 1);
        QCOMPARE(consoleCount(QStringLiteral("BLE_DEVICE DEVICE DISCOVERY FINISHED")), 1);
        // Every service but Battery goes to the driver, Device Information too.
        QCOMPARE(device.parsed, QList<QBluetoothUuid>({kInfo, kCustom}));
        QVERIFY(link->detailRequests.contains(kInfo));
        // The base needs the battery service's details for itself, even though the driver is not
        // given that service.
        QVERIFY(link->detailRequests.contains(kBattery));
        QCOMPARE(battery.count(), 1);
        QCOMPARE(device.batteryLevel(), 87);
        // Connected only once the driver or its first block says so.
        QCOMPARE(device.connectionState(), AbstractDevice::AWAITING_CONNECTION);
        // The single change is the one to AWAITING_CONNECTION; being linked and discovered added
        // none.
        QCOMPARE(states.count(), 1);
        device.pushBlock({{1.0f}});
        QCOMPARE(device.connectionState(), AbstractDevice::CONNECTED);
    }

    void batteryValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("reports");

        QTest::newRow("plain") << QByteArray(1, char(42)) << 42 << 1;
        // As a signed char, 200 would be -56. It has to be read as unsigned and then limited to
        // 100.
        QTest::newRow("above 100 is capped") << QByteArray(1, char(200)) << 100 << 1;
        // Read as signed, 0xFF would be -1, the same number the device gives when it has no
        // battery level.
        QTest::newRow("unsigned byte") << QByteArray(1, char(0xFF)) << 100 << 1;
        // The length is passed explicitly. The second byte, 0x63 or 99, must neither replace the 5
        // nor be joined to it.
        QTest::newRow("only the first byte") << QByteArray("\x05\x63", 2) << 5 << 1;
        QTest::newRow("empty is ignored") << QByteArray("") << -1 << 0;
    }

    void batteryValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, level);
        QFETCH(int, reports);

        auto *link = standardPeripheral(value);
        ProbeBleDevice device(peripheral(), link);
        QSignalSpy battery(&device, &AbstractDevice::batteryLevelUpdated);
        device.open();
        ScriptedBleTransport::settle();
        QCOMPARE(device.batteryLevel(), level);
        QCOMPARE(battery.count(), reports);

        // A second read of the same value reports nothing new.
        QVERIFY(device.readBattery());
        ScriptedBleTransport::settle();
        QCOMPARE(battery.count(), reports);
    }

    void readsOfOtherCharacteristicsLeaveTheBatteryAlone()
    {
        auto *link = standardPeripheral();
        // A single byte of 12 would pass for a battery level if the handler went by the value's
        // form and not by its source.
        link->setReadValue(kInfo, kModel, QByteArray(1, char(12)));
        ProbeBleDevice device(peripheral(), link);
        device.open();
        ScriptedBleTransport::settle();
        QCOMPARE(device.batteryLevel(), 87);
        // The level's own id, but under the Device Information service: service and characteristic
        // must both match before a value counts as battery.
        emit link->characteristicRead(BleHandle::forCharacteristic(kInfo, kLevel), QByteArray(1, char(3)));
        ScriptedBleTransport::settle();
        QCOMPARE(device.batteryLevel(), 87);
    }

    void peripheralWithoutBattery()
    {
        auto *link = new ScriptedBleTransport;
        link->addCharacteristic(kCustom, kCustomChar);
        ProbeBleDevice device(peripheral(), link);
        device.open();
        ScriptedBleTransport::settle();
        QCOMPARE(device.batteryLevel(), -1);
        // Without a battery characteristic readBattery() returns false, and the level stays at -1.
        QVERIFY(!device.readBattery());
        QCOMPARE(device.parsed, QList<QBluetoothUuid>({kCustom}));
    }

    void linkLossAndErrorsEndInOneDisconnected_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("line");
        QTest::newRow("link lost") << false
                                   << QStringLiteral("BLE_DEVICE <span style=\"color: #C09\">DISCONNECTED</span>");
        QTest::newRow("stack error")
            << true
            << QStringLiteral("BLE_DEVICE <span style=\"color: red\">DEVICE ERROR: RemoteHostClosedError</span>");
    }

    void linkLossAndErrorsEndInOneDisconnected()
    {
        QFETCH(bool, error);
        QFETCH(QString, line);

        auto *link = standardPeripheral();
        ProbeBleDevice device(peripheral(), link);
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        device.open();
        ScriptedBleTransport::settle();
        // The first block makes the device CONNECTED, so the loss below hits a running session and
        // not one still being set up.
        device.pushBlock({{1.0f}});
        // Each row plays one event only. An error must end the session by itself, with no
        // disconnected() from the transport following it.
        if (error)
            link->playError(QStringLiteral("RemoteHostClosedError"));
        else
            link->playDisconnected();
        QCOMPARE(disconnected.count(), 0); // queued: not inside the stack's emission
        ScriptedBleTransport::settle();
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
        QCOMPARE(consoleCount(line), 1);
    }

    void realStackWithoutAdapter()
    {
        // No transport is passed, so the device makes its own. The test expects a machine without
        // a usable Bluetooth adapter.
        ProbeBleDevice device(peripheral());
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        QSignalSpy connected(&device, &AbstractDevice::connected);
        device.open();
        // The real stack reports in its own time, so this waits up to two seconds for the signal.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 2000);
        QCOMPARE(consoleCount(QStringLiteral(
                     "<span style=\"color: red\">DEVICE ERROR: InvalidBluetoothAdapterError</span>")),
                 1);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
        QCOMPARE(connected.count(), 0);
        // Gives a second disconnected() still in the queue the chance to arrive before the count
        // is checked again.
        ScriptedBleTransport::settle();
        QCOMPARE(disconnected.count(), 1);
    }

    void devicesMadeElsewhereTakeTheInstalledTransport()
    {
        // Code that makes device objects itself (the hub) gets the test's
        // peripheral through the factory.
        ScriptedBleTransport *made = nullptr;
        BleTransport::setFactory([&made](const QBluetoothDeviceInfo &info, QObject *parent) {
            made = standardPeripheral();
            // The parent passed in is the device under construction, which thereby owns the
            // transport and deletes it.
            made->setParent(parent);
            made->setObjectName(info.name());
            return made;
        });
        ProbeBleDevice device(peripheral());
        // The factory is shared by the whole process. It can be removed at once, as the device has
        // taken its transport during construction, and later tests must not meet a lambda that
        // refers to this function's local variable.
        BleTransport::setFactory({});
        QVERIFY(made);
        QCOMPARE(made->parent(), &device);
        QCOMPARE(made->objectName(), QStringLiteral("Probe (0042)"));
        device.open();
        ScriptedBleTransport::settle();
        QCOMPARE(made->connectCalls, 1);
        QCOMPARE(device.batteryLevel(), 87);
    }

    void closedDeviceIsSpent()
    {
        auto *link = standardPeripheral();
        QPointer<ScriptedBleTransport> watch(link);
        ProbeBleDevice device(peripheral(), link);
        device.close();
        QCOMPARE(link->disconnectCalls, 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV CLOSING DEVICE")), 1);
        // The transport survives close() itself and goes while the event loop runs. From here on
        // `link` must not be used; the QPointer turns null when the object is deleted.
        QTRY_VERIFY(!watch); // let go
        // Opening again has no effect, and the second close() writes no further line.
        device.open();
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
        device.close();
        QCOMPARE(consoleCount(QStringLiteral("ZV CLOSING DEVICE")), 1);
    }

    // The system's date and time set during the silence changes nothing:
    // the silence is measured in real time.
    void silenceStopsTheDeviceOnce_data()
    {
        QTest::addColumn<qint64>("wallStepMs");
        QTest::newRow("unstepped") << 0LL;
        QTest::newRow("system time set forward an hour") << 3600000LL;
        QTest::newRow("system time set back an hour") << -3600000LL;
    }
    void silenceStopsTheDeviceOnce()
    {
        QFETCH(qint64, wallStepMs);
        // Declared before the device, so it is destroyed after it and the device never outlives
        // its clock.
        FakeClock clock;
        ProbeBleDevice device(peripheral(), standardPeripheral());
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        openAndStart(device);
        device.pushBlock({{1.0f, 2.0f}});
        QCOMPARE(device.connectionState(), AbstractDevice::CONNECTED);

        // Seven seconds without data are still tolerated; the first tick
        // beyond stops the device, and later ticks do nothing more.
        for (int second = 1; second <= 7; ++second) {
            // The step falls in the middle of the silence and moves the system time only; the
            // ticks still advance one second each.
            if (second == 3)
                clock.stepWall(wallStepMs);
            tick(device, clock);
        }
        QCOMPARE(device.innerStops, 0);
        // With the block at 0 ms, the seventh tick sees 7000 ms of silence, which is still
        // allowed. The eighth sees 8000 ms and stops the device without another watch call, so the
        // count stays at 7.
        QCOMPARE(device.watchCalls, 7);
        tick(device, clock);
        QCOMPARE(device.innerStops, 1);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
        // tick() fires the timer even if the device has stopped it, so a late timeout must not
        // lead to a second stop.
        for (int second = 0; second < 3; ++second)
            tick(device, clock);
        QCOMPARE(device.innerStops, 1);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(device.watchCalls, 7);
    }

    // The window's thread held up for a minute: the first tick after it
    // cannot tell silence from notifications still waiting in the queue,
    // and leaves the device running; silence counts from that tick, so a
    // device that died meanwhile is stopped seven seconds later.
    void heldThreadIsNoSilence_data()
    {
        QTest::addColumn<bool>("queuedData");
        QTest::newRow("notifications waited in the queue") << true;
        QTest::newRow("device died meanwhile") << false;
    }
    void heldThreadIsNoSilence()
    {
        QFETCH(bool, queuedData);
        FakeClock clock;
        ProbeBleDevice device(peripheral(), standardPeripheral());
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        openAndStart(device);
        device.pushBlock({{1.0f}});
        tick(device, clock);
        // With the second that tick() adds, 61 seconds lie between two ticks, far beyond the limit
        // for silence.
        clock.advance(60000);
        tick(device, clock);
        QCOMPARE(device.innerStops, 0);
        // The clock has not moved since the late tick, so in both rows the silence starts at the
        // same moment: seven more ticks pass and the eighth stops the device.
        if (queuedData)
            device.pushBlock({{1.0f}});
        for (int second = 1; second <= 7; ++second)
            tick(device, clock);
        QCOMPARE(device.innerStops, 0);
        tick(device, clock);
        QCOMPARE(device.innerStops, 1);
        QCOMPARE(disconnected.count(), 1);
    }

    void dataKeepsTheWatchdogQuiet()
    {
        FakeClock clock;
        ProbeBleDevice device(peripheral(), standardPeripheral());
        openAndStart(device);
        // Twenty seconds is well beyond the limit, but no gap between blocks is longer than one.
        for (int second = 0; second < 20; ++second) {
            device.pushBlock({{1.0f}});
            tick(device, clock);
        }
        QCOMPARE(device.innerStops, 0);
        QCOMPARE(device.watchCalls, 20);
        QCOMPARE(device.ticks(), 20);
    }

    void secondWatchKeepsTheTimerAndTicks()
    {
        FakeClock clock;
        ProbeBleDevice device(peripheral(), standardPeripheral());
        openAndStart(device);
        QTimer *timer = device.findChild<QTimer *>();
        QCOMPARE(timer->interval(), 1000);
        device.pushBlock({{1.0f, 2.0f, 3.0f}});
        tick(device, clock);
        tick(device, clock);
        QCOMPARE(device.ticks(), 2);
        device.restartWatch();
        // A second timer would double the ticks, and findChild() in tick() could pick either one.
        QCOMPARE(device.findChildren<QTimer *>().count(), 1);
        // openAndStart() had stopped this timer, so being active shows that the same object was
        // started again.
        QVERIFY(timer->isActive());
        // The ticks go on from 2 while the packet count and the time of the last data start
        // afresh. The battery's 600-tick round is therefore not set back by a restart.
        QCOMPARE(device.ticks(), 2);
        QCOMPARE(device.counter()->packets(), 0);
        QCOMPARE(device.counter()->lastDataTimestamp(), clock.monotonicNow());
    }

    void batteryIsReadAgainEvery600Ticks()
    {
        FakeClock clock;
        auto *link = standardPeripheral();
        ProbeBleDevice device(peripheral(), link);
        openAndStart(device);
        // Opening reads the battery already, so only reads beyond this number count.
        const int readsAfterStart = int(link->reads.count());
        for (int second = 0; second < 599; ++second) {
            // Data has to arrive every second, or the watchdog would stop the device long before
            // tick 600.
            device.pushBlock({{1.0f}});
            tick(device, clock);
        }
        QCOMPARE(link->reads.count(), readsAfterStart);
        device.pushBlock({{1.0f}});
        tick(device, clock);
        QCOMPARE(link->reads.count(), readsAfterStart + 1);
        QCOMPARE(link->reads.last(), BleHandle::forCharacteristic(kBattery, kLevel));
        // The 600th tick reads the battery and sets the counter back to 0, which begins the next
        // round.
        QCOMPARE(device.ticks(), 0);
    }

    void stopDuringStopReturnsAtOnce()
    {
        ProbeBleDevice device(peripheral(), standardPeripheral());
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        device.open();
        ScriptedBleTransport::settle();
        device.pushBlock({{1.0f}});
        // Calls stop() again while the first call is still at work. The inner call must return
        // true without stopping the driver, reporting or logging a second time.
        device.duringStop = [&device] { QVERIFY(device.stop()); };
        QVERIFY(device.stop());
        QCOMPARE(device.innerStops, 1);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(consoleCount(QStringLiteral("CLOSING DEVICE")), 1);
    }

    // The diagnostic dump names the service, each characteristic with its
    // access words and flags, and each descriptor with its type.
    void serviceDump()
    {
        using B = AbstractBleDevice;
        const QBluetoothUuid service(quint16(0x180F));
        const QBluetoothUuid level(quint16(0x2A19));
        const QBluetoothUuid control(quint16(0x2A24));
        const QBluetoothUuid cccd(quint16(0x2902));
        const QList<B::CharacteristicDump> characteristics{
            {level, QStringLiteral("Battery Level"),
             QLowEnergyCharacteristic::Read | QLowEnergyCharacteristic::Notify,
             {{cccd, QStringLiteral("Client Characteristic Configuration"), cccd, true}}},
            {control, QStringLiteral("Control"), QLowEnergyCharacteristic::Write, {}},
            {control, QString(), QLowEnergyCharacteristic::Broadcasting, {}}};
        // In the last characteristic both the name and the access words are empty, which leaves
        // three spaces before 0x01. Its id repeats the one before it, and both are listed.
        QCOMPARE(B::serviceDumpLines(QStringLiteral("battery"), service, characteristics),
                 QStringList({"PARSING SERVICE battery " + service.toString() + " 3 chars",
                              "CHARACTERISTIC " + level.toString() + " Battery Level READ NOTIFY  0x12",
                              "  DESCRIPTORS " + cccd.toString() + " Client Characteristic Configuration "
                                  + cccd.toString() + " valid",
                              "CHARACTERISTIC " + control.toString() + " Control WRITE  0x08",
                              "CHARACTERISTIC " + control.toString() + "   0x01"}));
        QCOMPARE(B::serviceDumpLines(QStringLiteral("empty"), service, {}),
                 QStringList({"PARSING SERVICE empty " + service.toString() + " 0 chars"}));

        // Has to be set before the call. The test fails if the message does not come, so this also
        // checks that a null service is reported and not dereferenced.
        QTest::ignoreMessage(QtDebugMsg, "PARSING SERVICE gone none");
        B::parseService(nullptr, QStringLiteral("gone"));
    }
};

// Runs on a QCoreApplication: the event loop that settle() needs is there, but no display is
// required.
QTEST_GUILESS_MAIN(tst_AbstractBleDevice)
#include "tst_AbstractBleDevice.moc"
