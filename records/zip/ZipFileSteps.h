#pragma once

#include <QString>
#include <QtGlobal>

// The file steps by which a zip transfer makes, names and removes files:
// a new file, a second name of a file, a rename, a removal, and the flushes
// that put a file or a folder's names on the disk. The program uses this
// class as it is; a test installs a subclass that ends the process before a
// given step, refuses second names as file systems without hard links do, or
// notes the order of the steps.
//
// Any thread; an installed subclass must allow that too.
class ZipFileSteps
{
public:
    virtual ~ZipFileSteps() = default;

    // A new file under a name nothing has, open for writing, with the mode
    // any new file of the user gets (the umask decides). Its descriptor, or
    // -1 with errno (EEXIST when the name is taken).
    virtual int createNew(const QString &path);
    // A second name of the file at `existing`; false with errno, as on file
    // systems without hard links.
    virtual bool link(const QString &existing, const QString &name);
    // Renames, replacing in one step whatever has the name `to`; false with
    // errno.
    virtual bool rename(const QString &from, const QString &to);
    // Removes the name; false with errno.
    virtual bool remove(const QString &path);
    // Writes what the system holds of the open file `fd` (named `path`)
    // through to the disk; false with errno. A power cut after it leaves
    // the file as it is now.
    virtual bool flush(int fd, const QString &path);
    // The same for the names in `folder`: a file made, renamed or removed
    // there before it stays so after a power cut.
    virtual bool flushFolder(const QString &folder);

    // Writes all `size` bytes to the descriptor, again after a short write;
    // false with errno (ENOSPC where nothing more goes in). Not a step.
    static bool writeWhole(int fd, const char *data, qint64 size);

    // The installed implementation, else this plain one.
    static ZipFileSteps &current();
    // Makes `steps` current (nullptr: the plain one again) and returns the
    // one installed before. Not owned. Only while no transfer runs.
    static ZipFileSteps *install(ZipFileSteps *steps);
};
