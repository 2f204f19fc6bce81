#include "FrameRateCounter.h"

#include "NClock.h"

FrameRateCounter::FrameRateCounter(QObject *parent) : QObject(parent)
{
    emit frameRateChanged(frameRate);
}

void FrameRateCounter::nextFrame()
{
    // A rate is taken over real time: a change of the system's date and time
    // between two frames is none of it.
    const qint64 now = NClock::monotonicMs();
    // Dropping only one stamp per frame would keep a shrunk window at its
    // old size for ever (one in, one out): the surplus goes at once.
    while (stamps.size() > accumulator)
        stamps.removeFirst();
    stamps.append(now);
    qint64 duration = stamps.last() - stamps.first();
    if (duration == 0)
        duration = 1;
    setFrameRate(double(stamps.size() - 1) * 1000.0 / double(duration));
}

void FrameRateCounter::restart()
{
    setFrameRate(0);
}

void FrameRateCounter::setFrameRate(double rate)
{
    frameRate = rate;
    emit frameRateChanged(rate);
}

void FrameRateCounter::setAccumulator(int intervals)
{
    accumulator = intervals > 0 ? intervals : 1;
}
