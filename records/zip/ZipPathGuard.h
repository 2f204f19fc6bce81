#pragma once

#include <QCoreApplication>
#include <QString>

// Where an archive entry may be written: only inside the target folder.
// Backslashes count as separators (archives made on Windows use them); a
// name that is empty, absolute, starts with a drive letter or has a ".."
// part is refused, and so is one whose place, after joining and cleaning,
// or whose deepest existing folder, followed through symbolic links, lies
// outside the target's canonical path, or which names an existing symbolic
// link.
class ZipPathGuard
{
    Q_DECLARE_TR_FUNCTIONS(ZipPathGuard)
public:
    ZipPathGuard() = delete;

    // True with *path the absolute file to write; false with *reason.
    static bool resolve(const QString &targetFolder, const QString &entryName, QString *path, QString *reason);
    // Creates `folder` (absolute, inside the target's canonical path, as
    // resolve() gives it) one level at a time below the target, entering
    // each level without following a link: a folder swapped for a link
    // after resolve() is refused instead of created through. False with
    // *reason; what was created before the refusal stays inside the target.
    static bool createFolders(const QString &targetFolder, const QString &folder, QString *reason);
};
