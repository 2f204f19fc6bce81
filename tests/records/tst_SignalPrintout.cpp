#include <QtTest>

#include "PdfPages.h"

#include "ECGGraphic.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "ExportJob.h"
#include "FileSizeLimit.h"
#include "GeneralDataGraphic.h"
#include "LanguageContext.h"
#include "Latch.h"
#include "PaintTestSupport.h"
#include "RecordsFixture.h"
#include "RecordingDesktopServices.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "SignalPrintout.h"
#include "SparseRecord.h"
#include "SyntheticDataProvider.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

using recordstest::SyntheticDataProvider;
using recordstest::entries;

namespace {

// Three channels of a 1 Hz sine, 400 uV high, over `seconds`.
bool writeSineRecord(const QString &path, int rate, int seconds)
{
    EDFWriter writer(path, {QStringLiteral("ECG1"), QStringLiteral("ECG2"), QStringLiteral("ECG3")}, rate, {},
                     {5000.0});
    if (!writer.isFileOpen())
        return false;
    QList<float> sine(qsizetype(rate) * seconds);
    for (qsizetype i = 0; i < sine.size(); ++i)
        sine[i] = float(200.0 * std::sin(2 * M_PI * double(i) / rate));
    const bool written = writer.writeData({sine, sine, sine});
    return writer.close() && written;
}

// A provider the test owns, lent to a printout.
std::shared_ptr<GeneralDataProvider> lent(GeneralDataProvider &provider)
{
    return std::shared_ptr<GeneralDataProvider>(&provider, [](GeneralDataProvider *) {});
}

} // namespace

// The signal printout: its pages and their look, and the printout of a long
// record written on a worker behind a progress window, which Cancel, a
// failure and the end of the page it belongs to stop without a file left.
class tst_SignalPrintout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposedName_data();
    void proposedName();
    void pagesHoldTheWholeRecord_data();
    void pagesHoldTheWholeRecord();
    void nothingToPrintGivesNoFile_data();
    void nothingToPrintGivesNoFile();
    void printoutOnA2CoversTheRecordAndIsOpened();
    void neverOverwritesTheRecord();
    void pageShowsEveryChannelAndTheRecord();
    void longRecordPrintsOnAWorkerUntilCancelled();
    void failureNamesTheFileAndLeavesNone();
    void endOfItsPageStopsThePrintoutAndLeavesNoFile();
    void closingTheRecordLeavesThePrintoutWhole();

private:
    // The record at m_record opened with peaks (ms) in an ECG view at
    // 50 mm/s; peaks given, so that none are looked for in a day's signal.
    void view(const QList<double> &peaks = {1000});
    // Starts "Signal to PDF" into out/name and returns its job.
    ExportJob *startPrintout(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
    QString m_record;
    std::unique_ptr<Experiment> m_experiment;
    std::unique_ptr<ECGGraphic> m_view;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<ScriptedRecordsDialogs> m_dialogs;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<RecordingDesktopServices> m_desktop;
};

void tst_SignalPrintout::initTestCase()
{
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QString("en_US"));
}

void tst_SignalPrintout::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_out));
    m_dialogs = std::make_unique<ScriptedRecordsDialogs>();
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_desktop = std::make_unique<RecordingDesktopServices>();
    m_page = std::make_unique<QWidget>();
}

void tst_SignalPrintout::cleanup()
{
    // The jobs end with their page, and their hook after them.
    m_page.reset();
    ExportJob::setStepHook(nullptr);
    m_view.reset();
    m_experiment.reset();
    m_desktop.reset();
    m_boxes.reset();
    m_dialogs.reset();
    m_dir.reset();
}

void tst_SignalPrintout::view(const QList<double> &peaks)
{
    m_experiment = std::make_unique<Experiment>(m_record, false);
    QVERIFY(m_experiment->dataProvider()->isValid());
    m_experiment->setPeaks(peaks);
    m_view = std::make_unique<ECGGraphic>();
    m_view->resize(1000, 300);
    m_view->graph()->setDotsPerMillimetre(5);
    m_view->setHorizontalScale(50);
    m_view->setExperiment(m_experiment.get());
    m_view->updateMarkers();
}

ExportJob *tst_SignalPrintout::startPrintout(const QString &name)
{
    m_dialogs->fileAnswer = m_out + QLatin1Char('/') + name;
    return SignalPrintout::exportSignalPdf(m_page.get(), m_record, m_experiment.get(), *m_view->graph());
}

void tst_SignalPrintout::proposedName_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("edf") << "/r/2026.01.02-10.11.12.123.edf" << "/r/2026.01.02-10.11.12.123-signal.pdf";
    QTest::newRow("bdf") << "/r/night.bdf" << "/r/night-signal.pdf";
    QTest::newRow("upper case") << "/r/A.EDF" << "/r/A-signal.pdf";
    QTest::newRow("no suffix") << "/r/plain" << "/r/plain-signal.pdf";
}

void tst_SignalPrintout::proposedName()
{
    QFETCH(QString, record);
    QFETCH(QString, proposed);
    QCOMPARE(SignalPrintout::proposedName(record), proposed);
}

void tst_SignalPrintout::pagesHoldTheWholeRecord_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("pages");
    QTest::newRow("shorter than a page") << 4.0 << 1;
    QTest::newRow("exactly two pages") << 20.0 << 2;
    QTest::newRow("last partial page") << 25.0 << 3;
    QTest::newRow("a day") << 86400.0 << 8640;
}

void tst_SignalPrintout::pagesHoldTheWholeRecord()
{
    QFETCH(double, seconds);
    QFETCH(int, pages);
    SyntheticDataProvider provider(250, 2, seconds);
    GeneralDataGraphic graph;
    graph.setDataProvider(&provider);
    const SignalPrintout printout(graph.scene(), 50, lent(provider), QString());
    const double dotsPerMm = 300 / 25.4;
    // 560 mm wide: 520 mm inside the 20 mm margins, 10.4 s at 50 mm/s, of
    // which whole seconds make a page.
    const SignalPrintout::Layout layout =
        printout.layout(QRect(0, 0, int(std::round(560 * dotsPerMm)), int(400 * dotsPerMm)), dotsPerMm);
    QCOMPARE(layout.secondsPerPage, 10.0);
    QCOMPARE(layout.pages, pages);
}

void tst_SignalPrintout::nothingToPrintGivesNoFile_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("mmPerSecond");
    QTest::addColumn<double>("seconds");
    QTest::newRow("no rate") << 0.0f << 50.0f << 10.0;
    QTest::newRow("no scale") << 250.0f << 0.0f << 10.0;
    QTest::newRow("no samples") << 250.0f << 50.0f << 0.0;
}

// Neither divides by zero nor loops for ever, and says why there is no file.
void tst_SignalPrintout::nothingToPrintGivesNoFile()
{
    QFETCH(float, rate);
    QFETCH(float, mmPerSecond);
    QFETCH(double, seconds);
    SyntheticDataProvider provider(rate, 1, seconds);
    GeneralDataGraphic graph;
    graph.setDataProvider(&provider);
    const SignalPrintout printout(graph.scene(), mmPerSecond, lent(provider), QString());
    const SignalPrintout::Result result = printout.write(m_out + QStringLiteral("/none.pdf"), {});
    QVERIFY(!result.written);
    QCOMPARE(result.error, QStringLiteral("the record holds no signal to print"));
    QCOMPARE(entries(m_out), QStringList());
}

void tst_SignalPrintout::printoutOnA2CoversTheRecordAndIsOpened()
{
    m_record = m_dir->filePath(QStringLiteral("rec250.edf"));
    QVERIFY(writeSineRecord(m_record, 250, 60));
    view({1000, 2000});
    QPointer<ExportJob> job = startPrintout(QStringLiteral("out.pdf"));
    QVERIFY(job);
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(m_dialogs->fileRequests.first().start, m_dir->filePath(QStringLiteral("rec250-signal.pdf")));
    QVERIFY(QTest::qWaitFor([&] { return !job; }, 20000));
    const QString pdf = m_out + QStringLiteral("/out.pdf");
    QCOMPARE(m_desktop->requests().size(), 1);
    QCOMPARE(m_desktop->requests().first().url, QUrl::fromLocalFile(pdf));
    QVERIFY(m_boxes->shown().isEmpty());

    // A2 landscape inside the margins printers keep and 20 mm of our own,
    // in whole seconds of 50 mm each; the last page holds what is left.
    const double widthMm = SignalPrintout::pageLayout().paintRect(QPageLayout::Millimeter).width() - 40;
    const int secondsPerPage = int(widthMm / 50);
    QCOMPARE(recordstest::pdfPages(pdf), int(std::ceil(60.0 / secondsPerPage)));
    QCOMPARE(entries(m_out), QStringList{"out.pdf"});

    // Cancelled: nothing written, nothing opened.
    m_dialogs->fileAnswer.clear();
    QVERIFY(!SignalPrintout::exportSignalPdf(m_page.get(), m_record, m_experiment.get(), *m_view->graph()));
    QCOMPARE(m_desktop->requests().size(), 1);
}

void tst_SignalPrintout::neverOverwritesTheRecord()
{
    m_record = m_dir->filePath(QStringLiteral("rec.edf"));
    QVERIFY(writeSineRecord(m_record, 250, 10));
    view({1000});
    const QByteArray before = [&] { QFile f(m_record); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    m_dialogs->fileAnswer = m_record;
    QVERIFY(!SignalPrintout::exportSignalPdf(m_page.get(), m_record, m_experiment.get(), *m_view->graph()));
    QFile after(m_record);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QVERIFY(m_desktop->requests().isEmpty());
}

// A page of the printout as the printer gets it, at 4 dots per millimetre
// on an A2 landscape sheet: a header with the record's name, subject and
// start over the signal, and every channel, the analysed one and the ones
// the screen dims, in dark ink on the white paper.
void tst_SignalPrintout::pageShowsEveryChannelAndTheRecord()
{
    m_record = m_dir->filePath(QStringLiteral("three.edf"));
    QVERIFY(writeSineRecord(m_record, 250, 20));
    m_experiment = std::make_unique<Experiment>(m_record, false);
    m_experiment->setPatientName(QStringLiteral("Kim Lee"));
    m_view = std::make_unique<ECGGraphic>();
    m_view->setExperiment(m_experiment.get());
    m_view->setChannel(1);
    m_view->setHorizontalScale(25);
    m_view->setVerticalScale(0.1f);

    const QString header = SignalPrintout::header(m_record, m_experiment.get());
    static const QRegularExpression expected(
        QStringLiteral("^three\\.edf   Kim Lee   \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    QVERIFY2(expected.match(header).hasMatch(), qPrintable(header));

    const double dotsPerMm = 4;
    const QSize sheet(int(594 * dotsPerMm), int(420 * dotsPerMm));
    const SignalPrintout printout(m_view->graph()->scene(), 25, lent(*m_experiment->dataProvider()), header);
    const SignalPrintout::Layout layout = printout.layout(QRect(QPoint(), sheet), dotsPerMm);
    QCOMPARE(layout.pages, 1);
    QImage page(sheet, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        printout.printPage(painter, layout, 0);
    }
    QVERIFY(kavtest::saveLook(page, QStringLiteral("signal-printout-page")));

    // The header line above the signal, written from the left margin.
    const QRect headerBand(layout.area.left(), layout.area.top() - layout.headerHeight, layout.area.width() / 2,
                           layout.headerHeight);
    QVERIFY(kavtest::inkCount(page, headerBand, Qt::white, 120) > 200);
    // Each channel's row holds dark trace pixels across its width (the
    // middle of the row: the time labels stand at the bottom).
    const int rowHeight = layout.area.height() / 3;
    for (int row = 0; row < 3; ++row) {
        const QRect band(layout.area.left() + layout.area.width() / 10,
                         layout.area.top() + row * rowHeight + rowHeight / 4, layout.area.width() * 8 / 10,
                         rowHeight / 2);
        int dark = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                dark += QColor(page.pixel(x, y)).lightness() < 110;
        QVERIFY2(dark > band.width(), qPrintable(QStringLiteral("row %1: %2 dark pixels").arg(row).arg(dark)));
    }
}

// A day's 8640 pages are drawn on a worker while the window goes on: 0.3 s
// after the file is chosen a window names the file and the page being
// drawn, and its Cancel ends the printout with no file and nothing opened.
void tst_SignalPrintout::longRecordPrintsOnAWorkerUntilCancelled()
{
    m_record = m_dir->filePath(QStringLiteral("day.edf"));
    QVERIFY(recordstest::writeSparseRecord(m_record, 250, 24 * 3600, 60));
    view({1000, 2000, 3000});
    kavtest::Latch third;
    std::atomic<bool> offTheWindowThread{true};
    std::atomic<qint64> lastPage{-1};
    // The worker ended before what its hook uses goes.
    const auto end = qScopeGuard([&] {
        third.open();
        m_page.reset();
        ExportJob::setStepHook(nullptr);
    });
    ExportJob::setStepHook([&](qint64 done, qint64 total, const std::function<bool()> &) {
        if (QThread::currentThread() == qApp->thread())
            offTheWindowThread = false;
        lastPage = done;
        if (done == 2 && total == 8640)
            third.hold();
    });
    QPointer<ExportJob> job = startPrintout(QStringLiteral("day.pdf"));
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([&] { return third.holding(); }, 20000));

    QVERIFY(QTest::qWaitFor([&] { return job->progressWindow() && job->progressWindow()->isVisible(); }, 20000));
    QProgressDialog *window = job->progressWindow();
    QVERIFY(QTest::qWaitFor([&] { return window->labelText().contains("Page 3 of 8640"); }, 20000));
    QVERIFY2(window->labelText().contains("day.pdf"), qPrintable(window->labelText()));
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("/day.pdf")));
    third.open();
    QVERIFY(QTest::qWaitFor([&] { return lastPage > 3; }, 20000));
    auto *cancel = window->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(QTest::qWaitFor([&] { return !job; }, 20000));

    QVERIFY(offTheWindowThread);
    QVERIFY2(lastPage < 8640, qPrintable(QString::number(lastPage)));
    QCOMPARE(entries(m_out), QStringList());
    QVERIFY(m_desktop->requests().isEmpty());
    QVERIFY(m_boxes->shown().isEmpty());
}

// A printout that runs out of room names the file and the system's reason,
// and leaves no file of its own.
void tst_SignalPrintout::failureNamesTheFileAndLeavesNone()
{
    m_record = m_dir->filePath(QStringLiteral("hour.edf"));
    QVERIFY(recordstest::writeSparseRecord(m_record, 250, 3600, 60));
    view();
    QPointer<ExportJob> job;
    {
        kavtest::FileSizeLimit limit(256 * 1024);
        if (!limit.active())
            QSKIP("the file size limit cannot be lowered here");
        job = startPrintout(QStringLiteral("hour.pdf"));
        QVERIFY(job);
        QVERIFY(QTest::qWaitFor([&] { return !job; }, 60000));
    }
    QCOMPARE(m_boxes->shown().size(), 1);
    const QString told = m_boxes->last().text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(m_out + QStringLiteral("/hour.pdf"))), qPrintable(told));
    QVERIFY2(told.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(told));
    QVERIFY(!m_boxes->lastWaited());
    QCOMPARE(entries(m_out), QStringList());
    QVERIFY(m_desktop->requests().isEmpty());
}

// The page a printout belongs to goes (the program ends): the worker stops
// at its next page and removes what it wrote before the page is gone, and
// nothing is opened or told.
void tst_SignalPrintout::endOfItsPageStopsThePrintoutAndLeavesNoFile()
{
    m_record = m_dir->filePath(QStringLiteral("day.edf"));
    QVERIFY(recordstest::writeSparseRecord(m_record, 250, 24 * 3600, 60));
    view();
    kavtest::Latch held;
    std::atomic<qint64> lastPage{-1};
    const auto end = qScopeGuard([&] {
        held.open();
        m_page.reset();
        ExportJob::setStepHook(nullptr);
    });
    ExportJob::setStepHook([&](qint64 done, qint64, const std::function<bool()> &) {
        lastPage = done;
        if (done == 5)
            held.hold();
    });
    QPointer<ExportJob> job = startPrintout(QStringLiteral("day.pdf"));
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([&] { return held.holding(); }, 20000));
    // A printout shows under its name only once it is complete.
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("/day.pdf")));
    held.open();
    m_page.reset();
    QVERIFY(!job);
    QVERIFY2(lastPage < 8640, qPrintable(QString::number(lastPage)));
    QCOMPARE(entries(m_out), QStringList());
    QCoreApplication::processEvents();
    QVERIFY(m_desktop->requests().isEmpty());
    QVERIFY(m_boxes->shown().isEmpty());
}

// The printout reads the record through a handle of its own: the record
// closed on the page (its analysis and reader gone) while it prints, it
// still ends whole.
void tst_SignalPrintout::closingTheRecordLeavesThePrintoutWhole()
{
    m_record = m_dir->filePath(QStringLiteral("rec.edf"));
    QVERIFY(writeSineRecord(m_record, 250, 120));
    view({1000, 2000});
    kavtest::Latch held;
    const auto end = qScopeGuard([&] {
        held.open();
        m_page.reset();
        ExportJob::setStepHook(nullptr);
    });
    ExportJob::setStepHook([&](qint64 done, qint64, const std::function<bool()> &) {
        if (done == 1)
            held.hold();
    });
    QPointer<ExportJob> job = startPrintout(QStringLiteral("rec.pdf"));
    QVERIFY(job);
    QVERIFY(QTest::qWaitFor([&] { return held.holding(); }, 20000));
    m_view.reset();
    m_experiment.reset();
    held.open();
    QVERIFY(QTest::qWaitFor([&] { return !job; }, 20000));
    QVERIFY(m_boxes->shown().isEmpty());
    const QString pdf = m_out + QStringLiteral("/rec.pdf");
    const double widthMm = SignalPrintout::pageLayout().paintRect(QPageLayout::Millimeter).width() - 40;
    QCOMPARE(recordstest::pdfPages(pdf), int(std::ceil(120.0 / int(widthMm / 50))));
    QCOMPARE(m_desktop->requests().size(), 1);
}

QTEST_MAIN(tst_SignalPrintout)
#include "tst_SignalPrintout.moc"
