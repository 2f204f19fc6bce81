/*
 * Tests DravisoneDevice from advertised name to data blocks against a ScriptedBleTransport that
 * plays the headband. A test opens the device, calls settle() to let the scripted answers and
 * queued calls run, starts it, and then inspects the writes on the link, the device's signals and
 * the lines in GlobalConsole. Notifications pushed into the link come out as blocks after the next
 * settle(). Time comes from a FakeClock and watchdog ticks are fired by hand, so seconds of
 * streaming or silence pass at once. The device takes over the link, and once it has stopped and
 * settle() has run the link must not be touched again.
 */
#include <QtTest>

#include "BlockSpy.h"
#include "DravisoneDevice.h"
#include "FakeClock.h"
#include "GlobalConsole.h"
#include "HeadbandFrameEncoder.h"
#include "ScriptedBleTransport.h"

#include <QBluetoothAddress>
#include <QTimer>

namespace enc = HeadbandFrameEncoder;

namespace {
const QBluetoothUuid kMain = DravisoneDevice::mainServiceUuid();
const QBluetoothUuid kData = DravisoneDevice::dataCharacteristicUuid();
const QBluetoothUuid kControl = DravisoneDevice::controlCharacteristicUuid();
// The descriptor that switches notifications: the tests expect 01 00 written to it for on and 00
// 00 for off. The cast to quint16 selects the constructor for short Bluetooth UUIDs.
const QBluetoothUuid kCccd(quint16(0x2902));
const QBluetoothUuid kInfo(quint16(0x180A));
const QBluetoothUuid kModel(quint16(0x2A24));
const QBluetoothUuid kRevision(quint16(0x2A26));
const QBluetoothUuid kBattery(quint16(0x180F));
const QBluetoothUuid kLevel(quint16(0x2A19));

QBluetoothDeviceInfo advertised(const QString &name)
{
    // The address is a dummy; the name is what matters, since channels, rate and frame layout all
    // follow from it.
    QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

// A headband as it answers: main service (data with its notification switch,
// control), Device Information (model, revision), Battery. A null revision
// is left unanswered.
ScriptedBleTransport *headband(const QByteArray &revision = QByteArray("v1.3 build 7"))
{
    // Returned without an owner: the caller must hand it to a DravisoneDevice and may use its own
    // pointer only while that device keeps the link.
    auto *link = new ScriptedBleTransport;
    link->addCharacteristic(kMain, kData, {}, {kCccd});
    link->addCharacteristic(kMain, kControl);
    link->addCharacteristic(kInfo, kModel, "ZV-HB");
    link->addCharacteristic(kInfo, kRevision, revision);
    // The battery level is a single byte holding the percentage, here 64, not the digits as text.
    link->addCharacteristic(kBattery, kLevel, QByteArray(1, char(64)));
    return link;
}

int consoleCount(const QString &text)
{
    // Counts occurrences of a substring, so a short text also matches inside longer lines. Callers
    // include the prefix or the ending where that would blur the result.
    return int(GlobalConsole::currentText().count(text));
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// One group of samples for every channel, distinct per group.
QList<QList<qint32>> groupCounts(int group, int channels)
{
    QList<QList<qint32>> counts(channels);
    for (int c = 0; c < channels; ++c) {
        for (int j = 0; j < enc::samplesPerGroup(channels); ++j)
            counts[c].append(enc::testCount(group, c, j));
    }
    return counts;
}

QTimer *watchdog(DravisoneDevice &device)
{
    // Finds the first QTimer below the device. This is the watchdog as long as the device has no
    // other timer, and it is null until a start has created it.
    return device.findChild<QTimer *>();
}

// Fires the watchdog as its timer would.
void tick(DravisoneDevice &device)
{
    // Calling the signal by name through the meta-object runs the connected slots without any time
    // passing. The settle() after it lets the work they queued finish, such as the release of the
    // link after a stop. The watchdog must exist by now.
    QMetaObject::invokeMethod(watchdog(device), "timeout");
    ScriptedBleTransport::settle();
}
} // namespace

class tst_DravisoneDevice : public QObject
{
    Q_OBJECT

    // Opened, discovered and started at `rate`; the real watchdog timer is
    // held still so that only the test's ticks count.
    static void openAndStart(DravisoneDevice &device, int rate = 125)
    {
        device.open();
        // Start works only after discovery, and the scripted discovery answers arrive here.
        ScriptedBleTransport::settle();
        // A failing QVERIFY returns from this helper but not from the test that called it, which
        // goes on to its own checks.
        QVERIFY(device.start(rate));
        // Guards the dereference in the next statement.
        QVERIFY(watchdog(device));
        watchdog(device)->stop();
    }

    // `seconds` seconds of `groups` 80-byte groups per second, evenly spread
    // on the fake clock, with a watchdog tick at the end of each second.
    static void stream(DravisoneDevice &device, ScriptedBleTransport *link, FakeClock &clock,
                       int seconds, int groups, uchar &counter)
    {
        for (int s = 0; s < seconds; ++s) {
            for (int g = 0; g < groups; ++g) {
                // The division drops the remainder: 42 groups are 23 ms apart and cover 966 ms.
                // groups must be at least 1, and above 1000 the step becomes 0.
                clock.advance(1000 / groups);
                link->notify(kMain, kData, enc::group80(counter, groupCounts(g, device.channelCount())));
                // A group spans four counter values, and the cast wraps 252 + 4 to 0. The counter
                // belongs to the caller, so a later call or notification can carry on the sequence
                // without a gap.
                counter = uchar(counter + 4);
                ScriptedBleTransport::settle();
            }
            // Adds what the division left over, 34 ms for 42 groups, so that the tick falls on the
            // full second.
            clock.advance(1000 - (1000 / groups) * groups);
            tick(device);
        }
    }

private slots:
    // QtTest calls this before each test function and each data row, so the console counts below
    // cover one row alone.
    void init() { GlobalConsole::ClearText(); }
    void cleanupTestCase() { GlobalConsole::freeData(); }

    void capabilityByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("layout6x3");

        const QStringList ecg{"ECG"};
        const QStringList eight{"O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"};
        const QStringList six{"O1", "T3", "Fp1", "Fp2", "T4", "O2"};
        const QStringList four{"O1", "Fp1", "Fp2", "O2"};
        // This number in the brackets turns a name that would otherwise mean more channels into a
        // one-channel ECG device, and changes the shown name too. The number itself is kept.
        QTest::newRow("ECG by number 0035") << "ZV8G (0035)" << ecg << 1000 << "Kavrolinth (0035)" << "0035" << false;
        QTest::newRow("ECG by number 0030") << "ZV8G (0030)" << ecg << 1000 << "Kavrolinth (0030)" << "0030" << false;
        QTest::newRow("two-lead ECG") << "Kavrolinth-2 (12)" << QStringList{"ECG", "ECG2"} << 500
                                      << "Kavrolinth-2 (12)" << "12" << false;
        QTest::newRow("any Ka name") << "Kavrolinth (77)" << ecg << 1000 << "Kavrolinth (77)" << "77" << false;
        QTest::newRow("two EEG channels") << "ZV8G (2C01)" << QStringList{"O1", "O2"} << 250
                                          << "ZV8G (2C01)" << "2C01" << false;
        QTest::newRow("four, prefix in any case") << "dravisone-4 (9)" << four << 125 << "dravisone-4 (9)" << "9" << false;
        // An empty serial column means that the serial number is not checked for this row.
        QTest::newRow("four, short prefix") << "RQ4" << four << 125 << "RQ4" << "" << false;
        // The shown name has 6C in place of 6G, while the advertised name still selects the 6x3
        // layout. The 6E row below gets that layout without being renamed.
        QTest::newRow("six, 6G layout") << "Zindrapo6G (0101)" << six << 125 << "Zindrapo6C (0101)" << "0101" << true;
        QTest::newRow("six, 6E layout") << "ZV6E (3)" << six << 125 << "ZV6E (3)" << "3" << true;
        // Six channels alone do not mean 6x3 frames: this family has the channels but keeps the
        // default layout.
        QTest::newRow("six by family") << "Marne-Tide (5)" << six << 125 << "Marne-Tide (5)" << "5" << false;
        QTest::newRow("six, Cobrux") << "Cobrux" << six << 125 << "Cobrux" << "" << false;
        QTest::newRow("eight by default") << "ZV8 (0001)" << eight << 125 << "ZV8 (0001)" << "0001" << false;
        QTest::newRow("brackets the wrong way") << "ZV8 )1(" << eight << 125 << "ZV8 )1(" << "" << false;
    }

    void capabilityByName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, channels);
        QFETCH(int, rate);
        QFETCH(QString, shownName);
        QFETCH(QString, serial);
        QFETCH(bool, layout6x3);

        // The capability is worked out from the name alone, without a connection. The device built
        // below from the same name, and never opened, must agree with it.
        const DeviceCapability capability = DravisoneDevice::capabilityByDeviceName(name);
        QCOMPARE(capability.channelNames, channels);
        QCOMPARE(capability.frequency, rate);
        QCOMPARE(capability.model, QStringLiteral("Dravisone"));

        DravisoneDevice device(advertised(name), new ScriptedBleTransport);
        QCOMPARE(device.channelNames(), channels);
        QCOMPARE(device.channelCount(), int(channels.size()));
        QCOMPARE(device.samplingRate(), float(rate));
        QCOMPARE(device.name(), shownName);
        // The private name keeps the advertised text even where name() shows a changed one, as in
        // the 0035 row.
        QCOMPARE(device.privateName(), name);
        QCOMPARE(device.isSupportFrameFormat6x3(), layout6x3);
        if (!serial.isEmpty())
            QCOMPARE(device.serialNumber(), serial);
        QCOMPARE(device.deviceType(), QStringLiteral("Dravisone"));
        QCOMPARE(device.deviceVersion(), QStringLiteral("1"));
        QVERIFY(device.hasBattery());
        QVERIFY(!device.hasImpedance());
    }

    void familyNames()
    {
        QCOMPARE(DravisoneDevice::ValidNames(),
                 QStringList({"Dravisone", "ZV", "Kavrolinth", "Marnetide", "Kavrolinth", "Marnetide",
                              "Marne-Tide", "Cobrux", "Co-brux"}));
        // The family name is matched at the start of the text and in any case, so "Belt ZV", which
        // has it at the end, is refused.
        QVERIFY(DravisoneDevice::isDravisoneName(QStringLiteral("zv8 (1)")));
        QVERIFY(DravisoneDevice::isDravisoneName(QStringLiteral("CO-BRUX 2")));
        QVERIFY(!DravisoneDevice::isDravisoneName(QStringLiteral("Belt ZV")));
        QVERIFY(!DravisoneDevice::isDravisoneName(QString()));
    }

    void firmwareCode_data()
    {
        QTest::addColumn<QString>("revision");
        QTest::addColumn<int>("code");
        // The first word counts, as major times 1000 plus minor: v1.2 gives 1002 and the build
        // number is ignored.
        QTest::newRow("word and build") << "v1.2 build 5" << 1002;
        QTest::newRow("one word") << "v1.3" << 1003;
        QTest::newRow("no v") << "2.10 rc" << 2010;
        QTest::newRow("major only") << "v1" << 1000;
        // A v is skipped in front of the minor number too, so this reads as 1.4.
        QTest::newRow("v inside") << "1.v4" << 1004;
        QTest::newRow("not a number") << "abc def" << 0;
        // An unreadable minor part counts as 0 and the major part stays; an unreadable major part
        // makes the whole code 0.
        QTest::newRow("minor not a number") << "v1.x" << 1000;
        QTest::newRow("empty") << "" << 0;
        // 99999999 times 1000 does not fit into an int, so the code falls back to 0.
        QTest::newRow("out of range") << "v99999999.1" << 0;
    }

    void firmwareCode()
    {
        QFETCH(QString, revision);
        QFETCH(int, code);
        QCOMPARE(DravisoneDevice::firmwareCodeFromRevision(revision), code);
    }

    void discoveryReadsTheRevision()
    {
        auto *link = headband("v1.3");
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        QSignalSpy model(&device, &AbstractDevice::modelDiscovered);
        QSignalSpy info(&device, &AbstractDevice::deviceInfoChanged);
        device.open();
        ScriptedBleTransport::settle();
        // The answer "v1.3" becomes code 1003 and is shown without the v.
        QCOMPARE(device.firmwareVersion(), QStringLiteral("1.3"));
        QCOMPARE(model.count(), 1);
        QCOMPARE(info.count(), 1);
        QCOMPARE(device.batteryLevel(), 64);
        QCOMPARE(consoleCount(QStringLiteral("ZV ALL EEG CHARS VALID")), 1);
        QVERIFY(link->writes.isEmpty()); // nothing starts by itself
    }

    void missingCharacteristics_data()
    {
        QTest::addColumn<bool>("data");
        QTest::addColumn<bool>("cccd");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QStringList>("lines");
        // Without the data characteristic its notification descriptor is not reported as well, so
        // there is one line, not two.
        QTest::newRow("no data") << false << false << true << QStringList{"CHAR DATA NOT VALID"};
        QTest::newRow("no switch") << true << false << true
                                   << QStringList{"CHAR DATA NOTIFICATION DESCRIPTOR NOT VALID"};
        QTest::newRow("no control") << true << true << false << QStringList{"CHAR CONTROL NOT VALID"};
        QTest::newRow("neither") << true << false << false
                                 << QStringList{"CHAR DATA NOTIFICATION DESCRIPTOR NOT VALID",
                                                "CHAR CONTROL NOT VALID"};
    }

    void missingCharacteristics()
    {
        QFETCH(bool, data);
        QFETCH(bool, cccd);
        QFETCH(bool, control);
        QFETCH(QStringList, lines);

        auto *link = new ScriptedBleTransport;
        if (data)
            link->addCharacteristic(kMain, kData, {}, cccd ? QList<QBluetoothUuid>{kCccd} : QList<QBluetoothUuid>{});
        if (control)
            link->addCharacteristic(kMain, kControl);
        link->addCharacteristic(kInfo, kRevision, "v1.3");
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        device.open();
        ScriptedBleTransport::settle();
        for (const QString &line : lines)
            QCOMPARE(consoleCount(QStringLiteral("ZV ") + line), 1);
        QCOMPARE(consoleCount(QStringLiteral("ALL EEG CHARS VALID")), 0);
        // With any of the three parts missing, start refuses before the first write, so a headband
        // is not left half started.
        QVERIFY(!device.start(125));
        QCOMPARE(consoleCount(QStringLiteral("ZV START ERROR: NOT ALL SERVICES DISCOVERED")), 1);
        QVERIFY(link->writes.isEmpty());
    }

    void startCommand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("revision");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<float>("rateAfter");

        // The second command byte is the rate divided by 125: 1 for 125 Hz, 2 for 250, 4 for 500,
        // 8 for 1000. The first byte is 1 for firmware before 1.3, 3 from 1.3 on, and 2 for the
        // 6x3 layout whatever the firmware.
        QTest::newRow("1.2 at 125") << "ZV8 (0001)" << QByteArray("v1.2") << 125 << bytes({1, 1}) << 125.0f;
        QTest::newRow("1.2 at 300") << "ZV8 (0001)" << QByteArray("v1.2") << 300 << bytes({1, 1}) << 125.0f;
        QTest::newRow("1.3 at 250") << "ZV8 (0001)" << QByteArray("v1.3") << 250 << bytes({3, 2}) << 250.0f;
        // 300 Hz has no command byte, so the device asks for 125 Hz and samplingRate() follows
        // what was asked for, not what the caller wanted.
        QTest::newRow("1.3 at 300") << "ZV8 (0001)" << QByteArray("v1.3 b") << 300 << bytes({3, 1}) << 125.0f;
        QTest::newRow("2.0 at 500") << "ZV8G (2C01)" << QByteArray("2.0") << 500 << bytes({3, 4}) << 500.0f;
        QTest::newRow("ECG at 1000") << "Kavrolinth (7)" << QByteArray("v1.5") << 1000 << bytes({3, 8}) << 1000.0f;
        // An unanswered revision does not hold up a start after discovery; the device is then
        // treated like one with old firmware.
        QTest::newRow("unknown firmware") << "ZV8 (0001)" << QByteArray() << 125 << bytes({1, 1}) << 125.0f;
        QTest::newRow("6x3 layout") << "Zindrapo6G (0101)" << QByteArray("v1.3") << 125 << bytes({2, 1}) << 125.0f;
        QTest::newRow("6x3 layout at 250") << "RQ6E" << QByteArray("v1.0") << 250 << bytes({2, 2}) << 250.0f;
    }

    void startCommand()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, revision);
        QFETCH(int, rate);
        QFETCH(QByteArray, command);
        QFETCH(float, rateAfter);

        auto *link = headband(revision);
        DravisoneDevice device(advertised(name), link);
        openAndStart(device, rate);
        // Exactly two writes: a third would mean that the device was started twice or that
        // something was sent during discovery.
        QCOMPARE(link->writes.size(), 2);
        // Notifications on first, then the command, with response.
        QCOMPARE(link->writes[0].target.descriptor, kCccd);
        QCOMPARE(link->writes[0].value, bytes({1, 0}));
        QCOMPARE(link->writes[1].target.characteristic, kControl);
        QCOMPARE(link->writes[1].value, command);
        QCOMPARE(link->writes[1].mode, BleTransport::WriteMode::WithResponse);
        QCOMPARE(device.samplingRate(), rateAfter);
        // The log line names the rate passed to start, so it says 300 even where the device falls
        // back to 125.
        QCOMPARE(consoleCount(QStringLiteral("ZV START @%1Hz").arg(rate)), 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV START NOTIFY")), 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV START ADC")), 1);
        ScriptedBleTransport::settle();
        // This line reports the completed write and is looked for after settle(). It shows the
        // command bytes in hex, for example 03 01.
        QCOMPARE(consoleCount(QStringLiteral("ZV ADC WRITTEN - ") + QString::fromLatin1(command.toHex(' '))), 1);
    }

    void startBeforeDiscoveryWaitsForIt_data()
    {
        QTest::addColumn<bool>("revisionFirst");
        QTest::newRow("characteristics, then revision") << false;
        QTest::newRow("revision, then characteristics") << true;
    }

    void startBeforeDiscoveryWaitsForIt()
    {
        QFETCH(bool, revisionFirst);

        auto *link = headband(QByteArray()); // the test plays the revision
        // Keeps the link from answering the service details by itself, so that the test decides
        // which half of discovery arrives first.
        link->answerDetails = false;
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        device.open();
        // The call returns false, but the wish and its rate are remembered: the command checked at
        // the end carries 250 Hz though start is not called again.
        QVERIFY(!device.start(250));
        QCOMPARE(consoleCount(QStringLiteral("START ERROR: NOT ALL SERVICES DISCOVERED")), 1);
        ScriptedBleTransport::settle(); // connected, services listed, details asked for
        link->playDetailsDiscovered(kInfo);
        ScriptedBleTransport::settle();
        if (revisionFirst) {
            link->playRead(kInfo, kRevision, "v1.3");
            ScriptedBleTransport::settle();
            // The revision alone cannot start anything, as the control characteristic is not known
            // yet.
            QVERIFY(link->writesTo(kControl).isEmpty());
            link->playDetailsDiscovered(kMain);
        } else {
            link->playDetailsDiscovered(kMain);
            ScriptedBleTransport::settle();
            // The characteristics alone are not enough for the remembered start either: the first
            // command byte depends on the firmware, and 1.3 needs 3 instead of 1.
            QVERIFY(link->writesTo(kControl).isEmpty());
            link->playRead(kInfo, kRevision, "v1.3");
        }
        ScriptedBleTransport::settle();
        // 3 stands for firmware 1.3 and 2 for 250 Hz. A single entry shows that the two halves of
        // discovery together led to one start.
        QCOMPARE(link->writesTo(kControl), QList<QByteArray>{bytes({3, 2})});
        QCOMPARE(link->writesTo(kData, kCccd), QList<QByteArray>{bytes({1, 0})});
        QCOMPARE(device.samplingRate(), 250.0f);
        // The later start sets up the watchdog as a direct one does. Here it is left running, to
        // show that it is active.
        QVERIFY(watchdog(device));
        QVERIFY(watchdog(device)->isActive());
    }

    void handlersDuringTheStartWaitDoNotStartAgain()
    {
        // Both the finished discovery and a second revision answer reach the
        // device while the first start waits: still one start command.
        auto *link = headband(QByteArray());
        link->answerDetails = false;
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        device.open();
        ScriptedBleTransport::settle();
        link->playDetailsDiscovered(kInfo);
        ScriptedBleTransport::settle();
        QVERIFY(!device.start(125));
        link->playRead(kInfo, kRevision, "v1.3"); // start fails: main service unknown
        ScriptedBleTransport::settle();
        link->playDetailsDiscovered(kMain);        // starts, and waits
        link->playRead(kInfo, kRevision, "v1.3"); // arrives during the wait
        link->playRead(kInfo, kRevision, "v1.3");
        ScriptedBleTransport::settle();
        QCOMPARE(link->writesTo(kControl), QList<QByteArray>{bytes({3, 1})});
        QCOMPARE(link->writesTo(kData, kCccd).size(), 1);
        // A second start could also show as a second watchdog. The watchdog() helper relies on
        // there being one timer.
        QCOMPARE(device.findChildren<QTimer *>().size(), 1);
    }

    void notificationsBecomeBlocks()
    {
        FakeClock clock;
        auto *link = headband();
        DravisoneDevice device(advertised(QStringLiteral("ZV4 (2)")), link);
        BlockSpy spy(&device);
        QSignalSpy connected(&device, &AbstractDevice::connected);
        openAndStart(device);

        const QList<QList<qint32>> counts = groupCounts(0, 4);
        const QList<QByteArray> frames = enc::defaultGroup(0, counts);
        for (const QByteArray &frame : frames)
            link->notify(kMain, kData, frame);
        QVERIFY(spy.blocks.isEmpty()); // queued, not inside the stack's emission
        ScriptedBleTransport::settle();
        QCOMPARE(spy.blocks.size(), 1);
        QVERIFY(spy.allBlocksHave(4));
        QCOMPARE(spy.samplesPerChannel(), 3);
        // Checks the first sample of the last channel, so channels in the wrong order would show.
        // The factor is the one the decoder uses per count.
        QCOMPARE(spy.channel(3).first(), float(double(counts[3][0]) * 256.0 * 1.8626451492309568e-4));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(device.connectionState(), AbstractDevice::CONNECTED);

        // Notifications of other characteristics are not data.
        link->notify(kMain, kControl, enc::group80(4, counts));
        link->notify(kInfo, kData, enc::group80(4, counts));
        ScriptedBleTransport::settle();
        QCOMPARE(spy.blocks.size(), 1);

        // A notification of a size no layout knows gives nothing.
        link->notify(kMain, kData, enc::group80(4, counts));
        link->notify(kMain, kData, QByteArray(7, '\x01'));
        ScriptedBleTransport::settle();
        // The 80-byte group adds the second block and the 7 bytes add none.
        QCOMPARE(spy.blocks.size(), 2);
    }

    void stopWithAndWithoutAcknowledgement_data()
    {
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("acknowledged") << true;
        QTest::newRow("no answer") << false;
    }

    void stopWithAndWithoutAcknowledgement()
    {
        QFETCH(bool, acknowledged);

        auto *link = headband();
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        openAndStart(device);
        link->notify(kMain, kData, enc::group80(0, groupCounts(0, 8)));
        ScriptedBleTransport::settle();
        QCOMPARE(device.connectionState(), AbstractDevice::CONNECTED);
        // Drops the two start writes, so that the indexes below count from the first stop write.
        link->writes.clear();
        if (!acknowledged)
            link->acks = ScriptedBleTransport::Acks::Never;

        QVERIFY(device.stop());
        // The link is inspected before the next settle(), because the stopped device releases it
        // after that. The order is the reverse of starting: first the stop command, then
        // notifications off.
        QCOMPARE(link->writes.size(), 2);
        QCOMPARE(link->writes[0].target.characteristic, kControl);
        QCOMPARE(link->writes[0].value, bytes({0, 0}));
        QCOMPARE(link->writes[1].target.descriptor, kCccd);
        QCOMPARE(link->writes[1].value, bytes({0, 0}));
        QCOMPARE(consoleCount(QStringLiteral("ZV STOP ADC")), 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV STOP NOTIFY")), 1);
        // The acknowledgement decides only which line is logged. Either way stop() returns true,
        // the link is disconnected and the device ends as NOT_CONNECTED.
        QCOMPARE(consoleCount(QStringLiteral("ZV DEVICE STOPPED SUCCESSFULLY")), acknowledged ? 1 : 0);
        QCOMPARE(consoleCount(QStringLiteral("ZV <span style=\"color: #CC0\">DEVICE NOT STOPPED</span>")),
                 acknowledged ? 0 : 1);
        QCOMPARE(link->disconnectCalls, 1);
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);

        // The spent device ignores what was still queued and a second stop.
        BlockSpy spy(&device);
        // Called on a device that has already stopped: there must be no second disconnected
        // signal.
        device.stop();
        ScriptedBleTransport::settle();
        QVERIFY(spy.blocks.isEmpty());
        QCOMPARE(disconnected.count(), 1);
    }

    void stoppingAnIdleDeviceSendsNothing()
    {
        auto *link = headband();
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        device.open();
        ScriptedBleTransport::settle();
        // The device was opened but never started, so there is no stop command to send; it still
        // logs the closing and ends as NOT_CONNECTED.
        QVERIFY(device.stop());
        QVERIFY(link->writes.isEmpty());
        QCOMPARE(consoleCount(QStringLiteral("ZV CLOSING DEVICE")), 1);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
    }

    void silenceStopsOnce()
    {
        FakeClock clock;
        auto *link = headband();
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        openAndStart(device);
        uchar counter = 0;
        // 42 groups of 3 samples are 126 samples a second, close enough to 125 Hz to keep the data
        // rate check quiet.
        stream(device, link, clock, 3, 42, counter);
        // The stream ends some milliseconds after its last group. This extra group sets the time
        // of the last data to the present, so the loop below counts whole seconds of silence.
        link->notify(kMain, kData, enc::group80(counter, groupCounts(0, 8)));
        ScriptedBleTransport::settle(); // the last data: now
        QCOMPARE(device.connectionState(), AbstractDevice::CONNECTED);
        for (int second = 1; second <= 7; ++second) {
            clock.advance(1000);
            tick(device);
        }
        QCOMPARE(disconnected.count(), 0);
        // After seven silent seconds the control characteristic has still seen nothing but the
        // start command; the eighth second brings the stop.
        QCOMPARE(link->writesTo(kControl), QList<QByteArray>{bytes({3, 1})});
        clock.advance(1000);
        tick(device); // the stopped device lets its link go: `link` is gone
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV STOP ADC")), 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV ADC WRITTEN - 00 00")), 1);
        QCOMPARE(consoleCount(QStringLiteral("ZV DEVICE STOPPED SUCCESSFULLY")), 1);
        // More ticks on the stopped device must not stop it again: the signal and the closing line
        // both stay at one.
        for (int second = 0; second < 3; ++second) {
            clock.advance(1000);
            tick(device);
        }
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(consoleCount(QStringLiteral("CLOSING DEVICE")), 1);
    }

    void dataRateWatch_data()
    {
        QTest::addColumn<int>("groupsPerSecond");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("badLines");
        // 8 channels at 125 Hz: a group carries 3 samples per channel.
        QTest::newRow("right rate") << 42 << 15 << 0 << 0;
        // 25 groups of 3 samples are 75 a second, and 75 / 125 is 0.6, which still passes. 20
        // groups give 60, or 0.48, which does not.
        QTest::newRow("slightly slow") << 25 << 15 << 0 << 0;     // ratio 0.6
        QTest::newRow("too slow, nine ticks") << 20 << 9 << 0 << 9; // ratio 0.48
        // Each bad tick logs a line, but the signal waits for the tenth. The next row shows that
        // five more bad ticks do not repeat it.
        QTest::newRow("too slow, ten ticks") << 20 << 10 << 1 << 10;
        QTest::newRow("too slow, fifteen ticks") << 20 << 15 << 1 << 15;
        QTest::newRow("too fast") << 80 << 12 << 1 << 12;            // ratio 1.92
        QTest::newRow("almost nothing") << 5 << 15 << 0 << 0;       // ratio 0.12: no data yet
    }

    void dataRateWatch()
    {
        QFETCH(int, groupsPerSecond);
        QFETCH(int, seconds);
        QFETCH(int, reports);
        QFETCH(int, badLines);

        FakeClock clock;
        auto *link = headband();
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")), link);
        QSignalSpy wrong(&device, &AbstractDevice::wrongDataRate);
        openAndStart(device);
        uchar counter = 0;
        stream(device, link, clock, seconds, groupsPerSecond, counter);
        QCOMPARE(wrong.count(), reports);
        // The two searches do not overlap: the word between the prefix and WRONG keeps the
        // per-tick line from matching the text of the report.
        QCOMPARE(consoleCount(QStringLiteral("ZV WRONG DATA RATE!!!")), reports);
        QCOMPARE(consoleCount(QStringLiteral("ZV KINDA WRONG DATA RATE ")), badLines);
    }

    void realStackWithoutAdapter()
    {
        // Without a transport argument the device uses the real Bluetooth stack. The test expects
        // a machine without an adapter; with one, the error checked below would not appear.
        DravisoneDevice device(advertised(QStringLiteral("ZV8 (0001)")));
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        QSignalSpy connected(&device, &AbstractDevice::connected);
        device.open();
        // The failure arrives through the event loop, so this keeps processing events until the
        // signal comes, for at most two seconds.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 2000);
        QCOMPARE(consoleCount(QStringLiteral(
                     "BLE_DEVICE <span style=\"color: red\">DEVICE ERROR: InvalidBluetoothAdapterError</span>")),
                 1);
        QCOMPARE(device.connectionState(), AbstractDevice::NOT_CONNECTED);
        QCOMPARE(connected.count(), 0);
        // A failed open leaves nothing discovered, so start refuses, and it must not bring a
        // second disconnected signal.
        QVERIFY(!device.start(125));
        ScriptedBleTransport::settle();
        QCOMPARE(disconnected.count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_DravisoneDevice)
#include "tst_DravisoneDevice.moc"
