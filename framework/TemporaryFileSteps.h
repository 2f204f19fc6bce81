#pragma once

#include <QString>

// The file steps by which a whole file is written beside its place and put
// there (ReplacingFile, FileReplace), and by which the notes of the
// temporaries still to be removed are kept (PendingTemporaries): a file
// without a name, a new file, a name given to a file without one, a rename,
// a rename that never replaces, a removal and a flush to the disk; and what
// the file system keeps of inode numbers, by which the notes tell files. The
// program uses this class as it is; a test installs a subclass that ends the
// process before a given step, that is refused files without a name as exFAT
// and vfat refuse them, or that numbers files anew as they do.
//
// Any thread; an installed subclass must allow that too.
class TemporaryFileSteps
{
public:
    virtual ~TemporaryFileSteps() = default;

    // A file without a name in `folder`, open for reading and writing, that
    // only its owner may read or write until it is given its mode. Its
    // descriptor, or -1 with errno (EOPNOTSUPP or EISDIR where the file
    // system makes no such file).
    virtual int createUnnamed(const QString &folder);
    // A new file under a name nothing has, likewise; -1 with errno (EEXIST
    // when the name is taken, by a link too).
    virtual int createNew(const QString &path);
    // Gives the file without a name open at `fd` the name `path`, which
    // nothing may have; false with errno.
    virtual bool name(int fd, const QString &path);
    // Renames, replacing in one step whatever has the name `to`; false with
    // errno.
    virtual bool rename(const QString &from, const QString &to);
    // Renames onto a name nothing has, in one step where the file system
    // can (RENAME_NOREPLACE); false with errno (EEXIST when the name is
    // taken, by a link too).
    virtual bool place(const QString &from, const QString &to);
    // Removes the name; false with errno.
    virtual bool remove(const QString &path);
    // Removes the name `name` (as the system spells it) from the open
    // folder; false with errno.
    virtual bool removeIn(int folder, const QByteArray &name);
    // Whether the file system of the open file or folder keeps each file's
    // inode number for as long as it lives (FileIdentity::lastingNumbers).
    virtual bool lastingNumbers(int fd);
    // Writes what the system holds of the open file through to the disk;
    // false with errno.
    virtual bool flush(int fd);

    // The installed implementation, else this plain one.
    static TemporaryFileSteps &current();
    // Makes `steps` current (nullptr: the plain one again) and returns the
    // one installed before. Not owned. Only while nothing is written.
    static TemporaryFileSteps *install(TemporaryFileSteps *steps);
};
