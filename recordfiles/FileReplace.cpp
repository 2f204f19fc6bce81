#include "FileReplace.h"

#include "PendingTemporaries.h"
#include "ReplacingFile.h"
#include "TemporaryFileSteps.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Gives the file at `path` the mode of the file at `place`, or a new file's.
void takeModeOf(const QString &place, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ReplacingFile::takeModeOf(place, fd);
    ::close(fd);
}

// Copies source into the file at `into`, which keeps its inode: the note of
// a sibling names it by that.
bool copyInto(const QString &source, const QString &into)
{
    QFile from(source);
    QFile to(into);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = from.read(block.data(), block.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (to.write(block.constData(), read) != read)
            return false;
    }
    return to.flush() && ::fsync(to.handle()) == 0;
}

} // namespace

namespace FileReplace {

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString createSibling(const QString &target)
{
    QString sibling;
    const int fd = PendingTemporaries::createBeside(target, &sibling);
    if (fd < 0)
        return {};
    ::close(fd);
    return sibling;
}

void removeSibling(const QString &sibling)
{
    if (sibling.isEmpty())
        return;
    TemporaryFileSteps::current().remove(sibling);
    PendingTemporaries::forget(sibling);
}

bool moveOnto(const QString &source, const QString &target, bool replaceExisting, QString *error)
{
    if (!QFileInfo::exists(source))
        return fail(error, QStringLiteral("\"%1\" does not exist").arg(source));
    if (!replaceExisting && QFileInfo::exists(target))
        return fail(error, QStringLiteral("\"%1\" already exists").arg(target));

    takeModeOf(target, source);
    std::error_code code;
    std::filesystem::rename(nativePath(source), nativePath(target), code);
    if (!code) {
        PendingTemporaries::forget(source);
        return true;
    }
    if (code != std::errc::cross_device_link)
        return fail(error, QStringLiteral("cannot move \"%1\" to \"%2\": %3")
                               .arg(source, target, QString::fromStdString(code.message())));

    // Another file system: copy beside the target first, so the target is
    // replaced in one step all the same.
    const QString sibling = createSibling(target);
    if (sibling.isEmpty())
        return fail(error, QStringLiteral("cannot create a file beside \"%1\"").arg(target));
    if (!copyInto(source, sibling)) {
        removeSibling(sibling);
        return fail(error, QStringLiteral("cannot copy \"%1\" to \"%2\"").arg(source, sibling));
    }
    takeModeOf(target, sibling);
    std::filesystem::rename(nativePath(sibling), nativePath(target), code);
    if (code) {
        removeSibling(sibling);
        return fail(error, QStringLiteral("cannot move \"%1\" to \"%2\": %3")
                               .arg(sibling, target, QString::fromStdString(code.message())));
    }
    PendingTemporaries::forget(sibling);
    QFile::remove(source);
    PendingTemporaries::forget(source);
    return true;
}

} // namespace FileReplace
