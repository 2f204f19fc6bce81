#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>

// A file written completely beside the file it is to replace (or to
// become), and put in its place in one step only once every byte is on the
// disk, so the place holds either the old file whole or the new one: a
// failure at any step, a cancel, a kill or a power cut leaves the old one.
//
// The content waits in a file without a name where the file system makes
// one, which an ended process leaves nowhere; elsewhere (exFAT and vfat
// sticks) in a file of a temporary's name beside the target, which
// PendingTemporaries notes before it is made, so the next start removes
// what a writer killed meanwhile left. A file without a name is noted the
// same way for the moment it is given one on its way into place.
//
// The placed file takes the mode of the file it replaces, and its group
// where the user may give it; a new file the mode every new file of the
// user gets (0666 less the umask). Until then only the user may read the
// temporary. A link in the target's place is followed: the file it names is
// replaced, as the target's other names see it.
//
// One thread at a time.
class ReplacingFile
{
    Q_DECLARE_TR_FUNCTIONS(ReplacingFile)
public:
    explicit ReplacingFile(const QString &target);
    // Discards what was not committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Why nothing can be written at `target`: a folder, a FIFO, a device or
    // a socket in its place ("x is a folder, not a regular file"); empty
    // when it may be tried. Never blocks.
    static QString targetProblem(const QString &target);
    // The file that is replaced when `target` is written: the target as an
    // absolute path, or the file a link there names (through links to links).
    static QString placeOf(const QString &target);
    // Gives the open file the mode of the file at `place` and, where the
    // user may give it, its group; with no file there, the mode every new
    // file of the user gets. False with errno.
    static bool takeModeOf(const QString &place, int fd);

    // Makes the temporary; false with the reason in the system's words
    // (an existing file the user may not write is refused, as is what
    // targetProblem names).
    bool open(QString *error);
    // The temporary, open for reading and writing, unbuffered; after open().
    QFile &file() { return m_file; }
    int handle() const { return m_fd; }
    // The file that is replaced: the target, or the file its link names.
    QString placePath() const { return m_place; }

    // Writes the temporary through to the disk, gives it its mode and puts
    // it in place. False with the reason; the place is then as before and
    // the temporary gone.
    bool commit(QString *error);
    // Drops the temporary; also at destruction.
    void discard();

private:
    void close();

    QString m_place;
    // Empty while the temporary has no name.
    QString m_temporary;
    int m_fd = -1;
    QFile m_file;
};
