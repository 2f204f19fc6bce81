// Every Bluetooth device family started through the hub over a scripted
// peripheral, recorded, and the record read back: the record's rate and
// length are those of the samples the device streamed, whatever rate the
// name tables suggest. A belt that cannot sign its start is stopped and the
// reason reported.
#include "BeltTestKeys.h"
#include "BeltPacketEncoder.h"
#include "DravisoneDevice.h"
#include "EDFReader.h"
#include "FakeDiscoveryAgent.h"
#include "GlobalConsole.h"
#include "HeadbandFrameEncoder.h"
#include "QuillotarDevice.h"
#include "ScriptedBleTransport.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"

#include <QBluetoothUuid>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using Q = QuillotarDevice;

namespace {

// 16-bit numbers assigned by the Bluetooth standard: the client configuration descriptor, through
// which a peer turns notifications on, the device information service and its model number string.
const QBluetoothUuid kCccd(quint16(0x2902));
const QBluetoothUuid kInfo(quint16(0x180A));
const QBluetoothUuid kModel(quint16(0x2A24));

const QuillotarDevice::SigningKeys kTestKeys = beltTestKeys();

enum class Family { Headband, Belt, Emg, Ecg };

// Builds the service table that tells one family from another. The parent is passed on to the
// transport, and the caller gets a plain pointer.
ScriptedBleTransport *peripheral(Family family, QObject *parent)
{
    auto *link = new ScriptedBleTransport(parent);
    if (family == Family::Headband) {
        link->addCharacteristic(DravisoneDevice::mainServiceUuid(), DravisoneDevice::dataCharacteristicUuid(), {},
                                {kCccd});
        link->addCharacteristic(DravisoneDevice::mainServiceUuid(), DravisoneDevice::controlCharacteristicUuid());
        link->addCharacteristic(kInfo, kModel, "ZV-HB");
        // The headband returns here, so it has none of the belt services added below.
        return link;
    }
    // Belt and EMG share one sample characteristic and the ECG sensor has its own, so
    // notifyPacket() makes the same choice. A mismatch would send samples on a characteristic that
    // this peripheral does not have.
    const QBluetoothUuid data =
        family == Family::Ecg ? Q::ecgSampleCharacteristicUuid() : Q::sampleCharacteristicUuid();
    link->addCharacteristic(Q::dataServiceUuid(), data, {}, {kCccd});
    if (family == Family::Belt)
        link->addCharacteristic(Q::dataServiceUuid(), Q::impedanceCharacteristicUuid());
    if (family == Family::Emg)
        link->addCharacteristic(Q::dataServiceUuid(), Q::emgAuxCharacteristicUuid(), {}, {kCccd});
    if (family == Family::Ecg)
        link->addCharacteristic(Q::dataServiceUuid(), Q::ecgMotionCharacteristicUuid(), {}, {kCccd});
    link->addCharacteristic(Q::controlServiceUuid(), Q::commandCharacteristicUuid());
    if (family == Family::Belt)
        link->addCharacteristic(Q::controlServiceUuid(), Q::calibrationCharacteristicUuid());
    link->addCharacteristic(kInfo, kModel, "1601");
    return link;
}

// One notification of the family's sample layout for `channels` channels.
void notifyPacket(ScriptedBleTransport *link, Family family, int channels, int index)
{
    switch (family) {
    case Family::Headband: {
        QList<QList<qint32>> counts(channels);
        for (int c = 0; c < channels; ++c) {
            // The number of samples in a group depends on the channel count, so it is asked of the
            // encoder, not fixed here.
            for (int j = 0; j < HeadbandFrameEncoder::samplesPerGroup(channels); ++j)
                counts[c].append(HeadbandFrameEncoder::testCount(index, c, j));
        }
        // The group's first argument advances by four for each notification and wraps in a byte:
        // index 63 gives 252, index 64 gives 0 again.
        link->notify(DravisoneDevice::mainServiceUuid(), DravisoneDevice::dataCharacteristicUuid(),
                     HeadbandFrameEncoder::group80(uchar(4 * index), counts));
        return;
    }
    case Family::Belt: {
        // More than 16 channels leave room for three samples each instead of four: the 21-channel
        // row sends 3, the 16-channel rows 4.
        const int samples = channels > 16 ? 3 : 4;
        // All channels carry the same value within a packet and it changes from packet to packet:
        // index 0 gives 100, index 49 gives 149, index 50 gives 100 again.
        QList<QList<qint32>> counts(channels, QList<qint32>(samples, 100 + index % 50));
        link->notify(Q::dataServiceUuid(), Q::sampleCharacteristicUuid(),
                     BeltPacketEncoder::beltPacket(counts, QList<QList<int>>(samples, QList<int>(channels, 1))));
        return;
    }
    case Family::Emg:
    case Family::Ecg: {
        // One channel of 32 samples, all of the same value, which runs from 0 to 99 with the index
        // and then starts over.
        QList<qint16> values(32, qint16(index % 100));
        const QBluetoothUuid data =
            family == Family::Ecg ? Q::ecgSampleCharacteristicUuid() : Q::sampleCharacteristicUuid();
        link->notify(Q::dataServiceUuid(), data,
                     BeltPacketEncoder::singleChannelPacket(quint16(index), values, 0xFFFFFFFFu));
        return;
    }
    }
}

// Belt rates are class-wide: each row sets its own and the test puts the
// defaults back.
struct BeltRates
{
    BeltRates() = default;
    // Runs on a failed check too, since the QtTest macros return from the test function. The key
    // provider and the transport factory are emptied as well, so no lambda of one row is left for
    // the next.
    ~BeltRates()
    {
        Q::DefaultTW2Frequency = tw2;
        Q::DefaultEmgViraFrequency = emg;
        Q::DefaultEcgViraFrequency = ecg;
        Q::setKeyProvider({});
        BleTransport::setFactory({});
    }
    // The initialisers copy the class-wide values at construction, so the object has to exist
    // before a test assigns its own rate.
    Q::TW2_Frequency tw2 = Q::DefaultTW2Frequency;
    Q::EmgVira_Frequency emg = Q::DefaultEmgViraFrequency;
    Q::EcgVira_Frequency ecg = Q::DefaultEcgViraFrequency;
};

} // namespace

class tst_VorbexCoreDeviceRates : public QObject
{
    Q_OBJECT

private slots:
    // The console is shared by the whole process. Clearing it keeps text from an earlier test from
    // satisfying a later check of currentText().
    void init() { GlobalConsole::ClearText(); }
    void cleanupTestCase() { GlobalConsole::freeData(); }

    void recordHoldsTheStreamedSamples_data()
    {
        QTest::addColumn<QString>("advertised");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("beltRate");
        QTest::addColumn<int>("streamedRate");
        QTest::addColumn<int>("channels"); // in a notification (a one-channel belt sends a pair)

        // The family travels through the data table as a plain int and is cast back to the enum in
        // the test.
        const int headband = int(Family::Headband), belt = int(Family::Belt);
        // The belt rate of 250 differs from the 500 Hz expected here, so a headband that took the
        // belts' class-wide rate would fail.
        QTest::newRow("two-lead ECG headband") << "Kavrolinth-2 (0007)" << headband << 250 << 500 << 2;
        QTest::newRow("four-channel headband") << "ZV4 (0003)" << headband << 250 << 125 << 4;
        // Named "KAB-..." by its driver: the name table's one-channel rate is 1000 Hz.
        QTest::newRow("one-channel ECG belt") << "TW2-EEG16-1033" << belt << 250 << 250 << 2;
        // Named "ZV16-Cap": the name table's 16-channel rate is 250 Hz.
        QTest::newRow("16-channel cap at 500 Hz") << "TW2-EEG16-1024" << belt << 500 << 500 << 16;
        QTest::newRow("16-channel belt at 500 Hz") << "ZV16-0003" << belt << 500 << 500 << 16;
        QTest::newRow("19-channel cap") << "TW2-EEG21-0005" << belt << 125 << 125 << 21;
        QTest::newRow("EMG sensor") << "EMG-VIRA-1000" << int(Family::Emg) << 250 << 1000 << 1;
        QTest::newRow("ECG sensor") << "ECG-VIRA-1000" << int(Family::Ecg) << 250 << 1000 << 1;
    }

    void recordHoldsTheStreamedSamples()
    {
        QFETCH(QString, advertised);
        QFETCH(int, family);
        QFETCH(int, beltRate);
        QFETCH(int, streamedRate);
        QFETCH(int, channels);

        // Declared first and therefore destroyed last: the hub and its device are gone before the
        // defaults, keys and factory are put back.
        BeltRates restore;
        Q::DefaultTW2Frequency = Q::TW2_Frequency(beltRate);
        Q::setKeyProvider([] { return kTestKeys; });
        QPointer<ScriptedBleTransport> link;
        // The link is captured by reference so the test can reach the transport that the driver
        // asks for. The QPointer turns null if that transport is deleted.
        BleTransport::setFactory([&link, family](const QBluetoothDeviceInfo &, QObject *parent) {
            link = peripheral(Family(family), parent);
            return link.data();
        });
        QTemporaryDir dir;
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.realDrivers = true;
        hub.discoveryAgent = &agent;
        hub.startDeviceSearch();
        agent.discover(advertised);
        // Deliver what discovery left queued before the list of found devices is read.
        kavtest::deliverQueued();
        QCOMPARE(hub.getFoundDevices().size(), 1);
        QVERIFY(hub.startDevice(hub.getFoundDevices().first()));
        ScriptedBleTransport::settle();
        QVERIFY(link);
        AbstractDevice *device = hub.currentDevice();
        QVERIFY(device);
        QCOMPARE(int(device->samplingRate()), streamedRate);
        QCOMPARE(int(hub.getCurrentDeviceFrequency()), streamedRate);

        int index = 0;
        // The first notification takes the hub to "started". It comes before the recording and the
        // spy, so its samples are not counted below.
        notifyPacket(link, Family(family), channels, index++);
        ScriptedBleTransport::settle();
        QVERIFY(hub.isDeviceStarted());

        const QString base = dir.filePath(QStringLiteral("r"));
        QCOMPARE(hub.startRecord(base, false), base + QStringLiteral(".edf"));
        QSignalSpy data(&hub, &VorbexCore::newDataByChannel);
        qsizetype streamed = 0;
        // Stop about a third of a second into the third second, so that the last data record is
        // only partly filled. At 500 Hz the limit is 1000 + 166 = 1166 samples.
        while (streamed < 2 * streamedRate + streamedRate / 3) {
            notifyPacket(link, Family(family), channels, index++);
            ScriptedBleTransport::settle();
            // Count what the hub passed on, not what was sent: the length of the first channel in
            // each signal. Removing the handled signals keeps them from being counted twice.
            for (; !data.isEmpty(); data.removeFirst())
                streamed += data.first().first().value<QList<QList<float>>>().first().size();
        }
        hub.stopRecord();

        EDFReader reader(base + QStringLiteral(".edf"));
        QVERIFY(reader.open());
        QCOMPARE(reader.samplingRate(), float(streamedRate));
        // Every streamed sample, and no more than the last record's filling.
        const qint64 records = (streamed + streamedRate - 1) / streamedRate;
        // The record count is rounded up. With 1168 samples at 500 Hz it is (1168 + 499) / 500 =
        // 3, so the file holds 1500 samples and lasts 3 s.
        QCOMPARE(reader.lengthSamples(), records * streamedRate);
        QCOMPARE(reader.getSeconds(), double(records));
    }

    // A belt that cannot sign its settings never streams: the hub stops it
    // and says why, instead of waiting as "starting" for good.
    void beltWithoutKeysIsStoppedWithTheReason()
    {
        BeltRates restore;
        // A provider is set but hands out empty keys, so the start gets as far as the signing and
        // fails there.
        Q::setKeyProvider([] { return Q::SigningKeys{}; });
        BleTransport::setFactory(
            [](const QBluetoothDeviceInfo &, QObject *parent) { return peripheral(Family::Belt, parent); });
        FakeDiscoveryAgent agent;
        TestVorbexCore hub;
        hub.realDrivers = true;
        hub.discoveryAgent = &agent;
        hub.startDeviceSearch();
        agent.discover(QStringLiteral("ZV16-0003"));
        kavtest::deliverQueued();
        // Both spies are attached before the start, so a failure reported during startDevice()
        // itself is caught too.
        QSignalSpy stopped(&hub, &VorbexCore::deviceStopped);
        QSignalSpy failed(&hub, &VorbexCore::deviceStartFailed);
        QVERIFY(hub.startDevice(hub.getFoundDevices().first()));
        ScriptedBleTransport::settle();
        kavtest::deliverQueued();

        // One report and one stop: a repeated failure signal would fail here as well as a missing
        // one.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), QStringLiteral("ZV16-0003"));
        QVERIFY(failed[0][1].toString().contains(QStringLiteral("signing keys")));
        QCOMPARE(stopped.size(), 1);
        // Nothing of the failed device may remain: no current device, and a rate of 0.
        QVERIFY(!hub.currentDevice());
        QCOMPARE(hub.getCurrentDeviceFrequency(), 0.0f);
        QVERIFY(GlobalConsole::currentText().contains(QStringLiteral("DEVICE NOT STARTED ZV16-0003")));
        // The name is free again: a start after the keys are set is not
        // refused as "already connecting".
        QVERIFY(hub.connectingDeviceName.isEmpty());
    }
};

// Supplies main() with a QCoreApplication, which queued events need, and no GUI. The moc include
// that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_VorbexCoreDeviceRates)
#include "tst_VorbexCoreDeviceRates.moc"
