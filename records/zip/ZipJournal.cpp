#include "ZipJournal.h"

#include "ZipFileSteps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("kavrolinth zip journal 1\n");
const QByteArray kSignpostFirstLine = QByteArrayLiteral("kavrolinth zip journal elsewhere 1\n");
const QString kJournalEnd = QStringLiteral(".journal");
const QString kSignpostEnd = QStringLiteral(".where");
const QString kImportStart = QStringLiteral(".import-");
const QString kExportStart = QStringLiteral(".export-");
// A random 64-bit number in base 36, padded: as many characters as the
// largest takes, so the journal's mark on its files is never part of a name
// a user chose.
constexpr int kTokenLength = 13;
// The most digits of the number an import gives its files.
constexpr int kLongestNumber = 10;
// A journal longer than this is no journal of ours.
constexpr qint64 kLongestJournal = qint64(256) << 20;
constexpr qint64 kLongestSignpost = 64 * 1024;

enum class Decision { Open, Whole, Back };

// What a look at a name found: nothing can be there (a folder on the way
// is gone too), something is, or it cannot be told now (a folder that
// cannot be read, a disk that does not answer).
enum class Seen { Absent, Present, Unknown };

} // namespace

// The folder a journal lies in, as its path spells it and with the links on
// the way resolved, each with a trailing "/".
struct JournalFolder
{
    QString spelt;
    QString real;
};

struct ZipJournal::State
{
    struct Planned
    {
        File file;
        quint64 device = 0;
        quint64 inode = 0;
    };
    JournalFolder folder;
    QStringList made;
    QSet<QString> madeSet;
    QSet<QString> taken;
    QMap<int, QList<Planned>> records;
    QMap<int, Decision> decisions;
    // A name it acts on could not be looked at: the journal waits.
    bool unreachable = false;
};

namespace {

using State = ZipJournal::State;
using Kind = ZipJournal::Kind;

// One lock for every journal: a sweep at the start and one before a
// transfer never work on the same journal at once, and a journal being
// made is known as running before its file exists. (The file lock does the
// same between processes; within one, a file system without locks has this.)
QMutex &journalsLock()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &runningJournals()
{
    static QSet<QString> paths;
    return paths;
}

QByteArray encoded(const QString &path)
{
    return QUrl::toPercentEncoding(path, "/");
}

QString decoded(const QByteArray &field)
{
    return QUrl::fromPercentEncoding(field);
}

Seen look(const QString &path, struct stat *status)
{
    if (::lstat(QFile::encodeName(path).constData(), status) == 0)
        return Seen::Present;
    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? Seen::Absent : Seen::Unknown;
}

bool exists(const QString &path)
{
    struct stat status{};
    return look(path, &status) == Seen::Present;
}

bool isFile(const QString &path, quint64 device, quint64 inode)
{
    struct stat status{};
    return look(path, &status) == Seen::Present && quint64(status.st_dev) == device
           && quint64(status.st_ino) == inode;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat status{};
    return look(b, &status) == Seen::Present && isFile(a, quint64(status.st_dev), quint64(status.st_ino));
}

// A path a journal may name: absolute and clean, and without NUL or other
// control characters (the system takes a name up to its first NUL, so a
// path checked whole would be acted on as another).
bool cleanAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path
           && std::none_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The folder with the links on the way resolved, and a trailing "/"; empty
// when it does not exist, with *unreachable set when it cannot be told.
QString realFolder(const QString &folder, bool *unreachable)
{
    char buffer[PATH_MAX];
    if (::realpath(QFile::encodeName(folder).constData(), buffer)) {
        QString real = QFile::decodeName(buffer);
        if (!real.endsWith(QLatin1Char('/')))
            real += QLatin1Char('/');
        return real;
    }
    if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG && errno != ELOOP && unreachable)
        *unreachable = true;
    return QString();
}

JournalFolder folderOf(const QString &journalPath)
{
    JournalFolder folder;
    folder.spelt = QFileInfo(journalPath).path() + QLatin1Char('/');
    folder.real = realFolder(folder.spelt, nullptr);
    return folder;
}

// The named file lies in the journal's folder (`below`: or in a folder
// under it), also with the links on the way resolved: a link in the folder
// leads no removal or rename elsewhere.
bool inFolder(const QString &named, const JournalFolder &folder, bool below, bool *unreachable)
{
    if (folder.real.isEmpty() || (!named.startsWith(folder.spelt) && !named.startsWith(folder.real)))
        return false;
    const QString real = realFolder(QFileInfo(named).path(), unreachable);
    return !real.isEmpty() && (below ? real.startsWith(folder.real) : real == folder.real);
}

// ".import-<token>-<n>"
bool importName(const QString &name, const QString &token)
{
    const QString start = kImportStart + token + QLatin1Char('-');
    const qsizetype digits = name.size() - start.size();
    return name.startsWith(start) && digits >= 1 && digits <= kLongestNumber
           && std::all_of(name.cbegin() + start.size(), name.cend(),
                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// ".<archive>-<token>.part"
bool exportName(const QString &name, const QString &token)
{
    const QString end = QLatin1Char('-') + token + QStringLiteral(".part");
    return name.size() > 1 + end.size() && name.startsWith(QLatin1Char('.')) && name.endsWith(end);
}

// A file this journal may make and remove: a clean path, a name of the
// transfer's shape, where the transfer makes its files.
bool ownFile(const QString &path, Kind kind, const QString &token, const JournalFolder &folder, bool *unreachable)
{
    if (!cleanAbsolute(path))
        return false;
    const QString name = QFileInfo(path).fileName();
    if (kind == Kind::Import)
        return importName(name, token) && inFolder(path, folder, true, unreachable);
    return exportName(name, token) && inFolder(path, folder, false, unreachable);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    return ZipFileSteps::writeWhole(fd, bytes.constData(), bytes.size());
}

QByteArray decisionLine(int record, Decision decision)
{
    return (decision == Decision::Whole ? QByteArrayLiteral("whole\t") : QByteArrayLiteral("back\t"))
           + QByteArray::number(record) + '\n';
}

// Every new file of the record is where it belongs.
bool allInPlace(const QList<State::Planned> &files)
{
    for (const State::Planned &planned : files) {
        if (exists(planned.file.temporary) || !isFile(planned.file.place, planned.device, planned.inode))
            return false;
    }
    return true;
}

void removeName(const QString &path, QStringList *done)
{
    if (ZipFileSteps::current().remove(path) && done)
        done->append(path);
}

void putBack(const QString &backup, const QString &place, QStringList *done)
{
    if (ZipFileSteps::current().rename(backup, place) && done)
        done->append(place);
}

// The replaced files go; the record is the new one.
void rollForward(const QList<State::Planned> &files, QStringList *done)
{
    for (const State::Planned &planned : files) {
        if (!planned.file.backup.isEmpty() && exists(planned.file.backup))
            removeName(planned.file.backup, done);
    }
}

// The record as it was. Run again after it was ended halfway, it finds each
// file either still to do or done: a place holds the new file only while
// its temporary name is gone and the file is the one that name had.
void rollBack(const QList<State::Planned> &files, QStringList *done)
{
    for (const State::Planned &planned : files) {
        const ZipJournal::File &file = planned.file;
        const bool hasBackup = !file.backup.isEmpty() && exists(file.backup);
        if (!exists(file.temporary) && isFile(file.place, planned.device, planned.inode)) {
            // The new file is in place.
            if (hasBackup)
                putBack(file.backup, file.place, done);
            else if (file.backup.isEmpty())
                removeName(file.place, done);
            continue;
        }
        if (!hasBackup)
            continue;
        if (!exists(file.place))
            putBack(file.backup, file.place, done); // moved aside, without hard links
        else if (sameFile(file.place, file.backup))
            removeName(file.backup, done); // a second name only
    }
}

void settle(State &state, int record, Decision decision, QStringList *done)
{
    const QList<State::Planned> &files = state.records.value(record);
    if (decision == Decision::Whole)
        rollForward(files, done);
    else
        rollBack(files, done);
}

// Whether every name the journal acts on can be looked at now.
bool allReachable(const State &state)
{
    struct stat status{};
    const auto seen = [&status](const QString &path) { return path.isEmpty() || look(path, &status) != Seen::Unknown; };
    if (!std::all_of(state.made.cbegin(), state.made.cend(), seen))
        return false;
    for (const QList<State::Planned> &files : state.records) {
        for (const State::Planned &planned : files) {
            if (!seen(planned.file.temporary) || !seen(planned.file.place) || !seen(planned.file.backup))
                return false;
        }
    }
    return true;
}

// Decides each record not yet decided, writing the decision down before it
// is carried out, then carries out every decision, removes the files made
// that are still there and the journal. False, with the journal kept, when
// a decision cannot be written or a name cannot be looked at.
bool resolve(State &state, int fd, const QString &journalPath, QStringList *done)
{
    if (state.unreachable || !allReachable(state))
        return false;
    for (auto it = state.records.cbegin(); it != state.records.cend(); ++it) {
        Decision decision = state.decisions.value(it.key(), Decision::Open);
        if (decision == Decision::Open) {
            decision = allInPlace(it.value()) ? Decision::Whole : Decision::Back;
            // Not written down, it is not carried out: a clean-up ended
            // halfway must not meet a record half rolled back and take it
            // for one rolled forward.
            if (fd < 0 || !writeAll(fd, decisionLine(it.key(), decision)))
                return false;
            state.decisions.insert(it.key(), decision);
        }
        settle(state, it.key(), decision, done);
    }
    for (const QString &made : std::as_const(state.made)) {
        if (!state.taken.contains(made) && exists(made))
            removeName(made, done);
    }
    return ZipFileSteps::current().remove(journalPath);
}

// The journal's token from its name ".import-<token>.journal" (or a
// signpost's, ".export-<token>.where"); empty for other names.
QString tokenOf(const QString &fileName, Kind *kind, bool *signpost)
{
    QString token;
    if (fileName.startsWith(kImportStart) && fileName.endsWith(kJournalEnd)) {
        *kind = Kind::Import;
        *signpost = false;
        token = fileName.mid(kImportStart.size(), fileName.size() - kImportStart.size() - kJournalEnd.size());
    } else if (fileName.startsWith(kExportStart) && fileName.endsWith(kJournalEnd)) {
        *kind = Kind::Export;
        *signpost = false;
        token = fileName.mid(kExportStart.size(), fileName.size() - kExportStart.size() - kJournalEnd.size());
    } else if (fileName.startsWith(kExportStart) && fileName.endsWith(kSignpostEnd)) {
        *kind = Kind::Export;
        *signpost = true;
        token = fileName.mid(kExportStart.size(), fileName.size() - kExportStart.size() - kSignpostEnd.size());
    }
    const bool tokenShaped = token.size() == kTokenLength && std::all_of(token.cbegin(), token.cend(), [](QChar c) {
                                 return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
                             });
    return tokenShaped ? token : QString();
}

// The journal read back; false when the file is none of the program's.
// Lines that do not make sense (cut short, naming files elsewhere or of
// another shape, or a place of a file the journal did not make) are passed
// over.
bool parse(const QByteArray &bytes, const QString &journalPath, const QString &token, Kind kind, State *state)
{
    if (!bytes.startsWith(kFirstLine))
        return false;
    state->folder = folderOf(journalPath);
    bool *unreachable = &state->unreachable;
    if (state->folder.real.isEmpty())
        *unreachable = true;
    qsizetype at = kFirstLine.size();
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break;
        const QList<QByteArray> fields = bytes.mid(at, end - at).split('\t');
        at = end + 1;
        const QByteArray &what = fields.first();
        if ((what == "made" || what == "taken") && fields.size() == 2) {
            const QString made = decoded(fields.at(1));
            if (!ownFile(made, kind, token, state->folder, unreachable))
                continue;
            if (what == "taken") {
                state->taken.insert(made);
            } else if (!state->madeSet.contains(made)) {
                state->made.append(made);
                state->madeSet.insert(made);
            }
        } else if (what == "file" && fields.size() == 7 && kind == Kind::Import) {
            bool numbers = true;
            bool ok = false;
            const int record = fields.at(1).toInt(&ok);
            numbers = numbers && ok;
            State::Planned planned;
            planned.file = {decoded(fields.at(2)), decoded(fields.at(3)), decoded(fields.at(4))};
            planned.device = fields.at(5).toULongLong(&ok);
            numbers = numbers && ok;
            planned.inode = fields.at(6).toULongLong(&ok);
            numbers = numbers && ok;
            const ZipJournal::File &file = planned.file;
            // The temporary file made by this journal, before; its place
            // beside it, as the import puts it; its backup of its own name.
            if (!numbers || !state->madeSet.contains(file.temporary) || state->taken.contains(file.temporary)
                || !cleanAbsolute(file.place) || file.place == file.temporary
                || QFileInfo(file.place).path() != QFileInfo(file.temporary).path()
                || (!file.backup.isEmpty() && file.backup != file.temporary + QStringLiteral(".old")))
                continue;
            state->records[record].append(planned);
        } else if ((what == "whole" || what == "back") && fields.size() == 2) {
            bool ok = false;
            const int record = fields.at(1).toInt(&ok);
            if (ok && state->records.contains(record) && !state->decisions.contains(record))
                state->decisions.insert(record, what == "whole" ? Decision::Whole : Decision::Back);
        }
    }
    return true;
}

// A file a clean-up may act on: regular, of the user the program runs as,
// and writable by nobody else, who could have written it instead.
bool ownFileStatus(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A file system that keeps no locks: a transfer of this process is known
// by runningJournals(), one of another is not.
bool noLocksThere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

// Opens a journal or a signpost for the clean-up when it may act on it
// (ownFileStatus()) and no transfer holds it now, in this process or
// another: its descriptor, locked, or -1. *writable tells whether a decision
// can be written in it.
int openUnheld(const QString &path, bool *writable)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before{};
    if (::lstat(name.constData(), &before) != 0 || !ownFileStatus(before))
        return -1;
    // Not waiting in open() for anything, nor following a link put there
    // since.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(name.constData(), O_RDWR | O_APPEND | kFlags);
    *writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(name.constData(), O_RDONLY | kFlags);
    if (fd < 0)
        return -1;
    struct stat opened{};
    struct stat now{};
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == before.st_dev && opened.st_ino == before.st_ino
                      && ownFileStatus(opened);
    const bool unheld = same && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || noLocksThere(errno));
    // Its transfer may have ended and removed it while this waited: the
    // name may be another file's now.
    if (!unheld || ::lstat(name.constData(), &now) != 0 || now.st_dev != opened.st_dev
        || now.st_ino != opened.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole file, or nothing when it is longer than `longest`.
QByteArray readWhole(int fd, qint64 longest)
{
    struct stat status{};
    if (::fstat(fd, &status) != 0 || status.st_size > longest)
        return QByteArray();
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qint64 read = 0;
    while (read < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + read, size_t(bytes.size() - read), off_t(read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        read += got;
    }
    bytes.truncate(qsizetype(read));
    return bytes;
}

bool isRunning(const QString &path)
{
    return runningJournals().contains(path);
}

// Completes or undoes one journal left by a transfer that was ended. True
// when it is gone.
bool sweepJournal(const QString &path, const QString &token, Kind kind, QStringList *done)
{
    if (isRunning(path))
        return false;
    bool writable = false;
    const int fd = openUnheld(path, &writable);
    if (fd < 0)
        return false;
    State state;
    const bool swept = parse(readWhole(fd, kLongestJournal), path, token, kind, &state)
                       && resolve(state, writable ? fd : -1, path, done);
    ::close(fd);
    return swept;
}

// Follows a signpost to the journal of an export elsewhere, sweeps it, and
// removes the signpost once that journal is gone. A folder that is not
// there, or is another now (a stick not mounted, another in its place),
// keeps the signpost for a later start.
void sweepSignpost(const QString &path, const QString &token, QStringList *done)
{
    if (isRunning(path))
        return;
    bool writable = false;
    const int fd = openUnheld(path, &writable);
    if (fd < 0)
        return;
    const QByteArray bytes = readWhole(fd, kLongestSignpost);
    const QList<QByteArray> fields = bytes.mid(kSignpostFirstLine.size()).trimmed().split('\t');
    bool ok = false;
    const QString folder = fields.size() == 3 ? decoded(fields.at(1)) : QString();
    const quint64 device = fields.size() == 3 ? fields.at(2).toULongLong(&ok) : 0;
    struct stat status{};
    if (bytes.startsWith(kSignpostFirstLine) && fields.first() == "at" && ok && cleanAbsolute(folder)
        && ::stat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && quint64(status.st_dev) == device) {
        const QString journal = folder + QLatin1Char('/') + kExportStart + token + kJournalEnd;
        struct stat journalStatus{};
        Seen seen = look(journal, &journalStatus);
        if (seen == Seen::Present && sweepJournal(journal, token, Kind::Export, done))
            seen = Seen::Absent;
        if (seen == Seen::Absent)
            ZipFileSteps::current().remove(path);
    }
    ::close(fd);
}

void sweepOne(const QString &folder, bool below, QStringList *done)
{
    QDirIterator it(folder,
                    {kImportStart + QLatin1Char('*') + kJournalEnd, kExportStart + QLatin1Char('*') + kJournalEnd,
                     kExportStart + QLatin1Char('*') + kSignpostEnd},
                    QDir::Files | QDir::Hidden | QDir::System,
                    below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        Kind kind = Kind::Import;
        bool signpost = false;
        const QString token = tokenOf(QFileInfo(path).fileName(), &kind, &signpost);
        if (token.isEmpty())
            continue;
        const QMutexLocker locker(&journalsLock());
        if (signpost)
            sweepSignpost(path, token, done);
        else
            sweepJournal(path, token, kind, done);
    }
}

// A new file of the journal's, private to this user, locked for its
// transfer before it holds a word: a clean-up that opens it before then
// finds no journal in it and passes it over. Its descriptor, or -1 with
// errno and no file left.
int createLocked(const QString &path, const QByteArray &content)
{
    ZipFileSteps &steps = ZipFileSteps::current();
    const int fd = steps.createNew(path);
    if (fd < 0)
        return -1;
    // Where modes cannot be set (a stick's file system), the mount decides
    // whether the clean-up may act on it.
    ::fchmod(fd, 0600);
    if ((::flock(fd, LOCK_EX) == 0 || noLocksThere(errno)) && writeAll(fd, content))
        return fd;
    const int reason = errno;
    ::close(fd);
    steps.remove(path);
    errno = reason;
    return -1;
}

QString newToken()
{
    return QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(kTokenLength, QLatin1Char('0'));
}

} // namespace

ZipJournal::ZipJournal() = default;

ZipJournal::~ZipJournal()
{
    finish();
}

bool ZipJournal::create(Kind kind, const QString &folder, QString *error, const QString &signpostFolder)
{
    finish();
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    QString signposts = signpostFolder.isEmpty() ? QString() : QDir::cleanPath(QDir(signpostFolder).absolutePath());
    struct stat folderStatus{};
    if (kind != Kind::Export || signposts == absolute || !cleanAbsolute(signposts)
        || ::stat(QFile::encodeName(absolute).constData(), &folderStatus) != 0)
        signposts.clear();
    // The clean-up would not act on its names.
    if (!cleanAbsolute(absolute)) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(EINVAL));
        return false;
    }
    const QString start = kind == Kind::Import ? kImportStart : kExportStart;
    int reason = EEXIST;
    for (int attempt = 0; attempt < 16 && reason == EEXIST; ++attempt) {
        const QString token = newToken();
        const QString path = absolute + QLatin1Char('/') + start + token + kJournalEnd;
        const QString signpost =
            signposts.isEmpty() ? QString() : signposts + QLatin1Char('/') + kExportStart + token + kSignpostEnd;
        {
            const QMutexLocker locker(&journalsLock());
            runningJournals().insert(path);
            if (!signpost.isEmpty())
                runningJournals().insert(signpost);
        }
        // The signpost first: whatever the journal names can be found from
        // the records folder as soon as it exists. Without one (the records
        // folder cannot be written), the next export into the folder finds
        // the journal all the same.
        int signpostFd = -1;
        bool signpostTaken = false;
        if (!signpost.isEmpty()) {
            signpostFd = createLocked(signpost, kSignpostFirstLine + "at\t" + encoded(absolute) + '\t'
                                                    + QByteArray::number(quint64(folderStatus.st_dev)) + '\n');
            signpostTaken = signpostFd < 0 && errno == EEXIST;
        }
        const int fd = signpostTaken ? -1 : createLocked(path, kFirstLine);
        reason = signpostTaken ? EEXIST : errno;
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            m_token = token;
            m_kind = kind;
            m_flushedFolder = false;
            m_state = std::make_unique<State>();
            m_state->folder = folderOf(path);
            m_signpostFd = signpostFd;
            m_signpostPath = signpostFd >= 0 ? signpost : QString();
            const QMutexLocker locker(&journalsLock());
            if (signpostFd < 0)
                runningJournals().remove(signpost);
            return true;
        }
        if (signpostFd >= 0) {
            ZipFileSteps::current().remove(signpost);
            ::close(signpostFd);
        }
        const QMutexLocker locker(&journalsLock());
        runningJournals().remove(path);
        runningJournals().remove(signpost);
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(reason));
    return false;
}

QString ZipJournal::mark() const
{
    return QLatin1Char('-') + m_token;
}

int ZipJournal::createNew(const QString &path)
{
    bool unreachable = false;
    if (m_fd < 0 || !ownFile(path, m_kind, m_token, m_state->folder, &unreachable)) {
        errno = EINVAL;
        return -1;
    }
    // Named before it exists, so no moment passes in which the file is
    // there and nobody knows it is the program's.
    if (!writeAll(m_fd, "made\t" + encoded(path) + '\n'))
        return -1;
    m_state->made.append(path);
    m_state->madeSet.insert(path);
    const int fd = ZipFileSteps::current().createNew(path);
    if (fd < 0 && errno == EEXIST) {
        const int reason = errno;
        // Someone else's: it stays.
        m_state->taken.insert(path);
        writeAll(m_fd, "taken\t" + encoded(path) + '\n');
        errno = reason;
    }
    return fd;
}

bool ZipJournal::plan(const QList<File> &files, int *record)
{
    if (m_fd < 0) {
        errno = EINVAL;
        return false;
    }
    const int number = m_state->records.isEmpty() ? 0 : m_state->records.lastKey() + 1;
    QList<State::Planned> planned;
    QByteArray lines;
    for (const File &file : files) {
        struct stat status{};
        if (look(file.temporary, &status) != Seen::Present)
            return false;
        planned.append({file, quint64(status.st_dev), quint64(status.st_ino)});
        lines += "file\t" + QByteArray::number(number) + '\t' + encoded(file.temporary) + '\t' + encoded(file.place)
                 + '\t' + encoded(file.backup) + '\t' + QByteArray::number(quint64(status.st_dev)) + '\t'
                 + QByteArray::number(quint64(status.st_ino)) + '\n';
    }
    if (!writeAll(m_fd, lines))
        return false;
    m_state->records.insert(number, planned);
    *record = number;
    return true;
}

bool ZipJournal::flush()
{
    if (m_fd < 0) {
        errno = EINVAL;
        return false;
    }
    ZipFileSteps &steps = ZipFileSteps::current();
    if (!steps.flush(m_fd, m_path))
        return false;
    // A journal made since the folder was last flushed may not be on the
    // disk for all its content is.
    if (!m_flushedFolder && !steps.flushFolder(QFileInfo(m_path).path()))
        return false;
    m_flushedFolder = true;
    return true;
}

void ZipJournal::placed(int record)
{
    if (m_fd < 0 || m_state->decisions.contains(record) || !writeAll(m_fd, decisionLine(record, Decision::Whole)))
        return;
    // The replaced files go at finish(): after a power cut the journal
    // still has them to put back should a new name be lost.
    m_state->decisions.insert(record, Decision::Whole);
}

void ZipJournal::undo(int record)
{
    if (m_fd < 0 || m_state->decisions.contains(record) || !writeAll(m_fd, decisionLine(record, Decision::Back)))
        return;
    m_state->decisions.insert(record, Decision::Back);
    settle(*m_state, record, Decision::Back, nullptr);
}

void ZipJournal::finish()
{
    if (m_fd < 0)
        return;
    // Undecided records are settled by what is on the disk, as a sweep
    // would.
    const bool gone = resolve(*m_state, m_fd, m_path, nullptr);
    // Kept, the journal is found by its signpost at a later start.
    if (m_signpostFd >= 0) {
        if (gone)
            ZipFileSteps::current().remove(m_signpostPath);
        ::close(m_signpostFd);
    }
    // The lock goes with the descriptor, after the files.
    ::close(m_fd);
    m_fd = -1;
    m_signpostFd = -1;
    const QMutexLocker locker(&journalsLock());
    runningJournals().remove(m_path);
    runningJournals().remove(m_signpostPath);
    m_signpostPath.clear();
    m_state.reset();
}

QStringList ZipJournal::sweep(const QString &folder, bool below)
{
    QStringList done;
    sweepOne(QDir::cleanPath(QDir(folder).absolutePath()), below, &done);
    return done;
}

QStringList ZipJournal::sweepAround(const QString &folder)
{
    QStringList done;
    QDir dir(QDir::cleanPath(QDir(folder).absolutePath()));
    sweepOne(dir.path(), true, &done);
    while (dir.cdUp())
        sweepOne(dir.path(), false, &done);
    return done;
}
