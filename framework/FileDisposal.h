#pragma once

#include <QString>

// Removes files whose data takes long to give back to the file system: the
// filtered copy of a day-long record, over a gigabyte, takes a quarter of a
// second and more, which the window must not wait for. The name goes at
// once, on the calling thread, so a new file made under it right after is
// never touched by a late removal; the data is let go on ValueDisposal's
// thread. Nothing is left behind whenever the program ends: no name leads to
// the data any more, the system frees it as the last descriptor closes, and
// a normal end waits for that thread.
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
    // Waits until the data of every file removed so far is let go (and
    // whatever else ValueDisposal was handed before).
    static void settle();
};
