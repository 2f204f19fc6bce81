// A recording while the window's thread is held up: by the generator (its
// clock catches up 10 s at most) and by a headband over the scripted
// peripheral (its notifications wait in the stack, which may lose some).
// The record keeps the time it ran: what the device never delivered is a
// stretch marked "Not recorded" at its place, late samples are kept in
// order, and a mark made afterwards lies where its samples are.
#include "EDFReader.h"
#include "FakeClock.h"
#include "FakeDevice.h"
#include "RecordingRigs.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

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

        const std::unique_ptr<RecordingRig> rig = RecordingRig::make(device);
        TestVorbexCore &hub = rig->hub;
        QVERIFY(rig->start());

        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("held"));
        DeliveredSamples delivered;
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
        const QList<RecordMark> marks = recordMarks(reader);
        const QString all = listedMarks(marks);

        // The stretch not recorded, at its place and as long as it was.
        QList<RecordMark> gaps;
        qint64 signalEnd = reader.lengthSamples();
        for (const RecordMark &m : marks) {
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
        const QString difference = sampleDifference(kept, delivered.samples);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // The mark made after the stretch lies at its time, among the samples
        // that came then.
        const RecordMark *after = nullptr;
        for (const RecordMark &m : marks) {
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
