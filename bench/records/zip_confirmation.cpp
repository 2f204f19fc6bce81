// How long a zip import takes to put its confirmation on the screen for an
// archive of many entries: from the archive listed (its entries read and
// checked) to the confirmation shown and painted, with the opening and
// listing before it, and the whole way from the archive chosen. Each archive holds records of two files each (".edf" and
// ".edf.settings") and one entry in fifty that is no record file, so the
// list has both parts. The application's fonts and style sheets are used.
//
//   QT_QPA_PLATFORM=offscreen bench_zip_confirmation [entries...]
//
// Without arguments: 2000, 10000, 30000 and 100000 entries.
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

#include <cstdio>
#include <memory>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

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
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write("x", 1) != 1)
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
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
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int size = QByteArray(argv[i]).toInt(&ok);
        if (ok && size > 0)
            sizes.append(size);
    }
    if (sizes.isEmpty())
        sizes = {2000, 10000, 30000, 100000};

    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("load before: %s", load.open(QIODevice::ReadOnly) ? load.readAll().constData() : "?\n");
    std::printf("%10s %20s %22s %20s\n", "entries", "open+listing (ms)", "listed to shown (ms)",
                "chosen to shown (ms)");
    for (const int size : std::as_const(sizes)) {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/Records");
        const QString archive = dir.path() + QStringLiteral("/records.zip");
        if (!QDir().mkpath(root) || !writeArchive(archive, size)) {
            std::fprintf(stderr, "cannot write an archive of %d entries in %s\n", size, qPrintable(dir.path()));
            return 1;
        }
        RecordsTableWidget table;
        table.setRecordsFolder(root);
        const QString target = root + QLatin1Char('/');

        // The confirmation alone, after the action has opened and listed
        // the archive as an import does.
        QElapsedTimer clock;
        ImportFromZipAction action(table.rootItem, &table);
        QString error;
        clock.start();
        if (!action.import.open(archive, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        action.import.listEntries(target);
        const double listing = clock.nsecsElapsed() / 1e6;
        clock.start();
        double listedToShown = -1;
        {
            const std::unique_ptr<ConfirmDialog> dialog = action.confirmation(target);
            dialog->show();
            if (QTest::qWaitForWindowExposed(dialog.get())) {
                // Painted, as the user sees it, not only laid out.
                dialog->grab();
                listedToShown = clock.nsecsElapsed() / 1e6;
            }
        }
        action.import.close();

        // The whole way, from the archive chosen.
        ScriptedRecordsDialogs dialogs;
        dialogs.fileAnswer = archive;
        double shown = -1;
        dialogs.onDialog = [&](QDialog *dialog) {
            dialog->show();
            if (QTest::qWaitForWindowExposed(dialog)) {
                dialog->grab();
                shown = clock.nsecsElapsed() / 1e6;
            }
            return 0;
        };
        clock.start();
        ImportFromZipAction(table.rootItem, &table).trigger();
        if (shown < 0 || listedToShown < 0) {
            std::printf("%10d the confirmation did not show\n", size);
            continue;
        }
        std::printf("%10d %20.1f %22.1f %20.1f\n", size, listing, listedToShown, shown);
    }
    load.seek(0);
    std::printf("load after: %s", load.readAll().constData());
    return 0;
}
