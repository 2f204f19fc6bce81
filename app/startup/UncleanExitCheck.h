#pragma once

#include "EdfRecordRepair.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QFile;

// Knows whether the program's last run ended cleanly. A marker file in the
// data folder says the program runs; a clean end of main() removes it. Found
// at a start, it means the last run was killed, crashed or lost its power
// while it may have been writing records, and a record cut off between a
// data record's write and its header's count is one record longer than its
// header says, which other readers refuse whole. Such a start repairs every
// record of the records folder before anything lists them.
//
// The marker names the files being recorded, from a recording's start to its
// stop (FilesInUse): a record the repair cannot mend is named to the user
// only when the killed run was writing it. Any other file the repair cannot
// read (a file of another program named ".edf", bytes that never were a
// record) the crash did not leave, and only the console mentions it.
//
// One per process, made after the running-application check and kept until
// main() ends. GUI thread only.
class UncleanExitCheck
{
public:
    // Notes whether the marker is there, then writes it. A marker that cannot
    // be written costs the repair after a crash of this run, which a start-up
    // notice (UserNotices) says; one that is no regular file (a FIFO, a
    // folder) is not opened and counts as found. A link in its place counts
    // as found too and is replaced, unless it leads to such a special file;
    // it is never written through, also when it cannot be removed (then the
    // notice says why).
    explicit UncleanExitCheck(const QString &dataFolder);
    // Removes the marker this run wrote.
    ~UncleanExitCheck();
    Q_DISABLE_COPY_MOVE(UncleanExitCheck)

    // dataFolder + ".running".
    static QString markerPath(const QString &dataFolder);
    // The start-up notice about a marker that cannot be written.
    static QString markerText(const QString &marker, const QString &reason);
    // What the marker of a run holds: its process id on the first line,
    // then a line "recording", a tab and the percent-encoded path for each
    // file it is recording.
    static QByteArray markerContent(qint64 pid, const QStringList &recording);
    // The files a marker names as being recorded; none for a marker of
    // another form.
    static QStringList recordingIn(const QByteArray &content);

    bool previousRunUnclean() const { return m_previousRunUnclean; }
    // The files the last run was recording when it ended without its clean
    // end.
    const QStringList &previousRecording() const { return m_previousRecording; }

    // Tests only: called with the marker's path just before it is opened to
    // be written, after a link in its place was removed, so that a test can
    // put one back there as another process could. Empty in the program.
    static inline std::function<void(const QString &marker)> beforeOpen;

    // Only after an unclean exit: repairs every record of the folder and its
    // sub-folders (a console entry for each file repaired or found
    // unrepairable; files open in this process are never touched) and
    // returns the records the last run was writing that could not be
    // repaired. Once the event loop runs they are named to the user, with
    // the reasons, in a warning.
    QList<EdfRecordRepair::Result> repairRecords(const QString &recordsFolder) const;

private:
    // Opens the marker to be written, only as a regular file of its own.
    static bool openMarker(QFile &marker, QString *reason);
    // The marker written anew with the files being recorded now.
    void noteRecording();

    QString m_marker;
    bool m_previousRunUnclean = false;
    bool m_written = false;
    QStringList m_previousRecording;
    bool m_toldUnwritable = false;
    // The marker's writes, from whichever thread a recording starts on.
    QMutex m_writing;
};
