#pragma once

#include <QList>
#include <QtGlobal>

// The last spectrum of every montage channel at one moment.
struct TimestampedData
{
    qint64 timestamp = 0;          // ms since the epoch
    QList<QList<float>> data;      // one amplitude spectrum per channel

    TimestampedData() = default;
    TimestampedData(qint64 time, QList<QList<float>> spectra) : timestamp(time), data(std::move(spectra)) {}
};
