/*
 * Treats a record as the set of files that share its base name, and renames, moves, copies or
 * trashes that set as a whole. Renames and moves go through plan, which settles pending settings,
 * lists the files and refuses before any of them changes place; renameAll then renames them one by
 * one and takes the finished ones back on a failure. Where a rename cannot cross file systems,
 * moveFiles copies the files under temporary names, gives them their own names and only then
 * removes the sources.
 */
#include "RecordGroup.h"

#include "FileDisposal.h"
#include "FilesInUse.h"
#include "PendingTemporaries.h"
#include "SettingsSaves.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kPulseRange = QStringLiteral("-bp.csv");

QStringList recordBases(const QStringList &files)
{
    QStringList bases;
    for (const QString &name : files) {
        // "Night.EDF" gives "Night": the ending is matched in either case and is four characters
        // long.
        if (name.endsWith(QLatin1String(".edf"), Qt::CaseInsensitive))
            bases.append(name.left(name.size() - 4));
    }
    return bases;
}

// Puts the names made in the folder on the disk, so the copies a move made
// there are found after a power cut once its sources are gone. False with
// errno.
bool flushFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    // Saved because close may overwrite errno, which the caller turns into its message.
    const int error = errno;
    ::close(fd);
    errno = error;
    return flushed;
#else
    Q_UNUSED(folder)
    return true;
#endif
}

} // namespace

RecordGroup::RecordGroup(const QString &edfPath)
{
    const QFileInfo info(edfPath);
    m_edfPath = info.absoluteFilePath();
    m_folder = info.absolutePath();
    // Cut at the last dot only: "night.1.edf" has the base "night.1".
    m_baseName = info.completeBaseName();
}

// Tells whether a file name is the base followed by a dot, or by kPulseRange with nothing or a dot
// after it. For "night", the names "night.edf" and "night-bp.csv" fit, while "night2.edf" and a
// bare "night" do not. Case matters.
bool RecordGroup::fitsBase(const QString &fileName, const QString &base)
{
    if (fileName.size() <= base.size() || !fileName.startsWith(base))
        return false;
    const QStringView rest = QStringView(fileName).mid(base.size());
    if (rest.startsWith(QLatin1Char('.')))
        return true;
    return rest == kPulseRange || rest.startsWith(QString(kPulseRange + QLatin1Char('.')));
}

// Lists the record's files by name, without paths, sorted, hidden ones included. The list can hold
// side files even when the ".edf" itself is gone.
QStringList RecordGroup::fileNames() const
{
    const QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList bases = recordBases(files);
    if (!bases.contains(m_baseName))
        bases.append(m_baseName);
    QStringList result;
    for (const QString &file : files) {
        if (!fitsBase(file, m_baseName))
            continue;
        // A longer base that also fits owns the file.
        bool other = false;
        // With "night.edf" and "night.1.edf" in the folder, "night.1.edf" fits both bases; the
        // longer "night.1" owns it, so moving "night" leaves it alone.
        for (const QString &base : std::as_const(bases)) {
            if (base.size() > m_baseName.size() && fitsBase(file, base)) {
                other = true;
                break;
            }
        }
        if (!other)
            result.append(file);
    }
    return result;
}

// Stricter than fileNames: sub-folders count too, and no longer base takes a file away, so
// "night.1.edf" alone makes "night" count as used.
bool RecordGroup::baseInUse(const QString &folder, const QString &base)
{
    const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &file : files) {
        if (fitsBase(file, base))
            return true;
    }
    return false;
}

// Changes only the leading base and keeps the rest: "night-bp.csv", taken from "night" to "rest",
// becomes "rest-bp.csv".
QString RecordGroup::renamedFile(const QString &fileName, const QString &oldBase, const QString &newBase)
{
    if (!fileName.startsWith(oldBase))
        return fileName;
    return newBase + fileName.mid(oldBase.size());
}

// Fills the transfer with sources and targets that match by index, and moves nothing. On false the
// lists may be untouched or partly filled, so they may be used only after true. Settings are
// settled before the files are listed, so that a file written by this is in the list.
bool RecordGroup::plan(Kind kind, const QString &targetFolder, const QString &newBase,
                       RecordGroup::Transfer *transfer, QString *error) const
{
    // The record's settings as the last change left them, in the place they
    // were written for.
    SettingsSaves::settleUnder({m_edfPath});
    const QStringList files = fileNames();
    if (files.isEmpty()) {
        *error = tr("The record \"%1\" no longer exists.").arg(m_edfPath);
        return false;
    }
    const QDir source(m_folder);
    // A copy only reads its sources, so files in use block a move but not a copy.
    if (kind == Kind::Move) {
        for (const QString &file : files) {
            if (!notInUse(source.absoluteFilePath(file), error))
                return false;
        }
    }
    const QDir target(targetFolder);
    transfer->sources.clear();
    transfer->targets.clear();
    for (const QString &file : files) {
        const QString to = target.absoluteFilePath(renamedFile(file, m_baseName, newBase));
        // Nothing of the group replaces a file that is already there, and
        // nothing moves at all then: half a record in each place is worse
        // than a refusal.
        if (QFileInfo::exists(to)) {
            *error = tr("\"%1\" already exists.").arg(QDir::toNativeSeparators(to));
            return false;
        }
        transfer->sources.append(source.absoluteFilePath(file));
        transfer->targets.append(to);
    }
    return true;
}

// Renames the planned files in order. On a failure at file 2, files 1 and 0 are renamed back, last
// first. If the first file already shows another file system and the caller passed
// otherFileSystem, the result is false with that flag set and error left alone: nothing has moved,
// and the caller can copy instead.
bool RecordGroup::renameAll(Kind kind, const QString &targetFolder, const QString &newBase, QString *error,
                           bool *otherFileSystem) const
{
    Q_ASSERT(kind == Kind::Move);
    RecordGroup::Transfer files;
    if (!plan(kind, targetFolder, newBase, &files, error))
        return false;
    for (int i = 0; i < files.sources.size(); ++i) {
        const QString &from = files.sources.at(i);
        const QString &to = files.targets.at(i);
        QString why;
        bool elsewhere = false;
        if (FileReplace::renameOnto(from, to, false, &elsewhere, &why))
            continue;
        // Every file of the group goes the same way: the first tells.
        if (elsewhere && i == 0 && otherFileSystem) {
            *otherFileSystem = true;
            return false;
        }
        if (elsewhere)
            why = tr("it lies on another file system");
        *error = tr("Cannot move \"%1\" to \"%2\": %3")
                     .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), why);
        for (int j = i - 1; j >= 0; --j)
            FileReplace::renameOnto(files.targets.at(j), files.sources.at(j), false, nullptr, nullptr);
        return false;
    }
    return true;
}

bool RecordGroup::moveTo(const QString &targetFolder, QString *error, bool *otherFileSystem) const
{
    // Cleared first so that the caller can read it after any return.
    if (otherFileSystem)
        *otherFileSystem = false;
    // Must come before the plan, which would find each file already at its target and refuse.
    if (QDir(targetFolder).absolutePath() == m_folder)
        return true;
    return renameAll(Kind::Move, targetFolder, m_baseName, error, otherFileSystem);
}

bool RecordGroup::planMove(const QString &targetFolder, RecordGroup::Transfer *transfer, QString *error) const
{
    return plan(Kind::Move, targetFolder, m_baseName, transfer, error);
}

// The copy stays in the record's own folder, so newBase must differ from the present base: the
// same one is refused as already existing.
bool RecordGroup::planCopy(const QString &newBase, RecordGroup::Transfer *transfer, QString *error) const
{
    return plan(Kind::Copy, m_folder, newBase, transfer, error);
}

bool RecordGroup::copyFiles(const RecordGroup::Transfer &transfer, const FileReplace::Progress &progress, bool flush,
                            QString *error)
{
    QString set;
    const bool copied = copyAndPlace(transfer, progress, flush, false, &set, error);
    // The copy is complete or undone here, so the next start must not take its files away.
    PendingTemporaries::forget(set);
    return copied;
}

// Copies the sources to temporary files, renames these to their targets, then flushes the folders
// if asked. set receives what noteSet returns, and the caller must forget it once the outcome is
// settled; it stays as passed if the copying fails earlier. A stop asked for by progress returns
// false with an empty error, which sets it apart from a failure.
bool RecordGroup::copyAndPlace(const RecordGroup::Transfer &transfer, const FileReplace::Progress &progress,
                               bool flush, bool move, QString *set, QString *error)
{
    const auto cannotCopy = [&transfer](int i, const QString &why) {
        return tr("Cannot copy \"%1\" to \"%2\": %3")
            .arg(QDir::toNativeSeparators(transfer.sources.at(i)), QDir::toNativeSeparators(transfer.targets.at(i)),
                 why);
    };
    qint64 total = 0;
    for (const QString &source : transfer.sources)
        total += QFileInfo(source).size();
    // The size told before the first file is made, which can wait on a
    // busy disk.
    if (progress && !progress(0, total)) {
        error->clear();
        return false;
    }
    // The copies under their temporary names, then under their own.
    QStringList made;
    QStringList placed;
    // A finished copy is in made under its temporary name or in placed under its own, so undo
    // finds it wherever the renames have got to.
    const auto undo = [&made, &placed] {
        for (const QString &path : std::as_const(placed))
            FileDisposal::remove(path);
        for (const QString &path : std::as_const(made)) {
            FileDisposal::remove(path);
            PendingTemporaries::forget(path);
        }
    };
    qint64 before = 0;
    for (int i = 0; i < transfer.sources.size(); ++i) {
        // Made beside its target, so that the later rename does not cross file systems.
        const QString copy = FileReplace::createSibling(transfer.targets.at(i));
        if (copy.isEmpty()) {
            undo();
            *error = cannotCopy(i, tr("no file can be made in its folder"));
            return false;
        }
        QString why;
        // Adds the files already finished: with 100 MB copied and 10 MB done of a last file of 50
        // MB, progress hears 110 of 150.
        const auto told = [&progress, before, total](qint64 done, qint64) {
            return !progress || progress(before + done, total);
        };
        // A failure with an empty why is taken as a stop and passed on as an empty error.
        if (!FileReplace::copyContent(transfer.sources.at(i), copy, flush, told, &why)) {
            undo();
            *error = why.isEmpty() ? QString() : cannotCopy(i, why);
            return false;
        }
        made.append(copy);
        before += QFileInfo(copy).size();
    }
    // The files take their names one by one: noted as one set first, so
    // that the next start, after a kill between two of the renames, takes
    // away those placed and leaves the record whole or absent.
    QList<PendingTemporaries::Placing> placings;
    for (int i = 0; i < made.size(); ++i)
        placings.append({made.at(i), transfer.targets.at(i)});
    *set = PendingTemporaries::noteSet(placings, move ? transfer.sources : QStringList());
    while (!made.isEmpty()) {
        // Each rename takes one entry from made and adds one to placed: once one of three files is
        // placed, i is 1 and made.first() is the copy for target 1.
        const int i = int(placed.size());
        QString why;
        if (!FileReplace::renameOnto(made.first(), transfer.targets.at(i), false, nullptr, &why)) {
            undo();
            *error = cannotCopy(i, why);
            return false;
        }
        made.removeFirst();
        placed.append(transfer.targets.at(i));
    }
    if (flush) {
        QStringList folders;
        for (const QString &target : transfer.targets) {
            const QString folder = QFileInfo(target).absolutePath();
            // A folder is flushed once, however many of the targets lie in it.
            if (!folders.contains(folder))
                folders.append(folder);
        }
        for (const QString &folder : std::as_const(folders)) {
            if (!flushFolder(folder)) {
                // Read before undo, whose own file calls may change errno.
                const QString why = QString::fromLocal8Bit(std::strerror(errno));
                undo();
                *error = cannotCopy(0, why);
                return false;
            }
        }
    }
    return true;
}

// Moves by copying and deleting; the copies are flushed to the disk before the first source goes.
// progress is not asked after the copying, so a stop has no effect once sources are being removed.
// True can come with a non-empty error that lists the sources left behind, so callers must look at
// both.
bool RecordGroup::moveFiles(const RecordGroup::Transfer &transfer, const FileReplace::Progress &progress,
                            QString *error)
{
    // Until the set is forgotten, a kill leaves the record where it was or,
    // once every copy has its name, where it goes, its sources removed by
    // the next start.
    QString set;
    // Runs on each return, after the removals below: were the set forgotten before them, a kill
    // midway could leave files in both places with no note of it.
    const auto forgetSet = qScopeGuard([&set] { PendingTemporaries::forget(set); });
    if (!copyAndPlace(transfer, progress, true, true, &set, error))
        return false;
    QStringList left;
    for (int i = 0; i < transfer.sources.size(); ++i) {
        QString why;
        if (FileDisposal::remove(transfer.sources.at(i), &why))
            continue;
        if (i == 0) {
            // Nothing is gone yet: the record stays where it was, whole.
            for (const QString &target : transfer.targets)
                FileDisposal::remove(target);
            *error = tr("Cannot move \"%1\" to \"%2\": %3")
                         .arg(QDir::toNativeSeparators(transfer.sources.at(i)),
                              QDir::toNativeSeparators(transfer.targets.at(i)), why);
            return false;
        }
        // The first source was removed, so the move is no longer taken back: the new place has the
        // whole record, and this file is only reported.
        left.append(QDir::toNativeSeparators(transfer.sources.at(i)) + QStringLiteral(": ") + why);
    }
    error->clear();
    if (!left.isEmpty())
        *error = tr("The record was moved, but these of its files stayed behind as well:") + QLatin1Char('\n')
                 + left.join(QLatin1Char('\n'));
    return true;
}

bool RecordGroup::renameTo(const QString &newBase, QString *error) const
{
    if (newBase == m_baseName)
        return true;
    // Both names lie in one folder, so no flag for another file system is asked for.
    return renameAll(Kind::Move, m_folder, newBase, error, nullptr);
}

// Runs the same plan as renameTo and drops its lists, so both refuse for the same reasons. No file
// is renamed, but pending settings are settled. The answer holds only for the moment; renameTo
// plans again.
bool RecordGroup::canRenameTo(const QString &newBase, QString *error) const
{
    if (newBase == m_baseName)
        return true;
    RecordGroup::Transfer files;
    return plan(Kind::Move, m_folder, newBase, &files, error);
}

bool RecordGroup::moveToTrash(QString *error) const
{
    SettingsSaves::settleUnder({m_edfPath});
    const QStringList files = fileNames();
    if (files.isEmpty()) {
        *error = tr("The record \"%1\" no longer exists.").arg(m_edfPath);
        return false;
    }
    const QDir source(m_folder);
    // The files are all checked before the first one goes, so a single file in use refuses the
    // whole record while it is still complete.
    for (const QString &name : files) {
        if (!notInUse(source.absoluteFilePath(name), error))
            return false;
    }
    // Places in the trash, by the same index as files: when file 2 fails, places 1 and 0 are
    // restored under their old names.
    QStringList trashed;
    for (const QString &name : files) {
        QString place;
        if (Trash::moveToTrash(source.absoluteFilePath(name), &place, error)) {
            trashed.append(place);
            continue;
        }
        for (int j = trashed.size() - 1; j >= 0; --j)
            Trash::restore(trashed.at(j), source.absoluteFilePath(files.at(j)));
        return false;
    }
    return true;
}

// Moves a folder with all it holds by a single rename, so there is no list of files to plan or
// take back. A target that is already the folder's parent counts as success.
bool RecordGroup::moveFolder(const QString &folder, const QString &targetFolder, QString *error)
{
    const QString from = QDir(folder).absolutePath();
    const QString into = QDir(targetFolder).absolutePath();
    const QString to = into + QLatin1Char('/') + QFileInfo(from).fileName();
    if (to == from)
        return true;
    // The added slash keeps siblings apart: "/r/night2" starts with "/r/night" but does not lie in
    // it.
    if (into == from || into.startsWith(from + QLatin1Char('/'))) {
        *error = tr("Cannot move the folder \"%1\" into itself.").arg(QDir::toNativeSeparators(from));
        return false;
    }
    if (QFileInfo::exists(to)) {
        *error = tr("\"%1\" already exists.").arg(QDir::toNativeSeparators(to));
        return false;
    }
    if (!notInUse(from, error))
        return false;
    if (!QDir().rename(from, to)) {
        *error = tr("Cannot move the folder \"%1\" to \"%2\".")
                     .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(into));
        return false;
    }
    return true;
}

// True when heldAt names nothing for the path. Otherwise error names the path heldAt gave back and
// says what has to end first. A new Use needs a case here, or the refusal leaves error unchanged.
bool RecordGroup::notInUse(const QString &path, QString *error)
{
    FilesInUse::Use use = FilesInUse::Use::Recording;
    const QString held = FilesInUse::heldAt(path, &use);
    if (held.isEmpty())
        return true;
    const QString shown = QDir::toNativeSeparators(held);
    switch (use) {
    case FilesInUse::Use::Recording:
        *error = tr("\"%1\" is being recorded; stop the recording first.").arg(shown);
        break;
    case FilesInUse::Use::ZipExport:
        *error = tr("\"%1\" is being exported to a zip archive; wait until the export ends or cancel it.").arg(shown);
        break;
    case FilesInUse::Use::ZipImport:
        *error = tr("\"%1\" is being imported from a zip archive; wait until the import ends or cancel it.").arg(shown);
        break;
    case FilesInUse::Use::Copy:
        *error = tr("\"%1\" is being copied; wait until the copy ends or cancel it.").arg(shown);
        break;
    }
    return false;
}
