#pragma once

#include "ExperimentBase.h"
#include "Segment.h"

#include <QList>

#include <optional>

// What a records-tree row shows of a record: the patient fields (the
// beginning of each, ShownText::kept) and the segment list of its settings
// file (the record path + ".settings"), read without opening the signal and
// without finding R peaks. A refresh walks
// every record of the folder, so a file is read only at its ends, its stored
// peaks skipped unread, a subject or comment read no further than its
// beginning (a comment of megabytes costs a few blocks of memory), and a
// file read before is not read again while it
// is the same file with the same size and times (a write changes one of
// them). Never writes the file. Made on the window's thread, which tells a
// damaged file; readWhole() reads on any thread, and what one thread read
// is known to all.
class RecordSummary : public ExperimentBase
{
    Q_OBJECT

    KAV_SETTING(QString, SegmentsData, "")
    Q_CLASSINFO("SegmentsDataNotVisible", "true")

public:
    // One state of a regular file. Every write of a settings file replaces
    // it (another inode) or changes its size or times, and the change time
    // cannot be set back by hand.
    struct FileState
    {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileState &other) const = default;
    };
    // What a row shows, a value any thread may pass on, with the state of
    // the file it was read from (none for a missing or special file).
    struct Shown
    {
        QString patientName;
        QString patientComment;
        QList<Segment> segments;
        std::optional<FileState> state;
        // Why the file could not be read completely (what was read before
        // shows), for tellProblem() on the window's thread; empty when it
        // was read whole. nothingRead: none of it was read.
        QString problem;
        bool nothingRead = false;
    };

    // Reads edfPath + ".settings" (after the writes of it on their way); a
    // missing or unreadable file leaves the patient fields empty.
    explicit RecordSummary(const QString &edfPath);

    // The stored segments, or the analysis's single default segment when the
    // file holds none, so every record shows at least one.
    QList<Segment> segments() const;
    Shown shown() const;

    // What a row shows of the record when its settings file was read before
    // and is still as it was then, without reading it; none otherwise.
    static std::optional<Shown> known(const QString &edfPath);
    // Reads the record's settings file on any thread, as the constructor
    // does; a file that cannot be read or is damaged shows what was read
    // of it, its problem to be told on the window's thread
    // (tellProblem). None when stopped (asked between the pieces of the
    // file) ended the reading.
    static std::optional<Shown> readWhole(const QString &edfPath, const VXSettings::StopCheck &stopped = {});
    // Tells what went wrong in reading the settings file of `shown`, as the
    // constructor tells it (the console; where nothing was read, the
    // notice of DamagedSettingsFiles). Window's thread.
    static void tellProblem(const QString &edfPath, const Shown &shown);
    // Whether the record's settings file is still in the state `shown` was
    // read from (after the writes of it on their way).
    static bool unchanged(const QString &edfPath, const Shown &shown);
    // Whether reading the record's settings file takes a few milliseconds
    // at most: it was read before and is as it was then, or it is small
    // (missing, or not a regular file). A comment of megabytes makes it long.
    static bool quickToRead(const QString &edfPath);
    // The size of a settings file quick to read: two days' R peaks.
    static constexpr qint64 kQuickToReadBytes = 2 * 1024 * 1024;

private:
    // reported: a file read incompletely is told (the window's thread only);
    // otherwise its problem is kept for tellProblem(). Either way its values
    // show as far as they were read.
    RecordSummary(const QString &edfPath, bool reported, const StopCheck &stopped);

    std::optional<FileState> m_state;
    bool m_complete = true;
    bool m_stopped = false;
    QString m_problem;
    bool m_nothingRead = false;
};
