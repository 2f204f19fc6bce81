#include "Experiment.h"

#include "SegmentExport.h"

// The export of the current segment is made from a copy of what it
// writes, which the RR export takes to write on a worker.

QString Experiment::recordBaseName() const
{
    return SegmentExport(*this).recordBaseName();
}

QString Experiment::segmentMark() const
{
    return SegmentExport(*this).segmentMark();
}

QString Experiment::toCsvTable(const QString &separator, const QString &lineEnd) const
{
    return SegmentExport(*this).toCsvTable(separator, lineEnd);
}

QString Experiment::recordTimeText() const
{
    return SegmentExport(*this).recordTimeText();
}

QString Experiment::xlsxSheetName(KavrolinthCommon::ExportListNameFormat format) const
{
    return SegmentExport(*this).xlsxSheetName(format);
}

void Experiment::toXlsx(XlsxDocument *doc, KavrolinthCommon::ExportListNameFormat format) const
{
    SegmentExport(*this).toXlsx(doc, format);
}
