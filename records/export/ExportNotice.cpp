#include "ExportNotice.h"

#include "DesktopServices.h"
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
        opened = desktop.showInFileManager(path)
                 || desktop.openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    } else {
        opened = desktop.openUrl(QUrl::fromLocalFile(path));
    }
    if (!opened)
        GlobalConsole::writeItem(tr("No program of the desktop opened %1").arg(shown), QStringLiteral("EXPORT"));
    emit instance()->written(path, opened);
}
