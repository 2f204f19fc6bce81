#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The files this process is busy with: those a running recording holds open,
// those a zip export reads or a zip import writes, and those a copy (or a
// move across file systems) reads or makes. The file actions (import,
// paste, rename, removal) leave them alone: replaced, moved or removed under
// the writer, the recording would go on into a file no folder lists, and be
// lost when it closes; an export would lose a file half read, an import or
// a copy would put its files where the record no longer is.
//
// A path may be held by several at once (a record exported while it is
// recorded); each release lets go of one hold of the same use and owner.
//
// Any thread.
class FilesInUse
{
public:
    enum class Use { Recording, ZipExport, ZipImport, Copy };

    FilesInUse() = delete;

    // `owner` tells one holder from another of the same use (an import's own
    // files are not in its way); null for those that need no telling.
    static void hold(const QStringList &paths, Use use = Use::Recording, const void *owner = nullptr);
    static void release(const QStringList &paths, Use use = Use::Recording, const void *owner = nullptr);
    // The held file that is `path`, or lies in it when it is a folder (also
    // reached through links); empty when none. *use gets what holds it.
    // Holds of `except` are passed over.
    static QString heldAt(const QString &path, Use *use = nullptr, const void *except = nullptr);
    // heldAt() for the holds of zip exports and imports and of copies
    // alone: a file also recorded is found all the same.
    static QString heldByTransfer(const QString &path, Use *use = nullptr);
    // The paths held for `use`, each once, in the order they were first held.
    static QStringList held(Use use);
    // Called after every hold and release with its use, on the thread that
    // held or released; one at a time, an empty function for none. Removing
    // it waits for a call under way.
    static void setObserver(std::function<void(Use use)> observer);
};
