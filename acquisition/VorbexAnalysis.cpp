// The hub's analysis of the montage channels: spectra and rhythm shares,
// signal quality, the meta indexes, the custom algorithms and the band-power
// table row.
#include "VorbexAnalysis.h"

#include "CustomBCIAlgorithm.h"
#include "MetaIndex.h"
#include "NClock.h"
#include "RhythmRef.h"
#include "SpectrumAnalyzer.h"
#include "SpectrumRhythm.h"
#include "VorbexCommon.h"
#include "VorbexCore.h"
#include "VorbexPacket.h"
#include "VorbexPipeline.h"
#include "VorbexRecorder.h"
#include "ZVDWriter.h"

#include <QList>
#include <QMetaEnum>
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
    static const char *const order[] = {"alpha", "beta", "theta", "delta", "gamma"};
    const QList<RhythmRef> table = VorbexCommon::StandardRhythms();
    QList<SpectrumRhythm> rhythms;
    for (const char *name : order) {
        // The result follows `order`, not the table; a table entry with another name is left out.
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

// Trims from the front, so the newest entries stay: 10003 entries with a count of 10000 lose the
// first 3.
template<typename T>
void keepLast(QList<T> &list, qsizetype count)
{
    if (count <= 0)
        list.clear();
    else if (list.size() > count)
        list.remove(0, list.size() - count);
}


} // namespace

// Creates one MetaIndex per key of the enum, in the enum's order. metaIndex() takes the enum value
// as the list position, so the values must run from 0 without holes.
VorbexAnalysis::VorbexAnalysis(VorbexCore &core) : hub(core)
{
    const QMetaEnum keys = QMetaEnum::fromType<VorbexCore::MetaIndexes>();
    for (int k = 0; k < keys.keyCount(); ++k)
        metaIndexes.append(new MetaIndex(QString::fromLatin1(keys.key(k))));
}

VorbexAnalysis::~VorbexAnalysis()
{
    qDeleteAll(metaIndexes);
}

// Sets the qualities back to 0 and drops the spectra of the old montage. The analysers stay as
// they are; while their count differs from a packet's channels, analysePacket() skips the spectra.
void VorbexAnalysis::resetForMontage(int deviceChannels, const QList<QString> &channelNames)
{
    signalQuality = QList<int>(deviceChannels, 0);
    spectrumHistory.clear();
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms))
        algorithm->updateChannelInfo(channelNames);
}

void VorbexAnalysis::setMeditationRange(float low, float high)
{
    meditationLow = std::max(0.5, double(low));
    meditationHigh = std::max(meditationLow, double(high));
    customMeditationRange = std::fabs(meditationLow - 8) > 0.05 || std::fabs(meditationHigh - 14) > 0.05;
}

// Clamps as for meditation, with 14 to 35 as the standard range, for which takeSpectrum() uses the
// beta share.
void VorbexAnalysis::setConcentrationRange(float low, float high)
{
    concentrationLow = std::max(0.5, double(low));
    concentrationHigh = std::max(concentrationLow, double(high));
    customConcentrationRange =
        std::fabs(concentrationLow - 14) > 0.05 || std::fabs(concentrationHigh - 35) > 0.05;
}

// --- Spectra ------------------------------------------------------------------

bool VorbexAnalysis::startSpectrumCalculation(float windowSeconds, float stepSeconds, float hanningPercent)
{
    // The exchange empties the member before the old analysers are deleted, so the list does not
    // hold dangling pointers meanwhile.
    qDeleteAll(std::exchange(spectrumAnalyzers, {}));
    // Zeroed first, so an empty montage leaves 0 here and not the settings of the deleted
    // analysers.
    spectrumFrequencyStep = 0;
    spectrumWindowSeconds = 0;
    spectrumStepSeconds = 0;
    spectrumHanningPercent = 0;
    const QList<SpectrumRhythm> rhythms = standardRhythmsInHubOrder();
    for (const MontageChannel &channel : std::as_const(hub.packetPipeline->montage)) {
        auto *analyzer = new SpectrumAnalyzer(&hub);
        analyzer->setChannelName(channel.name);
        for (const SpectrumRhythm &rhythm : rhythms)
            analyzer->addRhythm(rhythm);
        analyzer->setDataFrequency(hub.packetPipeline->currentDeviceFrequency);
        analyzer->setSmoothingWindowPercent(hanningPercent);
        analyzer->setWindowSize(windowSeconds);
        analyzer->setWindowStep(stepSeconds);
        spectrumAnalyzers.append(analyzer);
        // Read back once the analyser has its rate and window. The last analyser's value stays,
        // which serves for all because they get the same settings.
        spectrumFrequencyStep = analyzer->getFrequencyStep();
        spectrumWindowSeconds = windowSeconds;
        spectrumStepSeconds = stepSeconds;
        spectrumHanningPercent = hanningPercent;
    }
    return true;
}

// One entry per analyser in montage order. Unlike result.spectrum, it asks for the latest spectrum
// even when the current packet completed none.
QList<QList<float>> VorbexAnalysis::lastSpectra() const
{
    QList<QList<float>> spectra;
    spectra.reserve(spectrumAnalyzers.size());
    for (SpectrumAnalyzer *analyzer : std::as_const(spectrumAnalyzers))
        spectra.append(analyzer->getLastSpectrum());
    return spectra;
}

// Rates the root of the total power from 0 to 100: rising below 10, full from 10 to below 28,
// falling to 0 at 30. So 5 gives 50, 20 gives 100, 29 gives 50 and 35 gives 0. The input must not
// be negative, as the first branch has no lower bound; takeSpectrum() sees to that.
int VorbexAnalysis::signalQualityFromPower(float power)
{
    // Comparisons with NaN are false, so without this test it would reach the cast to int at the
    // end.
    if (std::isnan(power))
        return 0;
    if (power < 10)
        return int(power / 0.1f);
    if (power < 28)
        return 100;
    return std::max(0, int(100 * (1 - (std::min(power, 30.0f) - 28) / (30 - 28))));
}

// Gives null for an index outside the list, so callers test the pointer and not the range.
MetaIndex *VorbexAnalysis::metaIndex(int index) const
{
    return index >= 0 && index < metaIndexes.size() ? metaIndexes[index] : nullptr;
}

// Replaces the channels and limits of one index; fails only for an unknown index. An empty channel
// list leaves it idle, as completeMetaIndexes() then skips it.
bool VorbexAnalysis::startMetaIndexMetering(int index, QList<int> channels, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax, int history,
                                        int lowHistory, int topHistory, int averaging, bool limitTo100)
{
    MetaIndex *meta = metaIndex(index);
    if (!meta)
        return false;
    meta->channels = std::move(channels);
    // init() takes the arguments in another order than this method: each history length follows
    // its own pair of limits. They are all numbers, so a swap would still compile.
    meta->normalizer.init(initialLow, initialTop, lowMin, lowMax, lowHistory, topMin, topMax, topHistory, history,
                          averaging, limitTo100);
    // A gap of an earlier metering would cut the new one to 0 at its first
    // spectrum without values.
    meta->gapStartMs = -1;
    return true;
}

// The algorithm gets the channel names before it is listed, so it knows them at its first packet.
// Results are stored by name, so algorithms that share a name overwrite each other's.
void VorbexAnalysis::addCustomBCIAlgorithm(CustomBCIAlgorithm *algorithm)
{
    if (!algorithm)
        return;
    algorithm->updateChannelInfo(hub.packetPipeline->montageChannelNames());
    // The hub does not own the algorithm; one that goes away while
    // registered must not be called by the next packet.
    QObject::connect(algorithm, &QObject::destroyed, &hub,
                     [this, algorithm] { customAlgorithms.removeAll(algorithm); });
    customAlgorithms.append(algorithm);
}

// Takes out the first algorithm of this name. Only the list entry goes: the object is not deleted,
// and its last result stays until clearCustomBCIAlgorithms().
bool VorbexAnalysis::removeCustomBCIAlgorithm(const QString &name)
{
    for (qsizetype i = 0; i < customAlgorithms.size(); ++i) {
        if (customAlgorithms[i]->name() == name) {
            customAlgorithms.removeAt(i);
            return true;
        }
    }
    return false;
}

void VorbexAnalysis::clearCustomBCIAlgorithms()
{
    customAlgorithms.clear();
    customAlgorithmResults.clear();
}

// Runs one packet through a fixed order: Data algorithms, spectra with qualities and indexes,
// Rhythms and Spectrum algorithms, then Results and None algorithms, at last the result fields and
// the table row. Later steps read what earlier ones left in signalQuality, metaIndexes and
// customAlgorithmResults, so a step moved forward would see values of the packet before.
void VorbexAnalysis::analysePacket(VorbexPacket &packet)
{
    VorbexDataResult &result = packet.result;
    const int keep = packet.keep;
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
        if (algorithm->dataType() == CustomBCIAlgorithm::DataType_Data) {
            // The algorithm may work on the samples in place: the views and
            // the record files keep their own.
            QList<QList<float>> data = result.data;
            customAlgorithmResults.insert(algorithm->name(), algorithm->processData(data, {}));
        }
    }

    // `now` dates the values handed on; `steady` measures how long ago
    // things happened, whatever the system's date and time is set to.
    qint64 now = 0;
    qint64 steady = 0;
    QList<StandardRhythmSample> newRhythms;
    QList<int> rhythmChannels;
    const qsizetype channels = result.data.size();
    // Analysers and channels are matched by position only, so a differing count skips the spectra.
    // The two times then stay 0, which nothing reads because newRhythms stays empty.
    if (!spectrumAnalyzers.isEmpty() && spectrumAnalyzers.size() == channels) {
        now = NClock::currentMSecsSinceEpoch();
        steady = NClock::monotonicMs();
        result.spectrum.reserve(channels);
        packet.qualitySteps.reserve(channels);
        for (qsizetype i = 0; i < channels; ++i) {
            SpectrumAnalyzer *analyzer = spectrumAnalyzers[i];
            QList<float> spectrum = analyzer->addDataSample(result.data[i]);
            if (!spectrum.isEmpty()) {
                packet.newSpectrum = true;
                newRhythms.append(takeSpectrum(int(i), analyzer, now));
                rhythmChannels.append(int(i));
            }
            // Appended even when empty, so that position i stays channel i. newRhythms has no such
            // filler, which is why rhythmChannels records the channel of each entry.
            result.spectrum.append(std::move(spectrum));
            // A copy after each channel: step i holds the qualities as updated up to channel i,
            // and the older values of the channels after it.
            packet.qualitySteps.append(signalQuality);
        }

        // Must follow the channel loop, since takeSpectrum() feeds the indexes one channel at a
        // time; earlier, the later channels would be left out.
        if (packet.newSpectrum)
            completeMetaIndexes(now, steady, keep);
        if (hub.packetPipeline->dataGrabMode && !newRhythms.isEmpty()) {
            grabRhythmsBuffer.emplaceBack(newRhythms);
            keepLast(grabRhythmsBuffer, kGrabbedSpectraMax);
        }
        if (!newRhythms.isEmpty()) {
            for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
                const auto type = algorithm->dataType();
                if (type == CustomBCIAlgorithm::DataType_Rhythms) {
                    // Each algorithm gets a copy of its own, so a change to it would reach neither
                    // the next algorithm nor lastStandardRhythms.
                    QList<StandardRhythmSample> rhythms = newRhythms;
                    customAlgorithmResults.insert(algorithm->name(), algorithm->processRhythms(rhythms, signalQuality));
                } else if (type == CustomBCIAlgorithm::DataType_Spectrum) {
                    QList<QList<float>> spectra = result.spectrum;
                    // The first analyser's step stands for all, as startSpectrumCalculation() sets
                    // them up alike.
                    customAlgorithmResults.insert(
                        algorithm->name(), algorithm->processSpectrumData(
                                               spectra, spectrumAnalyzers.first()->getFrequencyStep(), signalQuality));
                }
            }
        }
        if (packet.newSpectrum && hub.packetPipeline->dataGrabMode) {
            const qint64 span = qint64(double(hub.packetPipeline->storageTimeSeconds) * 1000);
            // Collected before the lock, so dataMutex is held only while the history is trimmed
            // and extended.
            QList<QList<float>> spectra = lastSpectra();
            QMutexLocker locker(hub.packetPipeline->dataMutex.get());
            // Age is measured on the monotonic clock, so setting the system's time neither empties
            // the history nor keeps old entries. With 60 s of storage an entry goes once it is
            // older than 60000 ms.
            spectrumHistory.removeIf(
                [steady, span](const TimestampedData &entry) { return steady - entry.monotonicMs > span; });
            spectrumHistory.emplaceBack(now, std::move(spectra), steady);
        }
    }

    // Comes after the other kinds, so processResults() gets their values of this packet. Within
    // this loop the list order counts: an algorithm sees new results of those before it and
    // earlier results of those after it.
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
        const auto type = algorithm->dataType();
        if (type == CustomBCIAlgorithm::DataType_Results) {
            QMap<QString, double> results = customAlgorithmResults;
            customAlgorithmResults.insert(algorithm->name(), algorithm->processResults(results));
        } else if (type == CustomBCIAlgorithm::DataType_None) {
            // This kind is handed no data; its current result is just picked up with each packet.
            customAlgorithmResults.insert(algorithm->name(), algorithm->result());
        }
    }

    // Channel 0 decides for the whole packet here: without a new spectrum of it the fields below
    // are left as they were.
    if (!result.spectrum.isEmpty() && !result.spectrum.first().isEmpty()) {
        result.hasSpectrum = true;
        result.hasRhythms = true;
        result.rhythms.reserve(spectrumAnalyzers.size());
        for (SpectrumAnalyzer *analyzer : std::as_const(spectrumAnalyzers))
            result.rhythms.append(analyzer->getLastRhythms());
        // An index without channels has no value to offer.
        if (const MetaIndex *meditation = metaIndex(VorbexCore::Meditation)) {
            result.hasMeditation = !meditation->channels.isEmpty();
            result.meditation = meditation->normalizer.getLastSample();
        }
        if (const MetaIndex *concentration = metaIndex(VorbexCore::Concentration)) {
            result.hasConcentration = !concentration->channels.isEmpty();
            result.concentration = concentration->normalizer.getLastSample();
        }
    }

    // Comes last because the row also takes the custom results, which are complete only now.
    // Packets without new rhythms leave lastStandardRhythms as it was.
    if (!newRhythms.isEmpty()) {
        lastStandardRhythms = newRhythms;
        if (hub.recorder->zvdWriter && hub.recorder->isWriting())
            fillBandPowerRow(packet, newRhythms, rhythmChannels, now);
    }
}

// Turns the analyser's latest shares into a sample, rates the channel and, if it is good enough,
// adds its part to the indexes it feeds. completeMetaIndexes() later makes one value of the parts.
StandardRhythmSample VorbexAnalysis::takeSpectrum(int i, SpectrumAnalyzer *analyzer, qint64 now)
{
    const QMap<QString, float> rhythms = analyzer->getLastRhythms();
    StandardRhythmSample sample;
    // Here and below, -1 marks a band the analyser gave no share for.
    sample.alpha = rhythms.value(QStringLiteral("alpha"), -1.0f);
    sample.beta = rhythms.value(QStringLiteral("beta"), -1.0f);
    sample.gamma = rhythms.value(QStringLiteral("gamma"), -1.0f);
    sample.delta = rhythms.value(QStringLiteral("delta"), -1.0f);
    sample.theta = rhythms.value(QStringLiteral("theta"), -1.0f);
    // Without a positive total there is no "sum", and no signal to rate.
    sample.totalRoot = std::sqrt(std::max(0.0f, rhythms.value(QStringLiteral("sum"), 0.0f)));
    sample.time = now;

    const int quality = signalQualityFromPower(sample.totalRoot);
    // signalQuality is sized by the device's channels, while i counts montage channels, so i may
    // lie past its end. The quality then is not stored but still decides below.
    if (i < signalQuality.size())
        signalQuality[i] = quality;
    // A quality of 81 or more passes, which is a root from about 8.1 to 28.4. The sample is
    // returned with its shares either way.
    if (quality <= kMetaIndexQualityAbove)
        return sample;

    MetaIndex *meditation = metaIndex(VorbexCore::Meditation);
    if (meditation && meditation->channels.contains(i)) {
        // The custom share is multiplied by 100 to be on the scale of the standard one.
        meditation->normalizer.addPartialValue(
            customMeditationRange
                ? 100 * analyzer->calculateCustomRhythm(float(meditationLow), float(meditationHigh))
                : sample.alpha);
    }
    MetaIndex *concentration = metaIndex(VorbexCore::Concentration);
    if (concentration && concentration->channels.contains(i)) {
        const float band =
            customConcentrationRange
                ? 100 * analyzer->calculateCustomRhythm(float(concentrationLow), float(concentrationHigh))
                : sample.beta;
        // Theta counts against concentration: beta 30 with theta 20 adds 10, beta 20 with theta 30
        // adds -10, so the normaliser must take negative values.
        concentration->normalizer.addPartialValue(band - sample.theta);
    }
    return sample;
}

// Closes one round of parts for each index that has channels. If no part came in, a gap starts or
// goes on, and markGap() is told whether it has outlasted the time-out: with 1000 ms, a gap begun
// at 5000 gives false at 6000 and true at 6001.
void VorbexAnalysis::completeMetaIndexes(qint64 now, qint64 steady, int keep)
{
    for (MetaIndex *meta : std::as_const(metaIndexes)) {
        if (meta->channels.isEmpty())
            continue;
        if (meta->normalizer.addValueFromPartial(now)) {
            meta->gapStartMs = -1;
        } else {
            if (meta->gapStartMs < 0)
                meta->gapStartMs = steady;
            meta->normalizer.markGap(now, steady - meta->gapStartMs > meta->gapTimeoutMs);
        }
        if (hub.packetPipeline->dataGrabMode) {
            // Gaps add a sample too, so the history goes on while no channel is good enough.
            meta->history.append(meta->normalizer.getLastSample());
            keepLast(meta->history, keep);
        }
    }
}

// Collects the row as pairs of column and value for writeBandPowerRow() to write later. samples[k]
// belongs to montage channel channels[k], so both lists must have the same length. `samples` must
// not be empty, as the mean divides by its size; analysePacket() checks that.
void VorbexAnalysis::fillBandPowerRow(VorbexPacket &packet, const QList<StandardRhythmSample> &samples,
                                  const QList<int> &channels, qint64 now)
{
    // Kept so that writeBandPowerRow() can tell whether the same writer is still in use.
    packet.bandPowerWriter = hub.recorder->zvdWriter;
    auto &row = packet.bandPowerRow;
    // Seven columns per channel, eight for the time, mean power and indexes, and one per
    // algorithm: 2 channels and 1 algorithm make 23.
    row.reserve(7 * samples.size() + 7 + customAlgorithms.size() + 1);
    row.emplaceBack(QStringLiteral("timestamp"), now);
    double powerSum = 0;
    for (qsizetype k = 0; k < samples.size(); ++k) {
        const StandardRhythmSample &sample = samples[k];
        const int channel = channels[k];
        const QString suffix = QLatin1Char('_') + hub.packetPipeline->montage.value(channel).name;
        row.emplaceBack(QStringLiteral("alpha") + suffix, sample.alpha);
        row.emplaceBack(QStringLiteral("beta") + suffix, sample.beta);
        row.emplaceBack(QStringLiteral("gamma") + suffix, sample.gamma);
        row.emplaceBack(QStringLiteral("delta") + suffix, sample.delta);
        row.emplaceBack(QStringLiteral("theta") + suffix, sample.theta);
        row.emplaceBack(QStringLiteral("spectrum_power") + suffix, sample.totalRoot);
        // Reads 0 for a channel that signalQuality has no place for.
        row.emplaceBack(QStringLiteral("Q") + suffix, signalQuality.value(channel));
        powerSum += sample.totalRoot;
    }
    // The mean over the channels with a new spectrum only: roots of 12 and 18 give 15.
    row.emplaceBack(QStringLiteral("spectrum_power"), powerSum / double(samples.size()));

    // A missing index yields a default sample, so its columns are in the row all the same.
    const auto lastSample = [this](int index) {
        const MetaIndex *meta = metaIndex(index);
        return meta ? meta->normalizer.getLastSample() : RhythmNormSample();
    };
    const RhythmNormSample meditation = lastSample(VorbexCore::Meditation);
    row.emplaceBack(QStringLiteral("meditation"), meditation.normalized);
    row.emplaceBack(QStringLiteral("meditation_thr_min"), meditation.low);
    row.emplaceBack(QStringLiteral("meditation_thr_max"), meditation.top);
    const RhythmNormSample concentration = lastSample(VorbexCore::Concentration);
    row.emplaceBack(QStringLiteral("concentration"), concentration.normalized);
    row.emplaceBack(QStringLiteral("concentration_thr_min"), concentration.low);
    row.emplaceBack(QStringLiteral("concentration_thr_max"), concentration.top);
    for (CustomBCIAlgorithm *algorithm : std::as_const(customAlgorithms)) {
        const QString name = algorithm->name();
        // An algorithm without a result yet gets 0.
        row.emplaceBack(name, customAlgorithmResults.value(name));
    }
}

void VorbexAnalysis::writeBandPowerRow(const VorbexPacket &packet)
{
    // A receiver of an earlier signal of this packet may have stopped the
    // record, or started another one.
    ZVDWriter *writer = packet.bandPowerWriter;
    // The stored pointer is only compared until it matches the recorder's current writer, since
    // the one it names may be gone.
    if (!writer || writer != hub.recorder->zvdWriter || packet.bandPowerRow.isEmpty())
        return;
    // Read once before the first setValue(), so all columns go to the same row even if the count
    // grows meanwhile.
    const int row = writer->count();
    for (const auto &[column, value] : packet.bandPowerRow)
        writer->setValue(row, column, value);
    // Emitted between the hub's own columns and writeLastLine(), so a directly connected receiver
    // can still add values to this row before it is written.
    emit hub.fillZVDValues(writer, row);
    writer->writeLastLine();
}
