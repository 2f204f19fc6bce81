// Where a record's samples lie on its clock: stretches without delivery
// become gaps at their place, late samples are kept in order, and a device
// that merely runs a little slow or delivers in clumps leaves no gap.
#include <QtTest>

#include "RecordTimeline.h"

#include <cmath>

namespace {

constexpr double kRate = 200.0;   // 10 samples per packet of 50 ms
constexpr qint64 kPacketMs = 50;
constexpr qint64 kStart = 1'700'000'000'000;

// Plays a device against the timeline from a script of comma-separated
// events, the time in ms:
//   step T       packets of 50 ms every 50 ms for T ms, in step with the clock
//   slow T F     the same, with F times the samples (a device clock F slow)
//   clumps T     packets in step, but four at a time every 200 ms
//   silent T     T ms pass without a packet
//   late T       packets of T ms of samples all arrive at once
//   pause T      a pause of the user's lasting T ms
//   stop         settles as the record stops
//   return       settles as a lost device returns (all its absence)
// and lays the record out as the decisions come: a packet's samples or a
// gap "G<start>+<length>", in ms.
struct Player
{
    RecordTimeline timeline;
    qint64 now = kStart;
    int packets = 0;          // sent
    int placedPackets = 0;    // written in order
    qint64 layoutSamples = 0; // what the written steps add up to
    QStringList gaps;
    int mostHeld = 0;
    bool placedOutOfOrder = false;

    Player() { timeline.start(kRate, now); }

    void take(const QList<RecordTimeline::Step> &steps)
    {
        for (const RecordTimeline::Step &step : steps) {
            if (step.gapSamples > 0) {
                if (step.gapStart != layoutSamples)
                    placedOutOfOrder = true;
                gaps << QStringLiteral("G%1+%2")
                            .arg(timeline.positionMs(step.gapStart))
                            .arg(timeline.positionMs(step.gapStart + step.gapSamples)
                                 - timeline.positionMs(step.gapStart));
                layoutSamples += step.gapSamples;
            }
            placedPackets += step.packets;
            layoutSamples += step.packets * packetSamples;
        }
        mostHeld = std::max(mostHeld, timeline.heldPackets());
    }
    void send(qint64 samples)
    {
        ++packets;
        packetSamples = samples;
        take(timeline.arrive(now, samples));
    }
    void run(const QString &script)
    {
        for (const QString &event : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList word = event.simplified().split(QLatin1Char(' '));
            const qint64 ms = word.size() > 1 ? word[1].toLongLong() : 0;
            const QString kind = word[0];
            if (kind == QLatin1String("step") || kind == QLatin1String("slow")) {
                const double factor = word.size() > 2 ? word[2].toDouble() : 1.0;
                double owed = 0;
                for (qint64 t = 0; t < ms; t += kPacketMs) {
                    now += kPacketMs;
                    owed += factor * kRate * kPacketMs / 1000.0;
                    const auto whole = qint64(std::floor(owed));
                    owed -= double(whole);
                    send(whole);
                }
            } else if (kind == QLatin1String("clumps")) {
                for (qint64 t = 0; t < ms; t += 4 * kPacketMs) {
                    now += 4 * kPacketMs;
                    for (int k = 0; k < 4; ++k)
                        send(10);
                }
            } else if (kind == QLatin1String("silent")) {
                now += ms;
            } else if (kind == QLatin1String("late")) {
                for (qint64 t = 0; t < ms; t += kPacketMs)
                    send(10);
            } else if (kind == QLatin1String("pause")) {
                take(timeline.settle(now, RecordTimeline::kGapMs));
                timeline.pause(now);
                now += ms;
                timeline.resume(now);
            } else if (kind == QLatin1String("stop")) {
                take(timeline.settle(now, RecordTimeline::kGapMs));
            } else if (kind == QLatin1String("return")) {
                take(timeline.settle(now, 0));
            }
        }
    }

    qint64 packetSamples = 10;
};

// Gaps "G<start>+<length>" alike: the length to a packet, the start to what
// may be taken for samples in step at the end of a burst of late ones.
bool sameGaps(const QStringList &got, const QStringList &expected)
{
    if (got.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QStringList a = got[i].mid(1).split(QLatin1Char('+'));
        const QStringList b = expected[i].mid(1).split(QLatin1Char('+'));
        if (std::abs(a[0].toLongLong() - b[0].toLongLong()) > RecordTimeline::kGapMs / 4 + kPacketMs
            || std::abs(a[1].toLongLong() - b[1].toLongLong()) > kPacketMs)
            return false;
    }
    return true;
}

} // namespace

class tst_RecordTimeline : public QObject
{
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("gaps");
        QTest::addColumn<qint64>("recordMs"); // the record's length, pauses left out
        QTest::addColumn<bool>("neverHeld");  // every packet written as it came

        QTest::newRow("in step") << "step 10000, stop" << QStringList() << 10000LL << true;
        QTest::newRow("in clumps") << "clumps 10000, stop" << QStringList() << 10000LL << true;
        // 3% slow for ten minutes: 18 s behind the wall clock, never a jump.
        QTest::newRow("slow device clock") << "slow 600000 0.97, stop" << QStringList() << 582000LL << true;
        QTest::newRow("late by 5 s, all delivered")
            << "step 3000, silent 5000, late 5000, step 3000, stop" << QStringList() << 11000LL << false;
        QTest::newRow("late by 60 s, all delivered")
            << "step 3000, silent 60000, late 60000, step 3000, stop" << QStringList() << 66000LL << false;
        // The window's thread held up 60 s, the generator's clock started
        // again after it: nothing of the 60 s came.
        QTest::newRow("nothing for 60 s")
            << "step 3000, silent 60000, step 3000, stop" << QStringList{"G3000+60000"} << 66000LL << false;
        // The stack kept the first 40 s of the 60 and lost the rest.
        QTest::newRow("late by 60 s, 20 s lost")
            << "step 3000, silent 60000, late 40000, step 3000, stop" << QStringList{"G43000+20000"} << 66000LL
            << false;
        QTest::newRow("late by 5 s, 2 s lost")
            << "step 3000, silent 5000, late 3000, step 3000, stop" << QStringList{"G6000+2000"} << 11000LL << false;
        QTest::newRow("less than a second lost")
            << "step 3000, silent 800, step 3000, stop" << QStringList() << 6000LL << true;
        QTest::newRow("silent until the stop") << "step 3000, silent 5000, stop" << QStringList{"G3000+5000"}
                                               << 8000LL << true;
        QTest::newRow("silent until a pause")
            << "step 3000, silent 5000, pause 10000, step 2000, stop" << QStringList{"G3000+5000"} << 10000LL << true;
        QTest::newRow("a pause leaves its time out") << "step 2000, pause 10000, step 2000, stop" << QStringList()
                                                     << 4000LL << true;
        QTest::newRow("a lost device returns") << "step 2000, silent 800, return, step 2000, stop"
                                               << QStringList{"G2000+800"} << 4800LL << true;
        // A stall while the samples before it still come late.
        QTest::newRow("two stretches") << "step 2000, silent 30000, step 2000, silent 20000, late 5000, step 2000, stop"
                                       << QStringList{"G2000+30000", "G39000+15000"} << 56000LL << false;
    }

    void layout()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, gaps);
        QFETCH(qint64, recordMs);
        QFETCH(bool, neverHeld);

        Player player;
        player.run(script);
        QVERIFY2(sameGaps(player.gaps, gaps), qPrintable(player.gaps.join(QLatin1Char(' '))));
        // Every packet, in the order it came; none left waiting.
        QCOMPARE(player.placedPackets, player.packets);
        QCOMPARE(player.timeline.heldPackets(), 0);
        QVERIFY(!player.placedOutOfOrder);
        QCOMPARE(player.timeline.placedSamples(), player.layoutSamples);
        // Ends within a packet of the time the record ran.
        const qint64 placedMs = player.timeline.positionMs(player.timeline.placedSamples());
        QVERIFY2(std::abs(placedMs - recordMs) <= kPacketMs,
                 qPrintable(QStringLiteral("%1 ms placed, %2 ms ran").arg(placedMs).arg(recordMs)));
        if (neverHeld)
            QCOMPARE(player.mostHeld, 0);
    }

    // A suspected gap holds packets only until it is decided: as long as the
    // deficit keeps shrinking (late samples still coming) and for a settling
    // second after, never for longer than the limit.
    void packetsAreHeldOnlyWhileAGapIsOpen()
    {
        Player player;
        player.run(QStringLiteral("step 3000, silent 60000"));
        player.send(10);
        player.now += kPacketMs;
        QCOMPARE(player.timeline.heldPackets(), 1);
        player.run(QStringLiteral("step 900"));
        QVERIFY(player.gaps.isEmpty());
        QVERIFY(player.timeline.heldPackets() > 1);
        player.run(QStringLiteral("step 200"));
        QVERIFY2(sameGaps(player.gaps, {"G3000+60000"}), qPrintable(player.gaps.join(QLatin1Char(' '))));
        QCOMPARE(player.timeline.heldPackets(), 0);

        // A device that catches up only slowly, draining a big buffer at
        // twice its rate, is not held for ever.
        Player slow;
        slow.run(QStringLiteral("step 3000, silent 30000"));
        for (int k = 0; k < 400; ++k) {
            slow.now += kPacketMs;
            slow.send(20);
            QVERIFY(slow.timeline.heldPackets() <= int(RecordTimeline::kMaxHoldMs / kPacketMs) + 1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_RecordTimeline)
#include "tst_RecordTimeline.moc"
