/*
 * Checks the parts of QuillotarDevice that need no radio: how an advertised name and a variant
 * decide kind, channels and rate, the bytes of the settings packets, their signatures, the
 * calibration and impedance records, and the enumerations with their texts. Construction and
 * capability tests build a device on a scripted transport; the packet, signing and record tests
 * call static functions. Rates, ranges and the key provider are shared by the whole class, so a
 * test that changes them must put them back, through ClassWideSettings or by setting an empty
 * provider, or later tests would see them.
 */
#include <QtTest>

#include "BeltTestKeys.h"
#include "LanguageContext.h"
#include "QuillotarDevice.h"
#include "ScriptedBleTransport.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QSignalSpy>

#include <cstring>

Q_DECLARE_METATYPE(QuillotarDevice::QuillotarType)

namespace {
QBluetoothDeviceInfo advertised(const QString &name)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const QuillotarDevice::SigningKeys kTestKeys = beltTestKeys();

// Restores the class-wide rates and ranges a test changes.
struct ClassWideSettings
{
    // The members copy the current values when the object is created, so it must be declared
    // before the test assigns anything. A test that changes another class-wide value, such as the
    // gyroscope range, needs a member for it here.
    QuillotarDevice::TW2_Frequency belt = QuillotarDevice::DefaultTW2Frequency;
    QuillotarDevice::EcgVira_Frequency ecg = QuillotarDevice::DefaultEcgViraFrequency;
    QuillotarDevice::EmgVira_Frequency emg = QuillotarDevice::DefaultEmgViraFrequency;
    QuillotarDevice::ExG_Accelerometer emgAcc = QuillotarDevice::EmgVira_AccelerometerRange;
    QuillotarDevice::ExG_Accelerometer ecgAcc = QuillotarDevice::EcgVira_AccelerometerRange;
    ~ClassWideSettings()
    {
        // A destructor does this because a failed QCOMPARE returns from the test at once, and
        // plain statements at its end would be skipped.
        QuillotarDevice::DefaultTW2Frequency = belt;
        QuillotarDevice::DefaultEcgViraFrequency = ecg;
        QuillotarDevice::DefaultEmgViraFrequency = emg;
        QuillotarDevice::EmgVira_AccelerometerRange = emgAcc;
        QuillotarDevice::EcgVira_AccelerometerRange = ecgAcc;
    }
};
} // namespace

// The belt's enumerations are stored in settings files by key and sent to
// the devices by value, so both must stay as they are.
class tst_QuillotarDevice : public QObject
{
    Q_OBJECT

private slots:
    void construction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QuillotarDevice::QuillotarType>("kind");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QStringList>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("impedance");
        using Q = QuillotarDevice;
        QTest::newRow("16-channel belt") << "TW2-EEG16-2000" << "" << Q::TypeBelt << "TW2-EEG16-2000"
                                         << Q::TW_ChanNames16 << 250 << true;
        // Serial 1107 alone turns a 16-channel name into a one-channel belt, shown under a KAB
        // name with the same serial.
        QTest::newRow("one-channel belt by serial") << "TW2-EEG16-1107" << "" << Q::TypeBelt << "KAB-1107"
                                                    << Q::TW_ChanNames1 << 250 << true;
        QTest::newRow("one-channel belt by variant") << "TW2-EEG16-2000" << "ECGx1" << Q::TypeBelt
                                                     << "KAB-2000" << Q::TW_ChanNames1 << 250 << true;
        // Serial 1024 is shown as cap 0001, and it is the only belt row without impedance
        // measurement.
        QTest::newRow("16-channel cap") << "TW2-EEG16-1024" << "" << Q::TypeBelt << "ZV16-Cap (0001)"
                                        << Q::TW_ChanNames16 << 250 << false;
        QTest::newRow("21-channel cap") << "TW2-EEG21-0007" << "" << Q::TypeBelt << "TW2-EEG21-0007"
                                        << Q::TW_ChanNames21Opt << 250 << true;
        // The name is the same for both 21-channel caps; the variant alone chooses the channel
        // names.
        QTest::newRow("21-channel Mini cap") << "TW2-EEG21-0007" << "Mini" << Q::TypeBelt << "TW2-EEG21-0007"
                                             << Q::TW_ChanNames21MiniOpt << 250 << true;
        // The variant also asks for motion axes, but only the electrical signal is listed as a
        // channel.
        QTest::newRow("EMG sensor") << "EMG-VIRA-1085" << "EMGXYZ" << Q::TypeEmg << "EMG-VIRA-1085"
                                    << QStringList{"EMG"} << 1000 << false;
        QTest::newRow("EMG envelope") << "EMG-VIRA-1200" << "eEMGXYZg" << Q::TypeEmg << "EMG-VIRA-1200"
                                      << QStringList{"eEMG"} << 100 << false;
        // Lower case is recognised and kept for display. The variant renames the channel to ECG
        // while the kind stays EMG.
        QTest::newRow("EMG sensor as ECG") << "emg-vira-9" << "ECG" << Q::TypeEmg << "emg-vira-9"
                                           << QStringList{"ECG"} << 1000 << false;
        QTest::newRow("ECG sensor") << "ECG-VIRA-0042" << "ECGXYZ" << Q::TypeEcg << "ECG-VIRA-0042"
                                    << QStringList{"ECG"} << 1000 << false;
    }
    void construction()
    {
        QFETCH(QString, name);
        QFETCH(QString, variant);
        QFETCH(QuillotarDevice::QuillotarType, kind);
        QFETCH(QString, displayName);
        QFETCH(QStringList, channels);
        QFETCH(int, rate);
        QFETCH(bool, impedance);
        QuillotarDevice device(advertised(name), new ScriptedBleTransport, nullptr, variant);
        QCOMPARE(device.deviceKind(), kind);
        QCOMPARE(device.name(), displayName);
        // The private name stays the advertised one even where the display name is rewritten, as
        // for KAB-1107.
        QCOMPARE(device.privateName(), name);
        QCOMPARE(device.channelNames(), channels);
        QCOMPARE(device.channelCount(), channels.size());
        QCOMPARE(int(device.samplingRate()), rate);
        QCOMPARE(device.hasImpedance(), impedance);
        QCOMPARE(device.deviceType(), QStringLiteral("Quillotar"));
    }

    void sensorCapabilities()
    {
        QuillotarDevice gyro(advertised("EMG-VIRA-1200"), new ScriptedBleTransport, nullptr, "eEMGXYZg");
        QVERIFY(gyro.hasAccelerometer());
        QVERIFY(gyro.hasGyros());
        QCOMPARE(gyro.variants(), QuillotarDevice::EmgViraGyroVariants);
        // The variant asks for a gyroscope, but serial 1085, unlike 1200, has none, and the serial
        // decides.
        QuillotarDevice older(advertised("EMG-VIRA-1085"), new ScriptedBleTransport, nullptr, "EMGXYZg");
        QVERIFY(!older.hasGyros());
        QCOMPARE(older.variants(), QuillotarDevice::EmgViraVariants);
        QVERIFY(QuillotarDevice::DeviceVariants("EMG-VIRA-X").isEmpty());
        QCOMPARE(QuillotarDevice::DeviceVariants("KAB-1107"), QStringList{"ECG"});
        QCOMPARE(QuillotarDevice::DeviceVariants("TW2-EEG21-0007"), (QStringList{"Tamsoly", "Mini"}));
        QCOMPARE(QuillotarDevice::ValidNames(), (QStringList{"TW2", "EMG-VIRA", "ECG-VIRA", "ZV16"}));
        QVERIFY(QuillotarDevice::isQuillotarName("zv16-cap"));
        QCOMPARE(QuillotarDevice::subName("tw2-eeg16-1107"), QStringLiteral("tw2-eeg16-1107"));
        QCOMPARE(QuillotarDevice::capabilityByDeviceName("TW2-EEG21-1", "", true).model,
                 QStringLiteral("Quillotar"));
        QCOMPARE(QuillotarDevice::capabilityByDeviceName("TW2-EEG16-1", "", false).channelNames,
                 QuillotarDevice::TW_ChanNames16);
        QCOMPARE(QuillotarDevice::capabilityByDeviceName("EMG-VIRA-1", "eEMG", false).frequency, 100);
        QVERIFY(QuillotarDevice::capabilityByDeviceName("Other", "", false).model.isEmpty());
    }

    void beltPackets_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QByteArray>("start16");
        QTest::addColumn<QByteArray>("startOneChannel");
        QTest::addColumn<QByteArray>("impedance16");
        QTest::addColumn<QByteArray>("start21");
        // Adjacent literals join into one string; the gaps only group bytes. Byte 1 is the
        // impedance switch and byte 3 the rate code: 0 for 125 Hz, 1 for 250 and 3 for 1000. The
        // channel mask starts at byte 5, lowest byte first: ffff is 16 channels, ffff1f is 21, and
        // 0300 is the first two, the pair of the one-channel belt.
        QTest::newRow("125 Hz") << 125 << hex("0100000000ffff000219" "0000001e" "0000" "0002")
                                << hex("0100000000" "0300" "000219" "0000001e" "0000" "0002")
                                << hex("0101000000ffff000219" "0000001e" "0000" "0002")
                                << hex("0100000000ffff1f00000200000200");
        QTest::newRow("250 Hz") << 250 << hex("0100000100ffff000219" "0000001e" "0000" "0002")
                                << hex("0100000100" "0300" "000219" "0000001e" "0000" "0002")
                                << hex("0101000100ffff000219" "0000001e" "0000" "0002")
                                << hex("0100000100ffff1f00000200000200");
        QTest::newRow("1000 Hz") << 1000 << hex("0100000300ffff000219" "0000001e" "0000" "0002")
                                 << hex("0100000300" "0300" "000219" "0000001e" "0000" "0002")
                                 << hex("0101000300ffff000219" "0000001e" "0000" "0002")
                                 << hex("0100000300ffff1f00000200000200");
    }
    void beltPackets()
    {
        QFETCH(int, rate);
        QFETCH(QByteArray, start16);
        QFETCH(QByteArray, startOneChannel);
        QFETCH(QByteArray, impedance16);
        QFETCH(QByteArray, start21);
        ClassWideSettings restore;
        // The packet functions take no rate but read this class-wide default. The enumeration's
        // values are the rates in Hz, so the column can be cast directly.
        QuillotarDevice::DefaultTW2Frequency = QuillotarDevice::TW2_Frequency(rate);
        QCOMPARE(QuillotarDevice::beltSettingsPacket(false, false).toHex(), start16.toHex());
        QCOMPARE(QuillotarDevice::beltSettingsPacket(false, true).toHex(), startOneChannel.toHex());
        QCOMPARE(QuillotarDevice::beltSettingsPacket(true, false).toHex(), impedance16.toHex());
        QCOMPARE(QuillotarDevice::capSettingsPacket(false).toHex(), start21.toHex());
        QByteArray impedance21 = start21;
        impedance21[1] = 1;
        QCOMPARE(QuillotarDevice::capSettingsPacket(true).toHex(), impedance21.toHex());
    }

    void sensorPackets_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("gyroGeneration");
        QTest::addColumn<QByteArray>("packet");
        // Averaging window 100 (0x64), accelerometer range 1, gyroscope range 3.
        QTest::newRow("eEMG") << "eEMG" << false << hex("01006401020000" "0200");
        // Byte 4 is a mask of the streams sent: bit 0 the raw signal, bit 1 the envelope, bits 2
        // to 4 the accelerometer axes. 0x1d is 1 + 0x1c, raw with motion; 0x1e is 2 + 0x1c,
        // envelope with motion.
        QTest::newRow("EMGXYZ") << "EMGXYZ" << false << hex("010064011d0000" "0200");
        QTest::newRow("eEMGXYZ") << "eEMGXYZ" << false << hex("010064011e0000" "0200");
        QTest::newRow("EMG") << "EMG" << false << hex("01006401010000" "0200");
        QTest::newRow("gyro eEMG") << "eEMG" << true << hex("0100640103020000" "0200");
        // The gyroscope range 3 is inserted before the mask, which moves to byte 5. Six axes take
        // bits 2 to 7, so 0xfd is raw plus 0xfc and 0xfe is envelope plus 0xfc.
        QTest::newRow("gyro EMGXYZg") << "EMGXYZg" << true << hex("01006401" "03fd0000" "0200");
        QTest::newRow("gyro eEMGXYZg") << "eEMGXYZg" << true << hex("01006401" "03fe0000" "0200");
        QTest::newRow("gyro ECG") << "ECG" << true << hex("01006401" "03010000" "0200");
    }
    void sensorPackets()
    {
        QFETCH(QString, variant);
        QFETCH(bool, gyroGeneration);
        QFETCH(QByteArray, packet);
        ClassWideSettings restore;
        // The range is moved off its default so that the packet must carry 1, not 0. The gyroscope
        // range and averaging window are used at their defaults.
        QuillotarDevice::EmgVira_AccelerometerRange = QuillotarDevice::ExG_Accelerometer_pm4;
        QCOMPARE(QuillotarDevice::emgSettingsPacket(variant, gyroGeneration).toHex(), packet.toHex());
    }

    void ecgPackets()
    {
        ClassWideSettings restore;
        QuillotarDevice::EcgVira_AccelerometerRange = QuillotarDevice::ExG_Accelerometer_pm8;
        QuillotarDevice::DefaultEcgViraFrequency = QuillotarDevice::EcgVira_Frequency_2000Hz;
        QCOMPARE(QuillotarDevice::ecgSettingsPacket("ECG").toHex(), hex("010200020100000200").toHex());
        // Adding the three axes changes only byte 4, from 1 to 0x0f: the ECG bit plus bits 1 to 3.
        QCOMPARE(QuillotarDevice::ecgSettingsPacket("ECGXYZ").toHex(), hex("01020002" "0f00000200").toHex());
        QCOMPARE(QuillotarDevice::ecgLeadOffPacket().toHex(), hex("059600").toHex());
        QCOMPARE(QuillotarDevice::stopPacket().toHex(), hex("02").toHex());
        QCOMPARE(QuillotarDevice::ledBytes(1, 2, 255).toHex(), hex("000102ff").toHex());
    }

    // The key, the initialisation vector and the digest chosen so that the
    // first block is the known AES-128 answer for the known digest of "abc".
    void signingPrimitives()
    {
        const QByteArray digestOfAbc = hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        const QByteArray plain = hex("00112233445566778899aabbccddeeff");
        QByteArray iv(16, '\0');
        // CBC mixes the vector into the first block before encrypting it. With iv = plain ^
        // digest, the digest cancels and AES sees the known plain text: byte 1 is 0x11 ^ 0x78 =
        // 0x69, and 0x69 ^ 0x78 gives 0x11 back.
        for (int i = 0; i < 16; ++i)
            iv[i] = char(plain[i] ^ digestOfAbc[i]);
        // The fields are the belt key, the sensor key and the vector; a belt signature needs no
        // sensor key, so that one stays empty.
        QuillotarDevice::setKeyProvider([iv] {
            return QuillotarDevice::SigningKeys{hex("000102030405060708090a0b0c0d0e0f"), {}, iv};
        });
        const QByteArray signature = QuillotarDevice::signData("abc", QuillotarDevice::TypeBelt);
        // Cleared before the comparisons, because a failing one returns at once and would leave
        // these keys set for the following tests.
        QuillotarDevice::setKeyProvider({});
        // A SHA-256 digest is 32 bytes, exactly two AES blocks, so no padding block is expected.
        // Only the first block has a known answer to compare with.
        QCOMPARE(signature.size(), 32);
        QCOMPARE(signature.left(16).toHex(), QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
    }

    void signatureAgreesWithTheOpensslTool_data()
    {
        QTest::addColumn<QuillotarDevice::QuillotarType>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("belt stop") << QuillotarDevice::TypeBelt << QuillotarDevice::stopPacket();
        QTest::newRow("belt settings") << QuillotarDevice::TypeBelt << QuillotarDevice::beltSettingsPacket(false, false);
        QTest::newRow("ECG settings") << QuillotarDevice::TypeEcg << QuillotarDevice::ecgSettingsPacket("ECG");
        QTest::newRow("EMG settings") << QuillotarDevice::TypeEmg << QuillotarDevice::emgSettingsPacket("EMG", true);
    }
    void signatureAgreesWithTheOpensslTool()
    {
        QFETCH(QuillotarDevice::QuillotarType, kind);
        QFETCH(QByteArray, payload);
        // Belts sign with their own key; ECG and EMG sensors share one.
        const QByteArray key = kind == QuillotarDevice::TypeBelt ? kTestKeys.beltKey : kTestKeys.sensorKey;
        QProcess openssl;
        // The openssl command must be on the path. Without -nopad it would add a third block of
        // padding to the 32-byte digest.
        openssl.start("openssl", {"enc", "-aes-128-cbc", "-nopad", "-K", QString::fromLatin1(key.toHex()),
                                  "-iv", QString::fromLatin1(kTestKeys.iv.toHex())});
        QVERIFY(openssl.waitForStarted());
        // The tool only encrypts; the hash is taken here, since the signature is the encrypted
        // digest and not the encrypted payload.
        openssl.write(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
        // End of input lets openssl finish; with the channel open it would wait for more and the
        // test would time out.
        openssl.closeWriteChannel();
        QVERIFY(openssl.waitForFinished());
        const QByteArray expected = openssl.readAllStandardOutput();
        QCOMPARE(expected.size(), 32);

        QuillotarDevice::setKeyProvider([] { return kTestKeys; });
        const QByteArray message = QuillotarDevice::signedMessageBytes(payload, kind);
        QuillotarDevice::setKeyProvider({});
        QCOMPARE(message.toHex(), (payload + expected).toHex());
    }

    void signingWithoutKeysIsRefused()
    {
        QuillotarDevice::setKeyProvider([] { return QuillotarDevice::SigningKeys{}; });
        QVERIFY(QuillotarDevice::signData("\x02", QuillotarDevice::TypeBelt).isEmpty());
        QVERIFY(QuillotarDevice::signedMessageBytes("\x02", QuillotarDevice::TypeEmg).isEmpty());
        // Keys of the wrong length are refused like empty ones: AES-128 needs 16 bytes, these have
        // 2.
        QuillotarDevice::setKeyProvider([] {
            return QuillotarDevice::SigningKeys{hex("0011"), hex("0011"), hex("0011")};
        });
        QVERIFY(QuillotarDevice::signData("\x02", QuillotarDevice::TypeBelt).isEmpty());
        QuillotarDevice::setKeyProvider({});
    }

    void calibration()
    {
        QByteArray record(256, '\0');
        const float reference = 2.5f;
        std::memcpy(record.data() + 4, &reference, 4);
        // Channel 0: zero offset 10 (x4 = 40), reading 1000040. Channel 1: the
        // reading equals the offset. Channel 2: zero offset -3, reading -100.
        qToLittleEndian<qint16>(10, record.data() + 8);
        // Offsets are 16-bit little-endian from byte 8, two bytes a channel, and are scaled by 4:
        // 25 x 4 = 100, equal to the reading below.
        qToLittleEndian<qint16>(25, record.data() + 10);
        qToLittleEndian<qint16>(-3, record.data() + 12);
        // Readings are 24-bit and big-endian, unlike the offsets; -100 is stored as ff ff 9c. With
        // 16 channels they start at 8 + 2 x 16 = 40, channel j at 40 + 3j.
        const auto put24 = [&](int offset, qint32 value) {
            record[offset] = char(value >> 16);
            record[offset + 1] = char(value >> 8);
            record[offset + 2] = char(value);
        };
        put24(40, 1000040);
        put24(43, 100);
        put24(46, -100);
        const QuillotarDevice::Calibration c = QuillotarDevice::parseCalibration(record, 16);
        QCOMPARE(c.gains.size(), 16);
        QCOMPARE(c.reference, 2.5);
        QCOMPARE(c.offsets[0], 40.0);
        // The gain is the reference divided by a fixed scale and by the reading less its offset:
        // 1000040 - 40 = 1000000, giving about 139.8.
        QCOMPARE(c.gains[0], 2.5 / 1.7881394498431353e-8 / 1000000.0);
        // A difference of 0 has no usable gain, so the channel falls back to 1 and is listed as
        // rejected.
        QCOMPARE(c.gains[1], 1.0);
        QCOMPARE(c.offsets[2], -12.0);
        // -100 - (-12) = -88: a negative difference is accepted and gives a negative gain.
        QCOMPARE(c.gains[2], 2.5 / 1.7881394498431353e-8 / -88.0);
        // Unread channels divide by 0 - 0.
        QVERIFY(c.rejected.contains(1));
        QVERIFY(c.rejected.contains(15));
        QVERIFY(!c.rejected.contains(0));

        // The 21-channel layout reads its values further on; a reference that is
        // not a number leaves every gain at 1.
        QByteArray cap(300, '\0');
        const float nan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(cap.data() + 4, &nan, 4);
        // Channel 0 gets a difference of 5, so only the reference can be the reason for its
        // rejection. With 21 offsets the readings start at 8 + 42 = 50.
        put24(50, 5);
        // 19 named channels mean 21 transmitted ones, as two references travel with them.
        const QuillotarDevice::Calibration capCalibration = QuillotarDevice::parseCalibration(cap, 19);
        QCOMPARE(capCalibration.gains, QList<double>(21, 1.0));
        QCOMPARE(capCalibration.rejected.size(), 21);

        // A record that ends before the last channel's reading is refused
        // whole: 40 + 3 x 16 and 50 + 3 x 21 bytes are needed.
        QCOMPARE(QuillotarDevice::parseCalibration(record.left(88), 16).gains.size(), 16);
        const QuillotarDevice::Calibration cut = QuillotarDevice::parseCalibration(record.left(87), 16);
        QVERIFY(cut.gains.isEmpty());
        QVERIFY(cut.offsets.isEmpty());
        QCOMPARE(cut.neededBytes, 88);
        QCOMPARE(QuillotarDevice::parseCalibration(cap.left(113), 19).gains.size(), 21);
        QVERIFY(QuillotarDevice::parseCalibration(cap.left(112), 19).gains.isEmpty());
        QVERIFY(QuillotarDevice::parseCalibration(QByteArray(), 4).gains.isEmpty());
        // A reference of 0 would make gains of 0 and silence every channel.
        QByteArray silent = record;
        // Channels 0 and 2 keep their nonzero differences, so it is the zero reference that
        // rejects all 16.
        std::memset(silent.data() + 4, 0, 4);
        const QuillotarDevice::Calibration zero = QuillotarDevice::parseCalibration(silent, 16);
        QCOMPARE(zero.gains, QList<double>(16, 1.0));
        QCOMPARE(zero.rejected.size(), 16);
    }

    void impedance()
    {
        QByteArray value;
        // The values sit on both sides of the limit: 4294967000 and above give -1, while
        // 4294966999 is still converted.
        const quint32 raws[] = {4294967295u, 4294967000u, 4294966999u, 1200000u};
        for (quint32 raw : raws) {
            char bytes[4];
            qToLittleEndian(raw, bytes);
            value.append(bytes, 4);
        }
        const QList<double> belt = QuillotarDevice::parseImpedance(value, 4, 4);
        QCOMPARE(belt.size(), 4);
        QCOMPARE(belt[0], -1.0);
        QCOMPARE(belt[1], -1.0);
        QCOMPARE(belt[2], 4294966999.0 * 0.020457980851329924 - 23703.325309687512);
        // 1200000 comes to about 24549.6 - 23703.3 = 846.3.
        QCOMPARE(belt[3], 1200000.0 * 0.020457980851329924 - 23703.325309687512);
        // From 19 named channels on the raw values.
        QCOMPARE(QuillotarDevice::parseImpedance(value, 4, 19).at(0), 4294967295.0);
        // One value more or less than the transmitted channels: nothing.
        QVERIFY(QuillotarDevice::parseImpedance(value.left(12), 4, 4).isEmpty());
        QVERIFY(QuillotarDevice::parseImpedance(value, 3, 3).isEmpty());
    }

    void enumerations_data()
    {
        QTest::addColumn<QMetaEnum>("enumeration");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("values");

        // A row lists the full enumeration in declaration order, so adding a key means extending
        // its row here.
        QTest::newRow("belt rate") << QMetaEnum::fromType<QuillotarDevice::TW2_Frequency>()
                                   << QStringList{"TW2_Frequency_125Hz", "TW2_Frequency_250Hz",
                                                  "TW2_Frequency_500Hz", "TW2_Frequency_1000Hz"}
                                   << QList<int>{125, 250, 500, 1000};
        QTest::newRow("EMG rate") << QMetaEnum::fromType<QuillotarDevice::EmgVira_Frequency>()
                                  << QStringList{"EmgVira_Frequency_1000Hz", "EmgVira_Frequency_2000Hz"}
                                  << QList<int>{1000, 2000};
        QTest::newRow("ECG rate") << QMetaEnum::fromType<QuillotarDevice::EcgVira_Frequency>()
                                  << QStringList{"EcgVira_Frequency_500Hz", "EcgVira_Frequency_1000Hz",
                                                 "EcgVira_Frequency_2000Hz"}
                                  << QList<int>{500, 1000, 2000};
        // These values are small codes that go into the settings packets, not the ranges
        // themselves: pm4 is sent as 1.
        QTest::newRow("accelerometer") << QMetaEnum::fromType<QuillotarDevice::ExG_Accelerometer>()
                                       << QStringList{"ExG_Accelerometer_pm2", "ExG_Accelerometer_pm4",
                                                      "ExG_Accelerometer_pm8", "ExG_Accelerometer_pm16"}
                                       << QList<int>{0, 1, 2, 3};
        QTest::newRow("gyroscope") << QMetaEnum::fromType<QuillotarDevice::ExG_Gyro>()
                                   << QStringList{"ExG_Gyro_pm125", "ExG_Gyro_pm250", "ExG_Gyro_pm500",
                                                  "ExG_Gyro_pm1000", "ExG_Gyro_pm2000"}
                                   << QList<int>{0, 1, 2, 3, 4};
    }

    void enumerations()
    {
        QFETCH(QMetaEnum, enumeration);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, values);
        // The count is compared first: an added key fails here, and the loop cannot run past the
        // end of the lists.
        QCOMPARE(enumeration.keyCount(), keys.size());
        for (int i = 0; i < enumeration.keyCount(); ++i) {
            QCOMPARE(QString::fromLatin1(enumeration.key(i)), keys.at(i));
            QCOMPARE(enumeration.value(i), values.at(i));
        }
    }

    void classWideSettingsStartAtTheDeviceDefaults()
    {
        // Test functions run in the order they are declared, so this also shows that the tests
        // above have put the settings back.
        QCOMPARE(QuillotarDevice::DefaultTW2Frequency, QuillotarDevice::TW2_Frequency_250Hz);
        QCOMPARE(QuillotarDevice::DefaultEmgViraFrequency, QuillotarDevice::EmgVira_Frequency_1000Hz);
        QCOMPARE(QuillotarDevice::DefaultEcgViraFrequency, QuillotarDevice::EcgVira_Frequency_1000Hz);
        QCOMPARE(QuillotarDevice::EmgVira_AccelerometerRange, QuillotarDevice::ExG_Accelerometer_pm2);
        QCOMPARE(QuillotarDevice::EcgVira_AccelerometerRange, QuillotarDevice::ExG_Accelerometer_pm2);
        QCOMPARE(QuillotarDevice::EmgVira_GyroRange, QuillotarDevice::ExG_Gyro_pm1000);
        QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG), 100);
        QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG_min), 10);
        QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG_max), 100);
    }

    void rateTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        // The context is the enumeration's name and the key one of its keys. The Russian literals
        // are read as UTF-8, so the file must be saved in that encoding.
        QTest::newRow("belt") << "TW2_Frequency" << "TW2_Frequency_125Hz" << "125 Hz" << "125 Гц";
        QTest::newRow("EMG") << "EmgVira_Frequency" << "EmgVira_Frequency_2000Hz" << "2000 Hz" << "2000 Гц";
        QTest::newRow("ECG") << "EcgVira_Frequency" << "EcgVira_Frequency_500Hz" << "500 Hz" << "500 Гц";
    }

    void rateTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QCOMPARE(LanguageContext::translate(context, key, "en_US"), english);
        QCOMPARE(LanguageContext::translate(context, key, "ru_RU"), russian);
    }
};

QTEST_GUILESS_MAIN(tst_QuillotarDevice)
#include "tst_QuillotarDevice.moc"
