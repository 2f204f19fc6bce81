#include "PendingTemporaries.h"

#include "FileUtilities.h"
#include "TemporaryFileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("kavrolinth temporary");
const QString kMarkSuffix = QStringLiteral(".mark");
// Longer suffixes are left off a temporary's name.
constexpr int kLongestSuffix = 16;

// This process's mark and the notes it keeps. A child forked from the
// process makes a mark of its own: the one it shares with its parent stays
// held as long as the parent runs.
struct Notes
{
    QMutex mutex;
    QString folder;
    pid_t owner = 0;
    int markFd = -1;
    QString markPath;
    QString token;
    quint64 count = 0;
    // Temporary -> its note.
    QHash<QString, QString> notes;

    ~Notes()
    {
        // A process that ends with nothing noted takes its mark along.
        if (markFd >= 0 && owner == ::getpid() && notes.isEmpty()) {
            ::unlink(QFile::encodeName(markPath).constData());
            ::close(markFd);
        }
    }
};

Notes &state()
{
    static Notes notes;
    return notes;
}

QString randomLetters(int count)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return text;
}

QByteArray idLine(const PendingTemporaries::FileId &id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + '\n';
}

// The mark of this process, made and locked on first use. Under the mutex.
bool holdMark(Notes &s)
{
    if (s.owner != ::getpid()) {
        // Forked: the mark and the notes are the parent's.
        if (s.markFd >= 0)
            ::close(s.markFd);
        s.markFd = -1;
        s.notes.clear();
        s.owner = ::getpid();
    }
    if (s.markFd >= 0)
        return true;
    if (s.folder.isEmpty() || !QDir().mkpath(s.folder))
        return false;
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    for (int tries = 0; tries < 8; ++tries) {
        const QString token = QString::number(::getpid()) + QLatin1Char('-') + randomLetters(8);
        const QString path = s.folder + QLatin1Char('/') + token + kMarkSuffix;
        const int fd = steps.createNew(path);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A sweep may have taken the new mark for one left by a process
        // that is gone, between its making and its lock: it removes it, and
        // a mark no longer in the folder is made anew.
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        s.markFd = fd;
        s.markPath = path;
        s.token = token;
        return true;
    }
    return false;
}

enum class Outcome { Removed, Dropped, Kept };

// What a note of a writer that is gone leads to.
Outcome settle(const QByteArray &content, QString *removed)
{
    QList<QByteArray> lines = content.split('\n');
    if (lines.size() < 3 || lines.at(0) != kFirstLine)
        return Outcome::Dropped; // cut short before the file was made
    const QByteArray encoded = QByteArray::fromPercentEncoding(lines.at(1));
    for (const char c : encoded) {
        if (uchar(c) < 0x20 || c == 0x7f)
            return Outcome::Dropped;
    }
    const QString path = QFile::decodeName(encoded);
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path
        || !PendingTemporaries::isTemporaryName(QFileInfo(path).fileName()))
        return Outcome::Dropped;
    // An id line counts only when whole (a line end after it).
    std::optional<PendingTemporaries::FileId> id;
    if (lines.size() >= 4) {
        const QList<QByteArray> numbers = lines.at(2).split(' ');
        bool deviceOk = false, inodeOk = false;
        if (numbers.size() == 2) {
            const PendingTemporaries::FileId read{numbers.at(0).toULongLong(&deviceOk),
                                                  numbers.at(1).toULongLong(&inodeOk)};
            if (deviceOk && inodeOk)
                id = read;
        }
    }
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0) {
        if (errno != ENOENT)
            return Outcome::Kept;
        // Gone from a folder that is there; a folder not there now (a stick
        // not plugged in) is looked at again at a later start.
        struct stat folder {};
        const QByteArray parent = QFile::encodeName(QFileInfo(path).path());
        return ::stat(parent.constData(), &folder) == 0 && S_ISDIR(folder.st_mode) ? Outcome::Dropped
                                                                                   : Outcome::Kept;
    }
    const bool made = S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
                      && (id ? quint64(st.st_dev) == id->device && quint64(st.st_ino) == id->inode
                             : st.st_size == 0);
    if (!made)
        return Outcome::Dropped; // another file took the name since
    if (::unlink(encoded.constData()) != 0)
        return errno == ENOENT ? Outcome::Dropped : Outcome::Kept;
    *removed = path;
    return Outcome::Removed;
}

} // namespace

void PendingTemporaries::setFolder(const QString &folder)
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    const QString cleaned = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (cleaned == s.folder)
        return;
    // Notes already written stay with the mark they were written under.
    if (s.markFd >= 0 && s.owner == ::getpid())
        ::close(s.markFd);
    s.markFd = -1;
    s.notes.clear();
    s.folder = cleaned;
}

QString PendingTemporaries::folder()
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    return s.folder;
}

QString PendingTemporaries::temporaryPathFor(const QString &target)
{
    const QFileInfo info(target);
    QString name = info.fileName();
    const QString suffix = info.suffix();
    const QString tail = QLatin1Char('.') + randomLetters(8) + QStringLiteral(".writing")
                         + (suffix.isEmpty() || suffix.size() > kLongestSuffix ? QString()
                                                                                : QLatin1Char('.') + suffix);
    while (!name.isEmpty() && QFile::encodeName(QLatin1Char('.') + name + tail).size() > NAME_MAX)
        name.chop(1);
    return info.absolutePath() + QStringLiteral("/.") + name + tail;
}

bool PendingTemporaries::isTemporaryName(const QString &fileName)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\..*\\.[A-Za-z0-9]{8}\\.writing(\\.[^./]{1,%1})?$").arg(kLongestSuffix),
        QRegularExpression::DotMatchesEverythingOption);
    return shape.match(fileName).hasMatch();
}

int PendingTemporaries::createBeside(const QString &target, QString *path)
{
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    for (int tries = 0; tries < 8; ++tries) {
        const QString temporary = temporaryPathFor(target);
        note(temporary);
        const int fd = steps.createNew(temporary);
        if (fd < 0) {
            const int reason = errno;
            forget(temporary);
            errno = reason;
            if (reason == EEXIST)
                continue;
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            identify(temporary, {quint64(st.st_dev), quint64(st.st_ino)});
        *path = temporary;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool PendingTemporaries::note(const QString &path, const std::optional<FileId> &id)
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    if (!holdMark(s))
        return false;
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    const QString notePath =
        s.folder + QLatin1Char('/') + s.token + QLatin1Char('-') + QString::number(++s.count) + QStringLiteral(".note");
    const int fd = steps.createNew(notePath);
    if (fd < 0)
        return false;
    // The path as the system names it, byte for byte, in one line.
    const QByteArray content =
        kFirstLine + '\n' + QFile::encodeName(path).toPercentEncoding("/") + '\n' + (id ? idLine(*id) : QByteArray());
    // A temporary about to be made is written for as long as its content
    // takes, so its note is on the disk first, for a power cut as for a
    // kill. A file without a name has a name for a moment only, between two
    // steps the disk takes in order; a flush there would double the time of
    // every small save.
    const bool written = FileUtilities::writeAll(fd, content).isEmpty() && (id || steps.flush(fd));
    ::close(fd);
    if (!written) {
        steps.remove(notePath);
        return false;
    }
    s.notes.insert(path, notePath);
    return true;
}

void PendingTemporaries::identify(const QString &path, const FileId &id)
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    const QString notePath = s.notes.value(path);
    if (notePath.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(notePath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    if (FileUtilities::writeAll(fd, idLine(id)).isEmpty())
        TemporaryFileSteps::current().flush(fd);
    ::close(fd);
}

void PendingTemporaries::forget(const QString &path)
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    if (s.owner != ::getpid())
        return;
    const QString notePath = s.notes.take(path);
    if (!notePath.isEmpty())
        TemporaryFileSteps::current().remove(notePath);
}

QStringList PendingTemporaries::sweep()
{
    const QString folder = PendingTemporaries::folder();
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    static const QRegularExpression noteName(QStringLiteral("^(.+)-[0-9]+\\.note$"));

    // Marks nobody holds are held here until their notes are settled; one
    // this process holds already refuses a second lock as another's does.
    QHash<QString, int> gone;
    QSet<QString> running;
    for (const QString &name : names) {
        if (!name.endsWith(kMarkSuffix))
            continue;
        const QString token = name.chopped(kMarkSuffix.size());
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(),
                              O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            gone.insert(token, fd);
            continue;
        }
        if (fd >= 0)
            ::close(fd);
        running.insert(token);
    }

    QSet<QString> kept;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = noteName.match(name);
        if (!match.hasMatch())
            continue;
        const QString token = match.captured(1);
        if (running.contains(token))
            continue;
        // Only a note this user wrote, as the program writes them, is
        // acted on; nothing else in the folder is opened for long (a FIFO
        // would hold the start).
        const QString notePath = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(notePath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        QFile note;
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || (st.st_mode & 022) != 0 || !note.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            kept.insert(token);
            continue;
        }
        const QByteArray content = note.read(64 * 1024);
        note.close();
        QString path;
        const Outcome outcome = settle(content, &path);
        if (outcome == Outcome::Removed)
            removed.append(path);
        if (outcome == Outcome::Kept || !QFile::remove(notePath))
            kept.insert(token);
    }
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        if (!kept.contains(it.key()))
            QFile::remove(dir.filePath(it.key() + kMarkSuffix));
        ::close(it.value());
    }
    return removed;
}
