/*
 * Maps time ranges to sample ranges and passes them on to the sample reads. The calls in seconds
 * convert both ends here and then go through the virtual calls in samples, so a provider that
 * implements the single-channel read gets the others from it. Times out of range become special
 * values, not errors: the largest uint as a start, -1 as an end.
 */
#include "GeneralDataProvider.h"

#include "SampleTime.h"

#include <limits>

GeneralDataProvider::GeneralDataProvider(QObject *parent) : QObject(parent) {}

uint GeneralDataProvider::startSampleAt(double seconds) const
{
    // A start before the record (or no number at all) lies beyond any record,
    // so it selects nothing.
    if (!(seconds >= 0))
        return std::numeric_limits<uint>::max();
    const qint64 position = SampleTime::atOrBefore(seconds, getSamplingRate());
    // Checked in 64 bits before the cast, which would otherwise wrap a far position round to a
    // small, valid one.
    if (position < 0 || position >= qint64(std::numeric_limits<uint>::max()))
        return std::numeric_limits<uint>::max();
    return uint(position);
}

int GeneralDataProvider::endSampleAt(double seconds) const
{
    if (!(seconds > 0))
        return -1;
    // At 250 Hz, 2 s gives 500, so sample 499 is the last; 0.001 s gives 0, an empty range, unlike
    // 0 s, which gives -1.
    const qint64 position = SampleTime::atOrBefore(seconds, getSamplingRate());
    if (position < 0 || position >= qint64(std::numeric_limits<int>::max()))
        return -1; // past any record: to the end
    return int(position);
}

QList<float> GeneralDataProvider::getSingleChannelDataSeconds(uint channel, double startSeconds,
                                                              double endSeconds)
{
    return getSingleChannelDataSamples(channel, startSampleAt(startSeconds), endSampleAt(endSeconds));
}

QList<QList<float>> GeneralDataProvider::getDataSeconds(double startSeconds, double endSeconds)
{
    return getDataSamples(startSampleAt(startSeconds), endSampleAt(endSeconds));
}

QList<QList<float>> GeneralDataProvider::getDataSamples(uint startSample, int endSample)
{
    QList<QList<float>> data;
    const int count = getChannelCount();
    data.reserve(count);
    for (int channel = 0; channel < count; ++channel)
        data.append(getSingleChannelDataSamples(uint(channel), startSample, endSample));
    return data;
}

double GeneralDataProvider::microvoltFactor(int) const
{
    return 1.0;
}
