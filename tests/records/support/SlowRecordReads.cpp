#include "SlowRecordReads.h"

#include "EdfFileLayer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace recordstest {

namespace {

std::atomic<qint64> g_bytesPerSecond{0};
std::atomic<qint64> g_bytesRead{0};
// Set and cleared while nothing reads, so the readers see it unchanging.
std::function<void()> g_onRead;

void sleepForRead(long long bytes)
{
    g_bytesRead += bytes;
    const qint64 rate = g_bytesPerSecond.load();
    if (rate > 0 && bytes > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(bytes * 1000000 / rate));
    if (g_onRead)
        g_onRead();
}

} // namespace

SlowRecordReads::SlowRecordReads(qint64 bytesPerSecond)
{
    g_bytesPerSecond = bytesPerSecond;
    g_bytesRead = 0;
    edf_set_read_hook(sleepForRead);
}

SlowRecordReads::SlowRecordReads(std::function<void()> onRead)
{
    g_bytesPerSecond = 0;
    g_bytesRead = 0;
    g_onRead = std::move(onRead);
    edf_set_read_hook(sleepForRead);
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

} // namespace recordstest
