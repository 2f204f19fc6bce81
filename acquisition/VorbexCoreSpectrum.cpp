// The hub's analysis of the montage channels: spectra and rhythm shares,
// signal quality, the meta indexes, the custom algorithms, the band-power
// table row and the grab getters.
#include "VorbexCore.h"

#include "CustomBCIAlgorithm.h"
#include "MetaIndex.h"
#include "NClock.h"
#include "RhythmRef.h"
#include "SpectrumAnalyzer.h"
#include "SpectrumRhythm.h"
#include "VorbexCommon.h"
#include "ZVDWriter.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The standard bands in the order every analyser gets them. The limits are
// the shared table's; the order is the hub's own, not the table's: an
// analyser keeps its bands in the order they came, and the hub has always
// given theta and delta before gamma.
QList<SpectrumRhythm> standardRhythmsInHubOrder()
{
    // A name the shared table lacks is skipped without notice, so the analysers then get fewer
    // bands.
    static const char *const order[] = {"alpha", "beta", "theta", "delta", "gamma"};
    const QList<RhythmRef> table = VorbexCommon::StandardRhythms();
    QList<SpectrumRhythm> rhythms;
    for (const char *name : order) {
        for (const RhythmRef &rhythm : table) {
            if (rhythm.name == QLatin1String(name))
                rhythms.append(SpectrumRhythm(rhythm.name, rhythm.from, rhythm.to));
        }
    }
    return rhythms;
}

// Only a channel this good feeds a meta index: below it the shares are
// mostly noise or artefact.
constexpr int kMetaIndexQualityAbove = 80;
// Spectra whose rhythm samples grab mode keeps for a client that polls.
constexpr qsizetype kGrabbedSpectraMax = 10000;

// Trims from the front, so the oldest entries go first: with 5 entries and a count of 3, the first
// 2 are removed. A count of 0 or less empties the list.
template<typename T>
void keepLast(QList<T> &list, qsizetype count)
{
    if (count <= 0)
        list.clear();
    else if (list.size() > count)
        list.remove(0, list.size() - count);
}


} // namespace

// --- Spectra ------------------------------------------------------------------

bool VorbexCore::startSpectrumCalculation(float windowSeconds, float stepSeconds, float hanningPercent)
{
    // The member is emptied before the old analysers are deleted, so it does not hold pointers to
    // deleted objects in between.
    qDeleteAll(std::exchange(spectrumAnalyzers, {}));
    // These four are set again only inside the loop below, so they stay 0 when the montage is
    // empty.
    spectrumFrequencyStep = 0;
    spectrumWindowSeconds = 0;
    spectrumStepSeconds = 0;
    spectrumHanningPercent = 0;
    const QList<SpectrumRhythm> rhythms = standardRhythmsInHubOrder();
    for (const MontageChannel &channel : std::as_const(montage)) {
        // One analyser per montage channel, in montage order. analysePacket pairs them with the
        // packet's channels by position alone, so this order must be kept.
        auto *analyzer = new SpectrumAnalyzer(this);
        analyzer->setChannelName(channel.name);
        for (const SpectrumRhythm &rhythm : rhythms)
            analyzer->addRhythm(rhythm);
        analyzer->setDataFrequency(currentDeviceFrequency);
        analyzer->setSmoothingWindowPercent(hanningPercent);
        analyzer->setWindowSize(windowSeconds);
        analyzer->setWindowStep(stepSeconds);
        spectrumAnalyzers.append(analyzer);
        // Read only after the rate and the window have been set on the analyser. The last
        // channel's step is the one that stays.
        spectrumFrequencyStep = analyzer->getFrequencyStep();
        spectrumWindowSeconds = windowSeconds;
        spectrumStepSeconds = stepSeconds;
        spectrumHanningPercent = hanningPercent;
    }
    return true;
}

// Asks each analyser for its last spectrum, in montage order. A packet's own spectrum list
// differs: there a channel that completed no spectrum has an empty entry.
QList<QList<float>> VorbexCore::getLastSpectrum()
{
    QList<QList<float>> spectra;
    spectra.reserve(spectrumAnalyzers.size());
    for (SpectrumAnalyzer *analyzer : std::as_const(spectrumAnalyzers))
        spectra.append(analyzer->getLastSpectrum());
    return spectra;
}

float VorbexCore::getSpectrumFrequencyStep()
{
    return spectrumFrequencyStep;
}

float VorbexCore::getSpectrumWindowSeconds()
{
    return spectrumWindowSeconds;
}

float VorbexCore::getSpectrumWindowStepSeconds()
{
    return spectrumStepSeconds;
}

float VorbexCore::getSpectrumHanningPercent()
{
    return spectrumHanningPercent;
}

QList<int> VorbexCore::getSignalQuality()
{
    return signalQuality;
}

QList<StandardRhythmSample> VorbexCore::getLastStandardRhythms()
{
    return lastStandardRhythms;
}

// Returns the history and leaves it in place, whereas grabSpectrumData hands it over and starts an
// empty one.
QList<TimestampedData> VorbexCore::getSpectrumData()
{
    return spectrumHistory;
}

// Rates the square root of the total power, not the power itself, from 0 to 100. Below 10 it rises
// in proportion, so 5 gives 50; from 10 up to 28 it is 100; then it falls to 0 at 30, so 29 gives
// 50. Capping the value at 30 keeps the conversion to int in range for very large input.
int VorbexCore::signalQualityFromPower(float power)
{
    if (std::isnan(power))
        return 0;
    if (power < 10)
        return int(power / 0.1f);
    if (power < 28)
        return 100;
    return std::max(0, int(100 * (1 - (std::min(power, 30.0f) - 28) / (30 - 28))));
}

// --- Meta indexes -------------------------------------------------------------

MetaIndex *VorbexCore::metaIndex(int index) const
{
    // An index outside the list gives null, and the callers here test for it. Meditation and
    // Concentration are used as positions in this list.
    return index >= 0 && index < metaIndexes.size() ? metaIndexes[index] : nullptr;
}

bool VorbexCore::startMetaIndexMetering(int index, QList<int> channels, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax, int history,
                                        int lowHistory, int topHistory, int averaging, bool limitTo100)
{
    MetaIndex *meta = metaIndex(index);
    if (!meta)
        return false;
    meta->channels = std::move(channels);
    // The normalizer takes its arguments in another order than this method: each history length
    // follows its own limits, and the common history comes after both. Check the order here when
    // either signature changes.
    meta->normalizer.init(initialLow, initialTop, lowMin, lowMax, lowHistory, topMin, topMax, topHistory, history,
                          averaging, limitTo100);
    // A gap of an earlier metering would cut the new one to 0 at its first
    // spectrum without values.
    meta->gapStartMs = -1;
    return true;
}

// Turns the names into channel indexes and passes on to the other overload; the meta index stores
// only the indexes.
bool VorbexCore::startMetaIndexMetering(int index, QString channelNames, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax, int history,
                                        int lowHistory, int topHistory, int averaging, bool limitTo100)
{
    return startMetaIndexMetering(index, channelIndexesFromNameString(channelNames), initialLow, initialTop, lowMin,
                                  lowMax, topMin, topMax, history, lowHistory, topHistory, averaging, limitTo100);
}

RhythmNormSample VorbexCore::getLastMetaIndexResult(int index)
{
    // An unknown index gives a default sample instead of an error, so fillBandPowerRow can call
    // this without a check.
    const MetaIndex *meta = metaIndex(index);
    return meta ? meta->normalizer.getLastSample() : RhythmNormSample();
}

// --- Custom algorithms --------------------------------------------------------

void VorbexCore::addCustomBCIAlgorithm(CustomBCIAlgorithm *algorithm)
{
    if (!algorithm)
        return;
    // The algorithm learns the channel names before it joins the list, hence before analysePacket
    // can call it.
    algorithm->updateChannelInfo(getCurrentMontageChannelNames());
    // The hub does not own the algorithm; one that goes away while
    // registered must not be called by the next packet.
    connect(algorithm, &QObject::destroyed, this, [this, algorithm] { customAlgorithms.removeAll(algorithm); });
    customAlgorithms.append(algorithm);
}

// Takes out the first algorithm with this name and reports whether there was one. The object
// itself is not deleted, as the hub does not own it.
bool VorbexCore::removeCustomBCIAlgorithm(QString name)
{
    for (qsizetype i = 0; i < customAlgorithms.size(); ++i) {
        if (customAlgorithms[i]->name() == name) {
            customAlgorithms.removeAt(i);
            return true;
        }
    }
    return false;
}

void VorbexCore::clearCustomBCIAlgorithms()
{
    customAlgorithms.clear();
    // The results go too; otherwise algorithms added later that work on results would still be
    // handed those of the removed ones.
    customAlgorithmResults.clear();
}

// --- Grab getters -------------------------------------------------------------

QList<QList<float>> VorbexCore::grabFilteredData()
{
    QMutexLocker locker(dataMutex.get());
    // The replacement has as many empty lists as the old buffer had channels, so the buffer keeps
    // one list per channel after a grab.
    return std::exchange(grabFilteredBuffer, QList<QList<float>>(grabFilteredBuffer.size()));
}

QList<QList<float>> VorbexCore::grabOriginalData()
{
    QMutexLocker locker(dataMutex.get());
    return std::exchange(grabRawBuffer, QList<QList<float>>(grabRawBuffer.size()));
}

QList<QList<StandardRhythmSample>> VorbexCore::grabLastStandardRhythms()
{
    return std::exchange(grabRhythmsBuffer, {});
}

QList<RhythmNormSample> VorbexCore::grabMetaIndexData(int index)
{
    MetaIndex *meta = metaIndex(index);
    // Hands over the samples gathered since the last grab and leaves the history empty; an unknown
    // index gives an empty list.
    return meta ? std::exchange(meta->history, {}) : QList<RhythmNormSample>();
}

QList<TimestampedData> VorbexCore::grabSpectrumData()
{
    QMutexLocker locker(dataMutex.get());
    return std::exchange(spectrumHistory, {});
}

// --- Pipeline -----------------------------------------------------------------

void VorbexCore::analysePacket(PacketOutcome &outcome, int keep)
{
    VorbexDataResult &result = outcome.result;
    // Algorithms run in stages: those on raw data first, those on rhythms or spectra once the
    // channels are analysed, and those on results last, so that these see what the earlier stages
    // stored for this packet.
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
        if (algorithm->dataType() == CustomBCIAlgorithm::DataType_Data) {
            // The algorithm may work on the samples in place: the views and
            // the record files keep their own.
            QList<QList<float>> data = result.data;
            customAlgorithmResults.insert(algorithm->name(), algorithm->processData(data, {}));
        }
    }

    qint64 now = 0;
    QList<StandardRhythmSample> newRhythms;
    QList<int> rhythmChannels;
    const qsizetype channels = result.data.size();
    // Analysers and channels are matched by position, so when the counts differ the whole spectrum
    // part is skipped and no new rhythms arise from the packet.
    if (!spectrumAnalyzers.isEmpty() && spectrumAnalyzers.size() == channels) {
        // One time for the whole packet, so that its samples, meta index values, history entry and
        // table row carry the same timestamp.
        now = NClock::currentMSecsSinceEpoch();
        result.spectrum.reserve(channels);
        outcome.qualitySteps.reserve(channels);
        for (qsizetype i = 0; i < channels; ++i) {
            SpectrumAnalyzer *analyzer = spectrumAnalyzers[i];
            QList<float> spectrum = analyzer->addDataSample(result.data[i]);
            if (!spectrum.isEmpty()) {
                outcome.newSpectrum = true;
                // Also updates signalQuality for this channel, so it must come before the copy
                // taken for qualitySteps below.
                newRhythms.append(takeSpectrum(int(i), analyzer, now));
                // Records which channel each entry of newRhythms belongs to, since channels
                // without a new spectrum leave no entry there.
                rhythmChannels.append(int(i));
            }
            result.spectrum.append(std::move(spectrum));
            // Copies the whole quality list after each channel. With three channels, the first
            // step holds the new value of channel 0 beside the earlier values of channels 1 and 2.
            outcome.qualitySteps.append(signalQuality);
        }

        // Runs after the loop because a meta index may draw on several channels, and each must
        // have added its partial value first.
        if (outcome.newSpectrum)
            completeMetaIndexes(now, keep);
        if (dataGrabMode && !newRhythms.isEmpty()) {
            grabRhythmsBuffer.emplaceBack(newRhythms);
            keepLast(grabRhythmsBuffer, kGrabbedSpectraMax);
        }
        if (!newRhythms.isEmpty()) {
            for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
                const auto type = algorithm->dataType();
                if (type == CustomBCIAlgorithm::DataType_Rhythms) {
                    // A copy for each algorithm, so that newRhythms reaches the next algorithm,
                    // lastStandardRhythms and the table row as it was measured.
                    QList<StandardRhythmSample> rhythms = newRhythms;
                    customAlgorithmResults.insert(algorithm->name(), algorithm->processRhythms(rhythms, signalQuality));
                } else if (type == CustomBCIAlgorithm::DataType_Spectrum) {
                    QList<QList<float>> spectra = result.spectrum;
                    customAlgorithmResults.insert(
                        algorithm->name(), algorithm->processSpectrumData(
                                               spectra, spectrumAnalyzers.first()->getFrequencyStep(), signalQuality));
                }
            }
        }
        if (outcome.newSpectrum && dataGrabMode) {
            const qint64 span = qint64(double(storageTimeSeconds) * 1000);
            // Gathered before the lock is taken, so the mutex is held only while the history
            // changes.
            QList<QList<float>> spectra = getLastSpectrum();
            QMutexLocker locker(dataMutex.get());
            // Drops entries older than the storage time: with 60 seconds, one 60000 ms old stays
            // and one 60001 ms old goes.
            spectrumHistory.removeIf([now, span](const TimestampedData &entry) { return now - entry.timestamp > span; });
            spectrumHistory.emplaceBack(now, std::move(spectra));
        }
    }

    // This stage runs for every packet, with or without a new spectrum.
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
        const auto type = algorithm->dataType();
        if (type == CustomBCIAlgorithm::DataType_Results) {
            // The map is copied anew for each algorithm, so one registered later also sees the
            // results of those before it.
            QMap<QString, double> results = customAlgorithmResults;
            customAlgorithmResults.insert(algorithm->name(), algorithm->processResults(results));
        } else if (type == CustomBCIAlgorithm::DataType_None) {
            customAlgorithmResults.insert(algorithm->name(), algorithm->result());
        }
    }

    // The first channel decides for the packet: only when it has a new spectrum are rhythms and
    // meta index values filled in.
    if (!result.spectrum.isEmpty() && !result.spectrum.first().isEmpty()) {
        result.hasSpectrum = true;
        result.hasRhythms = true;
        result.rhythms.reserve(spectrumAnalyzers.size());
        for (SpectrumAnalyzer *analyzer : std::as_const(spectrumAnalyzers))
            result.rhythms.append(analyzer->getLastRhythms());
        // An index without channels has no value to offer.
        if (const MetaIndex *meditation = metaIndex(Meditation)) {
            result.hasMeditation = !meditation->channels.isEmpty();
            result.meditation = meditation->normalizer.getLastSample();
        }
        if (const MetaIndex *concentration = metaIndex(Concentration)) {
            result.hasConcentration = !concentration->channels.isEmpty();
            result.concentration = concentration->normalizer.getLastSample();
        }
    }

    if (!newRhythms.isEmpty()) {
        lastStandardRhythms = newRhythms;
        // The row is only collected here, after the meta indexes and algorithms are up to date;
        // writeBandPowerRow puts it into the record later.
        if (zvdWriter && recording && !recordPausedFlag)
            fillBandPowerRow(outcome, newRhythms, rhythmChannels, now);
    }
}

StandardRhythmSample VorbexCore::takeSpectrum(int i, SpectrumAnalyzer *analyzer, qint64 now)
{
    const QMap<QString, float> rhythms = analyzer->getLastRhythms();
    StandardRhythmSample sample;
    // A band the analyser does not report becomes -1, which tells it apart from a share of 0.
    sample.alpha = rhythms.value(QStringLiteral("alpha"), -1.0f);
    sample.beta = rhythms.value(QStringLiteral("beta"), -1.0f);
    sample.gamma = rhythms.value(QStringLiteral("gamma"), -1.0f);
    sample.delta = rhythms.value(QStringLiteral("delta"), -1.0f);
    sample.theta = rhythms.value(QStringLiteral("theta"), -1.0f);
    // Without a positive total there is no "sum", and no signal to rate.
    sample.totalRoot = std::sqrt(std::max(0.0f, rhythms.value(QStringLiteral("sum"), 0.0f)));
    sample.time = now;

    const int quality = signalQualityFromPower(sample.totalRoot);
    // The quality list may be shorter than the montage; a channel beyond its end is still rated
    // for the test below.
    if (i < signalQuality.size())
        signalQuality[i] = quality;
    // A quality of 80 is left out and 81 counts. The sample is returned in either case, so a poor
    // channel still appears in the rhythms and the table row.
    if (quality <= kMetaIndexQualityAbove)
        return sample;

    MetaIndex *meditation = metaIndex(Meditation);
    if (meditation && meditation->channels.contains(i)) {
        // The result for a custom range is multiplied by 100, while the standard alpha value is
        // used as it is.
        meditation->normalizer.addPartialValue(
            customMeditationRange
                ? 100 * analyzer->calculateCustomRhythm(float(meditationLow), float(meditationHigh))
                : sample.alpha);
    }
    MetaIndex *concentration = metaIndex(Concentration);
    if (concentration && concentration->channels.contains(i)) {
        const float band =
            customConcentrationRange
                ? 100 * analyzer->calculateCustomRhythm(float(concentrationLow), float(concentrationHigh))
                : sample.beta;
        // Concentration is the band less theta: a beta of 30 and a theta of 20 add 10. The value
        // is negative when theta is the larger.
        concentration->normalizer.addPartialValue(band - sample.theta);
    }
    return sample;
}

void VorbexCore::completeMetaIndexes(qint64 now, int keep)
{
    for (MetaIndex *meta : std::as_const(metaIndexes)) {
        // An index without channels is not being metered, so it gets neither values nor gaps.
        if (meta->channels.isEmpty())
            continue;
        if (meta->normalizer.addValueFromPartial(now)) {
            meta->gapStartMs = -1;
        } else {
            // A gapStartMs of -1 means no gap is open. Only the first spectrum without a value
            // sets it, so the length is counted from there: with a timeout of 5000 ms, a gap begun
            // at 1000 is not yet over the limit at 6000 but is at 6001.
            if (meta->gapStartMs < 0)
                meta->gapStartMs = now;
            meta->normalizer.markGap(now, now - meta->gapStartMs > meta->gapTimeoutMs);
        }
        if (dataGrabMode) {
            // Gaps are recorded as well, so the history gets one sample for each completed round.
            meta->history.append(meta->normalizer.getLastSample());
            keepLast(meta->history, keep);
        }
    }
}

void VorbexCore::fillBandPowerRow(PacketOutcome &outcome, const QList<StandardRhythmSample> &samples,
                                  const QList<int> &channels, qint64 now)
{
    // Remembers which writer the row was made for; writeBandPowerRow compares it with the current
    // one.
    outcome.bandPowerWriter = zvdWriter;
    auto &row = outcome.bandPowerRow;
    // Seven columns per channel, eight for the timestamp, the mean power and the two indexes, and
    // one per algorithm: two channels and three algorithms make 25.
    row.reserve(7 * samples.size() + 7 + customAlgorithms.size() + 1);
    row.emplaceBack(QStringLiteral("timestamp"), now);
    double powerSum = 0;
    for (qsizetype k = 0; k < samples.size(); ++k) {
        const StandardRhythmSample &sample = samples[k];
        // The position in samples is not the channel number: if only channels 0 and 2 had new
        // spectra, the second sample belongs to channel 2.
        const int channel = channels[k];
        const QString suffix = QLatin1Char('_') + montage.value(channel).name;
        row.emplaceBack(QStringLiteral("alpha") + suffix, sample.alpha);
        row.emplaceBack(QStringLiteral("beta") + suffix, sample.beta);
        row.emplaceBack(QStringLiteral("gamma") + suffix, sample.gamma);
        row.emplaceBack(QStringLiteral("delta") + suffix, sample.delta);
        row.emplaceBack(QStringLiteral("theta") + suffix, sample.theta);
        row.emplaceBack(QStringLiteral("spectrum_power") + suffix, sample.totalRoot);
        row.emplaceBack(QStringLiteral("Q") + suffix, signalQuality.value(channel));
        powerSum += sample.totalRoot;
    }
    // The mean of the channels' roots, so 20 and 10 give 15. The samples must not be empty, which
    // analysePacket checks before the call.
    row.emplaceBack(QStringLiteral("spectrum_power"), powerSum / double(samples.size()));

    const RhythmNormSample meditation = getLastMetaIndexResult(Meditation);
    row.emplaceBack(QStringLiteral("meditation"), meditation.normalized);
    row.emplaceBack(QStringLiteral("meditation_thr_min"), meditation.low);
    row.emplaceBack(QStringLiteral("meditation_thr_max"), meditation.top);
    const RhythmNormSample concentration = getLastMetaIndexResult(Concentration);
    row.emplaceBack(QStringLiteral("concentration"), concentration.normalized);
    row.emplaceBack(QStringLiteral("concentration_thr_min"), concentration.low);
    row.emplaceBack(QStringLiteral("concentration_thr_max"), concentration.top);
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
        const QString name = algorithm->name();
        // An algorithm that has stored no result yet gets 0 in its column.
        row.emplaceBack(name, customAlgorithmResults.value(name));
    }
}

void VorbexCore::writeBandPowerRow(const PacketOutcome &outcome)
{
    // A receiver of an earlier signal of this packet may have stopped the
    // record, or started another one.
    ZVDWriter *writer = outcome.bandPowerWriter;
    if (!writer || writer != zvdWriter || outcome.bandPowerRow.isEmpty())
        return;
    // Taken once, so that all columns and the receivers of the signal below use the same row.
    const int row = writer->count();
    for (const auto &[column, value] : outcome.bandPowerRow)
        writer->setValue(row, column, value);
    // Emitted before the line is written, so that directly connected receivers can still set
    // values in this row.
    emit fillZVDValues(writer, row);
    writer->writeLastLine();
}
