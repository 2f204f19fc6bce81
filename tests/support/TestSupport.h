#pragma once

#include <QList>
#include <QString>

namespace kavtest {

// Absolute path of a file in the shared test data folder (read-only inputs:
// copy a file to a QTemporaryDir before writing beside it).
QString sharedDataPath(const QString &relativePath);

// The shared reference ECG ("ecg/mitdb-100.i16": 360 Hz, uV, R waves
// upward); empty when it cannot be read.
QList<float> referenceEcg();

// Message for QVERIFY2 when a file cannot be opened.
QByteArray msgCannotOpen(const QString &path, const QString &reason);

// The whole content of a file, once the settings writes of it on their way
// have ended; "<cannot open PATH>" when it cannot be read,
// so that a comparison with the expected bytes fails with a telling message.
QByteArray fileContent(const QString &path);

// Replaces the file's content; false when it cannot be written.
bool writeFileContent(const QString &path, const QByteArray &content);

// The piece written again and again until the text holds at least `bytes`
// (a long text of a file: a comment pasted whole, records by the thousand).
QByteArray repeatedTo(const QByteArray &piece, qsizetype bytes);

// The bytes of an EDF+ or BDF+ file with its start date and time blanked,
// in the recording field and in the header's own fields: two writes of the
// same record at different moments compare equal.
QByteArray withoutStartTime(QByteArray record);

// The permission bits of the file (a link followed); -1 when it cannot be
// looked at.
int fileMode(const QString &path);
bool setFileMode(const QString &path, int mode);
// The file's group (a link followed); -1 when it cannot be looked at.
long fileGroup(const QString &path);
bool setFileGroup(const QString &path, long group);
// The process's umask for a scope.
class Umask
{
public:
    explicit Umask(unsigned mask);
    ~Umask();
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    unsigned m_previous;
};

// A group other than the process's own that it may give its files: any as
// root, else one of its supplementary groups; -1 when there is none.
long anotherGroup();

// How many descriptors of this process lead to the file at path, including
// those that still hold it after its name was removed ("PATH (deleted)").
int descriptorsOn(const QString &path);
// The file the descriptor of this process leads to, as the system names it
// ("PATH (deleted)" once its name was removed); empty where it is none.
QString descriptorTarget(int fd);

// The file at `path` made anew: the same name and content under another
// inode number, as a stick shows its files after a new mount. False when it
// cannot be.
bool numberedAnew(const QString &path);

// A folder this process may make files in on another device (another file
// system) than `path`: /dev/shm, the temporary folder or the test's own, the
// first that is one; empty where the machine has none. It stands in for a
// stick, or for the empty folder a stick is mounted on.
QString folderOnAnotherDevice(const QString &path);

// How many threads of this process bear the name (as the system keeps it:
// its first 15 bytes), a QThread's object name among them.
int threadsNamed(const QString &name);

// The resident memory of this process, now and at its peak since the last
// resetResidentPeak() (or its start), in KiB; -1 where the system does not
// tell it.
long residentKiB();
long residentPeakKiB();
// The peak becomes the resident memory of now (Linux 4.0 and later): what
// follows is measured apart. False where it cannot be reset.
bool resetResidentPeak();
// False in a build with AddressSanitizer, whose red zones and quarantine of
// freed blocks make the resident figures its own, not the program's: a bound
// on them holds for the program as users run it.
constexpr bool residentSizesAreTheProgramsOwn()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// Lets queued connections run: events posted so far, then those their
// handlers post in turn, `rounds` passes deep.
void deliverQueued(int rounds = 2);

} // namespace kavtest
