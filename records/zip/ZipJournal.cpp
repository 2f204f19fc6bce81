#include "ZipJournal.h"

#include "FileIdentity.h"
#include "ZipFileSteps.h"
#include "ZipFolder.h"
#include "ZipJournalNotices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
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
const QString kBackupEnd = QStringLiteral(".old");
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
// is gone too, or is a link now), something is, or it cannot be told now (a
// folder that cannot be read, a disk that does not answer).
enum class Seen { Absent, Present, Unknown };

// What a look at a file tells of it.
struct Status
{
    quint32 mode = 0;
    quint32 owner = 0;
    FileIdentity file;
};

bool statusOf(int folder, const char *name, int flags, Status *status)
{
    return FileIdentity::of(folder, name, flags, &status->file, &status->mode, &status->owner);
}

// The file `name` of the open folder, not followed where it is a link.
bool statusAt(int folder, const QString &name, Status *status)
{
    return statusOf(folder, QFile::encodeName(name).constData(), AT_SYMLINK_NOFOLLOW, status);
}

// The open file.
bool statusOf(int fd, Status *status)
{
    return statusOf(fd, "", AT_EMPTY_PATH, status);
}

// A file as its device and inode number tell it, with when it was made
// where that was noted; unknown in the lines of a journal that did not note
// it.
struct Identity
{
    FileIdentity file;
    bool known = false;

    static Identity of(const Status &status) { return {status.file, true}; }
    bool is(const Status &status) const { return known && file.sameFile(status.file); }
    bool sameNumbers(const Identity &other) const
    {
        return known && other.known && file.device == other.file.device && file.inode == other.file.inode;
    }
};

// What a folder a journal acts in allows.
struct FolderTraits
{
    // A name stands for the file: its file system numbers files anew at
    // each mount, and nobody could make a name there without being able to
    // remove one too.
    bool byName = false;
    // Others may remove or rename any file in it already.
    bool openToAll = false;
};

} // namespace

struct ZipJournal::State
{
    struct Planned
    {
        File file;
        Identity made;     // the new file, made at `temporary`
        Identity replaced; // the file at `place` when planned, for `backup`
    };
    ZipFolder folder;
    // The signpost's folder, while an export elsewhere runs.
    ZipFolder signposts;
    Kind kind = Kind::Import;
    QStringList made;
    QSet<QString> madeSet;
    QSet<QString> taken;
    // The files the journal made or set aside, by their names.
    QHash<QString, Identity> identities;
    QMap<int, QList<Planned>> records;
    QMap<int, Decision> decisions;
    QHash<int, FolderTraits> traits;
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

bool absentError(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP || error == EINVAL;
}

// The folder a name of the journal lies in, reached from the journal's, and
// its name there; -1 with errno where it is not reached.
int folderOf(State &state, const QString &path, QString *name)
{
    return state.folder.folderOf(path, name, state.kind == Kind::Import);
}

Seen look(State &state, const QString &path, Status *status)
{
    QString name;
    const int folder = folderOf(state, path, &name);
    if (folder < 0)
        return absentError(errno) ? Seen::Absent : Seen::Unknown;
    if (statusAt(folder, name, status))
        return Seen::Present;
    return absentError(errno) ? Seen::Absent : Seen::Unknown;
}

bool exists(State &state, const QString &path)
{
    Status status;
    return look(state, path, &status) == Seen::Present;
}

FolderTraits traitsOf(State &state, int folder)
{
    if (const auto it = state.traits.constFind(folder); it != state.traits.cend())
        return it.value();
    FolderTraits traits;
    struct stat status{};
    const ZipFileSteps::FileSystem system = ZipFileSteps::current().fileSystem(folder);
    if (::fstat(folder, &status) == 0) {
        const bool othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool sticky = (status.st_mode & S_ISVTX) != 0;
        traits.openToAll = !system.ownersAndModes || ((status.st_mode & S_IWOTH) && !sticky);
        traits.byName = !system.lastingNumbers && !(othersWrite && sticky);
    }
    state.traits.insert(folder, traits);
    return traits;
}

// Whether the name holds the file the journal noted for it; where a name
// stands for the file, whether it holds one at all.
bool holds(State &state, const QString &path, const Identity &identity)
{
    QString name;
    const int folder = folderOf(state, path, &name);
    Status status;
    if (folder < 0 || !statusAt(folder, name, &status))
        return false;
    return traitsOf(state, folder).byName || identity.is(status);
}

bool byName(State &state, const QString &path)
{
    QString name;
    const int folder = folderOf(state, path, &name);
    return folder >= 0 && traitsOf(state, folder).byName;
}

// A path a journal may name: absolute and clean, and without NUL or other
// control characters (the system takes a name up to its first NUL, so a
// path checked whole would be acted on as another).
bool cleanAbsolute(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && QDir::cleanPath(path) == path
           && std::none_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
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
// transfer's shape, where the transfer makes its files (`backup`: the name
// of a file an import sets aside).
bool ownFile(const QString &path, Kind kind, const QString &token, const ZipFolder &folder, bool backup = false)
{
    QString relative;
    if (!cleanAbsolute(path) || !folder.relative(path, &relative) || relative.isEmpty())
        return false;
    const QString name = QFileInfo(path).fileName();
    if (kind == Kind::Import) {
        return backup ? name.endsWith(kBackupEnd) && importName(name.chopped(kBackupEnd.size()), token)
                      : importName(name, token);
    }
    return !backup && exportName(name, token) && !relative.contains(QLatin1Char('/'));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    return ZipFileSteps::writeWhole(fd, bytes.constData(), bytes.size());
}

QByteArray identityLine(const QString &path, const Status &status)
{
    QByteArray line = "is\t" + encoded(path) + '\t' + QByteArray::number(status.file.device) + '\t'
                      + QByteArray::number(status.file.inode);
    if (status.file.born)
        line += '\t' + status.file.birth();
    return line + '\n';
}

QByteArray decisionLine(int record, Decision decision)
{
    return (decision == Decision::Whole ? QByteArrayLiteral("whole\t") : QByteArrayLiteral("back\t"))
           + QByteArray::number(record) + '\n';
}

// The new file is at its place: the file the journal made there; where a
// name stands for the file, its temporary name is gone and the place has
// one.
bool newInPlace(State &state, const State::Planned &planned)
{
    if (byName(state, planned.file.place))
        return !exists(state, planned.file.temporary) && exists(state, planned.file.place);
    return holds(state, planned.file.place, planned.made);
}

// The backup name holds the file the record replaced (by its name alone in
// a journal that did not note the file).
bool replacedAtBackup(State &state, const State::Planned &planned)
{
    if (planned.file.backup.isEmpty())
        return false;
    return planned.replaced.known ? holds(state, planned.file.backup, planned.replaced)
                                  : exists(state, planned.file.backup);
}

bool sameFile(State &state, const QString &a, const QString &b)
{
    Status first;
    Status second;
    return look(state, a, &first) == Seen::Present && look(state, b, &second) == Seen::Present
           && first.file.device == second.file.device && first.file.inode == second.file.inode;
}

void removeName(State &state, const QString &path, QStringList *done)
{
    QString name;
    const int folder = folderOf(state, path, &name);
    if (folder >= 0 && ZipFileSteps::current().remove(folder, name) && done)
        done->append(path);
}

// The folder both names lie in, reached from the journal's, with their
// names there; -1 with errno (EXDEV for names in two folders).
int folderOfBoth(State &state, const QString &first, const QString &second, QString *firstName, QString *secondName)
{
    const int folder = folderOf(state, first, firstName);
    if (folder < 0)
        return -1;
    if (folderOf(state, second, secondName) != folder) {
        errno = EXDEV;
        return -1;
    }
    return folder;
}

// Puts the backup back in its place, beside it.
void putBack(State &state, const QString &backup, const QString &place, QStringList *done)
{
    QString from;
    QString to;
    const int folder = folderOfBoth(state, backup, place, &from, &to);
    if (folder >= 0 && ZipFileSteps::current().rename(folder, from, to) && done)
        done->append(place);
}

// Every new file of the record is where it belongs.
bool allInPlace(State &state, const QList<State::Planned> &files)
{
    return std::all_of(files.cbegin(), files.cend(),
                       [&state](const State::Planned &planned) { return newInPlace(state, planned); });
}

// The replaced files go; the record is the new one.
void rollForward(State &state, const QList<State::Planned> &files, QStringList *done)
{
    for (const State::Planned &planned : files) {
        if (replacedAtBackup(state, planned))
            removeName(state, planned.file.backup, done);
    }
}

// The record as it was. Run again after it was ended halfway, it finds each
// file either still to do or done: a place holds the new file only while
// it is the file the journal made.
void rollBack(State &state, const QList<State::Planned> &files, QStringList *done)
{
    for (const State::Planned &planned : files) {
        const ZipJournal::File &file = planned.file;
        const bool hasBackup = replacedAtBackup(state, planned);
        if (newInPlace(state, planned)) {
            if (hasBackup)
                putBack(state, file.backup, file.place, done);
            else if (file.backup.isEmpty())
                removeName(state, file.place, done);
            continue;
        }
        if (!hasBackup)
            continue;
        Status status;
        const Seen place = look(state, file.place, &status);
        if (place == Seen::Absent)
            putBack(state, file.backup, file.place, done); // moved aside, without hard links
        else if (place == Seen::Present && sameFile(state, file.place, file.backup))
            removeName(state, file.backup, done); // a second name only
    }
}

void settle(State &state, int record, Decision decision, QStringList *done)
{
    const QList<State::Planned> files = state.records.value(record);
    if (decision == Decision::Whole)
        rollForward(state, files, done);
    else
        rollBack(state, files, done);
}

// A file the journal made, still there: the one it noted; where it noted
// none (ended before it could), a regular file of this user's, as nobody
// else's could be, or any in a folder where a name stands for the file or
// anyone may remove it.
bool madeStillThere(State &state, const QString &path)
{
    const Identity identity = state.identities.value(path);
    if (identity.known)
        return holds(state, path, identity);
    QString name;
    const int folder = folderOf(state, path, &name);
    Status status;
    if (folder < 0 || !statusAt(folder, name, &status) || !S_ISREG(status.mode))
        return false;
    const FolderTraits traits = traitsOf(state, folder);
    return traits.byName || traits.openToAll || status.owner == ::geteuid();
}

// Every name the journal acts on.
QStringList namesActedOn(const State &state)
{
    QStringList names = state.made;
    for (const QList<State::Planned> &files : state.records) {
        for (const State::Planned &planned : files)
            names << planned.file.temporary << planned.file.place << planned.file.backup;
    }
    names.removeAll(QString());
    return names;
}

// Whether every name the journal acts on can be looked at now.
bool allReachable(State &state)
{
    const QStringList names = namesActedOn(state);
    return std::all_of(names.cbegin(), names.cend(), [&state](const QString &path) {
        Status status;
        return look(state, path, &status) != Seen::Unknown;
    });
}

// Whether others may remove or rename files already in every folder the
// journal acts in that is there.
bool allOpenToAll(State &state)
{
    const QStringList names = namesActedOn(state);
    return std::all_of(names.cbegin(), names.cend(), [&state](const QString &path) {
        QString name;
        const int folder = folderOf(state, path, &name);
        return folder < 0 || traitsOf(state, folder).openToAll;
    });
}

// Decides each record not yet decided, writing the decision down before it
// is carried out, then carries out every decision, removes the files made
// that are still there and the journal. False, with the journal kept, when
// a decision cannot be written or a name cannot be looked at.
bool resolve(State &state, int fd, const QString &journalName, QStringList *done)
{
    if (!allReachable(state))
        return false;
    for (auto it = state.records.cbegin(); it != state.records.cend(); ++it) {
        Decision decision = state.decisions.value(it.key(), Decision::Open);
        if (decision == Decision::Open) {
            decision = allInPlace(state, it.value()) ? Decision::Whole : Decision::Back;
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
        if (!state.taken.contains(made) && madeStillThere(state, made))
            removeName(state, made, done);
    }
    return ZipFileSteps::current().remove(state.folder.fd(), journalName);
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

// A file's device and inode, and when it was made ("<seconds>.<nanoseconds>"),
// where given.
bool identityFields(const QByteArray &device, const QByteArray &inode, Identity *identity,
                    const QByteArray &born = QByteArray())
{
    bool deviceOk = false;
    bool inodeOk = false;
    identity->file.device = device.toULongLong(&deviceOk);
    identity->file.inode = inode.toULongLong(&inodeOk);
    identity->known = deviceOk && inodeOk;
    identity->file.setBirth(born);
    return identity->known;
}

// The journal read back into `state`, whose folder is open; false when the
// file is none of the program's. Lines that do not make sense (cut short,
// naming files elsewhere or of another shape, or a place of a file the
// journal did not make) are passed over.
bool parse(const QByteArray &bytes, const QString &token, State *state)
{
    if (!bytes.startsWith(kFirstLine))
        return false;
    const Kind kind = state->kind;
    const ZipFolder &folder = state->folder;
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
            if (!ownFile(made, kind, token, folder))
                continue;
            if (what == "taken") {
                state->taken.insert(made);
            } else if (!state->madeSet.contains(made)) {
                state->made.append(made);
                state->madeSet.insert(made);
            }
        } else if (what == "is" && (fields.size() == 4 || fields.size() == 5)) {
            const QString path = decoded(fields.at(1));
            Identity identity;
            if ((ownFile(path, kind, token, folder) || ownFile(path, kind, token, folder, true))
                && identityFields(fields.at(2), fields.at(3), &identity, fields.value(4))
                && !state->identities.contains(path))
                state->identities.insert(path, identity);
        } else if (what == "file" && fields.size() == 7 && kind == Kind::Import) {
            bool ok = false;
            const int record = fields.at(1).toInt(&ok);
            State::Planned planned;
            planned.file = {decoded(fields.at(2)), decoded(fields.at(3)), decoded(fields.at(4))};
            const ZipJournal::File &file = planned.file;
            // The temporary file made by this journal, before; its place
            // beside it, as the import puts it; its backup of its own name.
            if (!ok || !identityFields(fields.at(5), fields.at(6), &planned.made)
                || !state->madeSet.contains(file.temporary) || state->taken.contains(file.temporary)
                || !cleanAbsolute(file.place) || file.place == file.temporary
                || QFileInfo(file.place).path() != QFileInfo(file.temporary).path()
                || (!file.backup.isEmpty() && file.backup != file.temporary + kBackupEnd))
                continue;
            state->records[record].append(planned);
        } else if ((what == "whole" || what == "back") && fields.size() == 2) {
            bool ok = false;
            const int record = fields.at(1).toInt(&ok);
            if (ok && state->records.contains(record) && !state->decisions.contains(record))
                state->decisions.insert(record, what == "whole" ? Decision::Whole : Decision::Back);
        }
    }
    // What each name holds, as far as noted: a temporary file as its plan
    // says, a backup as noted when it was planned.
    for (auto it = state->records.begin(); it != state->records.end(); ++it) {
        for (State::Planned &planned : it.value()) {
            const Identity made = state->identities.value(planned.file.temporary);
            if (made.sameNumbers(planned.made))
                planned.made = made; // with when it was made
            else if (!made.known)
                state->identities.insert(planned.file.temporary, planned.made);
            if (!planned.file.backup.isEmpty())
                planned.replaced = state->identities.value(planned.file.backup);
        }
    }
    return true;
}

// A file a clean-up may act on as the user's own: regular, of the user the
// program runs as, and writable by nobody else, who could have written it
// instead.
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

// How far a clean-up may trust a journal or signpost.
enum class Trust { Own, OpenToAll, None };

// Opens a journal or a signpost `name` of the open folder for the clean-up
// when it is a regular file that no transfer holds now, in this process or
// another: its descriptor, locked, or -1; *trust says how far it may be
// acted on and *writable whether a decision can be written in it.
int openUnheld(int folder, const QString &name, Trust *trust, bool *writable)
{
    const QByteArray encodedName = QFile::encodeName(name);
    struct stat before{};
    if (::fstatat(folder, encodedName.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode))
        return -1;
    // Not waiting in open() for anything, nor following a link put there
    // since.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(folder, encodedName.constData(), O_RDWR | O_APPEND | kFlags);
    *writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::openat(folder, encodedName.constData(), O_RDONLY | kFlags);
    if (fd < 0)
        return -1;
    struct stat opened{};
    struct stat now{};
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == before.st_dev && opened.st_ino == before.st_ino
                      && S_ISREG(opened.st_mode);
    const bool unheld = same && (::flock(fd, LOCK_EX | LOCK_NB) == 0 || noLocksThere(errno));
    // Its transfer may have ended and removed it while this waited: the
    // name may be another file's now.
    if (!unheld || ::fstatat(folder, encodedName.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
        || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
        ::close(fd);
        return -1;
    }
    if (ownFileStatus(opened)) {
        *trust = Trust::Own;
    } else {
        struct stat folderStatus{};
        const bool openFolder = ::fstat(folder, &folderStatus) == 0 && (folderStatus.st_mode & S_IWOTH)
                                && !(folderStatus.st_mode & S_ISVTX);
        *trust = openFolder || !ZipFileSteps::current().fileSystem(fd).ownersAndModes ? Trust::OpenToAll
                                                                                        : Trust::None;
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

// The files a journal left as it is concerns: the places of its records,
// else the files it made that are there.
QStringList concerned(State &state)
{
    QStringList files;
    for (const QList<State::Planned> &planned : std::as_const(state.records)) {
        for (const State::Planned &file : planned) {
            if (!files.contains(file.file.place))
                files.append(file.file.place);
        }
    }
    if (files.isEmpty()) {
        for (const QString &made : std::as_const(state.made)) {
            if (exists(state, made))
                files.append(made);
        }
    }
    return files;
}

// Completes or undoes one journal left by a transfer that was ended. True
// when it is gone.
bool sweepJournal(const QString &path, const QString &token, Kind kind, QStringList *done)
{
    if (isRunning(path))
        return false;
    State state;
    state.kind = kind;
    const QFileInfo info(path);
    if (!state.folder.open(info.path()))
        return false;
    Trust trust = Trust::None;
    bool writable = false;
    const int fd = openUnheld(state.folder.fd(), info.fileName(), &trust, &writable);
    if (fd < 0)
        return false;
    bool swept = false;
    if (parse(readWhole(fd, kLongestJournal), token, &state)) {
        if (trust == Trust::Own || (trust == Trust::OpenToAll && allOpenToAll(state))) {
            swept = resolve(state, writable ? fd : -1, info.fileName(), done);
        } else if (const QStringList files = concerned(state); !files.isEmpty()) {
            ZipJournalNotices::instance()->tellUntrusted(path, files, kind == Kind::Import && !state.records.isEmpty());
        }
    }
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
    const QFileInfo info(path);
    ZipFolder here;
    if (!here.open(info.path()))
        return;
    Trust trust = Trust::None;
    bool writable = false;
    const int fd = openUnheld(here.fd(), info.fileName(), &trust, &writable);
    if (fd < 0)
        return;
    const QByteArray bytes = readWhole(fd, kLongestSignpost);
    const QList<QByteArray> fields = bytes.mid(kSignpostFirstLine.size()).trimmed().split('\t');
    bool ok = false;
    const QString folder = fields.size() == 3 ? decoded(fields.at(1)) : QString();
    const quint64 device = fields.size() == 3 ? fields.at(2).toULongLong(&ok) : 0;
    struct stat status{};
    if (trust != Trust::None && bytes.startsWith(kSignpostFirstLine) && fields.first() == "at" && ok
        && cleanAbsolute(folder) && ::stat(QFile::encodeName(folder).constData(), &status) == 0
        && S_ISDIR(status.st_mode) && quint64(status.st_dev) == device) {
        const QString journal = folder + QLatin1Char('/') + kExportStart + token + kJournalEnd;
        struct stat journalStatus{};
        const bool there = ::lstat(QFile::encodeName(journal).constData(), &journalStatus) == 0;
        bool gone = !there && absentError(errno);
        if (there && sweepJournal(journal, token, Kind::Export, done))
            gone = true;
        if (gone)
            ZipFileSteps::current().remove(here.fd(), info.fileName());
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

// A new file `name` of the journal's in the open folder, private to this
// user, locked for its transfer before it holds a word: a clean-up that
// opens it before then finds no journal in it and passes it over. Its
// descriptor, or -1 with errno and no file left.
int createLocked(int folder, const QString &name, const QByteArray &content)
{
    ZipFileSteps &steps = ZipFileSteps::current();
    const int fd = steps.createNew(folder, name);
    if (fd < 0)
        return -1;
    // Where modes cannot be set (a stick's file system), the mount decides
    // whether the clean-up may act on it as the user's own.
    ::fchmod(fd, 0600);
    if ((::flock(fd, LOCK_EX) == 0 || noLocksThere(errno)) && writeAll(fd, content))
        return fd;
    const int reason = errno;
    ::close(fd);
    steps.remove(folder, name);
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
    const auto failed = [error](int reason) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(reason));
        return false;
    };
    // The clean-up would not act on its names.
    if (!cleanAbsolute(absolute))
        return failed(EINVAL);
    auto state = std::make_unique<State>();
    state->kind = kind;
    if (!state->folder.open(absolute))
        return failed(errno);
    struct stat folderStatus{};
    if (kind != Kind::Export || signposts == absolute || !cleanAbsolute(signposts)
        || ::fstat(state->folder.fd(), &folderStatus) != 0 || !state->signposts.open(signposts))
        signposts.clear();
    const QString start = kind == Kind::Import ? kImportStart : kExportStart;
    int reason = EEXIST;
    for (int attempt = 0; attempt < 16 && reason == EEXIST; ++attempt) {
        const QString token = newToken();
        const QString name = start + token + kJournalEnd;
        const QString path = absolute + QLatin1Char('/') + name;
        const QString signpostName = kExportStart + token + kSignpostEnd;
        const QString signpost = signposts.isEmpty() ? QString() : signposts + QLatin1Char('/') + signpostName;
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
            signpostFd = createLocked(state->signposts.fd(), signpostName,
                                      kSignpostFirstLine + "at\t" + encoded(absolute) + '\t'
                                          + QByteArray::number(quint64(folderStatus.st_dev)) + '\n');
            signpostTaken = signpostFd < 0 && errno == EEXIST;
        }
        const int fd = signpostTaken ? -1 : createLocked(state->folder.fd(), name, kFirstLine);
        reason = signpostTaken ? EEXIST : errno;
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            m_token = token;
            m_kind = kind;
            m_flushedFolder = false;
            m_state = std::move(state);
            m_signpostFd = signpostFd;
            m_signpostPath = signpostFd >= 0 ? signpost : QString();
            if (signpostFd < 0)
                m_state->signposts.close();
            const QMutexLocker locker(&journalsLock());
            if (signpostFd < 0)
                runningJournals().remove(signpost);
            return true;
        }
        if (signpostFd >= 0) {
            ZipFileSteps::current().remove(state->signposts.fd(), signpostName);
            ::close(signpostFd);
        }
        const QMutexLocker locker(&journalsLock());
        runningJournals().remove(path);
        runningJournals().remove(signpost);
    }
    return failed(reason);
}

QString ZipJournal::mark() const
{
    return QLatin1Char('-') + m_token;
}

int ZipJournal::createNew(const QString &path)
{
    if (m_fd < 0 || !ownFile(path, m_kind, m_token, m_state->folder)) {
        errno = EINVAL;
        return -1;
    }
    QString name;
    const int folder = folderOf(*m_state, path, &name);
    if (folder < 0)
        return -1;
    // Named before it exists, so no moment passes in which the file is
    // there and nobody knows it is the program's. An export makes one file,
    // which may be large: its name is on the disk before it is, so that not
    // even a power cut leaves it behind unnamed.
    if (!writeAll(m_fd, "made\t" + encoded(path) + '\n') || (m_kind == Kind::Export && !flush()))
        return -1;
    m_state->made.append(path);
    m_state->madeSet.insert(path);
    const int fd = ZipFileSteps::current().createNew(folder, name);
    if (fd < 0) {
        const int reason = errno;
        if (reason == EEXIST) {
            // Someone else's: it stays.
            m_state->taken.insert(path);
            writeAll(m_fd, "taken\t" + encoded(path) + '\n');
        }
        errno = reason;
        return -1;
    }
    // Which file it is, so that one planted under its name once it is gone
    // is never taken for it. (Not noted, it is known as the user's own.)
    Status status;
    if (statusOf(fd, &status) && writeAll(m_fd, identityLine(path, status)))
        m_state->identities.insert(path, Identity::of(status));
    return fd;
}

bool ZipJournal::plan(QList<File> &files, int *record)
{
    if (m_fd < 0) {
        errno = EINVAL;
        return false;
    }
    const int number = m_state->records.isEmpty() ? 0 : m_state->records.lastKey() + 1;
    QList<State::Planned> planned;
    QByteArray lines;
    for (File &file : files) {
        Status status;
        if (look(*m_state, file.temporary, &status) != Seen::Present)
            return false;
        State::Planned entry{file, Identity::of(status), Identity()};
        if (!file.backup.isEmpty()) {
            Status replaced;
            const Seen seen = look(*m_state, file.place, &replaced);
            if (seen == Seen::Unknown)
                return false;
            if (seen == Seen::Absent) {
                file.backup.clear();
                entry.file.backup.clear();
            } else {
                entry.replaced = Identity::of(replaced);
                lines += identityLine(file.backup, replaced);
            }
        }
        planned.append(entry);
        lines += "file\t" + QByteArray::number(number) + '\t' + encoded(file.temporary) + '\t' + encoded(file.place)
                 + '\t' + encoded(file.backup) + '\t' + QByteArray::number(status.file.device) + '\t'
                 + QByteArray::number(status.file.inode) + '\n';
    }
    if (!writeAll(m_fd, lines))
        return false;
    m_state->records.insert(number, planned);
    *record = number;
    return true;
}

bool ZipJournal::asPlanned(int record, int index)
{
    if (m_fd < 0 || index < 0 || index >= m_state->records.value(record).size())
        return false;
    const State::Planned planned = m_state->records.value(record).at(index);
    Status status;
    const Seen seen = look(*m_state, planned.file.place, &status);
    if (planned.file.backup.isEmpty())
        return seen == Seen::Absent;
    return seen == Seen::Present && (byName(*m_state, planned.file.place) || planned.replaced.is(status));
}

bool ZipJournal::link(const QString &existing, const QString &name)
{
    QString from;
    QString to;
    const int folder = m_fd < 0 ? -1 : folderOfBoth(*m_state, existing, name, &from, &to);
    return folder >= 0 && ZipFileSteps::current().link(folder, from, to);
}

bool ZipJournal::rename(const QString &from, const QString &to)
{
    QString oldName;
    QString newName;
    const int folder = m_fd < 0 ? -1 : folderOfBoth(*m_state, from, to, &oldName, &newName);
    return folder >= 0 && ZipFileSteps::current().rename(folder, oldName, newName);
}

bool ZipJournal::flushFolder(const QString &folder)
{
    const int fd = m_fd < 0 ? -1 : m_state->folder.folder(QDir::cleanPath(folder));
    return fd >= 0 && ZipFileSteps::current().flushFolder(fd, folder);
}

bool ZipJournal::flush()
{
    if (m_fd < 0) {
        errno = EINVAL;
        return false;
    }
    ZipFileSteps &steps = ZipFileSteps::current();
    // The signpost first, which leads to the journal. A journal made since
    // its folder was last flushed may not be on the disk for all its
    // content is.
    if (m_signpostFd >= 0
        && (!steps.flush(m_signpostFd, m_signpostPath)
            || (!m_flushedFolder && !steps.flushFolder(m_state->signposts.fd(), m_state->signposts.path()))))
        return false;
    if (!steps.flush(m_fd, m_path)
        || (!m_flushedFolder && !steps.flushFolder(m_state->folder.fd(), m_state->folder.path())))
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
    const bool gone = resolve(*m_state, m_fd, QFileInfo(m_path).fileName(), nullptr);
    // Kept, the journal is found by its signpost at a later start.
    if (m_signpostFd >= 0) {
        if (gone)
            ZipFileSteps::current().remove(m_state->signposts.fd(), QFileInfo(m_signpostPath).fileName());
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
