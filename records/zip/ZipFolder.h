#pragma once

#include <QHash>
#include <QString>

// A folder opened once by its path, and the folders below it reached from it
// one level at a time without following a link. A step taken through it
// (ZipFileSteps) acts in the folder as it was when first reached: a folder
// swapped for a link afterwards leads nothing elsewhere, and one that is a
// link when first reached is refused. Each folder below is opened once and
// kept, so every look at a name and every step on it meet the same folder.
//
// One thread at a time.
class ZipFolder
{
public:
    ZipFolder() = default;
    ~ZipFolder();
    ZipFolder(const ZipFolder &) = delete;
    ZipFolder &operator=(const ZipFolder &) = delete;

    // Opens the folder at `path` (absolute and clean), following the links on
    // the way to it: it is where the user keeps the files. False with errno.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // As it was opened, without a trailing "/".
    QString path() const { return m_path; }

    // The part of `path` below this folder ("Study/R.edf"), whether spelt
    // from path() or from the folder's real path; false for a path
    // elsewhere.
    bool relative(const QString &path, QString *relative) const;
    // The descriptor of the folder that `path` (below this folder, or this
    // folder's own file when `below` is false) lies in, owned here, with
    // *name its last part; or -1 with errno: EINVAL for a path elsewhere,
    // ELOOP where a folder on the way is a link, ENOENT or ENOTDIR where
    // there is none.
    int folderOf(const QString &path, QString *name, bool below = true);
    // The descriptor of the folder `path` itself (this one or one below),
    // owned here; or -1 with errno, as folderOf().
    int folder(const QString &path);

private:
    int below(const QString &relative);

    int m_fd = -1;
    QString m_path;
    QString m_real;
    // Folders below by their relative path. Only those reached are kept:
    // one not there yet may be made later.
    QHash<QString, int> m_below;
};
