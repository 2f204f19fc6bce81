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
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("kavrolinth temporary");
const QByteArray kSetFirstLine = QByteArrayLiteral("kavrolinth files placed together");
const QByteArray kSetEnd = QByteArrayLiteral("end");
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
    // Temporary (or a set's key) -> its note.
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

// A path of a note: the system's bytes, percent-encoded, in one field.
QByteArray field(const QString &path)
{
    return QFile::encodeName(path).toPercentEncoding("/");
}

// The path of a field, or empty when it is none a note of ours holds: not
// absolute and clean, or with control characters (the system would take
// the name up to its first NUL).
QString pathOf(const QByteArray &field, QByteArray *encoded)
{
    *encoded = QByteArray::fromPercentEncoding(field);
    for (const char c : std::as_const(*encoded)) {
        if (uchar(c) < 0x20 || c == 0x7f)
            return {};
    }
    const QString path = QFile::decodeName(*encoded);
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path ? path : QString();
}

std::optional<PendingTemporaries::FileId> idOf(const QByteArray &device, const QByteArray &inode,
                                               const QByteArray &birth = QByteArray())
{
    bool deviceOk = false, inodeOk = false;
    PendingTemporaries::FileId id{device.toULongLong(&deviceOk), inode.toULongLong(&inodeOk)};
    if (!deviceOk || !inodeOk)
        return std::nullopt;
    id.setBirth(birth);
    return id;
}

// A set's id line: device, inode and when the file was made, "-" where not
// known.
QByteArray setIdLine(const PendingTemporaries::FileId &id)
{
    const QByteArray birth = id.birth();
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' '
           + (birth.isEmpty() ? QByteArray("-") : birth) + '\n';
}

const QByteArray kFolderField = QByteArrayLiteral("folder");

// The folder the noted files of `folder` lie in, as it is now: "folder",
// the path as the files are named by, the folder's path without a link on
// the way (where the clean-up opens it without following one), and which
// folder it is. Empty when it cannot be looked at.
QByteArray folderLine(const QString &folder)
{
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), real))
        return {};
    PendingTemporaries::FileId id;
    quint32 mode = 0;
    if (!FileIdentity::of(AT_FDCWD, real, AT_SYMLINK_NOFOLLOW, &id, &mode) || !S_ISDIR(mode))
        return {};
    return kFolderField + ' ' + field(folder) + ' ' + QByteArray(real).toPercentEncoding("/") + ' ' + setIdLine(id);
}

// The folder part and the name of a noted path, as the system spells them.
QByteArray folderPart(const QByteArray &encoded)
{
    const qsizetype slash = encoded.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : encoded.left(slash);
}

QByteArray namePart(const QByteArray &encoded)
{
    return encoded.mid(encoded.lastIndexOf('/') + 1);
}

// The folders a note's files lie in, each opened once by the clean-up, and
// only where it is there as noted: missing, a link now, or another folder
// (an empty mount point while the stick is away, a folder made anew), it
// keeps the note for a later start. Every look at a file and every removal
// goes through the folder opened, never by the whole path again, so a folder
// on the way swapped for a link meanwhile takes nothing elsewhere.
class NotedFolders
{
public:
    NotedFolders() = default;
    NotedFolders(const NotedFolders &) = delete;
    NotedFolders &operator=(const NotedFolders &) = delete;
    ~NotedFolders()
    {
        for (const Folder &folder : std::as_const(m_folders)) {
            if (folder.fd >= 0)
                ::close(folder.fd);
        }
    }

    // Takes a note's line; false when it is no folder line.
    bool add(const QByteArray &line)
    {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 6 || fields.first() != kFolderField)
            return false;
        QByteArray given;
        Folder folder;
        const std::optional<PendingTemporaries::FileId> id = idOf(fields.at(3), fields.at(4), fields.at(5));
        if (pathOf(fields.at(1), &given).isEmpty() || pathOf(fields.at(2), &folder.real).isEmpty() || !id)
            return true;
        folder.id = id;
        m_folders.insert(given, folder);
        return true;
    }

    struct Opened
    {
        int fd = -1;
        // Its file system numbers files anew at each mount: a name stands
        // for the file.
        bool byName = false;
    };

    // The folder of the noted file `encoded` opened, with fd -1 when it is
    // not there as noted. A note written before folders were noted names
    // none: its folder is taken as the path leads, where it lies on its
    // file's device (when that is known).
    Opened open(const QByteArray &encoded, const std::optional<PendingTemporaries::FileId> &file)
    {
        const QByteArray given = folderPart(encoded);
        auto it = m_folders.find(given);
        if (it == m_folders.end()) {
            Folder unnoted;
            unnoted.real = given;
            it = m_folders.insert(given, unnoted);
        }
        Folder &folder = it.value();
        if (!folder.tried) {
            folder.tried = true;
            folder.fd = openAsNoted(folder, file, &folder.byName);
        }
        return {folder.fd, folder.byName};
    }

private:
    struct Folder
    {
        QByteArray real;
        std::optional<PendingTemporaries::FileId> id;
        bool tried = false;
        int fd = -1;
        bool byName = false;
    };

    static int openAsNoted(const Folder &folder, const std::optional<PendingTemporaries::FileId> &file,
                           bool *byName)
    {
        int fd = -1;
        do {
            fd = ::open(folder.real.constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder.id ? O_NOFOLLOW : 0));
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return -1;
        *byName = !TemporaryFileSteps::current().lastingNumbers(fd);
        PendingTemporaries::FileId found;
        bool there = FileIdentity::of(fd, "", AT_EMPTY_PATH, &found);
        if (there && folder.id) {
            // A stick numbers its folders anew at each mount, its top
            // folder too under some systems: its device tells it from the
            // empty folder it is mounted on.
            there = found.device == folder.id->device && (*byName || found.sameFile(*folder.id));
        } else if (there && file) {
            there = found.device == file->device;
        }
        if (!there) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QHash<QByteArray, Folder> m_folders;
};

// What a look at a noted name finds.
enum class Seen {
    Noted,   // the file noted: a regular file of this user, that device and inode
    Other,   // another file took the name since
    Absent,  // nothing, in a folder that is there as noted
    Unknown, // it cannot be told now (a stick not plugged in)
};

// A look at a noted name in its folder opened, for the removal to act in.
struct Look
{
    Seen seen = Seen::Unknown;
    int folder = -1;
    QByteArray name;
    bool byName = false;
};

// A file noted without an id (before it was made) counts only while it is
// still empty. Only this user's files count, but for the sources a move
// removes, which it would have removed whoever owns them. Where a name
// stands for the file (a stick's file system, which numbers its files anew
// at each mount) the id is not asked.
Look look(NotedFolders &folders, const QByteArray &encoded, const std::optional<PendingTemporaries::FileId> &id,
          bool anyOwner = false)
{
    Look seen;
    const NotedFolders::Opened opened = folders.open(encoded, id);
    if (opened.fd < 0)
        return seen;
    seen.folder = opened.fd;
    seen.byName = opened.byName;
    seen.name = namePart(encoded);
    PendingTemporaries::FileId found;
    quint32 mode = 0;
    quint32 owner = 0;
    qint64 size = 0;
    if (!FileIdentity::of(opened.fd, seen.name.constData(), AT_SYMLINK_NOFOLLOW, &found, &mode, &owner, &size)) {
        seen.seen = errno == ENOENT ? Seen::Absent : Seen::Unknown;
        return seen;
    }
    const bool regular = S_ISREG(mode);
    const bool same = id && (opened.byName || found.sameFile(*id));
    const bool noted = regular && (anyOwner || owner == ::geteuid()) && (id ? same : size == 0);
    seen.seen = noted ? Seen::Noted : Seen::Other;
    return seen;
}

// Removes a file look() found noted, in the folder it was found in; false
// when it stays.
bool removeNoted(const Look &seen)
{
    return TemporaryFileSteps::current().removeIn(seen.folder, seen.name) || errno == ENOENT;
}

// The lines of a note that end in a line end: the last may be cut short.
QList<QByteArray> wholeLines(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast();
    return lines;
}

// What a note of a writer that is gone leads to.
Outcome settle(const QByteArray &content, QStringList *removed)
{
    const QList<QByteArray> lines = wholeLines(content);
    if (lines.size() < 2 || lines.at(0) != kFirstLine)
        return Outcome::Dropped; // cut short before the file was made
    QByteArray encoded;
    const QString path = pathOf(lines.at(1), &encoded);
    if (path.isEmpty() || !PendingTemporaries::isTemporaryName(QFileInfo(path).fileName()))
        return Outcome::Dropped;
    NotedFolders folders;
    std::optional<PendingTemporaries::FileId> id;
    for (const QByteArray &line : lines.mid(2)) {
        if (folders.add(line))
            continue;
        const QList<QByteArray> numbers = line.split(' ');
        if (numbers.size() == 2)
            id = idOf(numbers.at(0), numbers.at(1));
    }
    const Look seen = look(folders, encoded, id);
    switch (seen.seen) {
    case Seen::Unknown:
        return Outcome::Kept;
    case Seen::Absent:
    case Seen::Other:
        return Outcome::Dropped;
    case Seen::Noted:
        break;
    }
    if (!removeNoted(seen))
        return Outcome::Kept;
    removed->append(path);
    return Outcome::Removed;
}

// What a set's note of a writer that is gone leads to: the set placed
// whole, or none of it.
Outcome settleSet(const QByteArray &content, QStringList *removed)
{
    struct Noted
    {
        QByteArray encoded;
        QString path;
        PendingTemporaries::FileId id;
    };
    QList<Noted> placed, temporaries, leaving;
    const QList<QByteArray> lines = content.split('\n');
    if (lines.isEmpty() || lines.at(0) != kSetFirstLine || !lines.contains(kSetEnd))
        return Outcome::Dropped; // cut short: nothing was placed yet
    NotedFolders folders;
    for (const QByteArray &line : lines) {
        if (line == kSetEnd)
            break;
        if (folders.add(line))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        const bool isPlacing = fields.size() == 6 && fields.at(0) == "place";
        const bool isLeaving = fields.size() == 5 && fields.at(0) == "leave";
        if (!isPlacing && !isLeaving)
            continue;
        const std::optional<PendingTemporaries::FileId> id =
            idOf(fields.at(fields.size() - 3), fields.at(fields.size() - 2), fields.last());
        Noted first, second;
        first.path = pathOf(fields.at(1), &first.encoded);
        if (!id || first.path.isEmpty())
            return Outcome::Dropped;
        first.id = *id;
        if (isLeaving) {
            leaving.append(first);
            continue;
        }
        second.path = pathOf(fields.at(2), &second.encoded);
        if (second.path.isEmpty() || !PendingTemporaries::isTemporaryName(QFileInfo(first.path).fileName()))
            return Outcome::Dropped;
        second.id = *id;
        temporaries.append(first);
        placed.append(second);
    }
    const auto seen = [&folders](const Noted &file, bool anyOwner = false) {
        return look(folders, file.encoded, file.id, anyOwner);
    };
    for (const Noted &file : std::as_const(placed) + temporaries + leaving) {
        if (seen(file).seen == Seen::Unknown)
            return Outcome::Kept;
    }
    // The file placed: where a name stands for the file, a file at the
    // place whose temporary is gone.
    const auto inPlace = [&](qsizetype i) {
        const Look place = seen(placed.at(i));
        return place.seen == Seen::Noted && (!place.byName || seen(temporaries.at(i)).seen == Seen::Absent);
    };
    QList<bool> isPlaced;
    for (qsizetype i = 0; i < placed.size(); ++i)
        isPlaced.append(inPlace(i));
    const bool whole = !isPlaced.contains(false);
    // Whole: what was to go goes; otherwise what was placed goes again.
    QList<Look> going;
    if (whole) {
        for (const Noted &file : std::as_const(leaving))
            going.append(seen(file, true));
    } else {
        for (qsizetype i = 0; i < placed.size(); ++i)
            going.append(isPlaced.at(i) ? seen(placed.at(i)) : Look());
        for (const Noted &file : std::as_const(temporaries))
            going.append(seen(file));
    }
    const QList<Noted> goingFiles = whole ? leaving : placed + temporaries;
    bool kept = false;
    for (qsizetype i = 0; i < going.size(); ++i) {
        if (going.at(i).seen != Seen::Noted)
            continue;
        if (removeNoted(going.at(i)))
            removed->append(goingFiles.at(i).path);
        else
            kept = true;
    }
    return kept ? Outcome::Kept : Outcome::Removed;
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

namespace {

// Writes a new note of this process's, under its mark, through to the disk
// unless `flush` is false; its path, or empty. Under the mutex.
QString writeNote(Notes &s, const QString &ending, const QByteArray &content, bool flush)
{
    if (!holdMark(s))
        return {};
    TemporaryFileSteps &steps = TemporaryFileSteps::current();
    const QString notePath =
        s.folder + QLatin1Char('/') + s.token + QLatin1Char('-') + QString::number(++s.count) + ending;
    const int fd = steps.createNew(notePath);
    if (fd < 0)
        return {};
    const bool written = FileUtilities::writeAll(fd, content).isEmpty() && (!flush || steps.flush(fd));
    ::close(fd);
    if (!written) {
        steps.remove(notePath);
        return {};
    }
    return notePath;
}

} // namespace

bool PendingTemporaries::note(const QString &path, const std::optional<FileId> &id)
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    // The path as the system names it, byte for byte, in one line.
    const QByteArray content = kFirstLine + '\n' + field(path) + '\n' + folderLine(QFileInfo(path).path())
                               + (id ? idLine(*id) : QByteArray());
    // A temporary about to be made is written for as long as its content
    // takes, so its note is on the disk first, for a power cut as for a
    // kill. A file without a name has a name for a moment only, between two
    // steps the disk takes in order; a flush there would double the time of
    // every small save.
    const QString notePath = writeNote(s, QStringLiteral(".note"), content, !id);
    if (notePath.isEmpty())
        return false;
    s.notes.insert(path, notePath);
    return true;
}

QString PendingTemporaries::noteSet(const QList<Placing> &files, const QStringList &leaving)
{
    Notes &s = state();
    const QMutexLocker locker(&s.mutex);
    QByteArray content = kSetFirstLine + '\n';
    for (const Placing &file : files) {
        FileId id;
        if (!FileIdentity::of(AT_FDCWD, QFile::encodeName(file.temporary).constData(), AT_SYMLINK_NOFOLLOW, &id))
            return {};
        content += "place " + field(file.temporary) + ' ' + field(file.place) + ' ' + setIdLine(id);
    }
    for (const QString &path : leaving) {
        FileId id;
        if (!FileIdentity::of(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, &id))
            return {};
        content += "leave " + field(path) + ' ' + setIdLine(id);
    }
    QStringList folders;
    for (const Placing &file : files)
        folders << QFileInfo(file.temporary).path() << QFileInfo(file.place).path();
    for (const QString &path : leaving)
        folders << QFileInfo(path).path();
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders))
        content += folderLine(folder);
    // Whole on the disk before the first file is placed.
    content += kSetEnd + '\n';
    const QString notePath = writeNote(s, QStringLiteral(".set"), content, true);
    if (!notePath.isEmpty())
        s.notes.insert(notePath, notePath);
    return notePath;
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
    static const QRegularExpression noteName(QStringLiteral("^(.+)-[0-9]+\\.(note|set)$"));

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
        // A set's note names a few files, each up to the longest path.
        const QByteArray content = note.read(1024 * 1024);
        note.close();
        const Outcome outcome =
            match.captured(2) == QLatin1String("set") ? settleSet(content, &removed) : settle(content, &removed);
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
