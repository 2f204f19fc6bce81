#include <QtTest>

#include "AnalysedRecord.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ECGGraphic.h"
#include "ECGGraphicSettingsButton.h"
#include "BackgroundWork.h"
#include "FileDisposal.h"
#include "FileReplace.h"
#include "FileTransferJob.h"
#include "HeldCopy.h"
#include "EDFDataProvider.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "EDFWriter.h"
#include "EdfFileLayer.h"
#include "ExportJob.h"
#include "FakeDiscoveryAgent.h"
#include "FileSizeLimit.h"
#include "FilesInUse.h"
#include "GeneralDataGraphic.h"
#include "GlobalConsole.h"
#include "GraphicScaleSettingsWidget.h"
#include "ImportFromZipAction.h"
#include "LanguageContext.h"
#include "HeldSettingsWrite.h"
#include "Latch.h"
#include "OverallTable.h"
#include "PageKavrolinthViewRecord.h"
#include "PeakTimesText.h"
#include "PoincarePlot.h"
#include "PropertyTestSupport.h"
#include "RecordSummary.h"
#include "RecordingDesktopServices.h"
#include "RecordsFixture.h"
#include "RecordsRRExport.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "RenameAction.h"
#include "RhythmogrammLayout.h"
#include "RhythmogrammWidget.h"
#include "RootItem.h"
#include "RRStatTable.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "SegmentItem.h"
#include "SettingsSaves.h"
#include "SlowRecordReads.h"
#include "SparseRecord.h"
#include "StringPropertyView.h"
#include "TDFConverter.h"
#include "TestSupport.h"
#include "UnprivilegedUser.h"
#include "WidgetTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QScopeGuard>
#include <QSplitter>
#include <QTextDocument>
#include <QThread>
#include <QToolTip>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A record whose analysis is stored: `intervals` accepted RR intervals of
// 800 ms, its segments as given.
bool writeRecord(const QString &path, int intervals, const QList<Segment> &segments = {{"Segment 1", 0}},
                 const QString &patient = QString(), const QString &comment = QString())
{
    kavtest::AnalysedRecord record;
    record.rate = 50;
    record.seconds = intervals * 8 / 10 + 2;
    record.peaks = kavtest::peaksOf(intervals, {800});
    record.segments = segments;
    record.name = patient;
    record.comment = comment;
    return kavtest::writeAnalysedRecord(path, record);
}

// Thirty seconds of a flat signal and no analysis stored beside it.
bool writeFlatRecord(const QString &path)
{
    EDFWriter writer(path, {QStringLiteral("ECG")}, 100, {}, {5000.0});
    return writer.isFileOpen() && writer.writeData(QList<QList<float>>{QList<float>(3000, 0.0f)}) && writer.close();
}

// Three hours of the shared ECG record (its half hour six times over),
// without an analysis: more than ten thousand R peaks to detect.
bool writeThreeHourEcg(const QString &path)
{
    QFile raw(kavtest::sharedDataPath("ecg/mitdb-100.i16"));
    if (!raw.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = raw.readAll();
    QList<float> samples;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.append(-float(qint16(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    QList<float> all;
    for (int copy = 0; copy < 6; ++copy)
        all.append(samples);
    EDFWriter writer(path, {QStringLiteral("ECG")}, 360, {}, {5000.0});
    return writer.isFileOpen() && writer.writeData(QList<QList<float>>{all}) && writer.close();
}

// `seconds` of the shared reference ECG in one channel at 360 Hz, without
// an analysis beside it.
bool writeEcgRecord(const QString &path, int seconds)
{
    const QList<float> ecg = kavtest::referenceEcg().mid(0, seconds * 360);
    EDFWriter writer(path, {QStringLiteral("ECG")}, 360, {}, {5000.0});
    return ecg.size() == seconds * 360 && writer.isFileOpen() && writer.writeData(QList<QList<float>>{ecg})
           && writer.close();
}

// Whether this is the R-peak detection's worker, which reads the record's
// channel through a handle of its own.
bool onDetectionThread()
{
    return QThread::currentThread()->objectName() == QLatin1String("R-peak detection");
}

QList<Segment> numbered(int count, int start = 0)
{
    QList<Segment> list;
    for (int i = 1; i <= count; ++i)
        list.append({QStringLiteral("Segment %1").arg(i), start});
    return list;
}

// A day-long record that costs next to nothing to write (a sparse file,
// flat after its first minute) with its analysis stored, so that opening
// it finds no peaks anew.
bool writeDayRecord(const QString &path)
{
    if (!recordstest::writeSparseRecord(path, 250, 24 * 3600, 60))
        return false;
    {
        Experiment analysis(path, true);
        analysis.setRRData(QStringLiteral("0"));
        analysis.reload();
        analysis.setPeaks(kavtest::peaksOf(100, {800}));
        analysis.segments = numbered(1);
    }
    SettingsSaves::settle(path + ".settings");
    return true;
}

// A day of text as the program's text export writes it: one channel at
// `rate` Hz, its sample count announced.
bool writeDayOfText(const QString &path, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 rows = qint64(rate) * 24 * 3600;
    QByteArray text = "Frequency;" + QByteArray::number(rate) + ".00;Samples;"
                      + QByteArray::number(rows).rightJustified(8, '0') + "\r\nECG\r\n";
    for (qint64 r = 0; r < rows; ++r) {
        text += QByteArray::number(std::sin(double(r) * 0.3) * 500.0, 'f', 2) + "\r\n";
        if (text.size() > (1 << 20)) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return file.write(text) == text.size();
}

// The data records the file layer writes, and those of them written on the
// window's thread, while one lives.
struct RecordWrites
{
    RecordWrites()
    {
        windowThread = QThread::currentThread();
        all = 0;
        onTheWindowThread = 0;
        edf_set_record_written_hook([](long long) {
            ++all;
            if (QThread::currentThread() == windowThread)
                ++onTheWindowThread;
        });
    }
    ~RecordWrites() { edf_set_record_written_hook(nullptr); }
    RecordWrites(const RecordWrites &) = delete;
    RecordWrites &operator=(const RecordWrites &) = delete;

    static inline QThread *windowThread = nullptr;
    static inline std::atomic<int> all{0};
    static inline std::atomic<int> onTheWindowThread{0};
};

// The application model over a temporary data folder, the records page on
// it, and the page's questions and file dialogs answered by the test.
struct PageFixture
{
    PageFixture()
    {
        DravisoneModel::discoveryAgentFactory = [] { return new FakeDiscoveryAgent; };
        model = std::make_unique<DravisoneModel>(dir.path() + QStringLiteral("/"));
        records = model->recordsFolder();
    }
    ~PageFixture()
    {
        page.reset();
        model.reset();
        DravisoneModel::discoveryAgentFactory = nullptr;
    }

    // Builds the page after the records were written, shown at width x height.
    bool show(int width = 1600, int height = 800)
    {
        page = std::make_unique<PageKavrolinthViewRecord>(model.get());
        page->resize(width, height);
        page->show();
        return QTest::qWaitForWindowExposed(page.get());
    }

    template<typename T>
    T *child(const char *name) const
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }

    bool shown(const char *name) const
    {
        auto *widget = child<QWidget>(name);
        return widget && widget->isVisibleTo(page.get());
    }

    bool actionShown(const char *name) const
    {
        auto *action = child<QAction>(name);
        return action && action->isVisible();
    }

    // The segment row `index` of the record at path.
    SegmentItem *segmentRow(const QString &path, int index) const
    {
        RecordsTableWidget *table = page->recordsTable();
        QTreeWidgetItem *record = table->findItemByPath(path);
        if (!record)
            return nullptr;
        for (int i = 0; i < record->childCount(); ++i) {
            auto *row = dynamic_cast<SegmentItem *>(record->child(i));
            if (row && row->indexInRecord() == index)
                return row;
        }
        return nullptr;
    }

    // The texts of the message boxes that named the file.
    QStringList toldAbout(const QString &path) const
    {
        QStringList texts;
        for (const MessageBoxRequest &box : boxes.shown())
            if (box.text.contains(QDir::toNativeSeparators(path)))
                texts << box.text;
        return texts;
    }

    // A selection, and the opening of its record.
    void select(const QList<BaseItem *> &rows)
    {
        emit page->recordsTable()->filesSelected(rows);
        settle();
    }

    // A day record (writeDayRecord), with a text data file written along
    // with its exports, chosen on the page shown and its analysis ready.
    bool showDayRecord()
    {
        const QString day = records + "day.edf";
        if (!writeDayRecord(day))
            return false;
        model->settings()->setRecordTDFAlongside(true);
        if (!show())
            return false;
        select({segmentRow(day, 0)});
        return QTest::qWaitFor([this] { return page->experiment() && page->experiment()->isReady(); }, 20000);
    }

    // Ann's record a.edf of 400 beats in two segments, shown on the page
    // with a high-pass filter, its filtered copy in place; its path.
    QString showFilteredRecord()
    {
        const QString a = records + "a.edf";
        if (!writeRecord(a, 400, numbered(2), "Ann") || !show())
            return QString();
        open(a);
        if (!page->experiment())
            return QString();
        page->experiment()->setHPF(1.0f);
        if (!QTest::qWaitFor([this] { return !page->experiment()->isFiltering(); }, 10000))
            return QString();
        return a;
    }

    // Opens the record as the page does, and waits until it is open or refused.
    void open(const QString &path)
    {
        page->openFile(path);
        settle();
    }

    // The record file is opened on a worker; its analysis follows from the event loop.
    bool settle() const
    {
        return QTest::qWaitFor([this] { return !page->isOpening(); }, 10000);
    }

    QTemporaryDir dir;
    std::unique_ptr<DravisoneModel> model;
    QString records;
    ScriptedMessageBoxes boxes;
    ScriptedRecordsDialogs dialogs;
    std::unique_ptr<PageKavrolinthViewRecord> page;
};

// The R-peak detection's reads of a record, while it lives (the reads of
// other threads pass): each one runs `onRead`, or, without it, holds the
// worker after its read until open(). Its end lets every worker go, the
// page's first, before reads are left alone again.
class DetectionReads
{
public:
    explicit DetectionReads(PageFixture &fixture, std::function<void()> onRead = {}) : m_fixture(fixture)
    {
        m_reads.emplace([this, onRead = std::move(onRead)] {
            if (!onDetectionThread())
                return;
            if (onRead)
                onRead();
            else
                m_latch.hold();
        });
    }
    ~DetectionReads()
    {
        m_latch.open();
        m_fixture.page.reset();
        BackgroundWork::settleAbandoned();
        m_reads.reset();
    }
    DetectionReads(const DetectionReads &) = delete;
    DetectionReads &operator=(const DetectionReads &) = delete;

    bool holding() const { return m_latch.holding(); }
    void open() { m_latch.open(); }

private:
    PageFixture &m_fixture;
    kavtest::Latch m_latch;
    std::optional<recordstest::SlowRecordReads> m_reads;
};

} // namespace

class tst_RecordsPage : public QObject
{
    Q_OBJECT
private slots:
    // The page's questions and warnings are checked as an English user reads them.
    void initTestCase() { QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QString("en_US")); }
    void withoutAModelThePageIsEmpty();
    void controlsFollowTheSelection_data();
    void controlsFollowTheSelection();
    void anotherSegmentOfTheOpenRecordDoesNotReopenIt();
    void peaksNotStoredAreFoundInTheBackground();
    void recordWithoutSignalOpensWithANotice();
    void noticeWhenAChannelGivesHardlyAnyPeaks();
    void aDetectionThatCannotReadTheRecordIsToldOnce();
    void aRecordGoneDuringItsDetectionIsLeft_data();
    void aRecordGoneDuringItsDetectionIsLeft();
    void openFileWarnings_data();
    void openFileWarnings();
    void openFileWarningInRussian_data();
    void openFileWarningInRussian();
    void theWindowStaysLiveWhileARecordOpens();
    void manyPeaksAreHandedOverFromAWorker();
    void aStoredDayReopensAsTheWindowsThreadWouldMakeIt();
    void quickChoicesEndOnTheLastRecord_data();
    void quickChoicesEndOnTheLastRecord();
    void theOverallTableNamesARecordItCannotOpen_data();
    void theOverallTableNamesARecordItCannotOpen();
    void aSegmentChosenWhileItsRecordOpensIsShown();
    void aStoredAnalysisArrivesAfterTheRecordOpens();
    void handEditsLeaveTheViewsOfAFreshBuild_data();
    void handEditsLeaveTheViewsOfAFreshBuild();
    void anotherOpeningOrClosingWhileOpeningLeavesNoFileHeld_data();
    void anotherOpeningOrClosingWhileOpeningLeavesNoFileHeld();
    void offsetRange_data();
    void offsetRange();
    void aStartBeyondTheRangeMovesToItsEnd();
    void scaleControlsSwitchAtAThousandPixels_data();
    void scaleControlsSwitchAtAThousandPixels();
    void resizingGivesTheTableAFifth();
    void chosenBorderComesBack_data();
    void chosenBorderComesBack();
    void longTextsLeaveTheTreeItsWidth_data();
    void longTextsLeaveTheTreeItsWidth();
    void scaleDeltasMoveTheSettings();
    void recordLabelAndToolTip();
    void patientTooltipFitsTheScreen_data();
    void patientTooltipFitsTheScreen();
    void segmentRowsAndIndexesAgree();
    void redetectionAsksFirst();
    void redetectionAsksOnlyAfterPicksByHand();
    void redetectionAsksBeforeTheUsersWorkIsLost_data();
    void redetectionAsksBeforeTheUsersWorkIsLost();
    void redetectionKeepsTheRecordsRowCurrent_data();
    void redetectionKeepsTheRecordsRowCurrent();
    void viewHeightsAreRemembered();
    void releasingTheRecordWritesItsAnalysis();
    void aRecordLeftAsItWasReadIsNotWrittenAgain();
    void editsThatCannotBeSavedAreToldOnce_data();
    void editsThatCannotBeSavedAreToldOnce();
    void segmentEditsThatCannotBeSavedAreToldBeforeTheEnd_data();
    void segmentEditsThatCannotBeSavedAreToldBeforeTheEnd();
    void segmentEditsOfTheOverallViewAreWrittenOrTold_data();
    void quickTypingOfTheSubjectKeepsEveryKey_data();
    void quickTypingOfTheSubjectKeepsEveryKey();
    void aCommentWithControlCharactersOpensAsWritten();
    void segmentEditsOfTheOverallViewAreWrittenOrTold();
    void segmentEditsOfARecordInTransferAreRefused_data();
    void segmentEditsOfARecordInTransferAreRefused();
    void poincareRangeIsStoredAfterItsPaint();
    void importOverTheOpenRecordKeepsTheImportedAnalysis();
    void openDialogConvertsAndCopies();
    void openDialogRefusesWhatDoesNotOpen_data();
    void openDialogRefusesWhatDoesNotOpen();
    void openDialogCopiesOnAWorker_data();
    void openDialogCopiesOnAWorker();
    void openDialogDeclinedCopyOpensInPlace();
    void openDialogStopsWhenConversionIsDeclined_data();
    void openDialogStopsWhenConversionIsDeclined();
    void openDialogConversionKeepsTheRecordBeside();
    void openDialogRefusesATextCopyBeingRecorded();
    void openDialogTellsACutShortFile();
    void openDialogNeverOffersACopyInsideTheRecords_data();
    void openDialogNeverOffersACopyInsideTheRecords();
    void openDialogConvertsADayOnAWorker_data();
    void openDialogConvertsADayOnAWorker();
    void aConversionViewedOnceLeavesNothing_data();
    void aConversionViewedOnceLeavesNothing();
    void aFailedConversionSaysWhy();
    void saveWithAFailingRenameKeepsTheRecord();
    void saveAsMovesTheAnalysisWithTheRecord();
    void saveAsDoesNotWaitForTheAnalysisWrite();
    void saveAsRefusesAnotherRecordsFile();
    void saveAsToAnotherFileSystemRunsOnAWorker_data();
    void saveAsToAnotherFileSystemRunsOnAWorker();
    void saveAsWhoseAnalysisCannotBeWrittenIsToldOnce();
    void savedFiltersAreNotAppliedAgain_data();
    void savedFiltersAreNotAppliedAgain();
    void tdfExportNeverWritesOverTheRecord();
    void tdfExportOutOfRoomLeavesNone();
    void exportsOfARecordWithoutSignalAreRefused_data();
    void exportsOfARecordWithoutSignalAreRefused();
    void theTreeTakesThePageWhenTheRecordCloses_data();
    void theTreeTakesThePageWhenTheRecordCloses();
    void aRefusedRenameKeepsTheRecordOpen_data();
    void aRefusedRenameKeepsTheRecordOpen();
    void aRenamedRecordOpensUnderItsNewName_data();
    void aRenamedRecordOpensUnderItsNewName();
    void returnOpensTheCurrentRow_data();
    void returnOpensTheCurrentRow();
    void openingLeavesTheKeysWithTheTree_data();
    void openingLeavesTheKeysWithTheTree();
    void exportMenuWritesAndOpens_data();
    void exportMenuWritesAndOpens();
    void exportOfADayRunsBehindAProgressWindow_data();
    void exportOfADayRunsBehindAProgressWindow();
    void exportsOfADayStopWithCancelOrThePage_data();
    void exportsOfADayStopWithCancelOrThePage();
};

void tst_RecordsPage::withoutAModelThePageIsEmpty()
{
    PageKavrolinthViewRecord page(nullptr);
    QVERIFY(page.children().isEmpty() || !page.findChild<QSplitter *>());
    page.openFile(QStringLiteral("/nowhere.edf"));
    QVERIFY(!page.experiment());
}

void tst_RecordsPage::controlsFollowTheSelection_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("tdfAlongside");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("analysis"); // recalculation, unit, ECG view and panels
    QTest::addColumn<bool>("exportButton");
    QTest::addColumn<bool>("overall");
    QTest::addColumn<bool>("offsetRow");
    QTest::addColumn<bool>("pdfActions");
    QTest::addColumn<bool>("tdfAction");
    QTest::addColumn<bool>("open");
    using P = PageKavrolinthViewRecord;
    QTest::newRow("none") << 0 << true << int(P::NoSelection) << false << false << false << false << false << false
                          << false;
    QTest::newRow("one") << 1 << false << int(P::SingleRecord) << true << true << false << true << true << false
                         << true;
    QTest::newRow("one, TDF alongside") << 1 << true << int(P::SingleRecord) << true << true << false << true << true
                                        << true << true;
    QTest::newRow("two, TDF alongside") << 2 << true << int(P::MultipleRecords) << false << true << true << false
                                        << false << false << false;
}

void tst_RecordsPage::controlsFollowTheSelection()
{
    QFETCH(int, selected);
    QFETCH(bool, tdfAlongside);
    QFETCH(int, mode);
    QFETCH(bool, analysis);
    QFETCH(bool, exportButton);
    QFETCH(bool, overall);
    QFETCH(bool, offsetRow);
    QFETCH(bool, pdfActions);
    QFETCH(bool, tdfAction);
    QFETCH(bool, open);

    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(writeRecord(b, 400));
    f.model->settings()->setRecordTDFAlongside(tdfAlongside);
    QVERIFY(f.show());

    // At start only the table is there, the analysis side with its empty
    // bar hidden: the tree has the page.
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::NoSelection);
    QVERIFY(f.shown("recordsTable"));
    QVERIFY(!f.shown("bottomBar"));
    QCOMPARE(f.child<QWidget>("recordsTable")->width(), f.page->width());
    for (const char *hidden : {"exportButton", "recalcButton", "unitControl", "analysisSplitter", "overallTable",
                               "offsetRow", "recordInfoLabel", "scaleSettingsButton", "scaleSettingsWidget"})
        QVERIFY2(!f.shown(hidden), hidden);

    // From one record open first, so every row has something to release.
    f.select({f.segmentRow(a, 0)});
    QVERIFY(f.page->experiment());
    QList<BaseItem *> rows{f.segmentRow(a, 0), f.segmentRow(b, 0)};
    f.select(rows.mid(0, selected));

    QCOMPARE(int(f.page->mode()), mode);
    QCOMPARE(f.shown("bottomBar"), selected > 0);
    for (const char *name : {"recalcButton", "unitControl", "analysisSplitter", "recordInfoLabel"})
        QVERIFY2(f.shown(name) == analysis, name);
    QCOMPARE(f.shown("exportButton"), exportButton);
    QCOMPARE(f.shown("overallTable"), overall);
    QCOMPARE(f.shown("offsetRow"), offsetRow);
    QCOMPARE(f.actionShown("signalPdfAction"), pdfActions);
    QCOMPARE(f.actionShown("reportPdfAction"), pdfActions);
    QCOMPARE(f.actionShown("exportTdfAction"), tdfAction);
    QVERIFY(f.actionShown("rrExportAction"));
    QCOMPARE(f.page->experiment() != nullptr, open);
    // One of the two scale controls goes with the analysis, neither without.
    QCOMPARE(f.shown("scaleSettingsButton") || f.shown("scaleSettingsWidget"), analysis);

    // The setting shows the TDF export at once in the one-record mode only.
    f.model->settings()->setRecordTDFAlongside(!tdfAlongside);
    QCOMPARE(f.actionShown("exportTdfAction"), mode == PageKavrolinthViewRecord::SingleRecord && !tdfAlongside);
}

void tst_RecordsPage::anotherSegmentOfTheOpenRecordDoesNotReopenIt()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 1000, {{"Segment 1", 0}, {"Segment 2", 500}}));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    Experiment *opened = f.page->experiment();
    QVERIFY(opened);
    f.select({f.segmentRow(a, 1)});
    QCOMPARE(f.page->experiment(), opened);
    QCOMPARE(opened->currentSegment, 1);
    QCOMPARE(f.child<QSpinBox>("offsetSpinBox")->value(), 501);
    QCOMPARE(opened->spectrumOffset(), 500);
}

void tst_RecordsPage::peaksNotStoredAreFoundInTheBackground()
{
    PageFixture f;
    const QString a = f.records + "fresh.edf";
    QVERIFY(writeFlatRecord(a));
    QVERIFY(f.show());
    f.open(a);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    // Opening returned before the peaks were there: the window stays live.
    QVERIFY(!experiment->isReady());
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    QVERIFY(f.shown("detectionProgress"));
    auto *stats = f.page->findChild<RRStatTable *>();
    QVERIFY(!stats->experiment());

    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 20000);
    QVERIFY(!f.shown("detectionProgress"));
    QCOMPARE(stats->experiment(), experiment);
    QCOMPARE(f.page->experiment(), experiment);
}

// An annotation-only record (a hypnogram): the opening completes at once,
// the page says in itself, naming the file, that there is no signal and how
// many annotations the file holds, and draws no empty views; no box.
void tst_RecordsPage::recordWithoutSignalOpensWithANotice()
{
    PageFixture f;
    const QString path = f.records + "hypnogram.edf";
    {
        EDFWriter writer(path, QList<QString>{}, 1, {}, {});
        QVERIFY(writer.isFileOpen());
        for (int i = 0; i < 3; ++i)
            writer.addAnnotation(QStringLiteral("Sleep stage W"), i * 300, 300);
        QVERIFY(writer.close(true));
    }
    {
        EDFDataProvider provider(path);
        QVERIFY(provider.isValid());
        QCOMPARE(provider.getChannelCount(), 0);
        QCOMPARE(provider.annotationCount(), 3);
    }
    QVERIFY(f.show());
    f.open(path);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 5000);
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    QVERIFY(!f.shown("detectionProgress"));
    QVERIFY(f.shown("analysisNotice"));
    QCOMPARE(f.child<QLabel>("analysisNotice")->text(),
             QString("“hypnogram.edf” holds no signal to analyse: it has no signal channels. "
                     "Annotations in the file: 3."));
    QVERIFY(!f.shown("analysisSplitter"));
    QVERIFY(f.shown("recordInfoLabel"));
    QVERIFY(f.boxes.shown().isEmpty());

    // The next record is analysed as usual, without the notice.
    const QString next = f.records + "next.edf";
    QVERIFY(writeRecord(next, 100));
    f.open(next);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 5000);
    QVERIFY(!f.shown("analysisNotice"));
    QVERIFY(f.shown("analysisSplitter"));
}

// A channel without R peaks (here a flat one) or with fewer than one in ten
// seconds: the page says so with the channel and what to try; the other
// channel, which holds the ECG, ends the notice.
void tst_RecordsPage::noticeWhenAChannelGivesHardlyAnyPeaks()
{
    PageFixture f;
    const QString path = f.records + "two.edf";
    constexpr int kRate = 360;
    const QList<float> ecg = kavtest::referenceEcg().mid(0, 60 * kRate);
    QCOMPARE(ecg.size(), 60 * kRate);
    {
        EDFWriter writer(path, {QStringLiteral("Flat"), QStringLiteral("ECG")}, kRate, {}, {5000.0});
        QVERIFY(writer.isFileOpen());
        QVERIFY(writer.writeData(QList<QList<float>>{QList<float>(ecg.size(), 0.0f), ecg}));
        QVERIFY(writer.close());
    }
    QVERIFY(f.show());
    f.open(path);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QVERIFY(!f.shown("analysisNotice")); // not while the peaks are being found
    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 20000);
    QVERIFY(experiment->peaks.isEmpty());
    const QString hint = " Under “Recalculation” choose the channel that holds the ECG in “Channel "
                         "index”, or, for a weak signal, set a larger “Scale” and press "
                         "“Recalculate”.";
    QTRY_VERIFY(f.shown("analysisNotice"));
    auto *notice = f.child<QLabel>("analysisNotice");
    QCOMPARE(notice->text(), "No R peaks were found in channel 1 (Flat) of “two.edf”." + hint);
    QVERIFY(f.shown("analysisSplitter")); // the signal is there to look at

    // Peaks edited down to five over the minute.
    experiment->setPeaks({1000, 2000, 3000, 4000, 5000});
    emit f.child<ECGGraphic>("ecgView")->changed();
    QCOMPARE(notice->text(), "Only 5 R peaks were found in channel 1 (Flat) of “two.edf” in 60 s, "
                             "fewer than one in ten seconds." + hint);

    experiment->setChannelIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady() && !experiment->isDetecting(), 20000);
    QTRY_VERIFY(!f.shown("analysisNotice"));
    QVERIFY(experiment->peaks.size() > 60);
    QVERIFY(f.boxes.shown().isEmpty());
}

// The record cut short under the detection as it reads the channel (as a
// stick pulled or a failing disk leave it): one box names the file and the
// reason, and nothing else is said of the detection, neither that no peaks
// were found nor what to try; nothing of it is stored beside the record, so
// the record stays open to look at and its next opening detects again.
void tst_RecordsPage::aDetectionThatCannotReadTheRecordIsToldOnce()
{
    PageFixture f;
    const QString path = f.records + "cut.edf";
    // Half an hour: the detection reads it in a few pieces, and the first
    // one read leaves more to come.
    QVERIFY(writeEcgRecord(path, 1800));
    const qint64 whole = QFileInfo(path).size();
    std::atomic<bool> cut{false};
    const DetectionReads reads(f, [&] {
        if (!cut.exchange(true))
            QFile(path).resize(whole / 4);
    });
    QVERIFY(f.show());
    f.open(path);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->isAnalysisShown(), 20000);
    QVERIFY(cut);
    kavtest::deliverQueued(10);

    QCOMPARE(f.boxes.shown().size(), 1);
    const QString told = f.boxes.last().text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)) && told.contains("could not be found")
                 && told.contains("the file ends before its last data record"),
             qPrintable(told));
    QVERIFY2(!f.shown("analysisNotice"), qPrintable(f.child<QLabel>("analysisNotice")->text()));
    QCOMPARE(f.page->experiment(), experiment);
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    QVERIFY(experiment->peaks.isEmpty());
    QVERIFY(!experiment->getPeaksAsDetected());
    // Neither the analysis nor pulse ranges made of no peaks: an empty file
    // would stand for the peaks found once the record reads again.
    SettingsSaves::settleAll();
    QCOMPARE(recordstest::entries(f.records), QStringList{"cut.edf"});
}

void tst_RecordsPage::aRecordGoneDuringItsDetectionIsLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("left"); // the records folder at the end
    QTest::newRow("removed") << "removed"
                             << "no longer exists" << QStringList();
    QTest::newRow("another file put in its place") << "replaced"
                                                   << "was replaced by another file" << QStringList{"irr.edf"};
    QTest::newRow("removed, then its subject typed") << "edited"
                                                     << "no longer exists" << QStringList();
}

// The record's file goes while its peaks are being found (its channel read,
// the detection held there): the page says so once, naming the file, and
// leaves it as it leaves a record removed in the tree. Nothing is written
// beside where it was, neither the peaks found in the file let go nor a
// subject typed meanwhile, nor the pulse ranges its views would have made;
// the folder holds no more once every write and worker has ended.
void tst_RecordsPage::aRecordGoneDuringItsDetectionIsLeft()
{
    QFETCH(QString, how);
    QFETCH(QString, told);
    QFETCH(QStringList, left);
    PageFixture f;
    const QString path = f.records + "irr.edf";
    QVERIFY(writeEcgRecord(path, 60));
    const QString other = f.dir.filePath("other.edf");
    QVERIFY(writeEcgRecord(other, 30));
    const QByteArray otherBytes = bytesOf(other);
    DetectionReads detection(f);
    QVERIFY(f.show());
    QVERIFY(f.page->recordsTable()->rowOf(path));
    f.open(path);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    // Its worker starts from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(detection.holding(), 20000);
    QVERIFY(experiment->isDetecting());

    QVERIFY(QFile::remove(path));
    if (how == "replaced")
        QVERIFY(QFile::rename(other, path));
    if (how == "edited") {
        experiment->setPatientName(QStringLiteral("Ann"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->experiment(), 20000);
    }
    detection.open();
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->experiment(), 20000);
    kavtest::deliverQueued(10);

    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::NoSelection);
    QVERIFY(!f.shown("recordInfoLabel"));
    QCOMPARE(f.boxes.shown().size(), 1);
    QVERIFY2(f.boxes.last().text.contains(QDir::toNativeSeparators(path)) && f.boxes.last().text.contains(told),
             qPrintable(f.boxes.last().text));
    // A row stays only for the file that is there.
    QCOMPARE(f.page->recordsTable()->rowOf(path) != nullptr, !left.isEmpty());

    // Everything still on its way ends, and the page with it, as at the
    // program's end.
    SettingsSaves::settleAll();
    f.page.reset();
    BackgroundWork::settleAbandoned();
    SettingsSaves::settleAll();
    QCOMPARE(recordstest::entries(f.records), left);
    if (how == "replaced")
        QCOMPARE(bytesOf(path), otherBytes);
    QCOMPARE(f.boxes.shown().size(), 1);
}

void tst_RecordsPage::openFileWarnings_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // of broken files; none for a missing file
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("previousStaysOpen");
    QTest::newRow("missing") << "gone.edf" << QByteArray() << "File does not exist" << QString() << true;
    QTest::newRow("empty") << "empty.edf" << QByteArray("") << "File could not be open"
                           << "the file is shorter than its header" << false;
    QTest::newRow("cut in the fixed header") << "cut.edf" << QByteArray("0       ") << "File could not be open"
                                             << "the file is shorter than its header" << false;
    QTest::newRow("garbage") << "broken.edf" << QByteArray(600, 'x') << "File could not be open"
                             << "not EDF(+) or BDF(+) compliant" << false;
    // The record's own header, then less than one data record: cut below.
    QTest::newRow("cut in the signal headers") << "short.edf" << QByteArray("header:400") << "File could not be open"
                                               << "the file is shorter than its header" << false;
    QTest::newRow("cut in the first data record") << "first.edf" << QByteArray("header+:50")
                                                  << "File could not be open"
                                                  << "the file holds no complete data record" << false;
    // A whole record the user may not read: the system's reason, not "missing".
    QTest::newRow("not readable by the user") << "locked.edf" << QByteArray("header+:100000") << "File could not be open"
                                              << QString::fromLocal8Bit(std::strerror(EACCES)) << false;
}

void tst_RecordsPage::openFileWarnings()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QFETCH(bool, previousStaysOpen);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    const QString path = f.records + fileName;
    if (content.startsWith("header")) {
        // A whole record of a second's data records, cut to its header's
        // first bytes ("header:n") or to its header and n bytes more.
        {
            EDFWriter writer(path, {QStringLiteral("ECG")}, 100, {}, {5000.0});
            QVERIFY(writer.isFileOpen());
            QVERIFY(writer.writeData(QList<QList<float>>{QList<float>(300, 0.0f)}));
            QVERIFY(writer.close());
        }
        const qint64 header = bytesOf(path).mid(184, 8).trimmed().toLongLong();
        QVERIFY(header >= 512);
        const qint64 keep = content.split(':').last().toLongLong() + (content.startsWith("header+") ? header : 0);
        QVERIFY(QFile::resize(path, std::min(keep, QFileInfo(path).size())));
    } else if (!content.isNull()) {
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        QCOMPARE(broken.write(content), content.size());
    }
    std::optional<kavtest::UnprivilegedUser> user;
    if (fileName == "locked.edf") {
        QVERIFY(QFile::setPermissions(path, {}));
        user.emplace(QStringList{f.dir.path()});
        QVERIFY2(user->isActive(), qPrintable(user->errorString()));
    }
    QVERIFY(f.show());
    f.open(a);
    QVERIFY(f.page->experiment());
    QVERIFY(f.boxes.shown().isEmpty());
    const QStringList before = QDir(f.records).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    f.open(path);
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(f.boxes.last().icon, QMessageBox::Warning);
    const QString named = message + ":\n\"" + path + "\"";
    if (reason.isEmpty())
        QCOMPARE(f.boxes.last().text, named);
    else
        QCOMPARE(f.boxes.last().text.left(named.size() + 1), named + "\n");
    QVERIFY2(f.boxes.last().text.contains(reason), qPrintable(f.boxes.last().text));
    QCOMPARE(f.page->experiment() != nullptr, previousStaysOpen);
    if (previousStaysOpen)
        QCOMPARE(f.page->experiment()->recordPath(), a);
    else
        QVERIFY(f.page->currentFile().isEmpty());
    // A record that could not be opened leaves nothing open: the tree alone.
    QCOMPARE(f.page->mode(), previousStaysOpen ? PageKavrolinthViewRecord::SingleRecord
                                               : PageKavrolinthViewRecord::NoSelection);
    // Nothing was written beside the file that could not be opened.
    f.select({});
    QCOMPARE(QDir(f.records).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
}

// The reason the file layer gives, down to the field and the value that
// failed, is read in Russian inside the Russian warning. Broken files are
// written whole, or a record of three data records is patched
// ("at:<offset>:<bytes>", an offset past the fixed header counting from the
// first signal's digital minimum).
void tst_RecordsPage::openFileWarningInRussian_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("garbage") << QByteArray(600, 'x')
                             << "файл не соответствует формату EDF(+) или BDF(+): дата начала: \"xxxxxxxx\" — "
                                "не дата вида дд.мм.гг";
    QTest::newRow("shorter than a header") << QByteArray(18, '0')
                                           << "файл короче своего заголовка: 18 байт, тогда как один заголовок "
                                              "занимает 256 или больше";
    QTest::newRow("start date") << QByteArray("at:168:32.13.20")
                                << "дата начала: \"32.13.20\" — не дата вида дд.мм.гг";
    QTest::newRow("record count") << QByteArray("at:236:abc     ")
                                  << "число записей данных: \"abc\" — не 1 или больше и не -1";
    QTest::newRow("a signal's field") << QByteArray("at:256:x       ")
                                      << "сигнал 1 (\"ECG\"): цифровой минимум \"x\" — не целое число от -32768 до 32767";
}

void tst_RecordsPage::openFileWarningInRussian()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    PageFixture f;
    const QString path = f.records + "broken.edf";
    if (content.startsWith("at:")) {
        {
            EDFWriter writer(path, {QStringLiteral("ECG")}, 100, {}, {5000.0});
            QVERIFY(writer.isFileOpen());
            QVERIFY(writer.writeData(QList<QList<float>>{QList<float>(300, 0.0f)}));
            QVERIFY(writer.close());
        }
        QByteArray bytes = bytesOf(path);
        const QList<QByteArray> parts = content.split(':');
        QCOMPARE(bytes.mid(256, 16).trimmed(), QByteArray("ECG"));
        // Behind the labels, transducers, units and physical extremes.
        const int signalCount = bytes.mid(252, 4).trimmed().toInt();
        const int digitalMinimum = 256 + signalCount * (16 + 80 + 8 + 8 + 8);
        const QByteArray patch = content.mid(parts.at(0).size() + parts.at(1).size() + 2);
        const int at = parts.at(1).toInt();
        content = bytes.replace(at < 256 ? at : digitalMinimum + at - 256, patch.size(), patch);
    }
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QCOMPARE(broken.write(content), content.size());
    broken.close();
    const auto english = qScopeGuard([] { LanguageContext::setLanguage(QStringLiteral("en_US")); });
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("ru_RU")), QString("ru_RU"));
    QVERIFY(f.show());

    f.open(path);
    QCOMPARE(f.boxes.shown().size(), 1);
    const QString text = f.boxes.last().text;
    QVERIFY2(text.startsWith("Не удалось открыть файл:\n\"" + path + "\"\nПричина: "), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
}

void tst_RecordsPage::theWindowStaysLiveWhileARecordOpens()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, {{"Segment 1", 0}}, QStringLiteral("Ann")));
    QVERIFY(f.show());
    f.page->openFile(a);
    // Back before the file is open: the page says what it does, and offers
    // nothing that needs the analysis.
    QVERIFY(f.page->isOpening());
    QVERIFY(!f.page->experiment());
    QCOMPARE(f.page->currentFile(), a);
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    QVERIFY(f.shown("detectionProgress"));
    QVERIFY(f.shown("recordInfoLabel"));
    QVERIFY(f.child<QLabel>("recordInfoLabel")->text().contains("a.edf"));
    QVERIFY(f.child<QLabel>("recordInfoLabel")->text().contains("opening"));
    for (const char *hidden : {"recalcButton", "exportButton", "analysisSplitter", "patientLabel"})
        QVERIFY2(!f.shown(hidden), hidden);
    // Buttons that act on an analysis have none to act on.
    f.page->redetectPeaks();
    f.page->saveChanges();
    QVERIFY(f.boxes.shown().isEmpty());

    QVERIFY(f.settle());
    QVERIFY(f.page->experiment());
    QTRY_VERIFY(f.page->experiment()->isReady());
    QCOMPARE(f.page->experiment()->rrValid.size(), 400);
    QVERIFY(f.child<QLabel>("recordInfoLabel")->text().contains("50 Hz"));
    QVERIFY(!f.child<QLabel>("recordInfoLabel")->text().contains("opening"));
    QCOMPARE(f.child<QLabel>("patientLabel")->text(), QString("Subject: Ann"));
    QTRY_VERIFY(!f.shown("detectionProgress"));
    for (const char *shown : {"recalcButton", "exportButton", "analysisSplitter", "patientLabel"})
        QVERIFY2(f.shown(shown), shown);
    QVERIFY(f.boxes.shown().isEmpty());
}

// A long record's peaks reach the views and the settings file through
// workers: the ECG view's markers, the intervallogram and the stored peaks
// are what the window's thread makes of them; another record chosen while
// they are being made takes the page, and nothing of the one before arrives.
void tst_RecordsPage::manyPeaksAreHandedOverFromAWorker()
{
    PageFixture f;
    const QString a = f.records + "long.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeThreeHourEcg(a));
    QVERIFY(writeRecord(b, 400));
    QVERIFY(f.show());
    f.open(a);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->isAnalysisShown(), 60000);
    QVERIFY(experiment->peaks.size() >= Experiment::kManyPeaks);
    QVERIFY(!f.shown("detectionProgress"));

    auto *ecg = f.page->findChild<ECGGraphic *>();
    const GeneralDataGraphic::Markers markers = ecg->graph()->markers();
    QVERIFY(markers.size() > 10000);
    ecg->updateMarkers();
    QCOMPARE(markers, ecg->graph()->markers());
    auto *intervals = f.page->findChild<RhythmogrammWidget *>();
    QCOMPARE(intervals->experiment(), experiment);
    const RhythmogrammLayout::Series shown = intervals->series();
    const RhythmogrammLayout::Series made = RhythmogrammLayout::build(experiment->rrMarkedInUnit, intervals->mode());
    QCOMPARE(shown.values, made.values);
    QCOMPARE(shown.sourcePositions, made.sourcePositions);
    QCOMPARE(f.page->findChild<RRStatTable *>()->experiment(), experiment);
    // The peaks are in the settings file once its worker wrote it.
    const QString stored = PeakTimesText::format(experiment->peaks);
    const auto storedPeaks = [&] {
        Experiment file(a, false, Experiment::SettingsOnly);
        file.reload();
        return file.getRRData();
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedPeaks(), stored, 10000);

    // A detection again; as its peaks come in, another record is chosen.
    bool chosen = false;
    connect(experiment, &Experiment::ready, f.page.get(), [&] {
        chosen = true;
        f.page->openFile(b);
    }, Qt::QueuedConnection);
    f.page->redetectPeaks();
    QTRY_VERIFY_WITH_TIMEOUT(chosen, 60000);
    QVERIFY(f.settle());
    QTRY_VERIFY(f.page->isAnalysisShown());
    QCOMPARE(f.page->experiment()->recordPath(), b);
    kavtest::deliverQueued();
    QCOMPARE(ecg->graph()->markers().size(), 401);
    QCOMPARE(intervals->series().values.size(), 400);
    QVERIFY(f.boxes.shown().isEmpty());
}

// A stored analysis of many peaks reopens with its RR series, indicators,
// markers and intervallogram made on workers, as the window's thread makes
// them; what changes the record or its peaks while they are made leaves
// nothing of the peaks before in the views.
void tst_RecordsPage::aStoredDayReopensAsTheWindowsThreadWouldMakeIt()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    // Outliers among the intervals, so that the marking has work to do.
    const auto write = [](const QString &path, int intervals, const QList<int> &pattern) {
        kavtest::AnalysedRecord record;
        record.rate = 50;
        record.peaks = kavtest::peaksOf(intervals, pattern);
        record.seconds = int(record.peaks.last() / 1000) + 2;
        record.segments = {{"Segment 1", 0}, {"Segment 2", 5000}};
        return kavtest::writeAnalysedRecord(path, record);
    };
    QVERIFY(write(a, 20000, {800, 760, 2300, 820, 790, 350}));
    QVERIFY(write(b, 15000, {900, 870, 940, 3100}));
    QVERIFY(f.show());
    auto *ecg = f.page->findChild<ECGGraphic *>();
    auto *intervals = f.page->findChild<RhythmogrammWidget *>();

    // Whenever the page says the analysis is shown, the views show its peaks.
    int inconsistent = 0;
    QTimer watch;
    watch.setInterval(0);
    std::function<void()> whileMade;
    connect(&watch, &QTimer::timeout, [&] {
        Experiment *experiment = f.page->experiment();
        if (!experiment)
            return;
        if (!f.page->isAnalysisShown()) {
            if (whileMade)
                std::exchange(whileMade, nullptr)();
            return;
        }
        if (ecg->graph()->markers().size() != experiment->peaks.size()
            || experiment->rrMarked.size() != std::max<qsizetype>(0, experiment->peaks.size() - 1)
            || intervals->series().values.size() != experiment->rrMarkedInUnit.size())
            ++inconsistent;
    });
    watch.start();

    const auto showsAsMadeHere = [&](const QString &path) {
        QTRY_VERIFY_WITH_TIMEOUT(f.page->isAnalysisShown() && f.page->experiment()->isReady(), 20000);
        Experiment *shown = f.page->experiment();
        QCOMPARE(shown->recordPath(), path);
        Experiment made(path, false);
        made.reload();
        made.currentSegment = shown->currentSegment;
        made.recalculate(DravisoneModel::CurrentDimensionRR);
        QCOMPARE(shown->peaks, made.peaks);
        QCOMPARE(shown->rrIntervals, made.rrIntervals);
        QCOMPARE(shown->rrMarked, made.rrMarked);
        QCOMPARE(shown->rrValid, made.rrValid);
        QCOMPARE(shown->rrMarkedInUnit, made.rrMarkedInUnit);
        QCOMPARE(shown->rrValidInUnit, made.rrValidInUnit);
        QCOMPARE(shown->rhythmogram, made.rhythmogram);
        QCOMPARE(shown->histogram, made.histogram);
        QCOMPARE(shown->histogramMaxCount, made.histogramMaxCount);
        QCOMPARE(shown->calcResults.size(), made.calcResults.size());
        for (qsizetype i = 0; i < made.calcResults.size(); ++i)
            QCOMPARE(shown->calcResults.at(i).valueText(3), made.calcResults.at(i).valueText(3));
        QCOMPARE(ecg->graph()->markers(), ECGGraphic::peakMarkers(made.peaks, 50));
        const RhythmogrammLayout::Series layout = RhythmogrammLayout::build(made.rrMarkedInUnit, intervals->mode());
        QCOMPARE(intervals->series().values, layout.values);
        QCOMPARE(intervals->series().sourcePositions, layout.sourcePositions);
    };

    f.open(a);
    showsAsMadeHere(a);
    if (QTest::currentTestFailed())
        return;

    // Another record chosen while the views of the first are made.
    bool switched = false;
    whileMade = [&] {
        switched = true;
        f.page->openFile(a);
    };
    f.page->openFile(b);
    showsAsMadeHere(a);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(switched);

    // The detector changed while the views are made: its detection clears
    // the peaks, and what was made of them is not shown.
    f.page->openFile(b);
    bool changed = false;
    whileMade = [&] {
        changed = true;
        f.page->experiment()->setRRDetector(Experiment::PeakDetector);
    };
    QTRY_VERIFY_WITH_TIMEOUT(changed && f.page->isAnalysisShown() && f.page->experiment()->isReady(), 20000);
    kavtest::deliverQueued();
    QCOMPARE(f.page->experiment()->recordPath(), b);
    QCOMPARE(inconsistent, 0);
    QVERIFY(f.boxes.shown().isEmpty());
}

void tst_RecordsPage::quickChoicesEndOnTheLastRecord_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("while its copy is written") << "copy";
    QTest::newRow("while its peaks are found") << "peaks";
    QTest::newRow("as its peaks come in") << "views";
}

// Two filtered records chosen in turn, each left at the same point of its
// opening: the page ends on the one chosen last, with its whole analysis,
// and nothing of the other stays beside it.
void tst_RecordsPage::quickChoicesEndOnTheLastRecord()
{
    QFETCH(QString, stage);
    PageFixture f;
    const QString a = f.records + "long.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeThreeHourEcg(a));
    QVERIFY(kavtest::writeFileContent(a + ".settings", "<Experiment><HPF>0.5</HPF></Experiment>"));
    QVERIFY(writeRecord(b, 400));
    {
        Experiment settings(b, true, Experiment::SettingsOnly);
        QVERIFY(settings.reload());
        settings.setHPF(0.5f);
    }
    SettingsSaves::settle(b + ".settings");
    QVERIFY(f.show());

    // Chooses next at the first turn of the event loop that finds the open
    // record at the stage, as the user's click would come.
    const auto leaveAtStage = [&](const QString &next) {
        const auto atStage = [&] {
            const Experiment *experiment = f.page->experiment();
            if (!experiment)
                return false;
            if (stage == "copy")
                return experiment->isFiltering();
            // The peaks are found on the filtered channel while the copy may
            // still be written, and on a busy machine the copy can be the
            // last to end: a stage of peaks alone may never come.
            if (stage == "peaks")
                return experiment->isDetecting();
            return experiment->isReady() && !f.page->isAnalysisShown();
        };
        bool left = false;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, f.page.get(), [&] {
            if (!left && atStage()) {
                left = true;
                f.page->openFile(next);
            }
        });
        turns.start();
        return QTest::qWaitFor([&] { return left; }, 60000);
    };
    f.page->openFile(a);
    QVERIFY(leaveAtStage(b));
    QVERIFY(f.settle());
    f.page->openFile(a);
    QVERIFY(leaveAtStage(b));
    QVERIFY(f.settle());
    QTRY_VERIFY_WITH_TIMEOUT(f.page->isAnalysisShown() && !f.page->experiment()->isFiltering(), 20000);
    Experiment *shown = f.page->experiment();
    QCOMPARE(shown->recordPath(), b);
    QCOMPARE(f.page->currentFile(), b);
    QCOMPARE(shown->peaks, kavtest::peaksOf(400, {800}));
    QCOMPARE(shown->rrValid.size(), 400);
    auto *ecg = f.page->findChild<ECGGraphic *>();
    QCOMPARE(ecg->graph()->markers().size(), 401);
    QCOMPARE(f.page->findChild<RhythmogrammWidget *>()->series().values.size(), 400);
    QVERIFY(QFile::exists(b + ".temp.edf"));
    QVERIFY(f.boxes.shown().isEmpty());

    // The long record's copies are gone, and nothing holds them.
    BackgroundWork::settleAbandoned();
    FileDisposal::settle();
    QVERIFY(!QFile::exists(a + ".temp.edf"));
    QCOMPARE(kavtest::descriptorsOn(a + ".temp.edf"), 0);
    f.page.reset();
    BackgroundWork::settleAbandoned();
    FileDisposal::settle();
    const QStringList left = QDir(f.records).entryList(QDir::Files | QDir::Hidden);
    const QStringList ofTheRecords{"b.edf", "b.edf.settings", "b-bp.csv.settings",
                                   "long.edf", "long.edf.settings", "long-bp.csv.settings"};
    for (const QString &name : left)
        QVERIFY2(ofTheRecords.contains(name), qPrintable(name));
    QVERIFY(left.contains("long.edf.settings") && left.contains("b.edf.settings"));
}

void tst_RecordsPage::theOverallTableNamesARecordItCannotOpen_data()
{
    QTest::addColumn<bool>("goneWhileDetected");
    QTest::addColumn<QString>("reason"); // empty: any the file layer gives
    QTest::newRow("not a record") << false << QString();
    QTest::newRow("gone while its peaks are found") << true << "the file no longer exists";
}

// Ticked segments of a record that cannot be opened leave its row empty in
// the overall table, and a warning names the file and the reason; so do
// those of a record whose file goes while the table finds its peaks.
void tst_RecordsPage::theOverallTableNamesARecordItCannotOpen()
{
    QFETCH(bool, goneWhileDetected);
    QFETCH(QString, reason);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString broken = f.records + "broken.edf";
    QVERIFY(writeRecord(a, 400));
    if (goneWhileDetected) {
        QVERIFY(writeEcgRecord(broken, 60));
    } else {
        QVERIFY(writeRecord(broken, 400));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("not a record at all") > 0);
    }
    DetectionReads detection(f);
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0), f.segmentRow(broken, 0)});
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::MultipleRecords);
    if (goneWhileDetected) {
        QTRY_VERIFY_WITH_TIMEOUT(detection.holding(), 20000);
        QVERIFY(QFile::remove(broken));
        detection.open();
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.boxes.shown().size(), 1, 20000);
    const QString text = f.boxes.last().text;
    QVERIFY2(text.startsWith("File could not be open:\n\"" + broken + "\"\nReason: "), qPrintable(text));
    QVERIFY(text.size() > text.indexOf("Reason: ") + 10);
    if (!reason.isEmpty())
        QVERIFY2(text.endsWith(reason), qPrintable(text));
    QCOMPARE(f.boxes.last().icon, QMessageBox::Warning);
    auto *table = f.child<OverallTable>("overallTable");
    QTRY_VERIFY(!table->isFilling());
    QCOMPARE(table->rowCount(), 2 + 4);
    QVERIFY(!table->item(0, 0)->text().isEmpty());
    QVERIFY(table->item(1, 0)->text().isEmpty());
}

void tst_RecordsPage::aSegmentChosenWhileItsRecordOpensIsShown()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 1000, {{"Segment 1", 0}, {"Segment 2", 500}}));
    QVERIFY(f.show());
    emit f.page->recordsTable()->filesSelected({f.segmentRow(a, 0)});
    QVERIFY(f.page->isOpening());
    // The user chooses the second segment before the record is open: no
    // second opening, and the second segment is shown.
    emit f.page->recordsTable()->filesSelected({f.segmentRow(a, 1)});
    QVERIFY(f.page->isOpening());
    QVERIFY(f.settle());
    QVERIFY(f.page->experiment());
    QTRY_VERIFY(f.page->experiment()->isReady());
    QCOMPARE(f.page->experiment()->currentSegment, 1);
    QCOMPARE(f.child<QSpinBox>("offsetSpinBox")->value(), 501);
    QCOMPARE(f.page->experiment()->spectrumOffset(), 500);
    QVERIFY(f.boxes.shown().isEmpty());
}

// The stored analysis is read on a worker after the record file is open:
// the page stays opening meanwhile, and a record chosen then takes the page
// without anything of the first arriving or being written.
void tst_RecordsPage::aStoredAnalysisArrivesAfterTheRecordOpens()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400, {{"Segment 1", 0}}, "Ann"));
    QVERIFY(writeRecord(b, 300, {{"Segment 1", 0}}, "Bob"));
    const QByteArray storedA = bytesOf(a + ".settings");
    QVERIFY(f.show());

    for (const bool switchAway : {false, true}) {
        f.page->openFile(a);
        const QList<EDFReaderOpening *> openings = f.page->findChildren<EDFReaderOpening *>();
        QVERIFY(!openings.isEmpty());
        EDFReaderOpening *opening = openings.last();
        bool sawLoading = false;
        // After the page's own reaction to the opened record file.
        connect(opening, &EDFReaderOpening::opened, f.page.get(), [&] {
            sawLoading = f.page->isOpening() && !f.page->experiment();
            if (switchAway)
                f.page->openFile(b);
        });
        QVERIFY(f.settle());
        QVERIFY(sawLoading);
        Experiment *experiment = f.page->experiment();
        QVERIFY(experiment);
        QTRY_VERIFY(f.page->isAnalysisShown());
        QCOMPARE(experiment->recordPath(), switchAway ? b : a);
        QCOMPARE(experiment->getPatientName(), switchAway ? QString("Bob") : QString("Ann"));
        QCOMPARE(experiment->rrValid.size(), switchAway ? 300 : 400);
        QCOMPARE(f.child<QLabel>("patientLabel")->text(), switchAway ? QString("Subject: Bob") : QString("Subject: Ann"));
        QTest::qWait(20);
        QCOMPARE(f.page->experiment(), experiment);
    }
    QCOMPARE(bytesOf(a + ".settings"), storedA);
}

// A hand edit of one peak moves the view's markers and the intervallogram
// where the peaks changed; the page then shows what a fresh build of the
// edited analysis shows, and the analysis holds what a reread file gives.
void tst_RecordsPage::handEditsLeaveTheViewsOfAFreshBuild_data()
{
    QTest::addColumn<int>("removeAt"); // index of the peak removed, -1 for none
    QTest::addColumn<int>("addMs");    // time of the peak added, -1 for none
    QTest::newRow("remove the first") << 0 << -1;
    QTest::newRow("remove in the middle") << 200 << -1;
    QTest::newRow("remove the last") << 400 << -1;
    QTest::newRow("add near the start") << -1 << 420;
    QTest::newRow("add in the middle") << -1 << 160'300;
    QTest::newRow("add after the last") << -1 << 320'500;
    QTest::newRow("move the first") << 0 << 40;
    QTest::newRow("move in the middle") << 200 << 160'100;
    QTest::newRow("move the last") << 400 << 319'900;
}

void tst_RecordsPage::handEditsLeaveTheViewsOfAFreshBuild()
{
    QFETCH(int, removeAt);
    QFETCH(int, addMs);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(f.show());
    f.open(a);
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QTRY_VERIFY(f.page->isAnalysisShown());
    auto *ecg = f.page->findChild<ECGGraphic *>();
    auto *intervals = f.page->findChild<RhythmogrammWidget *>();
    const double rate = experiment->dataProvider()->getSamplingRate();
    const auto sample = [rate](double ms) { return qint64(std::llround(ms * rate / 1000)); };
    QSignalSpy saved(experiment, &VXSettings::saved);

    // Twice: the second edit starts from the views the first one left.
    for (int round = 0; round < 2; ++round) {
        const qint64 remove = removeAt >= 0 ? sample(experiment->peaks.at(std::max(0, removeAt - round))) : -1;
        const qint64 add = addMs >= 0 ? sample(addMs + round * 200) : -1;
        ecg->replacePeak(remove, add);
        // Written by the settings writer, once per edit.
        QTRY_COMPARE(saved.count(), round + 1);

        QCOMPARE(ecg->graph()->markers(), ECGGraphic::peakMarkers(experiment->peaks, float(rate)));
        const RhythmogrammLayout::Series shown = intervals->series();
        const RhythmogrammLayout::Series made =
            RhythmogrammLayout::build(experiment->rrMarkedInUnit, intervals->mode());
        QCOMPARE(shown.values, made.values);
        QCOMPARE(shown.sourcePositions, made.sourcePositions);
        QCOMPARE(shown.minimum, made.minimum);
        QCOMPARE(shown.maximum, made.maximum);

        Experiment reread(a, false);
        QVERIFY(reread.reload());
        QCOMPARE(reread.peaks, experiment->peaks);
        reread.recalculate(DravisoneModel::CurrentDimensionRR);
        QCOMPARE(reread.rrMarkedInUnit, experiment->rrMarkedInUnit);
        QCOMPARE(reread.calcResults.size(), experiment->calcResults.size());
        for (int i = 0; i < reread.calcResults.size(); ++i)
            QCOMPARE(reread.calcResults.at(i).valueText(3), experiment->calcResults.at(i).valueText(3));
        QCOMPARE(f.page->findChild<RRStatTable *>()->experiment(), experiment);
    }
}

void tst_RecordsPage::anotherOpeningOrClosingWhileOpeningLeavesNoFileHeld_data()
{
    QTest::addColumn<QString>("then"); // what comes while a.edf opens
    QTest::newRow("another record") << "open b";
    QTest::newRow("the same record again") << "open a";
    QTest::newRow("no segment selected") << "select none";
    QTest::newRow("two segments selected") << "select two";
    QTest::newRow("the page closed") << "close";
    // The tree lets the record go without waiting for its opening.
    QTest::newRow("the record moved") << "move a";
}

void tst_RecordsPage::anotherOpeningOrClosingWhileOpeningLeavesNoFileHeld()
{
    QFETCH(QString, then);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(writeRecord(b, 300));
    QVERIFY(QDir().mkpath(f.records + "sub"));
    QVERIFY(f.show());
    f.page->openFile(a);
    QVERIFY(f.page->isOpening());
    QString open; // the record open at the end
    QString moved = a; // where a.edf is at the end
    if (then == "move a") {
        RecordsTableWidget *table = f.page->recordsTable();
        QVERIFY(table->moveRows({table->findItemByPath(a)}, table->findItemByPath(f.records + "sub")));
        moved = f.records + "sub/a.edf";
        QVERIFY(QFileInfo::exists(moved) && !QFileInfo::exists(a));
        QVERIFY(!f.page->isOpening());
        QVERIFY(!EDFReaderOpening::pending(a));
    } else if (then == "open b") {
        f.page->openFile(b);
        open = b;
    } else if (then == "open a") {
        f.page->openFile(a);
        open = a;
    } else if (then == "select none") {
        emit f.page->recordsTable()->filesSelected({});
    } else if (then == "select two") {
        emit f.page->recordsTable()->filesSelected({f.segmentRow(a, 0), f.segmentRow(b, 0)});
    } else {
        f.page.reset();
    }
    if (f.page) {
        QVERIFY(f.settle());
        QCOMPARE(f.page->experiment() ? f.page->experiment()->recordPath() : QString(), open);
        if (!open.isEmpty())
            QTRY_VERIFY(f.page->experiment()->isReady());
        if (then.startsWith("open"))
            QCOMPARE(f.page->currentFile(), open);
    }
    // The worker of an opening given up ends in its own time; then no
    // reader holds the record but the open analysis's.
    // The overall table of two selected segments opens its records on
    // workers of its own and lets them go once it is filled.
    QTRY_VERIFY(EDFReaderOpening::pendingPaths().isEmpty());
    kavtest::deliverQueued();
    QTRY_COMPARE(EDFReaderDepo::Instance()->openedFiles(), open.isEmpty() ? QList<QString>() : QList<QString>{open});
    // Nothing holds a file the page let go: it opens anew.
    for (const QString &path : {moved, b}) {
        if (path == open)
            continue;
        // An opening let go closes what it opened as its worker ends.
        QTRY_COMPARE(kavtest::descriptorsOn(path), 0);
        EDFReader reader(path);
        QVERIFY2(reader.open(), qPrintable(reader.errorText()));
        reader.close();
    }
    QVERIFY(f.boxes.shown().isEmpty());
}

void tst_RecordsPage::offsetRange_data()
{
    QTest::addColumn<int>("intervals");
    QTest::addColumn<int>("maximum");
    QTest::newRow("fewer than a window") << 120 << 1;
    QTest::newRow("one window less one") << 299 << 1;
    QTest::newRow("one window") << 300 << 1;
    QTest::newRow("one more") << 301 << 2;
    QTest::newRow("many") << 1000 << 701;
}

void tst_RecordsPage::offsetRange()
{
    QFETCH(int, intervals);
    QFETCH(int, maximum);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, intervals));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->rrValid.size(), intervals);
    auto *spin = f.child<QSpinBox>("offsetSpinBox");
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), maximum);

    // The spin box moves the analysis window.
    spin->setValue(maximum);
    QCOMPARE(f.page->experiment()->spectrumOffset(), maximum - 1);
}

void tst_RecordsPage::aStartBeyondTheRangeMovesToItsEnd()
{
    PageFixture f;
    const QString small = f.records + "small.edf";
    const QString large = f.records + "large.edf";
    const QString beyond = f.records + "beyond.edf";
    QVERIFY(writeRecord(small, 310));
    QVERIFY(writeRecord(large, 1000, {{"Segment 1", 400}}));
    QVERIFY(writeRecord(beyond, 400, {{"Segment 1", 250}}));
    QVERIFY(f.show());
    auto *spin = f.child<QSpinBox>("offsetSpinBox");

    // After a record with a smaller range the stored start stays.
    f.select({f.segmentRow(small, 0)});
    QCOMPARE(spin->maximum(), 11);
    f.select({f.segmentRow(large, 0)});
    QCOMPARE(spin->value(), 401);
    QCOMPARE(f.page->experiment()->spectrumOffset(), 400);

    // A start the record's range cuts off moves to its end.
    f.select({f.segmentRow(beyond, 0)});
    QCOMPARE(spin->maximum(), 101);
    QCOMPARE(spin->value(), 101);
    QCOMPARE(f.page->experiment()->spectrumOffset(), 100);
}

void tst_RecordsPage::scaleControlsSwitchAtAThousandPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("widget");
    QTest::newRow("999") << 999 << true << false;
    QTest::newRow("1000") << 1000 << false << true;
}

void tst_RecordsPage::scaleControlsSwitchAtAThousandPixels()
{
    QFETCH(int, width);
    QFETCH(bool, button);
    QFETCH(bool, widget);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(writeRecord(b, 400));
    QVERIFY(f.show(1700));
    f.select({f.segmentRow(a, 0)});
    auto *splitter = f.child<QSplitter>("mainSplitter");
    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    splitter->setSizes({total - width, width});
    QCOMPARE(splitter->sizes().at(1), width);
    emit splitter->splitterMoved(total - width, 1);
    QCOMPARE(f.shown("scaleSettingsButton"), button);
    QCOMPARE(f.shown("scaleSettingsWidget"), widget);

    // While the overall table is shown, neither.
    f.select({f.segmentRow(a, 0), f.segmentRow(b, 0)});
    emit splitter->splitterMoved(total - width, 1);
    QVERIFY(!f.shown("scaleSettingsButton"));
    QVERIFY(!f.shown("scaleSettingsWidget"));
}

void tst_RecordsPage::resizingGivesTheTableAFifth()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(f.show(2000));
    f.select({f.segmentRow(a, 0)});
    auto *splitter = f.child<QSplitter>("mainSplitter");
    splitter->setSizes({1200, 800});
    QSignalSpy resized(f.page.get(), &Page::onResized);
    f.page->resize(2500, 800);
    QTRY_COMPARE(f.page->width(), 2500);
    // The splitter takes its handle from what it was given.
    QVERIFY(qAbs(splitter->sizes().at(0) - splitter->width() / 5) <= splitter->handleWidth());
    // The page replaces the base's resize handling, announcement included.
    QCOMPARE(resized.count(), 0);

    // Once the user has moved the handle, the tree keeps that width when
    // the page grows or shrinks; the analysis side takes the difference.
    splitter->setSizes({700, splitter->width() - 700 - splitter->handleWidth()});
    emit splitter->splitterMoved(700, 1);
    const int chosen = splitter->sizes().at(0);
    for (int width : {2200, 1500, 2600}) {
        f.page->resize(width, 800);
        QTRY_COMPARE(f.page->width(), width);
        QCOMPARE(splitter->sizes().at(0), chosen);
    }
}

void tst_RecordsPage::chosenBorderComesBack_data()
{
    QTest::addColumn<int>("width");  // the page's
    QTest::addColumn<int>("chosen"); // the tree's width the user left, as saved; 0: none
    QTest::addColumn<bool>("whole"); // the page holds all of it beside the analysis
    QTest::newRow("over half the page") << 1600 << 850 << true;
    QTest::newRow("narrow") << 1600 << 420 << true;
    QTest::newRow("more than the analysis leaves") << 1000 << 900 << false;
    QTest::newRow("nothing chosen, small page") << 600 << 0 << false;
    QTest::newRow("chosen, small page") << 600 << 558 << false;
    QTest::newRow("smaller page") << 500 << 0 << false;
    QTest::newRow("smaller page still") << 420 << 558 << false;
}

// A page built anew, as after a restart, gives the tree the width the user
// left it while the analysis keeps its least width beside it, and the two
// never lie over each other, also in a page narrower than both.
void tst_RecordsPage::chosenBorderComesBack()
{
    QFETCH(int, width);
    QFETCH(int, chosen);
    QFETCH(bool, whole);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    f.model->settings()->setRecordsPageTree(chosen);
    QVERIFY(f.show(width));
    f.select({f.segmentRow(a, 0)});
    QTRY_VERIFY(f.page->experiment() && !f.page->isOpening());
    QTest::qWait(50);
    auto *splitter = f.child<QSplitter>("mainSplitter");
    QWidget *tree = f.child<QWidget>("recordsTable");
    QWidget *side = splitter->widget(1);
    if (whole)
        QCOMPARE(splitter->sizes().at(0), chosen);
    else if (chosen > 0)
        QVERIFY(splitter->sizes().at(0) < chosen);
    // Side by side inside the page, each as wide as the splitter made it.
    QCOMPARE(tree->width(), splitter->sizes().at(0));
    QVERIFY2(tree->geometry().right() < side->geometry().left(),
             qPrintable(QStringLiteral("tree to %1, analysis from %2")
                            .arg(tree->geometry().right())
                            .arg(side->geometry().left())));
    // The record's facts at the head of the analysis are not under the tree.
    auto *facts = f.child<QLabel>("recordInfoLabel");
    QVERIFY(facts->isVisibleTo(f.page.get()));
    QVERIFY(facts->mapTo(f.page.get(), QPoint()).x() > tree->geometry().right());
    // Where the page holds both, the analysis keeps its least width.
    if (width >= 1000)
        QVERIFY(side->width() >= side->minimumSizeHint().width() || side->width() >= splitter->sizes().at(1));
    // The border moved by the user is saved as it stands.
    if (width >= 1000) {
        splitter->setSizes({splitter->sizes().at(0) - 10, splitter->sizes().at(1) + 10});
        emit splitter->splitterMoved(splitter->sizes().at(0), 1);
        QCOMPARE(f.model->settings()->getRecordsPageTree(), splitter->sizes().at(0));
    }
}

void tst_RecordsPage::longTextsLeaveTheTreeItsWidth_data()
{
    QTest::addColumn<int>("length"); // of the subject's name and of the comment
    QTest::addColumn<int>("nameLength"); // of the record's file name, 0: a short one
    QTest::newRow("64 characters") << 64 << 0;
    QTest::newRow("258 characters") << 258 << 0;
    QTest::newRow("5000 characters") << 5000 << 0;
    QTest::newRow("a long file name") << 0 << 160;
}

// A record whose subject, comment or file name is longer than the page
// is wide: the tree keeps the width it had beside a record without them,
// each line at the head of the analysis shows what its room holds and ends
// in an ellipsis where it is cut, with the whole in its tool tip, and the
// border between the tree and the analysis still moves.
void tst_RecordsPage::longTextsLeaveTheTreeItsWidth()
{
    QFETCH(int, length);
    QFETCH(int, nameLength);
    PageFixture f;
    const QString plain = f.records + "plain.edf";
    QVERIFY(writeRecord(plain, 400));
    const auto words = [](int size) {
        QString text;
        for (int i = 1; text.size() < size; ++i)
            text += QStringLiteral("electrodes re-attached at 14:%1 after a shower, ").arg(i % 60, 2, 10, QChar('0'));
        return text.left(size).trimmed();
    };
    const QString noted = f.records + (nameLength > 0 ? words(nameLength).replace(':', '.') : QString("noted")) + ".edf";
    QVERIFY(writeRecord(noted, 400, {{"Segment 1", 0}}, words(length), words(length)));
    QVERIFY(f.show(1280, 720));
    auto *splitter = f.child<QSplitter>("mainSplitter");
    QWidget *tree = f.child<QWidget>("recordsTable");
    const auto opened = [&f](const QString &path) {
        f.select({f.segmentRow(path, 0)});
        if (!QTest::qWaitFor([&] { return f.page->experiment() && !f.page->isOpening(); }, 10000))
            return false;
        kavtest::deliverQueued();
        return f.page->experiment()->recordPath() == path;
    };
    QVERIFY(opened(plain));
    const int before = tree->width();
    QVERIFY(opened(noted));
    QCOMPARE(tree->width(), before);
    QCOMPARE(splitter->sizes().at(0), before);

    // Each line within its label, whole or cut with an ellipsis.
    const QChar ellipsis(0x2026);
    auto *facts = f.child<QLabel>("recordInfoLabel");
    auto *patient = f.child<QLabel>("patientLabel");
    QWidget *side = splitter->widget(1);
    for (QLabel *label : {facts, patient}) {
        if (label == patient && length == 0) {
            QVERIFY(!label->isVisibleTo(f.page.get()));
            continue;
        }
        QVERIFY(label->isVisibleTo(f.page.get()));
        QVERIFY(label->mapTo(side, QPoint(label->width(), 0)).x() <= side->width());
        // What it shows needs no more than its width.
        QVERIFY2(label->QLabel::sizeHint().width() <= label->width(),
                 qPrintable(QStringLiteral("%1 px in %2: ").arg(label->QLabel::sizeHint().width()).arg(label->width())
                            + label->text()));
        QTextDocument document;
        document.setHtml(label->text());
        const QStringList lines = label == facts ? QStringList{document.toPlainText()} : label->text().split('\n');
        const bool cut = label == facts ? nameLength > 0 : length >= 258;
        if (cut) {
            QVERIFY2(lines.constLast().contains(ellipsis), qPrintable(lines.join('|')));
            QVERIFY(!label->toolTip().isEmpty());
        }
    }
    if (length > 0) {
        const QStringList lines = patient->text().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).startsWith("Comment: electrodes re-attached"));
        if (length >= 258)
            QVERIFY2(lines.at(1).endsWith(ellipsis), qPrintable(lines.at(1)));
        QVERIFY(patient->toolTip().isEmpty() || patient->toolTip().contains("electrodes re-attached at 14:01"));
    }
    if (nameLength > 0) {
        // Its beginning and its kind stay.
        QTextDocument document;
        document.setHtml(facts->text());
        QVERIFY2(document.toPlainText().startsWith("electrodes") && document.toPlainText().contains(".edf"),
                 qPrintable(document.toPlainText()));
    }

    // The border moves where it is dragged.
    for (const int by : {60, -120}) {
        const int from = splitter->sizes().at(0);
        kavtest::dragHandle(splitter, 1, by);
        kavtest::deliverQueued();
        QVERIFY2(qAbs(splitter->sizes().at(0) - (from + by)) <= 2,
                 qPrintable(QStringLiteral("%1 + %2 gave %3").arg(from).arg(by).arg(splitter->sizes().at(0))));
        QCOMPARE(tree->width(), splitter->sizes().at(0));
    }
}

void tst_RecordsPage::scaleDeltasMoveTheSettings()
{
    PageFixture f;
    QVERIFY(f.show());
    DravisoneSettings *settings = f.model->settings();
    auto *view = f.child<ECGGraphic>("ecgView");
    QVERIFY(view);
    settings->setVisualXOfflineMMPerSecond(50);
    emit view->updateXscale(1);
    QCOMPARE(settings->getVisualXOfflineMMPerSecond(), 49);
    emit view->updateXscale(1e12); // never below the minimum, never wrapped
    QCOMPARE(settings->getVisualXOfflineMMPerSecond(), 10);
    emit view->updateXscale(-2.7);
    QCOMPARE(settings->getVisualXOfflineMMPerSecond(), 12);
    settings->setVisualYOfflineScaleuVPerMM(20);
    emit view->updateYscale(-5);
    QCOMPARE(settings->getVisualYOfflineScaleuVPerMM(), 25);
}

void tst_RecordsPage::recordLabelAndToolTip()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 300, {{"Segment 1", 0}}, "Ann"));
    QVERIFY(f.show());
    f.open(a);
    auto *label = f.child<QLabel>("recordInfoLabel");
    const double seconds = f.page->experiment()->dataProvider()->getDurationSeconds();
    QVERIFY(label->text().startsWith("<b>a.edf</b> (50 Hz, "));
    QVERIFY(label->text().endsWith(")"));
    QVERIFY(!label->text().contains("ch,"));
    QVERIFY(label->toolTip().startsWith(a + "\n\n"));
    QVERIFY(label->toolTip().contains(QString(" [%1 ").arg(seconds)));
    auto *patient = f.child<QLabel>("patientLabel");
    QVERIFY(patient->isVisibleTo(f.page.get()));
    QVERIFY(patient->text().endsWith(": Ann"));
    f.page->experiment()->setPatientName(QString());
    QVERIFY(!patient->isVisibleTo(f.page.get()));
}

// A subject of 5000 characters without a space and a comment of 5000: the
// label's tooltip, shown where the label is, lies wholly on the screen, a
// page's window small or large, and shows the beginning of both.
void tst_RecordsPage::patientTooltipFitsTheScreen_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1000 x 700") << QSize(1000, 700);
    QTest::newRow("1280 x 720") << QSize(1280, 720);
}
void tst_RecordsPage::patientTooltipFitsTheScreen()
{
    QFETCH(QSize, window);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString subject(5000, QLatin1Char('S'));
    const QString comment = QStringLiteral("comment ").repeated(625);
    QVERIFY(writeRecord(a, 300, {{"Segment 1", 0}}, subject, comment));
    QVERIFY(f.show(window.width(), window.height()));
    f.open(a);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment() && f.page->experiment()->isReady(), 20000);
    auto *patient = f.child<QLabel>("patientLabel");
    QVERIFY(patient->isVisible());
    QString problem;
    QString shown = kavtest::askedTooltip(patient, patient->rect().center(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    shown.removeIf([](QChar c) { return c.isSpace(); });
    QVERIFY2(shown.startsWith("Subject:SSSSSSSSSS") && shown.contains("Comment:commentcomment"), qPrintable(shown));
    QToolTip::hideText();
}

void tst_RecordsPage::segmentRowsAndIndexesAgree()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400, numbered(12)));
    QVERIFY(writeRecord(b, 400, numbered(2)));
    QVERIFY(f.show());
    SegmentItem *eleventh = f.segmentRow(a, 10);
    QCOMPARE(eleventh->text(0), QString("Segment 11"));
    f.select({eleventh});
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QCOMPARE(experiment->currentSegment, 10);
    QCOMPARE(experiment->segments.at(experiment->currentSegment).name, QString("Segment 11"));
    // The RR export numbers the row the same way, whatever order the tree shows.
    f.page->recordsTable()->tree->sortItems(0, Qt::AscendingOrder);
    QCOMPARE(RecordsRRExport::itemOf(eleventh).index, 10);
    f.page->recordsTable()->tree->sortItems(0, Qt::DescendingOrder);

    f.page->recordsTable()->removeSegment(f.segmentRow(a, 9));
    QCOMPARE(experiment->segments.size(), 11);
    for (const Segment &segment : std::as_const(experiment->segments))
        QVERIFY(segment.name != "Segment 10");
    f.page->recordsTable()->addSegment(f.page->recordsTable()->findItemByPath(a));
    QCOMPARE(experiment->segments.size(), 12);

    // Rows of another record leave the open analysis alone.
    f.page->recordsTable()->addSegment(f.page->recordsTable()->findItemByPath(b));
    f.page->recordsTable()->removeSegment(f.segmentRow(b, 0));
    QCOMPARE(experiment->segments.size(), 12);
    QCOMPARE(experiment->segments.at(0).name, QString("Segment 1"));
}

void tst_RecordsPage::redetectionAsksFirst()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(3)));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 2)});
    Experiment *experiment = f.page->experiment();
    const QList<double> peaks = experiment->peaks;

    f.boxes.pressButton(1);
    f.page->redetectPeaks();
    QCOMPARE(f.boxes.last().text, "All picks placed manually will be lost.\r\n"
                                  "The record's segments will be lost: \"Segment 1\", \"Segment 2\", \"Segment 3\".\r\n"
                                  "Proceed?");
    QCOMPARE(f.boxes.last().icon, QMessageBox::Information);
    QCOMPARE(experiment->segments.size(), 3);
    QCOMPARE(experiment->peaks, peaks);

    f.boxes.pressButton(0);
    f.page->redetectPeaks();
    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 20000);
    QCOMPARE(experiment->currentSegment, 0);
    QCOMPARE(experiment->segments.size(), 1);
    QVERIFY(experiment->peaks != peaks); // a flat signal has none of them
}

// Peaks as the detector left them lose nothing: no question. Once a pick
// was placed by hand, the question comes, also after the record was closed
// and opened again.
void tst_RecordsPage::redetectionAsksOnlyAfterPicksByHand()
{
    PageFixture f;
    const QString a = f.records + "fresh.edf";
    QVERIFY(writeFlatRecord(a));
    QVERIFY(f.show());
    f.page->openFile(a);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment() && f.page->experiment()->isReady(), 20000);
    const qsizetype asked = f.boxes.shown().size();
    f.page->redetectPeaks();
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
    QCOMPARE(f.boxes.shown().size(), asked);

    f.page->experiment()->setPeaks({500, 1300, 2100}); // as the ECG view stores a pick
    f.page->openFile(a); // closed, its analysis written, and opened again
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment() && f.page->experiment()->isReady(), 20000);
    QCOMPARE(f.page->experiment()->peaks, (QList<double>{500, 1300, 2100}));
    f.boxes.pressButton(1);
    f.page->redetectPeaks();
    QCOMPARE(f.boxes.shown().size(), asked + 1);
    QCOMPARE(f.boxes.last().text, "All picks placed manually will be lost.\r\nProceed?");
    QCOMPARE(f.page->experiment()->peaks, (QList<double>{500, 1300, 2100}));
}

void tst_RecordsPage::redetectionAsksBeforeTheUsersWorkIsLost_data()
{
    QTest::addColumn<bool>("peaksByHand");
    QTest::addColumn<QList<Segment>>("segments");
    QTest::addColumn<QString>("question"); // empty: none
    const QString proceed = QStringLiteral("\r\nProceed?");
    const QString peaks = QStringLiteral("All picks placed manually will be lost.");
    QTest::newRow("detected peaks, the record's own segment") << false << numbered(1) << QString();
    QTest::newRow("detected peaks, two segments")
        << false << numbered(2) << "The record's segments will be lost: \"Segment 1\", \"Segment 2\"." + proceed;
    QTest::newRow("detected peaks, the segment renamed")
        << false << QList<Segment>{{"Rest", 0}} << "The record's segments will be lost: \"Rest\"." + proceed;
    QTest::newRow("detected peaks, the segment moved")
        << false << numbered(1, 5) << "The record's segments will be lost: \"Segment 1\"." + proceed;
    QTest::newRow("peaks by hand, the record's own segment") << true << numbered(1) << peaks + proceed;
    QList<Segment> many = numbered(7);
    many[1].name = QString(60, QLatin1Char('n'));
    QTest::newRow("peaks by hand, many segments")
        << true << many
        << peaks + "\r\nThe record's segments will be lost: \"Segment 1\", \"" + QString(39, QLatin1Char('n'))
               + QChar(0x2026) + "\", \"Segment 3\", \"Segment 4\", \"Segment 5\", " + QChar(0x2026) + "." + proceed;
}

// "Recalculate" replaces the peaks and the segments: it asks first when the
// user made either, says what will be lost, and "No" keeps both, on the page
// and in the settings file. Without either it recalculates at once.
void tst_RecordsPage::redetectionAsksBeforeTheUsersWorkIsLost()
{
    QFETCH(bool, peaksByHand);
    QFETCH(QList<Segment>, segments);
    QFETCH(QString, question);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, segments));
    if (!peaksByHand) {
        {
            Experiment stored(a, true);
            stored.reload();
            stored.setPeaksAsDetected(true);
        }
        SettingsSaves::settle(a + ".settings");
    }
    const auto storedSegments = [&a] {
        SettingsSaves::settle(a + ".settings");
        Experiment stored(a, false);
        stored.reload();
        return stored.segments;
    };
    QCOMPARE(storedSegments(), segments);
    QVERIFY(f.show());
    f.page->openFile(a);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment() && f.page->experiment()->isReady(), 20000);
    Experiment *experiment = f.page->experiment();
    QCOMPARE(experiment->getPeaksAsDetected(), !peaksByHand);
    const QList<double> peaks = experiment->peaks;

    f.boxes.pressButton(1); // No
    const qsizetype asked = f.boxes.shown().size();
    f.page->redetectPeaks();
    if (question.isEmpty()) {
        QCOMPARE(f.boxes.shown().size(), asked);
        QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
        QCOMPARE(f.page->experiment()->segments.size(), 1);
        return;
    }
    QCOMPARE(f.boxes.shown().size(), asked + 1);
    QCOMPARE(f.boxes.last().text, question);
    QCOMPARE(f.boxes.last().icon, QMessageBox::Information);
    QCOMPARE(f.page->experiment(), experiment);
    QCOMPARE(experiment->segments, segments);
    QCOMPARE(experiment->peaks, peaks);
    QCOMPARE(f.page->recordsTable()->findItemByPath(a)->childCount(), int(segments.size()));
    QCOMPARE(storedSegments(), segments);

    f.boxes.pressButton(0); // Yes
    f.page->redetectPeaks();
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
    QCOMPARE(f.page->experiment()->segments, QList<Segment>{Segment::defaultSegment()});
}

void tst_RecordsPage::redetectionKeepsTheRecordsRowCurrent_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("unfiltered") << false;
    QTest::newRow("with a high-pass filter") << true;
}

// "Recalculate" gives the open record one fresh segment: its row stays the
// tree's current one, highlighted and ticked with that segment, while the
// page shows its analysis.
void tst_RecordsPage::redetectionKeepsTheRecordsRowCurrent()
{
    QFETCH(bool, filtered);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(3)));
    QVERIFY(writeRecord(f.records + "b.edf", 400));
    QVERIFY(f.show());
    RecordsTableWidget *table = f.page->recordsTable();
    RecordsTreeWidget *tree = table->tree;
    QTreeWidgetItem *segment = f.segmentRow(a, 1);
    QVERIFY(segment);
    tree->scrollToItem(segment);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(segment).center());
    QVERIFY(f.settle());
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment() && f.page->experiment()->isReady(), 20000);
    if (filtered) {
        f.page->experiment()->setHPF(1.0f);
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->experiment()->isFiltering(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
    }

    f.boxes.pressButton(0);
    f.page->redetectPeaks();
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment() && f.page->experiment()->isReady(), 20000);
    QVERIFY(f.settle());
    QCOMPARE(f.page->experiment()->recordPath(), a);
    QTreeWidgetItem *row = table->findItemByPath(a);
    QVERIFY(row && row != table->rootItem);
    QCOMPARE(row->childCount(), 1);
    QVERIFY(RecordsTableWidget::isBoxChecked(row));
    QVERIFY(RecordsTableWidget::isBoxChecked(row->child(0)));
    QVERIFY(row->isSelected());
    QCOMPARE(row->treeWidget()->currentItem(), row);
    QVERIFY(!RecordsTableWidget::isBoxChecked(table->findItemByPath(f.records + "b.edf")));
}

// The heights the user gives the signal view, the intervallogram and the
// panel row outlive the page, in proportion to the page's height.
void tst_RecordsPage::viewHeightsAreRemembered()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    auto *views = f.child<QSplitter>("analysisSplitter");
    QTRY_VERIFY(views->height() > 300);
    const int room = views->height() - 2 * views->handleWidth();
    views->setSizes({room / 2, room / 5, room - room / 2 - room / 5});
    emit views->splitterMoved(room / 2, 1);
    const QList<int> chosen = views->sizes();
    QCOMPARE(f.model->settings()->getRecordsPageViews(),
             QStringLiteral("%1,%2,%3").arg(chosen.at(0)).arg(chosen.at(1)).arg(chosen.at(2)));

    // A new page (as after a restart), twice as high.
    f.page.reset();
    f.page = std::make_unique<PageKavrolinthViewRecord>(f.model.get());
    f.page->resize(1600, 1400);
    f.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
    f.select({f.segmentRow(a, 0)});
    views = f.child<QSplitter>("analysisSplitter");
    QTRY_VERIFY(views->height() > 900);
    const QList<int> sizes = views->sizes();
    const double total = chosen.at(0) + chosen.at(1) + chosen.at(2);
    const double now = sizes.at(0) + sizes.at(1) + sizes.at(2);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(sizes.at(i) / now - chosen.at(i) / total) < 0.01,
                 qPrintable(QStringLiteral("%1 of %2 against %3 of %4").arg(sizes.at(i)).arg(now)
                                .arg(chosen.at(i)).arg(total)));
}

void tst_RecordsPage::releasingTheRecordWritesItsAnalysis()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    f.page->experiment()->segments.append({"Added", 7});
    emit f.page->recordsTable()->releaseFiles({f.records});
    QVERIFY(!f.page->experiment());
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::NoSelection);
    Experiment stored(a, false);
    QVERIFY(stored.reload());
    QVERIFY(stored.getSegmentsData().contains("Added:7"));
}

// Leaving a record changes nothing beside it: its peaks, stored with other
// digits than this version writes, are not made into text again nor the file
// written, and the next record comes whole.
void tst_RecordsPage::aRecordLeftAsItWasReadIsNotWrittenAgain()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(writeRecord(b, 400));
    const QString settings = a + ".settings";
    QByteArray stored = bytesOf(settings);
    const qsizetype from = stored.indexOf("<RRData>") + 8;
    const qsizetype to = stored.indexOf("</RRData>");
    QVERIFY(from > 8 && to > from);
    QByteArrayList lines = stored.mid(from, to - from).split('\n');
    for (QByteArray &line : lines)
        line += ".000";
    stored.replace(from, to - from, lines.join('\n'));
    QVERIFY(kavtest::writeFileContent(settings, stored));

    QVERIFY(f.show());
    f.open(a);
    QVERIFY(f.page->experiment());
    QTRY_VERIFY(f.page->isAnalysisShown());
    QCOMPARE(f.page->experiment()->peaks, kavtest::peaksOf(400, {800}));
    f.open(b);
    QTRY_VERIFY(f.page->isAnalysisShown());
    QCOMPARE(f.page->experiment()->recordPath(), b);
    QCOMPARE(f.page->experiment()->rrValid.size(), 400);
    SettingsSaves::settleAll();
    QCOMPARE(bytesOf(settings), stored);
}

void tst_RecordsPage::editsThatCannotBeSavedAreToldOnce_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("lockedFolder");
    const QStringList edits{"subject", "comment", "template", "channel", "filter", "scale", "peaks", "segments"};
    for (const bool folder : {false, true})
        for (const QString &edit : edits)
            QTest::addRow("%s, %s", qPrintable(edit), folder ? "read-only folder" : "read-only file")
                << edit << folder;
}

// Each edit is made twice, as keystrokes and clicks come; whatever the
// edit, the user hears of the file once, the closing included, and the
// file keeps what it held.
void tst_RecordsPage::editsThatCannotBeSavedAreToldOnce()
{
    QFETCH(QString, edit);
    QFETCH(bool, lockedFolder);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(2), "Subject"));
    const QString settings = a + ".settings";
    const QByteArray stored = bytesOf(settings);
    if (lockedFolder)
        QVERIFY(QFile::setPermissions(f.records, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    else
        QVERIFY(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    {
        const kavtest::UnprivilegedUser user({f.dir.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        QVERIFY(f.show());
        f.select({f.segmentRow(a, 0)});
        Experiment *experiment = f.page->experiment();
        QVERIFY(experiment);
        QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 20000);
        GlobalConsole::ClearText();
        for (int step = 1; step <= 2; ++step) {
            if (edit == "subject")
                experiment->setPatientName(QStringLiteral("Subject %1").arg(step));
            else if (edit == "comment")
                experiment->setPatientComment(QStringLiteral("Comment %1").arg(step));
            else if (edit == "template")
                experiment->setECGTemplate(step == 1 ? KavrolinthCommon::Rodent : KavrolinthCommon::Human);
            else if (edit == "channel")
                experiment->setChannelIndex(step + 1);
            else if (edit == "filter")
                experiment->setLPF(float(20 + step));
            else if (edit == "scale")
                experiment->setScale(float(1 + step));
            else if (edit == "peaks")
                experiment->setPeaks({500, 1300, 2100 + double(step)});
            else if (edit == "segments")
                experiment->segments.append({QStringLiteral("Added %1").arg(step), step});
            kavtest::deliverQueued();
        }
        emit f.page->recordsTable()->releaseFiles({a});
        QVERIFY(!f.page->experiment());
        kavtest::deliverQueued();
        f.page.reset();
    }
    const QStringList told = f.toldAbout(settings);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains("not saved") && told.first().contains("Reason: ")
                 && !told.first().endsWith("Reason: "),
             qPrintable(told.first()));
    QCOMPARE(bytesOf(settings), stored);
    // The console keeps one entry too, not one per keystroke.
    QCOMPARE(GlobalConsole::currentText().count(QStringLiteral("Settings file %1 not saved").arg(settings)), 1);
    QFile::setPermissions(f.records, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_RecordsPage::segmentEditsThatCannotBeSavedAreToldBeforeTheEnd_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("toldAtOnce");
    QTest::newRow("segment added") << "add" << true;
    QTest::newRow("segment removed") << "remove" << true;
    QTest::newRow("segment added as the program ends") << "add" << false;
    QTest::newRow("segment start moved") << "start" << false;
}

// A segment edit whose file cannot take it is told as the edit is made, as
// every other edit is; one whose write fails as the program ends (the start
// of a segment is written when the record is left, an added segment may
// still be on its way) is told before the end goes on, without the event
// loop. Either way, once per file.
void tst_RecordsPage::segmentEditsThatCannotBeSavedAreToldBeforeTheEnd()
{
    QFETCH(QString, edit);
    QFETCH(bool, toldAtOnce);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(2), "Subject"));
    const QString settings = a + ".settings";
    const QByteArray stored = bytesOf(settings);
    QVERIFY(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const auto told = [&f, &settings] { return f.toldAbout(settings); };
    {
        const kavtest::UnprivilegedUser user({f.dir.path()});
        QVERIFY2(user.isActive(), qPrintable(user.errorString()));
        QVERIFY(f.show());
        f.select({f.segmentRow(a, 0)});
        QVERIFY(f.page->experiment());
        QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
        kavtest::deliverQueued();
        RecordsTableWidget *table = f.page->recordsTable();
        if (edit == "add")
            table->addSegment(table->findItemByPath(a));
        else if (edit == "remove")
            table->removeSegment(f.segmentRow(a, 1));
        else
            f.page->experiment()->setSpectrumOffset(12);
        if (toldAtOnce) {
            QTRY_COMPARE(told().size(), 1);
            QVERIFY(f.page->experiment());
        }
        f.page->finishSaves();
        QVERIFY(!f.page->experiment());
        QCOMPARE(told().size(), 1);
    }
    f.page.reset();
    QCOMPARE(told().size(), 1);
    QVERIFY2(told().first().contains("not saved") && told().first().contains("Reason: "),
             qPrintable(told().first()));
    QCOMPARE(bytesOf(settings), stored);
}

void tst_RecordsPage::segmentEditsOfTheOverallViewAreWrittenOrTold_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("readOnly");
    for (const bool readOnly : {false, true})
        for (const char *edit : {"add", "remove"})
            QTest::addRow("%s, %s", edit, readOnly ? "read-only file" : "writable file") << QString(edit) << readOnly;
}

// With the segments of two records ticked (a record's row clicked, another
// Ctrl-clicked) the page shows the overall table and holds no analysis open.
// A segment added or removed there is in the record's settings file, and so
// in the tree of the next start; where the file cannot take it, the user is
// told the file and the reason, the tree shows what the file keeps, and the
// file is as it was.
void tst_RecordsPage::segmentEditsOfTheOverallViewAreWrittenOrTold()
{
    QFETCH(QString, edit);
    QFETCH(bool, readOnly);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400, numbered(2), "Subject"));
    QVERIFY(writeRecord(b, 400, numbered(2)));
    const QString settings = a + ".settings";
    const QByteArray stored = bytesOf(settings);
    if (readOnly)
        QVERIFY(QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QList<Segment> expected = numbered(2);
    const auto rowNames = [&f, &a] {
        QStringList names;
        for (int i = 0; SegmentItem *row = f.segmentRow(a, i); ++i)
            names << row->text(0);
        return names;
    };
    {
        std::optional<kavtest::UnprivilegedUser> user;
        if (readOnly) {
            user.emplace(QStringList{f.dir.path()});
            QVERIFY2(user->isActive(), qPrintable(user->errorString()));
        }
        QVERIFY(f.show());
        RecordsTableWidget *table = f.page->recordsTable();
        emit table->tree->itemClicked(table->findItemByPath(a), 0);
        emit table->tree->itemClicked(table->findItemByPath(b), 3);
        f.settle();
        QCOMPARE(table->selectedSegments().size(), 4);
        QVERIFY(!f.page->experiment());
        QVERIFY(f.page->findChild<OverallTable *>()->isVisibleTo(f.page.get()));

        if (edit == "add") {
            table->addSegment(table->findItemByPath(a));
            expected.append({"Segment 3", 0});
        } else {
            table->removeSegment(f.segmentRow(a, 0));
            expected.removeFirst();
        }
        SettingsSaves::settle(settings);
        kavtest::deliverQueued();
        QVERIFY(!f.page->experiment());
        if (readOnly) {
            QTRY_COMPARE(f.toldAbout(settings).size(), 1);
            QCOMPARE(rowNames(), QStringList({"Segment 1", "Segment 2"}));
            // The rows of the record still ticked are ticked again.
            QCOMPARE(table->selectedSegments().size(), edit == "add" ? 4 : 3);
        }
        f.page.reset();
    }
    QCOMPARE(f.toldAbout(settings).size(), readOnly ? 1 : 0);
    if (readOnly) {
        const QString told = f.toldAbout(settings).first();
        QVERIFY2(told.contains("not changed") && told.contains("Reason: ") && !told.endsWith("Reason: "),
                 qPrintable(told));
        QCOMPARE(bytesOf(settings), stored);
        return;
    }
    QCOMPARE(RecordSummary(a).segments(), expected);
    QCOMPARE(RecordSummary(a).getPatientName(), QString("Subject"));
    QVERIFY(f.show());
    QStringList names;
    for (const Segment &segment : std::as_const(expected))
        names << segment.name;
    QCOMPARE(rowNames(), names);
}

void tst_RecordsPage::segmentEditsOfARecordInTransferAreRefused_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("open");
    for (const char *transfer : {"export", "import"})
        for (const char *edit : {"add", "remove"})
            QTest::addRow("%s, %s", transfer, edit) << QString(transfer) << QString(edit) << false;
    // An import lets an open record go before it starts; an export does not.
    QTest::newRow("export, add, the record open") << "export" << "add" << true;
}

// A zip export reads the record's settings file and an import replaces it:
// a segment added or removed from the tree meanwhile would be missing from
// the archive or lost with the old file. The edit is refused, as a rename
// is, with the reason, and the tree shows the segments the file keeps.
void tst_RecordsPage::segmentEditsOfARecordInTransferAreRefused()
{
    QFETCH(QString, transfer);
    QFETCH(QString, edit);
    QFETCH(bool, open);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(2), "Subject"));
    const QString settings = a + ".settings";
    const QByteArray stored = bytesOf(settings);
    QVERIFY(f.show());
    RecordsTableWidget *table = f.page->recordsTable();
    if (open) {
        f.select({f.segmentRow(a, 0)});
        QVERIFY(f.page->experiment());
        QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
        kavtest::deliverQueued();
    }
    // The files a transfer holds while it runs.
    const FilesInUse::Use use = transfer == "export" ? FilesInUse::Use::ZipExport : FilesInUse::Use::ZipImport;
    FilesInUse::hold({a, settings}, use, this);
    auto release = qScopeGuard([&] { FilesInUse::release({a, settings}, use, this); });
    const int boxes = f.boxes.shown().size();

    if (edit == "add")
        table->addSegment(table->findItemByPath(a));
    else
        table->removeSegment(f.segmentRow(a, 1));
    QTRY_COMPARE(f.boxes.shown().size(), boxes + 1);
    SettingsSaves::settle(settings);
    kavtest::deliverQueued();

    const QString told = f.boxes.last().text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(a))
                 && told.contains(transfer == "export" ? "being exported" : "being imported"),
             qPrintable(told));
    QCOMPARE(bytesOf(settings), stored);
    QStringList rows;
    for (int i = 0; SegmentItem *row = f.segmentRow(a, i); ++i)
        rows << row->text(0);
    QCOMPARE(rows, QStringList({"Segment 1", "Segment 2"}));
    if (open)
        QCOMPARE(f.page->experiment()->segments.size(), 2);

    // Once the transfer is over, the same edit is made.
    release.dismiss();
    FilesInUse::release({a, settings}, use, this);
    table->addSegment(table->findItemByPath(a));
    SettingsSaves::settle(settings);
    kavtest::deliverQueued();
    QCOMPARE(f.boxes.shown().size(), boxes + 1);
    if (open)
        QCOMPARE(f.page->experiment()->segments.size(), 3);
    else
        QCOMPARE(RecordSummary(a).segments().size(), 3);
}

void tst_RecordsPage::quickTypingOfTheSubjectKeepsEveryKey_data()
{
    QTest::addColumn<QString>("property");
    QTest::newRow("subject") << "PatientName";
    QTest::newRow("comment") << "PatientComment";
}

// 36 keys typed into the open record's subject or comment a few
// milliseconds apart, while the writes of its settings file wait behind a
// slow one: the field, the analysis, the tree's row and the file hold them
// all.
void tst_RecordsPage::quickTypingOfTheSubjectKeepsEveryKey()
{
    QFETCH(QString, property);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(1), "Ann"));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 20000);
    QLineEdit *field = nullptr;
    // In the recalculation button's menu, a window of its own.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *view = qobject_cast<StringPropertyView *>(widget); view && view->getDescription()->name == property)
            field = qobject_cast<QLineEdit *>(view->getEditor());
    QVERIFY(field);
    kavtest::deliverQueued();

    const QString settings = a + ".settings";
    kavtest::Latch disk;
    SettingsSaves::write(settings, nullptr, [&disk] {
        disk.hold();
        return QString();
    }, {});
    QVERIFY(disk.reached());
    // Also when a check below fails: the writer holds the latch.
    auto release = qScopeGuard([&disk, &settings] {
        disk.open();
        SettingsSaves::settle(settings);
    });
    const QString text = QStringLiteral("Subject 7, rat; note typed at speed");
    field->selectAll();
    kavtest::typeQuickly(field, text);
    kavtest::settle();
    QCOMPARE(field->text(), text);
    QCOMPARE(experiment->getValue(property, QVariant()).toString(), text);
    QCOMPARE(f.page->recordsTable()->findItemByPath(a)->text(property == "PatientName" ? 1 : 2), text);

    release.dismiss();
    disk.open();
    SettingsSaves::settle(settings);
    kavtest::settle();
    QCOMPARE(field->text(), text);
    const RecordSummary stored(a);
    QCOMPARE(property == "PatientName" ? stored.getPatientName() : stored.getPatientComment(), text);
}

// A comment holding characters XML cannot hold (a form feed between pages,
// a bell) is stored in its base64 form: one click opens the record with the
// comment as it was written, and the analysis save after the opening keeps
// it so.
void tst_RecordsPage::aCommentWithControlCharactersOpensAsWritten()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString comment = QStringLiteral("page one\fpage two, bell\a and line\r\n");
    QVERIFY(writeRecord(a, 400, numbered(1), "Ann", comment));
    const QString settings = a + ".settings";
    QVERIFY(kavtest::fileContent(settings).contains("<PatientComment encoding=\"base64\">"));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    Experiment *experiment = f.page->experiment();
    QVERIFY(experiment);
    QTRY_VERIFY_WITH_TIMEOUT(experiment->isReady(), 20000);
    QCOMPARE(experiment->getPatientComment(), comment);
    QCOMPARE(experiment->getPatientName(), QStringLiteral("Ann"));
    const QStringList lines = f.child<QLabel>("patientLabel")->text().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1), QStringLiteral("Comment: page one\fpage two, bell\a and line"));

    QVERIFY(experiment->save());
    SettingsSaves::settle(settings);
    kavtest::settle();
    QVERIFY(kavtest::fileContent(settings).contains("<PatientComment encoding=\"base64\">"));
    Experiment stored(a, false, Experiment::SettingsOnly);
    QVERIFY(stored.reload());
    QCOMPARE(stored.getPatientComment(), comment);
    QCOMPARE(f.page->recordsTable()->findItemByPath(a)->text(2), comment);
}

// The automatic scale of the Poincare plot sets its range while the plot
// paints; the settings take the range afterwards, from the event loop: a
// paint never changes, and so never writes, the settings file.
void tst_RecordsPage::poincareRangeIsStoredAfterItsPaint()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400)); // 800 ms intervals: 75 BPM
    DravisoneSettings *settings = f.model->settings();
    settings->setDimensionRR(KavrolinthCommon::BPM);
    settings->setAutoPoincareScale(true);
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    auto *plot = f.page->findChild<PoincarePlot *>();
    QVERIFY(plot);
    QTRY_VERIFY(plot->experiment() && !plot->experiment()->rrValidInUnit.isEmpty());
    kavtest::deliverQueued();
    settings->setPoincareMinBpm(0);
    settings->setPoincareMaxBpm(600);
    QStringList changed;
    connect(settings, &VXSettings::propertyChanged, plot, [&changed](const QString &name) { changed << name; });
    plot->grab();
    QCOMPARE(changed, QStringList());
    QCOMPARE(settings->getPoincareMaxBpm(), 600.0);
    kavtest::deliverQueued();
    QCOMPARE(changed, (QStringList{"PoincareMinBpm", "PoincareMaxBpm"}));
    QCOMPARE(settings->getPoincareMinBpm(), 70.0);
    QCOMPARE(settings->getPoincareMaxBpm(), 80.0);
}

// An archive whose record replaces the open one: the open analysis is saved
// and closed before the files are replaced, so the imported signal keeps the
// imported analysis (it was written over it afterwards).
void tst_RecordsPage::importOverTheOpenRecordKeepsTheImportedAnalysis()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, {{"Old", 0}}, "Old subject"));
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath("a.edf");
    QVERIFY(writeRecord(other, 300, {{"New 1", 0}, {"New 2", 100}}, "New subject"));
    const QByteArray newSignal = bytesOf(other);
    const QByteArray newAnalysis = bytesOf(other + ".settings");
    const QString archive = elsewhere.filePath("a.zip");
    QVERIFY(recordstest::writeZip(archive, {{"a.edf", newSignal}, {"a.edf.settings", newAnalysis}}));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    QVERIFY(f.page->experiment());
    f.page->experiment()->segments.append({"Added while open", 7});

    RecordsTableWidget *table = f.page->recordsTable();
    f.dialogs.fileAnswer = archive;
    f.dialogs.onDialog = [](QDialog *) { return 1; };
    ImportFromZipAction(table->rootItem, table).trigger();
    QVERIFY(recordstest::waitForTransfers(*table));

    QVERIFY(!f.page->experiment());
    QCOMPARE(bytesOf(a), newSignal);
    QCOMPARE(bytesOf(a + ".settings"), newAnalysis);
    QVERIFY(f.boxes.shown().isEmpty());
    QCOMPARE(table->findItemByPath(a)->text(1), QString("New subject"));
}

void tst_RecordsPage::openDialogConvertsAndCopies()
{
    PageFixture f;
    QTemporaryDir outside;
    const QString source = outside.filePath("source.edf");
    QVERIFY(writeRecord(source, 320));
    QVERIFY(TDFConverter::EDFtoTDF(source, outside.filePath("ECG.TDF"), true));
    QVERIFY(writeRecord(f.records + "ECG.edf", 320));
    QVERIFY(writeRecord(f.records + "ECG (1).edf", 320));
    QVERIFY(f.show());

    f.dialogs.fileAnswer = outside.filePath("ECG.TDF");
    f.boxes.pressButton(0); // convert
    f.boxes.pressButton(0); // copy
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(QDir(f.dialogs.fileRequests.at(0).start), QDir(f.records));
    QVERIFY(f.dialogs.fileRequests.at(0).filter.contains("(*.edf *.bdf);;"));
    // Converted into the records folder alone: nothing beside the text.
    QCOMPARE(recordstest::entries(outside.path()), QStringList({"ECG.TDF", "source.edf", "source.edf.settings"}));
    const QString copy = f.records + "ECG (2).edf";
    QVERIFY(QFile::exists(copy));
    QCOMPARE(f.page->currentFile(), copy);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    QVERIFY(f.page->recordsTable()->findItemByPath(copy) != f.page->recordsTable()->findItemByPath(f.records));

    // The dialog now starts where the open record lies.
    f.dialogs.fileAnswer.clear();
    f.page->openRecordDialog(outside.path(), QString());
    QVERIFY(f.settle());
    QCOMPARE(QDir(f.dialogs.fileRequests.at(1).start), QDir(f.records));
}

// A file the page cannot open is refused, with the reason, before a copy
// is offered: nothing comes into the records folder or the tree.
void tst_RecordsPage::openDialogRefusesWhatDoesNotOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("zip archive") << "records.zip";
    QTest::newRow("text named as a record") << "notes.edf";
}

void tst_RecordsPage::openDialogRefusesWhatDoesNotOpen()
{
    QFETCH(QString, name);
    PageFixture f;
    QTemporaryDir outside;
    const QString chosen = outside.filePath(name);
    if (name.endsWith(".zip")) {
        QVERIFY(writeRecord(outside.filePath("a.edf"), 320));
        QVERIFY(recordstest::writeZip(chosen, {{"a.edf", bytesOf(outside.filePath("a.edf"))}}));
    } else {
        QVERIFY(kavtest::writeFileContent(chosen, QByteArray("not a record\n").repeated(200)));
    }
    QVERIFY(writeRecord(f.records + "kept.edf", 320));
    QVERIFY(f.show());
    const QStringList before = recordstest::entries(f.records);

    f.dialogs.fileAnswer = chosen;
    f.boxes.pressButton(0); // a copy, were it offered
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    const QString told = f.boxes.last().text;
    QVERIFY2(told.startsWith("File could not be open") && told.contains(chosen) && told.contains("Reason: "),
             qPrintable(told));
    QCOMPARE(recordstest::entries(f.records), before);
    QVERIFY(!f.page->experiment());
    RecordsTableWidget *table = f.page->recordsTable();
    QCOMPARE(table->findItemByPath(f.records + name), static_cast<QTreeWidgetItem *>(table->rootItem));
}

// The copy into the records folder of a long record runs on a worker, the
// page saying it opens the record meanwhile and the progress window naming
// it: once whole, the copy gets its row and is opened; Cancel leaves no
// file of it and nothing opened.
void tst_RecordsPage::openDialogCopiesOnAWorker_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("completes") << false;
    QTest::newRow("Cancel") << true;
}

void tst_RecordsPage::openDialogCopiesOnAWorker()
{
    QFETCH(bool, cancelled);
    PageFixture f;
    QTemporaryDir outside;
    const QString source = outside.filePath("long.edf");
    // An hour at 1000 Hz: 7 MB, copied a megabyte at a time.
    QVERIFY(recordstest::writeSparseRecord(source, 1000, 3600, 60));
    QVERIFY(f.show());
    recordstest::HeldCopy held;

    f.dialogs.fileAnswer = source;
    f.boxes.pressButton(0); // copy
    f.page->openRecordDialog(QString(), QString());
    const QString copy = f.records + "long.edf";
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(held.reached());
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(f.boxes.last().text,
             "Copy this file to the records directory?\r\nOtherwise it will be viewed just this time");
    auto *job = f.page->findChild<FileTransferJob *>();
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([job] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
    QVERIFY2(job->progressWindow()->labelText().contains("long.edf"), qPrintable(job->progressWindow()->labelText()));
    QVERIFY(f.page->isOpening());
    QVERIFY(!QFileInfo::exists(copy));

    if (cancelled) {
        auto *cancel = job->progressWindow()->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    }
    held.resume();
    QVERIFY(QTest::qWaitFor([&f] { return !f.page->findChild<FileTransferJob *>() && !f.page->isOpening(); }, 20000));
    QCOMPARE(f.boxes.shown().size(), 1);
    RecordsTableWidget *table = f.page->recordsTable();
    if (cancelled) {
        QCOMPARE(recordstest::entries(f.records), QStringList());
        QVERIFY(!f.page->experiment());
        QCOMPARE(table->findItemByPath(copy), static_cast<QTreeWidgetItem *>(table->rootItem));
        return;
    }
    QCOMPARE(bytesOf(copy), bytesOf(source));
    QCOMPARE(f.page->currentFile(), copy);
    QVERIFY(f.page->experiment());
    QCOMPARE(RecordsTableWidget::itemPath(table->findItemByPath(copy)), copy);
}

void tst_RecordsPage::openDialogDeclinedCopyOpensInPlace()
{
    PageFixture f;
    QTemporaryDir outside;
    const QString source = outside.filePath("rec.edf");
    QVERIFY(writeRecord(source, 320));
    QVERIFY(f.show());
    f.dialogs.fileAnswer = source;
    f.boxes.pressButton(1);
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.last().text,
             "Copy this file to the records directory?\r\nOtherwise it will be viewed just this time");
    QCOMPARE(f.page->currentFile(), source);
    QVERIFY(f.page->experiment());
    QVERIFY(!QFile::exists(f.records + "rec.edf"));
}

void tst_RecordsPage::openDialogStopsWhenConversionIsDeclined_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("edfBeside");
    QTest::newRow("conversion declined") << QList<int>{1} << false;
    QTest::newRow("conversion declined, a record beside") << QList<int>{1} << true;
}

void tst_RecordsPage::openDialogStopsWhenConversionIsDeclined()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, edfBeside);
    PageFixture f;
    QTemporaryDir outside;
    const QString source = outside.filePath("source.edf");
    QVERIFY(writeRecord(source, 320));
    QVERIFY(TDFConverter::EDFtoTDF(source, outside.filePath("ECG.TDF"), true));
    const QString beside = outside.filePath("ECG.edf");
    if (edfBeside)
        QVERIFY(QFile::copy(source, beside));
    const QByteArray before = bytesOf(beside);
    QVERIFY(f.show());
    f.dialogs.fileAnswer = outside.filePath("ECG.TDF");
    for (int answer : answers)
        f.boxes.pressButton(answer);
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), answers.size());
    QCOMPARE(QFile::exists(beside), edfBeside);
    QCOMPARE(bytesOf(beside), before);
    QVERIFY(!f.page->experiment());
    QVERIFY(f.page->currentFile().isEmpty());
    QCOMPARE(QDir(f.records).entryList(QDir::Files), QStringList());
}

// "R.tdf" is the name the record's own text data export proposes beside
// it: opened, it is converted under a free name beside it, in the records
// folder, where no copy is offered; "R.edf" with its analysis stays as it
// was, and no question offers to replace it.
void tst_RecordsPage::openDialogConversionKeepsTheRecordBeside()
{
    PageFixture f;
    const QString record = f.records + "R.edf";
    QVERIFY(writeRecord(record, 320));
    QVERIFY(TDFConverter::EDFtoTDF(record, f.records + "R.tdf", true));
    const QByteArray signal = bytesOf(record);
    const QByteArray analysis = bytesOf(record + ".settings");
    QVERIFY(!analysis.isEmpty());
    QVERIFY(f.show());
    f.dialogs.fileAnswer = f.records + "R.tdf";
    f.boxes.pressButton(0); // convert
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(bytesOf(record), signal);
    QCOMPARE(bytesOf(record + ".settings"), analysis);
    QCOMPARE(f.page->currentFile(), f.records + "R (1).edf");
    QVERIFY(f.page->experiment());
}

// The text copy a recording still writes is refused as the record is,
// before any conversion asks or writes anything.
void tst_RecordsPage::openDialogRefusesATextCopyBeingRecorded()
{
    PageFixture f;
    const QString record = f.records + "R.edf";
    QVERIFY(writeRecord(record, 320));
    const QString text = f.records + "R.tdf";
    QVERIFY(TDFConverter::EDFtoTDF(record, text, true));
    FilesInUse::hold({record, text}, FilesInUse::Use::Recording, this);
    auto release = qScopeGuard([&] { FilesInUse::release({record, text}, FilesInUse::Use::Recording, this); });
    QVERIFY(f.show());
    const QStringList before = QDir(f.records).entryList(QDir::Files);
    f.dialogs.fileAnswer = text;
    f.boxes.pressButton(0); // would convert
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    QVERIFY2(f.boxes.shown().at(0).text.contains("it is being recorded"), qPrintable(f.boxes.shown().at(0).text));
    QCOMPARE(QDir(f.records).entryList(QDir::Files), before);
    QVERIFY(!f.page->experiment());
}

// A file whose header counts more data records than it holds (cut short
// after it was written) is told as the EDF player tells it, in the copy's
// question, before anything is copied; the page says it as the file is
// shown.
void tst_RecordsPage::openDialogTellsACutShortFile()
{
    PageFixture f;
    QTemporaryDir outside;
    const QString source = outside.filePath("short.edf");
    QVERIFY(writeRecord(source, 320));
    QByteArray bytes = bytesOf(source);
    const qint64 held = bytes.mid(236, 8).trimmed().toLongLong();
    QVERIFY(held > 1);
    const QByteArray counted = QByteArray::number(held * 60).leftJustified(8, ' ');
    bytes.replace(236, 8, counted);
    QVERIFY(kavtest::writeFileContent(source, bytes));
    const QString told = QString("it was cut short: it holds %1 of the %2 data records its header counts")
                             .arg(held)
                             .arg(held * 60);
    QVERIFY(f.show());

    f.dialogs.fileAnswer = source;
    f.boxes.pressButton(1); // view it where it lies
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    const QString question = f.boxes.last().text;
    QVERIFY2(question.startsWith("\"short.edf\": " + told) && question.contains("Copy this file"),
             qPrintable(question));
    QCOMPARE(recordstest::entries(f.records), QStringList());
    QCOMPARE(f.page->currentFile(), source);
    QVERIFY(f.page->experiment());
    auto *notice = f.page->findChild<QLabel *>("analysisNotice");
    QVERIFY(notice);
    QTRY_VERIFY2(notice->text().contains(told), qPrintable(notice->text()));
    QTRY_VERIFY(notice->isVisible());
}

// A file already in the records folder, a record or a text data file
// converted beside it, is opened from there: no question offers a copy
// into the folder it lies in, and the folder gets no second copy.
void tst_RecordsPage::openDialogNeverOffersACopyInsideTheRecords_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("opened");
    QTest::newRow("text data") << "rec.tdf" << "rec (1).edf";
    QTest::newRow("text data in a folder of the records") << "sub/rec.tdf" << "sub/rec (1).edf";
    QTest::newRow("record") << "rec.edf" << "rec.edf";
}

void tst_RecordsPage::openDialogNeverOffersACopyInsideTheRecords()
{
    QFETCH(QString, chosen);
    QFETCH(QString, opened);
    PageFixture f;
    const QString folder = f.records + QFileInfo(chosen).path() + '/';
    QVERIFY(QDir().mkpath(folder));
    const QString record = folder + "rec.edf";
    QVERIFY(writeRecord(record, 320));
    QVERIFY(TDFConverter::EDFtoTDF(record, folder + "rec.tdf", true));
    QVERIFY(f.show());
    const QStringList records = QDir(folder).entryList({"*.edf"}, QDir::Files | QDir::Hidden);

    f.dialogs.fileAnswer = f.records + chosen;
    const bool converted = chosen.endsWith(".tdf");
    if (converted)
        f.boxes.pressButton(0); // convert
    f.boxes.pressButton(0); // a copy, were it offered
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), converted ? 1 : 0);
    QCOMPARE(f.page->currentFile(), f.records + opened);
    QVERIFY(f.page->experiment());
    const QStringList made = converted ? QStringList{QFileInfo(opened).fileName(), "rec.edf"} : records;
    QCOMPARE(QDir(folder).entryList({"*.edf"}, QDir::Files | QDir::Hidden), made);
    RecordsTableWidget *table = f.page->recordsTable();
    QCOMPARE(RecordsTableWidget::itemPath(table->findItemByPath(f.records + opened)), f.records + opened);
    QVERIFY(RecordsTableWidget::isBoxChecked(table->findItemByPath(f.records + opened)));
}

void tst_RecordsPage::openDialogConvertsADayOnAWorker_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("converted") << "converted";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("page closed") << "page closed";
    QTest::newRow("window closed") << "window closed";
}

// A day of text is converted on a worker, read a piece at a time, while the
// page says it opens the record and a progress window names the file and
// tells how much of it is read; nothing of the text or the record is read
// or written on the window's thread. The record made is the one the
// converter writes, in the records folder, opened there; Cancel, the
// page's end or the main window's close leaves no file of it. The close
// stops the conversion at once: the program's end after it takes seconds
// on a busy machine, long enough for a conversion to finish meanwhile.
void tst_RecordsPage::openDialogConvertsADayOnAWorker()
{
    QFETCH(QString, end);
    PageFixture f;
    QTemporaryDir outside;
    const QString tdf = outside.filePath("day.tdf");
    QVERIFY(writeDayOfText(tdf, 10));
    QVERIFY(f.show());
    RecordWrites writes;

    // Held at its first step until let go or told to stop.
    std::atomic<bool> reached{false};
    std::atomic<bool> letGo{false};
    std::atomic<int> steps{0};
    std::atomic<int> stepsOnTheWindowThread{0};
    const auto unhook = qScopeGuard([&] {
        letGo = true;
        f.page.reset();
        FileTransferJob::setStepHook(nullptr);
    });
    FileTransferJob::setStepHook([&](qint64, qint64, const std::function<bool()> &stopped) {
        ++steps;
        if (QThread::currentThread() == qApp->thread())
            ++stepsOnTheWindowThread;
        reached = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!letGo && !stopped() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    f.dialogs.fileAnswer = tdf;
    f.boxes.pressButton(0); // convert
    f.boxes.pressButton(0); // into the records folder
    f.page->openRecordDialog(QString(), QString());
    // Nothing was written while the window waited for the dialog.
    QCOMPARE(writes.onTheWindowThread.load(), 0);
    QCOMPARE(f.boxes.shown().size(), 2);
    QVERIFY(QTest::qWaitFor([&] { return reached.load(); }, 20000));
    QPointer<FileTransferJob> job = f.page->findChild<FileTransferJob *>();
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([&] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
    const QString label = job->progressWindow()->labelText();
    QVERIFY2(label.contains("day.tdf") && label.contains(" MB"), qPrintable(label));
    QVERIFY(f.page->isOpening());
    QCOMPARE(f.page->currentFile(), f.records + "day.edf");

    if (end == "Cancel") {
        auto *cancel = job->progressWindow()->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(QTest::qWaitFor([&] { return !job && !f.page->isOpening(); }, 20000));
        QVERIFY(!f.page->experiment());
        QVERIFY(f.page->currentFile().isEmpty());
    } else if (end == "page closed") {
        f.page.reset();
        QVERIFY(!job);
    } else if (end == "window closed") {
        // As the main window's close asks; the page itself goes later.
        f.page->finishSaves();
        letGo = true;
        QVERIFY(QTest::qWaitFor([&] { return !job; }, 120000));
        kavtest::deliverQueued();
        f.page.reset();
    }
    if (end != "converted") {
        QCOMPARE(recordstest::entries(f.records), QStringList());
        QCOMPARE(recordstest::entries(outside.path()), QStringList{"day.tdf"});
        QCOMPARE(f.boxes.shown().size(), 2);
        QCOMPARE(stepsOnTheWindowThread.load(), 0);
        return;
    }
    letGo = true;
    QVERIFY(QTest::qWaitFor([&] { return !f.page->isOpening(); }, 120000));
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->currentFile(), f.records + "day.edf");
    QCOMPARE(f.boxes.shown().size(), 2);
    // A step a second of the day, and the last word.
    QCOMPARE(steps.load(), 24 * 3600 + 1);
    QCOMPARE(stepsOnTheWindowThread.load(), 0);
    QCOMPARE(writes.all.load(), 24 * 3600);
    QCOMPARE(writes.onTheWindowThread.load(), 0);
    QVERIFY(TDFConverter::TDFtoEDF(tdf, outside.filePath("reference.edf"), 1.0));
    QCOMPARE(kavtest::withoutStartTime(bytesOf(f.records + "day.edf")),
             kavtest::withoutStartTime(bytesOf(outside.filePath("reference.edf"))));
}

void tst_RecordsPage::aConversionViewedOnceLeavesNothing_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("another record opened") << "another record opened";
    QTest::newRow("no record chosen") << "no record chosen";
    QTest::newRow("page closed") << "page closed";
}

// A text data file from elsewhere that the user wants to view just this
// time is converted beside it and viewed from there, the records folder
// untouched; once the page leaves it, nothing of it is left: neither the
// record nor the analysis written beside it.
void tst_RecordsPage::aConversionViewedOnceLeavesNothing()
{
    QFETCH(QString, leaving);
    PageFixture f;
    QTemporaryDir outside;
    const QString source = outside.filePath("source.edf");
    QVERIFY(writeRecord(source, 320));
    QVERIFY(TDFConverter::EDFtoTDF(source, outside.filePath("ECG.tdf"), true));
    const QString other = f.records + "other.edf";
    QVERIFY(writeRecord(other, 320));
    QVERIFY(f.show());
    const QStringList records = recordstest::entries(f.records);
    const QStringList beside = recordstest::entries(outside.path());

    f.dialogs.fileAnswer = outside.filePath("ECG.tdf");
    f.boxes.pressButton(0); // convert
    f.boxes.pressButton(1); // view it just this time
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 2);
    QCOMPARE(f.boxes.last().text,
             "Copy this file to the records directory?\r\nOtherwise it will be viewed just this time");
    const QString viewed = outside.filePath("ECG.edf");
    QCOMPARE(f.page->currentFile(), viewed);
    QVERIFY(f.page->experiment());
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 20000);
    QCOMPARE(recordstest::entries(f.records), records);

    if (leaving == "another record opened")
        f.open(other);
    else if (leaving == "no record chosen")
        f.select({});
    else
        f.page.reset();
    SettingsSaves::settleAll();
    QCOMPARE(recordstest::entries(outside.path()), beside);
    QVERIFY(!f.page || !f.page->experiment() || f.page->currentFile() == other);
}

// A text data file that does not convert is told with the file and why,
// and nothing of it is left.
void tst_RecordsPage::aFailedConversionSaysWhy()
{
    PageFixture f;
    QTemporaryDir outside;
    const QString tdf = outside.filePath("bad.tdf");
    QVERIFY(kavtest::writeFileContent(tdf, "Frequency;0.00;Samples;00000001\r\nECG\r\n1.00\r\n"));
    QVERIFY(f.show());
    f.dialogs.fileAnswer = tdf;
    f.boxes.pressButton(0); // convert
    f.boxes.pressButton(0); // into the records folder
    f.page->openRecordDialog(QString(), QString());
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 3);
    QCOMPARE(f.boxes.last().title, QString("Error"));
    QCOMPARE(f.boxes.last().text,
             "Conversion error for file:\r\n" + tdf + "\nReason: its header gives no sampling frequency");
    QVERIFY(!f.page->experiment());
    QVERIFY(!f.page->isOpening());
    QCOMPARE(recordstest::entries(f.records), QStringList());
    QCOMPARE(recordstest::entries(outside.path()), QStringList{"bad.tdf"});
}

void tst_RecordsPage::saveWithAFailingRenameKeepsTheRecord()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(f.show());
    f.open(a);
    f.page->experiment()->setHPF(1.0f); // the filtered copy is written beside the record
    QTRY_VERIFY(!f.page->experiment()->isFiltering());
    const QString copy = a + ".temp.edf";
    QVERIFY(QFile::exists(copy));
    const QByteArray before = bytesOf(a);

    // The copy cannot be moved over the record: a folder stands in its place.
    QVERIFY(QFile::remove(copy));
    QVERIFY(QDir().mkpath(copy + "/in-the-way"));
    f.boxes.pressButton(0); // Save
    f.page->saveChanges();
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 2);
    QCOMPARE(f.boxes.shown().at(0).title, "Saving changes");
    QVERIFY(f.boxes.last().text.startsWith("Save error"));
    QCOMPARE(bytesOf(a), before);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->currentFile(), a);
}

void tst_RecordsPage::saveAsMovesTheAnalysisWithTheRecord()
{
    PageFixture f;
    const QString a = f.showFilteredRecord();
    QVERIFY(!a.isEmpty());
    const QByteArray before = bytesOf(a);
    const QString target = f.records + "new.edf";
    f.dialogs.fileAnswer = target;
    f.boxes.pressButton(1); // Save as
    f.page->saveChanges();
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(f.page->currentFile(), target);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->getPatientName(), QString("Ann"));
    QCOMPARE(f.page->experiment()->segments.size(), 2);
    QCOMPARE(f.page->experiment()->rrValid.size(), 400);
    QVERIFY(QFile::exists(target + ".settings"));
    QCOMPARE(bytesOf(a), before);

    // Cancel does nothing.
    f.boxes.pressButton(2);
    f.page->saveChanges();
    QVERIFY(f.settle());
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
}

// "Save as" while the new record's settings file cannot be written yet (its
// writer held, as by a disk busy writing): the window goes on at once, and
// the new record opens with its analysis once the file is written.
void tst_RecordsPage::saveAsDoesNotWaitForTheAnalysisWrite()
{
    PageFixture f;
    const QString a = f.showFilteredRecord();
    QVERIFY(!a.isEmpty());
    const QString target = f.records + "new.edf";
    kavtest::HeldSettingsWrite disk(target + ".settings");
    QVERIFY(disk.reached());
    f.dialogs.fileAnswer = target;
    f.boxes.pressButton(1); // Save as
    f.page->saveChanges();
    QVERIFY(disk.holding());
    QCOMPARE(f.page->currentFile(), target);
    QVERIFY(!QFile::exists(target + ".settings"));
    disk.release();
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->getPatientName(), QString("Ann"));
    QCOMPARE(f.page->experiment()->segments.size(), 2);
    QCOMPARE(f.page->experiment()->rrValid.size(), 400);
    QCOMPARE(f.page->experiment()->getHPF(), 0.0f);
}

// "Save as" passes the rule every file the user picks to write passes: a
// name that is another record's settings file is refused with the reason,
// and nothing is written there.
void tst_RecordsPage::saveAsRefusesAnotherRecordsFile()
{
    PageFixture f;
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(b, 320));
    QFile::remove(b + ".settings");
    const QString a = f.showFilteredRecord();
    QVERIFY(!a.isEmpty());
    const QString target = b + ".settings";
    f.dialogs.fileAnswer = target;
    f.boxes.pressButton(1); // Save as
    const int boxes = f.boxes.shown().size();
    f.page->saveChanges();
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), boxes + 2);
    QVERIFY2(f.boxes.last().text.contains(QDir::toNativeSeparators(target)), qPrintable(f.boxes.last().text));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.page->currentFile(), a);
}

// "Save as" to another file system copies the filtered signal beside the
// new name on a worker, while the page goes on with the record as it is
// and the progress window names the new file; once whole the copy takes
// its name and the page opens it. Cancel, or leaving the record, leaves
// nothing at the new place and the record as it was.
void tst_RecordsPage::saveAsToAnotherFileSystemRunsOnAWorker_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("completes") << "completes";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("record left") << "record left";
}

void tst_RecordsPage::saveAsToAnotherFileSystemRunsOnAWorker()
{
    QFETCH(QString, end);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    // An hour at 1000 Hz: a filtered copy of 7 MB.
    QVERIFY(recordstest::writeSparseRecord(a, 1000, 3600, 60));
    QVERIFY(writeRecord(b, 320));
    QVERIFY(f.show());
    f.open(a);
    QVERIFY(f.page->experiment());
    f.page->experiment()->setHPF(1.0f);
    QTRY_VERIFY_WITH_TIMEOUT(!f.page->experiment()->isFiltering(), 30000);
    const QString filtered = f.page->experiment()->dataProvider()->filteredCopyPath();
    QVERIFY(QFileInfo::exists(filtered));
    const QByteArray record = bytesOf(a);
    const QByteArray filteredSignal = bytesOf(filtered);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("new.edf");
    // The new name on another file system: the filtered copy cannot be
    // renamed there.
    FileReplace::setRenameForTests([filtered](const QString &from, const QString &) {
        return from == filtered ? EXDEV : 0;
    });
    const auto renames = qScopeGuard([] { FileReplace::setRenameForTests(nullptr); });
    recordstest::HeldCopy held;

    f.dialogs.fileAnswer = target;
    f.boxes.pressButton(1); // Save as
    f.page->saveChanges();
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(held.reached());
    auto *job = f.page->findChild<FileTransferJob *>();
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([job] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
    QVERIFY2(job->progressWindow()->labelText().contains("new.edf"), qPrintable(job->progressWindow()->labelText()));
    // The page goes on with the record, filtered, as it was.
    QCOMPARE(f.page->currentFile(), a);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->getHPF(), 1.0f);
    QVERIFY(!QFileInfo::exists(target));

    if (end == "Cancel") {
        auto *cancel = job->progressWindow()->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    } else if (end == "record left") {
        f.open(b);
        QCOMPARE(f.page->currentFile(), b);
    }
    held.resume();
    QVERIFY(QTest::qWaitFor([&f] { return !f.page->findChild<FileTransferJob *>(); }, 20000));
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(bytesOf(a), record);
    if (end != "completes") {
        QCOMPARE(recordstest::entries(elsewhere.path()), QStringList());
        if (end == "Cancel") {
            QCOMPARE(f.page->currentFile(), a);
            QCOMPARE(f.page->experiment()->getHPF(), 1.0f);
            QCOMPARE(bytesOf(filtered), filteredSignal);
        }
        return;
    }
    QCOMPARE(f.page->currentFile(), target);
    QVERIFY(f.page->experiment());
    QCOMPARE(bytesOf(target), filteredSignal);
    // No temporary file is left beside the record and its analysis.
    QCOMPARE(recordstest::entries(elsewhere.path()).filter(".edf"), (QStringList{"new.edf", "new.edf.settings"}));
    QVERIFY(!QFileInfo::exists(filtered));
}

// The new record is written but its settings file cannot be (a folder stands
// in its place): the page shows the record that was saved at once, and once
// the settings writer has failed one warning names that file and the reason.
void tst_RecordsPage::saveAsWhoseAnalysisCannotBeWrittenIsToldOnce()
{
    PageFixture f;
    const QString a = f.showFilteredRecord();
    QVERIFY(!a.isEmpty());
    const QString target = f.records + "new.edf";
    QVERIFY(QDir().mkpath(target + ".settings/in-the-way"));
    f.dialogs.fileAnswer = target;
    f.boxes.pressButton(1); // Save as
    f.page->saveChanges();
    QVERIFY(f.settle());
    QTRY_VERIFY(!f.page->isOpening());
    QVERIFY(f.settle());
    QTRY_COMPARE(f.boxes.shown().size(), 2);
    const QString text = f.boxes.last().text;
    QVERIFY2(text.startsWith("Save error"), qPrintable(text));
    QVERIFY2(text.contains("\"" + QDir::toNativeSeparators(target + ".settings") + "\""), qPrintable(text));
    QVERIFY2(text.contains("Reason: "), qPrintable(text));
    QVERIFY(EDFDataProvider(target).isValid());
    QCOMPARE(f.page->currentFile(), target);
    QVERIFY(f.page->experiment());
    // Leaving it writes its analysis again, which fails again: told already.
    f.open(a);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.boxes.shown().size(), 2);
}

void tst_RecordsPage::savedFiltersAreNotAppliedAgain_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("savedName");
    QTest::newRow("Save") << 0 << "a.edf";
    QTest::newRow("Save as") << 1 << "new.edf";
}

void tst_RecordsPage::savedFiltersAreNotAppliedAgain()
{
    QFETCH(int, button);
    QFETCH(QString, savedName);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(f.show());
    f.open(a);
    f.page->experiment()->setHPF(1.0f);
    f.page->experiment()->setScale(2.0f);
    QTRY_VERIFY(!f.page->experiment()->isFiltering());
    QVERIFY(f.page->experiment()->dataProvider()->isFiltered());
    f.dialogs.fileAnswer = f.records + "new.edf";
    f.boxes.pressButton(button);
    f.page->saveChanges();
    QVERIFY(f.settle());
    QCOMPARE(f.boxes.shown().size(), 1);
    const QString saved = f.records + savedName;
    QCOMPARE(f.page->currentFile(), saved);
    Experiment *reopened = f.page->experiment();
    QVERIFY(reopened);
    QCOMPARE(reopened->getHPF(), 0.0f);
    QCOMPARE(reopened->getScale(), 1.0f);
    QVERIFY(!reopened->dataProvider()->isFiltered());
    QCOMPARE(reopened->rrValid.size(), 400);
    QVERIFY(!QFile::exists(saved + ".temp.edf"));
}

void tst_RecordsPage::tdfExportNeverWritesOverTheRecord()
{
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 300));
    QVERIFY(f.show());
    f.open(a);
    const QByteArray record = bytesOf(a);
    const QByteArray settings = bytesOf(a + ".settings");
    for (const QString &target : {a, a + ".settings"}) {
        f.boxes.clear();
        f.dialogs.fileAnswer = target;
        f.page->exportToTdf();
        QCOMPARE(f.boxes.shown().size(), 1);
    }
    QCOMPARE(f.dialogs.fileRequests.at(0).start, f.records + "a.tdf");
    QCOMPARE(bytesOf(a), record);
    QCOMPARE(bytesOf(a + ".settings"), settings);

    // A free name gets the text data, written on a worker, and is shown in
    // its folder.
    RecordingDesktopServices desktop;
    QTemporaryDir out;
    f.boxes.clear();
    f.dialogs.fileAnswer = out.filePath("a.tdf");
    f.page->exportToTdf();
    QTRY_COMPARE_WITH_TIMEOUT(desktop.requests().size(), 1, 20000);
    QVERIFY(f.boxes.shown().isEmpty());
    QVERIFY(QFileInfo(out.filePath("a.tdf")).size() > 0);
    QCOMPARE(desktop.requests().at(0).path, out.filePath("a.tdf"));
}

// A text data file that runs out of room names the record and the
// system's reason, and leaves no file.
void tst_RecordsPage::tdfExportOutOfRoomLeavesNone()
{
    PageFixture f;
    RecordingDesktopServices desktop;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 300));
    QVERIFY(f.show());
    f.open(a);
    QTemporaryDir out;
    f.dialogs.fileAnswer = out.filePath("a.tdf");
    {
        kavtest::FileSizeLimit limit(16 * 1024);
        if (!limit.active())
            QSKIP("the file size limit cannot be lowered here");
        f.page->exportToTdf();
        QTRY_COMPARE_WITH_TIMEOUT(f.boxes.shown().size(), 1, 20000);
    }
    const QString told = f.boxes.last().text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(a)) || told.contains(a), qPrintable(told));
    QVERIFY2(told.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(told));
    QCOMPARE(recordstest::entries(out.path()), QStringList());
    QVERIFY(desktop.requests().isEmpty());
}

void tst_RecordsPage::exportMenuWritesAndOpens_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QString>("proposed"); // in the records folder
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("desktopOpens");
    QTest::newRow("RR of one segment") << "rrExportAction" << 1 << "a-RR.xlsx" << "one.csv" << true;
    QTest::newRow("RR of two segments") << "rrExportAction" << 2 << "a-RR.xlsx" << "two.xlsx" << true;
    QTest::newRow("report") << "reportPdfAction" << 1 << "a.pdf" << "report.pdf" << true;
    QTest::newRow("signal") << "signalPdfAction" << 1 << "a-signal.pdf" << "signal.pdf" << true;
    QTest::newRow("RR, no program for it") << "rrExportAction" << 1 << "a-RR.xlsx" << "one.xlsx" << false;
    QTest::newRow("report, no program for it") << "reportPdfAction" << 1 << "a.pdf" << "report.pdf" << false;
    QTest::newRow("signal, no program for it") << "signalPdfAction" << 1 << "a-signal.pdf" << "signal.pdf" << false;
}

// Every export names the file it wrote, in the console and in the page's
// bar, also when the desktop has no program that opens it.
void tst_RecordsPage::exportMenuWritesAndOpens()
{
    QFETCH(QString, action);
    QFETCH(int, segments);
    QFETCH(QString, proposed);
    QFETCH(QString, answer);
    QFETCH(bool, desktopOpens);
    PageFixture f;
    RecordingDesktopServices desktop;
    desktop.setOpenUrlSucceeds(desktopOpens);
    GlobalConsole::ClearText();
    QTemporaryDir out;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(2)));
    QVERIFY(f.show());
    f.select(QList<BaseItem *>{f.segmentRow(a, 0), f.segmentRow(a, 1)}.mid(0, segments));
    if (segments > 1)
        QTRY_VERIFY_WITH_TIMEOUT(!f.page->findChild<OverallTable *>()->isFilling(), 20000);
    QVERIFY(!f.shown("exportStatus"));

    const QString written = out.filePath(answer);
    f.dialogs.fileAnswer = written;
    auto *entry = f.child<QAction>(qPrintable(action));
    QVERIFY(entry && entry->isVisible());
    entry->trigger();
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(f.dialogs.fileRequests.at(0).start, f.records + proposed);
    // Written on a worker, then handed to the desktop.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.requests().size(), 1, 20000);
    QVERIFY(QFileInfo(written).size() > 0);
    QCOMPARE(desktop.requests().at(0).url, QUrl::fromLocalFile(written));
    QVERIFY(f.boxes.shown().isEmpty());

    const QString console = GlobalConsole::currentText();
    QVERIFY2(console.contains("Exported to " + QDir::toNativeSeparators(written)), qPrintable(console));
    QCOMPARE(console.contains("No program of the desktop opened"), !desktopOpens);
    auto *status = f.child<QLabel>("exportStatus");
    QVERIFY(f.shown("exportStatus"));
    QVERIFY2(status->text().contains(answer), qPrintable(status->text()));
    QCOMPARE(status->text().contains("no program opened"), !desktopOpens);
    QCOMPARE(status->toolTip(), QDir::toNativeSeparators(written));
}

void tst_RecordsPage::exportOfADayRunsBehindAProgressWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("progress");
    QTest::newRow("signal printout") << "signalPdfAction" << "day.pdf" << "Page \\d+ of 8640";
    QTest::newRow("text data file") << "exportTdfAction" << "day.tdf" << "\\d\\d:\\d\\d(:\\d\\d)? of 24:00:00 written";
}

// A day record's printout (thousands of pages) and text data file (hundreds
// of megabytes) are written behind a progress window while the page goes
// on: the window names the file and tells how far the export is, and its
// Cancel ends it with no file left and nothing opened.
void tst_RecordsPage::exportOfADayRunsBehindAProgressWindow()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, progress);
    PageFixture f;
    RecordingDesktopServices desktop;
    QVERIFY(f.showDayRecord());
    QTemporaryDir out;
    f.dialogs.fileAnswer = out.filePath(file);
    auto *entry = f.child<QAction>(qPrintable(action));
    QVERIFY(entry && entry->isVisible());
    entry->trigger();

    QPointer<QProgressDialog> window;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(widget);
                if (progress && progress->isVisible())
                    window = progress;
            }
            return window;
        },
        20000));
    QVERIFY2(window->labelText().contains(file), qPrintable(window->labelText()));
    const QRegularExpression told(progress);
    QVERIFY(QTest::qWaitFor([&] { return told.match(window->labelText()).hasMatch(); }, 20000));
    auto *cancel = window->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    const auto printing = [&] {
        for (QObject *child : f.page->findChildren<QObject *>())
            if (QByteArray(child->metaObject()->className()) == "ExportJob")
                return true;
        return false;
    };
    QVERIFY(QTest::qWaitFor([&] { return !printing(); }, 20000));
    QVERIFY(!window || !window->isVisible());
    QCOMPARE(recordstest::entries(out.path()), QStringList());
    QVERIFY(desktop.requests().isEmpty());
    QVERIFY(f.boxes.shown().isEmpty());
}

void tst_RecordsPage::exportsOfADayStopWithCancelOrThePage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("pageCloses");
    for (const bool closes : {false, true}) {
        const char *how = closes ? "page closed" : "cancelled";
        QTest::addRow("signal printout, %s", how) << "signalPdfAction" << "day.pdf" << closes;
        QTest::addRow("text data file, %s", how) << "exportTdfAction" << "day.tdf" << closes;
        QTest::addRow("RR workbook, %s", how) << "rrExportAction" << "day-RR.xlsx" << closes;
        QTest::addRow("RR text, %s", how) << "rrExportAction" << "day-RR.csv" << closes;
    }
}

// Every export of a day record that takes a while works on a worker and
// stops there: Cancel in its window, or the end of the page (the program
// closing) while it runs, leaves no file, opens nothing and tells nothing.
void tst_RecordsPage::exportsOfADayStopWithCancelOrThePage()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(bool, pageCloses);
    PageFixture f;
    RecordingDesktopServices desktop;
    QVERIFY(f.showDayRecord());
    QTemporaryDir out;
    f.dialogs.fileAnswer = out.filePath(file);

    // The work held at its first step until it is told to stop: what the
    // test does then is all that ends it.
    std::atomic<bool> reached{false};
    std::atomic<bool> offTheWindowThread{true};
    const auto end = qScopeGuard([&] {
        f.page.reset();
        ExportJob::setStepHook(nullptr);
    });
    ExportJob::setStepHook([&](qint64, qint64, const std::function<bool()> &stopped) {
        if (QThread::currentThread() == qApp->thread())
            offTheWindowThread = false;
        reached = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stopped() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto *entry = f.child<QAction>(qPrintable(action));
    QVERIFY(entry && entry->isVisible());
    entry->trigger();
    QVERIFY(QTest::qWaitFor([&] { return reached.load(); }, 20000));
    QPointer<ExportJob> job = f.page->findChild<ExportJob *>();
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([&] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
    QVERIFY2(job->progressWindow()->labelText().contains(file), qPrintable(job->progressWindow()->labelText()));

    if (pageCloses) {
        f.page.reset();
        QVERIFY(!job);
    } else {
        auto *cancel = job->progressWindow()->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(QTest::qWaitFor([&] { return !job; }, 20000));
    }
    QCoreApplication::processEvents();
    QVERIFY(offTheWindowThread);
    QCOMPARE(recordstest::entries(out.path()), QStringList());
    QVERIFY(desktop.requests().isEmpty());
    QVERIFY(f.boxes.shown().isEmpty());
}

void tst_RecordsPage::exportsOfARecordWithoutSignalAreRefused_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("signal") << "signalPdfAction" << "Cannot print the signal of the record";
    QTest::newRow("report") << "reportPdfAction" << "Cannot make a report of the record";
}

// A record of annotations alone has no signal to print or report on: the
// export says so, naming the record, before any file is asked for.
void tst_RecordsPage::exportsOfARecordWithoutSignalAreRefused()
{
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    PageFixture f;
    RecordingDesktopServices desktop;
    const QString path = f.records + "hypnogram.edf";
    {
        EDFWriter writer(path, QList<QString>{}, 1, {}, {});
        QVERIFY(writer.isFileOpen());
        writer.addAnnotation(QStringLiteral("Sleep stage W"), 0, 300);
        QVERIFY(writer.close(true));
    }
    QVERIFY(f.show());
    f.open(path);
    QVERIFY(f.page->experiment());
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 5000);
    QTemporaryDir out;
    f.dialogs.fileAnswer = out.filePath("hypnogram.pdf");
    auto *entry = f.child<QAction>(qPrintable(action));
    QVERIFY(entry && entry->isVisible());
    entry->trigger();

    QVERIFY(f.dialogs.fileRequests.isEmpty());
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(f.boxes.last().icon, QMessageBox::Warning);
    QCOMPARE(f.boxes.last().text, refusal + ":\n\"" + QDir::toNativeSeparators(path)
                                      + "\"\nReason: it has no signal channels, only annotations");
    QVERIFY(!QFile::exists(out.filePath("hypnogram.pdf")));
    QVERIFY(desktop.requests().isEmpty());
}

void tst_RecordsPage::theTreeTakesThePageWhenTheRecordCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("import over the open record") << "import";
    QTest::newRow("a record that cannot be opened") << "broken";
    QTest::newRow("a record being recorded") << "recording";
}

// Whatever closes the open record, the page is as it starts: the analysis
// side with its bar hidden and the tree across the page. A record being
// recorded is refused with that reason.
void tst_RecordsPage::theTreeTakesThePageWhenTheRecordCloses()
{
    QFETCH(QString, how);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400));
    const QString other = f.records + "other.edf";
    if (how == "broken") {
        QFile broken(other);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        QCOMPARE(broken.write(QByteArray(600, 'x')), 600);
    }
    std::unique_ptr<EDFWriter> recording;
    if (how == "recording") {
        recording = std::make_unique<EDFWriter>(other, QList<QString>{QStringLiteral("ECG")}, 100,
                                                QMap<QString, float>{}, QList<double>{5000.0});
        QVERIFY(recording->isFileOpen());
        QVERIFY(recording->writeData(QList<QList<float>>{QList<float>(300, 0.0f)}));
        FilesInUse::hold({other});
    }
    const auto stopRecording = qScopeGuard([&] {
        if (recording) {
            FilesInUse::release({other});
            recording->close();
        }
    });
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    QVERIFY(f.page->experiment());
    QVERIFY(f.shown("bottomBar"));
    QVERIFY(f.child<QWidget>("recordsTable")->width() < f.page->width());

    RecordsTableWidget *table = f.page->recordsTable();
    if (how == "refresh") {
        table->findChild<QPushButton *>("refreshRecordsButton")->click();
    } else if (how == "import") {
        QTemporaryDir elsewhere;
        const QString archive = elsewhere.filePath("a.zip");
        QVERIFY(recordstest::writeZip(archive, {{"a.edf", bytesOf(a)}, {"a.edf.settings", bytesOf(a + ".settings")}}));
        f.dialogs.fileAnswer = archive;
        f.dialogs.onDialog = [](QDialog *) { return 1; };
        ImportFromZipAction(table->rootItem, table).trigger();
        QVERIFY(recordstest::waitForTransfers(*table));
    } else {
        f.open(other);
        QCOMPARE(f.boxes.shown().size(), 1);
        const QString told = f.boxes.last().text;
        QVERIFY2(told.startsWith("File could not be open:\n\"" + other + "\"\nReason: "), qPrintable(told));
        if (how == "recording")
            QVERIFY2(told.contains("it is being recorded"), qPrintable(told));
    }

    QVERIFY(!f.page->experiment());
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::NoSelection);
    QVERIFY(f.page->currentFile().isEmpty());
    QVERIFY(!f.shown("bottomBar"));
    QTRY_COMPARE(f.child<QWidget>("recordsTable")->width(), f.page->width());
    QVERIFY(table->checkedSegments.isEmpty());
}

void tst_RecordsPage::aRefusedRenameKeepsTheRecordOpen_data()
{
    QTest::addColumn<bool>("beforeAnyMove"); // else the rename is undone half-way
    QTest::newRow("a file of the new name is there") << true;
    QTest::newRow("a side file's new name is too long") << false;
}

// A rename refused before anything moves (a file of the new name is there)
// leaves the open record open and shown; one that fails half-way, after
// the record was let go, shows it again.
void tst_RecordsPage::aRefusedRenameKeepsTheRecordOpen()
{
    QFETCH(bool, beforeAnyMove);
    PageFixture f;
    const QString a = f.records + "a.edf";
    QVERIFY(writeRecord(a, 400, numbered(2)));
    const QString told = beforeAnyMove ? f.records + "x.edf.settings" : f.records + "a." + QString(240, 'l');
    QVERIFY(recordstest::touch(told));
    QVERIFY(f.show());
    RecordsTableWidget *table = f.page->recordsTable();
    // Chosen in the tree, as a click does.
    emit table->tree->itemClicked(f.segmentRow(a, 1), 0);
    QVERIFY(f.settle());
    Experiment *open = f.page->experiment();
    QVERIFY(open);
    QSignalSpy released(table, &RecordsTableWidget::releaseFiles);
    f.dialogs.onDialog = ScriptedRecordsDialogs::typeName(beforeAnyMove ? QString("x") : QString(30, 'n'));
    RenameAction(table->findItemByPath(a), table).trigger();
    QVERIFY(f.settle());

    QCOMPARE(f.boxes.shown().size(), 1);
    QVERIFY2(f.boxes.last().text.contains(QFileInfo(told).fileName()), qPrintable(f.boxes.last().text));
    QVERIFY(QFile::exists(a));
    QCOMPARE(released.count(), beforeAnyMove ? 0 : 1);
    if (beforeAnyMove)
        QCOMPARE(f.page->experiment(), open);
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->recordPath(), a);
    QCOMPARE(f.page->experiment()->currentSegment, 1);
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    QVERIFY(f.shown("bottomBar"));
    QVERIFY(f.shown("offsetRow"));
    QTRY_VERIFY(f.shown("analysisSplitter"));
}

void tst_RecordsPage::aRenamedRecordOpensUnderItsNewName_data()
{
    QTest::addColumn<bool>("folder"); // else the record itself is renamed
    QTest::addColumn<bool>("byItsRow"); // the record opened by a click on its row, else on its segment's
    QTest::newRow("the record") << false << false;
    QTest::newRow("its folder") << true << false;
    QTest::newRow("the record, opened by its row") << false << true;
}

// A rename that works lets the open record go while its files move, then
// shows it again under its new name, with the rows that were chosen ticked
// and the row clicked the current one, as the click left them.
void tst_RecordsPage::aRenamedRecordOpensUnderItsNewName()
{
    QFETCH(bool, folder);
    QFETCH(bool, byItsRow);
    PageFixture f;
    QVERIFY(QDir().mkpath(f.records + "Mice"));
    const QString a = f.records + "Mice/a.edf";
    QVERIFY(writeRecord(a, 400, numbered(byItsRow ? 1 : 2)));
    QVERIFY(f.show());
    RecordsTableWidget *table = f.page->recordsTable();
    const int segment = byItsRow ? 0 : 1;
    // As a click leaves the row: current, then its click rules.
    QTreeWidgetItem *clicked = byItsRow ? table->findItemByPath(a) : f.segmentRow(a, segment);
    table->tree->setCurrentItem(clicked, 0, QItemSelectionModel::NoUpdate);
    emit table->tree->itemClicked(clicked, 0);
    QVERIFY(f.settle());
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->recordPath(), a);
    QSignalSpy released(table, &RecordsTableWidget::releaseFiles);
    f.dialogs.onDialog = ScriptedRecordsDialogs::typeName(folder ? QString("Rats") : QString("b"));
    RenameAction(table->findItemByPath(folder ? f.records + "Mice" : a), table).trigger();
    QVERIFY(f.settle());

    const QString moved = folder ? f.records + "Rats/a.edf" : f.records + "Mice/b.edf";
    QVERIFY(f.boxes.shown().isEmpty());
    QCOMPARE(released.count(), 1);
    QVERIFY(QFile::exists(moved));
    QVERIFY(!QFile::exists(a));
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->recordPath(), moved);
    QCOMPARE(f.page->currentFile(), moved);
    QCOMPARE(f.page->experiment()->currentSegment, segment);
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    // The tree shows it chosen, as a click leaves it.
    QCOMPARE(table->checkedSegments.size(), 1);
    QVERIFY(table->checkedSegments.contains(f.segmentRow(moved, segment)));
    QTreeWidgetItem *row = byItsRow ? table->findItemByPath(moved) : f.segmentRow(moved, segment);
    QVERIFY(RecordsTableWidget::isBoxChecked(row));
    QCOMPARE(table->tree->currentItem(), row);
    QVERIFY(f.shown("offsetRow"));
    QTRY_VERIFY(f.shown("analysisSplitter"));
}

void tst_RecordsPage::returnOpensTheCurrentRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("recordRow"); // else its segment's row
    QTest::newRow("Return on a segment") << int(Qt::Key_Return) << false;
    QTest::newRow("Enter on a segment") << int(Qt::Key_Enter) << false;
    QTest::newRow("Return on a record") << int(Qt::Key_Return) << true;
}

// The keyboard opens a record as a click does: Return or Enter on the
// current row.
void tst_RecordsPage::returnOpensTheCurrentRow()
{
    QFETCH(int, key);
    QFETCH(bool, recordRow);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(writeRecord(b, 400));
    QVERIFY(f.show());
    f.select({f.segmentRow(a, 0)});
    QCOMPARE(f.page->experiment()->recordPath(), a);
    RecordsTreeWidget *tree = f.page->recordsTable()->tree;
    tree->setCurrentItem(recordRow ? f.page->recordsTable()->findItemByPath(b) : f.segmentRow(b, 0));
    QTest::keyClick(tree, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(f.settle());
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->recordPath(), b);
    QCOMPARE(f.page->mode(), PageKavrolinthViewRecord::SingleRecord);
    // Only the row the key stood for is chosen, as after a plain click.
    QCOMPARE(f.page->recordsTable()->checkedSegments.size(), 1);
    QVERIFY(f.page->recordsTable()->checkedSegments.contains(f.segmentRow(b, 0)));
}

void tst_RecordsPage::openingLeavesTheKeysWithTheTree_data()
{
    QTest::addColumn<bool>("byKey"); // else by a click
    QTest::newRow("a click") << false;
    QTest::newRow("Return") << true;
}

// A record opened from the tree, by a click or by Return, leaves the
// keyboard with the tree: Up and Down move from row to row there, and the
// RR unit of the panels stays as it was.
void tst_RecordsPage::openingLeavesTheKeysWithTheTree()
{
    QFETCH(bool, byKey);
    PageFixture f;
    const QString a = f.records + "a.edf";
    const QString b = f.records + "b.edf";
    QVERIFY(writeRecord(a, 400));
    QVERIFY(writeRecord(b, 400));
    QVERIFY(f.show());
    f.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
    DravisoneSettings *settings = f.model->settings();
    const int unit = int(settings->getDimensionRR());
    RecordsTreeWidget *tree = f.page->recordsTable()->tree;
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());

    QTreeWidgetItem *row = f.segmentRow(b, 0);
    QVERIFY(row);
    if (byKey) {
        tree->setCurrentItem(row);
        QTest::keyClick(f.page->windowHandle(), Qt::Key_Return);
    } else {
        tree->scrollToItem(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
    }
    QVERIFY(f.settle());
    QVERIFY(f.page->experiment());
    QCOMPARE(f.page->experiment()->recordPath(), b);
    QTRY_VERIFY_WITH_TIMEOUT(f.page->experiment()->isReady(), 5000);
    QTRY_VERIFY(f.shown("analysisSplitter"));
    kavtest::deliverQueued();
    QVERIFY2(tree->hasFocus(), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                           : "nothing has the focus");

    // The keys a user goes on with, where the window system sends them.
    // The segment is the tree's last row: Up goes to its record, Down back.
    QCOMPARE(tree->currentItem(), row);
    QTest::keyClick(f.page->windowHandle(), Qt::Key_Up);
    kavtest::deliverQueued();
    QCOMPARE(tree->currentItem(), f.page->recordsTable()->findItemByPath(b));
    QTest::keyClick(f.page->windowHandle(), Qt::Key_Down);
    kavtest::deliverQueued();
    QCOMPARE(tree->currentItem(), row);
    QCOMPARE(int(settings->getDimensionRR()), unit);
}

QTEST_MAIN(tst_RecordsPage)
#include "tst_RecordsPage.moc"
