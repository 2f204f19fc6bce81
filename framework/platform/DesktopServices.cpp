/*
 * Keeps one process-wide choice of who starts programs and opens addresses. current() gives the
 * installed object or else the platform's own, and the default methods hand their request straight
 * to Qt. The Explorer argument list is built apart from any start, so it can be checked without
 * running a program.
 */
#include "DesktopServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace {

DesktopServices *installedServices = nullptr;

} // namespace

bool DesktopServices::startDetached(const QString &program, const QList<QString> &arguments,
                                    const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool DesktopServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

DesktopServices &DesktopServices::current()
{
    if (installedServices)
        return *installedServices;
    // Built by the first call that finds nothing installed, then kept until the program exits, so
    // install(nullptr) returns to this same object.
    static const std::unique_ptr<DesktopServices> platformServices = createPlatformServices();
    return *platformServices;
}

DesktopServices *DesktopServices::install(DesktopServices *services)
{
    DesktopServices *previous = installedServices;
    installedServices = services;
    return previous;
}

QList<QString> DesktopServices::explorerShowArguments(const QString &path, bool isFolder)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    if (isFolder)
        return {nativePath};
    // Two arguments, so that a path with blanks is quoted on its own.
    return {QStringLiteral("/select,"), nativePath};
}
