// The whole road through the real main window: the program's start-up steps
// over a seeded data folder, the signal generator started from the device
// page, twenty seconds recorded (on the test's clock), the record completed
// with its peaks, opened on the records page with its indicators, its RR
// intervals exported to a workbook and its report written as PDF from the
// page's export menu, and the record carried through a zip archive (the
// records tree's context menu) into another folder. Any modal box
// fails the test with its text. Pictures of the device page while recording
// and of the records page with the analysis open.
#include "ApplicationStartup.h"
#include "BaseDravisoneSettings.h"
#include "DravisoneDeviceButton.h"
#include "DravisoneMainMenu.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ECGGraphic.h"
#include "EEGRecordingWidget.h"
#include "ExportToZipAction.h"
#include "Experiment.h"
#include "FakeClock.h"
#include "GeneratorModelFixture.h"
#include "GeneratorVirtualDevice.h"
#include "LanguageContext.h"
#include "PageDevice.h"
#include "PageKavrolinthViewRecord.h"
#include "PdfPages.h"
#include "RecordingDesktopServices.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "VorbexCore.h"
#include "XlsxCells.h"
#include "ZipExport.h"
#include "ZipImport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Seconds of generator samples, delivered, on the test's clock.
void feed(FakeClock &clock, GeneratorVirtualDevice *generator, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        clock.advance(100);
        generator->onDataTimer();
        if (i % 10 == 9)
            kavtest::deliverQueued();
    }
    kavtest::deliverQueued();
}

QPushButton *buttonWithText(QWidget *under, const QString &text)
{
    for (QPushButton *button : under->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(under->window()))
            return button;
    return nullptr;
}

// Catches what the desktop would open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class tst_WholePath : public QObject
{
    Q_OBJECT
private slots:
    void recordAnalyseExportAndCarry();
};

void tst_WholePath::recordAnalyseExportAndCarry()
{
    kavtest::GeneratorModelFixture fixture;
    QVERIFY(fixture.isValid());
    FakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0)).toMSecsSinceEpoch());
    ScriptedMessageBoxes boxes;
    ScriptedRecordsDialogs dialogs;
    OpenedUrls opened;

    // Any other modal window fails the test with its text.
    QStringList modals;
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [&modals] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            const auto *box = qobject_cast<QMessageBox *>(modal);
            modals << (box ? box->text() : modal->windowTitle());
            modal->close();
        }
    });
    guard.start(50);

    // Start-up as the program runs it, over the seeded data folder: the
    // theme files before the model, which selects the theme.
    ApplicationStartup::useApplicationFont();
    ApplicationStartup::registerThemes();
    ApplicationStartup::useAnalysisPanelFont();
    auto model = fixture.makeModel([](DravisoneSettings &s) {
        s.setLanguage(BaseDravisoneSettings::en_US);
        s.setColorTheme(StyleHelper::Light);
        s.setUpdateServer(QString());
    });
    QCOMPARE(ApplicationStartup::applyLanguage(BaseDravisoneSettings::SettingsFilePath), QStringLiteral("en_US"));
    DravisoneModel *appModel = model.release();
    auto window = std::make_unique<DravisoneMainWindow>(appModel, nullptr);
    window->showNormal();
    window->resize(1920, 1080);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    kavtest::deliverQueued();

    // The device page lists the generator; a click starts it and the live
    // view receives its blocks.
    PageDevice *devicePage = window->devicePage();
    DravisoneDeviceButton *generatorButton = nullptr;
    for (DravisoneDeviceButton *button : devicePage->findChildren<DravisoneDeviceButton *>())
        if (button->name() == GeneratorVirtualDevice::deviceName)
            generatorButton = button;
    QVERIFY(generatorButton);
    VorbexCore *hub = appModel->core();
    QSignalSpy blocks(hub, &VorbexCore::newDataByChannel);
    generatorButton->click();
    kavtest::deliverQueued();
    auto *generator = qobject_cast<GeneratorVirtualDevice *>(hub->currentDevice());
    QVERIFY(generator);
    feed(clock, generator, 2);
    QVERIFY(blocks.size() > 0);

    // Twenty seconds recorded from the page's bar.
    QSignalSpy started(hub, &VorbexCore::recordStarted);
    QSignalSpy finished(appModel, &DravisoneModel::newRecordFinished);
    QPushButton *record = buttonWithText(devicePage, QStringLiteral("Record"));
    QVERIFY(record);
    record->click();
    QCOMPARE(started.size(), 1);
    feed(clock, generator, 20);
    QVERIFY(window->grab().save(QCoreApplication::applicationDirPath()
                                + QStringLiteral("/whole-path-device-recording.png")));
    // The bar's stop button shows the elapsed time.
    QPushButton *stop = nullptr;
    const QRegularExpression elapsed(QStringLiteral("^\\d\\d:\\d\\d$"));
    for (QPushButton *button : devicePage->findChild<EEGRecordingWidget *>()->findChildren<QPushButton *>())
        if (button->isVisibleTo(window.get()) && elapsed.match(button->text()).hasMatch())
            stop = button;
    QVERIFY(stop);
    stop->click();
    kavtest::deliverQueued();
    QTRY_COMPARE(finished.size(), 1);
    QString recordPath = started.at(0).at(0).toString();
    if (!recordPath.endsWith(QLatin1String(".edf")))
        recordPath += QStringLiteral(".edf");
    const QString base = recordPath.chopped(4);
    for (const QString &file : {recordPath, recordPath + QStringLiteral(".settings"), base + QStringLiteral(".log")})
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    {
        Experiment stored(recordPath, false);
        QVERIFY(stored.reload());
        QVERIFY(stored.isReady());
        QVERIFY2(stored.peaks.size() >= 17, qPrintable(QString::number(stored.peaks.size())));
        for (int i = 1; i < stored.peaks.size(); ++i) {
            const double gap = stored.peaks[i] - stored.peaks[i - 1];
            QVERIFY2(gap >= 900 && gap <= 1050, qPrintable(QString::number(gap)));
        }
    }

    // The records page: the new record's first segment opens its analysis.
    window->menu()->selectPage(window->recordsPage());
    PageKavrolinthViewRecord *records = window->recordsPage();
    QCOMPARE(window->currentPage(), records);
    RecordsTableWidget *table = records->recordsTable();
    QTreeWidgetItem *recordRow = nullptr;
    QTRY_VERIFY((recordRow = table->findItemByPath(recordPath)) != nullptr);
    QVERIFY(recordRow->childCount() >= 1);
    // A click on the segment's row, as the user gives it.
    auto *tree = table->findChild<QTreeWidget *>();
    QVERIFY(tree);
    QTreeWidgetItem *segment = recordRow->child(0);
    tree->expandItem(recordRow);
    tree->scrollToItem(segment);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(segment).center());
    kavtest::deliverQueued();
    QCOMPARE(table->selectedSegments().size(), 1);
    QTRY_VERIFY(records->experiment() && records->experiment()->isReady());
    kavtest::deliverQueued();
    Experiment *analysis = records->experiment();
    QCOMPARE(QFileInfo(records->currentFile()).canonicalFilePath(), QFileInfo(recordPath).canonicalFilePath());
    QVERIFY(!analysis->calcResults.isEmpty());
    const CalcResult heartRate = analysis->calcResults.first();
    QVERIFY2(heartRate.value >= 57 && heartRate.value <= 67,
             qPrintable(heartRate.name + QLatin1Char(' ') + QString::number(heartRate.value)));
    // The ECG of its window, read on the view's worker.
    auto *ecg = records->findChild<ECGGraphic *>();
    QVERIFY(ecg);
    QTRY_VERIFY(ecg->graph()->hasWindowSamples());
    QVERIFY(window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/whole-path-records.png")));

    // RR intervals to a workbook, through the page's save dialog.
    QTemporaryDir exports;
    const QString workbook = exports.filePath(QStringLiteral("rr.xlsx"));
    dialogs.fileAnswer = workbook;
    auto exportAction = [records](const char *name) {
        auto *action = records->findChild<QAction *>(QLatin1String(name));
        return action && action->isEnabled() ? action : nullptr;
    };
    QAction *rrExport = exportAction("rrExportAction");
    QVERIFY(rrExport);
    rrExport->trigger();
    // Written on a worker, then handed to the desktop.
    QTRY_VERIFY_WITH_TIMEOUT(opened.urls.contains(QUrl::fromLocalFile(workbook)), 30000);
    QVERIFY(QFileInfo::exists(workbook));
    recordstest::XlsxCells cells;
    QString error;
    QVERIFY2(recordstest::readXlsxCells(workbook, &cells, &error), qPrintable(error));
    QVERIFY(!cells.sheets.isEmpty());
    QVERIFY(!cells.cells.value(cells.sheets.first()).isEmpty());
    QVERIFY(opened.urls.contains(QUrl::fromLocalFile(workbook)));

    // The report as a one-page PDF.
    const QString report = exports.filePath(QStringLiteral("report.pdf"));
    dialogs.fileAnswer = report;
    QAction *reportPdf = exportAction("reportPdfAction");
    QVERIFY(reportPdf);
    reportPdf->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(opened.urls.contains(QUrl::fromLocalFile(report)), 30000);
    QVERIFY(kavtest::fileContent(report).startsWith("%PDF"));
    QCOMPARE(recordstest::pdfPages(report), 1);

    // The record through a zip archive into another folder: the record's row
    // checked by a click, then the tree's context menu.
    const QString archive = exports.filePath(QStringLiteral("records.zip"));
    const QList<ZipExport::File> files = ZipExport::recordFiles(appModel->recordsFolder(), {recordPath});
    QVERIFY(files.size() >= 3);
    RecordingDesktopServices desktop;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(recordRow).center());
    kavtest::deliverQueued();
    dialogs.fileAnswer = archive;
    bool zipOffered = false;
    dialogs.onMenu = [&zipOffered](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (qobject_cast<ExportToZipAction *>(action)) {
                zipOffered = true;
                action->trigger();
            }
        }
    };
    emit tree->customContextMenuRequested(tree->visualItemRect(recordRow).center());
    kavtest::deliverQueued();
    QVERIFY(zipOffered);
    QVERIFY(recordstest::waitForTransfers(*table));
    QVERIFY(QFileInfo::exists(archive));
    QVERIFY(!desktop.requests().isEmpty());
    QCOMPARE(desktop.requests().last().path, archive);
    QTemporaryDir elsewhere;
    ZipImport import;
    QVERIFY2(import.open(archive, &error), qPrintable(error));
    import.list(elsewhere.path());
    ZipImport::Report imported;
    QVERIFY(import.extract(&imported));
    QCOMPARE(imported.extracted.size(), files.size());
    for (const ZipExport::File &file : files) {
        const QString copy = elsewhere.path() + QLatin1Char('/') + file.entry;
        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
        QCOMPARE(QFileInfo(copy).size(), QFileInfo(file.path).size());
    }

    guard.stop();
    QVERIFY2(modals.isEmpty(), qPrintable(modals.join(QLatin1String(" | "))));
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
    window.reset();
    QCOMPARE(DravisoneModel::instance(), nullptr);
}

QTEST_MAIN(tst_WholePath)
#include "tst_WholePath.moc"
