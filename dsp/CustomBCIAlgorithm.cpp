/*
 * Guards the hooks that compute a metric. Each public entry point compares dataType() with its own
 * kind of input, three of them also check signal quality, and only then does the matching
 * internalProcess hook run. Either way the outcome goes through setResult, so result() agrees with
 * the value last returned unless a subclass overrides one of them.
 */
#include "CustomBCIAlgorithm.h"

namespace {

// Quality is 0-100; a channel counts as good above this.
constexpr int kGoodQualityAbove = 50;

} // namespace

CustomBCIAlgorithm::CustomBCIAlgorithm(QObject *parent)
    : QObject(parent)
{
}

void CustomBCIAlgorithm::updateChannelInfo(const QList<QString> &channelNames)
{
    this->channelNames = channelNames;
}

double CustomBCIAlgorithm::result()
{
    return lastResult;
}

double CustomBCIAlgorithm::processData(QList<QList<float>> &data, const QList<int> &quality)
{
    if (dataType() == DataType_Data && isQualityGood(quality))
        return setResult(internalProcessData(data));
    // A refused packet also overwrites the stored result, so a value from an earlier packet does
    // not linger.
    return setResult(0);
}

double CustomBCIAlgorithm::processSpectrumData(QList<QList<float>> &spectra, float frequencyStep,
                                               const QList<int> &quality)
{
    // Stays empty when the check passes for lack of quality values or a selection, so the hook
    // must cope with an empty list.
    QList<int> good;
    if (dataType() == DataType_Spectrum && isQualityGood(quality, &good))
        return setResult(internalProcessSpectrum(spectra, frequencyStep, good));
    return setResult(0);
}

double CustomBCIAlgorithm::processRhythms(QList<StandardRhythmSample> &rhythms,
                                          const QList<int> &quality)
{
    if (dataType() == DataType_Rhythms && isQualityGood(quality))
        return setResult(internalProcessRhythms(rhythms));
    return setResult(0);
}

double CustomBCIAlgorithm::processResults(QMap<QString, double> &results)
{
    if (dataType() == DataType_Results)
        return setResult(internalProcessResults(results));
    return setResult(0);
}

void CustomBCIAlgorithm::setMinMax(double min, double max)
{
    m_min = min;
    m_max = max;
}

// The default hooks yield 0, so a subclass needs to override only the one that matches its
// dataType().
double CustomBCIAlgorithm::internalProcessData(QList<QList<float>> &)
{
    return 0;
}

double CustomBCIAlgorithm::internalProcessSpectrum(QList<QList<float>> &, float, QList<int>)
{
    return 0;
}

double CustomBCIAlgorithm::internalProcessRhythms(QList<StandardRhythmSample> &)
{
    return 0;
}

double CustomBCIAlgorithm::internalProcessResults(QMap<QString, double> &)
{
    return 0;
}

double CustomBCIAlgorithm::setResult(double value)
{
    lastResult = value;
    return value;
}

bool CustomBCIAlgorithm::isQualityGood(const QList<int> &quality, QList<int> *goodChannels) const
{
    if (quality.isEmpty() || selectedChannels.isEmpty())
        return true;
    QList<int> good;
    for (int channel : selectedChannels) {
        // An index outside the quality list is skipped, not an error. Quality 50 fails, 51 passes.
        if (channel >= 0 && channel < quality.size() && quality.at(channel) > kGoodQualityAbove)
            good.append(channel);
    }
    const bool anyGood = !good.isEmpty();
    if (goodChannels)
        *goodChannels = std::move(good);
    return anyGood;
}
