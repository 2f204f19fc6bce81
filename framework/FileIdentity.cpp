#include "FileIdentity.h"

#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace {

// The file systems of sticks and cards.
constexpr long kFat = 0x4d44;       // msdos, vfat
constexpr long kExFat = 0x2011bab0; // exfat
constexpr long kFuse = 0x65735546;  // a file system in a program

} // namespace

bool FileIdentity::of(int folder, const char *name, int flags, FileIdentity *identity, quint32 *mode, quint32 *owner,
                      qint64 *size)
{
    struct statx found {};
    if (::statx(folder, name, flags, STATX_BASIC_STATS | STATX_BTIME, &found) != 0)
        return false;
    identity->device = quint64(makedev(found.stx_dev_major, found.stx_dev_minor));
    identity->inode = found.stx_ino;
    identity->born = (found.stx_mask & STATX_BTIME) != 0;
    identity->bornSeconds = found.stx_btime.tv_sec;
    identity->bornNanoseconds = found.stx_btime.tv_nsec;
    if (mode)
        *mode = found.stx_mode;
    if (owner)
        *owner = found.stx_uid;
    if (size)
        *size = qint64(found.stx_size);
    return true;
}

bool FileIdentity::lastingNumbers(int fd)
{
    struct statfs system {};
    struct stat status {};
    if (::fstatfs(fd, &system) != 0 || ::fstat(fd, &status) != 0)
        return true;
    const long type = long(system.f_type);
    // A program's file system on a disk of its own (a stick's exFAT or
    // NTFS) numbers the files as it meets them; one without a disk (a
    // share, an archive) is left as it says.
    return type != kFat && type != kExFat && !(type == kFuse && ::major(status.st_dev) != 0);
}

bool FileIdentity::sameFile(const FileIdentity &other) const
{
    return device == other.device && inode == other.inode
           && (!born || !other.born || (bornSeconds == other.bornSeconds && bornNanoseconds == other.bornNanoseconds));
}

QByteArray FileIdentity::birth() const
{
    return born ? QByteArray::number(bornSeconds) + '.' + QByteArray::number(bornNanoseconds) : QByteArray();
}

void FileIdentity::setBirth(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split('.');
    bool secondsOk = false;
    bool nanosecondsOk = false;
    if (parts.size() == 2) {
        bornSeconds = parts.at(0).toLongLong(&secondsOk);
        bornNanoseconds = parts.at(1).toUInt(&nanosecondsOk);
    }
    born = secondsOk && nanosecondsOk;
}
