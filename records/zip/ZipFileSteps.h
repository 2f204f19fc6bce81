#pragma once

#include <QString>
#include <QtGlobal>

// The file steps by which a zip transfer makes, names and removes files:
// a new file, a second name of a file, a rename, a removal, and the flushes
// that put a file or a folder's names on the disk; and what the file system
// under a folder keeps. Every step names a file by an open folder's
// descriptor and a name in that folder (ZipFolder), never by a whole path, so
// a folder on the way swapped for a link since it was opened leads no step
// elsewhere. The program uses this class as it is; a test installs a
// subclass that ends the process before a given step, refuses second names
// as file systems without hard links do, notes the order of the steps, or
// answers as a stick's file system would.
//
// Any thread; an installed subclass must allow that too.
class ZipFileSteps
{
public:
    // What a file system keeps of its files.
    struct FileSystem
    {
        // Owners and modes of each file's own (not one set for the whole
        // mount, as a FAT stick shows every file as the mount's user's,
        // often with mode 777).
        bool ownersAndModes = true;
        // A file keeps its inode number for as long as it lives (not
        // numbered anew at each mount, as on a FAT stick).
        bool lastingNumbers = true;
    };

    virtual ~ZipFileSteps() = default;

    // A new file `name` in the folder, under a name nothing has, open for
    // writing, with the mode any new file of the user gets (the umask
    // decides). Its descriptor, or -1 with errno (EEXIST when the name is
    // taken).
    virtual int createNew(int folder, const QString &name);
    // A second name `name` of the file `existing`, both in the folder; false
    // with errno, as on file systems without hard links.
    virtual bool link(int folder, const QString &existing, const QString &name);
    // Renames within the folder, replacing in one step whatever has the name
    // `to`; false with errno.
    virtual bool rename(int folder, const QString &from, const QString &to);
    // Removes the name from the folder; false with errno.
    virtual bool remove(int folder, const QString &name);
    // Writes what the system holds of the open file `fd` (named `path`)
    // through to the disk; false with errno. A power cut after it leaves
    // the file as it is now.
    virtual bool flush(int fd, const QString &path);
    // The same for the names in the open folder (`path`): a file made,
    // renamed or removed there before it stays so after a power cut.
    virtual bool flushFolder(int folder, const QString &path);
    // What the file system of the open file or folder `fd` keeps.
    virtual FileSystem fileSystem(int fd);

    // Writes all `size` bytes to the descriptor, again after a short write;
    // false with errno (ENOSPC where nothing more goes in). Not a step.
    static bool writeWhole(int fd, const char *data, qint64 size);

    // The installed implementation, else this plain one.
    static ZipFileSteps &current();
    // Makes `steps` current (nullptr: the plain one again) and returns the
    // one installed before. Not owned. Only while no transfer runs.
    static ZipFileSteps *install(ZipFileSteps *steps);
};
