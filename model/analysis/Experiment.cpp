#include "Experiment.h"

#include "ECGProcessor.h"
#include "EDFDataProvider.h"
#include "FilterDesign.h"
#include "PeakDetectionTask.h"
#include "PeakTimesText.h"
#include "PulseRangeFile.h"
#include "RRHistogram.h"
#include "RRSeries.h"
#include "RRSpectrum.h"
#include "SpectrumAnalyzer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>

namespace {

// The wavelet annotator sees a rodent's ECG slowed down by this factor, so
// that its rhythm looks human.
constexpr float kRodentTimeScale = 4.0f;

// Nothing at the path, or another file than `opened` (when it is known).
// A path that cannot be looked at for want of rights or memory is not taken
// for gone: the record may well be there.
bool goneFrom(const QString &path, const FileIdentity &opened, bool known)
{
    FileIdentity now;
    if (!FileIdentity::of(AT_FDCWD, QFile::encodeName(path).constData(), 0, &now))
        return errno != EACCES && errno != ENOMEM;
    return known && !now.sameFile(opened);
}

} // namespace

Experiment::Experiment(const QString &edfPath, bool autoSave, RecordAccess access)
    : ExperimentBase(edfPath + QStringLiteral(".settings"), autoSave), m_recordPath(edfPath)
{
    spectrumAnalyzer = new SpectrumAnalyzer(this);
    RRSpectrum::prepareAnalyzer(*spectrumAnalyzer);

    m_connections << connect(this, &ExperimentBase::changedECGTemplate, this,
                             &Experiment::onTemplateChanged);
    m_connections << connect(KavrolinthCommon::instance(), &KavrolinthCommon::templateChanged, this,
                             &Experiment::applyTemplateBands);
    applyTemplateBands();

    // Every reload ends in ready(), also for a record that cannot be analysed
    // (unreadable, or annotations only): an owner waiting for the peaks is
    // never left waiting. Such a record gets nothing else connected.
    m_connections << connect(this, &VXSettings::reloaded, this, &Experiment::onReloaded);
    if (access == SettingsOnly)
        return;
    m_dataProvider = new EDFDataProvider(edfPath, this);
    if (!m_dataProvider->isValid())
        return; // the provider has said why
    adoptRecordFile();
    // A write refused for a record that is gone is how a removal is found
    // while no detection runs. Connected before any owner hears of the
    // failure, so the owner hears first that the record is gone.
    m_connections << connect(this, &VXSettings::saveFailed, this, [this] { leaveIfRecordGone(); });
    if (m_dataProvider->getChannelCount() < 1)
        return; // the owner says so, naming the file (hasSignal)
    m_hasChannels = true;

    const auto applyFilters = [this] { applyRecordFilters(); };
    m_connections << connect(this, &Experiment::changedHPF, this, applyFilters);
    m_connections << connect(this, &Experiment::changedLPF, this, applyFilters);
    m_connections << connect(this, &Experiment::changedBSF, this, applyFilters);
    m_connections << connect(this, &Experiment::changedScale, this, applyFilters);
    m_connections << connect(this, &Experiment::changedRRDetector, this,
                             &Experiment::onDetectorChanged);
    m_connections << connect(this, &Experiment::changedSpectrumOffset, this,
                             [this] { recalculate(KavrolinthCommon::CurrentDimensionRR); });
    m_connections << connect(m_dataProvider, &EDFDataProvider::filteringProgress, this,
                             &Experiment::filteringProgress);
    m_connections << connect(m_dataProvider, &EDFDataProvider::filtersApplied, this,
                             &Experiment::onFiltersApplied);
    m_connections << connect(m_dataProvider, &EDFDataProvider::channelFiltered, this,
                             &Experiment::onChannelFiltered);
}

Experiment::~Experiment()
{
    // Its result is of no use any more: the reading ends on its own.
    m_fileReading.abandon();
    // Before the provider goes: the task reads the record through it.
    stopDetection();
    delete m_dataProvider;
    m_dataProvider = nullptr;
    delete spectrumAnalyzer;
    spectrumAnalyzer = nullptr;
    saveAnalysisData();
    m_connections.clear();
}

bool Experiment::hasChannels() const
{
    return m_hasChannels && m_dataProvider;
}

bool Experiment::isRecordGone() const
{
    return m_recordWatched && goneFrom(m_recordPath, m_recordIdentity, m_recordIdentified);
}

void Experiment::adoptRecordFile()
{
    m_recordWatched = true;
    m_recordIdentified =
        FileIdentity::of(AT_FDCWD, QFile::encodeName(m_recordPath).constData(), 0, &m_recordIdentity);
    // Checked on the writer's thread at the moment of writing: a write
    // asked before the record went, and waiting behind others, would put
    // the analysis beside nothing, or beside another record, and leave it
    // there.
    const QString gone = tr("the record \"%1\" no longer exists").arg(QDir::toNativeSeparators(m_recordPath));
    writeGuard = [record = m_recordPath, settings = getFilepath(), identity = m_recordIdentity,
                  known = m_recordIdentified, gone](const QString &path) {
        return path == settings && goneFrom(record, identity, known) ? gone : QString();
    };
}

bool Experiment::leaveIfRecordGone()
{
    if (m_recordLeft)
        return true;
    if (!isRecordGone())
        return false;
    m_recordLeft = true;
    dropDetection();
    stopDetection();
    m_detectAfterFiltering = false;
    m_ready = false;
    // Neither the edits nor the analysis find a place to go.
    autoSave = false;
    m_analysisRead = false;
    emit recordGone();
    return true;
}

// --- Settings file ------------------------------------------------------------

void Experiment::reloadInBackground()
{
    m_inBackground = true;
    reload();
}

namespace {

// What loadInBackground reads on its worker.
struct StoredAnalysis
{
    VXSettings::FileContent file;
    QString peakText;
    QList<double> peaks;
    // The text is the one format() makes of the peaks, which an edit can
    // change where it changes the peaks.
    bool formatted = false;
};

} // namespace

void Experiment::loadInBackground()
{
    m_inBackground = true;
    VXSettings::FileReader read = fileReader();
    m_loading = true;
    m_fileReading.start(
        this, QStringLiteral("Record analysis file"),
        [read = std::move(read)](const BackgroundWork::Control &control) {
            StoredAnalysis stored;
            stored.file = read([&control] { return control.stopped(); });
            // The last element of a name is the one that stays applied.
            const auto &values = stored.file.xml.values;
            for (auto it = values.crbegin(); it != values.crend(); ++it) {
                if (it->first == QLatin1String("RRData")) {
                    stored.peakText = it->second.toString();
                    break;
                }
            }
            stored.peaks = PeakTimesText::parse(stored.peakText);
            stored.formatted = !stored.peaks.isEmpty() && PeakTimesText::format(stored.peaks) == stored.peakText;
            return stored;
        },
        [this](StoredAnalysis stored) {
            m_loading = false;
            m_parsedPeakText = std::move(stored.peakText);
            m_parsedPeaks = std::move(stored.peaks);
            m_parsedTextFormatted = stored.formatted;
            reloadFrom(stored.file);
            m_parsedPeakText.clear();
            m_parsedPeaks.clear();
            emit loaded();
        });
}

void Experiment::onReloaded()
{
    if (!hasChannels()) {
        // Nothing to analyse, and nothing of the file's to take or to write back.
        stopDetection();
        peaks.clear();
        markReady();
        return;
    }
    segments = Segment::listFromText(getSegmentsData());
    if (segments.isEmpty()) {
        segments.append(Segment::defaultSegment());
        // Written with the next change, not for itself: a record left
        // before anything changed is not written again, which behind a
        // day-long filtered copy's data would wait for the disk. Until
        // then the record's first segment is named in the language of the
        // day, as it is made.
        const bool saving = std::exchange(autoSave, false);
        setSegmentsData(Segment::listToText(segments));
        autoSave = saving;
    }
    applyRecordFilters();
    detectPeaks();
    m_analysisRead = true;
    if (!m_channelIndexConnected) {
        m_channelIndexConnected = true;
        m_connections << connect(this, &Experiment::changedChannelIndex, this,
                                 &Experiment::onChannelIndexChanged);
    }
}

void Experiment::applyRecordFilters()
{
    // While the file loads, each filter value arrives on its own; the
    // record is filtered once, with all of them, when the load is done.
    if (loading || !hasChannels())
        return;
    setFilterProblem(filtersThatCannotAct());
    if (!m_inBackground) {
        if (!m_dataProvider->applyFilters(getHPF(), getLPF(), getBSF(), getScale()))
            reportFilteringFailure();
        return;
    }
    // A detection reads the record while it runs: it starts over once the
    // new copy is in place.
    const bool detecting = m_detection != nullptr;
    stopDetection();
    // The detection that follows the copy starts on its channel filtered
    // alone, while the copy is written, instead of reading it back after.
    const bool detectionFollows = detecting || m_detectAfterFiltering || getRRData().isEmpty();
    if (m_dataProvider->applyFiltersInBackground(getHPF(), getLPF(), getBSF(), getScale(),
                                                 detectionFollows ? detectionChannel() : -1)) {
        m_detectAfterFiltering = m_detectAfterFiltering || detecting;
        return;
    }
    if (!m_dataProvider->errorString().isEmpty())
        reportFilteringFailure();
    if (detecting)
        detectPeaks();
    emit filtersApplied();
}

bool Experiment::isFiltering() const
{
    return m_dataProvider && m_dataProvider->isApplyingFilters();
}

void Experiment::reportFilteringFailure()
{
    setFilterProblem(tr("The record could not be filtered and is shown unfiltered:") + QLatin1Char('\n')
                     + m_dataProvider->errorString());
}

void Experiment::onFiltersApplied(bool ok)
{
    if (!ok)
        reportFilteringFailure();
    if (!m_inBackground || isFiltering())
        return;
    m_dataProvider->takeKeptChannel(-1);
    if (!ok && m_detection) {
        // Begun on the filtered channel, which the record does not show.
        stopDetection();
        m_detectAfterFiltering = true;
    }
    if (m_detectionHeld) {
        m_detectionHeld = false;
        acceptDetection(std::exchange(m_heldTimes, {}), std::exchange(m_heldText, {}));
    }
    if (m_detectAfterFiltering) {
        m_detectAfterFiltering = false;
        detectPeaks();
    }
    emit filtersApplied();
}

void Experiment::onChannelFiltered()
{
    // Taken now or let go: a day of one channel is hundreds of megabytes.
    QList<float> samples = m_dataProvider->takeKeptChannel(detectionChannel());
    if (!m_inBackground || !m_detectAfterFiltering || !isFiltering() || samples.isEmpty())
        return;
    m_detectAfterFiltering = false;
    m_filteredChannel = std::move(samples);
    detectPeaks();
    m_filteredChannel = QList<float>();
}

void Experiment::setFilterProblem(const QString &text)
{
    if (text == m_filterProblem)
        return;
    m_filterProblem = text;
    if (!text.isEmpty())
        emit filterProblemFound(text);
}

QString Experiment::filtersThatCannotAct() const
{
    const double rate = m_dataProvider->getSamplingRate();
    QStringList lines;
    const auto check = [&](float value, const QString &name) {
        if (value > 0 && !FilterDesign::frequencyUsable(value, rate))
            lines << name.arg(double(value));
    };
    check(getHPF(), tr("high-pass filter %1 Hz"));
    check(getLPF(), tr("low-pass filter %1 Hz"));
    check(getBSF(), tr("band-stop filter %1 Hz"));
    if (lines.isEmpty())
        return QString();
    return tr("A filter acts only below half the sampling rate (%1 Hz of %2 Hz); these are not applied:")
               .arg(rate / 2)
               .arg(rate)
           + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\"") + m_recordPath
           + QLatin1Char('"');
}

void Experiment::onDetectorChanged()
{
    // During a load the stored peaks follow; they belong to the stored detector.
    if (loading)
        return;
    setRRData(QString());
    detectPeaks();
}

void Experiment::onChannelIndexChanged()
{
    emit channelChanged(getChannelIndex() - 1);
    if (loading)
        return;
    setRRData(QString());
    detectPeaks();
}

void Experiment::onTemplateChanged()
{
    // Peaks this object detected itself, or is detecting, with the time
    // scale of the template before: a record first analysed, then given the
    // Rodent template (as a finished recording is), gets the rodent
    // detection. Peaks read from the file or edited stay.
    if (!loading && (m_peaksDetectedHere || isDetecting()) && hasChannels()) {
        setRRData(QString());
        detectPeaks();
    }
    applyTemplateBands();
}

void Experiment::saveAnalysisData()
{
    if (!autoSave || !m_analysisRead)
        return;
    // Every setting was written as it changed, the peaks and segments too
    // unless edited since. A file an earlier write failed on is written
    // again. Written on a thread of its own: a write is synced to the disk,
    // which behind a day-long filtered copy's data being freed takes a while,
    // and its failure is told to whoever listens for writes whose analysis
    // is gone.
    const QString stored = getRRData();
    const bool asStored = stored.constData() == m_storedPeakText.constData()
                          && stored.size() == m_storedPeakText.size() && peaks == m_storedPeaks;
    const QString peakText = asStored ? stored : PeakTimesText::format(peaks);
    const QString segmentText = Segment::listToText(segments);
    if (errorString().isEmpty() && peakText == stored && segmentText == getSegmentsData()
        && QFileInfo::exists(getFilepath()))
        return;
    // One write with both.
    autoSave = false;
    setRRData(peakText);
    setSegmentsData(segmentText);
    autoSave = true;
    saveInBackground();
}

// --- Peaks ----------------------------------------------------------------------

void Experiment::detectPeaks()
{
    if (m_recordLeft)
        return;
    stopDetection();
    m_detectionFailure.clear();
    peaks.clear();
    m_peaksDetectedHere = false;
    m_ready = false;
    const QString stored = getRRData();
    if (!stored.isEmpty()) {
        // The text is still the one made of the peaks stored last when it
        // shares their data.
        bool formatted = m_storedTextFormatted && stored.constData() == m_storedPeakText.constData()
                         && stored.size() == m_storedPeakText.size();
        if (stored == m_parsedPeakText) {
            peaks = std::exchange(m_parsedPeaks, {});
            formatted = formatted || m_parsedTextFormatted;
        } else {
            peaks = PeakTimesText::parse(stored);
        }
        m_parsedPeakText.clear();
        notePeaksStored(formatted);
        markReady();
        return;
    }
    if (isFiltering() && m_filteredChannel.isEmpty()) {
        // Found on the filtered record, once its channel is filtered.
        m_detectAfterFiltering = true;
        return;
    }
    if (!hasChannels()) {
        markReady();
        return;
    }

    const int channel = detectionChannel();
    const float timeScale = getECGTemplate() == KavrolinthCommon::Rodent ? kRodentTimeScale : 1.0f;
    if (m_inBackground) {
        m_detection = new PeakDetectionTask(m_dataProvider, channel, getRRDetector() == ECG, timeScale, this);
        if (!m_filteredChannel.isEmpty())
            m_detection->setSamples(std::exchange(m_filteredChannel, QList<float>()));
        connect(m_detection, &PeakDetectionTask::progress, this, &Experiment::detectionProgress);
        connect(m_detection, &PeakDetectionTask::finished, this, &Experiment::onDetectionFinished);
        m_detection->start();
        return;
    }
    QList<float> samples = m_dataProvider->getSingleChannelDataSamples(uint(channel), 0, -1);
    const float gain = PeakDetectionTask::detectionGain(*m_dataProvider, channel);
    for (float &sample : samples)
        sample *= gain;
    ECGProcessor processor;
    processor.analyze(getRRDetector() == ECG, std::move(samples),
                      m_dataProvider->getSamplingRate(), timeScale, 1.0f);
    peaks = processor.rPeakTimes();
    m_peaksDetectedHere = true;
    setRRData(PeakTimesText::format(peaks));
    notePeaksStored(true);
    setPeaksAsDetected(true);
    markReady();
}

int Experiment::detectionChannel() const
{
    const int channel = getChannelIndex() - 1;
    const int count = m_dataProvider ? m_dataProvider->getChannelCount() : 0;
    return channel >= 0 && channel < count ? channel : 0;
}

void Experiment::stopDetection()
{
    m_detectionHeld = false;
    m_heldTimes.clear();
    m_heldText.clear();
    if (!m_detection)
        return;
    // The task copes with being deleted while it emits (a receiver of
    // detectionProgress may change the channel or close the record); its
    // worker ends within one step of the analysis.
    PeakDetectionTask *task = m_detection;
    m_detection = nullptr;
    delete task;
}

void Experiment::onDetectionFinished(const QList<double> &times, const QString &text)
{
    if (!m_detection || sender() != m_detection)
        return;
    // Peaks of a file that is no longer the record belong to nothing, and a
    // read that failed as it went says no more than that it went.
    if (leaveIfRecordGone())
        return;
    if (const QString why = m_detection->errorString(); !why.isEmpty()) {
        // Not a detection that found nothing: nothing of it is stored, and
        // the next opening detects again.
        dropDetection();
        m_detectionFailure = tr("The R peaks of %1 could not be found: the record could not be read: %2")
                                 .arg(QDir::toNativeSeparators(recordPath()), why);
        emit detectionFailed(m_detectionFailure);
        markReady();
        return;
    }
    if (isFiltering()) {
        m_detectionHeld = true;
        m_heldTimes = times;
        m_heldText = text;
        return;
    }
    acceptDetection(times, text);
}

void Experiment::dropDetection()
{
    if (!m_detection)
        return;
    PeakDetectionTask *task = std::exchange(m_detection, nullptr);
    task->stop();
    task->deleteLater();
}

void Experiment::acceptDetection(const QList<double> &times, const QString &text)
{
    dropDetection();
    peaks = times;
    m_peaksDetectedHere = true;
    const bool many = peaks.size() >= kManyPeaks;
    const bool saving = autoSave;
    if (many)
        autoSave = false;
    setRRData(text);
    notePeaksStored(true);
    setPeaksAsDetected(true);
    if (many && saving) {
        // With the segments as they are, so that closing the record has
        // nothing left to write.
        setSegmentsData(Segment::listToText(segments));
        autoSave = true;
        saveInBackground();
    }
    markReady();
}

void Experiment::notePeaksStored(bool formatted)
{
    m_storedPeakText = getRRData();
    m_storedPeaks = peaks;
    m_storedTextFormatted = formatted;
}

void Experiment::markReady()
{
    m_ready = true;
    emit ready();
}

void Experiment::redetectPeaks()
{
    setRRData(QString());
    detectPeaks();
}

void Experiment::setPeaks(const QList<double> &times)
{
    if (times.isEmpty()) {
        setPeaksAsDetected(false);
        setRRData(QString());
        detectPeaks();
        return;
    }
    // An owner waiting for a detection this edit ends hears of it; the
    // views of the edit are its editor's to refresh.
    const bool awaited = isDetecting() || !m_ready;
    stopDetection();
    m_detectionFailure.clear();
    // One write with both; what is written is what the peaks are, so
    // nothing is read back from it.
    const bool saving = std::exchange(autoSave, false);
    const bool wasDetected = getPeaksAsDetected();
    setPeaksAsDetected(false);
    // A day's text is patched where the peaks changed, when it is the one
    // made of the peaks of the edit before. Let go of here, it is patched
    // where it lies, unless a write of the file still on its way holds it;
    // the patch tells whether it changed, so the megabytes are neither
    // copied nor compared.
    const bool patchable = m_storedTextFormatted && !m_RRData.isEmpty()
                           && m_RRData.constData() == m_storedPeakText.constData()
                           && m_RRData.size() == m_storedPeakText.size();
    bool changed = wasDetected;
    if (patchable) {
        m_storedPeakText = QString();
        QString text = std::exchange(m_RRData, QString());
        if (PeakTimesText::edit(text, m_storedPeaks, times)) {
            changed = true;
            setRRData(text);
        } else {
            m_RRData = std::move(text);
        }
    } else {
        const QString text = PeakTimesText::format(times);
        changed = changed || text != getRRData();
        setRRData(text);
    }
    autoSave = saving;
    peaks = times;
    notePeaksStored(true);
    m_peaksDetectedHere = false;
    // On the settings writer's thread, whatever the number of peaks: the
    // edit never waits for the disk, nor for the text of the file.
    if (changed && autoSave)
        saveInBackground();
    if (awaited)
        markReady();
    m_ready = true;
}

double Experiment::peakTimeSeconds(int index) const
{
    if (peaks.isEmpty())
        return 0;
    const qsizetype i = std::clamp<qsizetype>(index, 0, peaks.size() - 1);
    return peaks.at(i) / 1000.0;
}

QMap<QString, QVariant> Experiment::detectionSettings()
{
    QMap<QString, QVariant> settings = getQVariantMap();
    for (const char *notASetting : {"PatientName", "PatientComment", "RRData", "SegmentsData", "PeaksAsDetected"})
        settings.remove(QLatin1String(notASetting));
    return settings;
}

// --- Derived values -------------------------------------------------------------

void Experiment::recalculate(KavrolinthCommon::DimensionRR unit)
{
    calculateRR(unit);
    deriveFromSeries(unit);
}

void Experiment::recalculate(KavrolinthCommon::DimensionRR unit, RRSeries series, RRSeries::PlausibleCounts counts)
{
    // As calculateRR would have made it of the peaks: an edit that follows
    // changes it where the edit did.
    m_rr = std::move(series);
    m_rrCounts = std::move(counts);
    m_rrPeaks = peaks;
    m_rrMade = true;
    showSeries();
    deriveFromSeries(unit);
}

void Experiment::deriveFromSeries(KavrolinthCommon::DimensionRR unit)
{
    const RRHistogram made = makeHistogram(rrValid, spectrumOffset(), unit);
    histogram = made.bins;
    histogramMaxCount = float(made.maxCount);
    calculateStatistics();
}

void Experiment::calculateRR(KavrolinthCommon::DimensionRR unit)
{
    // The series is this object's own: a list shown that someone wrote to
    // holds a copy of its own, and is replaced below.
    if (m_rrMade && m_rr.unit == unit) {
        // Let go, so that the series changes where the edit did, in place.
        rrIntervals = rrMarked = rrValid = rrMarkedInUnit = rrValidInUnit = QList<int>();
        rhythmogram = QList<float>();
        RRSeries::update(m_rr, m_rrCounts, m_rrPeaks, peaks);
    } else {
        m_rr = RRSeries::fromPeaks(peaks, unit, &m_rrCounts);
    }
    m_rrPeaks = peaks;
    m_rrMade = true;
    showSeries();
}

void Experiment::showSeries()
{
    rrIntervals = m_rr.rrIntervals;
    rrMarked = m_rr.rrMarked;
    rrValid = m_rr.rrValid;
    rrMarkedInUnit = m_rr.rrMarkedInUnit;
    rrValidInUnit = m_rr.rrValidInUnit;
    rhythmogram = m_rr.rhythmogram;
}

void Experiment::calculateStatistics()
{
    HrvIndicators::Results results = HrvIndicators::calculate(
        rrValid, spectrumOffset(), getECGTemplate(), bands, smoothing, *spectrumAnalyzer);
    calcResults = std::move(results.calcResults);
    rrSpectrum = std::move(results.rrSpectrum);
    rrSpectrumFrequencies = std::move(results.rrSpectrumFrequencies);
    emit statsUpdated();
}

void Experiment::setSmoothing(bool on)
{
    smoothing = on;
    calculateStatistics();
}

RRHistogram Experiment::makeHistogram(const QList<int> &values, int offset,
                                      KavrolinthCommon::DimensionRR unit)
{
    return RRHistogram::make(values, offset, unit);
}

QString Experiment::calcTypeText(CalcType type, bool description) const
{
    return HrvIndicators::calcTypeText(type, description, bands);
}

CalcResult Experiment::makeCalcResult(CalcType type, float value, const QString &unit,
                                      bool isInteger) const
{
    return HrvIndicators::makeCalcResult(type, value, unit, isInteger, bands);
}

double Experiment::pnnPercent(const QList<float> &window, float threshold)
{
    return HrvIndicators::pnnPercent(window, threshold);
}

// --- Segments -------------------------------------------------------------------

int Experiment::spectrumOffset() const
{
    if (currentSegment < 0 || currentSegment >= segments.size())
        return 0;
    return segments.at(currentSegment).start;
}

void Experiment::setSpectrumOffset(int offset)
{
    if (currentSegment < 0 || currentSegment >= segments.size())
        return;
    offset = std::max(0, offset);
    segments[currentSegment].start = offset;
    emit changedSpectrumOffset(offset);
}

void Experiment::applyTemplateBands()
{
    bands = KavrolinthCommon::instance()->bands(getECGTemplate());
    recalculate(KavrolinthCommon::CurrentDimensionRR);
}

// --- Pulse ranges ---------------------------------------------------------------

QString Experiment::pulseRangeFilePath() const
{
    return PulseRangeFile::analysisFilePath(m_recordPath);
}

QList<PulseRangeSample> Experiment::pulseRanges()
{
    const QString path = pulseRangeFilePath();
    if (!m_detectionFailure.isEmpty() && !QFileInfo::exists(path))
        return {};
    if (!QFileInfo::exists(path) && !m_pulseRangeWriteFailed)
        calculatePulseRanges();
    if (m_pulseRangeWriteFailed && !QFileInfo::exists(path))
        return m_calculatedPulseRanges;
    return PulseRangeFile::readFile(path);
}

void Experiment::calculatePulseRanges()
{
    const QString path = pulseRangeFilePath();
    const QList<PulseRangeLine> lines = PulseRangeFile::periods(rrMarked);
    m_calculatedPulseRanges.clear();
    for (const PulseRangeLine &line : lines)
        m_calculatedPulseRanges.append(line.sample);
    // Not beside a record that is gone: shown, but not written.
    m_pulseRangeWriteFailed = isRecordGone() || !PulseRangeFile::writeFile(path, lines);
    if (m_pulseRangeWriteFailed)
        qDebug() << "Pulse ranges not written:" << path;
    emit pulseRangeCalculated();
}
