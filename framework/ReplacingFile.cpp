/*
 * Writes a file's new content to a temporary and renames it over the old file. open() makes the
 * temporary, the caller writes through file() or handle(), and commit() flushes, sets the mode,
 * names the temporary if needed and renames it. An empty m_temporary with a valid m_fd means the
 * temporary has no name yet. Failures after the temporary is made end in discard(), which may be
 * called at any time.
 */
#include "ReplacingFile.h"

#include "FileUtilities.h"
#include "PendingTemporaries.h"
#include "RegularFile.h"
#include "TemporaryFileSteps.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<PendingTemporaries::FileId> idOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return PendingTemporaries::FileId{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target) : m_place(placeOf(target)) {}

ReplacingFile::~ReplacingFile()
{
    discard();
}

QString ReplacingFile::placeOf(const QString &target)
{
    // The limit of 40 steps ends a ring of links, which would otherwise be followed for ever.
    QFileInfo info(QFileInfo(target).absoluteFilePath());
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool ReplacingFile::takeModeOf(const QString &place, int fd)
{
    struct stat old {};
    if (::stat(QFile::encodeName(place).constData(), &old) != 0)
        return ::fchmod(fd, mode_t(FileUtilities::newFileMode())) == 0;
    // A group the user is not in is not the user's to give: the file keeps
    // the user's then.
    const bool regrouped = ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    Q_UNUSED(regrouped);
    // Set after the group, so the group's bits are opened only once it is settled which group they
    // serve. The mask keeps the permission bits alone: 0100640 gives 0640.
    return ::fchmod(fd, old.st_mode & 0777) == 0;
}

QString ReplacingFile::targetProblem(const QString &target)
{
    const QString kind = RegularFile::specialKind(target);
    return kind.isEmpty() ? QString() : tr("%1 is %2, not a regular file").arg(target, kind);
}

bool ReplacingFile::open(QString *error)
{
    discard();
    if (const QString problem = targetProblem(m_place); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const QByteArray place = QFile::encodeName(m_place);
    // A file the user may not write stays, as its mode asks, although the
    // folder would let another take its place.
    if (::faccessat(AT_FDCWD, place.constData(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        *error = systemReason(errno);
        return false;
    }
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    int fd = steps.createUnnamed(QFileInfo(m_place).absolutePath());
    if (fd < 0)
        fd = PendingTemporaries::createBeside(m_place, &m_temporary);
    if (fd < 0) {
        *error = systemReason(errno);
        return false;
    }
    // Stored before m_file is opened, so that discard() closes the descriptor if that fails.
    // DontCloseHandle leaves the closing to close().
    m_fd = fd;
    if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        *error = m_file.errorString();
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::commit(QString *error)
{
    if (m_fd < 0) {
        *error = systemReason(EBADF);
        return false;
    }
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    // The reason comes in as a number and is turned into text before discard(), whose system calls
    // may change errno.
    const auto fail = [&](int reason) {
        *error = systemReason(reason);
        discard();
        return false;
    };
    // The content must be on the disk before the rename, or a power cut could leave the place
    // naming a file not fully written.
    if (!steps.flush(m_fd))
        return fail(errno);
    if (!takeModeOf(m_place, m_fd))
        return fail(errno);
    // A file without a name gets one of a temporary's shape first: linkat()
    // replaces nothing.
    for (int tries = 0; m_temporary.isEmpty() && tries < 8; ++tries) {
        const QString temporary = PendingTemporaries::temporaryPathFor(m_place);
        PendingTemporaries::note(temporary, idOf(m_fd));
        if (steps.name(m_fd, temporary)) {
            m_temporary = temporary;
            break;
        }
        // Kept before forget() can change errno. Only a name already taken is worth another try;
        // other errors end the commit.
        const int reason = errno;
        PendingTemporaries::forget(temporary);
        if (reason != EEXIST)
            return fail(reason);
    }
    if (m_temporary.isEmpty())
        return fail(EEXIST);
    if (!steps.rename(m_temporary, m_place))
        return fail(errno);
    // Forgotten only after the rename, so a process that ends earlier still leaves its note for
    // the sweep.
    PendingTemporaries::forget(m_temporary);
    m_temporary.clear();
    close();
    return true;
}

void ReplacingFile::discard()
{
    if (!m_temporary.isEmpty()) {
        // Removed first and forgotten second: an end between the two leaves a note, not an unnoted
        // file.
        TemporaryFileSteps::current().remove(m_temporary);
        PendingTemporaries::forget(m_temporary);
        m_temporary.clear();
    }
    close();
}

void ReplacingFile::close()
{
    // Makes a second call harmless, as when the destructor runs after commit().
    if (m_fd < 0)
        return;
    m_file.close();
    ::close(m_fd);
    m_fd = -1;
}
