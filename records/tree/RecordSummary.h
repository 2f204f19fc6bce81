#pragma once

#include "ExperimentBase.h"
#include "Segment.h"

#include <QList>

// What a records-tree row shows of a record: the patient fields and the
// segment list of its settings file (the record path + ".settings"), read
// without opening the signal and without finding R peaks. A refresh walks
// every record of the folder, so a file is read only at its ends, its stored
// peaks skipped unread, and a file read before is not read again while it
// is the same file with the same size and times (a write changes one of
// them). Never writes the file.
class RecordSummary : public ExperimentBase
{
    Q_OBJECT

    KAV_SETTING(QString, SegmentsData, "")
    Q_CLASSINFO("SegmentsDataNotVisible", "true")

public:
    // Reads edfPath + ".settings" (after the writes of it on their way); a
    // missing or unreadable file leaves the patient fields empty.
    explicit RecordSummary(const QString &edfPath);

    // The stored segments, or the analysis's single default segment when the
    // file holds none, so every record shows at least one.
    QList<Segment> segments() const;
    // The default segment of a record without stored segments; the same
    // name the record analysis gives it, so the row and the opened analysis
    // agree.
    static Segment defaultSegment();
};
