// A Bluetooth device lost while it runs: the record's pause, the searches
// for the same device, its start and the record's continuation.
#include "EDFReader.h"
#include "FakeClock.h"
#include "FakeDevice.h"
#include "FakeDiscoveryAgent.h"
#include "HubSignalLog.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

const QString kName = QStringLiteral("ZV-2 (0001)");
constexpr quint64 kAddress = 0x0011223344AA;

// "text@onset", the onset in ms.
QStringList annotationOnsets(const QString &path)
{
    EDFReader reader(path);
    if (!reader.open())
        return {QStringLiteral("<not opened>")};
    QList<edf_annotation_struct> list;
    reader.getAnnotationList(list);
    QStringList marks;
    for (const edf_annotation_struct &a : list)
        marks << QString::fromUtf8(a.annotation) + QLatin1Char('@') + QString::number(a.onset / 10000);
    return marks;
}

// The log's lines as "key\tvalue", without their times.
QStringList logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.section(QLatin1Char('\t'), 1);
    return lines;
}

// A hub whose Bluetooth search the test plays: found devices become
// two-channel FakeDevices (a 500 Hz headband by their names), time is a
// FakeClock.
struct BleHub
{
    BleHub()
    {
        hub.bleChannels = {QStringLiteral("O1"), QStringLiteral("O2")};
        hub.discoveryAgent = &agent;
    }

    // The agent reports the peripheral; the hub admits it.
    FakeDevice *discover(const QString &name = kName, quint64 address = kAddress)
    {
        agent.discover(name, address);
        kavtest::deliverQueued(4);
        return qobject_cast<FakeDevice *>(hub.deviceNamed(name));
    }
    // Searched, found, started and delivering.
    FakeDevice *runDevice(quint64 address = kAddress)
    {
        hub.startDeviceSearch();
        FakeDevice *device = discover(kName, address);
        if (!device || !hub.startDevice(hub.foundInfo(kName)))
            return nullptr;
        device->pushSamples(10);
        kavtest::deliverQueued(4);
        return device;
    }
    // `seconds` of samples from the device, with the clock.
    void play(FakeDevice *device, int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            clock.advance(1000);
            device->pushSamples(500, 1.0f);
            kavtest::deliverQueued(4);
        }
    }
    FakeDevice *running() { return qobject_cast<FakeDevice *>(hub.currentDevice()); }
    // A device recording into `folder` loses its link; false when the road
    // there failed.
    bool recordThenLose(const QTemporaryDir &folder)
    {
        FakeDevice *device = runDevice();
        if (!device || hub.startRecord(folder.path() + QStringLiteral("/rec"), false).isEmpty())
            return false;
        device->dropConnection();
        kavtest::deliverQueued(4);
        return hub.isRecordPaused();
    }

    FakeClock clock;
    FakeDiscoveryAgent agent;
    TestVorbexCore hub;
};

void loseDevice(FakeDevice *device, const QString &loss)
{
    if (loss == QLatin1String("wrong data rate"))
        device->reportWrongDataRate();
    else
        device->dropConnection();
}

} // namespace

class tst_VorbexCoreReconnect : public QObject
{
    Q_OBJECT

private slots:
    void wholeRoadDuringARecord_data()
    {
        QTest::addColumn<QString>("loss");
        // The system's date and time set while the device is away: its
        // absence is as long as it was.
        QTest::addColumn<qint64>("wallStepMs");
        QTest::newRow("link lost") << "disconnected" << 0LL;
        // Its gap is marked like a lost link's, not joined up silently.
        QTest::newRow("wrong data rate") << "wrong data rate" << 0LL;
        QTest::newRow("link lost, system time set forward 2 s") << "disconnected" << 2000LL;
        QTest::newRow("link lost, system time set forward an hour") << "disconnected" << 3600000LL;
        QTest::newRow("link lost, system time set back an hour") << "disconnected" << -3600000LL;
    }

    void wholeRoadDuringARecord()
    {
        QFETCH(QString, loss);
        QFETCH(qint64, wallStepMs);
        QTemporaryDir dir;
        BleHub b;
        TestVorbexCore &hub = b.hub;
        FakeDevice *lost = b.runDevice();
        QVERIFY(lost);
        QCOMPARE(hub.getCurrentDeviceFrequency(), 500.0f);
        // A montage of the user's own, which the record is written with.
        QVERIFY(hub.setMontageChannelNames({QStringLiteral("Left"), QStringLiteral("Right")}));
        const QString base = dir.path() + QStringLiteral("/rec");
        QVERIFY(!hub.startRecord(base, false).isEmpty());
        b.play(lost, 2);
        HubSignalLog log(&hub);
        // A new search lets the lost object go.
        QPointer<FakeDevice> lostGuard = lost;

        loseDevice(lost, loss);
        QVERIFY(log.entries.isEmpty()); // the device's signals arrive queued
        kavtest::deliverQueued(4);
        QVERIFY(hub.isRecording());
        QVERIFY(hub.isRecordPaused());
        QCOMPARE(log.take(), QStringList({"recordPaused", "deviceReconnecting(" + kName + ",1)", "deviceStopped",
                                          "deviceSearchStarted"}));
        QVERIFY(!lostGuard || (lostGuard->calls.stop == 1 && lostGuard->calls.close == 1));
        QCOMPARE(b.agent.starts, 2);

        b.clock.advance(1500);
        b.clock.stepWall(wallStepMs);
        // A mark made while the device is away lies at its time, in the
        // stretch not recorded.
        hub.addAnnotation(QStringLiteral("Stim"), -1, -1);
        b.clock.advance(1500);
        FakeDevice *back = b.discover();
        QVERIFY(back);
        QCOMPARE(b.running(), back);
        QCOMPARE(back->calls.open, 1);
        QCOMPARE(back->calls.start, 1);
        QCOMPARE(back->calls.lastStartRate, 500);
        QCOMPARE(hub.getCurrentMontageChannelNames(), QList<QString>({"Left", "Right"}));
        QVERIFY(hub.reconnectDeviceName.isEmpty());
        QVERIFY(hub.isRecordPaused()); // until the device delivers

        back->pushSamples(10); // connected() with its first block
        kavtest::deliverQueued(4);
        QVERIFY(!hub.isRecordPaused());
        QVERIFY(!b.agent.active); // the scan ended with the start
        b.play(back, 1);
        const QStringList files = hub.stopRecord();
        QVERIFY(files.contains(base + QStringLiteral(".edf")));

        const QStringList lines = logLines(base + QStringLiteral(".log"));
        const qsizetype pause = lines.indexOf(QStringLiteral("RECORD_PAUSE\t"));
        QVERIFY2(pause >= 0, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.mid(pause + 1, 4), QStringList({"Annotation\tStim", "Not recorded\t3.0s",
                                                       "Device reconnect\t3.0s", "RECORD_CONTINUE\t"}));
        // The device's absence is the record's time, marked as not recorded
        // from the last sample on; the filters annotated as the device
        // starts again, where it does.
        QStringList marks = annotationOnsets(base + QStringLiteral(".edf"));
        marks.sort();
        QCOMPARE(marks, QStringList({"Device reconnect 3.0s@5000", "LP:40.0;HP:2.0;BS:50.0;@5000",
                                     "Not recorded 3.0s@2000", "Stim@3500"}));
        EDFReader reader(base + QStringLiteral(".edf"));
        QVERIFY(reader.open());
        QCOMPARE(reader.channelAmount(), 2);
        QCOMPARE(reader.getChannelName(0).trimmed(), QStringLiteral("Left"));
        // Two seconds before, three away, one after.
        QCOMPARE(reader.lengthSamples(), qint64(6 * 500));
        const QList<float> away = reader.getChannelDataFloat(0, 2 * 500, 3 * 500);
        QVERIFY(std::all_of(away.cbegin(), away.cend(), [](float v) { return std::abs(v) < 0.07f; }));
    }

    // A device lost while the scan that found it still runs: the reconnect
    // stops that scan to start its own, and the old scan's late end neither
    // ends the search nor lets the next attempt cut the new scan short.
    void reconnectDuringARunningScan()
    {
        BleHub b;
        TestVorbexCore &hub = b.hub;
        hub.startDeviceSearch();
        FakeDevice *device = b.discover();
        QVERIFY(device);
        QVERIFY(hub.startDevice(hub.foundInfo(kName)));
        QVERIFY(b.agent.active);
        device->setState(AbstractDevice::AWAITING_CONNECTION);
        device->dropConnection(); // the link failed before the first block
        kavtest::deliverQueued(4);
        QCOMPARE(b.agent.starts, 2);
        QVERIFY(b.agent.active);
        QVERIFY(hub.isSearchingDevices());

        const int stops = b.agent.stops;
        for (int wait = 0; wait < 4; ++wait) {
            b.clock.advance(5000);
            hub.onReconnectTimer();
            kavtest::deliverQueued(4);
        }
        QCOMPARE(b.agent.starts, 2);
        QCOMPARE(b.agent.stops, stops);
        QVERIFY(hub.isSearchingDevices());

        // The scan ends by itself; the next attempt follows its wait.
        b.agent.finish();
        kavtest::deliverQueued(4);
        QVERIFY(!hub.isSearchingDevices());
        b.clock.advance(5000);
        hub.onReconnectTimer();
        kavtest::deliverQueued(4);
        QCOMPARE(b.agent.starts, 3);
        QVERIFY(hub.isSearchingDevices());
    }

    void onlyTheSameDeviceIsAttached_data()
    {
        QTest::addColumn<QBluetoothDeviceInfo>("lost");
        QTest::addColumn<QBluetoothDeviceInfo>("found");
        QTest::addColumn<bool>("attached");

        const auto byAddress = [](quint64 address) {
            return QBluetoothDeviceInfo(QBluetoothAddress(address), kName, 0);
        };
        const auto byUuid = [](const char *uuid) {
            return QBluetoothDeviceInfo(QBluetoothUuid(QString::fromLatin1(uuid)), kName, 0);
        };
        const char *uuidA = "{6f1c0000-0000-4000-8000-00000000000a}";
        const char *uuidB = "{6f1c0000-0000-4000-8000-00000000000b}";
        QTest::newRow("same address") << byAddress(kAddress) << byAddress(kAddress) << true;
        QTest::newRow("another address") << byAddress(kAddress) << byAddress(0x0011223344BB) << false;
        QTest::newRow("same UUID") << byUuid(uuidA) << byUuid(uuidA) << true;
        QTest::newRow("another UUID") << byUuid(uuidA) << byUuid(uuidB) << false;
        QTest::newRow("no identity from the platform") << byAddress(0) << byAddress(0) << true;
    }

    // Another peripheral advertising the lost device's name is listed, but
    // the paused record waits for its own device.
    void onlyTheSameDeviceIsAttached()
    {
        QFETCH(QBluetoothDeviceInfo, lost);
        QFETCH(QBluetoothDeviceInfo, found);
        QFETCH(bool, attached);

        QTemporaryDir dir;
        BleHub b;
        b.hub.startDeviceSearch();
        b.agent.discover(lost);
        kavtest::deliverQueued(4);
        QVERIFY(b.hub.startDevice(b.hub.foundInfo(kName)));
        FakeDevice *first = b.running();
        QVERIFY(first);
        first->pushSamples(10);
        kavtest::deliverQueued(4);
        QVERIFY(!b.hub.startRecord(dir.path() + QStringLiteral("/rec"), false).isEmpty());
        first->dropConnection();
        kavtest::deliverQueued(4);
        QVERIFY(b.hub.isRecordPaused());

        QSignalSpy foundSpy(&b.hub, &VorbexCore::deviceFound);
        b.agent.discover(found);
        kavtest::deliverQueued(4);
        QCOMPARE(foundSpy.count(), 1);
        if (!attached) {
            QCOMPARE(b.running(), nullptr);
            QCOMPARE(b.hub.reconnectDeviceName, kName);
            QVERIFY(b.hub.isRecordPaused());
            // The lost device itself is still welcome.
            b.agent.discover(lost);
            kavtest::deliverQueued(4);
        }
        FakeDevice *back = b.running();
        QVERIFY(back);
        back->pushSamples(10);
        kavtest::deliverQueued(4);
        QVERIFY(!b.hub.isRecordPaused());
    }

    // A peripheral of the same name sighted after the lost device and before
    // its start is not what the start takes.
    void impostorSightedBeforeTheStartIsNotStarted()
    {
        BleHub b;
        QPointer<FakeDevice> lost = b.runDevice();
        QVERIFY(lost);
        lost->dropConnection();
        kavtest::deliverQueued(4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!lost);

        b.agent.discover(kName, kAddress);
        b.agent.discover(kName, 0x0011223344BB);
        kavtest::deliverQueued(4);
        // In the order they were made: the lost device's return, the impostor.
        const auto made = b.hub.findChildren<FakeDevice *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(made.size(), 2);
        QCOMPARE(b.running(), made[0]);
        QCOMPARE(made[0]->calls.start, 1);
        QCOMPARE(made[1]->calls.start, 0);
    }

    // The user's pause is the user's: the device's return does not continue
    // it, and the user still can.
    void userPauseIsNotContinuedByTheReturn()
    {
        QTemporaryDir dir;
        BleHub b;
        FakeDevice *lost = b.runDevice();
        QVERIFY(lost);
        const QString base = dir.path() + QStringLiteral("/rec");
        QVERIFY(!b.hub.startRecord(base, false).isEmpty());
        b.play(lost, 1);
        QVERIFY(b.hub.pauseRecord());
        QSignalSpy continued(&b.hub, &VorbexCore::recordContinued);

        lost->dropConnection();
        kavtest::deliverQueued(4);
        FakeDevice *back = b.discover();
        QVERIFY(back);
        QCOMPARE(b.running(), back);
        back->pushSamples(10);
        kavtest::deliverQueued(4);
        QVERIFY(b.hub.isRecordPaused());
        QCOMPARE(continued.count(), 0);
        QVERIFY(!logLines(base + QStringLiteral(".log")).join(QLatin1Char('|')).contains(QStringLiteral("Device reconnect")));

        QVERIFY(b.hub.continueRecord(QString()));
        QCOMPARE(continued.count(), 1);
    }

    // Without a record the road is the same: the device comes back and runs.
    void deviceReturnsWithoutARecord()
    {
        BleHub b;
        FakeDevice *lost = b.runDevice();
        QVERIFY(lost);
        HubSignalLog log(&b.hub);
        lost->dropConnection();
        kavtest::deliverQueued(4);
        FakeDevice *back = b.discover();
        QVERIFY(back);
        back->pushSamples(10);
        kavtest::deliverQueued(4);
        QCOMPARE(b.running(), back);
        QVERIFY(!b.hub.isRecording());
        QCOMPARE(log.count("deviceStarted"), 1);
        QCOMPARE(log.count("recordContinued"), 0);
    }

    void attemptsBackOff_data()
    {
        QTest::addColumn<QString>("scanEnd");
        // The system's date and time set during each wait, which changes
        // none of them.
        QTest::addColumn<qint64>("wallStepMs");
        QTest::newRow("scan finished") << "finished" << 0LL;
        QTest::newRow("scan failed") << "failed" << 0LL;
        QTest::newRow("no adapter") << "no adapter" << 0LL;
        // Each search then ends once the player has opened its file.
        QTest::newRow("no adapter, an EDF player to list") << "no adapter, player" << 0LL;
        QTest::newRow("scan finished, system time set forward an hour") << "finished" << 3600000LL;
        QTest::newRow("scan finished, system time set back an hour") << "finished" << -3600000LL;
    }

    // However a search for the lost device ends, the next one waits 1 s,
    // 2 s, 4 s, then 5 s each; every attempt is announced.
    void attemptsBackOff()
    {
        QFETCH(QString, scanEnd);
        QFETCH(qint64, wallStepMs);
        BleHub b;
        FakeDevice *lost = b.runDevice();
        QVERIFY(lost);
        const bool player = scanEnd == QLatin1String("no adapter, player");
        if (scanEnd.startsWith(QLatin1String("no adapter")))
            b.agent.adapter = DeviceDiscoveryAgent::NoAdapter;
        VirtualDevicesSettings settings;
        if (player) {
            settings.setIsEnabled(true);
            settings.setGeneratorChannelNames(QStringLiteral(" "));
            settings.setEDFPath(kavtest::sharedDataPath(QStringLiteral("edf/test_generator_2.edf")));
            b.hub.setVirtualDeviceSettings(&settings);
        }
        QSignalSpy attempts(&b.hub, &VorbexCore::deviceReconnecting);
        const auto endScan = [&] {
            if (scanEnd == QLatin1String("finished"))
                b.agent.finish();
            else if (scanEnd == QLatin1String("failed"))
                b.agent.fail();
            else if (player) // that the search ended is checked below
                static_cast<void>(QTest::qWaitFor([&] { return !b.hub.isSearchingDevices(); }, 20000));
            kavtest::deliverQueued(4);
        };

        lost->dropConnection();
        kavtest::deliverQueued(4);
        QCOMPARE(attempts.count(), 1);
        const QList<qint64> waits{1000, 2000, 4000, 5000, 5000};
        for (int i = 0; i < waits.size(); ++i) {
            endScan();
            QVERIFY(!b.hub.isSearchingDevices());
            // Events alone start nothing: no loop, however fast the scan ends.
            kavtest::deliverQueued(4);
            b.clock.stepWall(wallStepMs);
            b.clock.advance(waits[i] - 1);
            b.hub.onReconnectTimer();
            QCOMPARE(attempts.count(), i + 1);
            b.clock.advance(1);
            b.hub.onReconnectTimer();
            QCOMPARE(attempts.count(), i + 2);
            QCOMPARE(attempts.last().at(0).toString(), kName);
            QCOMPARE(attempts.last().at(1).toInt(), i + 2);
        }
        if (!scanEnd.startsWith(QLatin1String("no adapter")))
            QCOMPARE(b.agent.starts, 1 + 6);
    }

    void userStopEndsTheReconnect_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("recordKept");
        // The search is the user's to stop; the paused record waits for the
        // user as well.
        QTest::newRow("search stopped") << "stopDeviceSearch" << true;
        // Stopping the device stops its record, also while it is away.
        QTest::newRow("device stopped") << "stopDevice" << false;
        QTest::newRow("new search") << "startDeviceSearch" << false;
    }

    void userStopEndsTheReconnect()
    {
        QFETCH(QString, stop);
        QFETCH(bool, recordKept);
        QTemporaryDir dir;
        BleHub b;
        QVERIFY(b.recordThenLose(dir));
        b.agent.finish();
        kavtest::deliverQueued(4);
        QSignalSpy attempts(&b.hub, &VorbexCore::deviceReconnecting);

        if (stop == QLatin1String("stopDeviceSearch"))
            b.hub.stopDeviceSearch();
        else if (stop == QLatin1String("stopDevice"))
            b.hub.stopDevice();
        else
            b.hub.startDeviceSearch();
        kavtest::deliverQueued(4);
        QVERIFY(b.hub.reconnectDeviceName.isEmpty());
        QCOMPARE(b.hub.isRecording(), recordKept);

        b.clock.advance(60000);
        b.hub.onReconnectTimer();
        QCOMPARE(attempts.count(), 0);
        b.agent.discover(kName, kAddress);
        kavtest::deliverQueued(4);
        QCOMPARE(b.running(), nullptr);
    }

    // A start the user asks for while the device is away ends the reconnect,
    // and its device does not continue the record the loss paused.
    void userStartEndsTheReconnect()
    {
        QTemporaryDir dir;
        BleHub b;
        QVERIFY(b.recordThenLose(dir));
        FakeDevice *other = b.discover(QStringLiteral("ZV-2 (0002)"), 0x22);
        QVERIFY(other);
        QVERIFY(b.hub.startDevice(b.hub.foundInfo(other->name())));
        QVERIFY(b.hub.reconnectDeviceName.isEmpty());
        // The lost device's record is closed: the other device's samples
        // never land in it.
        QVERIFY(!b.hub.isRecording());
        other->pushSamples(10);
        kavtest::deliverQueued(4);
        QVERIFY(!b.hub.isRecording());

        b.discover();
        QCOMPARE(b.running(), other);
    }

    // Two losses reported together start one reconnect.
    void repeatedLossStartsOneReconnect()
    {
        BleHub b;
        FakeDevice *lost = b.runDevice();
        QVERIFY(lost);
        QSignalSpy attempts(&b.hub, &VorbexCore::deviceReconnecting);
        lost->reportWrongDataRate();
        lost->dropConnection();
        kavtest::deliverQueued(4);
        QCOMPARE(attempts.count(), 1);
        QCOMPARE(b.agent.starts, 2);
    }
};

QTEST_GUILESS_MAIN(tst_VorbexCoreReconnect)
#include "tst_VorbexCoreReconnect.moc"
