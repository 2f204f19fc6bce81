// A recording while the system's date and time is set forward or back,
// during the recording or during the user's pause, by the generator and by a
// headband over the scripted peripheral. The record is the one an unstepped
// run makes: every sample delivered, in order, as long as it ran, nothing
// marked "Not recorded", every mark at its true place; its header dated by
// its start, its log in order at true distances.
#include "EDFReader.h"
#include "FakeClock.h"
#include "RecordingRigs.h"
#include "TestVorbexCore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

struct LogLine
{
    qint64 time = 0;
    QString key;
    QString value;
};

QList<LogLine> logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<LogLine> lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines.append({line.section(QLatin1Char('\t'), 0, 0).toLongLong(), line.section(QLatin1Char('\t'), 1, 1),
                      line.section(QLatin1Char('\t'), 2)});
    return lines;
}

const LogLine *findLine(const QList<LogLine> &lines, const QString &key, const QString &value = QString())
{
    for (const LogLine &line : lines) {
        if (line.key == key && (value.isNull() || line.value == value))
            return &line;
    }
    return nullptr;
}

} // namespace

class tst_VorbexCoreClockStep : public QObject
{
    Q_OBJECT

private slots:
    void recordIgnoresTheStep_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("paused");   // the step comes during the user's pause
        QTest::addColumn<qint64>("stepMs");
        for (const char *device : {"generator", "headband"}) {
            for (const bool paused : {false, true}) {
                for (const qint64 step : {0LL, 2000LL, 3600000LL, -3600000LL}) {
                    QTest::addRow("%s, %s, %+lld ms", device, paused ? "paused" : "recording",
                                  static_cast<long long>(step))
                        << QString::fromLatin1(device) << paused << step;
                }
            }
        }
    }

    void recordIgnoresTheStep()
    {
        QFETCH(QString, device);
        QFETCH(bool, paused);
        QFETCH(qint64, stepMs);

        const std::unique_ptr<RecordingRig> rig = RecordingRig::make(device);
        TestVorbexCore &hub = rig->hub;
        QVERIFY(rig->start());

        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("stepped"));
        QList<float> recorded; // channel 0 as the record took it
        qint64 live = 0;       // samples per channel the device delivered
        QObject::connect(&hub, &VorbexCore::newDataByChannel, &hub, [&](const QList<QList<float>> &data) {
            live += data.first().size();
            if (hub.isRecording() && !hub.isRecordPaused())
                recorded += data.first();
        });
        const qint64 startWall = rig->clock.now();
        const qint64 startMono = rig->clock.monotonicNow();
        QCOMPARE(hub.startRecord(base, false), base + QStringLiteral(".edf"));
        rig->run(3000);
        if (paused)
            QVERIFY(hub.pauseRecord());
        rig->run(600);
        rig->clock.stepWall(stepMs);
        rig->run(600);
        if (paused) {
            hub.addAnnotation(QStringLiteral("During"), -1, -1);
            QVERIFY(hub.continueRecord(QString()));
        }
        rig->run(2000);
        QVERIFY2(hub.isRecording() && !hub.isRecordPaused(), "the device was taken for lost");
        const qint64 markMono = rig->clock.monotonicNow();
        hub.addAnnotation(QStringLiteral("After"), -1, -1);
        rig->run(2000);
        const qint64 stopMono = rig->clock.monotonicNow();
        hub.stopRecord();

        const double rate = rig->rate();
        const auto toSamples = [rate](qint64 ms) { return qint64(std::llround(double(ms) * rate / 1000.0)); };
        // The device neither burst nor stalled: it delivered what the time
        // that passed owes, to the sample.
        const qint64 owed = toSamples(stopMono - startMono);
        QVERIFY2(std::abs(live - owed) <= 1, qPrintable(QStringLiteral("%1 samples delivered in %2 ms, %3 owed")
                                                             .arg(live).arg(stopMono - startMono).arg(owed)));

        EDFReader reader(base + QStringLiteral(".edf"));
        QVERIFY(reader.open());
        QCOMPARE(reader.startDate(), QDateTime::fromMSecsSinceEpoch(startWall / 1000 * 1000));
        const QList<RecordMark> marks = recordMarks(reader);
        const QString all = listedMarks(marks);
        qint64 signalEnd = reader.lengthSamples();
        QStringList placed;
        for (const RecordMark &m : marks) {
            if (m.text == QLatin1String("Padding, not recorded"))
                signalEnd = toSamples(m.onsetMs);
            else
                placed << QStringLiteral("%1@%2").arg(m.text).arg(m.onsetMs);
        }

        // Every sample the record took, in order, and nothing else.
        const QString difference = sampleDifference(reader.getChannelDataFloat(0, 0, signalEnd), recorded);
        QVERIFY2(difference.isEmpty(), qPrintable(difference + QStringLiteral(" (") + all + QLatin1Char(')')));
        // As long as it ran, the pause left out: to the packet, and the file
        // to a data record.
        const qint64 pauseMs = paused ? 1200 : 0;
        const qint64 ran = toSamples(stopMono - startMono - pauseMs);
        QVERIFY2(std::abs(signalEnd - ran) <= rig->packetSamples(),
                 qPrintable(QStringLiteral("%1 samples for %2").arg(signalEnd).arg(ran)));
        QVERIFY(reader.lengthSamples() - ran < qint64(rate));

        // The marks where they were made, as the record counts its time.
        QStringList expected{QStringLiteral("After@%1").arg(markMono - startMono - pauseMs)};
        if (paused)
            expected << QStringLiteral("PAUSED 1.2s@3000") << QStringLiteral("During@3000");
        placed.sort();
        expected.sort();
        QCOMPARE(placed, expected);

        // The log dated from the record's start by the time since.
        const QList<LogLine> log = logLines(base + QStringLiteral(".log"));
        const LogLine *timestamp = findLine(log, QStringLiteral("Timestamp"));
        QVERIFY(timestamp);
        QCOMPARE(timestamp->value.toLongLong(), startWall);
        QCOMPARE(timestamp->time, startWall);
        for (qsizetype i = 1; i < log.size(); ++i)
            QVERIFY2(log[i].time >= log[i - 1].time, qPrintable(log[i].key));
        QVERIFY(!findLine(log, QStringLiteral("Not recorded")));
        const LogLine *after = findLine(log, QStringLiteral("Annotation"), QStringLiteral("After"));
        QVERIFY(after);
        QCOMPARE(after->time - startWall, markMono - startMono);
        const LogLine *stop = findLine(log, QStringLiteral("StopRecord"));
        QVERIFY(stop);
        QCOMPARE(stop->time - startWall, stopMono - startMono);
        if (paused) {
            const LogLine *pause = findLine(log, QStringLiteral("RECORD_PAUSE"));
            QVERIFY(pause);
            QCOMPARE(pause->time - startWall, qint64(3000));
            // Made in the pause, placed where it began, as in the files.
            const LogLine *during = findLine(log, QStringLiteral("Annotation"), QStringLiteral("During"));
            QVERIFY(during);
            QCOMPARE(during->time, pause->time);
            const LogLine *length = findLine(log, QStringLiteral("PAUSED"));
            QVERIFY(length);
            QCOMPARE(length->value, QStringLiteral("1.2s"));
        }
    }
};

QTEST_GUILESS_MAIN(tst_VorbexCoreClockStep)
#include "tst_VorbexCoreClockStep.moc"
