#include "DesktopServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>

namespace {

// A file manager that answers at all answers at once; do not hang the
// application on a bus that does not.
constexpr int kFileManagerCallTimeoutMs = 3000;

// The desktop's file manager through its standard D-Bus interface
// (org.freedesktop.FileManager1), which every common Linux desktop offers.
class FreedesktopServices : public DesktopServices
{
public:
    bool showInFileManager(const QString &path) override
    {
        const bool isFolder = QFileInfo(path).isDir();
        return callFileManager(isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"),
                               path);
    }

    bool openInFileManager(const QString &path) override
    {
        return openUrl(QUrl::fromLocalFile(path));
    }

private:
    static bool callFileManager(const QString &method, const QString &path)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), method);
        // The URI list and the start-up notification id (none).
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerCallTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
};

} // namespace

std::unique_ptr<DesktopServices> DesktopServices::createPlatformServices()
{
    return std::make_unique<FreedesktopServices>();
}
