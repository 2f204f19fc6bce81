// A zip export and import of a day-long record as the user starts them from
// the records menu: the time each takes and the longest wait of the window's
// event loop meanwhile and when the progress window was first painted (due
// 0.3 s after the action), with the time of the `zip` command at its default
// level on the same files beside the export's. The windows have the
// program's look. The record is one written beforehand, for example a day
// and two days of eight channels at 1000 Hz:
//
//   bench_experiment_day write /work/kav-day/24h/rec.edf 24 1000 8
//   taskset -c 2 env QT_QPA_PLATFORM=offscreen bench_zip_transfer_day /work/kav-day/24h/rec.edf
//   xvfb-run -a bench_zip_transfer_day /work/kav-day/24h/rec.edf    (a real window)
//
// The archive and the imported copy go into a temporary folder beside the
// record (so the same disk), removed at the end. The record's files are read
// once before, so the page cache is warm for the export and for `zip` alike.
// The import is set beside `unzip` extracting the same archive into another
// folder. The export and the import flush what they write to the disk before
// it takes its place; `zip` and `unzip` do not. Run it under taskset to
// measure both on one core.
#include "FirstPaint.h"
#include "PageCache.h"
#include "ImportFromZipAction.h"
#include "ExportToZipAction.h"
#include "BaseItem.h"
#include "RecordingDesktopServices.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "ZipExport.h"
#include "FileTransferJob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QByteArray loadNow()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("?");
}

struct Figures
{
    double seconds = -1;
    // When the progress window was first painted, from the action.
    double windowPainted = -1;
    qint64 longestWait = -1;
    // When the longest wait ended, from the start of the transfer.
    double longestAt = -1;
};

// Triggers the action and turns the event loop until its transfer has
// ended, with a turn every millisecond it is free for one.
template <typename Action>
Figures run(Action &action)
{
    Figures figures;
    QPointer<FileTransferJob> running;
    std::unique_ptr<FirstPaint> painted;
    QElapsedTimer sinceTurn;
    qint64 longestWait = 0;
    QTimer turns;
    turns.setInterval(1);
    QElapsedTimer clock;
    double longestAt = 0;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!painted && running && running->progressWindow()) {
            painted = std::make_unique<FirstPaint>(clock, &figures.windowPainted);
            running->progressWindow()->installEventFilter(painted.get());
        }
        const qint64 wait = sinceTurn.restart();
        if (wait > longestWait) {
            longestWait = wait;
            longestAt = clock.nsecsElapsed() / 1e9;
        }
    });
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&action, &Action::started, [&](FileTransferJob *job) {
        running = job;
        QObject::connect(job, &FileTransferJob::ended, [&] {
            ended = true;
            loop.quit();
        });
    });
    turns.start();
    sinceTurn.start();
    clock.start();
    action.trigger();
    // An action that refused (a message told why) starts no transfer to
    // wait for.
    if (running && !ended)
        loop.exec();
    figures.seconds = clock.nsecsElapsed() / 1e9;
    if (sinceTurn.elapsed() > longestWait) {
        longestWait = sinceTurn.elapsed();
        longestAt = figures.seconds;
    }
    figures.longestWait = longestWait;
    figures.longestAt = longestAt;
    turns.stop();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf>\n", argv[0]);
        return 1;
    }
    const QFileInfo record(QString::fromLocal8Bit(argv[1]));
    if (!record.isFile()) {
        std::fprintf(stderr, "no record %s\n", argv[1]);
        return 1;
    }
    if (!recordstest::useApplicationLook())
        std::fprintf(stderr, "the program's look did not load\n");
    ScriptedMessageBoxes boxes;
    ScriptedRecordsDialogs dialogs;
    RecordingDesktopServices desktop;
    QTemporaryDir work(record.absolutePath() + QStringLiteral("/zip-bench-XXXXXX"));
    const QString archive = work.filePath(QStringLiteral("record.zip"));
    const QString byZip = work.filePath(QStringLiteral("by-zip.zip"));
    const QString imported = work.filePath(QStringLiteral("imported"));
    QDir().mkpath(imported);

    const QList<ZipExport::File> files = ZipExport::recordFiles(record.absolutePath(), {record.absoluteFilePath()});
    qint64 bytes = 0;
    QStringList names;
    for (const ZipExport::File &file : files) {
        readWhole(file.path);
        bytes += QFileInfo(file.path).size();
        names.append(file.entry);
    }
    std::printf("record: %s, %d files, %.2f GB\n", qPrintable(record.absoluteFilePath()), int(files.size()), bytes / 1e9);
    std::printf("load before: %s\n", loadNow().constData());

    Figures exported;
    {
        RecordsTableWidget table;
        table.setRecordsFolder(record.absolutePath());
        dynamic_cast<BaseItem *>(table.findItemByPath(record.absoluteFilePath()))->setChecked(true);
        dialogs.fileAnswer = archive;
        ExportToZipAction action(&table);
        exported = run(action);
    }
    const qint64 archiveBytes = QFileInfo(archive).size();

    // The same files by the zip command, at its default level.
    QProcess zip;
    zip.setWorkingDirectory(record.absolutePath());
    QElapsedTimer zipClock;
    zipClock.start();
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), byZip} + names);
    const bool zipped = zip.waitForFinished(-1) && zip.exitCode() == 0;
    const double zipSeconds = zipClock.nsecsElapsed() / 1e9;

    Figures importedFigures;
    {
        RecordsTableWidget table;
        table.setRecordsFolder(imported);
        dialogs.fileAnswer = archive;
        dialogs.onDialog = [](QDialog *) { return 1; };
        ImportFromZipAction action(table.rootItem, &table);
        importedFigures = run(action);
    }
    qint64 importedBytes = 0;
    for (const QString &name : std::as_const(names))
        importedBytes += QFileInfo(imported + QLatin1Char('/') + name).size();

    // The same archive by the unzip command.
    const QString byUnzip = work.filePath(QStringLiteral("by-unzip"));
    QProcess unzip;
    QElapsedTimer unzipClock;
    unzipClock.start();
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), byUnzip});
    const bool unzipped = unzip.waitForFinished(-1) && unzip.exitCode() == 0;
    const double unzipSeconds = unzipClock.nsecsElapsed() / 1e9;

    std::printf("%-8s %10s %14s %12s %14s %12s\n", "", "time (s)", "longest (ms)", "size (GB)", "longest at (s)",
                "window (s)");
    std::printf("%-8s %10.1f %14lld %12.3f %14.2f %12.2f\n", "export", exported.seconds,
                static_cast<long long>(exported.longestWait), archiveBytes / 1e9, exported.longestAt,
                exported.windowPainted);
    if (zipped)
        std::printf("%-8s %10.1f %14s %12.3f   export / zip = %.2f\n", "zip", zipSeconds, "-",
                    QFileInfo(byZip).size() / 1e9, exported.seconds / zipSeconds);
    else
        std::printf("zip did not run: %s\n", zip.readAllStandardError().constData());
    std::printf("%-8s %10.1f %14lld %12.3f %14.2f %12.2f\n", "import", importedFigures.seconds,
                static_cast<long long>(importedFigures.longestWait), importedBytes / 1e9, importedFigures.longestAt,
                importedFigures.windowPainted);
    if (unzipped)
        std::printf("%-8s %10.1f %14s %12s   import / unzip = %.2f\n", "unzip", unzipSeconds, "-", "",
                    importedFigures.seconds / unzipSeconds);
    else
        std::printf("unzip did not run: %s\n", unzip.readAllStandardError().constData());
    if (!boxes.shown().isEmpty())
        std::printf("message: %s\n", qPrintable(boxes.last().text));
    std::printf("load after: %s\n", loadNow().constData());
    return importedBytes == bytes && archiveBytes > 0 ? 0 : 1;
}
