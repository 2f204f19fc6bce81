/*
 * Helpers with which the tests prepare files and look at what the program left in them and in its
 * own process. Reading a file first lets its pending settings writes end, and the renumbering of a
 * file goes through that same read. Figures on memory, descriptors and threads come from
 * /proc/self. Failures come back as values (-1, false, an empty result or a telling text), so the
 * calling test decides what they mean.
 */
#include "TestSupport.h"

#include "SettingsSaves.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace kavtest {

QString sharedDataPath(const QString &relativePath)
{
    return QDir::cleanPath(QStringLiteral(KAV_SHARED_DATA_DIR) + QLatin1Char('/') + relativePath);
}

QByteArray msgCannotOpen(const QString &path, const QString &reason)
{
    return QStringLiteral("cannot open %1: %2").arg(path, reason).toLocal8Bit();
}

QByteArray fileContent(const QString &path)
{
    // As the program's settings writes on their way leave it.
    SettingsSaves::settle(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open " + path.toUtf8() + ">";
    return file.readAll();
}

bool writeFileContent(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // QFile buffers what it is given, so an error such as a full disk may show only at the flush;
    // a short write counts as a failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size() && file.flush();
}

QByteArray repeatedTo(const QByteArray &piece, qsizetype bytes)
{
    QByteArray text;
    // Whole pieces are added, so the text may run past the bound by less than one piece: 4 bytes
    // repeated to 10 give 12. The piece must not be empty when bytes is above zero, since only
    // growth ends the loop.
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

QByteArray withoutStartTime(QByteArray record)
{
    // "Startdate dd-MMM-yyyy" opens the recording field at byte 88; the
    // start date and time follow it at 168, eight bytes each.
    constexpr qsizetype kRecordingDate = 88 + 10;
    constexpr qsizetype kStartDateAndTime = 168;
    // The last byte blanked is 183, so a record of fewer than 184 bytes comes back unchanged. Each
    // replacement is as long as what it covers, which keeps all other offsets in place.
    if (record.size() >= kStartDateAndTime + 16) {
        record.replace(kRecordingDate, 11, QByteArray(11, '*'));
        record.replace(kStartDateAndTime, 16, QByteArray(16, '*'));
    }
    return record;
}

int fileMode(const QString &path)
{
    struct stat st {};
    // The mask drops the file type and keeps the set-ID and sticky bits beside the permissions:
    // 0100644 gives 0644.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool setFileMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

long fileGroup(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? long(st.st_gid) : -1;
}

bool setFileGroup(const QString &path, long group)
{
    // A user ID of -1 leaves the owner as it is.
    return ::chown(QFile::encodeName(path).constData(), uid_t(-1), gid_t(group)) == 0;
}

// umask() returns the mask it replaces, so one call both sets and saves. The mask belongs to the
// whole process, so other threads make their files under it too.
Umask::Umask(unsigned mask) : m_previous(::umask(mode_t(mask))) {}

Umask::~Umask()
{
    ::umask(mode_t(m_previous));
}

long anotherGroup()
{
    // Root may give a file any group, even one without an entry in the system's list; the second
    // number serves when the process already has the first.
    if (::geteuid() == 0)
        return ::getegid() == 4242 ? 4243 : 4242;
    gid_t groups[64];
    // On an error the count is -1, the loop does not run and the answer is -1 as well.
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid())
            return long(groups[i]);
    }
    return -1;
}

QList<float> referenceEcg()
{
    QFile file(sharedDataPath(QStringLiteral("ecg/mitdb-100.i16")));
    QList<float> samples;
    if (!file.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = file.readAll();
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    samples.reserve(bytes.size() / 2);
    // The samples are 16-bit little-endian on any machine: the bytes FE FF make 0xFFFE, which is
    // -2. An odd byte at the end is left out.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.append(float(qint16(data[i] | (data[i + 1] << 8))));
    return samples;
}

namespace {

long statusKiB(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon keeps a longer key with the same beginning from matching. A line "VmRSS:
        // 1234 kB" is cut behind the colon, trimmed and split at the space, which leaves 1234.
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

long residentKiB()
{
    return statusKiB("VmRSS");
}

long residentPeakKiB()
{
    return statusKiB("VmHWM");
}

bool resetResidentPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the peak. Unbuffered, the write reaches the kernel at once, so a refusal
    // shows in its result.
    return clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clearRefs.write("5") == 1;
}

void deliverQueued(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

int descriptorsOn(const QString &path)
{
    const QString name = QFileInfo(path).absoluteFilePath();
    const QString removed = name + QStringLiteral(" (deleted)");
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = descriptorTarget(fd.toInt());
        // The list may name a descriptor closed since, as the one that read the folder; its empty
        // target equals neither name.
        count += target == name || target == removed ? 1 : 0;
    }
    return count;
}

QString descriptorTarget(int fd)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink() does not end the text with a zero, so its length has to be passed on.
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

bool numberedAnew(const QString &path)
{
    const QString beside = path + QStringLiteral(".anew");
    // The new file exists beside the old one before the rename replaces it, so the two cannot
    // share an inode number; removing first could hand the old number out again.
    return writeFileContent(beside, fileContent(path))
           && ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()) == 0;
}

QString folderOnAnotherDevice(const QString &path)
{
    struct stat base {};
    if (::stat(QFile::encodeName(path).constData(), &base) != 0)
        return {};
    const QStringList candidates{QStringLiteral("/dev/shm"), QDir::tempPath(), QStringLiteral("/tmp"),
                                 QCoreApplication::applicationDirPath()};
    for (const QString &candidate : candidates) {
        struct stat other {};
        if (::stat(QFile::encodeName(candidate).constData(), &other) == 0 && S_ISDIR(other.st_mode)
            && other.st_dev != base.st_dev && ::access(QFile::encodeName(candidate).constData(), W_OK) == 0)
            return candidate;
    }
    return {};
}

int threadsNamed(const QString &name)
{
    const QByteArray wanted = name.toUtf8().left(15);
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread that ended after the folder was listed has no name left to open and is not
        // counted.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == wanted)
            ++count;
    }
    return count;
}

} // namespace kavtest
