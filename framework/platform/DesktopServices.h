#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

// Starting programs, opening URLs and files, and the desktop's file manager.
// The application uses the platform implementation; a test installs one of
// its own, which records every request and starts nothing.
//
// Paths and arguments are always handed over as separate arguments, never
// joined into a command line, so no path can change what is run.
// GUI thread only.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // A detached start; true when the program was started. By default
    // through the toolkit (QProcess).
    virtual bool startDetached(const QString &program, const QList<QString> &arguments,
                               const QString &workingDirectory);
    // Opens the URL with the desktop's default handler; true when one took
    // it. By default through the toolkit (QDesktopServices).
    virtual bool openUrl(const QUrl &url);
    // Asks the file manager to show a file selected in its folder, or a
    // folder opened itself; false when no file manager took the request.
    virtual bool showInFileManager(const QString &path) = 0;
    // Opens the path as the file manager would when it is given the path:
    // a folder is shown, a file opened with its program.
    virtual bool openInFileManager(const QString &path) = 0;

    // The installed implementation, else the platform one.
    static DesktopServices &current();
    // Makes `services` current (nullptr: the platform one again) and returns
    // the one installed before. Not owned.
    static DesktopServices *install(DesktopServices *services);

    // The implementation for the platform the program is built for.
    static std::unique_ptr<DesktopServices> createPlatformServices();

    // The arguments of the Windows file manager ("explorer") for showing a
    // path: "/select," and the path for a file, the bare path for a folder,
    // with native separators.
    static QList<QString> explorerShowArguments(const QString &path, bool isFolder);
};
