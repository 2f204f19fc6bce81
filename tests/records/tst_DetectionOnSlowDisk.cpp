#include <QtTest>

#include "BackgroundWork.h"
#include "EDFDataProvider.h"
#include "PeakDetectionTask.h"
#include "SlowRecordReads.h"
#include "SparseRecord.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>

using recordstest::SlowRecordReads;

// The R-peak detection of a record on a slow or busy disk: the channel is
// read on a worker, never on the window's thread, which a read from such a
// disk would hold; the peaks are those the record gives on a fast disk. Two
// hours of eight channels at 1000 Hz (115 MB), their beats in the first
// minutes and the rest a hole in the file, read as if from a disk giving
// 32 MB/s. What the test looks at is which thread read, which no load of
// the machine changes, not how long the window waited.
class tst_DetectionOnSlowDisk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void channelIsReadOnAWorker();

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
constexpr int kTimeoutMs = 180000;

struct Detection
{
    bool finished = false;
    QList<double> peaks;
    QString text;
    QList<int> progress;
    // The reads of the record from the start of the detection on, while
    // its reads are noted.
    SlowRecordReads::Tally reads;
};

Detection detect(const QString &record)
{
    Detection detection;
    EDFDataProvider provider(record);
    if (!provider.isValid())
        return detection;
    // The record opened (on a worker in the program), its header read.
    const qsizetype readsBefore = SlowRecordReads::reads();
    PeakDetectionTask task(&provider, 0, true, 1.0f);
    QEventLoop loop;
    QObject::connect(&task, &PeakDetectionTask::progress, [&](int percent) { detection.progress.append(percent); });
    QObject::connect(&task, &PeakDetectionTask::finished, [&](const QList<double> &peaks, const QString &text) {
        detection.finished = true;
        detection.peaks = peaks;
        detection.text = text;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    task.start();
    loop.exec();
    detection.reads = SlowRecordReads::tally(readsBefore);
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

void tst_DetectionOnSlowDisk::channelIsReadOnAWorker()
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
    const SlowRecordReads::Tally &reads = slow.reads;
    // The channel came through the slow disk, every byte of it on a worker:
    // the detection draws nothing, so the window's thread has nothing to read.
    QVERIFY2(reads.windowReads == 0, qPrintable(reads.text()));
    // Only the channel's bytes: the other seven channels, between its spans,
    // stay unread.
    const qint64 channelBytes = 2 * kRate * kSeconds;
    QVERIFY2(reads.workerBytes >= channelBytes && reads.workerBytes < channelBytes * 3 / 2, qPrintable(reads.text()));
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
