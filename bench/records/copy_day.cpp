// The copies of a day-long record the user makes: "Copy" in the records
// tree (the copy beside the record), "Cut" and "Paste" into a folder on
// another file system and back, and "Save as" of the record, filtered, to
// that file system. For each, the time from the action to its end (the row
// shown, the saved record opened), the longest wait of the window's event
// loop meanwhile (a turn every millisecond it is free for one), and when the
// progress window was first painted (due 0.3 s after the action), beside
// `cp` of the same files to the same place. The record is one written
// beforehand, for example a day of eight channels at 1000 Hz:
//
//   bench_experiment_day write /work/kav-day/24h/rec.edf 24 1000 8
//   QT_QPA_PLATFORM=offscreen bench_copy_day /work/kav-day/24h/rec.edf [other=/dev/shm] [load=N]
//
// The record's folder is the records folder of the tree; the other file
// system (/dev/shm unless other= names a folder) is reached through a link
// in it, as a linked folder of the user's would be. Everything the
// benchmark makes is removed at the end; the record is as it was, but for
// the settings file the records page writes beside a record it opens. Its files
// are read once before, so the page cache is warm for the program and for
// `cp` alike. load=N keeps N threads busy meanwhile; the load average is
// printed with each row.
#include "FirstPaint.h"
#include "PageCache.h"
#include "BaseItem.h"
#include "BusyThreads.h"
#include "CopyAction.h"
#include "CutAction.h"
#include "DravisoneModel.h"
#include "EDFDataProvider.h"
#include "Experiment.h"
#include "FileTransferJob.h"
#include "PageKavrolinthViewRecord.h"
#include "PasteAction.h"
#include "ProcStatus.h"
#include "RecordBench.h"
#include "RecordGroup.h"
#include "RecordsTableWidget.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "ThreadTimes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

qint64 bytesOf(const QStringList &paths)
{
    qint64 bytes = 0;
    for (const QString &path : paths)
        bytes += QFileInfo(path).size();
    return bytes;
}

struct Figures
{
    bool done = false;
    double seconds = -1;
    qint64 longestWait = -1;
    // When the longest wait ended, from the action, and how it was spent:
    // the window thread's own work and its time waiting for a core, in ms.
    double longestAt = -1;
    double ownWork = 0;
    double withoutCore = 0;
    // When the progress window was first painted, from the action.
    double windowPainted = -1;
};

// Runs the action from the event loop and turns it until `ended` says the
// work is over (or a box told it failed), its jobs being children of
// `owner`. `questions`: the boxes the action asks before it starts, which
// tell no failure.
Figures run(QObject *owner, const std::function<void()> &action, const std::function<bool()> &ended,
            const ScriptedMessageBoxes &boxes, qsizetype questions = 0)
{
    Figures figures;
    const qsizetype boxesBefore = boxes.shown().size();
    QEventLoop loop;
    QElapsedTimer clock;
    std::unique_ptr<FirstPaint> painted;
    LongestWait longest;
    QTimer turns;
    turns.setInterval(1);
    bool started = false;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest.turn();
        if (!painted) {
            for (FileTransferJob *job : owner->findChildren<FileTransferJob *>()) {
                if (QProgressDialog *window = job->progressWindow()) {
                    painted = std::make_unique<FirstPaint>(clock, &figures.windowPainted);
                    window->installEventFilter(painted.get());
                    break;
                }
            }
        }
        const bool running = !owner->findChildren<FileTransferJob *>().isEmpty();
        if (started && !running && (ended() || boxes.shown().size() > boxesBefore + questions))
            loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        longest.start(clock);
        turns.start();
        action();
        started = true;
    });
    loop.exec();
    longest.turn();
    figures.seconds = clock.nsecsElapsed() / 1e9;
    figures.longestWait = longest.ms;
    figures.longestAt = longest.at;
    figures.ownWork = longest.spent.onCore / 1e6;
    figures.withoutCore = longest.spent.waitingForCore / 1e6;
    figures.done = ended();
    return figures;
}

// `cp` of the files into the folder, in seconds; -1 when it failed.
double copyByCp(const QStringList &files, const QString &folder)
{
    QProcess cp;
    QElapsedTimer clock;
    clock.start();
    cp.start(QStringLiteral("cp"), files + QStringList{folder});
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e9;
}

QByteArray loadText()
{
    return QByteArray::number(procLoadAverage(), 'f', 2);
}

void printRow(const char *name, const Figures &figures, qint64 bytes, double cpSeconds, const QByteArray &loads)
{
    std::printf("%-10s %9.2f %13lld %11.2f %8.0f /%5.0f %11.2f %9.3f %9.2f %11s   %s\n", name, figures.seconds,
                static_cast<long long>(figures.longestWait), figures.longestAt, figures.ownWork, figures.withoutCore,
                figures.windowPainted, bytes / 1e9, cpSeconds,
                cpSeconds > 0 ? qPrintable(QString::number(figures.seconds / cpSeconds, 'f', 2)) : "-",
                loads.constData());
    if (!figures.done)
        std::printf("%-10s did not end as it should\n", name);
    std::fflush(stdout);
}

// Removes what the folder holds, keeping it.
void emptyFolder(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

bool onOtherDevice(const QString &a, const QString &b)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev != second.st_dev;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record.edf> [other=<folder>] [load=N]\n", argv[0]);
        return 1;
    }
    const QString record = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QString otherRoot = QStringLiteral("/dev/shm");
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("other=")))
            otherRoot = argument.mid(6);
    }
    const QString folder = QFileInfo(record).absolutePath();
    if (!QFileInfo(record).isFile() || !onOtherDevice(folder, otherRoot)) {
        std::fprintf(stderr, "no record %s, or %s is not another file system\n", argv[1], qPrintable(otherRoot));
        return 1;
    }
    QTemporaryDir other(otherRoot + QStringLiteral("/copy-bench-XXXXXX"));
    QTemporaryDir besideCp(folder + QStringLiteral("/copy-bench-cp-XXXXXX"));
    QTemporaryDir data;
    const QString link = folder + QStringLiteral("/copy-bench-other");
    if (!other.isValid() || !besideCp.isValid() || !data.isValid() || !QFile::link(other.path(), link)) {
        std::fprintf(stderr, "cannot make the folders of the benchmark\n");
        return 1;
    }
    const auto removeLink = qScopeGuard([&link] { QFile::remove(link); });
    ScriptedMessageBoxes boxes;
    ScriptedRecordsDialogs dialogs;

    const QStringList files = RecordGroup(record).fileNames();
    QStringList paths;
    for (const QString &name : files)
        paths.append(folder + QLatin1Char('/') + name);
    for (const QString &path : std::as_const(paths))
        readWhole(path);
    const qint64 bytes = bytesOf(paths);
    const int busyCount = BusyThreads::countFrom(argc, argv);
    const BusyThreads busy(busyCount);
    std::printf("record: %s, %d files, %.2f GB; other file system: %s; busy threads: %d\n", qPrintable(record),
                int(files.size()), bytes / 1e9, qPrintable(otherRoot), busyCount);
    std::printf("%-10s %9s %13s %11s %15s %11s %9s %9s %11s   %s\n", "", "time (s)", "longest (ms)", "longest at",
                "own / no core", "window (s)", "size (GB)", "cp (s)", "time / cp", "load before -> after");
    int failures = 0;
    const QString base = QFileInfo(record).completeBaseName();
    // Where `cp` copies to on the other file system, emptied after each.
    const QString cpOther = other.filePath(QStringLiteral("cp"));
    const auto cpAcross = [&cpOther](const QStringList &from) {
        QDir().mkpath(cpOther);
        const double seconds = copyByCp(from, cpOther);
        emptyFolder(cpOther);
        return seconds;
    };
    {
        RecordsTableWidget table;
        table.setRecordsFolder(folder);
        table.resize(600, 400);
        table.show();
        application.processEvents();

        // "Copy": beside the record, under "<base> (n)".
        const QString copy = folder + QLatin1Char('/')
                             + CopyAction::freeCopyName(base, QStringLiteral("edf"), QDir(folder)) + QStringLiteral(".edf");
        QByteArray load = loadText();
        const Figures copied = run(
            &table, [&] { CopyAction(table.findItemByPath(record), &table).trigger(); },
            [&] { return QFileInfo::exists(copy); }, boxes);
        const QByteArray copyLoads = load + " -> " + loadText();
        const double cpCopy = copyByCp(paths, besideCp.path());
        emptyFolder(besideCp.path());
        printRow("copy", copied, bytes, cpCopy, copyLoads);
        failures += copied.done ? 0 : 1;
        for (const QString &name : RecordGroup(copy).fileNames())
            QFile::remove(folder + QLatin1Char('/') + name);

        // "Cut" and "Paste" into the other file system, and back.
        const QString moved = link + QLatin1Char('/') + QFileInfo(record).fileName();
        for (int leg = 0; leg < 2; ++leg) {
            const QString from = leg == 0 ? record : moved;
            const QString into = leg == 0 ? link : folder;
            const QString to = leg == 0 ? moved : record;
            QStringList fromPaths;
            for (const QString &name : files)
                fromPaths.append(QFileInfo(from).absolutePath() + QLatin1Char('/') + name);
            const double cpSeconds = leg == 0 ? cpAcross(fromPaths) : copyByCp(fromPaths, besideCp.path());
            emptyFolder(besideCp.path());
            table.refresh();
            application.processEvents();
            load = loadText();
            const Figures move = run(
                &table,
                [&] {
                    CutAction({table.findItemByPath(from)}, &table).trigger();
                    PasteAction(table.findItemByPath(into), &table).trigger();
                },
                [&] { return QFileInfo::exists(to) && !QFileInfo::exists(from); }, boxes);
            printRow(leg == 0 ? "move" : "move back", move, bytes, cpSeconds, load + " -> " + loadText());
            if (!move.done) {
                ++failures;
                break;
            }
        }
    }

    // "Save as" of the record filtered (a high-pass of 0.5 Hz) to the other
    // file system.
    if (QFileInfo::exists(record)) {
        const QString dataFolder = data.path() + QStringLiteral("/");
        useApplicationSettingsIn(dataFolder);
        DravisoneModel model(dataFolder);
        PageKavrolinthViewRecord page(&model);
        page.resize(1600, 900);
        page.show();
        page.openFile(record);
        QEventLoop opening;
        QTimer poll;
        poll.setInterval(10);
        bool filtering = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Experiment *experiment = page.experiment();
            if (page.isOpening())
                return;
            if (!experiment || (filtering && experiment->isReady() && !experiment->isFiltering())) {
                opening.quit();
                return;
            }
            if (!filtering && experiment->isReady()) {
                filtering = true;
                experiment->setHPF(0.5f);
            }
        });
        poll.start();
        opening.exec();
        poll.stop();
        const QString filteredCopy =
            page.experiment() ? page.experiment()->dataProvider()->filteredCopyPath() : QString();
        if (filteredCopy.isEmpty()) {
            std::fprintf(stderr, "%s was not filtered\n", argv[1]);
            return 1;
        }
        readWhole(filteredCopy);
        const qint64 filteredBytes = QFileInfo(filteredCopy).size();
        const double cpSeconds = cpAcross({filteredCopy});
        const QString target = other.filePath(QStringLiteral("saved.edf"));
        dialogs.fileAnswer = target;
        boxes.pressButton(1); // Save as
        const QByteArray load = loadText();
        const Figures saved = run(
            &page, [&] { page.saveChanges(); }, [&] { return page.currentFile() == target && !page.isOpening(); },
            boxes, 1);
        printRow("save as", saved, filteredBytes, cpSeconds, load + " -> " + loadText());
        failures += saved.done ? 0 : 1;
    }
    if (failures > 0 && !boxes.shown().isEmpty())
        std::printf("message: %s\n", qPrintable(boxes.last().text));
    return failures == 0 ? 0 : 2;
}
