// The exports of a day-long record as the user starts them from the records
// page's export menu, the record open and analysed: the signal printout
// ("Signal to PDF"), the PDF report, the RR export as a workbook and as CSV,
// and the text data file. For each, the time from the action to the file
// written and handed to the desktop, the longest wait of the window's event
// loop meanwhile (a turn every millisecond it is free for one), and for the
// printout its pages and pages per second. The record is one written
// beforehand, for example a day of one channel at 250 Hz or of eight at
// 1000 Hz:
//
//   bench_experiment_day write /tmp/kav-day/250hz.edf 24 250 1
//   QT_QPA_PLATFORM=offscreen bench_export_day /tmp/kav-day/250hz.edf [signal] [report] [xlsx] [csv] [tdf]
//       [keep=<folder>] [load=N]
//
// Without names every export runs. The record's peaks are detected and
// stored once (by a first opening) and read from its settings file after;
// the exports go into a temporary folder beside the record, removed at the
// end, or into the folder named by keep=, where they stay (to compare the
// files of two builds). The load of the machine is printed with each row;
// load=N keeps N threads of this benchmark busy while the exports run, for
// the figures of a loaded machine.
#include "BaseItem.h"
#include "BusyThreads.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "Experiment.h"
#include "ExportNotice.h"
#include "PageKavrolinthViewRecord.h"
#include "RecordBench.h"
#include "RecordingDesktopServices.h"
#include "RecordsTableWidget.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "SettingsSaves.h"
#include "ThreadTimes.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray loadNow()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("?");
}

// The pages of a PDF as its page tree counts them, from the file's end.
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    file.seek(std::max<qint64>(0, file.size() - (4 << 20)));
    static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages[^>]*/Count\\s+(\\d+)"));
    const QString tail = QString::fromLatin1(file.readAll());
    QRegularExpressionMatchIterator it = count.globalMatch(tail);
    int pages = -1;
    while (it.hasNext())
        pages = std::max(pages, it.next().captured(1).toInt());
    return pages;
}

struct Figures
{
    double seconds = -1;
    qint64 longestWait = -1;
    // When the longest wait ended, from the action, and how it was spent:
    // the thread's own work, runnable without a core (the machine's load),
    // and the rest asleep (waiting for something), in ms.
    double longestAt = -1;
    double ownWork = 0;
    double withoutCore = 0;
    double asleep = 0;
    bool written = false;
};

// Triggers the action and turns the event loop until the export is handed
// to the desktop or a box tells it failed.
Figures run(QAction *action, const ScriptedMessageBoxes &boxes, const ScriptedRecordsDialogs &dialogs)
{
    Figures figures;
    const qsizetype asked = dialogs.fileRequests.size();
    QEventLoop loop;
    const qsizetype boxesBefore = boxes.shown().size();
    const QMetaObject::Connection written =
        QObject::connect(ExportNotice::instance(), &ExportNotice::written, &loop, [&] {
            figures.written = true;
            loop.quit();
        });
    QElapsedTimer clock;
    LongestWait longest;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest.turn();
        if (boxes.shown().size() > boxesBefore)
            loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        longest.start(clock);
        turns.start();
        action->trigger();
        // An export that ends inside the action itself, or never began.
        longest.turn();
        if (figures.written || dialogs.fileRequests.size() == asked)
            loop.quit();
    });
    if (!figures.written)
        loop.exec();
    figures.seconds = clock.nsecsElapsed() / 1e9;
    figures.longestWait = longest.ms;
    figures.longestAt = longest.at;
    figures.ownWork = longest.spent.onCore / 1e6;
    figures.withoutCore = longest.spent.waitingForCore / 1e6;
    figures.asleep = std::max(0.0, double(longest.ms) - figures.ownWork - figures.withoutCore);
    QObject::disconnect(written);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf> [signal] [report] [xlsx] [csv] [tdf]\n", argv[0]);
        return 1;
    }
    const QString record = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QStringList wanted;
    QString kept;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("keep=")))
            kept = QFileInfo(argument.mid(5)).absoluteFilePath();
        else if (!argument.startsWith(QStringLiteral("load=")))
            wanted << argument;
    }
    if (wanted.isEmpty())
        wanted = {QStringLiteral("signal"), QStringLiteral("report"), QStringLiteral("xlsx"), QStringLiteral("csv"),
                  QStringLiteral("tdf")};
    // Peaks found and stored by a first opening, in a process of its own.
    if (!settingsHoldPeaks(record)) {
        if (!prepareRecordSettings(record, false))
            return 1;
        QTemporaryDir first;
        useApplicationSettingsIn(first.path() + QStringLiteral("/"));
        {
            DravisoneModel model(first.path() + QStringLiteral("/"));
            PageKavrolinthViewRecord page(&model);
            page.openFile(record);
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!page.isOpening() && (!page.experiment() || page.experiment()->isReady()))
                    loop.quit();
            });
            poll.start();
            loop.exec();
        }
        SettingsSaves::settleAll();
        if (!settingsHoldPeaks(record)) {
            std::fprintf(stderr, "the first opening of %s stored no peaks\n", argv[1]);
            return 1;
        }
    }

    QTemporaryDir folder;
    QTemporaryDir out(QFileInfo(record).absolutePath() + QStringLiteral("/export-bench-XXXXXX"));
    if (!folder.isValid() || !out.isValid()) {
        std::fprintf(stderr, "cannot make the temporary folders\n");
        return 1;
    }
    const QString dataFolder = folder.path() + QStringLiteral("/");
    useApplicationSettingsIn(dataFolder);
    RecordingDesktopServices desktop;
    ScriptedMessageBoxes boxes;
    ScriptedRecordsDialogs dialogs;
    DravisoneModel model(dataFolder);
    model.settings()->setRecordTDFAlongside(true);
    PageKavrolinthViewRecord page(&model);
    page.resize(1600, 900);
    page.show();
    application.processEvents();

    // The record stands in the records folder (linked, with its settings
    // file), so that its segment can be ticked as the user ticks it: the RR
    // export takes the ticked segments.
    const QString linked = model.recordsFolder() + QFileInfo(record).fileName();
    if (!QFile::link(record, linked) || !QFile::link(record + QStringLiteral(".settings"),
                                                     linked + QStringLiteral(".settings"))) {
        std::fprintf(stderr, "cannot link %s into the records folder\n", argv[1]);
        return 1;
    }
    page.recordsTable()->refresh();
    application.processEvents();
    QTreeWidgetItem *row = page.recordsTable()->findItemByPath(linked);
    auto *segment = row && row->childCount() > 0 ? dynamic_cast<BaseItem *>(row->child(0)) : nullptr;
    if (!segment) {
        std::fprintf(stderr, "%s has no segment row in the records folder\n", argv[1]);
        return 1;
    }
    emit page.recordsTable()->filesSelected({segment});
    QEventLoop opening;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Experiment *experiment = page.experiment();
        if (!page.isOpening() && (!experiment || (experiment->isReady() && !experiment->isFiltering())))
            opening.quit();
    });
    poll.start();
    opening.exec();
    poll.stop();
    if (!page.experiment() || page.experiment()->peaks.isEmpty()) {
        std::fprintf(stderr, "%s did not open with peaks\n", argv[1]);
        return 1;
    }
    // The views' first paints, before any export is timed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        application.processEvents(QEventLoop::AllEvents, 50);

    const int busyCount = BusyThreads::countFrom(argc, argv);
    const BusyThreads busy(busyCount);
    // The load average takes it up meanwhile.
    while (settle.elapsed() < (busyCount > 0 ? 5500 : 500))
        application.processEvents(QEventLoop::AllEvents, 50);

    std::printf("%s: %lld R peaks, busy threads: %d\n", qPrintable(QFileInfo(record).fileName()),
                static_cast<long long>(page.experiment()->peaks.size()), busyCount);
    std::printf("%-8s %8s %8s %10s %22s %6s %8s   %s\n", "export", "seconds", "longest", "ending at",
                "own / no core / asleep", "pages", "pages/s", "load");
    std::printf("%-8s %8s %8s %10s %22s %6s %8s\n", "", "", "wait ms", "s", "ms", "", "");
    struct Export
    {
        const char *name;
        const char *action;
        QString file;
    };
    const QString base = (kept.isEmpty() ? out.path() : kept) + QLatin1Char('/') + QFileInfo(record).completeBaseName();
    const QList<Export> exports{{"signal", "signalPdfAction", base + QStringLiteral("-signal.pdf")},
                                {"report", "reportPdfAction", base + QStringLiteral(".pdf")},
                                {"xlsx", "rrExportAction", base + QStringLiteral("-RR.xlsx")},
                                {"csv", "rrExportAction", base + QStringLiteral("-RR.csv")},
                                {"tdf", "exportTdfAction", base + QStringLiteral(".tdf")}};
    int failures = 0;
    for (const Export &each : exports) {
        if (!wanted.contains(QLatin1String(each.name)))
            continue;
        auto *action = page.findChild<QAction *>(QLatin1String(each.action));
        if (!action) {
            std::fprintf(stderr, "no action %s\n", each.action);
            return 1;
        }
        dialogs.fileAnswer = each.file;
        const QByteArray load = loadNow();
        const Figures figures = run(action, boxes, dialogs);
        // The one-minute load average as the export began and as it ended.
        const QByteArray loads = load.split(' ').first() + " -> " + loadNow().split(' ').first();
        if (!figures.written) {
            std::fprintf(stderr, "%s: not written%s%s\n", each.name, boxes.shown().isEmpty() ? "" : ": ",
                         boxes.shown().isEmpty() ? "" : qPrintable(boxes.shown().last().text));
            ++failures;
            continue;
        }
        const int pages = QByteArray(each.name) == "signal" ? pdfPageCount(each.file) : -1;
        std::printf("%-8s %8.2f %8lld %10.2f %8.0f /%4.0f /%5.0f %6s %8s   %s\n", each.name, figures.seconds,
                    static_cast<long long>(figures.longestWait), figures.longestAt, figures.ownWork,
                    figures.withoutCore, figures.asleep,
                    pages > 0 ? qPrintable(QString::number(pages)) : "-",
                    pages > 0 ? qPrintable(QString::number(pages / figures.seconds, 'f', 1)) : "-", loads.constData());
        std::fflush(stdout);
        if (kept.isEmpty())
            QFile::remove(each.file);
    }
    return failures == 0 ? 0 : 2;
}
