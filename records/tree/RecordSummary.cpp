#include "RecordSummary.h"

#include <QCoreApplication>

RecordSummary::RecordSummary(const QString &edfPath)
    : ExperimentBase(edfPath + QStringLiteral(".settings"), false)
{
    // A day's R peaks are megabytes of the file; a refresh reads every record's.
    readsOwnRecordsOnly = true;
    reload();
}

QList<Segment> RecordSummary::segments() const
{
    QList<Segment> list = Segment::listFromText(getSegmentsData());
    if (list.isEmpty())
        list.append(defaultSegment());
    return list;
}

Segment RecordSummary::defaultSegment()
{
    return {QCoreApplication::translate("Experiment", "Отрезок") + QStringLiteral(" 1"), 0};
}
