// A FIFO named like a record's settings file or pulse-range file: the records
// tree, the record's summary and the pulse-range reader refuse it at once
// instead of waiting for a writer (which hung the program on its splash).
// A watchdog bounds the test: should a reader block, it opens the FIFOs for
// writing after a few seconds, which lets the reader go, and the test fails.
#include <QtTest>

#include "GlobalConsole.h"
#include "PulseRangeFile.h"
#include "RecordSummary.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using recordstest::writeRecord;

namespace {

// Opens every FIFO of the list for writing once the bound has passed, unless
// it is stopped first; `fired` tells whether it had to.
class FifoWatchdog
{
public:
    FifoWatchdog(QStringList fifos, std::chrono::milliseconds bound)
        : m_fifos(std::move(fifos)), m_thread([this, bound] { run(bound); })
    {
    }
    ~FifoWatchdog() { stop(); }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    void run(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, bound, [this] { return m_stopped; }))
            return;
        m_fired = true;
        for (const QString &fifo : m_fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    QStringList m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace

class tst_SpecialSideFiles : public QObject
{
    Q_OBJECT
private slots:
    void fifoSideFilesAreRefusedAtOnce();
};

void tst_SpecialSideFiles::fifoSideFilesAreRefusedAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(writeRecord(dir.path(), "ok", {}, "Ann", "fine"));
    QVERIFY(writeRecord(dir.path(), "x"));
    const QString settings = dir.filePath("x.edf.settings");
    const QString pulse = dir.filePath("x-bp.csv");
    QFile::remove(settings);
    QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(pulse).constData(), 0600), 0);
    GlobalConsole::ClearText();

    FifoWatchdog watchdog({settings, pulse}, std::chrono::seconds(5));
    RecordsTableWidget table;
    table.setRecordsFolder(dir.path());
    const RecordSummary summary(dir.filePath("x.edf"));
    const QList<PulseRangeSample> samples = PulseRangeFile::readFile(pulse);
    watchdog.stop();
    QVERIFY2(!watchdog.fired(), "a reader waited for a writer of the FIFO");

    // Both records are listed; the one beside the FIFO without its fields.
    QCOMPARE(table.rootItem->childCount(), 2);
    QCOMPARE(summary.getPatientName(), QString());
    QVERIFY(samples.isEmpty());
    const QString console = GlobalConsole::currentText();
    QVERIFY2(console.contains(" FILES Not opened: " + settings + " is a FIFO"), qPrintable(console));
    QVERIFY2(console.contains(" FILES Not opened: " + pulse + " is a FIFO"), qPrintable(console));
    // Nothing was written over them or set aside.
    QVERIFY(!QFileInfo(settings).isFile() && QFileInfo::exists(settings));
    QVERIFY(!QFileInfo::exists(settings + ".damaged"));
}

QTEST_MAIN(tst_SpecialSideFiles)
#include "tst_SpecialSideFiles.moc"
