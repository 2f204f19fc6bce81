#pragma once

#include "BackgroundWork.h"
#include "CalcResult.h"
#include "ConnectionHelper.h"
#include "ExperimentBase.h"
#include "FileIdentity.h"
#include "HrvIndicators.h"
#include "KavrolinthCommon.h"
#include "PulseRangeSample.h"
#include "RRSeries.h"
#include "Segment.h"
#include "SpectrumBand.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class EDFDataProvider;
class PeakDetectionTask;
class SpectrumAnalyzer;
class XlsxDocument;
struct RRHistogram;

// The HRV analysis of one recorded ECG file.
//
// Its own state (ECG channel, record filters and gain, R-peak detector, the
// R-peak times and the segments, beside the patient fields of the base) lives
// in the record's settings file, the record path + ".settings". Everything
// else is derived from the R peaks: the RR series, the histogram, the
// indicator rows and the RR spectrum of the current segment's analysis
// window, and the pulse-range file. The views and exports read the derived
// members directly; the records page alone writes `segments` and
// `currentSegment`.
//
// Life: construct, reload() (reads the file; then onReloaded() takes the
// segments, filters the record and loads or detects the peaks), recalculate()
// whenever the derived values are wanted in a unit. With auto-save on, every
// property change rewrites the file and destruction writes the peaks and
// segments back; with auto-save off nothing is ever written to the settings
// file. GUI thread only.
//
// Detection of a day-long record takes seconds, and so does its filtered
// copy. reload() filters and detects before it returns; reloadInBackground()
// reads the file the same way but writes the filtered copy on a worker of
// the data provider (filteringProgress, then filtersApplied), then detects
// on a worker thread (PeakDetectionTask, detectionProgress) while the event
// loop runs, and says ready() once the peaks are in place (stored peaks at
// once). From then on every filter change and every detection of this
// object (a new channel, detector or template, redetectPeaks, setPeaks with
// an empty list) runs in the background too. Filters that cannot act at the
// record's rate are not applied, and filterProblem() says so.
class Experiment : public ExperimentBase
{
    Q_OBJECT
public:
    enum RRAlgorithm {
        ECG = 0,          // the wavelet ECG annotator
        PeakDetector = 1  // the threshold R-peak detector
    };
    Q_ENUM(RRAlgorithm)
    // The analysis builds its rhythmogram in Original mode only.
    enum RhythmogrammMode { Original = 0, Filtered = 1, Smoothened = 2 };
    Q_ENUM(RhythmogrammMode)
    using CalcType = HrvIndicators::CalcType;
    // From this many peaks on (some hours of a record) what is made of them
    // for the settings file and the views is made on workers, not on the
    // thread of the window, which a day's peaks would hold up noticeably.
    static constexpr int kManyPeaks = 10000;

    KAV_SETTING_RANGE(int, ChannelIndex, 1, 1, 100)
    Q_CLASSINFO("ChannelIndexStep", "1")

    KAV_SETTING_RANGE(float, HPF, 0, 0, 200)
    Q_CLASSINFO("HPFStep", "0.1")
    Q_CLASSINFO("HPFSuffix", " Hz")
    Q_CLASSINFO("HPFDescription", "High pass filter")

    KAV_SETTING_RANGE(float, LPF, 0, 0, 200)
    Q_CLASSINFO("LPFStep", "0.1")
    Q_CLASSINFO("LPFSuffix", " Hz")
    Q_CLASSINFO("LPFDescription", "Low pass filter")

    KAV_SETTING_RANGE(float, BSF, 0, 0, 200)
    Q_CLASSINFO("BSFStep", "0.1")
    Q_CLASSINFO("BSFSuffix", " Hz")
    Q_CLASSINFO("BSFDescription", "Band stop filter")

    KAV_SETTING_RANGE(float, Scale, 1, -100, 200)
    Q_CLASSINFO("ScaleStep", "0.1")

    KAV_SETTING(RRAlgorithm, RRDetector, RRAlgorithm::ECG)

    KAV_SETTING(QString, RRData, "")
    Q_CLASSINFO("RRDataNotVisible", "true")

    KAV_SETTING(QString, SegmentsData, "")
    Q_CLASSINFO("SegmentsDataNotVisible", "true")

    // RRData holds the detector's peaks as found, no pick placed or moved
    // by hand since. False for files that do not say (their peaks may hold
    // picks placed by hand).
    KAV_SETTING(bool, PeaksAsDetected, false)
    Q_CLASSINFO("PeaksAsDetectedNotVisible", "true")

public:
    enum RecordAccess {
        OpenRecord,  // the record's data provider opens with the object
        SettingsOnly // no data provider: the settings file alone
    };

    // The analysis of the record at edfPath, over edfPath + ".settings".
    // Opens the record's data provider; a record without signal channels
    // (hasSignal) is not analysed, and its owner tells the user. Does not
    // read the settings file: call reload(). SettingsOnly reads and writes
    // the settings file as it is, without waiting for the record to open:
    // no signal, no peaks detected, and the analysis state the file holds
    // is written back untouched.
    Experiment(const QString &edfPath, bool autoSave, RecordAccess access = OpenRecord);
    // With auto-save on, writes the peaks and segments back
    // (saveAnalysisData) once the record's analysis was read.
    ~Experiment() override;

    // reload() for an owner that must not block: the settings file is read at
    // once, and peaks that are not stored yet are detected in the background.
    // isReady() tells whether the peaks are in place; when they are not,
    // ready() follows from the event loop, after detectionProgress. Call
    // recalculate() on ready(), not before.
    void reloadInBackground();
    // reloadInBackground() with the settings file read and parsed on a
    // worker too: a day's stored peaks are megabytes of text. Until loaded()
    // the properties hold their defaults and nothing of the analysis is
    // there (not isReady()); then it goes on as after reloadInBackground(),
    // with the stored peaks parsed already. Deleting the object meanwhile
    // lets the reading go without waiting for it.
    void loadInBackground();
    // loadInBackground() is reading the file.
    bool isLoading() const { return m_loading; }
    // The peaks are in place: read from the file, detected, set, or known
    // to be none (no channels, nothing found). False from construction until
    // the first detectPeaks, and while a background detection runs.
    bool isReady() const { return m_ready; }
    // A background detection is running.
    bool isDetecting() const { return m_detection != nullptr; }
    // Why the last detection has no peaks: the record could not be read, as
    // detectionFailed() told. Empty after a detection that ran through, and
    // once peaks are detected again or set.
    QString detectionFailure() const { return m_detectionFailure; }
    // The record opened and holds at least one signal channel. Without one
    // (an annotation-only file, or one that cannot be read) the analysis
    // stays empty: reloading takes the settings file's properties but no
    // peaks or segments, and still ends in ready(); the peaks and segments
    // the file holds are never written over.
    bool hasSignal() const { return hasChannels(); }
    // The channel the peaks are detected on, counted from 0: ChannelIndex - 1,
    // or the first channel when that is not one of the record's.
    int detectionChannel() const;
    // The record's filtered copy is being written in the background (after
    // reloadInBackground, at the opening and after every filter change);
    // reads serve the unfiltered record meanwhile, a detection waits for it,
    // and filtersApplied() follows.
    bool isFiltering() const;
    // What the user should know of the record filters: those set that cannot
    // act at the record's sampling rate (not applied), or why the filtered
    // copy could not be made. Empty when the filters are as set.
    QString filterProblem() const { return m_filterProblem; }

    // Never null unless SettingsOnly; it may be invalid.
    EDFDataProvider *dataProvider() const { return m_dataProvider; }
    // The record file this analysis belongs to.
    QString recordPath() const { return m_recordPath; }
    // The record file is no longer the one this analysis opened: nothing is
    // at its path (removed, moved away, its stick pulled) or another file is
    // (one put in its place). False for an analysis that opened no record.
    bool isRecordGone() const;
    // The file now at the record's path is this analysis's record, put there
    // by the program (a save in place): from now on isRecordGone() looks
    // for it, and the settings file is written beside it.
    void adoptRecordFile();

    // --- Peaks ----------------------------------------------------------------
    // Peaks from RRData, or, when it is empty, detected on the record's
    // channel (ChannelIndex, the first channel when out of range) with the
    // RRDetector and the template's time scale, and stored in RRData. Does not
    // recalculate. Ends a background detection still running; in background
    // mode (reloadInBackground) a new detection starts there and the peaks
    // are empty until ready(). Emits ready() once the peaks are in place.
    void detectPeaks();
    // Forgets the stored peaks and detects them again.
    void redetectPeaks();
    // Edited peaks (ascending ms): they become the peaks, and RRData with
    // them, in one write of the settings file on the settings writer's
    // thread (SettingsSaves); ready() only when a detection was awaited. An empty list
    // leaves RRData empty, so the peaks are detected anew.
    void setPeaks(const QList<double> &times);
    // The time of the peak at index (clamped to the peaks) in seconds; 0
    // without peaks.
    double peakTimeSeconds(int index) const;
    // The settings peaks are found with, to tell whether peaks found earlier
    // still belong to the record: every setting of the file but the subject
    // (name, comment) and what the analysis found (the peaks, the segments,
    // whether the peaks are as detected). A setting added to the analysis
    // counts here without being named.
    QMap<QString, QVariant> detectionSettings();

    // --- Derived values ---------------------------------------------------------
    // Everything that derives from the peaks, in `unit`: the RR series, the
    // histogram, the rhythmogram, then the indicators (calculateStatistics).
    void recalculate(KavrolinthCommon::DimensionRR unit);
    // recalculate() with the RR series made beforehand, elsewhere (on a
    // worker: a day's series is the part that takes a while), of the peaks
    // as they are now: RRSeries::fromPeaks(peaks, unit, &counts).
    void recalculate(KavrolinthCommon::DimensionRR unit, RRSeries series, RRSeries::PlausibleCounts counts);
    // The RR lists and the rhythmogram. After an edit of the peaks in the
    // same unit only what the edit changed is worked out again.
    void calculateRR(KavrolinthCommon::DimensionRR unit);
    // Rebuilds the indicator rows and the RR spectrum of the analysis window
    // and emits statsUpdated. An empty window (no accepted intervals, or the
    // segment starting at or past their end) leaves no rows and no spectrum.
    void calculateStatistics();
    // The spectral window's smoothing; recomputes the indicators only.
    void setSmoothing(bool on);
    // The histogram of the window of `values` (ms) from offset, in `unit`.
    static RRHistogram makeHistogram(const QList<int> &values, int offset,
                                     KavrolinthCommon::DimensionRR unit);
    QString calcTypeText(CalcType type, bool description) const;
    CalcResult makeCalcResult(CalcType type, float value, const QString &unit, bool isInteger) const;
    static double pnnPercent(const QList<float> &window, float threshold);

    // --- Segments ---------------------------------------------------------------
    // The start of the current segment; 0 when currentSegment is outside the list.
    int spectrumOffset() const;
    // Moves the current segment's start (raised to 0) and emits
    // changedSpectrumOffset, which recalculates; nothing when currentSegment
    // is outside the list.
    void setSpectrumOffset(int offset);
    // The current template's bands, then a recalculation in the process's unit.
    void applyTemplateBands();
    // With auto-save on: RRData and SegmentsData from the peaks and
    // segments, and the whole file saved in the background (the program's
    // end waits for the write). Nothing with auto-save off, and
    // nothing before the record's analysis was read (reload): an unread or
    // unreadable record must not overwrite what its file holds.
    void saveAnalysisData();

    // --- Pulse ranges -----------------------------------------------------------
    // The analysis pulse-range file of this record.
    QString pulseRangeFilePath() const;
    // The ranges of that file, computed first when there is no file yet. A
    // file that could not be written is not tried again here (only by
    // calculatePulseRanges, or by the next object opened on the record), so
    // a reader reacting to pulseRangeCalculated does not start the
    // calculation over and over; the ranges computed then are given instead.
    // Nothing is made while the last detection could not read the record:
    // an empty file would stand for the peaks found once it can.
    QList<PulseRangeSample> pulseRanges();
    // Rewrites the file from the accepted intervals, one line per 60 s, and
    // emits pulseRangeCalculated (also when nothing could be written). Not
    // beside a record that is gone.
    void calculatePulseRanges();
    // The last calculation's file could not be written (its ranges are
    // given from memory).
    bool pulseRangeWriteFailed() const { return m_pulseRangeWriteFailed; }

    // --- Export -------------------------------------------------------------------
    // The current segment as a CSV block: the title line (record base name
    // and segment mark), then 13 columns per row: the accepted intervals in
    // ms with their running time stamps, the finite indicators, the deviation
    // histogram in the display unit and the finite spectrum bins. Each line
    // ends with lineEnd.
    QString toCsvTable(const QString &separator, const QString &lineEnd) const;
    // Adds the current segment's worksheet to doc (named by xlsxSheetName)
    // and leaves it current: the accepted intervals in ms as measured, with
    // their running time stamps in A:B, the finite indicators in D:F with the
    // patient fields two rows below them, the deviation histogram in H:I,
    // the finite spectrum bins in K:L, and bar charts of 700 x 300 pixels
    // over the intervals (N1, when more than two), the histogram (N18) and
    // the spectrum (N35, when more than two bins). Columns are fitted.
    void toXlsx(XlsxDocument *doc, KavrolinthCommon::ExportListNameFormat format) const;
    // The name asked for the segment's worksheet: the patient name (with
    // ExportList_Name_DateTime only, cut to what the other parts leave), the
    // record base name or the record's date-time text (recordTimeText) and
    // the segment mark, the non-empty ones joined by "|". A name that would
    // pass the 31 characters a sheet name may have loses the end of its
    // middle part, so the segment mark stays.
    QString xlsxSheetName(KavrolinthCommon::ExportListNameFormat format) const;
    // "yy.MM.dd hh.mm" of the record file's creation; when the file system
    // does not know it, of a base name such as "2024.03.05-14.07.09.123"
    // (five "." and a "-"); else
    // "00.00.00 00.00".
    QString recordTimeText() const;
    // The record's file name without ".edf".
    QString recordBaseName() const;
    // Empty with a single segment; otherwise a blank, the segment letter and
    // the current segment's number.
    QString segmentMark() const;

    // --- Analysis state, read by the views and exports ------------------------
    QList<double> peaks;          // R-peak times, ms, in stored order
    QList<int> rrIntervals;       // differences of successive peaks, ms
    QList<int> rrMarked;          // rrIntervals, rejected ones negated
    QList<int> rrMarkedInUnit;    // rrMarked in the display unit
    QList<int> rrValid;           // the accepted intervals, ms; segments index it
    QList<int> rrValidInUnit;     // rrValid in the display unit
    QList<float> rhythmogram;     // rrMarkedInUnit as floats
    RhythmogrammMode rhythmogrammMode = Original;
    QList<SpectrumBand> bands;    // of the record's template
    QMap<int, int> histogram;     // value in the display unit -> count
    float histogramMaxCount = 0;
    QList<CalcResult> calcResults;
    QList<float> rrSpectrum;
    QList<float> rrSpectrumFrequencies; // Hz
    bool smoothing = true;
    QList<Segment> segments;
    int currentSegment = 0;
    SpectrumAnalyzer *spectrumAnalyzer = nullptr; // owned

signals:
    // The settings file read by loadInBackground() is applied (reloaded()
    // came before, and ready() too when the peaks were stored).
    void loaded();
    // The peaks are in place (see isReady); emitted by every detectPeaks, at
    // once or, for a background detection, when it ends.
    void ready();
    // A background detection's progress, 0 to 100, rising; 100 comes just
    // before ready().
    void detectionProgress(int percent);
    // The filtered copy's progress, 0 to 100, while isFiltering().
    void filteringProgress(int percent);
    // The record filters are in effect (or, failing that, the record is read
    // unfiltered): the samples may have changed. After a background copy,
    // and at once after a filter change that needs none.
    void filtersApplied();
    // A new filterProblem(), not empty.
    void filterProblemFound(const QString &text);
    // A background detection could not read the record (text names it and
    // why); ready() follows without peaks, and nothing of the detection is
    // stored: it is not a detection that found none.
    void detectionFailed(const QString &text);
    // The record's file was found gone (isRecordGone()), as a detection
    // ended or as a write of the settings file was refused for it. From then
    // on nothing is written beside it (neither the settings nor the pulse
    // ranges), no peaks are taken or detected, and ready() does not follow:
    // the owner lets the analysis go, from the event loop, since this may
    // come from within one of its calls.
    void recordGone();
    void changedSpectrumOffset(int offset);
    // ChannelIndex changed; index counted from 0.
    void channelChanged(int index);
    void statsUpdated();
    void pulseRangeCalculated();

private slots:
    void onReloaded();

private:
    void onTemplateChanged();
    void onDetectorChanged();
    void onChannelIndexChanged();
    void applyRecordFilters();
    bool hasChannels() const;
    void stopDetection();
    void onDetectionFinished(const QList<double> &times, const QString &text);
    // The detection goes, also from within its own signal: stopped now,
    // deleted from the event loop.
    void dropDetection();
    // When the record is gone: writes nothing more, takes or finds no peaks,
    // and says recordGone() once. True when it is gone.
    bool leaveIfRecordGone();
    void acceptDetection(const QList<double> &times, const QString &text);
    void onFiltersApplied(bool ok);
    void onChannelFiltered();
    void reportFilteringFailure();
    void setFilterProblem(const QString &text);
    QString filtersThatCannotAct() const;
    void markReady();
    // The public RR lists and the rhythmogram from m_rr.
    void showSeries();
    // What recalculate() derives from the RR series.
    void deriveFromSeries(KavrolinthCommon::DimensionRR unit);
    // The peaks are what the RRData text now holds; formatted when that text
    // is the one format() makes of them.
    void notePeaksStored(bool formatted);

    QString m_recordPath;
    EDFDataProvider *m_dataProvider = nullptr;
    // The record file the data provider opened, once it did; unknown when
    // it was gone before it could be looked at.
    bool m_recordWatched = false;
    bool m_recordIdentified = false;
    FileIdentity m_recordIdentity;
    bool m_recordLeft = false;
    QString m_detectionFailure;
    // loadInBackground's reading, and the peaks it parsed from the RRData
    // text it read, taken by the detectPeaks that finds that text.
    BackgroundWork m_fileReading;
    bool m_loading = false;
    QString m_parsedPeakText;
    QList<double> m_parsedPeaks;
    bool m_parsedTextFormatted = false;
    // The RRData text the peaks were last read from or stored as, and those
    // peaks: a record left unchanged is not written again, nor its peaks
    // made into text again only to be found equal. When that text is the
    // one format() makes of them, the next edit changes it only where the
    // peaks change.
    QString m_storedPeakText;
    QList<double> m_storedPeaks;
    bool m_storedTextFormatted = false;
    ConnectionHelper m_connections{QStringLiteral("Experiment")};
    bool m_hasChannels = false;
    bool m_channelIndexConnected = false;
    // The settings file's analysis state was read (onReloaded ran).
    bool m_analysisRead = false;
    // The peaks were found by this object's detection, not read from RRData
    // or set by an edit: nothing of the user's is lost by detecting again.
    bool m_peaksDetectedHere = false;
    bool m_pulseRangeWriteFailed = false;
    // Detections run on a worker thread (set by reloadInBackground).
    bool m_inBackground = false;
    bool m_ready = false;
    // The running background detection; a child, so it is stopped and
    // waited for by the time the object is gone.
    PeakDetectionTask *m_detection = nullptr;
    // detectPeaks waits for the filtered copy being written.
    bool m_detectAfterFiltering = false;
    // The detection channel, filtered ahead of the copy being written, for
    // the detection that starts on it at once.
    QList<float> m_filteredChannel;
    // Peaks found on that channel before its copy was in place: they belong
    // to the copy, and are taken when it is.
    bool m_detectionHeld = false;
    QList<double> m_heldTimes;
    QString m_heldText;
    QString m_filterProblem;
    // The ranges of the last calculation, shown while its file could not be
    // written.
    QList<PulseRangeSample> m_calculatedPulseRanges;
    // The RR series calculateRR made last, of m_rrPeaks, with the counts an
    // update needs; the public lists share its data.
    RRSeries m_rr;
    RRSeries::PlausibleCounts m_rrCounts;
    QList<double> m_rrPeaks;
    bool m_rrMade = false;
};
