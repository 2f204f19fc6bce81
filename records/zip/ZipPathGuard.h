#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>

// Where an archive entry may be written: only inside the target folder.
// Backslashes count as separators (archives made on Windows use them); a
// name that is empty, absolute, starts with a drive letter, has a ".." part
// or a control character is refused, and so is one whose place, after joining and cleaning,
// or whose deepest existing folder, followed through symbolic links, lies
// outside the target's canonical path, or which names an existing symbolic
// link.
//
// An object checks the entries of one listing: it takes the target's
// canonical path once, follows each folder an entry lies in once, and looks
// at an entry's own place only where its folder exists, so an archive of
// many entries costs no file-system call per entry it does not need.
class ZipPathGuard
{
    Q_DECLARE_TR_FUNCTIONS(ZipPathGuard)
public:
    explicit ZipPathGuard(const QString &targetFolder);

    // True with *path the absolute file to write, and *exists whether
    // something is there now (never a link, which is refused); false with
    // *reason.
    bool place(const QString &entryName, QString *path, QString *reason, bool *exists = nullptr);

    // place() for one entry.
    static bool resolve(const QString &targetFolder, const QString &entryName, QString *path, QString *reason);
    // Creates `folder` (absolute, inside the target's canonical path, as
    // resolve() gives it) one level at a time below the target, entering
    // each level without following a link: a folder swapped for a link
    // after resolve() is refused instead of created through. False with
    // *reason; what was created before the refusal stays inside the target.
    static bool createFolders(const QString &targetFolder, const QString &folder, QString *reason);

private:
    struct Folder
    {
        QString refusal; // empty when entries may be written in it
        bool exists = false;
    };
    const Folder &folder(const QString &path);

    QString m_target; // canonical
    QHash<QString, Folder> m_folders;
};
