// The hub's getters and setters, and what it hands to its recorder and its
// analysis.
#include "VorbexCore.h"

#include "MetaIndex.h"
#include "SpectrumAnalyzer.h"
#include "VorbexAnalysis.h"
#include "VorbexDeviceSearch.h"
#include "VorbexPipeline.h"
#include "VorbexRecorder.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

// --- Recording ---------------------------------------------------------------

QString VorbexCore::startRecord(QString path, bool full)
{
    return recorder->startRecord(std::move(path), full);
}

// The two media flags have no effect here: the call does exactly what startRecord does with the
// same path and full values.
QString VorbexCore::startRecordWithMedia(QString path, bool withVideo, bool withAudio, bool full)
{
    Q_UNUSED(withVideo)
    Q_UNUSED(withAudio)
    return startRecord(std::move(path), full);
}

bool VorbexCore::pauseRecord()
{
    // A packet that came before the pause belongs before it, the pieces it
    // is still going through in too.
    takePendingPieces();
    return recorder->pauseRecord();
}

bool VorbexCore::continueRecord(QString label)
{
    return recorder->continueRecord(std::move(label));
}

QStringList VorbexCore::stopRecord()
{
    // Taken before the stop, as in pauseRecord, so that pieces still waiting are handled while the
    // recorder has the record open.
    takePendingPieces();
    return recorder->stopRecord();
}

bool VorbexCore::addFileToRecord(QString suffix, QByteArray data)
{
    return recorder->addFileToRecord(suffix, data);
}

bool VorbexCore::addLogItem(QVariant value, QString key, QDateTime time)
{
    return recorder->addLogItem(value, key, time);
}

int VorbexCore::addAnnotation(QString text, int position, int duration)
{
    return recorder->addAnnotation(text, position, duration);
}

void VorbexCore::setIsRecording(bool value)
{
    recorder->setIsRecording(value);
}

// --- Spectra, rhythms, meta indexes and custom algorithms ----------------------

bool VorbexCore::startSpectrumCalculation(float windowSeconds, float stepSeconds, float hanningPercent)
{
    return analysis->startSpectrumCalculation(windowSeconds, stepSeconds, hanningPercent);
}

QList<QList<float>> VorbexCore::getLastSpectrum()
{
    return analysis->lastSpectra();
}

float VorbexCore::getSpectrumFrequencyStep()
{
    return analysis->spectrumFrequencyStep;
}

float VorbexCore::getSpectrumWindowSeconds()
{
    return analysis->spectrumWindowSeconds;
}

float VorbexCore::getSpectrumWindowStepSeconds()
{
    return analysis->spectrumStepSeconds;
}

float VorbexCore::getSpectrumHanningPercent()
{
    return analysis->spectrumHanningPercent;
}

QList<int> VorbexCore::getSignalQuality()
{
    return analysis->signalQuality;
}

QList<StandardRhythmSample> VorbexCore::getLastStandardRhythms()
{
    return analysis->lastStandardRhythms;
}

QList<TimestampedData> VorbexCore::getSpectrumData()
{
    return analysis->spectrumHistory;
}

// The call goes to a static function, so the result does not depend on the running analysis
// object.
int VorbexCore::signalQualityFromPower(float power)
{
    return VorbexAnalysis::signalQualityFromPower(power);
}

bool VorbexCore::startMetaIndexMetering(int index, QList<int> channels, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax, int history,
                                        int lowHistory, int topHistory, int averaging, bool limitTo100)
{
    return analysis->startMetaIndexMetering(index, std::move(channels), initialLow, initialTop, lowMin, lowMax, topMin,
                                            topMax, history, lowHistory, topHistory, averaging, limitTo100);
}

// Overload for callers that know channels by name. The names are turned into indexes once, during
// this call, and the index overload then does the work, so a later setMontageChannelNames does not
// change which channels were passed on.
bool VorbexCore::startMetaIndexMetering(int index, QString channelNames, float initialLow, float initialTop,
                                        float lowMin, float lowMax, float topMin, float topMax, int history,
                                        int lowHistory, int topHistory, int averaging, bool limitTo100)
{
    return startMetaIndexMetering(index, channelIndexesFromNameString(channelNames), initialLow, initialTop, lowMin,
                                  lowMax, topMin, topMax, history, lowHistory, topHistory, averaging, limitTo100);
}

RhythmNormSample VorbexCore::getLastMetaIndexResult(int index)
{
    // An index without a meta index gives null, and the caller then gets a default-constructed
    // sample instead of an error.
    const MetaIndex *meta = analysis->metaIndex(index);
    return meta ? meta->normalizer.getLastSample() : RhythmNormSample();
}

void VorbexCore::addCustomBCIAlgorithm(CustomBCIAlgorithm *algorithm)
{
    analysis->addCustomBCIAlgorithm(algorithm);
}

bool VorbexCore::removeCustomBCIAlgorithm(QString name)
{
    return analysis->removeCustomBCIAlgorithm(name);
}

void VorbexCore::clearCustomBCIAlgorithms()
{
    analysis->clearCustomBCIAlgorithms();
}

// Hands over the filtered samples gathered since the last grab and empties the buffer, so each
// sample is returned by one grab only. To look at data without taking it, use getFilteredData.
QList<QList<float>> VorbexCore::grabFilteredData()
{
    // The lock must cover both reading the old buffer and putting in the new one. Samples added
    // between the two steps would otherwise be lost. It is released only after the return value
    // has been built.
    QMutexLocker locker(packetPipeline->dataMutex.get());
    QList<QList<float>> &buffer = packetPipeline->grabFilteredBuffer;
    // The replacement keeps one empty list per channel rather than being fully empty. With 3
    // channels of 50 samples, the caller gets all 150 values and the buffer is left with 3 empty
    // lists, so code that indexes it by channel still finds its entry.
    return std::exchange(buffer, QList<QList<float>>(buffer.size()));
}

// Works as grabFilteredData does, on the separate raw buffer, so grabbing one kind of data leaves
// the other untouched.
QList<QList<float>> VorbexCore::grabOriginalData()
{
    QMutexLocker locker(packetPipeline->dataMutex.get());
    QList<QList<float>> &buffer = packetPipeline->grabRawBuffer;
    return std::exchange(buffer, QList<QList<float>>(buffer.size()));
}

QList<QList<StandardRhythmSample>> VorbexCore::grabLastStandardRhythms()
{
    // The buffer is left with no entries at all, unlike the per-channel buffers above, so a second
    // call straight after the first returns an empty list.
    return std::exchange(analysis->grabRhythmsBuffer, {});
}

QList<RhythmNormSample> VorbexCore::grabMetaIndexData(int index)
{
    // The pointer is not const here because grabbing empties the history. The last sample read by
    // getLastMetaIndexResult comes from the normalizer and is not cleared by this.
    MetaIndex *meta = analysis->metaIndex(index);
    return meta ? std::exchange(meta->history, {}) : QList<RhythmNormSample>();
}

QList<TimestampedData> VorbexCore::grabSpectrumData()
{
    // The history belongs to the analysis, but it is swapped out under the pipeline's data mutex,
    // the same one that guards the sample buffers.
    QMutexLocker locker(packetPipeline->dataMutex.get());
    return std::exchange(analysis->spectrumHistory, {});
}

// --- Getters -----------------------------------------------------------------

AbstractDevice *VorbexCore::currentDevice()
{
    return runningDevice;
}

DeviceInfo VorbexCore::currentDeviceInfo()
{
    return runningDeviceInfo;
}

DeviceInfo VorbexCore::getCurrentDevice()
{
    return currentDeviceInfo();
}

float VorbexCore::currentRecordDuration()
{
    return float(recorder->recordDurationSeconds);
}

float VorbexCore::getCurrentDeviceFrequency()
{
    return packetPipeline->currentDeviceFrequency;
}

QList<DeviceInfo> VorbexCore::getFoundDevices()
{
    return deviceSearch->foundDevices;
}

int VorbexCore::getDeviceCount()
{
    return int(deviceSearch->foundDevices.size());
}

QList<AbstractDevice *> VorbexCore::getDeviceList()
{
    // Builds a new list on each call. Changing that list does not affect the search, but the
    // pointers in it lead to the same device objects the search holds.
    return deviceSearch->devices.values();
}

QList<MontageChannel> VorbexCore::getCurrentMontage()
{
    return packetPipeline->montage;
}

QList<QString> VorbexCore::getCurrentMontageChannelNames()
{
    return packetPipeline->montageChannelNames();
}

int VorbexCore::getMontageChannelIndex(QString name)
{
    return packetPipeline->montageChannelIndex(name);
}

// Returns a copy, so editing the result does not change the montage; use the setters for that. An
// index outside the montage gives a default-constructed channel.
MontageChannel VorbexCore::montageChannel(int i)
{
    return packetPipeline->hasChannel(i) ? packetPipeline->montage[i] : MontageChannel();
}

double VorbexCore::getChannelScale(int i)
{
    // A scale of 1.0 stands in for a missing channel, so multiplying by the result leaves a value
    // unchanged.
    return packetPipeline->hasChannel(i) ? packetPipeline->montage[i].scale : 1.0;
}

double VorbexCore::getChannelVisualScale(int i)
{
    return packetPipeline->hasChannel(i) ? packetPipeline->montage[i].visualScale : 1.0;
}

double VorbexCore::getChannelOffset(int i)
{
    return packetPipeline->hasChannel(i) ? packetPipeline->montage[i].offset : 1.0;
}

// Reads the value stored for one channel, which is separate from the hub-wide values that getLPF,
// getHPF and getBSF return. A missing channel gives 0, which a caller cannot tell from a stored 0.
float VorbexCore::getFilter(Filters type, int i)
{
    if (!packetPipeline->hasChannel(i))
        return 0;
    const MontageChannel &channel = packetPipeline->montage[i];
    switch (type) {
    case HPF: return float(channel.hp);
    case LPF: return float(channel.lp);
    case BSF: return float(channel.bs);
    }
    return 0;
}

float VorbexCore::getLPF()
{
    return packetPipeline->lpf;
}

float VorbexCore::getHPF()
{
    return packetPipeline->hpf;
}

float VorbexCore::getBSF()
{
    return packetPipeline->bsf;
}

float VorbexCore::getBSF2()
{
    return packetPipeline->bsf2;
}

int VorbexCore::getLPFOrder()
{
    return packetPipeline->lpfOrder;
}

int VorbexCore::getHPFOrder()
{
    return packetPipeline->hpfOrder;
}

void VorbexCore::getFilters(float &lpfValue, float &hpfValue, float &bsfValue, float &bsf2Value)
{
    lpfValue = packetPipeline->lpf;
    hpfValue = packetPipeline->hpf;
    bsfValue = packetPipeline->bsf;
    bsf2Value = packetPipeline->bsf2;
}

QList<QList<float>> VorbexCore::getFilteredData()
{
    // The result is copied while the lock is held, so it cannot catch the history halfway through
    // a change made under the same mutex. The history stays in place, and repeated calls can
    // return the same samples again.
    QMutexLocker locker(packetPipeline->dataMutex.get());
    return packetPipeline->filteredHistory;
}

QList<QList<float>> VorbexCore::getRawData()
{
    QMutexLocker locker(packetPipeline->dataMutex.get());
    return packetPipeline->rawHistory;
}

QList<QList<float>> VorbexCore::getRawDeviceData()
{
    QMutexLocker locker(packetPipeline->dataMutex.get());
    return packetPipeline->rawDeviceHistory;
}

int VorbexCore::getStorageTimeSeconds()
{
    return int(packetPipeline->storageTimeSeconds);
}

QList<float> VorbexCore::getCurrentSpectrumFrequencies()
{
    // Without analyzers the list holds the single value 1, so callers always get one entry in that
    // case. It is a placeholder, not a measured frequency.
    if (analysis->spectrumAnalyzers.isEmpty())
        return {1.0f};
    // Only the first analyzer is asked, and its frequencies are returned for the spectrum as a
    // whole.
    return analysis->spectrumAnalyzers.first()->getFrequencies();
}

float VorbexCore::getCurrentMetaIndexLevel(int index)
{
    const MetaIndex *meta = analysis->metaIndex(index);
    // Returns 0 for an unknown index, the same number a real level of 0 would give.
    return meta ? meta->normalizer.getLastSample().normalized : 0;
}

QList<CustomBCIAlgorithm *> VorbexCore::getCustomAlgoritms()
{
    return analysis->customAlgorithms;
}

bool VorbexCore::isDeviceStarted()
{
    return deviceStartedFlag;
}

bool VorbexCore::isSearchingDevices()
{
    return deviceSearch->searching;
}

bool VorbexCore::isBluetoothOn()
{
    return deviceSearch->bluetoothOn;
}

bool VorbexCore::isRecording()
{
    return recorder->recording;
}

bool VorbexCore::isRecordPaused()
{
    return recorder->recordPaused;
}

bool VorbexCore::isDataGrabModeEnabled()
{
    return packetPipeline->dataGrabMode;
}

QString VorbexCore::lastRecordFileName()
{
    // This is the recorder's base path, passed on unchanged.
    return recorder->recordBasePath;
}

// --- Setters -----------------------------------------------------------------

void VorbexCore::setFilters(float lpfValue, float hpfValue, float bsfValue, float bsf2Value)
{
    // Negative values become 0, so -5 is stored as 0. All four values are stored before the single
    // rebuild below, whereas four separate setters with rebuild on would each trigger their own.
    packetPipeline->lpf = std::max(0.0f, lpfValue);
    packetPipeline->hpf = std::max(0.0f, hpfValue);
    packetPipeline->bsf = std::max(0.0f, bsfValue);
    packetPipeline->bsf2 = std::max(0.0f, bsf2Value);
    recreateDataAndFilters(true);
}

namespace {

// Stores a hub-wide filter value and rebuilds when asked.
template<typename T>
void setAndRebuild(VorbexCore &hub, T &field, T value, bool rebuild)
{
    // The value is written before the rebuild so that the rebuild sees it. With rebuild off it is
    // only stored, which lets a caller change several settings and rebuild once with the last. T
    // is deduced from both field and value, so their types must match exactly.
    field = value;
    if (rebuild)
        hub.recreateDataAndFilters(true);
}

} // namespace

void VorbexCore::setLPF(float value, bool rebuild)
{
    setAndRebuild(*this, packetPipeline->lpf, std::max(0.0f, value), rebuild);
}

void VorbexCore::setHPF(float value, bool rebuild)
{
    setAndRebuild(*this, packetPipeline->hpf, std::max(0.0f, value), rebuild);
}

void VorbexCore::setBSF(float value, bool rebuild)
{
    setAndRebuild(*this, packetPipeline->bsf, std::max(0.0f, value), rebuild);
}

void VorbexCore::setBSF2(float value, bool rebuild)
{
    setAndRebuild(*this, packetPipeline->bsf2, std::max(0.0f, value), rebuild);
}

void VorbexCore::setLPFOrder(int value, bool rebuild)
{
    // Orders are limited to 1 to 8: 0 becomes 1 and 12 becomes 8. The caller is not told that its
    // value was changed.
    setAndRebuild(*this, packetPipeline->lpfOrder, std::clamp(value, 1, 8), rebuild);
}

void VorbexCore::setHPFOrder(int value, bool rebuild)
{
    setAndRebuild(*this, packetPipeline->hpfOrder, std::clamp(value, 1, 8), rebuild);
}

void VorbexCore::setLPFOrderFIR(int value, bool rebuild)
{
    // The FIR order is kept in its own field with a narrower range of 1 to 2, so 5 is stored as 2
    // and the order set by setLPFOrder stays as it was.
    setAndRebuild(*this, packetPipeline->lpfOrderFIR, std::clamp(value, 1, 2), rebuild);
}

void VorbexCore::setHPFOrderFIR(int value, bool rebuild)
{
    setAndRebuild(*this, packetPipeline->hpfOrderFIR, std::clamp(value, 1, 2), rebuild);
}

// Changes the filter value of one channel and leaves the hub-wide ones alone. The value is stored
// as given, without the lower limit of 0 that setLPF and its siblings apply. A missing channel is
// ignored and causes no rebuild.
void VorbexCore::setFilter(Filters type, int i, float value, bool rebuild)
{
    if (!packetPipeline->hasChannel(i))
        return;
    MontageChannel &channel = packetPipeline->montage[i];
    switch (type) {
    case HPF: channel.hp = value; break;
    case LPF: channel.lp = value; break;
    case BSF: channel.bs = value; break;
    }
    if (rebuild)
        recreateDataAndFilters(true);
}

void VorbexCore::setChannelScale(int i, double scale, bool rebuild)
{
    // The check must come first, since the montage entry is passed on by reference. For a missing
    // channel nothing is stored or rebuilt.
    if (packetPipeline->hasChannel(i))
        setAndRebuild(*this, packetPipeline->montage[i].scale, scale, rebuild);
}

void VorbexCore::setChannelOffset(int i, double offset, bool rebuild)
{
    if (packetPipeline->hasChannel(i))
        setAndRebuild(*this, packetPipeline->montage[i].offset, offset, rebuild);
}

void VorbexCore::setChannelVisualScale(int i, double scale, bool rebuild)
{
    if (!packetPipeline->hasChannel(i))
        return;
    setAndRebuild(*this, packetPipeline->montage[i].visualScale, scale, rebuild);
    // Sent after the value is stored and any rebuild is done, so a directly connected slot reads
    // the new scale. It is also sent when rebuild is off or the scale equals the old one, but not
    // for a missing channel.
    emit channelVisualScaleChanged(i, scale);
}

bool VorbexCore::setMontageChannelNames(QList<QString> names)
{
    QList<MontageChannel> &montage = packetPipeline->montage;
    // Names are matched to channels by position, so the counts must be equal. Three names for a
    // montage of four return false before anything is changed, so the names are never half
    // replaced.
    if (names.size() != montage.size())
        return false;
    for (int i = 0; i < names.size(); ++i)
        montage[i].name = names[i];
    // There is no rebuild flag here: a successful rename always rebuilds, and the signal follows
    // only afterwards, so directly connected listeners find the rebuilt state.
    recreateDataAndFilters(true);
    emit montageChanged();
    return true;
}

void VorbexCore::setMeditationRange(float low, float high)
{
    analysis->setMeditationRange(low, high);
}

void VorbexCore::setConcentrationRange(float low, float high)
{
    analysis->setConcentrationRange(low, high);
}

void VorbexCore::setStorageTimeSeconds(int seconds)
{
    // Only the number is stored; this call neither trims nor rebuilds the histories already held.
    packetPipeline->storageTimeSeconds = float(seconds);
}

void VorbexCore::setDataFolder(QString folder)
{
    recorder->dataFolder = folder;
}

void VorbexCore::enableDataGrabMode(bool enable)
{
    packetPipeline->dataGrabMode = enable;
}

void VorbexCore::enableRecordRawEDF(bool enable)
{
    // This switch and the two below each set their own flag and leave the others as they are, so
    // they can be combined. None of them starts or stops a recording.
    recorder->recordRawEdf = enable;
}

void VorbexCore::enableRecordTDF(bool enable)
{
    recorder->recordTdf = enable;
}

void VorbexCore::enableRecordZVD(bool enable)
{
    recorder->recordZvd = enable;
}
