#pragma once

#include "StoredSegments.h"

#include <QObject>
#include <QString>

#include <functional>

class Experiment;
class RecordOpening;
class RecordSaveFailures;
class RecordsTableWidget;

// The segment edits of the records tree on the records page, made where the
// record's segments are kept: in the open analysis, in the analysis of the
// record being opened once it is read, else in the record's settings file,
// where a refusal is told and the tree shows the segments the file keeps.
// An edit of a record a zip export or import is busy with is refused, with
// the reason. GUI thread only.
class RecordSegmentEdits : public QObject
{
    Q_OBJECT
public:
    // openAnalysis gives the page's open analysis (null when none) at each
    // edit.
    RecordSegmentEdits(std::function<Experiment *()> openAnalysis, RecordOpening *opening,
                       RecordsTableWidget *recordsTable, RecordSaveFailures *saveFailures,
                       QObject *parent = nullptr);

    void change(const QString &recordPath, const StoredSegments::Edit &edit);

private:
    static QString refusal(const QString &recordPath);
    void changeStored(const QString &recordPath, const StoredSegments::Edit &edit);
    void store(Experiment *analysis);
    bool isOpenRecord(const QString &recordPath) const;

    std::function<Experiment *()> m_openAnalysis;
    RecordOpening *m_opening;
    RecordsTableWidget *m_recordsTable;
    RecordSaveFailures *m_saveFailures;
};
