/*
 * Runs a QuillotarDevice against a scripted Bluetooth LE peripheral and checks both directions:
 * the bytes the device writes and the signals it emits for data played in. Each test builds a
 * peripheral of one kind, hands it to a device with a matching advertised name, then calls open()
 * and lets settle() run discovery before the checks that need its services. The tests keep the
 * transport pointer to inject notifications and read results and to inspect the recorded writes.
 * Signing keys, console text and the accelerometer range are global state, so they are set and put
 * back around the tests.
 */
#include <QtTest>

#include "BeltTestKeys.h"
#include "BeltPacketEncoder.h"
#include "FakeClock.h"
#include "GlobalConsole.h"
#include "QuillotarDevice.h"
#include "ScriptedBleTransport.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QSignalSpy>

using Q = QuillotarDevice;

namespace {
// Standard Bluetooth numbers: the client configuration descriptor that switches notifications on,
// the Device Information service and its Model Number characteristic.
const QBluetoothUuid kCccd(quint16(0x2902));
const QBluetoothUuid kInfo(quint16(0x180A));
const QBluetoothUuid kModel(quint16(0x2A24));

const QuillotarDevice::SigningKeys kTestKeys = beltTestKeys();

QBluetoothDeviceInfo advertised(const QString &name)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

// A peripheral of the family as it answers; `skip` leaves one characteristic out.
ScriptedBleTransport *peripheral(Q::QuillotarType kind, const QBluetoothUuid &skip = {},
                                 const QByteArray &model = "1601")
{
    auto *link = new ScriptedBleTransport;
    // A default-constructed skip is the null UUID, which equals none of the real characteristics,
    // so nothing is left out. Notifying characteristics also get the descriptor that a
    // subscription writes to.
    const auto add = [&](const QBluetoothUuid &service, const QBluetoothUuid &characteristic,
                         bool notifying) {
        if (characteristic != skip)
            link->addCharacteristic(service, characteristic, {},
                                    notifying ? QList<QBluetoothUuid>{kCccd} : QList<QBluetoothUuid>{});
    };
    add(Q::dataServiceUuid(), kind == Q::TypeEcg ? Q::ecgSampleCharacteristicUuid() : Q::sampleCharacteristicUuid(), true);
    if (kind == Q::TypeBelt)
        add(Q::dataServiceUuid(), Q::impedanceCharacteristicUuid(), false);
    if (kind == Q::TypeEmg)
        add(Q::dataServiceUuid(), Q::emgAuxCharacteristicUuid(), true);
    if (kind == Q::TypeEcg)
        add(Q::dataServiceUuid(), Q::ecgMotionCharacteristicUuid(), true);
    add(Q::controlServiceUuid(), Q::commandCharacteristicUuid(), false);
    if (kind == Q::TypeBelt)
        add(Q::controlServiceUuid(), Q::calibrationCharacteristicUuid(), false);
    // Added directly rather than through add, so skip cannot remove the model number.
    link->addCharacteristic(kInfo, kModel, model);
    return link;
}

// The expected bytes come from the device class's own signer, so comparisons with them check which
// payload is sent, signed for which kind.
QByteArray signedBytes(const QByteArray &payload, Q::QuillotarType kind)
{
    return Q::signedMessageBytes(payload, kind);
}
} // namespace

class tst_QuillotarDeviceLink : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Clearing the console keeps a
    // text check from matching a message left by an earlier test.
    void init()
    {
        GlobalConsole::ClearText();
        Q::setKeyProvider([] { return kTestKeys; });
    }
    void cleanup() { Q::setKeyProvider({}); }
    void cleanupTestCase() { GlobalConsole::freeData(); }

    // Follows one belt from start to scaled samples: subscription, signed settings, calibration
    // read, then a packet whose values must carry the gain just learned.
    void beltStartsWithSignedSettingsAndReadsItsCalibration()
    {
        auto *link = peripheral(Q::TypeBelt);
        Q device(advertised("TW2-EEG16-2000"), link);
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(device.start(100));
        // The 100 passed to start() does not change the belt's rate.
        QCOMPARE(int(device.samplingRate()), 250); // the rate the belt streams at
        // 01 00 is the little-endian value 1, which enables notifications. Comparing whole lists
        // also proves that the descriptor was written just once.
        QCOMPARE(link->writesTo(Q::sampleCharacteristicUuid(), kCccd), QList<QByteArray>{QByteArray::fromHex("0100")});
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()),
                 QList<QByteArray>{signedBytes(Q::beltSettingsPacket(false, false), Q::TypeBelt)});
        QCOMPARE(link->writes.last().mode, BleTransport::WriteMode::WithResponse);
        QVERIFY(!link->reads.isEmpty());
        QVERIFY(link->reads.last().names(Q::calibrationCharacteristicUuid()));
        // The silence watchdog runs.
        QVERIFY(device.findChild<QTimer *>());
        QVERIFY(device.findChild<QTimer *>()->isActive());

        // A calibration record doubles channel 0.
        QByteArray record(256, '\0');
        // The reference is chosen to give a gain of 2: it is twice what 1000 counts amount to at
        // 1.788e-8 per count.
        const float reference = float(2 * 1.7881394498431353e-8 * 1000);
        std::memcpy(record.data() + 4, &reference, 4);
        // Bytes 40 to 42 become 00 03 E8, a big-endian 24-bit 1000. That is the measured count the
        // reference is divided by.
        record[40 + 2] = char(0xE8);
        record[40 + 1] = char(0x03);
        link->playRead(Q::controlServiceUuid(), Q::calibrationCharacteristicUuid(), record);
        ScriptedBleTransport::settle();
        // Recomputed from the rounded float, because the device only sees the four stored bytes.
        // The result is therefore close to 2 but not exactly 2 as a double.
        const double gain = double(reference) / 1.7881394498431353e-8 / 1000;
        QCOMPARE(device.channelGains().at(0), gain);
        QCOMPARE(float(gain), 2.0f);
        // Channel 1 has only zeros in the record, so its gain stays at 1. The console message
        // counts channels from one and calls it channel 2.
        QCOMPARE(device.channelGains().at(1), 1.0); // unusable: kept
        QVERIFY(GlobalConsole::currentText().contains("Calibration of channel 2"));

        QSignalSpy blocks(&device, &AbstractDevice::dataReady);
        // 16 channels with 4 samples each, all at 1000 counts, so any difference between output
        // channels comes from the gain alone.
        QList<QList<qint32>> counts(16, QList<qint32>(4, 1000));
        link->notify(Q::dataServiceUuid(), Q::sampleCharacteristicUuid(),
                     BeltPacketEncoder::beltPacket(counts, QList<QList<int>>(4, QList<int>(16, 0))));
        link->notify(Q::dataServiceUuid(), Q::sampleCharacteristicUuid(), QByteArray(10, '\0'));
        ScriptedBleTransport::settle();
        QCOMPARE(blocks.size(), 1); // the short packet is dropped and counted
        QCOMPARE(device.rejectedPacketCount(), 1);
        const auto block = blocks.at(0).at(0).value<QList<QList<float>>>();
        QCOMPARE(block.size(), 16); // as many as the belt names
        QCOMPARE(block[0][0], float(1000 * Q::BeltResolution * gain));
        // Channel 15 had no usable calibration either, so its counts are scaled by the resolution
        // alone.
        QCOMPARE(block[15][0], float(1000 * Q::BeltResolution));
    }

    // Lets fake time pass after a single packet. The belt must survive seven silent seconds and be
    // disconnected at the eighth, with one signal.
    void silentBeltIsStopped()
    {
        // Declared before the device, so it is destroyed after it and the fake time lasts for the
        // device's whole life.
        FakeClock clock;
        auto *link = peripheral(Q::TypeBelt);
        Q device(advertised("TW2-EEG16-2000"), link);
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(device.start(250));
        QList<QList<qint32>> counts(16, QList<qint32>(4, 7));
        link->notify(Q::dataServiceUuid(), Q::sampleCharacteristicUuid(),
                     BeltPacketEncoder::beltPacket(counts, QList<QList<int>>(4, QList<int>(16, 0))));
        ScriptedBleTransport::settle();
        QCOMPARE(device.connectionState(), AbstractDevice::CONNECTED);
        QTimer *watchdog = device.findChild<QTimer *>();
        QVERIFY(watchdog);
        for (int second = 1; second <= 8 && disconnected.isEmpty(); ++second) {
            clock.advance(1000);
            // Emits the timer's signal by name, so the watchdog's check runs at once against the
            // advanced clock instead of waiting for real time.
            QMetaObject::invokeMethod(watchdog, "timeout");
            ScriptedBleTransport::settle();
            QCOMPARE(disconnected.size(), second < 8 ? 0 : 1);
        }
        QCOMPARE(disconnected.size(), 1);
    }

    void startWaitsForTheServices_data()
    {
        QTest::addColumn<QBluetoothUuid>("missing");
        QTest::newRow("all there") << QBluetoothUuid();
        QTest::newRow("no calibration") << Q::calibrationCharacteristicUuid();
        QTest::newRow("no command") << Q::commandCharacteristicUuid();
    }
    // A start() before open() returns false but is remembered and carried out once discovery finds
    // all services. If the command or calibration characteristic is absent, nothing is sent and a
    // later start() fails as well.
    void startWaitsForTheServices()
    {
        QFETCH(QBluetoothUuid, missing);
        auto *link = peripheral(Q::TypeBelt, missing);
        Q device(advertised("TW2-EEG16-1107"), link);
        QVERIFY(!device.start(250));
        device.open();
        ScriptedBleTransport::settle();
        const QList<QByteArray> commands = link->writesTo(Q::commandCharacteristicUuid());
        if (missing.isNull()) {
            // The pending start ran once discovery completed: one channel, mask 03 00.
            QCOMPARE(commands, QList<QByteArray>{signedBytes(Q::beltSettingsPacket(false, true), Q::TypeBelt)});
        } else {
            QVERIFY(commands.isEmpty());
            QVERIFY(!device.start(250));
        }
    }

    void nothingSignedWithoutKeys()
    {
        // Replaces the provider set by init() with one returning empty keys. It must be in place
        // before start(), which has to refuse rather than send unsigned settings.
        Q::setKeyProvider([] { return Q::SigningKeys{}; });
        auto *link = peripheral(Q::TypeEmg);
        Q device(advertised("EMG-VIRA-1000"), link, nullptr, "EMG");
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(!device.start(1000));
        QVERIFY(link->writesTo(Q::commandCharacteristicUuid()).isEmpty());
        QVERIFY(GlobalConsole::currentText().contains("No signing key"));
        // LED packets are not signed and still go out.
        device.customCommand("led=1,2,3,4");
        // Only three of the four values are used, after a leading zero byte: 1,2,3,4 becomes 00 01
        // 02 03.
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()), QList<QByteArray>{QByteArray::fromHex("00010203")});
    }

    void stopSendsTheSignedStop()
    {
        auto *link = peripheral(Q::TypeEmg);
        Q device(advertised("EMG-VIRA-1000"), link, nullptr, "EMGXYZ");
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(device.start(1000));
        QCOMPARE(link->writesTo(Q::emgAuxCharacteristicUuid(), kCccd), QList<QByteArray>{QByteArray::fromHex("0100")});
        QSignalSpy disconnected(&device, &AbstractDevice::disconnected);
        device.stop();
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()).last(), signedBytes(Q::stopPacket(), Q::TypeEmg));
        // With the 32 signature bytes that the envelope test counts separately, one byte is left
        // for the stop payload.
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()).last().size(), 33);
    }

    void ecgSensorSendsLeadOffAndScalesItsAccelerometer()
    {
        // The range is a global shared by all devices, so its old value is kept here and put back
        // after the start.
        const auto range = Q::EcgVira_AccelerometerRange;
        Q::EcgVira_AccelerometerRange = Q::ExG_Accelerometer_pm8;
        auto *link = peripheral(Q::TypeEcg);
        Q device(advertised("ECG-VIRA-0001"), link, nullptr, "ECGXYZ");
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(device.start(1000));
        // Restored before the comparisons below, since a failing QCOMPARE returns from the
        // function at once and would skip a later restore.
        Q::EcgVira_AccelerometerRange = range;
        // The settings go out signed, then the second packet unsigned, in this order. The adjacent
        // hex literals join into one nine-byte payload, and the outer parentheses stop the macro
        // from splitting its arguments at the comma in the braces.
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()),
                 (QList<QByteArray>{signedBytes(QByteArray::fromHex("01010002" "0f00000200"), Q::TypeEcg),
                                    QByteArray::fromHex("059600")}));
        QCOMPARE(link->writesTo(Q::ecgMotionCharacteristicUuid(), kCccd), QList<QByteArray>{QByteArray::fromHex("0100")});
        QCOMPARE(device.accelerometerScale(), 4.0);

        QSignalSpy motion(&device, &AbstractDevice::accelerometerDataReady);
        const QList<QList<qint16>> xyz(3, QList<qint16>(8, 10));
        link->notify(Q::dataServiceUuid(), Q::ecgMotionCharacteristicUuid(),
                     BeltPacketEncoder::motionPacket(1, xyz, QList<uchar>(8, 0xFF), 0));
        ScriptedBleTransport::settle();
        QCOMPARE(motion.size(), 1);
        const auto block = motion.at(0).at(0).value<QList<QList<float>>>();
        QCOMPARE(block.size(), 3);
        // With the scale of 4, a raw 10 becomes 40 times AccResolution.
        QCOMPARE(block[0][0], float(10 * 4.0 * Q::AccResolution));
    }

    // One auxiliary packet carries seven streams, and the device splits it into two signals: one
    // channel as samples and six as motion.
    void envelopeAndMotionOfTheEmgSensor()
    {
        auto *link = peripheral(Q::TypeEmg);
        Q device(advertised("EMG-VIRA-1200"), link, nullptr, "eEMGXYZg");
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(device.start(100));
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()).first().size(), 10 + 32);
        QSignalSpy samples(&device, &AbstractDevice::dataReady);
        QSignalSpy motion(&device, &AbstractDevice::accelerometerDataReady);
        const QList<QList<qint16>> streams(7, QList<qint16>(8, 20));
        link->notify(Q::dataServiceUuid(), Q::emgAuxCharacteristicUuid(),
                     BeltPacketEncoder::motionPacket(1, streams, QList<uchar>(8, 0x7F), 0));
        ScriptedBleTransport::settle();
        QCOMPARE(samples.size(), 1);
        QCOMPARE(samples.at(0).at(0).value<QList<QList<float>>>().size(), 1);
        QCOMPARE(motion.size(), 1);
        QCOMPARE(motion.at(0).at(0).value<QList<QList<float>>>().size(), 6);
    }

    // Switching to impedance while streaming sends a stop and then new settings. With the settings
    // from start() that makes three commands, and the checks below rely on their order.
    void impedanceOnAndOff()
    {
        auto *link = peripheral(Q::TypeBelt);
        Q device(advertised("TW2-EEG16-2000"), link);
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(device.start(250));
        QSignalSpy impedances(&device, &AbstractDevice::impedanceFetched);
        device.measureImpedance(true);
        const QList<QByteArray> commands = link->writesTo(Q::commandCharacteristicUuid());
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands[1], signedBytes(Q::stopPacket(), Q::TypeBelt));
        QCOMPARE(commands[2], signedBytes(Q::beltSettingsPacket(true, false), Q::TypeBelt));
        QTimer *poll = nullptr;
        // The device owns several timers, so the poll is recognised by being active, repeating and
        // set to 1000 ms.
        for (QTimer *timer : device.findChildren<QTimer *>()) {
            if (timer->interval() == 1000 && timer->isActive() && timer->isSingleShot() == false)
                poll = timer;
        }
        QVERIFY(poll);
        const qsizetype readsBefore = link->reads.size();
        QMetaObject::invokeMethod(poll, "timeout");
        QCOMPARE(link->reads.size(), readsBefore + 1);
        QVERIFY(link->reads.last().names(Q::impedanceCharacteristicUuid()));
        // One channel short of the 16 and therefore ignored; only the full 64-byte read that
        // follows yields a signal. Its all-ones values are reported as -1 for each channel.
        link->playRead(Q::dataServiceUuid(), Q::impedanceCharacteristicUuid(), QByteArray(15 * 4, '\xff'));
        link->playRead(Q::dataServiceUuid(), Q::impedanceCharacteristicUuid(), QByteArray(16 * 4, '\xff'));
        ScriptedBleTransport::settle();
        QCOMPARE(impedances.size(), 1);
        QCOMPARE(impedances.at(0).at(0).value<QList<double>>(), QList<double>(16, -1.0));

        device.measureImpedance(false);
        QVERIFY(!poll->isActive());
        QCOMPARE(link->writesTo(Q::commandCharacteristicUuid()).last(),
                 signedBytes(Q::beltSettingsPacket(false, false), Q::TypeBelt));
    }

    // An empty sent column means that the command must write nothing.
    void ledCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("three values") << "EMG-VIRA-1000" << "led=1,2,3,4" << QByteArray::fromHex("00010203");
        // An incomplete command does not keep the values it has: all three become zero.
        QTest::newRow("too few") << "EMG-VIRA-1000" << "led=10,20" << QByteArray::fromHex("00000000");
        // Text that is no number becomes 0, and 300 (0x12C) keeps only its low byte, 2C.
        QTest::newRow("not numbers, too large") << "ECG-VIRA-1" << "led=x,300,7" << QByteArray::fromHex("00002c07");
        QTest::newRow("blink starts lit") << "ECG-VIRA-1" << "blink" << QByteArray::fromHex("0000ff00");
        QTest::newRow("the belt ignores blink") << "TW2-EEG16-2000" << "blink" << QByteArray();
        // The command name is case-sensitive.
        QTest::newRow("unknown") << "ECG-VIRA-1" << "LED=1,2,3" << QByteArray();
    }
    void ledCommands()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QByteArray, sent);
        // The peripheral's kind must fit the advertised name, because each kind offers different
        // characteristics.
        auto *link = peripheral(name.startsWith("TW2") ? Q::TypeBelt : name.startsWith("ECG") ? Q::TypeEcg : Q::TypeEmg);
        Q device(advertised(name), link);
        device.open();
        ScriptedBleTransport::settle();
        device.customCommand(command);
        const QList<QByteArray> writes = link->writesTo(Q::commandCharacteristicUuid());
        // The device is never started here, so the LED packet is the only write expected. An empty
        // sent has to become an empty list, not a list holding one empty packet.
        QCOMPARE(writes, sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{sent});
    }

    // The model number read during discovery replaces the channel names. The spy is therefore
    // attached before open(), or it could miss the change.
    void miniModelNumberChangesTheChannels()
    {
        auto *link = peripheral(Q::TypeBelt, {}, "1904");
        Q device(advertised("TW2-EEG21-0007"), link);
        QSignalSpy channels(&device, &AbstractDevice::channelsChanged);
        device.open();
        ScriptedBleTransport::settle();
        QVERIFY(!channels.isEmpty());
        QCOMPARE(device.channelNames(), Q::TW_ChanNames21MiniOpt);
        QCOMPARE(device.deviceVersion(), QStringLiteral("1904"));
    }
};

// Provides a main() with a QCoreApplication, which gives the timers and queued calls an event loop
// without needing a display.
QTEST_GUILESS_MAIN(tst_QuillotarDeviceLink)
#include "tst_QuillotarDeviceLink.moc"
