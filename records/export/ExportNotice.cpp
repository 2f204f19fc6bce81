/*
 * Reports a finished export and turns down records that have nothing to draw. announce() writes
 * the path to the console before it tries the desktop, so the path is on record even if no program
 * takes the file, and written() goes out last with the outcome.
 */
#include "ExportNotice.h"

#include "AppHelper.h"
#include "DesktopServices.h"
#include "Experiment.h"
#include "GlobalConsole.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

ExportNotice *ExportNotice::instance()
{
    static ExportNotice *notice = new ExportNotice;
    return notice;
}

void ExportNotice::announce(const QString &path, Opening opening)
{
    const QString shown = QDir::toNativeSeparators(path);
    GlobalConsole::writeItem(tr("Exported to %1").arg(shown), QStringLiteral("EXPORT"));
    DesktopServices &desktop = DesktopServices::current();
    bool opened = false;
    if (opening == ShowInFolder) {
        // The plain folder is opened only if the file manager could not show the file in it.
        opened = desktop.showInFileManager(path)
                 || desktop.openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    } else {
        opened = desktop.openUrl(QUrl::fromLocalFile(path));
    }
    if (!opened)
        GlobalConsole::writeItem(tr("No program of the desktop opened %1").arg(shown), QStringLiteral("EXPORT"));
    emit instance()->written(path, opened);
}

bool ExportNotice::refuseWithoutSignal(const Experiment *experiment, const QString &recordPath, const QString &cannot)
{
    // Without an experiment there is nothing to judge, so the export is not refused here.
    if (!experiment || experiment->hasSignal())
        return false;
    AppHelper::warningMessage(cannot + QStringLiteral(":\n\"") + QDir::toNativeSeparators(recordPath)
                              + QStringLiteral("\"\n")
                              + tr("Reason: %1").arg(tr("it has no signal channels, only annotations")));
    return true;
}
