/*
 * Computes samples on request through the replaceable value function, holding only rate, channel
 * count and length. Requests are cut to the record's length before value is called, and the
 * samples returned are added to a running count.
 */
#include "SyntheticDataProvider.h"

#include <cmath>

namespace recordstest {

SyntheticDataProvider::SyntheticDataProvider(double rate, int channels, double seconds, QObject *parent)
    : GeneralDataProvider(parent)
    , m_rate(rate)
    , m_channels(channels)
    , m_seconds(seconds)
{
    // The channel number shifts the phase in radians; channel 0 peaks at 500 a quarter of a second
    // in.
    value = [this](int channel, qint64 sample) {
        const double t = m_rate > 0 ? double(sample) / m_rate : 0;
        return float(500.0 * std::sin(2 * M_PI * t + channel));
    };
}

int SyntheticDataProvider::getDurationSamples() const
{
    // A partial last sample is dropped: 2.5 s at 333.3 Hz is 833.25, so 833.
    return int(std::floor(m_seconds * m_rate));
}

QList<QString> SyntheticDataProvider::getChannelNames() const
{
    QList<QString> names;
    for (int c = 0; c < m_channels; ++c)
        names.append(QStringLiteral("CH%1").arg(c + 1));
    return names;
}

QList<QString> SyntheticDataProvider::getChannelTypes() const
{
    return QList<QString>(m_channels, QStringLiteral("ECG"));
}

QList<float> SyntheticDataProvider::getSingleChannelDataSamples(uint channel, uint startSample,
                                                                int endSample)
{
    const int total = getDurationSamples();
    // A negative or too large end means the record's end: of 1000 samples, 900 to -1 gives the
    // last 100.
    const int end = endSample < 0 || endSample > total ? total : endSample;
    QList<float> samples;
    if (int(channel) >= m_channels || qint64(startSample) >= end)
        return samples;
    samples.reserve(end - startSample);
    for (qint64 k = startSample; k < end; ++k)
        samples.append(value(int(channel), k));
    samplesRead += samples.size();
    return samples;
}

} // namespace recordstest
