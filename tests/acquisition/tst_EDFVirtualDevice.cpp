// The EDF player on its own: what it loads, what each tick delivers, the
// wrap at the end of the file, the shared read position, the read-ahead
// windows, the files it refuses, and its opening and reading on workers.
#include "BackgroundWork.h"
#include "BlockSpy.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "EDFVirtualDevice.h"
#include "EdfFileLayer.h"
#include "EdfTestFiles.h"
#include "FakeClock.h"
#include "GlobalConsole.h"
#include "Latch.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>

using Samples = QList<float>;

namespace {

// Sample k of channel c in the fixtures: distinct per channel and position.
double rampValue(int channel, long long k)
{
    return double(k % 1500) + 100.0 * channel - 1000.0;
}

// A little more than one step of 16 bits over -2000..2000 uV.
constexpr float kTolerance = 0.07f;

// Channel c of a fixture from sample `from`, as the player gives it back. The
// fixtures are files of another writer (one annotation signal), which play
// as they are stored; the program's own records are read back negated.
Samples expectedRamp(int channel, long long from, int count)
{
    Samples samples;
    for (int k = 0; k < count; ++k)
        samples.append(float(rampValue(channel, from + k)));
    return samples;
}

QByteArray compareSamples(const Samples &actual, const Samples &expected)
{
    if (actual.size() != expected.size())
        return QByteArray("sizes ") + QByteArray::number(actual.size()) + " and "
               + QByteArray::number(expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (qAbs(actual[i] - expected[i]) > kTolerance)
            return QByteArray("sample ") + QByteArray::number(i) + ": " + QByteArray::number(actual[i]) + " vs "
                   + QByteArray::number(expected[i]);
    }
    return {};
}

#define COMPARE_SAMPLES(actual, expected)                                                                  \
    do {                                                                                                   \
        const QByteArray difference = compareSamples((actual), (expected));                                \
        QVERIFY2(difference.isEmpty(), difference.constData());                                            \
    } while (false)

// Sets path and waits for the player to know what it plays.
bool describe(EDFVirtualDevice &device, const QString &path)
{
    QSignalSpy described(&device, &AbstractDevice::channelsChanged);
    device.setPath(path);
    return described.wait(20000) && described.count() == 1;
}

// A started player on a stepped clock; tick(ms) steps the clock and calls
// the player's tick (its own timer is stopped, ticks come from the test).
struct Player
{
    explicit Player(const QString &path) : spy(&device)
    {
        opened = describe(device, path);
        start();
    }
    void start()
    {
        device.start(0);
        device.stop();
        device.onDataTimer();
    }
    // The block the tick delivered; empty when it delivered none. Samples
    // not read yet go out with a later tick: here with one at the same time,
    // as soon as their read is done.
    QList<Samples> tick(qint64 ms)
    {
        clock.advance(ms);
        const qsizetype before = spy.blocks.size();
        device.onDataTimer();
        while (spy.blocks.size() == before && device.isReading()) {
            QTest::qWait(1);
            device.onDataTimer();
        }
        return spy.blocks.size() > before ? spy.blocks.last() : QList<Samples>();
    }

    bool opened = false;

    FakeClock clock;
    EDFVirtualDevice device;
    BlockSpy spy;
};

} // namespace

class tst_EDFVirtualDevice : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // A closed EDF+ file of 1 s records whose signals hold rampValue().
    QString writeRamp(const QString &name, const QList<QByteArray> &labels, int rate, int seconds)
    {
        QList<edftest::Signal> signalList;
        for (const QByteArray &label : labels)
            signalList.append(edftest::plain(label, rate));
        const QString file = path(name);
        if (!edftest::writeFile(file, EDF_KIND_EDFPLUS, signalList, seconds, rampValue))
            return QStringLiteral("<not written>");
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void init()
    {
        EDFVirtualDevice::resetSharedState();
        GlobalConsole::ClearText();
    }

    void identity()
    {
        EDFVirtualDevice player;
        QCOMPARE(player.name(), QStringLiteral("EDFVirtualDevice"));
        QCOMPARE(player.deviceType(), QStringLiteral("EDFVirtualDevice"));
        QCOMPARE(player.deviceVersion(), QStringLiteral("1"));
        QVERIFY(!player.hasBattery());
        QVERIFY(!player.hasImpedance());
        QVERIFY(!player.hasAccelerometer());
        QVERIFY(!player.hasGyros());
        QCOMPARE(player.connectionState(), AbstractDevice::CONNECTED);
        QCOMPARE(player.channelCount(), 0);
        QVERIFY(!player.start(0)); // nothing to play
        player.setPublicName(QStringLiteral("Replay"));
        QCOMPARE(player.name(), QStringLiteral("Replay"));
    }

    // Channels, trimmed names and the file's rate; the samples of every
    // channel come back in order, in the file's own polarity.
    void loadsAndPlaysTheFile()
    {
        const QString file = writeRamp(QStringLiteral("load.edf"), {" Fp1 ", "O2", "ECG  "}, 250, 4);
        Player p(file);
        QVERIFY(p.opened);
        QCOMPARE(p.device.channelCount(), 3);
        QCOMPARE(p.device.channelNames(), QStringList({"Fp1", "O2", "ECG"}));
        QCOMPARE(p.device.samplingRate(), 250.0f);
        QCOMPARE(p.device.lengthSamples(), qint64(1000));
        QVERIFY(p.spy.blocks.isEmpty()); // the first tick only starts the clock

        const QList<Samples> block = p.tick(40);
        QCOMPARE(block.size(), 3);
        for (int c = 0; c < 3; ++c)
            COMPARE_SAMPLES(block[c], expectedRamp(c, 0, 10));
        p.tick(1000);
        for (int c = 0; c < 3; ++c)
            COMPARE_SAMPLES(p.spy.channel(c), expectedRamp(c, 0, 260));
        QVERIFY(GlobalConsole::currentText().isEmpty());
    }

    // 1000 samples, position 990, 20 due: the block holds the 10 that are
    // left, and the next one starts at sample 0.
    void wrapsAtTheEndOfTheFile()
    {
        const QString file = writeRamp(QStringLiteral("wrap.edf"), {"A", "B"}, 1000, 1);
        Player p(file);
        QCOMPARE(p.tick(990)[0].size(), 990);

        const QList<Samples> last = p.tick(20);
        QCOMPARE(last.size(), 2);
        for (int c = 0; c < 2; ++c)
            COMPARE_SAMPLES(last[c], expectedRamp(c, 990, 10));

        const QList<Samples> next = p.tick(40);
        for (int c = 0; c < 2; ++c)
            COMPARE_SAMPLES(next[c], expectedRamp(c, 0, 40));
    }

    // After a pause the clock starts again: no burst of the stopped time,
    // and playing goes on at the sample where it stopped.
    void stopAndStartRestartTheClock()
    {
        const QString file = writeRamp(QStringLiteral("pause.edf"), {"A"}, 500, 4);
        Player p(file);
        QCOMPARE(p.tick(100)[0].size(), 50);

        p.device.stop();
        p.clock.advance(5000);
        p.device.start(0);
        p.device.stop();
        p.device.onDataTimer();
        QCOMPARE(p.spy.blocks.size(), 1);
        COMPARE_SAMPLES(p.tick(40)[0], expectedRamp(0, 50, 20));
    }

    // The read position belongs to the program: a player made later goes on
    // where the last one stopped. A position beyond the new file's end gives
    // one block without samples, then the file from its start.
    void nextPlayerGoesOnAtTheSharedPosition()
    {
        const QString longFile = writeRamp(QStringLiteral("long.edf"), {"A"}, 100, 10);
        const QString shortFile = writeRamp(QStringLiteral("short.edf"), {"A"}, 100, 3);
        {
            Player first(longFile);
            first.tick(3500);
        }
        {
            Player second(longFile);
            COMPARE_SAMPLES(second.tick(100)[0], expectedRamp(0, 350, 10));
        }
        Player third(shortFile);
        const QList<Samples> empty = third.tick(100);
        QCOMPARE(empty.size(), 1);
        QVERIFY(empty[0].isEmpty());
        COMPARE_SAMPLES(third.tick(100)[0], expectedRamp(0, 0, 10));
    }

    // A file longer than one read-ahead window plays sample for sample across
    // the refills and the wrap, also in blocks of the longest catch-up.
    void playsAcrossReadAheadWindows_data()
    {
        QTest::addColumn<int>("tickMs");
        QTest::newRow("40 ms ticks") << 40;
        QTest::newRow("10 s ticks") << 10000;
    }

    void playsAcrossReadAheadWindows()
    {
        QFETCH(int, tickMs);
        const int rate = 2000;
        const int seconds = 150; // 300000 samples per channel, 2.3 windows of 2 channels
        const QString file = writeRamp(QStringLiteral("windows.edf"), {"A", "B"}, rate, seconds);
        Player p(file);
        const qint64 length = qint64(rate) * seconds;
        QCOMPARE(p.device.lengthSamples(), length);
        while (p.spy.samplesPerChannel() < length + 5000)
            p.tick(tickMs);

        for (int c = 0; c < 2; ++c) {
            const Samples played = p.spy.channel(c);
            COMPARE_SAMPLES(played.mid(0, length), expectedRamp(c, 0, int(length)));
            COMPARE_SAMPLES(played.mid(length, 5000), expectedRamp(c, 0, 5000));
        }
    }

    // A file of another program: every signal but the annotations, at its
    // rate, with the reader's samples.
    void playsAForeignFile()
    {
        const QString file = kavtest::sharedDataPath(QStringLiteral("edf/test_generator_2.edf"));
        Player p(file);
        QCOMPARE(p.device.channelCount(), 11);
        QCOMPARE(p.device.samplingRate(), 200.0f);
        QCOMPARE(p.device.channelNames().at(7), QStringLiteral("sine 8.5 Hz"));
        p.tick(2000);
        p.device.stop();

        EDFReader reader(file);
        QVERIFY(reader.open());
        for (int c = 0; c < 11; ++c)
            COMPARE_SAMPLES(p.spy.channel(c), reader.getChannelDataFloat(uint(c), 0, 400));
    }

    // Every device gives microvolts: signals stored in mV and V play as the
    // same microvolts as the one stored in uV; a unit that is no voltage
    // plays as it is stored.
    void playsMicrovoltsWhateverTheUnit()
    {
        struct Stored { QByteArray unit; double perMicrovolt; };
        const QList<Stored> stored = {{"uV", 1.0}, {"mV", 1e-3}, {"V", 1e-6}, {"mmHg", 1.0}};
        QList<edftest::Signal> signalList;
        for (const Stored &s : stored) {
            edftest::Signal signal = edftest::plain(s.unit, 100);
            signal.unit = s.unit;
            signal.physicalMin *= s.perMicrovolt;
            signal.physicalMax *= s.perMicrovolt;
            signalList.append(signal);
        }
        const QString file = path(QStringLiteral("units.edf"));
        QVERIFY(edftest::writeFile(file, EDF_KIND_EDFPLUS, signalList, 2, [&](int c, long long k) {
            return rampValue(0, k) * stored.at(c).perMicrovolt;
        }));
        Player p(file);
        QCOMPARE(p.device.channelCount(), 4);
        p.tick(1000);
        for (int c = 0; c < 4; ++c)
            COMPARE_SAMPLES(p.spy.channel(c), expectedRamp(0, 0, 100));
    }

    // A recording whose writer died before it counted its records, halfway
    // through its last one: the complete records play.
    void cutFilePlaysItsCompleteRecords()
    {
        const QString file = writeRamp(QStringLiteral("cut.edf"), {"A"}, 100, 3);
        QFile bytes(file);
        QVERIFY(bytes.resize(bytes.size() - 7));
        // The header's count of data records (8 characters at byte 236).
        QVERIFY(bytes.open(QIODevice::ReadWrite) && bytes.seek(236) && bytes.write("-1      ") == 8);
        bytes.close();
        Player p(file);
        QCOMPARE(p.device.lengthSamples(), qint64(200));
        p.tick(2500);
        COMPARE_SAMPLES(p.spy.channel(0), expectedRamp(0, 0, 200));
    }

    void refusesFilesItCannotPlay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::function<bool(const QString &)>>("make");
        QTest::addColumn<QString>("reason");

        const auto ramp = [](int seconds) {
            return [seconds](const QString &file) {
                return edftest::writeFile(file, EDF_KIND_EDFPLUS, {edftest::plain("A", 100)}, seconds, rampValue);
            };
        };
        const auto cutTo = [ramp](qint64 bytes) {
            return [ramp, bytes](const QString &file) {
                QFile f(file);
                return ramp(2)(file) && f.resize(bytes);
            };
        };
        QTest::newRow("missing") << "missing.edf" << std::function<bool(const QString &)>([](const QString &) {
            return true;
        }) << "no such file";
        QTest::newRow("not EDF") << "text.edf" << std::function<bool(const QString &)>([](const QString &file) {
            return kavtest::writeFileContent(file, QByteArray(2000, 'x'));
        }) << "not EDF(+) or BDF(+) compliant";
        QTest::newRow("empty") << "empty.edf" << std::function<bool(const QString &)>([](const QString &file) {
            return kavtest::writeFileContent(file, QByteArray());
        }) << "the file is shorter than its header: 0 bytes";
        QTest::newRow("header cut") << "header.edf" << std::function<bool(const QString &)>(cutTo(300))
                                    << "the file is shorter than its header: 300 of 768 bytes";
        QTest::newRow("folder") << "folder.edf" << std::function<bool(const QString &)>([](const QString &file) {
            return QDir().mkpath(file);
        }) << "not a file: a folder";
        // Opened as a file, a FIFO without a writer would block the player.
        QTest::newRow("FIFO") << "fifo.edf" << std::function<bool(const QString &)>([](const QString &file) {
            return mkfifo(QFile::encodeName(file).constData(), 0600) == 0;
        }) << "not a file: a FIFO";
        // The physical maximum of signal A (after the 256-byte header, the
        // labels, transducers, units and physical minimums of two signals).
        QTest::newRow("absurd scaling") << "scale.edf" << std::function<bool(const QString &)>([ramp](const QString &file) {
            QFile f(file);
            return ramp(2)(file) && f.open(QIODevice::ReadWrite) && f.seek(256 + 2 * (16 + 80 + 8 + 8))
                   && f.write("1e308   ") == 8;
        }) << "signal 1 (\"A\"): physical maximum \"1e308\" is beyond the range of sample values";
        // The header (3 x 256 bytes) and part of the first record.
        QTest::newRow("no complete record") << "record.edf" << std::function<bool(const QString &)>(cutTo(800))
                                            << "";
        // Two data records of 1 s at 100 Hz (200 bytes of signal A and the
        // annotations' room) of the three the header counts, and a piece of
        // the third: it would play its first two seconds as if they were all.
        QTest::newRow("cut short") << "short.edf" << std::function<bool(const QString &)>([](const QString &file) {
            QFile f(file);
            return edftest::writeFile(file, EDF_KIND_EDFPLUS, {edftest::plain("A", 100)}, 3, rampValue)
                   && f.resize(f.size() - 7);
        }) << "it was cut short: it holds 2 of the 3 data records its header counts";
        QTest::newRow("mixed rates") << "rates.edf" << std::function<bool(const QString &)>([](const QString &file) {
            return edftest::writeFile(file, EDF_KIND_EDFPLUS, {edftest::plain("A", 100), edftest::plain("B", 50)},
                                      2, rampValue);
        }) << "its signals have different sampling rates";
    }

    // No channels, no samples, a console entry with the path and the reason;
    // nothing breaks when the hub starts it anyway.
    void refusesFilesItCannotPlay()
    {
        QFETCH(QString, name);
        QFETCH(std::function<bool(const QString &)>, make);
        QFETCH(QString, reason);
        const QString file = path(name);
        QVERIFY(make(file));

        Player p(file);
        QCOMPARE(p.device.channelCount(), 0);
        QVERIFY(p.device.channelNames().isEmpty());
        QCOMPARE(p.device.lengthSamples(), qint64(0));
        QVERIFY(!p.device.start(0));
        p.device.open();
        p.tick(1000);
        QVERIFY(p.spy.blocks.isEmpty());
        const QString console = GlobalConsole::currentText();
        QVERIFY2(console.contains(QStringLiteral("cannot play \"%1\"").arg(file)), qPrintable(console));
        QVERIFY2(console.contains(reason), qPrintable(console));
        kavtest::deliverQueued();
        QVERIFY(!EDFReaderDepo::Instance()->openedFiles().contains(file));
        QCOMPARE(kavtest::descriptorsOn(file), 0);
    }

    // The file stays the program's while the player plays it: the player
    // describes it from the reader another user has open (the file layer
    // would refuse a second handle), keeps no reader after that, and no
    // descriptor between its reads.
    void holdsNoReaderWhilePlaying()
    {
        const QString file = writeRamp(QStringLiteral("shared.edf"), {"A"}, 100, 5);
        EDFReaderDepo *depot = EDFReaderDepo::Instance();
        EDFReader *other = depot->reader(file, QStringLiteral("prov"));
        QVERIFY(other->open());

        Player p(file);
        QCOMPARE(p.device.channelCount(), 1);
        COMPARE_SAMPLES(p.tick(100)[0], expectedRamp(0, 0, 10));
        kavtest::deliverQueued();
        depot->close(file, QStringLiteral("prov"));
        QVERIFY(!depot->openedFiles().contains(file));
        COMPARE_SAMPLES(p.tick(100)[0], expectedRamp(0, 10, 10));
        QVERIFY(!depot->openedFiles().contains(file));
        QCOMPARE(kavtest::descriptorsOn(file), 0);

        EDFVirtualDevice listed;
        QVERIFY(describe(listed, file));
        QCOMPARE(listed.channelCount(), 1);
        kavtest::deliverQueued();
        QVERIFY(!depot->openedFiles().contains(file));
        QCOMPARE(kavtest::descriptorsOn(file), 0);
    }

    // setPath() only starts the opening (a day-long file's takes seconds):
    // the window's thread goes on meanwhile, and channelsChanged() brings
    // the file's description once the worker is done.
    void opensTheFileOnAWorker()
    {
        const QString file = writeRamp(QStringLiteral("worker.edf"), {"A", "B"}, 100, 5);
        kavtest::Latch latch;
        EDFReaderOpening::setBeforeOpen([&](const QString &) { latch.hold(); });
        const auto unhook = qScopeGuard([&] {
            latch.open();
            EDFReaderOpening::setBeforeOpen({});
        });
        EDFVirtualDevice player;
        QSignalSpy described(&player, &AbstractDevice::channelsChanged);
        player.setPath(file);
        QVERIFY(latch.reached());
        bool answered = false;
        QTimer::singleShot(0, this, [&] { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(player.isOpening());
        QCOMPARE(player.channelCount(), 0);
        QVERIFY(!player.start(0));
        QCOMPARE(described.count(), 0);

        latch.open();
        QVERIFY(described.wait());
        QCOMPARE(described.count(), 1);
        QVERIFY(!player.isOpening());
        QCOMPARE(player.channelNames(), QStringList({"A", "B"}));
        QCOMPARE(player.lengthSamples(), qint64(500));
        QVERIFY(player.start(0));
        player.stop();
    }

    void dropsAnOpeningOnItsWay_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::newRow("new path") << "new path";
        QTest::newRow("close") << "close";
        QTest::newRow("player deleted") << "deleted";
    }

    // A new path, a close or the end of the player while an opening is on
    // its way neither waits for it nor takes what it brings: the new path's
    // description alone arrives, and the file of the dropped opening is
    // closed as soon as its worker is done.
    void dropsAnOpeningOnItsWay()
    {
        QFETCH(QString, drop);
        const QString first = writeRamp(QStringLiteral("first.edf"), {"A"}, 100, 3);
        const QString second = writeRamp(QStringLiteral("second.edf"), {"X", "Y", "Z"}, 200, 2);
        kavtest::Latch latch;
        EDFReaderOpening::setBeforeOpen([&](const QString &) { latch.hold(); });
        const auto unhook = qScopeGuard([&] {
            latch.open();
            EDFReaderOpening::setBeforeOpen({});
        });
        auto player = std::make_unique<EDFVirtualDevice>();
        QSignalSpy described(player.get(), &AbstractDevice::channelsChanged);
        player->setPath(first);
        QVERIFY(latch.reached());

        if (drop == QLatin1String("new path"))
            player->setPath(second);
        else if (drop == QLatin1String("close"))
            player->close();
        else
            player.reset();
        // Waiting for the opening would have outlasted its hold.
        QVERIFY2(latch.holding() && !latch.gaveUp(), "waited for the opening");
        latch.open();

        QTRY_VERIFY(!EDFReaderOpening::pending(first));
        QTRY_COMPARE(kavtest::descriptorsOn(first), 0);
        QVERIFY(!EDFReaderDepo::Instance()->openedFiles().contains(first));
        if (drop == QLatin1String("new path")) {
            QTRY_COMPARE(described.count(), 1);
            QCOMPARE(player->path(), second);
            QCOMPARE(player->channelNames(), QStringList({"X", "Y", "Z"}));
            QCOMPARE(player->samplingRate(), 200.0f);
            QCOMPARE(player->lengthSamples(), qint64(400));
        }
        QTest::qWait(50);
        kavtest::deliverQueued();
        QCOMPARE(described.count(), drop == QLatin1String("new path") ? 1 : 0);
        if (drop == QLatin1String("close"))
            QCOMPARE(player->channelCount(), 0);
    }

    void sharesAnOpeningOnItsWay_data()
    {
        QTest::addColumn<bool>("otherFirst");
        QTest::newRow("the player hears first") << false;
        QTest::newRow("the other hears first") << true;
    }

    // The program opens the file for another use (a record the records page
    // opens) as the player is given it: one worker opens it for both, and
    // the other's take finds the open reader in the depot, whichever of the
    // two hears first.
    void sharesAnOpeningOnItsWay()
    {
        QFETCH(bool, otherFirst);
        const QString file = writeRamp(QStringLiteral("record.edf"), {"A"}, 100, 3);
        std::atomic<int> openings = 0;
        kavtest::Latch latch;
        EDFReaderOpening::setBeforeOpen([&](const QString &) {
            ++openings;
            latch.hold();
        });
        const auto unhook = qScopeGuard([&] {
            latch.open();
            EDFReaderOpening::setBeforeOpen({});
        });
        EDFReaderDepo *depot = EDFReaderDepo::Instance();
        auto other = std::make_unique<EDFReaderOpening>(file);
        QPointer<EDFReader> taken;
        const auto take = [&] { taken = depot->reader(file, QStringLiteral("prov")); };
        if (otherFirst)
            connect(other.get(), &EDFReaderOpening::opened, this, take);
        EDFVirtualDevice player;
        QSignalSpy described(&player, &AbstractDevice::channelsChanged);
        player.setPath(file);
        if (!otherFirst)
            connect(other.get(), &EDFReaderOpening::opened, this, take);
        QVERIFY(latch.reached());
        latch.open();

        QVERIFY(described.wait());
        QCOMPARE(player.channelCount(), 1);
        QCOMPARE(openings.load(), 1);
        QVERIFY(taken);
        QVERIFY(taken->isFileOpened());
        kavtest::deliverQueued();
        QVERIFY(taken && taken->isFileOpened()); // the player's take went, the other's stays
        depot->close(file, QStringLiteral("prov"));
        other.reset();
        QCOMPARE(kavtest::descriptorsOn(file), 0);
    }

    // The next window is read while the current one plays. A read that
    // comes late holds nothing up: the ticks meanwhile deliver what is read
    // and then nothing, and the samples owed follow once it is there, none
    // lost and none twice, on to the wrap at the end of the file.
    void aLateReadAheadKeepsEverySample()
    {
        const int rate = 2000;
        const int seconds = 100; // 200000 samples per channel; windows of 131072 for 2 channels
        const qint64 window = 131072;
        const QString file = writeRamp(QStringLiteral("late.edf"), {"A", "B"}, rate, seconds);
        kavtest::Latch latch;
        EDFVirtualDevice::setBeforeRead([&](qint64 from) {
            if (from > 0)
                latch.hold();
        });
        // The player's end leaves its read-ahead to finish alone, and one
        // just started may not have reached the hook yet.
        const auto unhook = qScopeGuard([&] {
            latch.open();
            EDFVirtualDevice::setBeforeRead({});
            BackgroundWork::settleAbandoned();
        });
        Player p(file);
        const qint64 length = qint64(rate) * seconds;
        while (p.spy.samplesPerChannel() < window - 6000)
            p.tick(1000);
        QVERIFY(latch.reached()); // the read-ahead, long before it is needed

        for (int k = 0; k < 5; ++k) {
            p.clock.advance(1000);
            p.device.onDataTimer();
        }
        // Waiting for the read would have outlasted its hold.
        QVERIFY2(latch.holding() && !latch.gaveUp(), "a tick waited for the read");
        QVERIFY(p.spy.samplesPerChannel() <= window);
        QVERIFY(p.spy.samplesPerChannel() > window - 2000);
        QVERIFY(p.device.isReading());

        latch.open();
        while (p.spy.samplesPerChannel() < length + 5000)
            p.tick(1000);
        QVERIFY(p.spy.allBlocksHave(2));
        for (int c = 0; c < 2; ++c) {
            const Samples played = p.spy.channel(c);
            COMPARE_SAMPLES(played.mid(0, length), expectedRamp(c, 0, int(length)));
            COMPARE_SAMPLES(played.mid(length, 5000), expectedRamp(c, 0, 5000));
        }
    }

    // A file that goes away while it plays ends the playing with a console
    // entry instead of blocks of made-up samples.
    void fileGoneWhilePlayingStopsIt()
    {
        const QString file = writeRamp(QStringLiteral("gone.edf"), {"A"}, 100, 100);
        Player p(file);
        p.tick(100);
        p.device.close(); // no read-ahead window left
        QVERIFY(QFile::remove(file));
        p.start();
        QVERIFY(p.tick(100).isEmpty());
        QVERIFY(p.tick(100).isEmpty());
        const QString console = GlobalConsole::currentText();
        QVERIFY2(console.contains(QStringLiteral("playing \"%1\" stopped").arg(file)), qPrintable(console));
    }
};

QTEST_GUILESS_MAIN(tst_EDFVirtualDevice)
#include "tst_EDFVirtualDevice.moc"
