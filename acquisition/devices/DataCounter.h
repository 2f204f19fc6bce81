#pragma once

#include <QList>
#include <QObject>
#include <QtGlobal>

// Throughput meter of one device: how many samples per channel arrived per
// second over a sliding window, and when data last arrived. Times are
// milliseconds on NClock's monotonic clock, so a change of the system's date
// and time neither stops a device nor shows a false rate, and tests step
// them.
//
// The device calls addFrame() once per delivered block; the Bluetooth
// watchdog reads lastDataTimestamp() and the headband's rate watch reads
// dataRate().
class DataCounter : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        qint64 timeMs = 0; // when the block was counted
        int samples = 0;   // samples per channel in the block
    };

    DataCounter();

    // Counts one block of `samples` samples per channel at the current time
    // and forgets the blocks that left the window. Nothing for samples <= 0.
    void addFrame(int samples);
    // Samples per second of one channel: the samples of the blocks inside the
    // window, x 1000, over the time from the first of them to now. 0 without
    // such blocks, and 0 while that span is zero (the first block is this
    // millisecond's).
    double dataRate() const;
    // Clears the counts and the window's blocks and restarts the last-data
    // time at now; a window above 0 ms replaces intervalMs (-1 keeps it).
    void reset(int intervalMs);
    // The same as reset().
    void start(int intervalMs);
    // Marks now as the time data last arrived, without counting anything.
    void updateTime();
    void setIntervalMs(int intervalMs);
    int intervalMS() const;
    qint64 lastDataTimestamp() const;
    // Samples counted since the last reset (cut to int).
    int packets() const;

    // Running count of lost frames as the headband's decoder reports it;
    // -1 until a driver stores one. Nothing here reads it.
    int lostPackets = -1;
    int intervalMs = 3000;      // window length, ms
    QList<Frame> frames;        // blocks inside the window, oldest first
    qint64 lastDataTimeMs = 0;  // last counted block or last reset, NClock::monotonicMs()
    qint64 totalSamples = 0;    // since the last reset
};
