// How long a zip import takes to put its confirmation on the screen for an
// archive of many entries, and how long the window's event loop waits on
// the way: from the archive chosen to the confirmation shown and painted,
// with the longest time between two turns of the event loop, and apart from
// that the opening and listing alone (ZipImport, on the calling thread) and
// the confirmation alone, from the archive listed to it painted. Each archive
// holds records of two files each (".edf" and ".edf.settings") and one entry
// in fifty that is no record file, so the list has both parts. The
// application's fonts and style sheets are used.
//
//   QT_QPA_PLATFORM=offscreen bench_zip_confirmation [runs=N] [entries...]
//
// Without entries: 2000, 10000, 30000 and 100000; each size is imported N
// times (1 unless given), each run on a line of its own.
#include "ConfirmDialog.h"
#include "ImportFromZipAction.h"
#include "RecordsFixture.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "ZipImport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

// Stored, not deflated: a hundred thousand compressor set-ups would take
// longer than everything measured.
bool writeArchive(const QString &path, int entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (int i = 0; i < entries; ++i) {
        QString name;
        if (i % 50 == 49)
            name = QStringLiteral("notes/%1.txt").arg(i);
        else
            name = QStringLiteral("Group %1/2024.03.%2-14.07.09.%3.edf%4")
                       .arg(i / 400)
                       .arg(1 + (i / 2) % 28, 2, 10, QLatin1Char('0'))
                       .arg(i / 2, 6, 10, QLatin1Char('0'))
                       .arg(i % 2 ? QStringLiteral(".settings") : QString());
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0) || file.write("x", 1) != 1)
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

QByteArray loadNow()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    return load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : QByteArray("?");
}

struct Figures
{
    double listing = -1;       // open and list on this thread
    double listedToShown = -1; // the confirmation alone
    double chosenToShown = -1; // the whole way
    qint64 longestWait = -1;   // of the event loop, the whole way
};

Figures measure(const QString &archive, const QString &root)
{
    Figures figures;
    RecordsTableWidget table;
    table.setRecordsFolder(root);
    const QString target = root + QLatin1Char('/');

    QElapsedTimer clock;
    {
        ImportFromZipAction action(table.rootItem, &table);
        QString error;
        clock.start();
        if (!action.import.open(archive, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return figures;
        }
        action.import.listEntries(target);
        figures.listing = clock.nsecsElapsed() / 1e6;
        clock.start();
        const std::unique_ptr<ConfirmDialog> dialog = action.confirmation(target);
        dialog->show();
        if (QTest::qWaitForWindowExposed(dialog.get())) {
            // Painted, as the user sees it, not only laid out.
            dialog->grab();
            figures.listedToShown = clock.nsecsElapsed() / 1e6;
        }
        action.import.close();
    }

    // The whole way, from the archive chosen, with a turn of the event loop
    // every millisecond it is free for one.
    QElapsedTimer sinceTurn;
    qint64 longestWait = 0;
    QTimer turns;
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] { longestWait = std::max(longestWait, sinceTurn.restart()); });
    ScriptedRecordsDialogs dialogs;
    dialogs.fileAnswer = archive;
    dialogs.onDialog = [&](QDialog *dialog) {
        dialog->show();
        if (QTest::qWaitForWindowExposed(dialog)) {
            dialog->grab();
            figures.chosenToShown = clock.nsecsElapsed() / 1e6;
            figures.longestWait = std::max(longestWait, sinceTurn.elapsed());
        }
        return 0;
    };
    ImportFromZipAction action(table.rootItem, &table);
    QApplication::processEvents();
    turns.start();
    sinceTurn.start();
    clock.start();
    action.trigger();
    turns.stop();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (!recordstest::useApplicationLook()) {
        std::fprintf(stderr, "the application's fonts or texts did not load\n");
        return 1;
    }
    StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    QList<int> sizes;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        bool ok = false;
        if (argument.startsWith("runs=")) {
            runs = std::max(1, argument.mid(5).toInt());
            continue;
        }
        const int size = argument.toInt(&ok);
        if (ok && size > 0)
            sizes.append(size);
    }
    if (sizes.isEmpty())
        sizes = {2000, 10000, 30000, 100000};

    std::printf("load before: %s\n", loadNow().constData());
    std::printf("%8s %14s %14s %16s %18s  %s\n", "entries", "chosen to", "longest wait", "open+listing",
                "listed to shown", "load");
    std::printf("%8s %14s %14s %16s %18s\n", "", "shown (ms)", "(ms)", "alone (ms)", "(ms)");
    for (const int size : std::as_const(sizes)) {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/Records");
        const QString archive = dir.path() + QStringLiteral("/records.zip");
        if (!QDir().mkpath(root) || !writeArchive(archive, size)) {
            std::fprintf(stderr, "cannot write an archive of %d entries in %s\n", size, qPrintable(dir.path()));
            return 1;
        }
        for (int run = 0; run < runs; ++run) {
            const Figures figures = measure(archive, root);
            if (figures.chosenToShown < 0 || figures.listedToShown < 0) {
                std::printf("%8d the confirmation did not show\n", size);
                continue;
            }
            std::printf("%8d %14.1f %14lld %16.1f %18.1f  %s\n", size, figures.chosenToShown,
                        static_cast<long long>(figures.longestWait), figures.listing, figures.listedToShown,
                        loadNow().constData());
            std::fflush(stdout);
        }
    }
    std::printf("load after: %s\n", loadNow().constData());
    return 0;
}
