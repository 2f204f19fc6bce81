/*
 * Keeps a list of counted blocks and turns it into a sample rate on request. addFrame() trims the
 * list and appends to it, while dataRate() only reads it and skips aged blocks itself, so the rate
 * falls to 0 after data stops even though nothing trims the list then. The last-data time moves
 * separately, on counted blocks, updateTime() and reset().
 */
#include "DataCounter.h"

#include "NClock.h"

DataCounter::DataCounter() = default;

void DataCounter::addFrame(int samples)
{
    if (samples <= 0)
        return;
    const qint64 now = NClock::monotonicMs();
    lastDataTimeMs = now;
    totalSamples += samples;
    const qint64 windowStart = now - intervalMs;
    qsizetype stale = 0;
    // The list is in time order, so the scan can stop at the first block still inside; one exactly
    // at windowStart stays.
    while (stale < frames.size() && frames.at(stale).timeMs < windowStart)
        ++stale;
    frames.remove(0, stale);
    frames.append(Frame{now, samples});
}

double DataCounter::dataRate() const
{
    const qint64 now = NClock::monotonicMs();
    const qint64 windowStart = now - intervalMs;
    qint64 firstTime = 0;
    qint64 samples = 0;
    bool any = false;
    for (const Frame &frame : frames) {
        if (frame.timeMs < windowStart)
            continue;
        if (!any)
            firstTime = frame.timeMs;
        any = true;
        samples += frame.samples;
    }
    const qint64 span = now - firstTime;
    // A span of zero would divide by zero: one block this millisecond says
    // nothing about a rate yet.
    if (!any || span <= 0)
        return 0.0;
    // Blocks of 25 samples at 1000, 1100 and 1200 ms, read at 1300 ms, give 75 * 1000 / 300 = 250.
    return double(samples) * 1000.0 / double(span);
}

void DataCounter::reset(int newIntervalMs)
{
    totalSamples = 0;
    frames.clear();
    lastDataTimeMs = NClock::monotonicMs();
    if (newIntervalMs > 0)
        intervalMs = newIntervalMs;
}

void DataCounter::start(int newIntervalMs)
{
    reset(newIntervalMs);
}

void DataCounter::updateTime()
{
    lastDataTimeMs = NClock::monotonicMs();
}

void DataCounter::setIntervalMs(int newIntervalMs)
{
    intervalMs = newIntervalMs;
}

int DataCounter::intervalMS() const
{
    return intervalMs;
}

qint64 DataCounter::lastDataTimestamp() const
{
    return lastDataTimeMs;
}

int DataCounter::packets() const
{
    return int(totalSamples);
}
