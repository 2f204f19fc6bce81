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
};
