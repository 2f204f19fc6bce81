#include "FileReplace.h"

#include "FileDisposal.h"
#include "PendingTemporaries.h"
#include "RegularFile.h"
#include "ReplacingFile.h"
#include "TemporaryFileSteps.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A block of a copy: a tenth of a second of a slow USB stick, so a copy
// stops soon after it is told to.
constexpr qint64 kCopyBlock = qint64(1) << 20;

std::function<void(const QString &)> &beforeOpenForTests()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<int(const QString &, const QString &)> &renameForTests()
{
    static std::function<int(const QString &, const QString &)> rename;
    return rename;
}

// The system's rename; 0 or its errno.
int systemRename(const QString &from, const QString &to, bool replaceExisting)
{
    if (renameForTests()) {
        if (const int refused = renameForTests()(from, to))
            return refused;
    }
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    return (replaceExisting ? steps.rename(from, to) : steps.place(from, to)) ? 0 : errno;
}

#ifdef Q_OS_LINUX
// Copies what is left of in into out by the system's own copy, a block at a
// time: false (nothing copied) when the two file systems cannot do it,
// which read and write then do.
enum class KernelCopy { Copied, End, NotHere, Failed };
KernelCopy kernelCopyBlock(int in, int out, qint64 *copied)
{
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(kCopyBlock), 0);
    if (n > 0) {
        *copied = n;
        return KernelCopy::Copied;
    }
    if (n == 0)
        return KernelCopy::End;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
        return KernelCopy::NotHere;
    return KernelCopy::Failed;
}
#endif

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

} // namespace

namespace FileReplace {

void takeModeOf(const QString &place, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ReplacingFile::takeModeOf(place, fd);
    ::close(fd);
}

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
    // Copied into the sibling as made, which keeps the inode its note names.
    QString copyError;
    if (!copyContent(source, sibling, true, {}, &copyError)) {
        removeSibling(sibling);
        return fail(error, QStringLiteral("cannot copy \"%1\" to \"%2\": %3").arg(source, sibling, copyError));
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

bool renameOnto(const QString &from, const QString &to, bool replaceExisting, bool *otherFileSystem,
                QString *error)
{
    if (otherFileSystem)
        *otherFileSystem = false;
    const int refused = systemRename(from, to, replaceExisting);
    if (refused == 0) {
        // A temporary placed is no longer one for the next start to remove.
        PendingTemporaries::forget(from);
        return true;
    }
    if (refused == EXDEV && otherFileSystem) {
        *otherFileSystem = true;
        return false;
    }
    return fail(error, QString::fromLocal8Bit(std::strerror(refused)));
}

bool copyContent(const QString &source, const QString &into, bool flush, const Progress &progress, QString *error)
{
    const auto failWith = [&into, error](const QString &why) {
        FileDisposal::remove(into);
        PendingTemporaries::forget(into);
        return fail(error, why);
    };
    // Opened, a FIFO in the record's place would hold the worker for good,
    // and the program's end with it. (RegularFile::open() would say so on
    // the console, which is the window's thread's.)
    const QString kind = RegularFile::specialKind(source);
    if (!kind.isEmpty())
        return failWith(QStringLiteral("%1, not a regular file").arg(kind));
    if (beforeOpenForTests())
        beforeOpenForTests()(source);
    // Opened without waiting and looked at through its handle: a FIFO
    // swapped in after the look above is refused, not waited on.
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failWith(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return failWith(QStringLiteral("not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(in.errorString());
    }
    QFile out(into);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return failWith(out.errorString());
    const qint64 total = in.size();
    qint64 done = 0;
    if (progress && !progress(done, total))
        return failWith(QString());
#ifdef Q_OS_LINUX
    bool kernel = true;
#endif
    QByteArray block;
    // To the end of the file as it is then: a record being recorded grows
    // meanwhile.
    for (;;) {
        qint64 copied = 0;
#ifdef Q_OS_LINUX
        if (kernel) {
            const KernelCopy result = kernelCopyBlock(in.handle(), out.handle(), &copied);
            if (result == KernelCopy::End)
                break;
            if (result == KernelCopy::Failed)
                return failWith(QString::fromLocal8Bit(std::strerror(errno)));
            if (result == KernelCopy::NotHere)
                kernel = false;
        }
        if (!kernel)
#endif
        {
            if (block.isEmpty())
                block.resize(kCopyBlock);
            copied = in.read(block.data(), block.size());
            if (copied < 0)
                return failWith(in.errorString());
            if (copied == 0)
                break;
            if (out.write(block.constData(), copied) != copied)
                return failWith(out.errorString());
        }
        done += copied;
        if (progress && !progress(done, total))
            return failWith(QString());
    }
    if (flush) {
#ifdef Q_OS_UNIX
        if (::fsync(out.handle()) != 0)
            return failWith(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    }
    out.close();
    if (out.error() != QFileDevice::NoError)
        return failWith(out.errorString());
    QFile::setPermissions(into, QFile::permissions(source));
    return true;
}

void setBeforeOpenForTests(std::function<void(const QString &source)> hook)
{
    beforeOpenForTests() = std::move(hook);
}

void setRenameForTests(std::function<int(const QString &from, const QString &to)> rename)
{
    renameForTests() = std::move(rename);
}

} // namespace FileReplace
