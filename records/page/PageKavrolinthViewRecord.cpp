#include "PageKavrolinthViewRecord.h"

#include "AnalysisViewsLayout.h"
#include "AppHelper.h"
#include "BaseItem.h"
#include "BasePropertyView.h"
#include "DeviationChart.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ECGGraphic.h"
#include "ECGGraphicSettingsButton.h"
#include "EditableLabel.h"
#include "EDFDataProvider.h"
#include "ElidedLabel.h"
#include "Experiment.h"
#include "ExportNotice.h"
#include "FileDisposal.h"
#include "FileReplace.h"
#include "FileTransferJob.h"
#include "FilesInUse.h"
#include "RecordExportNames.h"
#include "FilterDesign.h"
#include "GraphicScaleSettingsWidget.h"
#include "MenuButton.h"
#include "MessageBoxes.h"
#include "OverallTable.h"
#include "PanelRowSplitter.h"
#include "PoincarePlot.h"
#include "PropertyListControl.h"
#include "PulseRangeStatsViewer.h"
#include "RRSpectrumWidget.h"
#include "RRStatTable.h"
#include "RecordFactsLabel.h"
#include "RecordFileOperations.h"
#include "RecordIntake.h"
#include "RecordReportPdf.h"
#include "RecordSaveFailures.h"
#include "RecordSegmentEdits.h"
#include "RecordTdfExport.h"
#include "RecordsPageSplit.h"
#include "RecordsRRExport.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "RhythmogrammWidget.h"
#include "RootItem.h"
#include "SegmentItem.h"
#include "SettingsSaves.h"
#include "ShownText.h"
#include "SignalPrintout.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "UIHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// How long the message naming an export's file stays in the bar.
constexpr int kExportNoticeMs = 20000;

// The analysis window holds this many accepted intervals; the spin box
// offers every start that leaves it full.
constexpr int kWindowLength = 300;

int offsetMaximum(const Experiment *experiment)
{
    return std::max<qsizetype>(1, experiment->rrValid.size() - (kWindowLength - 1));
}

// A scale setting moved by a delta of the ECG view, as a whole number the
// setter can clamp without overflowing.
int movedScale(int current, double delta)
{
    return int(std::clamp(double(current) - delta, double(INT_MIN), double(INT_MAX)));
}

QString quotedPath(const QString &path)
{
    return QStringLiteral(":\n\"") + path + QLatin1Char('"');
}

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The segments' names as a question lists them: in quotes, the first few,
// each cut to a length a box shows on a line.
QString segmentNamesText(const QList<Segment> &segments)
{
    constexpr qsizetype kNames = 5;
    constexpr qsizetype kNameLength = 40;
    const QChar ellipsis(0x2026);
    QStringList names;
    for (qsizetype i = 0; i < segments.size() && i < kNames; ++i) {
        const QString &name = segments.at(i).name;
        const QString shown = name.size() > kNameLength ? TextHelper::cutToLength(name, kNameLength - 1) + ellipsis
                                                        : name;
        names << PageKavrolinthViewRecord::tr("\"%1\"").arg(shown);
    }
    if (segments.size() > kNames)
        names << QString(ellipsis);
    return names.join(QStringLiteral(", "));
}

} // namespace

PageKavrolinthViewRecord::PageKavrolinthViewRecord(DravisoneModel *model, QWidget *parent)
    : Page(model, parent),
      m_opening(new RecordOpening(this)),
      m_intake(new RecordIntake(this)),
      m_conversion(new RecordConversion(this)),
      m_viewsPreparation(this,
                         [this](AnalysisViewsPreparation::Views views) { showPreparedViews(std::move(views)); })
{
    if (!model)
        return;
    buildControls();
    m_saveFailures = new RecordSaveFailures(this);
    connect(m_opening, &RecordOpening::analysisMade, m_saveFailures, &RecordSaveFailures::watch);
    connect(m_opening, &RecordOpening::failed, this, &PageKavrolinthViewRecord::onOpeningFailed);
    connect(m_opening, &RecordOpening::opened, this, &PageKavrolinthViewRecord::onAnalysisLoaded);
    m_segmentEdits = new RecordSegmentEdits([this] { return m_experiment; }, m_opening, m_recordsTable,
                                            m_saveFailures, this);
    connect(m_intake, &RecordIntake::refused, this, &PageKavrolinthViewRecord::onOpeningFailed);
    connect(m_intake, &RecordIntake::copied, this, &PageKavrolinthViewRecord::showCopiedRecord);
    connect(m_intake, &RecordIntake::chosen, this, &PageKavrolinthViewRecord::openChosen);
    connect(m_intake, &RecordIntake::nothingChosen, this, &PageKavrolinthViewRecord::showNothingChosen);
    connect(m_conversion, &RecordConversion::copied, this, &PageKavrolinthViewRecord::showCopiedRecord);
    connect(m_conversion, &RecordConversion::viewedOnce, this, [this](const QString &path) { m_viewedOnce = path; });
    connect(m_conversion, &RecordConversion::chosen, this, &PageKavrolinthViewRecord::openChosen);
    connect(m_conversion, &RecordConversion::nothingChosen, this, &PageKavrolinthViewRecord::showNothingChosen);
}

void PageKavrolinthViewRecord::openChosen(const QString &path)
{
    m_recordsTable->checkPath(path, true);
    openFile(path);
}

void PageKavrolinthViewRecord::showNothingChosen()
{
    m_detectionProgress->setRange(0, 100);
    m_detectionProgress->hide();
    m_recordInfoLabel->clear();
    m_recordInfoLabel->setToolTip(QString());
    m_recordsTable->clearChecks();
    showNoRecord();
}

PageKavrolinthViewRecord::~PageKavrolinthViewRecord()
{
    // At once, not later: a deferred deletion could be lost with the event
    // loop, and with it the analysis the user edited.
    finishSaves();
}

void PageKavrolinthViewRecord::finishSaves()
{
    // What fails from now on is read before the program goes.
    if (m_saveFailures)
        m_saveFailures->setProgramEnding();
    // Now, not as the page goes: the program's end takes seconds on a busy
    // machine, in which a conversion would finish and place its record.
    m_conversion->stop();
    releaseExperiment();
    leaveViewedOnce();
    // The analyses left are written in the background; what fails is told
    // while the page is still there to tell it.
    SettingsSaves::settleAll();
}

// --- Construction ---------------------------------------------------------------------------

void PageKavrolinthViewRecord::buildControls()
{
    DravisoneSettings *settings = model->settings();

    // Both fit their texts to the room they have: a long file name or
    // comment never sets the analysis side's least width.
    m_recordInfoLabel = new RecordFactsLabel;
    m_recordInfoLabel->setObjectName(QStringLiteral("recordInfoLabel"));
    m_patientLabel = new ElidedLabel;
    m_patientLabel->setObjectName(QStringLiteral("patientLabel"));
    // Its tooltip is made for the screen it shows on.
    m_patientLabel->installEventFilter(this);
    m_analysisNotice = new QLabel;
    m_analysisNotice->setObjectName(QStringLiteral("analysisNotice"));
    m_analysisNotice->setWordWrap(true);
    m_analysisNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The notice stands out by an accent bar at its left, its text stays in
    // the page's colour.
    m_analysisNoticeBox = new QWidget;
    m_analysisNoticeBox->setObjectName(QStringLiteral("analysisNoticeBox"));
    auto *noticeBar = new QWidget;
    noticeBar->setObjectName(QStringLiteral("analysisNoticeBar"));
    noticeBar->setFixedWidth(3);
    StyleHelper::Instance()->setStyledBackground(noticeBar, QStringLiteral("--n-accent"), QColor(0xcc, 0x44, 0x44));
    auto *noticeLayout = new QHBoxLayout(m_analysisNoticeBox);
    noticeLayout->setContentsMargins(0, 4, 0, 4);
    noticeLayout->setSpacing(6);
    noticeLayout->addWidget(noticeBar);
    noticeLayout->addWidget(m_analysisNotice, 1);
    m_analysisNoticeBox->hide();
    m_intervallogram = new RhythmogrammWidget;
    m_recordsTable = new RecordsTableWidget(settings);
    m_recordsTable->setObjectName(QStringLiteral("recordsTable"));
    m_ecgView = new ECGGraphic;
    m_ecgView->setObjectName(QStringLiteral("ecgView"));

    connect(m_recordsTable, &RecordsTableWidget::openRecord, this,
            [this] { openRecordDialog(QString(), QString()); });
    connect(m_recordsTable, &RecordsTableWidget::cleared, this, &PageKavrolinthViewRecord::onTableCleared);
    connect(m_recordsTable, &RecordsTableWidget::releaseFiles, this, &PageKavrolinthViewRecord::onReleaseFiles);
    connect(m_recordsTable, &RecordsTableWidget::filesKept, this, &PageKavrolinthViewRecord::onFilesKept);
    connect(m_recordsTable, &RecordsTableWidget::renamed, this, &PageKavrolinthViewRecord::onRenamed);

    connect(m_ecgView, &ECGGraphic::changed, this, &PageKavrolinthViewRecord::onPeaksEdited);
    connect(m_ecgView, &ECGGraphic::markerSelected, m_intervallogram, &RhythmogrammWidget::setSelectedRR);
    connect(m_ecgView, &ECGGraphic::updateXscale, this, [settings](double delta) {
        settings->setVisualXOfflineMMPerSecond(movedScale(settings->getVisualXOfflineMMPerSecond(), delta));
    });
    connect(m_ecgView, &ECGGraphic::updateYscale, this, [settings](double delta) {
        settings->setVisualYOfflineScaleuVPerMM(movedScale(settings->getVisualYOfflineScaleuVPerMM(), delta));
    });
    connect(m_intervallogram, &RhythmogrammWidget::rrClicked, this, [this](int, int originalIndex) {
        if (m_experiment && originalIndex >= 0 && originalIndex < m_experiment->peaks.size())
            m_ecgView->selectPeak(originalIndex);
    });

    // The view takes its scales after the page is built, through the same
    // queued path as every later change.
    connect(settings, &BaseDravisoneSettings::changedVisualXOfflineMMPerSecond, m_ecgView,
            [this](int value) { m_ecgView->setHorizontalScale(float(value)); }, Qt::QueuedConnection);
    connect(settings, &BaseDravisoneSettings::changedVisualYOfflineScaleuVPerMM, m_ecgView,
            [this](int value) { m_ecgView->setVerticalScale(float(1.0 / std::max(0.0001, double(value)))); },
            Qt::QueuedConnection);
    emit settings->changedVisualXOfflineMMPerSecond(settings->getVisualXOfflineMMPerSecond());
    emit settings->changedVisualYOfflineScaleuVPerMM(settings->getVisualYOfflineScaleuVPerMM());

    QWidget *bottomBar = buildBottomBar();
    QWidget *topRow = buildTopRow();
    m_topRow = topRow;
    buildPanels();

    m_analysisSplitter = new QSplitter(Qt::Vertical);
    m_analysisSplitter->setObjectName(QStringLiteral("analysisSplitter"));
    m_analysisSplitter->setChildrenCollapsible(false);
    m_analysisSplitter->addWidget(m_ecgView);
    m_analysisSplitter->addWidget(m_intervallogram);
    m_analysisSplitter->addWidget(m_panelScroll);
    m_viewsLayout = new AnalysisViewsLayout(m_analysisSplitter, settings, [this] {
        const EDFDataProvider *provider = m_experiment ? m_experiment->dataProvider() : nullptr;
        return provider ? int(provider->getChannelCount()) : 1;
    }, this);

    // The indicator table stands beside the views at the side's whole
    // height: its rows are read together, and the signal view above keeps
    // the height its channels need.
    m_analysisArea = new QWidget;
    m_analysisArea->setObjectName(QStringLiteral("analysisArea"));
    auto *areaLayout = new QHBoxLayout(m_analysisArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(4);
    areaLayout->addWidget(m_analysisSplitter, 1);
    areaLayout->addWidget(m_statTable);

    m_overallTable = new OverallTable([](QTreeWidgetItem *item) { return RecordsTableWidget::itemPath(item); });
    m_overallTable->setObjectName(QStringLiteral("overallTable"));
    m_overallTable->hide();
    connect(m_overallTable, &OverallTable::filled, this, [this] {
        // The rows of records that could not be opened stay empty: the user
        // learns which and why.
        QStringList texts;
        for (const OverallTable::Problem &problem : m_overallTable->problems())
            texts << tr("File could not be open") + quotedPath(problem.recordPath) + QLatin1Char('\n')
                         + tr("Reason: %1").arg(problem.reason);
        if (!texts.isEmpty())
            AppHelper::warningAside(texts.join(QStringLiteral("\n\n")));
    });

    auto *analysisSide = new QWidget;
    analysisSide->setObjectName(QStringLiteral("analysisSide"));
    auto *sideLayout = new QVBoxLayout(analysisSide);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(topRow);
    sideLayout->addWidget(m_analysisArea, 100);
    sideLayout->addWidget(m_overallTable, 100);
    // Takes the height neither of them takes (a record without a signal
    // shows neither), so the record's facts stay at the top.
    sideLayout->addStretch(0);
    sideLayout->addWidget(bottomBar, 0, Qt::AlignBottom);

    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    m_mainSplitter->setChildrenCollapsible(false);
    m_recordsTable->setContentsMargins(0, 8, 0, 0);
    m_recordsTable->setMinimumWidth(380);
    m_mainSplitter->addWidget(m_recordsTable);
    m_mainSplitter->addWidget(analysisSide);
    // Only the user moves the handle: from then on the tree keeps the width
    // given to it and the analysis side takes every change of the page's.
    m_mainSplitter->setStretchFactor(0, 0);
    m_mainSplitter->setStretchFactor(1, 1);
    connect(m_mainSplitter, &QSplitter::splitterMoved, this, &PageKavrolinthViewRecord::applyScaleRule);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_mainSplitter, 0, 0);

    connectTable();
    m_recordsTable->setRecordsFolder(model->recordsFolder());
    updateRecordInfo();
    connectSettings();
    applyDimension();
    m_mainSplitter->setSizes({1, 4});
    // The width the user gives the tree outlives the page, as the views'
    // heights do.
    m_split = new RecordsPageSplit(m_mainSplitter, m_recordsTable, settings,
                                   {m_analysisArea, m_overallTable, m_recordInfoLabel, m_patientLabel,
                                    m_detectionProgress, m_analysisNoticeBox, m_offsetRow, m_exportStatus,
                                    m_unitControl, m_recalcButton, m_exportButton},
                                   [this] { return analysisRowWidth(); }, [this] { return analysisSideLeast(); },
                                   this);
    connect(m_split, &RecordsPageSplit::fitted, this, &PageKavrolinthViewRecord::applyScaleRule);
    m_panelRow->installEventFilter(this);
    m_analysisArea->installEventFilter(this);

    m_mode = NoSelection;
    for (QWidget *widget : {static_cast<QWidget *>(m_recalcButton), static_cast<QWidget *>(m_exportButton),
                            static_cast<QWidget *>(m_unitControl), static_cast<QWidget *>(m_overallTable),
                            static_cast<QWidget *>(m_analysisArea), static_cast<QWidget *>(m_recordInfoLabel),
                            static_cast<QWidget *>(m_patientLabel)})
        widget->hide();
    for (QAction *action : {m_signalPdfAction, m_reportPdfAction, m_exportTdfAction})
        action->setVisible(false);
    applyScaleRule();
}

QWidget *PageKavrolinthViewRecord::buildBottomBar()
{
    auto *exportMenu = new QMenu(this);
    exportMenu->setStyleSheet(QStringLiteral("QMenu {icon-size: 24px;}"));
    m_exportTdfAction = exportMenu->addAction(tr("Export to TDF"), this, &PageKavrolinthViewRecord::exportToTdf);
    m_exportTdfAction->setObjectName(QStringLiteral("exportTdfAction"));
    m_rrExportAction = exportMenu->addAction(tr("RR intervals to Excel"), this,
                                             [this] { exportRRIntervals(QList<BaseItem *>(m_selectedItems)); });
    m_rrExportAction->setObjectName(QStringLiteral("rrExportAction"));
    m_signalPdfAction = exportMenu->addAction(tr("Signal to PDF"), this, &PageKavrolinthViewRecord::exportSignalPdf);
    m_signalPdfAction->setObjectName(QStringLiteral("signalPdfAction"));
    m_reportPdfAction = exportMenu->addAction(tr("Отчёт в PDF"), this, &PageKavrolinthViewRecord::exportReportPdf);
    m_reportPdfAction->setObjectName(QStringLiteral("reportPdfAction"));
    StyleHelper *style = StyleHelper::Instance();
    style->setMenuActionIcon(m_exportTdfAction, QStringLiteral(":/Images/ecg-file-tdf.svg"));
    style->setMenuActionIcon(m_rrExportAction, QStringLiteral(":/Images/ecg-file-table.svg"));
    style->setMenuActionIcon(m_signalPdfAction, QStringLiteral(":/Images/ecg-file-data.svg"));
    style->setMenuActionIcon(m_reportPdfAction, QStringLiteral(":/Images/ecg-file-filled.svg"));

    m_exportButton = new QPushButton(tr("Export"));
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    StyleHelper::SetButtonIcon(m_exportButton, QStringLiteral(":/Images/ecg-file-export.svg"));
    m_exportButton->setFlat(true);
    m_exportButton->setIconSize(QSize(24, 24));
    m_exportButton->setCursor(Qt::PointingHandCursor);
    m_exportButton->setMenu(exportMenu);

    m_recalculate = new QPushButton(tr("Пересчитать"));
    m_recalculate->setObjectName(QStringLiteral("recalculateButton"));
    connect(m_recalculate, &QPushButton::clicked, this, &PageKavrolinthViewRecord::redetectPeaks);
    m_recalcSettingsWidget = new QWidget;
    m_recalcSettingsWidget->setObjectName(QStringLiteral("recalcSettingsWidget"));
    m_recalcSettingsWidget->setMinimumSize(260, 264);
    auto *recalcLayout = new QVBoxLayout(m_recalcSettingsWidget);
    recalcLayout->setContentsMargins(0, 0, 0, 0);
    m_saveChanges = new QPushButton(tr("Save changes"));
    m_saveChanges->setObjectName(QStringLiteral("saveChangesButton"));
    connect(m_saveChanges, &QPushButton::clicked, this, &PageKavrolinthViewRecord::saveChanges);

    m_recalcButton = new MenuButton(QIcon(), tr("Пересчёт"));
    m_recalcButton->setObjectName(QStringLiteral("recalcButton"));
    // Bound to the theme, so a page built dark keeps a visible icon after a switch to light.
    StyleHelper::SetButtonIcon(m_recalcButton, QStringLiteral(":/Images/ecg-file-calc.svg"));
    m_recalcButton->setFlat(true);
    m_recalcButton->setIconSize(QSize(24, 24));
    m_recalcButton->addWidgetToMenu(m_recalcSettingsWidget);
    m_recalcButton->addWidgetToMenu(new QLabel);
    m_recalcButton->addWidgetToMenu(m_recalculate);
    m_recalcButton->addWidgetToMenu(new QLabel);
    m_recalcButton->addWidgetToMenu(m_saveChanges);

    m_unitControl = new PropertyListControl(model->settings(), QStringLiteral("DimensionRR"),
                                            PropertyListControl::SingleProperty);
    m_unitControl->setObjectName(QStringLiteral("unitControl"));
    // Shown as a record opens: the keys stay with the tree the record was
    // chosen in (Up and Down there would switch the unit of every panel).
    m_unitControl->setAutoFocus(false);
    m_unitControl->setContentsMargins(8, 0, 8, 0);
    // The embedded row has no spacing of its own: the caption would touch the box.
    m_unitControl->getLayout()->setHorizontalSpacing(6);

    m_offsetSpinBox = new QSpinBox;
    m_offsetSpinBox->setObjectName(QStringLiteral("offsetSpinBox"));
    m_offsetSpinBox->setMinimum(1);
    m_offsetSpinBox->setMaximum(1);
    m_offsetSpinBox->setStyleSheet(
        QStringLiteral("QSpinBox { margin: 0; padding: 0; border: 0; background: transparent; }"));
    connect(m_offsetSpinBox, &QSpinBox::valueChanged, this, &PageKavrolinthViewRecord::onOffsetChanged);

    m_offsetRow = new QWidget;
    m_offsetRow->setObjectName(QStringLiteral("offsetRow"));
    auto *offsetLayout = new QHBoxLayout(m_offsetRow);
    auto *offsetIcon = new QPushButton;
    offsetIcon->setFlat(true);
    offsetIcon->setIconSize(QSize(24, 24));
    offsetIcon->setContentsMargins(0, 0, 0, 0);
    offsetIcon->setFocusPolicy(Qt::NoFocus);
    StyleHelper::SetButtonIcon(offsetIcon, QStringLiteral(":/Images/segment-offset.svg"));
    offsetLayout->addWidget(offsetIcon);
    offsetLayout->addWidget(new QLabel(tr("Рассматриваемые RR-интервалы с")));
    offsetLayout->addWidget(m_offsetSpinBox);
    m_offsetRow->hide();

    m_exportStatus = new QLabel;
    m_exportStatus->setObjectName(QStringLiteral("exportStatus"));
    m_exportStatus->hide();
    m_exportStatusTimer = new QTimer(this);
    m_exportStatusTimer->setSingleShot(true);
    m_exportStatusTimer->setInterval(kExportNoticeMs);
    connect(m_exportStatusTimer, &QTimer::timeout, m_exportStatus, &QWidget::hide);
    connections << connect(ExportNotice::instance(), &ExportNotice::written, this,
                           &PageKavrolinthViewRecord::showExportNotice);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    StyleHelper::Instance()->setStyledBackground(bar, QStringLiteral("--n-idle-bg"), Qt::transparent);
    m_barControls = new QWidget;
    m_barControls->setObjectName(QStringLiteral("bottomBarControls"));
    auto *controls = new QHBoxLayout(m_barControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addStretch(1);
    controls->addWidget(m_exportStatus);
    controls->addWidget(m_unitControl);
    controls->addWidget(m_recalcButton);
    controls->addWidget(m_exportButton, 0, Qt::AlignRight);
    controls->addSpacing(8);
    m_barLayout = new QGridLayout(bar);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_barLayout->setSpacing(0);
    m_barLayout->setColumnStretch(1, 1);
    m_barLayout->addWidget(m_offsetRow, 0, 0);
    m_barLayout->addWidget(m_barControls, 0, 1);
    return bar;
}

QWidget *PageKavrolinthViewRecord::buildTopRow()
{
    DravisoneSettings *settings = model->settings();
    m_detectionProgress = new QProgressBar;
    m_detectionProgress->setObjectName(QStringLiteral("detectionProgress"));
    m_detectionProgress->setRange(0, 100);
    // The text inside the bar, in every theme: beside it, it leaves the bar a sliver.
    m_detectionProgress->setAlignment(Qt::AlignCenter);
    setProgressText(tr("R-peak detection: %p%"));
    m_detectionProgress->hide();

    auto *labels = new QVBoxLayout;
    labels->setContentsMargins(4, 0, 0, 0);
    labels->addWidget(m_recordInfoLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    labels->addWidget(m_patientLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    labels->addWidget(m_analysisNoticeBox);

    m_scaleButton = new ECGGraphicSettingsButton(settings);
    m_scaleButton->setObjectName(QStringLiteral("scaleSettingsButton"));
    m_scaleWidget = new GraphicScaleSettingsWidget(settings, QStringLiteral("VisualXOfflineMMPerSecond"),
                                                   QStringLiteral("VisualYOfflineScaleuVPerMM"));
    m_scaleWidget->setObjectName(QStringLiteral("scaleSettingsWidget"));
    // Shown as a record opens, like the unit: they take no keys unasked.
    for (PropertyListControl *control : m_scaleWidget->findChildren<PropertyListControl *>())
        control->setAutoFocus(false);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("topRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(labels, 100);
    layout->addWidget(m_detectionProgress, 0, Qt::AlignVCenter);
    layout->addWidget(m_scaleButton, 0, Qt::AlignRight);
    layout->addWidget(m_scaleWidget, 0, Qt::AlignRight);
    return row;
}

void PageKavrolinthViewRecord::buildPanels()
{
    DravisoneSettings *settings = model->settings();
    m_poincare = new PoincarePlot;
    m_poincare->setRangeBpm(settings->getPoincareMinBpm(), settings->getPoincareMaxBpm());
    m_poincare->setAutoScale(settings->getAutoPoincareScale());
    connections << connect(m_poincare, &PoincarePlot::autoScaleOnChanged, settings,
                           &DravisoneSettings::setAutoPoincareScale);
    // Queued: the automatic scale sets the range while the plot paints, and
    // a paint event is no place to change a settings file.
    connections << connect(
        m_poincare, &PoincarePlot::rangeBpmChanged, settings,
        [settings](double minimum, double maximum) {
            settings->setPoincareMinBpm(minimum);
            settings->setPoincareMaxBpm(maximum);
        },
        Qt::QueuedConnection);
    m_deviation = new DeviationChart;
    m_statTable = new RRStatTable;
    m_spectrum = new RRSpectrumWidget;
    m_pulseRange = new PulseRangeStatsViewer;
    PulseRangeStatsViewer::enableRecalcMenu(m_pulseRange);

    m_panels = {m_intervallogram, m_poincare, m_spectrum, m_statTable, m_pulseRange, m_deviation};

    // Ruled handles with room on either side: at the panels' least widths
    // one title ends where the next begins ("Вариационная пульсограмма" and
    // "Скаттерограмма" would read as one title).
    m_panelRow = new PanelRowSplitter;
    m_panelRow->setObjectName(QStringLiteral("panelRow"));
    m_panelRow->setChildrenCollapsible(false);
    for (QWidget *panel : {static_cast<QWidget *>(m_deviation), static_cast<QWidget *>(m_poincare),
                           static_cast<QWidget *>(m_spectrum), static_cast<QWidget *>(m_pulseRange)})
        m_panelRow->addWidget(panel);
    // The pulse-range panel starts narrower than the charts, yet wide enough
    // for its title and a bar per period.
    m_panelRow->setSizes({2000, 1000, 2000, 800});

    // Where the side is narrower than every panel whole (a small window, a
    // wide tree), the row scrolls rather than squeezing panels over each
    // other.
    m_panelScroll = new QScrollArea;
    m_panelScroll->setObjectName(QStringLiteral("panelRowScroll"));
    m_panelScroll->setFrameShape(QFrame::NoFrame);
    m_panelScroll->setWidgetResizable(true);
    m_panelScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_panelScroll->setWidget(m_panelRow);
    m_panelScroll->viewport()->setAutoFillBackground(false);
    m_panelRow->setAutoFillBackground(false);
    m_panelScroll->setMinimumHeight(m_panelRow->minimumSizeHint().height()
                                    + m_panelScroll->horizontalScrollBar()->sizeHint().height());
}

void PageKavrolinthViewRecord::connectTable()
{
    connect(m_recordsTable, &RecordsTableWidget::segmentAdded, this, &PageKavrolinthViewRecord::onSegmentAdded);
    connect(m_recordsTable, &RecordsTableWidget::segmentRemovedAt, this,
            &PageKavrolinthViewRecord::onSegmentRemovedAt);
    connect(m_recordsTable, &RecordsTableWidget::onAddRecord, this,
            [this](const QString &folder) { openRecordDialog(QString(), folder); });
    connect(m_recordsTable, &RecordsTableWidget::filesSelected, this, &PageKavrolinthViewRecord::onFilesSelected);
}

void PageKavrolinthViewRecord::connectSettings()
{
    DravisoneSettings *settings = model->settings();
    connect(model, &DravisoneModel::newRecordFinished, m_recordsTable, &RecordsTableWidget::refresh);
    connect(settings, &BaseDravisoneSettings::changedRecordTDFAlongside, this,
            [this] { setControlsMode(m_mode); });
    connect(settings, &DravisoneSettings::changedDimensionRR, this, &PageKavrolinthViewRecord::applyDimension);
}

void PageKavrolinthViewRecord::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

bool PageKavrolinthViewRecord::eventFilter(QObject *watched, QEvent *event)
{
    // The subject and the comment share the height of the screen the
    // tooltip shows on, whenever the label shows less than they hold.
    if (watched == m_patientLabel && event->type() == QEvent::ToolTip && !m_patientLabel->toolTip().isEmpty()) {
        const QPoint at = static_cast<QHelpEvent *>(event)->globalPos();
        QToolTip::showText(at, ShownText::tooltipText(m_patientTexts, m_patientLabel, at), m_patientLabel);
        return true;
    }
    // The subject's or the comment's field in the recalculation menu, its
    // text cut.
    if (auto *field = qobject_cast<EditableLabel *>(watched);
        field && event->type() == QEvent::ToolTip && field->textCut()) {
        const QPoint at = static_cast<QHelpEvent *>(event)->globalPos();
        QToolTip::showText(at, ShownText::tooltipText(QStringList{field->text()}, field, at), field);
        return true;
    }
    // The panels' and the indicator table's widths follow the open record
    // (titles, units, the longest indicator): the tree's share follows them.
    if (event->type() == QEvent::LayoutRequest && m_split)
        m_split->fit();
    return QWidget::eventFilter(watched, event);
}

int PageKavrolinthViewRecord::analysisSideLeast() const
{
    // What the side's column needs of its shown parts, the bar folded onto
    // two lines (arrangeBottomBar), whichever way it stands now.
    QWidget *side = m_analysisArea->parentWidget();
    int least = 0;
    for (QWidget *part : {m_topRow, m_analysisArea, static_cast<QWidget *>(m_overallTable), m_offsetRow,
                          m_barControls}) {
        if (!part->isHidden())
            least = std::max(least, part->minimumSizeHint().width());
    }
    const QMargins margins = side->layout()->contentsMargins();
    return least + margins.left() + margins.right();
}

int PageKavrolinthViewRecord::analysisRowWidth() const
{
    // The panel row whole beside the indicator table, as the side's layouts
    // place them.
    const QMargins side = m_analysisArea->parentWidget()->layout()->contentsMargins();
    const QMargins area = m_analysisArea->layout()->contentsMargins();
    return m_panelRow->minimumSizeHint().width() + m_analysisArea->layout()->spacing() + m_statTable->minimumWidth()
           + side.left() + side.right() + area.left() + area.right();
}

// --- Modes and selection ---------------------------------------------------------------------

void PageKavrolinthViewRecord::setControlsMode(SelectionMode mode)
{
    if (!model)
        return;
    m_mode = mode;
    const bool single = mode == SingleRecord;
    // While the record opens there is nothing to recalculate, draw or export.
    const bool analysed = single && !isOpening();
    m_recalcButton->setVisible(analysed);
    m_unitControl->setVisible(single);
    // A record without a signal has nothing to draw; the notice says why.
    m_analysisArea->setVisible(analysed && (!m_experiment || m_experiment->hasSignal()));
    m_exportButton->setVisible(mode == MultipleRecords || analysed);
    m_overallTable->setVisible(mode == MultipleRecords);
    m_recordInfoLabel->setVisible(single && !m_recordInfoLabel->fullText().isEmpty());
    m_patientLabel->setVisible(single && !m_patientLabel->fullText().isEmpty());
    m_detectionProgress->setVisible(single
                                    && (isOpening()
                                        || (m_experiment
                                            && (m_experiment->isDetecting() || m_experiment->isFiltering()))));
    m_analysisNoticeBox->setVisible(single && !m_analysisNotice->text().isEmpty());
    // Nothing chosen: a notice of an earlier export would hold the empty
    // side open.
    if (mode == NoSelection) {
        m_exportStatusTimer->stop();
        m_exportStatus->hide();
    }
    m_signalPdfAction->setVisible(analysed);
    m_reportPdfAction->setVisible(analysed);
    m_exportTdfAction->setVisible(analysed && model->settings()->getRecordTDFAlongside());
    if (analysed)
        m_viewsLayout->fit();
    applyScaleRule();
}

void PageKavrolinthViewRecord::arrangeBottomBar(int width)
{
    // The offset row beside the controls where both fit, else on a line of
    // its own above them: never cut, never over them. The export notice
    // takes what room they leave.
    auto *controls = static_cast<QBoxLayout *>(m_barControls->layout());
    controls->removeWidget(m_exportStatus);
    m_barLayout->removeWidget(m_exportStatus);
    const bool oneLine = m_offsetRow->isHidden()
                         || m_offsetRow->sizeHint().width() + m_barControls->sizeHint().width() <= width;
    if (oneLine != m_barOnOneLine) {
        m_barOnOneLine = oneLine;
        m_barLayout->removeWidget(m_offsetRow);
        m_barLayout->removeWidget(m_barControls);
        if (oneLine) {
            m_barLayout->addWidget(m_offsetRow, 0, 0);
            m_barLayout->addWidget(m_barControls, 0, 1);
        } else {
            m_barLayout->addWidget(m_offsetRow, 0, 0, 1, 2, Qt::AlignLeft);
            m_barLayout->addWidget(m_barControls, 1, 0, 1, 2);
        }
    }
    // The notice beside the controls where its whole text fits, else beside
    // the offset row on its own line, else on a line of its own below them,
    // wrapped at its words.
    int taken = m_barControls->sizeHint().width();
    if (oneLine && !m_offsetRow->isHidden())
        taken += m_offsetRow->sizeHint().width();
    const QMargins margins = m_exportStatus->contentsMargins();
    const int notice = m_exportStatus->fontMetrics().horizontalAdvance(m_exportStatus->text()) + margins.left()
                       + margins.right() + 2 * m_exportStatus->margin() + controls->spacing();
    const bool besideControls = taken + notice <= width;
    const bool besideOffset = !oneLine && m_offsetRow->sizeHint().width() + notice <= width;
    m_exportStatus->setWordWrap(!besideControls && !besideOffset);
    m_exportStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (besideControls)
        controls->insertWidget(1, m_exportStatus); // after the stretch
    else if (besideOffset)
        m_barLayout->addWidget(m_exportStatus, 0, 0, 1, 2, Qt::AlignRight);
    else
        m_barLayout->addWidget(m_exportStatus, oneLine ? 1 : 2, 0, 1, 2);
}

void PageKavrolinthViewRecord::applyScaleRule()
{
    const QList<int> sizes = m_mainSplitter->sizes();
    const int width = sizes.size() > 1 ? sizes.at(1) : 0;
    arrangeBottomBar(width);
    const bool analysisShown = m_overallTable->isHidden() && !m_analysisArea->isHidden();
    m_scaleButton->setVisible(analysisShown && width < RecordsPageSplit::kFullScaleControlsWidth);
    m_scaleWidget->setVisible(analysisShown && width >= RecordsPageSplit::kFullScaleControlsWidth);
}

void PageKavrolinthViewRecord::onFilesSelected(const QList<BaseItem *> &segments)
{
    m_offsetRow->setVisible(segments.size() == 1);
    m_selectedItems = segments;
    if (segments.isEmpty()) {
        releaseExperiment();
        leaveViewedOnce();
        setControlsMode(NoSelection);
        return;
    }
    if (segments.size() > 1) {
        releaseExperiment();
        leaveViewedOnce();
        setControlsMode(MultipleRecords);
        QList<OverallStatistics::Segment> described;
        for (BaseItem *item : segments) {
            auto *segment = dynamic_cast<SegmentItem *>(item);
            if (!segment || !segment->parent())
                continue;
            described.append({segment->parent()->text(0), segment->text(0),
                              RecordsTableWidget::itemPath(segment->parent()), segment->indexInRecord()});
        }
        m_overallTable->fill(described);
        return;
    }
    auto *segment = dynamic_cast<SegmentItem *>(segments.first());
    if (!segment || !segment->parent())
        return;
    const QString recordPath = RecordsTableWidget::itemPath(segment->parent());
    if (recordPath.isEmpty())
        return;
    if (m_opening->path() != recordPath && (!m_experiment || m_experiment->recordPath() != recordPath))
        openFile(recordPath);
    if (m_opening->path() == recordPath) {
        // Taken up once the record is open.
        m_opening->setSegment(segment->indexInRecord());
        setControlsMode(SingleRecord);
        return;
    }
    if (!m_experiment || m_experiment->recordPath() != recordPath)
        return;
    m_experiment->currentSegment = segment->indexInRecord();
    // While the peaks are being found there is no range to judge the start
    // against; opening sets the spin box once they are in place.
    if (!m_completing)
        syncOffset(true);
    setControlsMode(SingleRecord);
}

void PageKavrolinthViewRecord::onTableCleared()
{
    showNoRecord();
}

void PageKavrolinthViewRecord::showNoRecord()
{
    releaseExperiment();
    leaveViewedOnce();
    m_currentFile.clear();
    // The rows may be gone (a refresh rebuilds them all).
    m_selectedItems.clear();
    // With nothing in it the analysis side hides and the tree takes the page.
    m_offsetRow->hide();
    setControlsMode(NoSelection);
}

namespace {

// The record is one of the paths or lies in one of them.
bool coveredBy(const QString &recordPath, const QStringList &paths)
{
    const QString record = QDir::cleanPath(QFileInfo(recordPath).absoluteFilePath());
    for (const QString &path : paths) {
        const QString covering = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        if (record == covering || record.startsWith(covering + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

void PageKavrolinthViewRecord::onReleaseFiles(const QStringList &paths)
{
    if (!m_experiment && !m_opening->isOpening())
        return;
    const QString open = m_experiment ? m_experiment->recordPath() : m_opening->path();
    if (coveredBy(open, paths)) {
        m_releasedSegment = -1;
        QTreeWidgetItem *row = m_recordsTable->findItemByPath(open);
        m_releasedRowTicked = row && RecordsTableWidget::isBoxChecked(row);
        m_releasedRowCurrent = row && row == m_recordsTable->tree->currentItem();
        for (BaseItem *chosen : m_recordsTable->selectedSegments()) {
            auto *segment = dynamic_cast<SegmentItem *>(chosen);
            if (segment && segment->parent() && RecordsTableWidget::itemPath(segment->parent()) == open) {
                m_releasedSegment = segment->indexInRecord();
                break;
            }
        }
        showNoRecord();
        m_releasedRecord = open;
    }
}

void PageKavrolinthViewRecord::onFilesKept(const QStringList &paths)
{
    // The action that let the record go failed: it is shown again, with the
    // segments chosen in the tree.
    const QString record = std::exchange(m_releasedRecord, QString());
    if (record.isEmpty() || m_experiment || isOpening() || !coveredBy(record, paths))
        return;
    const QList<BaseItem *> chosen = m_recordsTable->selectedSegments();
    if (chosen.isEmpty())
        openFile(record);
    else
        onFilesSelected(chosen);
}

void PageKavrolinthViewRecord::onRenamed(const QString &from, const QString &to)
{
    // The record let go for the rename, or one in the folder renamed, is
    // shown again under its new name, with the rows chosen before.
    const QString record = std::exchange(m_releasedRecord, QString());
    const int segment = std::exchange(m_releasedSegment, -1);
    if (record.isEmpty() || m_experiment || isOpening() || !coveredBy(record, {from}))
        return;
    const QString oldPlace = QDir::cleanPath(QFileInfo(from).absoluteFilePath());
    const QString recordPlace = QDir::cleanPath(QFileInfo(record).absoluteFilePath());
    const QString moved = QDir::cleanPath(QFileInfo(to).absoluteFilePath()) + recordPlace.mid(oldPlace.size());
    QTreeWidgetItem *recordRow = m_recordsTable->findItemByPath(moved);
    SegmentItem *chosen = nullptr;
    for (int i = 0; recordRow && segment >= 0 && i < recordRow->childCount(); ++i) {
        auto *row = dynamic_cast<SegmentItem *>(recordRow->child(i));
        if (row && row->indexInRecord() == segment)
            chosen = row;
    }
    const bool found = recordRow && QDir::cleanPath(RecordsTableWidget::itemPath(recordRow)) == moved;
    if (!chosen || !found) {
        // Its row, where the tree shows it, is the one chosen, as after an
        // opening from the dialog.
        if (found)
            m_recordsTable->checkItem(recordRow, true);
        openFile(moved);
        return;
    }
    // Chosen in the tree again, as the click that opened it chose it: its
    // row, or its segment's, ticked and current.
    m_recordsTable->clearChecks();
    auto *recordItem = dynamic_cast<BaseItem *>(recordRow);
    (m_releasedRowTicked && recordItem ? recordItem : static_cast<BaseItem *>(chosen))->setChecked(true);
    m_recordsTable->makeCurrent(m_releasedRowCurrent || m_releasedRowTicked ? recordRow : chosen);
    onFilesSelected(m_recordsTable->selectedSegments());
}

void PageKavrolinthViewRecord::onSegmentAdded(const Segment &segment, const QString &recordPath)
{
    m_segmentEdits->change(recordPath, [segment](QList<Segment> &segments) { segments.append(segment); });
}

void PageKavrolinthViewRecord::onSegmentRemovedAt(int index, const QString &recordPath)
{
    m_segmentEdits->change(recordPath, [index](QList<Segment> &segments) {
        if (index >= 0 && index < segments.size())
            segments.removeAt(index);
    });
}

// --- Opening ---------------------------------------------------------------------------------

void PageKavrolinthViewRecord::openFile(QString fileName)
{
    if (fileName.isEmpty() || !model)
        return;
    m_releasedRecord.clear();
    m_currentFile = fileName;
    if (!QFileInfo::exists(fileName)) {
        AppHelper::warningMessage(tr("File does not exist") + quotedPath(fileName), QString(),
                                  QMessageBox::Warning);
        return;
    }
    if (refusedWhileRecorded(fileName))
        return;
    releaseExperiment();
    leaveViewedOnce(fileName);

    m_opening->start(fileName);
    showOpening(fileName);
}

bool PageKavrolinthViewRecord::refusedWhileRecorded(const QString &fileName)
{
    // The file layer admits one handle per file, and the recording holds it.
    FilesInUse::Use use = FilesInUse::Use::Recording;
    if (FilesInUse::heldAt(fileName, &use).isEmpty() || use != FilesInUse::Use::Recording)
        return false;
    refuseOpening(fileName, tr("it is being recorded; it can be opened when the recording stops"));
    return true;
}

void PageKavrolinthViewRecord::showOpening(const QString &fileName)
{
    m_recordInfoLabel->setFacts(QFileInfo(fileName).fileName(), tr("(opening the record…)"));
    m_recordInfoLabel->setToolTip(fileName);
    m_patientLabel->setFullText(QString());
    m_patientLabel->hide();
    // Busy: how long the opening takes is not known beforehand.
    m_detectionProgress->setRange(0, 0);
    setControlsMode(SingleRecord);
}

void PageKavrolinthViewRecord::refuseOpening(const QString &path, const QString &why)
{
    // Nothing is open: the page is as it starts, no row of the tree chosen.
    m_recordsTable->clearChecks();
    showNoRecord();
    // Mostly the answer of a worker that opened the record, which comes
    // while the user may be at something else.
    AppHelper::warningAside(tr("File could not be open") + quotedPath(path) + QLatin1Char('\n')
                            + tr("Reason: %1").arg(why));
}

void PageKavrolinthViewRecord::abandonOpening()
{
    if (!isOpening())
        return;
    m_opening->abandon();
    m_intake->abandon();
    m_conversion->abandon();
    if (m_detectionProgress) {
        m_detectionProgress->hide();
        m_detectionProgress->setRange(0, 100);
    }
}

void PageKavrolinthViewRecord::onOpeningFailed(const QString &path, const QString &why)
{
    m_detectionProgress->setRange(0, 100);
    m_detectionProgress->hide();
    m_recordInfoLabel->setFacts(QString(), QString());
    m_recordInfoLabel->setToolTip(QString());
    refuseOpening(path, why);
}

void PageKavrolinthViewRecord::leaveGoneRecord()
{
    const QString record = m_experiment->recordPath();
    // Its writes still on their way are refused for the same reason: this
    // is all that is told of them.
    m_saveFailures->markTold(m_experiment->getFilepath());
    m_recordInfoLabel->setFacts(QString(), QString());
    m_recordInfoLabel->setToolTip(QString());
    m_recordsTable->clearChecks();
    showNoRecord();
    m_recordsTable->forgetMissingRecord(record);
    const QString shown = QDir::toNativeSeparators(record);
    AppHelper::warningAside(QFileInfo::exists(record)
                                ? tr("The record \"%1\" was replaced by another file.").arg(shown)
                                : tr("The record \"%1\" no longer exists.").arg(shown));
}

void PageKavrolinthViewRecord::onAnalysisLoaded(Experiment *experiment)
{
    m_experiment = experiment;
    m_detectionProgress->setRange(0, 100);
    m_detectionProgress->hide();

    m_experimentConnections << connect(experiment, &ExperimentBase::changedPatientName, this,
                                       [this](const QString &name) {
                                           updatePatientInfo();
                                           m_recordsTable->setPatientName(m_currentFile, name);
                                       });
    m_experimentConnections << connect(experiment, &ExperimentBase::changedPatientComment, this,
                                       [this](const QString &comment) {
                                           updatePatientInfo();
                                           m_recordsTable->setPatientComment(m_currentFile, comment);
                                       });
    m_experimentConnections << connect(
        experiment, &Experiment::channelChanged, this,
        [this] {
            if (m_experiment)
                m_ecgView->setChannel(m_experiment->getChannelIndex() - 1);
        },
        Qt::QueuedConnection);
    m_experimentConnections << connect(experiment, &Experiment::ready, this,
                                       &PageKavrolinthViewRecord::onDetectionReady);
    m_experimentConnections << connect(experiment, &Experiment::detectionProgress, this,
                                       &PageKavrolinthViewRecord::onDetectionProgress);
    m_experimentConnections << connect(experiment, &Experiment::filteringProgress, this,
                                       &PageKavrolinthViewRecord::onFilteringProgress);
    m_experimentConnections << connect(experiment, &Experiment::filterProblemFound, this,
                                       &PageKavrolinthViewRecord::showFilterProblem);
    m_experimentConnections << connect(experiment, &Experiment::detectionFailed, this,
                                       &PageKavrolinthViewRecord::showFilterProblem);
    m_experimentConnections << connect(experiment, &Experiment::filtersApplied, this,
                                       &PageKavrolinthViewRecord::onFiltersApplied);
    // Queued: it comes from within the analysis's own calls, and leaving
    // deletes it.
    m_experimentConnections << connect(
        experiment, &Experiment::recordGone, this,
        [this, gone = QPointer<Experiment>(experiment)] {
            if (gone && gone == m_experiment)
                leaveGoneRecord();
        },
        Qt::QueuedConnection);

    m_ecgView->setChannel(experiment->getChannelIndex() - 1);
    showAnalysisSettings();
    updatePatientInfo();
    updateRecordInfo();
    m_completing = true;
    // Found while the settings were read, before these connections.
    const QString problem = experiment->filterProblem();
    if (experiment->isReady()) {
        completeOpening();
    } else {
        showProgress(0);
        setControlsMode(SingleRecord);
    }
    if (!problem.isEmpty())
        showFilterProblem(problem);
}

void PageKavrolinthViewRecord::showProgress(int percent)
{
    if (m_experiment && m_experiment->isFiltering())
        onFilteringProgress(percent);
    else if (m_experiment && m_experiment->isDetecting())
        onDetectionProgress(percent);
    else
        m_detectionProgress->hide();
}

void PageKavrolinthViewRecord::onFiltersApplied()
{
    if (!m_experiment)
        return;
    showProgress(0);
    // The samples and the filters in effect changed.
    updateRecordInfo();
    m_ecgView->update();
}

void PageKavrolinthViewRecord::showFilterProblem(const QString &text)
{
    // Found as the record's opening or filtering goes on in the background.
    AppHelper::warningAside(text);
}

void PageKavrolinthViewRecord::completeOpening()
{
    if (prepareViewsInBackground())
        return;
    m_completing = false;
    // Stored peaks come before the filtered copy.
    showProgress(m_detectionProgress->value());
    // One recalculation and one hand-over to the panels: a day's analysis
    // takes the window's thread a noticeable while for each.
    m_ecgView->setExperiment(m_experiment);
    refreshAnalysis();
    syncOffset(true);
    setControlsMode(SingleRecord);
}

void PageKavrolinthViewRecord::onDetectionReady()
{
    if (!m_experiment)
        return;
    const bool detected = std::exchange(m_detectionRan, false);
    if (m_completing) {
        completeOpening();
        return;
    }
    showProgress(m_detectionProgress->value());
    // Peaks edited by hand are shown at once, in step with the selection
    // the view moves to; those of a detection may wait for a worker.
    if (detected && prepareViewsInBackground())
        return;
    refreshAnalysis();
}

void PageKavrolinthViewRecord::setProgressText(const QString &format)
{
    if (m_detectionProgress->format() == format)
        return;
    m_detectionProgress->setFormat(format);
    // Room for the text at 100 %, in either language.
    const QFontMetrics metrics(m_detectionProgress->font());
    QString widest = format;
    widest.replace(QStringLiteral("%p"), QStringLiteral("100"));
    const int width = metrics.horizontalAdvance(widest) + 3 * metrics.averageCharWidth();
    m_detectionProgress->setMinimumWidth(width);
    m_detectionProgress->setMaximumWidth(std::max(260, width));
}

void PageKavrolinthViewRecord::onFilteringProgress(int percent)
{
    setProgressText(tr("Filtering the record: %p%"));
    m_detectionProgress->setValue(percent);
    m_detectionProgress->setVisible(m_mode == SingleRecord || m_completing);
}

void PageKavrolinthViewRecord::onDetectionProgress(int percent)
{
    m_detectionRan = true;
    setProgressText(tr("R-peak detection: %p%"));
    m_detectionProgress->setValue(percent);
    m_detectionProgress->setVisible(m_mode == SingleRecord || m_completing);
    if (!m_analysisNoticeBox->isHidden())
        updateAnalysisNotice();
}

void PageKavrolinthViewRecord::showAnalysisSettings()
{
    delete m_analysisProperties;
    UIHelper::ClearLayout(m_recalcSettingsWidget->layout());
    if (!m_experiment)
        return;
    m_analysisProperties = new PropertyListControl(m_experiment, QString(), PropertyListControl::AllCategories);
    // The subject's name and comment are typed here: room for more than a word.
    m_analysisProperties->setMinimumEditorWidth(150);
    // Their fields show a long text cut; its tooltip is made for the screen
    // it shows on.
    for (const char *name : {"PatientName", "PatientComment"}) {
        QWidget *row = m_analysisProperties->getWidgetInfo(QString::fromLatin1(name)).editor;
        auto *view = qobject_cast<BasePropertyView *>(row);
        if (QWidget *editor = view ? view->getEditor() : nullptr)
            editor->installEventFilter(this);
    }
    UIHelper::InsertToWidget(m_recalcSettingsWidget, m_analysisProperties, 0);
}

void PageKavrolinthViewRecord::releaseExperiment()
{
    abandonOpening();
    // A save to another file system is of the record as it was: it ends
    // with it, leaving nothing.
    if (m_saveAcross)
        m_saveAcross->cancel();
    if (!m_experiment)
        return;
    m_completing = false;
    // Its views are of copies of the peaks, not of the analysis: it may end
    // on its own.
    m_viewsPreparation.abandon();
    m_detectionRan = false;
    if (m_ecgView)
        m_ecgView->setExperiment(nullptr);
    for (BaseDataSequenceWidget *panel : std::as_const(m_panels))
        panel->setExperiment(nullptr);
    // The analysis settings editor reads the analysis: it goes first.
    delete m_analysisProperties;
    m_experimentConnections.clear();
    if (m_detectionProgress)
        m_detectionProgress->hide();
    Experiment *experiment = m_experiment;
    m_experiment = nullptr;
    m_saveFailures->leave(experiment->getFilepath());
    delete experiment;
    updateAnalysisNotice();
}

// --- Analysis ---------------------------------------------------------------------------------

void PageKavrolinthViewRecord::syncOffset(bool withValue)
{
    if (!m_experiment)
        return;
    const int start = m_experiment->spectrumOffset();
    {
        const QSignalBlocker blocker(m_offsetSpinBox);
        m_offsetSpinBox->setMinimum(1);
        m_offsetSpinBox->setMaximum(offsetMaximum(m_experiment));
        if (withValue)
            m_offsetSpinBox->setValue(start + 1);
    }
    // A start beyond this record's range moves to where the spin box stops.
    if (m_offsetSpinBox->value() - 1 != start && (withValue || start + 1 > m_offsetSpinBox->maximum()))
        onOffsetChanged(m_offsetSpinBox->value());
}

void PageKavrolinthViewRecord::onOffsetChanged(int value)
{
    if (!m_experiment || m_completing)
        return;
    m_experiment->setSpectrumOffset(std::max(0, value - 1));
    for (BaseDataSequenceWidget *panel : std::as_const(m_panels))
        panel->update();
}

void PageKavrolinthViewRecord::refreshAnalysis()
{
    if (m_viewsPreparation.isRunning()) {
        // Made again from what the analysis holds now.
        if (prepareViewsInBackground())
            return;
        m_viewsPreparation.stop();
        if (m_completing) {
            completeOpening();
            return;
        }
    }
    m_ecgView->clearMarkers();
    if (m_experiment && !m_completing && m_experiment->dataProvider()->getChannelCount() > 0) {
        m_experiment->recalculate(DravisoneModel::CurrentDimensionRR);
        m_ecgView->updateMarkers();
        syncOffset(false);
    }
    attachPanels();
}

void PageKavrolinthViewRecord::attachPanels()
{
    Experiment *shown = m_completing ? nullptr : m_experiment;
    for (BaseDataSequenceWidget *panel : std::as_const(m_panels))
        panel->setExperiment(shown);
    updateAnalysisNotice();
}

void PageKavrolinthViewRecord::onPeaksEdited()
{
    if (m_viewsPreparation.isRunning() || m_completing || !m_experiment
        || m_experiment->dataProvider()->getChannelCount() < 1) {
        refreshAnalysis();
        return;
    }
    // The view has moved its markers, and the intervallogram changes where
    // the intervals did: nothing of a day's views is made anew.
    m_experiment->recalculate(DravisoneModel::CurrentDimensionRR);
    syncOffset(false);
    attachPanels();
}

bool PageKavrolinthViewRecord::prepareViewsInBackground()
{
    return m_experiment
           && m_viewsPreparation.start(*m_experiment, DravisoneModel::CurrentDimensionRR, m_intervallogram->mode());
}

void PageKavrolinthViewRecord::showPreparedViews(AnalysisViewsPreparation::Views views)
{
    if (!m_experiment)
        return;
    // The peaks or the unit changed since without starting it over (the
    // peaks of a channel changed while they are detected anew): none of it
    // is shown.
    if (!views.madeOf(*m_experiment, DravisoneModel::CurrentDimensionRR)) {
        if (prepareViewsInBackground())
            return;
        if (m_completing)
            completeOpening();
        else
            refreshAnalysis();
        return;
    }
    m_experiment->recalculate(views.unit, std::move(views.series), std::move(views.counts));
    const bool opening = std::exchange(m_completing, false);
    if (opening) {
        showProgress(m_detectionProgress->value());
        m_ecgView->setExperiment(m_experiment);
    }
    m_ecgView->setMarkers(std::move(views.markers));
    m_intervallogram->usePrepared(std::move(views.intervals), views.intervalsMode, std::move(views.intervalsFrom));
    syncOffset(false);
    attachPanels();
    if (opening) {
        syncOffset(true);
        setControlsMode(SingleRecord);
    }
}

void PageKavrolinthViewRecord::redetectPeaks()
{
    if (!m_experiment)
        return;
    // A new detection takes away what the user made: peaks placed by hand
    // and the segments, which it replaces by the one a record starts with.
    // Peaks as the detector found them and that one segment lose nothing.
    QStringList lost;
    if (!m_experiment->getPeaksAsDetected())
        lost << tr("Все пики, расставленные вручную, будут потеряны.");
    if (!Segment::isDefaultList(m_experiment->segments))
        lost << tr("The record's segments will be lost: %1.").arg(segmentNamesText(m_experiment->segments));
    if (!lost.isEmpty()
        && !AppHelper::confirmDialog(QString(), lost.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + tr("Продолжить?"),
                                     QMessageBox::Information))
        return;
    m_experiment->currentSegment = 0;
    m_experiment->segments.clear();
    m_experiment->redetectPeaks();
    m_recordsTable->resetSegments();
    // A record opened without its row has no row to give it a first segment.
    if (m_experiment->segments.isEmpty())
        m_experiment->segments.append(
            {QCoreApplication::translate("RecordsTableWidget", "Отрезок") + QStringLiteral(" 1"), 0});
    showProgress(0);
    refreshAnalysis();
}

void PageKavrolinthViewRecord::applyDimension()
{
    const auto unit = model->settings()->getDimensionRR();
    // The intervallogram being made is in the unit before.
    if (m_viewsPreparation.isRunning())
        prepareViewsInBackground();
    if (m_experiment && !m_completing)
        m_experiment->recalculate(unit);
    for (BaseDataSequenceWidget *panel : std::as_const(m_panels)) {
        panel->setDimension(int(unit));
        panel->update();
    }
    if (m_experiment && !m_completing) {
        m_statTable->setExperiment(m_experiment);
        m_intervallogram->setExperiment(m_experiment);
    }
}

void PageKavrolinthViewRecord::updateRecordInfo()
{
    m_patientLabel->hide();
    if (m_currentFile.isEmpty() || !m_experiment) {
        m_recordInfoLabel->setToolTip(QString());
        return;
    }
    const EDFDataProvider *provider = m_experiment->dataProvider();
    QStringList shortList;
    QStringList longList;
    const int channels = provider->getChannelCount();
    if (channels > 1) {
        shortList << QString::number(channels) + QLatin1Char(' ') + tr("ch");
        longList << tr("Channels") + QStringLiteral(": ") + QString::number(channels);
    }
    // A file of annotations only has no rate to tell.
    const double rate = provider->getSamplingRate();
    if (channels > 0) {
        shortList << numberText(rate) + QLatin1Char(' ') + tr("Hz");
        longList << tr("Sampling rate") + QStringLiteral(": ") + numberText(rate) + QLatin1Char(' ') + tr("Hz");
    }
    const double seconds = provider->getDurationSeconds();
    const QString duration = TextHelper::TimeToText(seconds, false);
    shortList << duration;
    longList << tr("Duration") + QStringLiteral(": ") + duration + QStringLiteral(" [") + numberText(seconds)
                    + QLatin1Char(' ') + tr("second(s)") + QLatin1Char(']');
    // What acted on the signal: the record's own filters that can act at
    // its rate (a recording may name a low-pass above half of it), then
    // those of the analysis.
    QMap<QString, float> filters;
    const QMap<QString, float> recorded = provider->getPrefilters();
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        if (FilterDesign::frequencyUsable(it.value(), rate))
            filters.insert(it.key(), it.value());
    }
    filters.insert(provider->appliedFilters());
    if (!filters.isEmpty()) {
        longList << QStringLiteral("\n") + tr("Filters");
        for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
            const QString filter = it.key() + QLatin1Char('=') + numberText(it.value()) + QLatin1Char(' ') + tr("Hz");
            shortList << filter;
            longList << filter;
        }
    }
    m_recordInfoLabel->setFacts(QFileInfo(m_currentFile).fileName(),
                                QLatin1Char('(') + TextHelper::join(shortList, QStringLiteral(", ")) + QLatin1Char(')'));
    m_recordInfoLabel->setToolTip(m_currentFile + QStringLiteral("\n\n") + longList.join(QLatin1Char('\n')));
}

QString PageKavrolinthViewRecord::analysisNoticeText() const
{
    if (!m_experiment || m_completing || m_experiment->isDetecting() || !m_experiment->isReady()
        || !m_experiment->detectionFailure().isEmpty())
        return QString();
    const EDFDataProvider *provider = m_experiment->dataProvider();
    const QString file = QStringLiteral("“") + QFileInfo(m_currentFile).fileName() + QStringLiteral("”");
    if (!m_experiment->hasSignal()) {
        return tr("%1 holds no signal to analyse: it has no signal channels. Annotations in the file: %2.")
            .arg(file, QString::number(provider->annotationCount()));
    }
    // A heart beats more than six times a minute; fewer peaks than that say
    // the detection did not see the heart, not a slow rhythm.
    const qsizetype found = m_experiment->peaks.size();
    const double seconds = provider->getDurationSeconds();
    if (double(found) * 10.0 >= seconds && found > 0)
        return QString();
    const int channel = m_experiment->detectionChannel();
    const QString label = provider->getChannelNames().value(channel).trimmed();
    const QString channelText = label.isEmpty() ? QString::number(channel + 1)
                                                : QString::number(channel + 1) + QStringLiteral(" (") + label
                                                      + QLatin1Char(')');
    QString text = found == 0 ? tr("No R peaks were found in channel %1 of %2.").arg(channelText, file)
                              : tr("Only %1 R peaks were found in channel %2 of %3 in %4 s, fewer than one "
                                   "in ten seconds.")
                                    .arg(QString::number(found), channelText, file, numberText(seconds));
    const auto quoted = [](const QString &name) {
        return QStringLiteral("“") + name + QStringLiteral("”");
    };
    text += QLatin1Char(' ')
            + tr("Under %1 choose the channel that holds the ECG in %2, or, for a weak signal, set a larger %3 "
                 "and press %4.")
                  .arg(quoted(m_recalcButton->text()),
                       quoted(QCoreApplication::translate("Generic", "ChannelIndex")),
                       quoted(QCoreApplication::translate("Generic", "Scale")), quoted(m_recalculate->text()));
    return text;
}

void PageKavrolinthViewRecord::updateAnalysisNotice()
{
    if (!m_analysisNotice)
        return;
    QString text = analysisNoticeText();
    // A record cut short after it was written shows as a short one: the
    // page says so whatever the analysis found in what is left.
    if (const EDFDataProvider *provider = m_experiment ? m_experiment->dataProvider() : nullptr) {
        if (const QString shortfall = provider->recordShortfall(); !shortfall.isEmpty()) {
            const QString told = QStringLiteral("“") + QFileInfo(m_currentFile).fileName() + QStringLiteral("”: ")
                                 + shortfall + QLatin1Char('.');
            text = text.isEmpty() ? told : told + QLatin1Char('\n') + text;
        }
    }
    m_analysisNotice->setText(text);
    m_analysisNoticeBox->setVisible(!text.isEmpty() && m_mode == SingleRecord);
}

void PageKavrolinthViewRecord::updatePatientInfo()
{
    m_patientLabel->hide();
    QString text;
    m_patientTexts.clear();
    bool parts = false;
    if (m_experiment) {
        // Their first lines: a label lays its whole text out, and a comment
        // may be a document of megabytes. The tool tip shows more of them
        // where the lines are parts.
        const QString caption[] = {QCoreApplication::translate("Generic", "PatientName"),
                                   QCoreApplication::translate("Generic", "PatientComment")};
        const QString texts[] = {m_experiment->getPatientName(), m_experiment->getPatientComment()};
        for (int i = 0; i < 2; ++i) {
            const QString line = ShownText::firstLine(texts[i]);
            if (line.isEmpty())
                continue;
            const QString kept = ShownText::kept(texts[i]);
            parts = parts || line != kept;
            const QString lineEnd = text.isEmpty() ? QString() : QStringLiteral("\n");
            text += lineEnd + caption[i] + QStringLiteral(": ") + line;
            m_patientTexts << caption[i] + QStringLiteral(": ") + kept;
        }
    }
    const QPoint centre = m_patientLabel->mapToGlobal(m_patientLabel->rect().center());
    m_patientLabel->setFullText(text, parts ? ShownText::tooltipText(m_patientTexts, m_patientLabel, centre) : QString());
    m_patientLabel->setVisible(!text.isEmpty() && m_mode == SingleRecord);
}

// --- Files ---------------------------------------------------------------------------------------

void PageKavrolinthViewRecord::openRecordDialog(const QString &startFolder, const QString &targetFolder)
{
    if (!model)
        return;
    QString start = startFolder;
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = model->recordsFolder();
    if (!m_currentFile.isEmpty() && QFileInfo::exists(m_currentFile))
        start = QFileInfo(m_currentFile).absolutePath();
    const QString filter = tr("EDF/BDF file") + QStringLiteral(" (*.edf *.bdf)") + QStringLiteral(";;")
                           + tr("Text Data File") + QStringLiteral(" (*.tdf)");
    QString file = RecordsDialogs::current().openFileName(tr("Open EDF or BDF file"), start, filter);
    if (file.isEmpty())
        return;
    QElapsedTimer sinceChosen;
    sinceChosen.start();

    // A text copy the recording still writes is refused before it is
    // converted, as the record itself is.
    if (refusedWhileRecorded(file))
        return;
    QString target = targetFolder;
    if (target.isEmpty() || !QFileInfo(target).isDir())
        target = model->recordsFolder();
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    if (file.endsWith(QLatin1String(".tdf"), Qt::CaseInsensitive)) {
        MessageBoxRequest ask;
        ask.icon = QMessageBox::Warning;
        ask.title = tr("Внимание!");
        ask.text = tr("Этот файл будет сконвертирован в EDF.") + QStringLiteral("\r\n") + tr("Продолжить?");
        ask.buttons = {{QCoreApplication::translate("Generic", "Yes"), QMessageBox::YesRole},
                       {QCoreApplication::translate("Generic", "No"), QMessageBox::NoRole}};
        if (MessageBoxes::current().exec(ask) == 0)
            convertTextData(file, target, sinceChosen);
        return;
    }

    m_releasedRecord.clear();
    // The file is opened first, where it lies: only one that opens is
    // offered for a copy, and the page says it is opening meanwhile.
    releaseExperiment();
    leaveViewedOnce(file);
    m_currentFile = file;
    m_intake->start(file, target, !RecordFileOperations::liesIn(file, model->recordsFolder()), sinceChosen);
    showOpening(file);
}

void PageKavrolinthViewRecord::convertTextData(const QString &tdf, const QString &targetFolder,
                                               const QElapsedTimer &sinceChosen)
{
    // One that lies in the records folder makes its record there, beside
    // it; one from elsewhere is made in the records folder, or beside it to
    // be viewed just this time, as the user says.
    QString edf;
    bool viewedOnce = false;
    if (RecordFileOperations::liesIn(tdf, model->recordsFolder())) {
        edf = RecordFileOperations::conversionTarget(tdf);
    } else if (AppHelper::confirmDialog(QString(), RecordFileOperations::copyQuestion(), QMessageBox::Information)) {
        edf = RecordFileOperations::copyTarget(targetFolder,
                                               QFileInfo(RecordFileOperations::edfPathFor(tdf)).fileName());
    } else {
        edf = RecordFileOperations::conversionTarget(tdf);
        viewedOnce = true;
    }
    if (RecordExportNames::refuseRecordFile({}, edf))
        return;
    m_releasedRecord.clear();
    releaseExperiment();
    leaveViewedOnce(edf);
    m_currentFile = edf;
    m_conversion->start(tdf, edf, viewedOnce, sinceChosen);
    showOpening(edf);
}

void PageKavrolinthViewRecord::leaveViewedOnce(const QString &next)
{
    if (m_viewedOnce.isEmpty() || next == m_viewedOnce)
        return;
    RecordFileOperations::removeViewedOnce(std::exchange(m_viewedOnce, QString()));
}

void PageKavrolinthViewRecord::showCopiedRecord(const QString &copy)
{
    QString folder = QFileInfo(copy).absolutePath() + QLatin1Char('/');
    folder.remove(m_recordsTable->recordsFolder);
    QTreeWidgetItem *folderItem = folder.isEmpty() || folder == QLatin1String("/")
                                      ? static_cast<QTreeWidgetItem *>(m_recordsTable->rootItem)
                                      : m_recordsTable->folderItemForPath(folder);
    if (!folderItem)
        return;
    // The tree may have been built again meanwhile, and list the copy already.
    QTreeWidgetItem *item = m_recordsTable->rowOf(copy);
    if (!item)
        item = m_recordsTable->addFileItem(folderItem, QFileInfo(copy).fileName());
    // Chosen only while the page is to open it.
    if (item && m_currentFile == copy)
        m_recordsTable->checkItem(item, true);
}

void PageKavrolinthViewRecord::exportToTdf()
{
    if (m_currentFile.isEmpty() || !m_currentFile.contains(QLatin1String(".edf")) || !m_experiment)
        return;
    RecordTdfExport::exportToTdf(this, m_currentFile);
}

void PageKavrolinthViewRecord::saveChanges()
{
    // One save at a time: the one under way shows its progress.
    if (!m_experiment || m_saveAcross)
        return;
    MessageBoxRequest ask;
    ask.icon = QMessageBox::Warning;
    ask.title = tr("Сохранение изменений");
    ask.text = tr("Нажмите 'Сохранить', чтобы внести изменения в открытый файл\n(все данные этого файла будут "
                  "безвозратно перезаписаны)\n\nНажмите 'Сохранить как' для выбора нового имени файла");
    ask.buttons = {{tr("Save"), QMessageBox::AcceptRole},
                   {tr("Save as"), QMessageBox::AcceptRole},
                   {tr("Cancel"), QMessageBox::RejectRole}};
    ask.escapeButton = 2;
    ask.parent = this;
    const int answer = MessageBoxes::current().exec(ask);
    QString target;
    if (answer == 1) {
        target = RecordsDialogs::current().saveFileName(tr("Save as"), m_currentFile,
                                                        QStringLiteral("EDF Files (*.edf *.bdf)"));
        if (target.isEmpty())
            return;
        // The record's own name is a save in place; any other file of a
        // record (another's settings or log under an EDF name) is refused
        // with the reason, as every file the user picks to write is.
        if (QFileInfo(target) != QFileInfo(m_currentFile) && RecordExportNames::refuseRecordFile({}, target))
            return;
    } else if (answer != 0) {
        return;
    }
    QElapsedTimer sinceChosen;
    sinceChosen.start();
    QString error;
    bool otherFileSystem = false;
    if (!RecordFileOperations::saveFiltered(m_experiment, target, &error, &otherFileSystem)) {
        if (otherFileSystem) {
            saveAcross(target, sinceChosen);
            return;
        }
        tellSaveFailed(error);
        return;
    }
    openSaved(target);
}

void PageKavrolinthViewRecord::openSaved(const QString &target)
{
    // Its analysis is on its way to the disk beside it.
    if (!target.isEmpty() && QFileInfo(target) != QFileInfo(m_currentFile))
        m_saveFailures->noteSavedAs(RecordFileOperations::settingsPathOf(target));
    openFile(m_experiment->dataProvider()->path());
}

void PageKavrolinthViewRecord::tellSaveFailed(const QString &error)
{
    AppHelper::warningMessage(tr("Ошибка сохранения") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                              QString(), QMessageBox::Warning);
}

void PageKavrolinthViewRecord::saveAcross(const QString &target, const QElapsedTimer &sinceChosen)
{
    // The filtered copy of a day-long record is a gigabyte and more: copied
    // beside the target on a worker while the page goes on with the record
    // as it is, and put in place once it is whole. Leaving the record
    // cancels it.
    const QString source = m_experiment->dataProvider()->filteredCopyPath();
    const QString copy = FileReplace::createSibling(target);
    if (copy.isEmpty()) {
        AppHelper::warningMessage(tr("Ошибка сохранения") + QStringLiteral("\n")
                                      + tr("No file can be made beside \"%1\"").arg(QDir::toNativeSeparators(target)),
                                  QString(), QMessageBox::Warning);
        return;
    }
    auto *job = new FileTransferJob(this, tr("Save as"), tr("Saving \"%1\"").arg(QFileInfo(target).fileName()),
                                    sinceChosen);
    job->hold({target}, FilesInUse::Use::Copy);
    m_saveAcross = job;
    struct Copied
    {
        bool ok = false;
        QString error;
    };
    const QPointer<Experiment> saving = m_experiment;
    job->start(
        [source, copy](const FileTransferJob::Step &step) {
            Copied copied;
            // On the disk before the filtered copy it was made from goes.
            copied.ok = FileReplace::copyContent(source, copy, true, step, &copied.error);
            return copied;
        },
        [this, saving, source, copy, target](Copied copied) {
            if (!copied.ok) {
                // Cancelled (or the record left): nothing was saved, nothing
                // to say.
                if (!copied.error.isEmpty())
                    AppHelper::warningAside(tr("Ошибка сохранения") + QStringLiteral("\n")
                                            + tr("Cannot copy \"%1\" to \"%2\": %3")
                                                  .arg(QDir::toNativeSeparators(source),
                                                       QDir::toNativeSeparators(target), copied.error));
                return;
            }
            QString error;
            if (!saving || saving != m_experiment) {
                FileDisposal::remove(copy);
                return;
            }
            const bool placed = RecordFileOperations::saveCopied(m_experiment, copy, source, target, &error);
            if (!placed && m_experiment->dataProvider()->path() != target)
                FileDisposal::remove(copy);
            if (!placed) {
                tellSaveFailed(error);
                return;
            }
            openSaved(target);
        });
}

// --- Exports of other units ----------------------------------------------------------------

void PageKavrolinthViewRecord::exportRRIntervals(const QList<BaseItem *> &items)
{
    RecordsRRExport::Context context;
    context.currentFile = m_currentFile;
    context.openAnalysis = m_experiment;
    // Only while it shows these very segments.
    context.overallTable = m_mode == MultipleRecords ? m_overallTable : nullptr;
    context.settings = model->settings();
    context.parent = this;
    RecordsRRExport::exportRRIntervals(items, context);
}

void PageKavrolinthViewRecord::exportSignalPdf()
{
    if (m_experiment)
        SignalPrintout::exportSignalPdf(this, m_currentFile, m_experiment, *m_ecgView->graph());
}

void PageKavrolinthViewRecord::exportReportPdf()
{
    if (m_experiment)
        RecordReportPdf::exportReportPdf(m_currentFile, m_experiment, m_panels, this);
}

void PageKavrolinthViewRecord::showExportNotice(const QString &path, bool opened)
{
    // The name never wider than the bar, where the words around it wrap.
    const QList<int> sizes = m_mainSplitter->sizes();
    const int width = sizes.size() > 1 ? sizes.at(1) : 0;
    const QString name = m_exportStatus->fontMetrics().elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle,
                                                                  std::clamp(width - 40, 80, 360));
    m_exportStatus->setText(opened ? tr("Exported to %1").arg(name)
                                   : tr("Exported to %1, which no program opened").arg(name));
    m_exportStatus->setToolTip(QDir::toNativeSeparators(path));
    arrangeBottomBar(width);
    m_exportStatus->show();
    m_exportStatusTimer->start();
}
