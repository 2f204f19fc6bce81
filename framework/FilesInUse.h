#pragma once

#include <QString>
#include <QStringList>

// The files a running recording of this process holds open. The file
// actions (import, paste, rename, removal) leave them alone: replaced,
// moved or removed under the writer, the recording would go on into a file
// no folder lists, and be lost when it closes.
//
// Any thread.
class FilesInUse
{
public:
    FilesInUse() = delete;

    static void hold(const QStringList &paths);
    static void release(const QStringList &paths);
    // The held file that is `path`, or lies in it when it is a folder (also
    // reached through links); empty when none.
    static QString heldAt(const QString &path);
};
