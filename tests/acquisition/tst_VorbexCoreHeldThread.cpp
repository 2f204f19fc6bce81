// A recording while the window's thread is held up: by the generator (its
// clock catches up 10 s at most) and by a headband over the scripted
// peripheral (its notifications wait in the stack, which may lose some).
// The record keeps the time it ran: what the device never delivered is a
// stretch marked "Not recorded" at its place, late samples are kept in
// order, and a mark made afterwards lies where its samples are.
#include "DravisoneDevice.h"
#include "EDFReader.h"
#include "FakeClock.h"
#include "FakeDevice.h"
#include "FakeDiscoveryAgent.h"
#include "GeneratorVirtualDevice.h"
#include "HeadbandFrameEncoder.h"
#include "ScriptedBleTransport.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "VirtualDevicesSettings.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

const QBluetoothUuid kCccd(quint16(0x2902));
const QString kHeadband = QStringLiteral("Kavrolinth-2 (0007)");

// What the live signal carried of channel 0 while the record took it, and
// when each packet came.
struct Delivered
{
    QList<float> samples;
    QList<std::pair<qint64, qsizetype>> packets; // time, samples
    qsizetype before(qint64 timeMs) const
    {
        qsizetype n = 0;
        for (const auto &[time, count] : packets) {
            if (time <= timeMs)
                n += count;
        }
        return n;
    }
};

// A device the test plays on the fake clock; `hold` is the window's thread
// held up for `ms`, of which the device's stack keeps the first `keptMs`
// (-1: all).
class Rig
{
public:
    virtual ~Rig() = default;
    virtual bool start() = 0;
    virtual void run(qint64 ms) = 0;
    virtual void hold(qint64 ms, qint64 keptMs) = 0;
    virtual double rate() const = 0;
    // Samples of one packet, the tolerance of a mark's place in samples.
    virtual qsizetype packetSamples() const = 0;

    FakeClock clock;
    TestVorbexCore hub;
};

class GeneratorRig : public Rig
{
public:
    bool start() override
    {
        settings.setIsEnabled(true);
        settings.setGeneratorChannelNames(QStringLiteral("O1,O2"));
        settings.setGeneratorSamplingRate(125);
        hub.setVirtualDeviceSettings(&settings);
        hub.startDeviceSearch();
        if (!hub.startDevice(hub.foundInfo(GeneratorVirtualDevice::deviceName)))
            return false;
        hub.generator->onDataTimer();
        run(1000);
        return hub.isDeviceStarted();
    }
    void run(qint64 ms) override
    {
        for (qint64 t = 0; t < ms; t += 50) {
            clock.advance(50);
            hub.generator->onDataTimer();
            kavtest::deliverQueued();
        }
    }
    // Its timer cannot fire: the ticks owed come as one when the thread
    // goes on, 10 s at most.
    void hold(qint64 ms, qint64) override { clock.advance(ms); }
    double rate() const override { return 125; }
    qsizetype packetSamples() const override { return 7; }

    VirtualDevicesSettings settings;
};

class HeadbandRig : public Rig
{
public:
    HeadbandRig()
    {
        BleTransport::setFactory([this](const QBluetoothDeviceInfo &, QObject *parent) {
            link = new ScriptedBleTransport(parent);
            link->addCharacteristic(DravisoneDevice::mainServiceUuid(), DravisoneDevice::dataCharacteristicUuid(),
                                    {}, {kCccd});
            link->addCharacteristic(DravisoneDevice::mainServiceUuid(),
                                    DravisoneDevice::controlCharacteristicUuid());
            link->addCharacteristic(QBluetoothUuid(quint16(0x180A)), QBluetoothUuid(quint16(0x2A24)), "ZV-HB");
            link->addCharacteristic(QBluetoothUuid(quint16(0x180A)), QBluetoothUuid(quint16(0x2A26)), "v1.3 build 7");
            return link.data();
        });
    }
    ~HeadbandRig() override { BleTransport::setFactory({}); }

    bool start() override
    {
        hub.realDrivers = true;
        hub.discoveryAgent = &agent;
        hub.startDeviceSearch();
        agent.discover(kHeadband);
        kavtest::deliverQueued();
        if (hub.getFoundDevices().isEmpty() || !hub.startDevice(hub.getFoundDevices().first()))
            return false;
        ScriptedBleTransport::settle();
        AbstractDevice *device = hub.currentDevice();
        if (!link || !device || !device->findChild<QTimer *>())
            return false;
        // Only the test's ticks count: the real timer is held still.
        watchdog = device->findChild<QTimer *>();
        watchdog->stop();
        run(1000);
        return hub.isDeviceStarted();
    }
    void run(qint64 ms) override
    {
        for (qint64 t = 0; t < ms; t += kGroupMs) {
            clock.advance(kGroupMs);
            send();
            ScriptedBleTransport::settle();
            if ((sinceTick += kGroupMs) >= 1000) {
                sinceTick -= 1000;
                tick();
            }
        }
    }
    // The device goes on sending; the stack keeps its notifications until
    // the thread takes them. The watchdog's late tick is the first thing
    // the thread does then, before the notifications come.
    void hold(qint64 ms, qint64 keptMs) override
    {
        link->holdNotifications();
        for (qint64 t = 0; t < ms; t += kGroupMs) {
            clock.advance(kGroupMs);
            send();
        }
        tick();
        if (link)
            link->releaseNotifications(keptMs < 0 ? -1 : keptMs / kGroupMs);
        ScriptedBleTransport::settle();
        sinceTick = 0;
    }
    // Two channels at 500 Hz, 12 samples a notification.
    double rate() const override { return 500; }
    qsizetype packetSamples() const override { return 12; }

private:
    static constexpr qint64 kGroupMs = 24;

    // Sample s of the stream is a value of its own, within the EDF range.
    void send()
    {
        if (!link)
            return; // a device taken for lost let its link go
        QList<QList<qint32>> counts(2);
        for (int j = 0; j < 12; ++j, ++sample) {
            const double microvolts = double(sample % 1500) - 750.0;
            for (int c = 0; c < 2; ++c)
                counts[c].append(qint32(std::lround((c ? -microvolts : microvolts) / 0.0476837158203125)));
        }
        link->notify(DravisoneDevice::mainServiceUuid(), DravisoneDevice::dataCharacteristicUuid(),
                     HeadbandFrameEncoder::group80(uchar(4 * group++), counts));
    }
    void tick()
    {
        if (!watchdog)
            return;
        QMetaObject::invokeMethod(watchdog, "timeout");
        ScriptedBleTransport::settle();
    }

    FakeDiscoveryAgent agent;
    QPointer<ScriptedBleTransport> link;
    QPointer<QTimer> watchdog;
    int group = 0;
    qint64 sample = 0;
    qint64 sinceTick = 0;
};

struct Mark
{
    QString text;
    qint64 onsetMs = 0;
    qint64 durationMs = 0;
};

QList<Mark> marksOf(EDFReader &reader)
{
    QList<edf_annotation_struct> list;
    reader.getAnnotationList(list);
    QList<Mark> marks;
    for (const edf_annotation_struct &a : list)
        marks.append({QString::fromUtf8(a.annotation), a.onset / 10000, a.duration > 0 ? a.duration / 10000 : 0});
    return marks;
}

} // namespace

class tst_VorbexCoreHeldThread : public QObject
{
    Q_OBJECT

private slots:
    void recordKeepsItsTime_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<qint64>("holdMs");
        QTest::addColumn<qint64>("keptMs");   // of the hold, what the device's stack kept (-1: all)
        QTest::addColumn<qint64>("gapAtMs");  // the stretch not recorded (-1: none)
        QTest::addColumn<qint64>("gapMs");

        QTest::newRow("generator, 5 s, caught up") << "generator" << 5000LL << -1LL << -1LL << 0LL;
        QTest::newRow("generator, 60 s, clock started again") << "generator" << 60000LL << -1LL << 3000LL << 60000LL;
        QTest::newRow("headband, 5 s, 2 s lost") << "headband" << 5000LL << 3000LL << 6000LL << 2000LL;
        QTest::newRow("headband, 60 s, all late") << "headband" << 60000LL << -1LL << -1LL << 0LL;
        QTest::newRow("headband, 60 s, 20 s lost") << "headband" << 60000LL << 40000LL << 43000LL << 20000LL;
    }

    void recordKeepsItsTime()
    {
        QFETCH(QString, device);
        QFETCH(qint64, holdMs);
        QFETCH(qint64, keptMs);
        QFETCH(qint64, gapAtMs);
        QFETCH(qint64, gapMs);

        std::unique_ptr<Rig> rig;
        if (device == QLatin1String("generator"))
            rig = std::make_unique<GeneratorRig>();
        else
            rig = std::make_unique<HeadbandRig>();
        TestVorbexCore &hub = rig->hub;
        hub.setFilters(0, 0, 0, 0); // the record holds the samples as delivered
        QVERIFY(rig->start());

        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("held"));
        Delivered delivered;
        QObject::connect(&hub, &VorbexCore::newDataByChannel, &hub, [&](const QList<QList<float>> &data) {
            if (!hub.isRecording() || hub.isRecordPaused())
                return;
            delivered.samples += data.first();
            delivered.packets.append({rig->clock.now(), data.first().size()});
        });
        const qint64 t0 = rig->clock.now();
        QCOMPARE(hub.startRecord(base, false), base + QStringLiteral(".edf"));
        rig->run(3000);
        rig->hold(holdMs, keptMs);
        rig->run(2000);
        QVERIFY2(hub.isRecording() && !hub.isRecordPaused(), "the device was taken for lost");
        const qint64 markAt = rig->clock.now();
        hub.addAnnotation(QStringLiteral("After"), -1, -1);
        rig->run(2000);
        const qint64 stopAt = rig->clock.now();
        hub.stopRecord();

        EDFReader reader(base + QStringLiteral(".edf"));
        QVERIFY(reader.open());
        const double rate = rig->rate();
        const auto toSamples = [rate](qint64 ms) { return qint64(std::llround(double(ms) * rate / 1000.0)); };
        const QList<Mark> marks = marksOf(reader);
        QStringList listed;
        for (const Mark &m : marks)
            listed << QStringLiteral("%1@%2+%3").arg(m.text).arg(m.onsetMs).arg(m.durationMs);
        const QString all = listed.join(QStringLiteral(", "));

        // The stretch not recorded, at its place and as long as it was.
        QList<Mark> gaps;
        qint64 signalEnd = reader.lengthSamples();
        for (const Mark &m : marks) {
            if (m.text.startsWith(QLatin1String("Not recorded ")))
                gaps << m;
            if (m.text == QLatin1String("Padding, not recorded"))
                signalEnd = toSamples(m.onsetMs);
        }
        if (gapAtMs < 0) {
            QVERIFY2(gaps.isEmpty(), qPrintable(all));
        } else {
            QVERIFY2(gaps.size() == 1, qPrintable(all));
            const qint64 place = 300 + qint64(rig->packetSamples() * 1000 / rate);
            QVERIFY2(std::abs(gaps[0].onsetMs - gapAtMs) <= place, qPrintable(all));
            QVERIFY2(std::abs(gaps[0].durationMs - gapMs) <= place - 300, qPrintable(all));
            QCOMPARE(gaps[0].text, QStringLiteral("Not recorded %1s").arg(double(gaps[0].durationMs) / 1000.0, 0, 'f', 1));
        }

        // As long as it ran: its samples end within a packet of the stop, and
        // the file within a data record.
        const qint64 ran = toSamples(stopAt - t0);
        QVERIFY2(std::abs(signalEnd - ran) <= 2 * rig->packetSamples(),
                 qPrintable(QStringLiteral("%1 samples for %2 (%3)").arg(signalEnd).arg(ran).arg(all)));
        QVERIFY(reader.lengthSamples() - ran < qint64(rate));

        // Every delivered sample in order, the stretch not recorded aside.
        const QList<float> stored = reader.getChannelDataFloat(0, 0, signalEnd);
        QList<float> kept;
        qint64 gapStart = -1, gapEnd = -1;
        if (!gaps.isEmpty()) {
            gapStart = toSamples(gaps[0].onsetMs);
            gapEnd = gapStart + toSamples(gaps[0].durationMs);
        }
        for (qint64 k = 0; k < stored.size(); ++k) {
            if (k >= gapStart && k < gapEnd) {
                if (std::abs(stored[k]) > 0.07f)
                    QFAIL(qPrintable(QStringLiteral("sample %1 of the stretch not recorded: %2").arg(k).arg(stored[k])));
                continue;
            }
            kept << stored[k];
        }
        QCOMPARE(kept.size(), delivered.samples.size());
        for (qsizetype k = 0; k < kept.size(); ++k) {
            if (std::abs(kept[k] - delivered.samples[k]) > 0.07f)
                QFAIL(qPrintable(QStringLiteral("sample %1: %2 stored, %3 delivered").arg(k).arg(kept[k]).arg(
                    delivered.samples[k])));
        }

        // The mark made after the stretch lies at its time, among the samples
        // that came then.
        const Mark *after = nullptr;
        for (const Mark &m : marks) {
            if (m.text == QLatin1String("After"))
                after = &m;
        }
        QVERIFY2(after, qPrintable(all));
        QCOMPARE(after->onsetMs, markAt - t0);
        qint64 keptBefore = toSamples(after->onsetMs);
        if (gapEnd >= 0 && gapEnd <= keptBefore)
            keptBefore -= gapEnd - gapStart;
        QVERIFY2(std::abs(keptBefore - delivered.before(markAt)) <= rig->packetSamples(),
                 qPrintable(QStringLiteral("%1 samples before the mark, %2 delivered").arg(keptBefore).arg(
                     delivered.before(markAt))));
    }

    // A packet of many seconds (what a fast generator catches up with after
    // 10 s held up) goes through in pieces, the window's other events
    // between them, and a packet behind it waits its turn; a stop takes the
    // pieces still waiting into the record.
    void longPacketGoesThroughInPieces()
    {
        FakeClock clock;
        TestVorbexCore hub;
        hub.setFilters(0, 0, 0, 0);
        FakeDevice *device = hub.addFakeDevice(QStringLiteral("Fake (0001)"), {"A", "B", "C", "D", "E", "F"}, 2000);
        QVERIFY(hub.startDevice(hub.foundInfo(QStringLiteral("Fake (0001)"))));
        device->pushSamples(100);
        kavtest::deliverQueued();
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("pieces"));
        QCOMPARE(hub.startRecord(base, false), base + QStringLiteral(".edf"));
        QList<float> live;
        int packets = 0;
        QObject::connect(&hub, &VorbexCore::newDataByChannel, &hub, [&](const QList<QList<float>> &data) {
            live += data.first();
            ++packets;
        });

        clock.advance(10000);
        device->pushSamples(20000, 0.0f, 0.01f);
        device->pushSamples(100, 500.0f);
        bool otherEvent = false;
        QMetaObject::invokeMethod(&hub, [&] { otherEvent = true; }, Qt::QueuedConnection);
        kavtest::deliverQueued(1);
        QVERIFY(otherEvent);
        QVERIFY(packets >= 1);
        QVERIFY(live.size() < 20000);
        hub.stopRecord();
        QVERIFY(packets > 2);
        QCOMPARE(live.size(), 20100);
        for (qsizetype k = 0; k < 20000; ++k) {
            if (std::abs(live[k] - 0.01f * float(k)) > 1e-3f)
                QFAIL(qPrintable(QStringLiteral("sample %1: %2").arg(k).arg(live[k])));
        }
        QCOMPARE(live.last(), 500.0f);

        EDFReader reader(base + QStringLiteral(".edf"));
        QVERIFY(reader.open());
        QVERIFY(reader.lengthSamples() >= 20100);
    }
};

QTEST_GUILESS_MAIN(tst_VorbexCoreHeldThread)
#include "tst_VorbexCoreHeldThread.moc"
