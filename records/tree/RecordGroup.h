#pragma once

#include "FileReplace.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// A record on disk: its ".edf" file and the side files named after it in the
// same folder: the record's complete base name followed by "." and anything
// (".edf.settings", ".raw.bdf", ".log", ".tdf", ...), and the pulse-range
// files base name + "-bp.csv" and base name + "-bp.csv.settings".
//
// A file that also fits a record with a longer base name in the same folder
// belongs to that one: with "a.edf" and "a.b.edf" side by side, "a.b.edf"
// and "a.b.edf.settings" are not files of record "a".
//
// Every operation acts on the whole group and is all or nothing: it first
// checks that no file of the group would replace an existing file, then
// works file by file and, when one fails, undoes what it did, so the group
// stays whole in one place. On failure the functions return false and set
// *error to a translated text naming the file and the reason.
//
// What copies the files' data (a copy, a move to another file system) can
// take minutes for a day-long record, so it is planned here on the window's
// thread and carried out on a worker (copyFiles, moveFiles).
class RecordGroup
{
    Q_DECLARE_TR_FUNCTIONS(RecordGroup)
public:
    // The files a copy or move takes and where each goes, absolute paths in
    // pairs.
    struct Transfer
    {
        QStringList sources;
        QStringList targets;
    };

    explicit RecordGroup(const QString &edfPath);

    QString edfPath() const { return m_edfPath; }
    // The absolute folder, without a trailing "/".
    QString folder() const { return m_folder; }
    // The complete base name of the ".edf" file.
    QString baseName() const { return m_baseName; }

    // The file names of the group in its folder, in name order; the ".edf"
    // file is among them when it exists.
    QStringList fileNames() const;

    // The name a file of the group takes when the record's base name becomes
    // newBase: only the leading base name changes ("e.edf.settings" of "e"
    // renamed to "x" is "x.edf.settings").
    static QString renamedFile(const QString &fileName, const QString &oldBase, const QString &newBase);
    // True when fileName is a file of a record named base, not minding other
    // records of the folder.
    static bool fitsBase(const QString &fileName, const QString &base);
    // True when the folder has any file that would be a file of a record
    // named base.
    static bool baseInUse(const QString &folder, const QString &base);

    // Moves every file of the group into targetFolder under its own name,
    // by renames. A folder on another file system, where a move is a copy,
    // is left to a worker: false with *otherFileSystem set and nothing
    // moved (planMove, moveFiles).
    bool moveTo(const QString &targetFolder, QString *error, bool *otherFileSystem = nullptr) const;
    // What a move into targetFolder or a copy within the group's folder
    // under newBase takes, or false with the reason it is refused.
    bool planMove(const QString &targetFolder, Transfer *transfer, QString *error) const;
    bool planCopy(const QString &newBase, Transfer *transfer, QString *error) const;

    // Copies every source onto its target, all or nothing: each is written
    // beside its target under a temporary name, and only once all are
    // complete do they take their names, never over a file that came
    // meanwhile. progress gets the bytes done of all there are; false from
    // it stops the copy. With `flush` the copies are on the disk before they
    // take their names. False, with *error (empty when stopped), and nothing
    // of the copy left. A kill at any step leaves, after the next start's
    // clean-up (PendingTemporaries), the whole copy or none of it. Any
    // thread.
    static bool copyFiles(const Transfer &transfer, const FileReplace::Progress &progress, bool flush,
                          QString *error);
    // A move to another file system: copyFiles, on the disk, then the
    // sources removed. A source that cannot be removed undoes the copy
    // when it is the first; after that the group is whole at its targets
    // and *error names what was left behind. Killed before the copies all
    // have their names, the record stays whole where it was; after, the
    // next start removes what is left of the sources. Any thread.
    static bool moveFiles(const Transfer &transfer, const FileReplace::Progress &progress, QString *error);
    // Renames the group within its folder to newBase.
    bool renameTo(const QString &newBase, QString *error) const;
    // False, with the reason, when renameTo would refuse without trying:
    // the record is gone, a file of it is in use, or a new name is taken.
    bool canRenameTo(const QString &newBase, QString *error) const;
    // Moves every file of the group to the system trash.
    bool moveToTrash(QString *error) const;

    // Moves a folder with everything in it into targetFolder, under its own
    // name; refused when the target is the folder itself or lies inside it.
    static bool moveFolder(const QString &folder, const QString &targetFolder, QString *error);

    // False with *error naming the file and what holds it when a running
    // recording writes `path` or a file inside it, or a zip export or import
    // is busy with it (FilesInUse): moved, renamed or removed, the recording
    // would go on into a file no folder lists, and the transfer would lose
    // it half-way. Moving, renaming and removing a group or a folder ask this
    // first; a copy leaves the original in place.
    static bool notInUse(const QString &path, QString *error);

private:
    enum class Kind { Move, Copy };
    // The group's files and where they go, or false with the reason it is
    // refused.
    bool plan(Kind kind, const QString &targetFolder, const QString &newBase, Transfer *transfer,
              QString *error) const;
    // copyFiles, with the set of the copies noted (its key in *set, for
    // the caller to forget once the unit is done); with `move` the sources
    // are noted as what goes once the copies are placed.
    static bool copyAndPlace(const Transfer &transfer, const FileReplace::Progress &progress, bool flush, bool move,
                             QString *set, QString *error);
    // Moves by renames.
    bool renameAll(Kind kind, const QString &targetFolder, const QString &newBase, QString *error,
                  bool *otherFileSystem) const;

    QString m_edfPath;
    QString m_folder;
    QString m_baseName;
};
