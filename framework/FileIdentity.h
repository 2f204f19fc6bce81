#pragma once

#include <QByteArray>
#include <QtGlobal>

// Which file a name held when it was looked at: its device and inode number
// and, where the file system keeps that, when it was made. A number freed by
// a removal may be given to the next new file, never with the time of the
// file it was, so two looks tell the same file only when both agree, the
// times where both know them. Any thread.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool born = false;
    qint64 bornSeconds = 0;
    quint32 bornNanoseconds = 0;

    // Looks at `name` in the open `folder` (AT_FDCWD: `name` is a path) with
    // the flags of statx() (AT_SYMLINK_NOFOLLOW, AT_EMPTY_PATH); false with
    // errno. The file's mode, owner and size where asked for.
    static bool of(int folder, const char *name, int flags, FileIdentity *identity, quint32 *mode = nullptr,
                   quint32 *owner = nullptr, qint64 *size = nullptr);

    // Whether the file system of the open file or folder `fd` keeps a
    // file's inode number for as long as the file lives. Not a stick's FAT
    // or exFAT, nor a file system in a program on a disk of its own: they
    // number their files anew at each mount, so there a file is told from
    // one mount to the next by its name, not its number.
    static bool lastingNumbers(int fd);

    bool sameFile(const FileIdentity &other) const;
    // When it was made, "<seconds>.<nanoseconds>", empty where unknown; and
    // read back from that text (unknown where it is none).
    QByteArray birth() const;
    void setBirth(const QByteArray &text);
};
