#pragma once

#include <QString>
#include "FileIdentity.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The temporaries the program's writers make beside the files they are to
// replace or make, noted in a folder of the program's data folder before
// each gets its name and forgotten once it has its final name or is gone,
// so that a writer ended with its process (killed, crashed, a power cut)
// leaves nothing that the next start does not remove, in whatever folder it
// wrote: the records, the desktop, a stick, a share.
//
// Each process notes its temporaries under a mark of its own, a file it
// holds locked while it runs. The sweep acts only on the notes of a mark
// nobody holds that this user wrote and nobody else may write, and removes
// a noted file only while it is still the file its writer made: a regular
// file of this user with a temporary's name, on the device and at the inode
// noted; a file noted before it was made (no inode yet) only while it is
// still empty. Each note names the folders of its files too, as they were:
// a note whose folder is not there now as noted (a stick not plugged in, the
// empty folder it is mounted on, a folder made anew) stays for a later start,
// which acts on it once the folder is back. Where the folder's file system
// numbers its files anew at each mount (a stick's), its device tells the
// folder and a name stands for the file. Every look and removal is made in
// the folder opened once, never by the whole path again: a folder on the
// way swapped for a link meanwhile takes nothing elsewhere.
//
// Until a folder is given, nothing is noted and the writers go on without.
// Any thread.
class PendingTemporaries
{
public:
    PendingTemporaries() = delete;

    // Which file a temporary is (when it was made: a set's files only).
    using FileId = FileIdentity;

    // Where the notes are kept: a folder of the program's own, made when
    // the first note is written. Before anything is written.
    static void setFolder(const QString &folder);
    static QString folder();

    // A new name for a temporary beside `target`, in its folder: "." + the
    // file name, "." + eight random letters or digits, ".writing" and, when
    // the target has one, "." + its suffix (so the EDF and BDF writers make
    // the target's kind), cut to fit the system's longest name.
    static QString temporaryPathFor(const QString &target);
    // True for a file name of that shape.
    static bool isTemporaryName(const QString &fileName);

    // Makes a new temporary of that shape beside `target`, noted first and
    // identified once made, open for reading and writing, that only the
    // user may read: its descriptor with its name in *path, or -1 with errno.
    static int createBeside(const QString &target, QString *path);

    // Notes `path`, a temporary about to be given that name (with its id
    // when it has one already, as a file without a name has); a note
    // without an id is written through to the disk. False when it could not
    // be noted (no folder given, or the folder refuses): the writer goes on
    // all the same.
    static bool note(const QString &path, const std::optional<FileId> &id = std::nullopt);
    // The temporary noted at `path` was made: it is this file.
    static void identify(const QString &path, const FileId &id);
    // The temporary noted at `path` has its final name, or is gone; also
    // a set noted by noteSet(), by its key.
    static void forget(const QString &path);

    // A temporary that is to take the name `place`.
    struct Placing
    {
        QString temporary;
        QString place;
    };
    // Notes, before the first of `files` (temporaries made by createBeside())
    // takes its place, that they count only together, as a record's files
    // do, and that `leaving` (the sources of a move) go once all are placed.
    // Until the set is forgotten, the sweep after its writer is gone keeps
    // the files placed when every one holds its noted file and removes those
    // of `leaving` still there; otherwise it removes those placed and keeps
    // `leaving`. Renames alone, as a stick's file system allows. The set's
    // key for forget(), or empty when it could not be noted (the writer goes
    // on all the same).
    static QString noteSet(const QList<Placing> &files, const QStringList &leaving = {});

    // What the writers that are gone left, as said above: the files
    // removed. Notes of this process and of other running ones stay.
    static QStringList sweep();
};
