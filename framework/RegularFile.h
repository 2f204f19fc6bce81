#pragma once

#include <QIODevice>
#include <QString>

class QFile;

// Opens settings and side files only when they are regular files. A FIFO
// named like one of them would block the open (or the first read) until a
// writer comes, which at start-up leaves the program hanging on its splash;
// a device never ends, and a folder fails every read. The others are refused
// with a console entry that names the file and what it is.
//
// Any thread.
class RegularFile
{
public:
    RegularFile() = delete;

    // Opens `file` (its name set) in `mode` when the path is a regular file (a
    // link to one included) or, for a mode that writes, when it does not
    // exist yet (it is then created). False when it is something else or
    // cannot be opened, with the reason in *error when given.
    static bool open(QFile &file, QIODevice::OpenMode mode, QString *error = nullptr);

    // What the path is when it exists and is not a regular file ("a FIFO",
    // "a folder", "a device", "a socket"); empty for a regular file, a link
    // to one, or a missing path. Never blocks.
    static QString specialKind(const QString &path);
};
