#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What one zip transfer makes, places and sets aside, written down before it
// does so. A transfer ended at any moment (the program killed) is completed
// or undone through its journal by the next start (ZipLeftoverSweep) or the
// next transfer into that folder (sweep()), and only files a journal names
// are ever removed: a file the program did not make stays, whatever its name.
//
// The files of one record are placed as one step: the journal names them
// all before the first is placed, and the record is rolled forward when every
// new file is in place, back otherwise, the decision written down before it
// is carried out, so a clean-up ended halfway comes to the same end. This
// holds also where the file system has no hard links and a replaced file is
// moved aside before the new one takes its place. The replaced files go only
// when the journal ends, after the transfer had the new names flushed.
//
// A journal is a text file ".import-<token>.journal" or
// ".export-<token>.journal" whose first line marks it as the program's. It
// lies in the folder of the files it makes, which carry its token in names
// of their own shape: ".import-<token>-<n>" beside the place of an imported
// file and ".import-<token>-<n>.old" for the file it replaces, anywhere below
// the import's folder; ".<archive>-<token>.part" beside an exported archive.
// An export elsewhere than the records folder also leaves there a signpost,
// ".export-<token>.where", naming the folder of its journal, so the start
// finds it there, on the Desktop or a stick, also a start later when the
// stick was not there the first time.
//
// Anyone may write to a shared folder, so a sweep acts on a journal as a
// whole only when it is a regular file of the user the program runs as that
// nobody else may write; and on a line of it only when it names a clean
// absolute path, without control characters, of that shape, in that folder.
// Where others could have written the journal but could as well have
// removed or renamed any file it names themselves (a file system that keeps
// no owners and modes, as a stick's shows every file with mode 777; a folder
// anyone may write to without the sticky bit), it is acted on all the same,
// since it gives no one a power they lack, but only when every folder it
// acts in is such a one. Any other journal is left as it is and told once
// (ZipJournalNotices) with the files it concerns.
//
// What has a name is told by its device and inode number, and when it was
// made where the file system keeps that (a freed number is given to new
// files again), noted when the journal made the file or set it aside, never
// by the name alone: someone who plants a file under a name the transfer
// freed (its token is in the journal's name) neither loses it nor turns the
// record's decision. Only
// where the file system numbers files anew at each mount (a stick's) and
// nobody else could make a name without also being able to remove one, does
// a name stand for the file. Every step acts in a folder opened from the
// journal's own without following a link (ZipFolder), and each folder is
// opened once, so the look at a file and the step on it meet the same
// folder. A journal some of whose files cannot be looked at now (a folder
// not reached) stays for a later clean-up. A running transfer holds a lock
// on its journal that every sweep, in this process or another copy of the
// program, respects. One object on one thread.
class ZipJournal
{
public:
    // A file of a record being placed: its new content waits at
    // `temporary`; `backup`, empty for a new file, is where the file it
    // replaces waits until the record is whole.
    struct File
    {
        QString temporary;
        QString place;
        QString backup;
    };

    enum class Kind { Import, Export };

    ZipJournal();
    ~ZipJournal();
    ZipJournal(const ZipJournal &) = delete;
    ZipJournal &operator=(const ZipJournal &) = delete;

    // Starts a journal in `folder`; false with *error naming the reason.
    // While it is open, no sweep acts on it. An export given the records
    // folder as `signpostFolder` leaves its signpost there when `folder` is
    // another.
    bool create(Kind kind, const QString &folder, QString *error, const QString &signpostFolder = QString());
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // "-<token>": a part of every name this journal makes.
    QString mark() const;

    // Makes a new file at `path`, which must have a name of the journal's
    // shape where the journal makes them, naming it first: its descriptor,
    // or -1 with errno (EEXIST when the name is taken by a file that then
    // stays, EINVAL for another name).
    int createNew(const QString &path);
    // Names the files of a record before the first is placed; its number
    // for placed() and undo(). Each temporary must have been made by
    // createNew() and be whole. A backup name is kept only where a file is
    // at the place now, which the journal notes; it is cleared where none
    // is. False with errno when it cannot be written.
    bool plan(QList<File> &files, int *record);
    // Whether the place of the record's file still holds what it held at
    // plan() (nothing, where it had no backup name).
    bool asPlanned(int record, int index);
    // Steps on files below the journal's folder, both names in one folder,
    // taken in that folder as the journal reached it first: false with
    // errno (ELOOP where a folder on the way is a link).
    bool link(const QString &existing, const QString &name);
    bool rename(const QString &from, const QString &to);
    // Flushes the names of the folder (the journal's or one below it).
    bool flushFolder(const QString &folder);
    // Writes what the journal and its signpost hold through to the disk,
    // and the first time also the names of their folders; false with errno.
    // An export's is flushed before its file is made.
    bool flush();
    // Every file of the record is in place: the replaced ones go when the
    // journal ends.
    void placed(int record);
    // The record goes back to what it was: new files removed, replaced
    // ones put back.
    void undo(int record);
    // Completes or undoes what is still open, removes every file made that
    // is still there, then the journal (and its signpost). Also at
    // destruction.
    void finish();

    // Completes or undoes, through their journals and the signposts to
    // them, the transfers ended with the program in `folder` (and below it
    // when `below`): the files removed or put back. Journals of transfers
    // running now stay.
    static QStringList sweep(const QString &folder, bool below);
    // sweep() of `folder` and below it, and of each folder above it alone:
    // what a transfer into `folder` may meet.
    static QStringList sweepAround(const QString &folder);

    struct State;

private:
    std::unique_ptr<State> m_state;
    int m_fd = -1;
    QString m_path;
    QString m_token;
    Kind m_kind = Kind::Import;
    bool m_flushedFolder = false;
    int m_signpostFd = -1;
    QString m_signpostPath;
};
