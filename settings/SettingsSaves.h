#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// Settings files written on threads of their own, so that a change never
// waits for the disk: writing a whole file and syncing it takes a while
// behind other large files being written or freed.
//
// Each file is written in the order its writes were asked for, one at a
// time, on a thread of its own while it has writes to make. A write asked
// while another of the same file still waits takes its place: the later
// values win and the file is written once. Files do not wait for each other.
//
// The outcome of a write comes back to the main thread, through the event
// queue, to every object that asked for it and is still there; a failure
// whose asker is gone is told by saveFailed(). The program's end
// (QCoreApplication's teardown) waits for every write; settleAll() does the
// same earlier, for a program that still has to tell what failed.
//
// Whoever reads a settings file from the disk waits for its writes first
// (settle()), so it reads the newest values.
//
// A write made from the file as it was read (writeChecked(), the R peaks a
// finished recording's analysis adds) keeps its own turn among the others:
// a write asked after it, whose values lack what it adds, makes it moot, and
// its asker reads the file again once that write is made.
class SettingsSaves : public QObject
{
    Q_OBJECT
public:
    // Writes the file on the worker; returns empty, or why it failed.
    using Writer = std::function<QString()>;
    // How the write that holds the asker's values went: empty, or why it failed.
    using Outcome = std::function<void(const QString &failure)>;

    // How a write made from the file as it was read went. Changed: the file
    // changed since (nothing written), or a write asked after it will
    // replace what it wrote.
    enum class Checked { Written, Changed, Failed };
    // Writes the file on the worker only while it still reads as the copy
    // its values were made from (FileUtilities::replaceFileIfUnchanged);
    // returns how that went and, after a failure, why.
    using CheckedWriter = std::function<std::pair<Checked, QString>()>;
    using CheckedOutcome = std::function<void(Checked result, const QString &failure)>;

    // The object that tells the failures of writes whose asker is gone.
    // Made on the main thread on first use.
    static SettingsSaves *instance();

    // Main thread. Queues a write of path; outcome is called on the main
    // thread once the write that holds these values (this one, or a later
    // one that took its place) has ended, unless owner is gone by then.
    static void write(const QString &path, QObject *owner, Writer writer, Outcome outcome);
    // Main thread. Queues a write whose values were made from the file as it
    // read after settle(path). It takes no other write's place and none
    // takes its place. Another write of path asked before it has ended
    // makes it Changed: it is not made while it still waits, and what it
    // wrote is written over when it was being made. outcome is called on
    // the main thread, unless owner is gone by then.
    static void writeChecked(const QString &path, QObject *owner, CheckedWriter writer, CheckedOutcome outcome);

    // Any thread. Whether a write of path waits or is being written.
    static bool pending(const QString &path);
    // Any thread. Waits until no write of path waits or is being written.
    // The outcomes still come through the event queue.
    static void settle(const QString &path);
    // The same for every file that is one of paths or lies below one of them.
    static void settleUnder(const QStringList &paths);
    // Main thread. Waits for every write, then hands over every outcome now,
    // as the program's end does.
    static void settleAll();
    // Main thread. The outcome of a write of path, however it was made (empty
    // after a success); true when it is a failure not noted for the file
    // before, however its path was spelt, which is then worth a console
    // entry.
    static bool noteFailure(const QString &path, const QString &failure);
    // Main thread. Hands over now the outcomes of the writes that have ended,
    // of path alone when one is given.
    static void deliverEnded(const QString &path = QString());

    // Tests only: called on a thread that is about to wait for writes on
    // their way (settle, settleUnder, settleAll, the program's end), so
    // that a test can let a write it holds go on then. Empty in the program.
    static inline std::function<void()> waiting;

signals:
    // A write of path failed after every object that asked for it was gone.
    void saveFailed(const QString &path, const QString &reason);

private:
    explicit SettingsSaves(QObject *parent = nullptr);
};
