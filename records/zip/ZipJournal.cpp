#include "ZipJournal.h"

#include "RegularFile.h"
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
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("kavrolinth zip journal 1\n");
const QString kJournalEnd = QStringLiteral(".journal");
// A random 64-bit number in base 36, padded: as many characters as the
// largest takes, so the journal's mark on its files is never part of a name
// a user chose.
constexpr int kTokenLength = 13;
// A journal longer than this is no journal of ours.
constexpr qint64 kLongestJournal = qint64(256) << 20;

enum class Decision { Open, Whole, Back };

} // namespace

struct ZipJournal::State
{
    struct Planned
    {
        File file;
        quint64 device = 0;
        quint64 inode = 0;
    };
    QStringList made;
    QSet<QString> taken;
    QMap<int, QList<Planned>> records;
    QMap<int, Decision> decisions;
};

namespace {

using State = ZipJournal::State;

// One lock for every journal: a sweep at the start and one before a
// transfer never work on the same journal at once, and a journal being
// made is known as running before its file exists.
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

bool statOf(const QString &path, struct stat *status)
{
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}

bool exists(const QString &path)
{
    struct stat status{};
    return statOf(path, &status);
}

bool isFile(const QString &path, quint64 device, quint64 inode)
{
    struct stat status{};
    return statOf(path, &status) && quint64(status.st_dev) == device && quint64(status.st_ino) == inode;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat status{};
    return statOf(b, &status) && isFile(a, quint64(status.st_dev), quint64(status.st_ino));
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

// Decides each record not yet decided, writing the decision down before it
// is carried out, then carries out every decision, removes the files made
// that are still there and the journal.
void resolve(State &state, int fd, const QString &journalPath, QStringList *done)
{
    for (auto it = state.records.cbegin(); it != state.records.cend(); ++it) {
        Decision decision = state.decisions.value(it.key(), Decision::Open);
        if (decision == Decision::Open) {
            decision = allInPlace(it.value()) ? Decision::Whole : Decision::Back;
            // Not written down, it is not carried out: a clean-up ended
            // halfway must not meet a record half rolled back and take it
            // for one rolled forward.
            if (fd < 0 || !writeAll(fd, decisionLine(it.key(), decision))) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            state.decisions.insert(it.key(), decision);
        }
        settle(state, it.key(), decision, done);
    }
    for (const QString &made : std::as_const(state.made)) {
        if (!state.taken.contains(made) && exists(made))
            removeName(made, done);
    }
    if (fd >= 0)
        ::close(fd);
    ZipFileSteps::current().remove(journalPath);
}

// The journal's token from its name ".import-<token>.journal"; empty for
// other names. *exportJournal tells an export's from an import's.
QString tokenOf(const QString &fileName, bool *exportJournal)
{
    for (const QString &start : {QStringLiteral(".import-"), QStringLiteral(".export-")}) {
        if (fileName.startsWith(start) && fileName.endsWith(kJournalEnd)) {
            const QString token = fileName.mid(start.size(), fileName.size() - start.size() - kJournalEnd.size());
            const bool tokenShaped =
                token.size() == kTokenLength && std::all_of(token.cbegin(), token.cend(), [](QChar c) {
                    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                           || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
                });
            if (tokenShaped) {
                *exportJournal = start == QLatin1String(".export-");
                return token;
            }
        }
    }
    return QString();
}

// A path the journal may name: whole, and for a file it made, marked with
// its token.
bool plainPath(const QString &path)
{
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path;
}

bool madePath(const QString &path, const QString &mark)
{
    return plainPath(path) && QFileInfo(path).fileName().contains(mark);
}

// The journal read back; false when the file is none of the program's.
// Lines that do not make sense (cut short, or naming files elsewhere) are
// passed over. An import makes, places and sets aside files in the
// journal's folder only; an export makes its temporary archive beside the
// archive, wherever that is.
bool read(const QString &path, const QString &token, bool exportJournal, State *state)
{
    // Named like a journal is not enough: a FIFO of that name would hold
    // the start's clean-up until a writer came.
    QFile file(path);
    if (!RegularFile::open(file, QIODevice::ReadOnly) || file.size() > kLongestJournal)
        return false;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(kFirstLine))
        return false;
    const QString mark = QLatin1Char('-') + token;
    // Places are named as the import found them, links on the way resolved.
    const QFileInfo journal(path);
    const QString folder = journal.absolutePath() + QLatin1Char('/');
    const QString canonicalFolder = journal.canonicalPath() + QLatin1Char('/');
    // Also with the links on the way resolved: a link in the folder leads no
    // removal or rename elsewhere. Paths named elsewhere are not looked at.
    const auto inFolder = [&](const QString &named) {
        if (!named.startsWith(folder) && !named.startsWith(canonicalFolder))
            return false;
        const QString parent = QFileInfo(QFileInfo(named).path()).canonicalFilePath();
        return !parent.isEmpty() && (parent + QLatin1Char('/')).startsWith(canonicalFolder);
    };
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
            if (!madePath(made, mark) || (!exportJournal && !inFolder(made)))
                continue;
            if (what == "made")
                state->made.append(made);
            else
                state->taken.insert(made);
        } else if (what == "file" && fields.size() == 7) {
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
            if (!numbers || !madePath(planned.file.temporary, mark) || !inFolder(planned.file.temporary)
                || !plainPath(planned.file.place) || !inFolder(planned.file.place)
                || (!planned.file.backup.isEmpty()
                    && (!madePath(planned.file.backup, mark) || !inFolder(planned.file.backup))))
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

// Completes or undoes one journal left by a transfer that was ended.
void sweepJournal(const QString &path, QStringList *done)
{
    bool exportJournal = false;
    const QString token = tokenOf(QFileInfo(path).fileName(), &exportJournal);
    struct stat status{};
    if (token.isEmpty() || !statOf(path, &status) || !S_ISREG(status.st_mode))
        return;
    State state;
    if (!read(path, token, exportJournal, &state))
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    resolve(state, fd, path, done);
}

void sweepOne(const QString &folder, bool below, QStringList *done)
{
    QDirIterator it(folder, {QStringLiteral(".import-*") + kJournalEnd, QStringLiteral(".export-*") + kJournalEnd},
                    QDir::Files | QDir::Hidden | QDir::System,
                    below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QMutexLocker locker(&journalsLock());
        if (!runningJournals().contains(path))
            sweepJournal(path, done);
    }
}

} // namespace

ZipJournal::ZipJournal() = default;

ZipJournal::~ZipJournal()
{
    finish();
}

bool ZipJournal::create(Kind kind, const QString &folder, QString *error)
{
    finish();
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    const QString start = kind == Kind::Import ? QStringLiteral("/.import-") : QStringLiteral("/.export-");
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString token =
            QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(kTokenLength, QLatin1Char('0'));
        const QString path = absolute + start + token + kJournalEnd;
        {
            const QMutexLocker locker(&journalsLock());
            runningJournals().insert(path);
        }
        const int fd = ZipFileSteps::current().createNew(path);
        const int reason = errno;
        if (fd >= 0 && writeAll(fd, kFirstLine)) {
            m_fd = fd;
            m_path = path;
            m_token = token;
            m_state = std::make_unique<State>();
            return true;
        }
        if (fd >= 0) {
            const int writeReason = errno;
            ::close(fd);
            ZipFileSteps::current().remove(path);
            errno = writeReason;
        } else {
            errno = reason;
        }
        {
            const QMutexLocker locker(&journalsLock());
            runningJournals().remove(path);
        }
        if (fd >= 0 || reason != EEXIST)
            break;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString ZipJournal::mark() const
{
    return QLatin1Char('-') + m_token;
}

int ZipJournal::createNew(const QString &path)
{
    if (m_fd < 0 || !QFileInfo(path).fileName().contains(mark())) {
        errno = EINVAL;
        return -1;
    }
    // Named before it exists, so no moment passes in which the file is
    // there and nobody knows it is the program's.
    if (!writeAll(m_fd, "made\t" + encoded(path) + '\n'))
        return -1;
    m_state->made.append(path);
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
        if (!statOf(file.temporary, &status))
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

void ZipJournal::placed(int record)
{
    if (m_fd < 0 || m_state->decisions.contains(record) || !writeAll(m_fd, decisionLine(record, Decision::Whole)))
        return;
    m_state->decisions.insert(record, Decision::Whole);
    settle(*m_state, record, Decision::Whole, nullptr);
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
    resolve(*m_state, m_fd, m_path, nullptr);
    m_fd = -1;
    const QMutexLocker locker(&journalsLock());
    runningJournals().remove(m_path);
    m_state.reset();
}

QStringList ZipJournal::sweep(const QString &folder, bool below)
{
    QStringList done;
    sweepOne(folder, below, &done);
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
