#pragma once

#include <QList>
#include <QtGlobal>

// The last spectrum of every montage channel at one moment.
struct TimestampedData
{
    qint64 timestamp = 0;          // ms since the epoch
    QList<QList<float>> data;      // one amplitude spectrum per channel
    qint64 monotonicMs = 0;        // the same moment on NClock::monotonicMs(), for its age

    TimestampedData() = default;
    TimestampedData(qint64 time, QList<QList<float>> spectra, qint64 monotonic = 0)
        : timestamp(time), data(std::move(spectra)), monotonicMs(monotonic)
    {
    }
};
