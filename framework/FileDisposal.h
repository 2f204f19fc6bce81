#pragma once

#include <QString>

#include <functional>

// Removes files whose data takes long to give back to the file system: the
// filtered copy of a day-long record, over a gigabyte, takes a quarter of a
// second and more, which the window must not wait for. The name goes at
// once, on the calling thread, so a new file made under it right after is
// never touched by a late removal; the data is let go on ValueDisposal's
// thread. Nothing is left behind whenever the program ends: no name leads to
// the data any more, the system frees it as the last descriptor closes, and
// a normal end waits for that thread.
//
// The last descriptor of a file may be any reader's: one that reads a file
// another part of the program may remove (a view's reader of a filtered
// copy) closes it here too, so that whichever goes last frees the data off
// the window's thread.
//
// Not BackgroundWork: nothing comes back to anyone, and files come from any
// thread, a copy's worker among them.
//
// Any thread.
class FileDisposal
{
public:
    FileDisposal() = delete;

    // Removes the name as QFile::remove does (a link goes, not what it leads
    // to); false, with the system's reason in *why, when it cannot.
    static bool remove(const QString &path, QString *why = nullptr);
    // A descriptor of the regular file at `path` (a link is not followed, a
    // FIFO or a device never opened), for close() once the name has gone or
    // been replaced; -1 where there is none.
    static int hold(const QString &path);
    // Closes the descriptor on the disposal thread: it may be the last of a
    // removed or replaced file. Nothing for -1.
    static void close(int fd);
    // Waits until the data of every file removed so far is let go (and
    // whatever else ValueDisposal was handed before).
    static void settle();

    // Called with each descriptor handed to close() or held by remove(),
    // on the thread that closes it, just before it does; null: none.
    // Tests see there which files are let go where.
    static void setCloseHookForTests(std::function<void(int fd)> hook);
};
