#pragma once

#include "AnalysisViewsPreparation.h"
#include "ConnectionHelper.h"
#include "Page.h"
#include "RecordConversion.h"
#include "RecordIntake.h"
#include "RecordOpening.h"
#include "Segment.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class AnalysisViewsLayout;
class BaseDataSequenceWidget;
class BaseItem;
class DeviationChart;
class ECGGraphic;
class ECGGraphicSettingsButton;
class FileTransferJob;
class ElidedLabel;
class Experiment;
class GraphicScaleSettingsWidget;
class MenuButton;
class OverallTable;
class PoincarePlot;
class PropertyListControl;
class PulseRangeStatsViewer;
class QElapsedTimer;
class QAction;
class QLabel;
class QTimer;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QGridLayout;
class QScrollArea;
class QSplitter;
class RecordFactsLabel;
class RecordSaveFailures;
class RecordSegmentEdits;
class RecordsPageSplit;
class RecordsTableWidget;
class RhythmogrammWidget;
class RRSpectrumWidget;
class RRStatTable;

// The records page: the records tree on the left and, on the right, either
// the analysis of one record (its facts, the ECG view with R-peak editing,
// the intervallogram and a row of HRV panels) or the overall table of several
// segments. Below them a bar with the analysis window's first interval, the
// RR unit, the recalculation menu and the export menu.
//
// The page owns the one open analysis and hands it to every view. The record
// file is opened and its stored analysis read on workers (RecordOpening),
// peaks that a record does not store yet are detected in the background, and
// the views of a long analysis are made on a worker too
// (AnalysisViewsPreparation), while a progress bar shows: opening a long
// record never blocks the window. A write of an analysis that fails is told
// (RecordSaveFailures). The tree's segment edits go where the record's
// segments are kept (RecordSegmentEdits).
//
// GUI thread only.
class PageKavrolinthViewRecord : public Page
{
    Q_OBJECT
public:
    enum SelectionMode { NoSelection = 0, SingleRecord = 1, MultipleRecords = 2 };
    Q_ENUM(SelectionMode)

    // Without a model only the page itself exists.
    explicit PageKavrolinthViewRecord(DravisoneModel *model, QWidget *parent = nullptr);
    // Writes the open analysis back before anything else goes.
    ~PageKavrolinthViewRecord() override;
    // The program's end: lets the open record go and waits for the writes
    // of the settings files, telling those that failed.
    void finishSaves();

    SelectionMode mode() const { return m_mode; }
    // The open analysis; null when none is open. Its peaks may still be being
    // detected (Experiment::isReady).
    Experiment *experiment() const { return m_experiment; }
    // The record file of currentFile() is being opened, or its stored
    // analysis read, or, chosen in the open dialog, checked or copied into
    // the records folder first, or converted from a text data file: no
    // analysis is open yet, and the page says so.
    bool isOpening() const { return m_opening->isOpening() || m_intake->isBusy() || m_conversion->isBusy(); }
    // The open analysis's peaks are in place and shown in every view (the
    // markers and the intervallogram of a long record are made on a worker
    // after the peaks come in).
    bool isAnalysisShown() const { return m_experiment && !m_completing && !m_viewsPreparation.isRunning(); }
    QString currentFile() const { return m_currentFile; }
    RecordsTableWidget *recordsTable() const { return m_recordsTable; }

    // The open dialog: a record file, opened on a worker and, once it
    // opens, offered for a copy into targetFolder (the records folder when
    // empty), made on a worker, and opened on the page; or a text data file,
    // converted to EDF on a worker: in the records folder beside it, else
    // into targetFolder when the user wants it copied there, else beside it
    // to be viewed just this time (removed as the page leaves it). A file in
    // the records folder is never offered for a copy. startFolder is where
    // the dialog starts unless a record is open.
    void openRecordDialog(const QString &startFolder, const QString &targetFolder);
    // The open record as a text data file under a name the user picks.
    void exportToTdf();
    // Makes the open record's filtered signal permanent, in place or under a
    // new name the user picks, and reopens what was saved.
    void saveChanges();
    // Asks, then forgets every peak of the open record and detects them anew.
    void redetectPeaks();

public slots:
    // Opens the record file on the page (also for a file dropped on the main
    // window): the previous analysis goes at once, the new one follows when
    // the file is open (isOpening() meanwhile). A file that is missing is
    // reported and leaves the page as it was; one that cannot be read, or
    // holds no complete data record, is reported with the reason, and
    // nothing is written beside it.
    void openFile(QString fileName);

protected:
    // The page's own resize is not announced as Page's is: the splitter's
    // resize shares the page out (RecordsPageSplit).
    void resizeEvent(QResizeEvent *event) override;
    // Shares the page anew when the analysis side's parts change width.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildPanels();
    QWidget *buildBottomBar();
    QWidget *buildTopRow();
    void connectTable();
    void connectSettings();

    void setControlsMode(SelectionMode mode);
    void onFilesSelected(const QList<BaseItem *> &segments);
    void onTableCleared();
    // Lets the record go and shows the page as it starts: the tree alone.
    void showNoRecord();
    // The page says the file is being opened.
    void showOpening(const QString &fileName);
    // The file chosen in the open dialog, made or copied, is opened.
    void openChosen(const QString &path);
    // Nothing chosen in the open dialog is to be opened after all.
    void showNothingChosen();
    // The text data file chosen in the open dialog: the copy question where
    // it is not in the records folder, then its conversion on a worker.
    void convertTextData(const QString &tdf, const QString &targetFolder, const QElapsedTimer &sinceChosen);
    // A record viewed once goes unless it is `next`, the record shown now.
    void leaveViewedOnce(const QString &next = QString());
    // A record being recorded is not opened: told, and true.
    bool refusedWhileRecorded(const QString &fileName);
    // The row of a copy the open dialog made in the records folder.
    void showCopiedRecord(const QString &copy);
    // "Save as" to another file system: the filtered copy copied on a
    // worker, then put in place.
    void saveAcross(const QString &target, const QElapsedTimer &sinceChosen);
    // A save that failed, told: nothing was saved.
    void tellSaveFailed(const QString &error);
    // The record saved (under target's name, unless empty) is shown.
    void openSaved(const QString &target);
    // Tells why the record at path cannot be opened; nothing is open then.
    void refuseOpening(const QString &path, const QString &why);
    void onReleaseFiles(const QStringList &paths);
    void onFilesKept(const QStringList &paths);
    void onRenamed(const QString &from, const QString &to);
    void onSegmentAdded(const Segment &segment, const QString &recordPath);
    void onSegmentRemovedAt(int index, const QString &recordPath);
    void onOffsetChanged(int value);
    void onDetectionReady();
    void onDetectionProgress(int percent);
    void onFilteringProgress(int percent);
    void onFiltersApplied();
    void setProgressText(const QString &format);
    // The bar of the work still running (the filtered copy, then the
    // detection) at percent; hidden when none runs.
    void showProgress(int percent);
    // A problem the background work found (a filter that cannot act, a copy
    // or a detection that failed), told beside the window.
    void showFilterProblem(const QString &text);
    // The record could not be opened: nothing is open.
    void onOpeningFailed(const QString &path, const QString &why);
    // The open record's file is gone: told once, and the page leaves it
    // as it leaves a record removed in the tree.
    void leaveGoneRecord();
    // The opened record's settings file is read: the analysis takes its place.
    void onAnalysisLoaded(Experiment *experiment);
    // The part of opening that needs the peaks.
    void completeOpening();
    // Stops waiting for an opening still running.
    void abandonOpening();
    void refreshAnalysis();
    // refreshAnalysis for many peaks: the recalculation here, the ECG view's
    // markers and the intervallogram's series on a worker, then swapped in
    // (showPreparedViews), ending the opening when it waits for them. False,
    // with nothing started, for an analysis with fewer peaks.
    bool prepareViewsInBackground();
    // A peak edited in the ECG view (which has moved its markers already).
    void onPeaksEdited();
    void showPreparedViews(AnalysisViewsPreparation::Views views);
    // The panels take the open analysis (none while it is completing).
    void attachPanels();
    void applyDimension();
    void updateRecordInfo();
    void updatePatientInfo();
    // The notice above the views: a record with no signal to analyse, or a
    // channel with no or hardly any R peaks, and what to try; hidden
    // otherwise, while the peaks are being found, and after a detection
    // that could not read the record (told in a box already).
    void updateAnalysisNotice();
    QString analysisNoticeText() const;
    void applyScaleRule();
    // The analysis side's width that shows its panel row whole.
    int analysisRowWidth() const;
    // The least width the analysis side can take.
    int analysisSideLeast() const;
    // Puts the offset row beside the bar's controls or above them, and the
    // export notice beside them or below, as the analysis side's width allows.
    void arrangeBottomBar(int width);
    // The spin box's range for the open analysis, and its value from the
    // current segment's start; a start the range cuts off is moved to
    // where the spin box shows it.
    void syncOffset(bool withValue);
    void showAnalysisSettings();
    // Detaches every view from the open analysis and deletes it now (its
    // destructor writes its peaks and segments back).
    void releaseExperiment();
    void exportRRIntervals(const QList<BaseItem *> &items);
    void exportSignalPdf();
    void exportReportPdf();
    // A short message under the analysis naming the file an export wrote.
    void showExportNotice(const QString &path, bool opened);

    Experiment *m_experiment = nullptr;
    // The record of currentFile() while it is opened.
    RecordOpening *m_opening = nullptr;
    // The file chosen in the open dialog until it is opened.
    RecordIntake *m_intake = nullptr;
    // The text data file chosen in the open dialog until it is converted.
    RecordConversion *m_conversion = nullptr;
    // A conversion the user chose to view just this time, while the page
    // shows it; removed as the page leaves it.
    QString m_viewedOnce;
    // Opening waits for the background detection of the peaks.
    bool m_completing = false;
    // The views' share of a long analysis being made on a worker.
    AnalysisViewsPreparation m_viewsPreparation;
    // A background detection reported progress since the last peaks came in.
    bool m_detectionRan = false;
    SelectionMode m_mode = NoSelection;
    QString m_currentFile;
    QList<BaseItem *> m_selectedItems;

    ECGGraphic *m_ecgView = nullptr;
    OverallTable *m_overallTable = nullptr;
    RecordFactsLabel *m_recordInfoLabel = nullptr;
    ElidedLabel *m_patientLabel = nullptr;
    // What its tooltip shows: the subject and the comment with their captions.
    QStringList m_patientTexts;
    QLabel *m_exportStatus = nullptr;
    QTimer *m_exportStatusTimer = nullptr;
    QLabel *m_analysisNotice = nullptr;
    QWidget *m_analysisNoticeBox = nullptr; // the notice with its accent bar
    QProgressBar *m_detectionProgress = nullptr;
    RhythmogrammWidget *m_intervallogram = nullptr;
    PoincarePlot *m_poincare = nullptr;
    RRSpectrumWidget *m_spectrum = nullptr;
    RRStatTable *m_statTable = nullptr;
    PulseRangeStatsViewer *m_pulseRange = nullptr;
    DeviationChart *m_deviation = nullptr;
    QList<BaseDataSequenceWidget *> m_panels;
    QWidget *m_recalcSettingsWidget = nullptr;
    QPointer<PropertyListControl> m_analysisProperties;
    MenuButton *m_recalcButton = nullptr;
    QPushButton *m_recalculate = nullptr;
    QPushButton *m_saveChanges = nullptr;
    QPushButton *m_exportButton = nullptr;
    PropertyListControl *m_unitControl = nullptr;
    QSpinBox *m_offsetSpinBox = nullptr;
    QWidget *m_offsetRow = nullptr;
    QSplitter *m_mainSplitter = nullptr;
    RecordsPageSplit *m_split = nullptr;
    QWidget *m_topRow = nullptr; // the record's facts and the scale controls
    QSplitter *m_analysisSplitter = nullptr;
    AnalysisViewsLayout *m_viewsLayout = nullptr;
    QWidget *m_analysisArea = nullptr; // the views and the indicator table beside them
    QSplitter *m_panelRow = nullptr;
    QScrollArea *m_panelScroll = nullptr; // holds the panel row
    QGridLayout *m_barLayout = nullptr; // the bottom bar: the offset row and the controls
    QWidget *m_barControls = nullptr;
    bool m_barOnOneLine = true;
    RecordsTableWidget *m_recordsTable = nullptr;
    ECGGraphicSettingsButton *m_scaleButton = nullptr;
    GraphicScaleSettingsWidget *m_scaleWidget = nullptr;
    QAction *m_signalPdfAction = nullptr;
    QAction *m_reportPdfAction = nullptr;
    QAction *m_exportTdfAction = nullptr;
    QAction *m_rrExportAction = nullptr;
    ConnectionHelper m_experimentConnections{QString()};
    // The record let go for a file action that may still fail, and the index
    // of its segment chosen in the tree then (-1: none).
    QString m_releasedRecord;
    int m_releasedSegment = -1;
    // Its row was ticked (a click on it opened the record), and was the
    // tree's current row, as the action let it go.
    bool m_releasedRowTicked = false;
    bool m_releasedRowCurrent = false;
    RecordSaveFailures *m_saveFailures = nullptr;
    RecordSegmentEdits *m_segmentEdits = nullptr;
    // The save to another file system under way.
    QPointer<FileTransferJob> m_saveAcross;
};
