/*
 * Hooks into the file layer's reads and logs each with its thread and size, then delays it or
 * passes it to a callback. The state is global to the process, because the hook is a plain
 * function, so only one object may live at a time. Constructing one resets the log; a tally later
 * sorts the entries by whether their thread made the object.
 */
#include "SlowRecordReads.h"

#include "EdfFileLayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace recordstest {

namespace {

struct Read
{
    std::thread::id thread;
    long long bytes = 0;
};

std::atomic<qint64> g_bytesPerSecond{0};
std::atomic<qint64> g_bytesRead{0};
// Set and cleared while nothing reads, so the readers see it unchanging.
std::function<void()> g_onRead;
std::thread::id g_windowThread;
std::mutex g_readsLock;
std::vector<Read> g_reads;

void sleepForRead(long long bytes)
{
    g_bytesRead += bytes;
    {
        // Noted before the read is held or slowed: a test that looks while
        // it waits sees it.
        const std::lock_guard lock(g_readsLock);
        g_reads.push_back({std::this_thread::get_id(), bytes});
    }
    const qint64 rate = g_bytesPerSecond.load();
    // Microseconds owed at the set rate: 500000 bytes at 1000000 bytes per second sleep 500000 us,
    // half a second. A rate of 0 means no delay.
    if (rate > 0 && bytes > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(bytes * 1000000 / rate));
    // Called after the lock is released, so the callback may itself use tally() or reads(), or
    // block without stopping other threads' reads.
    if (g_onRead)
        g_onRead();
}

void install()
{
    g_bytesRead = 0;
    g_windowThread = std::this_thread::get_id();
    {
        const std::lock_guard lock(g_readsLock);
        g_reads.clear();
    }
    // Hooked in last, once the counters, thread and log are ready for the first read.
    edf_set_read_hook(sleepForRead);
}

} // namespace

SlowRecordReads::SlowRecordReads(qint64 bytesPerSecond)
{
    g_bytesPerSecond = bytesPerSecond;
    install();
}

SlowRecordReads::SlowRecordReads(std::function<void()> onRead)
{
    g_bytesPerSecond = 0;
    g_onRead = std::move(onRead);
    install();
}

SlowRecordReads::~SlowRecordReads()
{
    edf_set_read_hook(nullptr);
    g_bytesPerSecond = 0;
    g_onRead = nullptr;
}

qint64 SlowRecordReads::bytesRead()
{
    return g_bytesRead.load();
}

SlowRecordReads::Tally SlowRecordReads::tally(qsizetype from)
{
    Tally tally;
    const std::lock_guard lock(g_readsLock);
    // A negative start counts from the first read; one past the end gives an empty tally.
    for (std::size_t i = std::size_t(std::max<qsizetype>(from, 0)); i < g_reads.size(); ++i) {
        const Read &read = g_reads[i];
        if (read.thread == g_windowThread) {
            ++tally.windowReads;
            tally.windowBytes += read.bytes;
        } else {
            ++tally.workerReads;
            tally.workerBytes += read.bytes;
        }
    }
    return tally;
}

QString SlowRecordReads::Tally::text() const
{
    return QStringLiteral("the window's thread read %1 bytes in %2 reads, workers %3 bytes in %4")
        .arg(windowBytes)
        .arg(windowReads)
        .arg(workerBytes)
        .arg(workerReads);
}

qsizetype SlowRecordReads::reads()
{
    const std::lock_guard lock(g_readsLock);
    return qsizetype(g_reads.size());
}

} // namespace recordstest
