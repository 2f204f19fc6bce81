// The EDF player through the hub: when a search lists it, how it starts, the
// files it cannot play told with their reasons, and a record of the hub
// played back by it.
#include "BackgroundWork.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "EDFVirtualDevice.h"
#include "EdfFileLayer.h"
#include "EdfTestFiles.h"
#include "FakeClock.h"
#include "GeneratorVirtualDevice.h"
#include "GlobalConsole.h"
#include "HubSignalLog.h"
#include "Latch.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>

using Block = QList<QList<float>>;

namespace {

// Channel c of every block of a spy on a block signal, joined.
QList<float> joined(const QSignalSpy &spy, int c)
{
    QList<float> samples;
    for (const QList<QVariant> &arguments : spy)
        samples += arguments.at(0).value<Block>().value(c);
    return samples;
}

// Virtual devices on, the generator off (no channel names), the player on
// `path`.
struct PlayerSettings
{
    explicit PlayerSettings(const QString &path)
    {
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(QStringLiteral(" "));
        settings.setEDFPath(path);
    }
    VirtualDevicesSettings settings;
};

const QString kForeignFile = QStringLiteral("edf/test_generator_2.edf");

// The player's file opens on a worker: the search lists it once that is
// done. True once the hub has listed it.
bool playerListed(TestVorbexCore &hub)
{
    return QTest::qWaitFor([&] { return hub.foundInfo(EDFVirtualDevice::deviceName).name == EDFVirtualDevice::deviceName; },
                           20000);
}

// Holds every opening of a reader on its worker until the test opens it.
struct HeldOpenings
{
    HeldOpenings()
    {
        EDFReaderOpening::setBeforeOpen([this](const QString &) { latch.hold(); });
    }
    ~HeldOpenings()
    {
        latch.open();
        EDFReaderOpening::setBeforeOpen({});
    }
    kavtest::Latch latch;
};

} // namespace

class tst_VorbexCorePlayback : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void init()
    {
        // The last test's player hands its reader back to the depot from the
        // event queue and leaves its reads to end alone: a player that finds
        // the file still open there takes that reader and opens nothing, so
        // each test waits until the file is closed.
        BackgroundWork::settleAbandoned();
        QTRY_VERIFY(EDFReaderDepo::Instance()->openedFiles().isEmpty());
        EDFVirtualDevice::resetSharedState();
        GlobalConsole::ClearText();
    }

    void listing_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("listed");

        QTest::newRow("playable") << true << kavtest::sharedDataPath(kForeignFile) << true;
        QTest::newRow("disabled") << false << kavtest::sharedDataPath(kForeignFile) << false;
        QTest::newRow("no path") << true << QString() << false;
        QTest::newRow("missing file") << true << dir.filePath(QStringLiteral("none.edf")) << false;
        QTest::newRow("a folder") << true << dir.path() << false;
    }

    void listing()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, path);
        QFETCH(bool, listed);

        PlayerSettings player(path);
        player.settings.setIsEnabled(enabled);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        QSignalSpy found(&hub, &VorbexCore::deviceFound);
        QSignalSpy finished(&hub, &VorbexCore::deviceSearchFinished);
        QVERIFY(hub.startDeviceSearch());
        QTRY_COMPARE(finished.count(), 1);

        if (!listed) {
            QCOMPARE(found.count(), 0);
            QCOMPARE(hub.getDeviceCount(), 0);
            return;
        }
        QCOMPARE(found.count(), 1);
        const auto info = found[0][0].value<DeviceInfo>();
        QCOMPARE(info.name, QStringLiteral("EDFVirtualDevice"));
        QCOMPARE(info.model, QStringLiteral("Virtual"));
        QVERIFY(info.serialNumber.isEmpty());
        QCOMPARE(info.maxChannels, 11);
        QCOMPARE(info.channelCount, 11);
        QCOMPARE(info.preferredChannelCount, 11);
        QCOMPARE(info.battery, -1);
        QCOMPARE(info.channelModes, (QMap<int, float>{{11, 200.0f}}));
        QCOMPARE(info.channelNames.first(), QStringLiteral("squarewave"));
        QCOMPARE(info.channelNames.last(), QStringLiteral("sine 50 Hz"));
        QCOMPARE(hub.getFoundDevices().size(), 1);
    }

    // A file the player cannot play is not offered, and the console says
    // which file and why; the search goes on with the other devices.
    void unreadableFileIsNotListed()
    {
        const QString file = dir.filePath(QStringLiteral("unreadable.edf"));
        QVERIFY(kavtest::writeFileContent(file, QByteArray(4096, '\0')));
        PlayerSettings player(file);
        player.settings.setGeneratorChannelNames(QStringLiteral("O1,O2"));
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        HubSignalLog log(&hub);

        QVERIFY(hub.startDeviceSearch());
        QTRY_VERIFY(!hub.isSearchingDevices());
        QCOMPARE(log.take(), QStringList({"deviceSearchStarted", "deviceFound(GeneratorDevice)", "deviceSearchFinished"}));
        QCOMPARE(hub.getDeviceCount(), 1);
        const QString console = GlobalConsole::currentText();
        QVERIFY2(console.contains(QStringLiteral("cannot play \"%1\": the file is not EDF").arg(file)),
                 qPrintable(console));
    }

    void playerFailuresAreTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::function<bool(const QString &)>>("make");
        QTest::addColumn<QString>("reason");

        using Make = std::function<bool(const QString &)>;
        const auto ramp = [](const QList<edftest::Signal> &signalList) {
            return [signalList](const QString &file) {
                return edftest::writeFile(file, EDF_KIND_EDFPLUS, signalList, 2,
                                          [](int c, long long k) { return double(k % 100) + c; });
            };
        };
        const auto cutTo = [](qint64 bytes) {
            return [bytes](const QString &file) {
                QFile f(file);
                return QFile::copy(kavtest::sharedDataPath(kForeignFile), file) && f.resize(bytes);
            };
        };
        QTest::newRow("missing") << "missing.edf" << Make([](const QString &) { return true; }) << "no such file";
        QTest::newRow("folder") << "folder.edf" << Make([](const QString &file) { return QDir().mkpath(file); })
                                << "not a file: a folder";
        QTest::newRow("FIFO") << "fifo.edf" << Make([](const QString &file) {
            return mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
        }) << "not a file: a FIFO";
        QTest::newRow("not EDF") << "text.edf" << Make([](const QString &file) {
            return kavtest::writeFileContent(file, QByteArray(2000, 'x'));
        }) << "not EDF(+) or BDF(+) compliant";
        QTest::newRow("empty") << "empty.edf" << Make([](const QString &file) {
            return kavtest::writeFileContent(file, QByteArray());
        }) << "the file is shorter than its header: 0 bytes";
        QTest::newRow("cut in its header") << "header.edf" << Make(cutTo(300))
                                           << "the file is shorter than its header: 300 of";
        // The header of one signal and its annotations (3 x 256 bytes) and
        // part of the first record.
        QTest::newRow("no complete record") << "record.edf" << Make([ramp](const QString &file) {
            QFile f(file);
            return ramp({edftest::plain("A", 100)})(file) && f.resize(800);
        }) << "it was cut short before its first complete data record";
        QTest::newRow("mixed rates") << "rates.edf"
                                     << Make(ramp({edftest::plain("A", 100), edftest::plain("B", 50)}))
                                     << "its signals have different sampling rates";
    }

    // What keeps the player from the file reaches the hub's signal, once per
    // search, with the file and the reason; the player is not listed.
    void playerFailuresAreTold()
    {
        QFETCH(QString, name);
        QFETCH(std::function<bool(const QString &)>, make);
        QFETCH(QString, reason);
        const QString file = dir.filePath(name);
        QVERIFY(make(file));

        PlayerSettings player(file);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        QSignalSpy failed(&hub, &VorbexCore::playerFileFailed);
        QSignalSpy finished(&hub, &VorbexCore::deviceSearchFinished);
        for (int search = 1; search <= 2; ++search) {
            QVERIFY(hub.startDeviceSearch());
            QTRY_COMPARE(finished.count(), search);
            kavtest::deliverQueued();
            QCOMPARE(failed.count(), search);
            QCOMPARE(failed.last().at(0).toString(), file);
            const QString told = failed.last().at(1).toString();
            QVERIFY2(told.contains(reason), qPrintable(told));
        }
        QCOMPARE(hub.getDeviceCount(), 0);
        const QString console = GlobalConsole::currentText();
        QVERIFY2(console.contains(QStringLiteral("cannot play \"%1\"").arg(file)), qPrintable(console));
    }

    // A file that cannot be read any more once it plays stops the playing,
    // and the hub says which file and why, once.
    void aReadFailureWhilePlayingIsTold()
    {
        const QString file = dir.filePath(QStringLiteral("goes.edf"));
        QVERIFY(QFile::copy(kavtest::sharedDataPath(kForeignFile), file));
        PlayerSettings player(file);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        hub.startDeviceSearch();
        QVERIFY(playerListed(hub));
        QSignalSpy failed(&hub, &VorbexCore::playerFileFailed);
        EDFVirtualDevice::setBeforeRead([file](qint64) { QFile::remove(file); });
        const auto unhook = qScopeGuard([] { EDFVirtualDevice::setBeforeRead({}); });

        QVERIFY(hub.startDevice(hub.foundInfo(EDFVirtualDevice::deviceName)));
        auto *playing = qobject_cast<EDFVirtualDevice *>(hub.currentDevice());
        QVERIFY(playing);
        QTRY_VERIFY(!playing->isReading());
        kavtest::deliverQueued();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed[0][0].toString(), file);
        QVERIFY2(failed[0][1].toString().contains(QStringLiteral("No such file")), qPrintable(failed[0][1].toString()));
        const QString console = GlobalConsole::currentText();
        QVERIFY2(console.contains(QStringLiteral("playing \"%1\" stopped").arg(file)), qPrintable(console));
    }

    // Every search makes a new player; the one of the search before, not yet
    // deleted, must not keep the new one from opening the file.
    void everySearchListsThePlayer()
    {
        PlayerSettings player(kavtest::sharedDataPath(kForeignFile));
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        QSignalSpy found(&hub, &VorbexCore::deviceFound);
        for (int round = 0; round < 3; ++round) {
            hub.startDeviceSearch();
            QVERIFY(playerListed(hub));
            QVERIFY(hub.startDevice(hub.foundInfo(EDFVirtualDevice::deviceName)));
        }
        QCOMPARE(found.count(), 3);
        QVERIFY(!GlobalConsole::currentText().contains(QStringLiteral("cannot play")));
    }

    void startSignalsAndState()
    {
        PlayerSettings player(kavtest::sharedDataPath(kForeignFile));
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        hub.startDeviceSearch();
        QVERIFY(playerListed(hub));
        HubSignalLog log(&hub);

        QVERIFY(hub.startDevice(hub.foundInfo(EDFVirtualDevice::deviceName)));
        QCOMPARE(log.take(), QStringList({"deviceStarting", "dataRecreated", "deviceSearchFinished", "deviceStarted",
                                          "deviceStartedInfo(EDFVirtualDevice,-1)", "deviceBatteryLevelUpdated(-1)"}));
        QCOMPARE(hub.getCurrentDeviceFrequency(), 200.0f);
        QCOMPARE(hub.currentChannelCount, 11);
        QCOMPARE(hub.getCurrentMontageChannelNames().at(5), QStringLiteral("sine 1 Hz"));
        QVERIFY(qobject_cast<EDFVirtualDevice *>(hub.currentDevice()));

        hub.stopDevice();
        QCOMPARE(log.take(), QStringList({"deviceStopped"}));
    }

    // A record the hub made from the generator, played back by the player
    // through the hub: the same channel names and the same samples.
    void recordPlaysBackThroughTheHub()
    {
        FakeClock clock;
        VirtualDevicesSettings settings;
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(QStringLiteral("O1,T3,Fp1"));
        settings.setGeneratorSamplingRate(125);
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&settings);
        hub.startDeviceSearch();
        QVERIFY(hub.startDevice(hub.foundInfo(GeneratorVirtualDevice::deviceName)));
        hub.generator->onDataTimer();

        QSignalSpy recorded(&hub, &VorbexCore::newDataByChannel);
        const QString file = hub.startRecord(dir.filePath(QStringLiteral("round/trip")), false);
        QVERIFY(!file.isEmpty());
        for (int second = 0; second < 3; ++second) {
            clock.advance(1000);
            hub.generator->onDataTimer();
            kavtest::deliverQueued();
        }
        hub.stopRecord();
        QList<QList<float>> expected;
        for (int c = 0; c < 3; ++c)
            expected.append(joined(recorded, c));
        QCOMPARE(expected[0].size(), 375);

        settings.setEDFPath(file);
        hub.startDeviceSearch();
        QVERIFY(playerListed(hub));
        QVERIFY(hub.startDevice(hub.foundInfo(EDFVirtualDevice::deviceName)));
        QCOMPARE(hub.getCurrentMontageChannelNames(), QStringList({"O1", "T3", "Fp1"}));
        QCOMPARE(hub.getCurrentDeviceFrequency(), 125.0f);
        auto *player = qobject_cast<EDFVirtualDevice *>(hub.currentDevice());
        QVERIFY(player);
        QSignalSpy played(&hub, &VorbexCore::newRawDataByChannel);
        player->onDataTimer();
        clock.advance(3000);
        player->onDataTimer();
        // Samples not read yet go out with a later tick.
        QVERIFY(QTest::qWaitFor([&] {
            player->onDataTimer();
            return !player->isReading();
        }));
        player->onDataTimer();
        kavtest::deliverQueued();

        // Equal to one step of 16 bits over the record's -2000..2000 uV.
        for (int c = 0; c < 3; ++c) {
            const QList<float> actual = joined(played, c);
            QCOMPARE(actual.size(), expected[c].size());
            for (qsizetype i = 0; i < actual.size(); ++i)
                QVERIFY2(qAbs(actual[i] - expected[c][i]) < 0.07f,
                         qPrintable(QString("channel %1 sample %2: %3 vs %4").arg(c).arg(i).arg(actual[i]).arg(expected[c][i])));
        }
    }

    // Without a scan, the search ends with the player's opening: until then
    // the hub goes on with the generator listed, and the player comes last.
    void theSearchEndsWithThePlayersOpening()
    {
        PlayerSettings player(kavtest::sharedDataPath(kForeignFile));
        player.settings.setGeneratorChannelNames(QStringLiteral("O1,O2"));
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        HubSignalLog log(&hub);
        HeldOpenings held;

        QVERIFY(hub.startDeviceSearch());
        QVERIFY(held.latch.reached());
        kavtest::deliverQueued();
        QCOMPARE(log.take(), QStringList({"deviceSearchStarted", "deviceFound(GeneratorDevice)"}));
        QVERIFY(hub.isSearchingDevices());
        QVERIFY(hub.startDevice(hub.foundInfo(GeneratorVirtualDevice::deviceName)));
        hub.stopDevice();
        log.take();

        held.latch.open();
        QTRY_COMPARE(log.count(QStringLiteral("deviceFound(EDFVirtualDevice)")), 1);
        QVERIFY(!log.entries.contains(QStringLiteral("deviceSearchFinished")));
        QCOMPARE(hub.getDeviceCount(), 2);
        QVERIFY(hub.startDevice(hub.foundInfo(EDFVirtualDevice::deviceName)));
        QCOMPARE(hub.currentChannelCount, 11);
    }

    // A new search while the player of the last one still opens its file
    // lists only its own player, once.
    void aNewSearchForgetsTheLastPlayer()
    {
        PlayerSettings player(kavtest::sharedDataPath(kForeignFile));
        TestVorbexCore hub;
        hub.setVirtualDeviceSettings(&player.settings);
        QSignalSpy found(&hub, &VorbexCore::deviceFound);
        QSignalSpy finished(&hub, &VorbexCore::deviceSearchFinished);
        {
            HeldOpenings held;
            QVERIFY(hub.startDeviceSearch());
            QVERIFY(held.latch.reached());
            QVERIFY(hub.startDeviceSearch());
        }
        QTRY_COMPARE(finished.count(), 1);
        QTest::qWait(50);
        kavtest::deliverQueued();
        QCOMPARE(found.count(), 1);
        QCOMPARE(hub.getDeviceCount(), 1);
        QVERIFY(hub.startDevice(hub.foundInfo(EDFVirtualDevice::deviceName)));
        auto *playing = qobject_cast<EDFVirtualDevice *>(hub.currentDevice());
        QVERIFY(playing);
        QCOMPARE(playing->channelCount(), 11);
    }
};

QTEST_GUILESS_MAIN(tst_VorbexCorePlayback)
#include "tst_VorbexCorePlayback.moc"
