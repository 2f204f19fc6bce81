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
// moved aside before the new one takes its place.
//
// A journal is a text file ".import-<token>.journal" or
// ".export-<token>.journal" whose first line marks it as the program's; the
// files it makes carry its token in their names. Anyone may write to the
// folder, so a sweep acts only on what a transfer could have written: an
// import's journal on files in its own folder (links on the way resolved),
// an export's also on its temporary archive beside the archive. One object
// on one thread.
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

    // Starts a journal in `folder`; false with *error naming the folder and
    // the reason. While it is open, no sweep acts on it.
    bool create(Kind kind, const QString &folder, QString *error);
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // "-<token>": a part of every name this journal makes.
    QString mark() const;

    // Makes a new file at `path`, whose name must carry mark(), naming it
    // first: its descriptor, or -1 with errno (EEXIST when the name is
    // taken by a file that then stays).
    int createNew(const QString &path);
    // Names the files of a record before the first is placed; its number
    // for placed() and undo(). Each temporary must have been made by
    // createNew() and be whole. False with errno when it cannot be written.
    bool plan(const QList<File> &files, int *record);
    // Every file of the record is in place: the replaced ones are removed.
    void placed(int record);
    // The record goes back to what it was: new files removed, replaced
    // ones put back.
    void undo(int record);
    // Completes or undoes what is still open, removes every file made that
    // is still there, then the journal. Also at destruction.
    void finish();

    // Completes or undoes, through their journals, the transfers ended with
    // the program in `folder` (and below it when `below`): the files
    // removed or put back. Journals of transfers running now stay.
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
};
