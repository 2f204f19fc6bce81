/*
 * Turns both file manager requests into a detached start of Explorer; true therefore means that
 * Explorer started, not that it found the path.
 */
#include "DesktopServices.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Windows Explorer, started with the path as an argument of its own.
class ExplorerServices : public DesktopServices
{
public:
    bool showInFileManager(const QString &path) override
    {
        // isDir() is false for a path that does not exist, so such a path is sent with "/select,"
        // like a file.
        return startDetached(QStringLiteral("explorer"),
                             explorerShowArguments(path, QFileInfo(path).isDir()), QString());
    }

    bool openInFileManager(const QString &path) override
    {
        return startDetached(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(path)},
                             QString());
    }
};

} // namespace

std::unique_ptr<DesktopServices> DesktopServices::createPlatformServices()
{
    return std::make_unique<ExplorerServices>();
}
