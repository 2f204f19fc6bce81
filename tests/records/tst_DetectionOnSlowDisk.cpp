#include <QtTest>

#include "BackgroundWork.h"
#include "EDFDataProvider.h"
#include "PeakDetectionTask.h"
#include "SlowRecordReads.h"
#include "SparseRecord.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>

using recordstest::SlowRecordReads;

// The R-peak detection of a record on a slow or busy disk: the window's
// event loop goes on answering while the channel is read, and the peaks are
// those the record gives on a fast disk. Two hours of eight channels at
// 1000 Hz (115 MB), their beats in the first minutes and the rest a hole in
// the file, read as if from a disk giving 32 MB/s: a read of a few
// megabytes on the window's thread would hold it well over 100 ms.
class tst_DetectionOnSlowDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAnswersWhileTheChannelIsRead();

private:
    QTemporaryDir m_dir;
    QString m_record;
};

namespace {

constexpr int kRate = 1000;
constexpr int kChannels = 8;
constexpr qint64 kSeconds = 2 * 3600;
constexpr int kBeatSeconds = 600;
constexpr qint64 kDiskBytesPerSecond = 32 << 20;
constexpr int kPingMs = 10;
constexpr int kTimeoutMs = 180000;

struct Detection
{
    bool finished = false;
    QList<double> peaks;
    QString text;
    QList<int> progress;
    // The longest time between two pings of the event loop, on the monotonic clock.
    qint64 longestWaitMs = 0;
    // The bytes of the record the detection read, its opening left out (of
    // a disk slowed by SlowRecordReads).
    qint64 bytesRead = 0;
};

Detection detect(const QString &record)
{
    Detection detection;
    EDFDataProvider provider(record);
    if (!provider.isValid())
        return detection;
    const qint64 readBefore = SlowRecordReads::bytesRead();
    PeakDetectionTask task(&provider, 0, true, 1.0f);
    QEventLoop loop;
    QObject::connect(&task, &PeakDetectionTask::progress, [&](int percent) { detection.progress.append(percent); });
    QObject::connect(&task, &PeakDetectionTask::finished, [&](const QList<double> &peaks, const QString &text) {
        detection.finished = true;
        detection.peaks = peaks;
        detection.text = text;
        loop.quit();
    });
    QElapsedTimer sincePing;
    QTimer pings;
    pings.setInterval(kPingMs);
    QObject::connect(&pings, &QTimer::timeout,
                     [&] { detection.longestWaitMs = std::max(detection.longestWaitMs, sincePing.restart()); });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    sincePing.start();
    pings.start();
    task.start();
    loop.exec();
    detection.longestWaitMs = std::max(detection.longestWaitMs, sincePing.elapsed());
    detection.bytesRead = SlowRecordReads::bytesRead() - readBefore;
    return detection;
}

bool sameBits(const QList<double> &a, const QList<double> &b)
{
    return a.size() == b.size()
           && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), sizeof(double) * a.size()) == 0);
}

} // namespace

void tst_DetectionOnSlowDisk::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_record = m_dir.filePath(QStringLiteral("day.edf"));
    QVERIFY(recordstest::writeSparseRecord(m_record, kRate, kSeconds, kBeatSeconds, kChannels));
}

void tst_DetectionOnSlowDisk::windowAnswersWhileTheChannelIsRead()
{
    const Detection fast = detect(m_record);
    QVERIFY(fast.finished);
    QVERIFY2(fast.peaks.size() >= kBeatSeconds / 2, qPrintable(QString::number(fast.peaks.size())));

    Detection slow;
    {
        const SlowRecordReads disk(kDiskBytesPerSecond);
        slow = detect(m_record);
        // Whatever still reads is told to end before the reads are fast again.
        BackgroundWork::settleAbandoned();
    }
    QVERIFY(slow.finished);
    // The channel came through the slow disk, and only its bytes: the other
    // seven channels, between its spans, stay unread.
    const qint64 channelBytes = 2 * kRate * kSeconds;
    QVERIFY2(slow.bytesRead >= channelBytes && slow.bytesRead < channelBytes * 3 / 2,
             qPrintable(QString::number(slow.bytesRead)));
    QVERIFY2(slow.longestWaitMs < 100, qPrintable(QStringLiteral("the event loop waited %1 ms").arg(slow.longestWaitMs)));
    QVERIFY(sameBits(slow.peaks, fast.peaks));
    QCOMPARE(slow.text, fast.text);
    QVERIFY(std::is_sorted(slow.progress.begin(), slow.progress.end()));
    QVERIFY(!slow.progress.isEmpty());
    QCOMPARE(slow.progress.first(), 0);
    QCOMPARE(slow.progress.last(), 100);
    // The reading's share comes as it goes, not at once at its end.
    QVERIFY(std::count_if(slow.progress.begin(), slow.progress.end(),
                          [](int percent) { return percent > 0 && percent < PeakDetectionTask::kReadingPercent; })
            >= 3);
}

QTEST_MAIN(tst_DetectionOnSlowDisk)
#include "tst_DetectionOnSlowDisk.moc"
