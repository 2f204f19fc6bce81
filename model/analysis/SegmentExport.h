#pragma once

#include "CalcResult.h"
#include "KavrolinthCommon.h"
#include "Segment.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>

class Experiment;
class XlsxDocument;

// What the RR export writes of an analysis's current segment, copied from
// the analysis as it stands (its lists are shared, not copied, until either
// side changes them): made on the analysis's thread in a moment, then
// written on any thread while the analysis goes on changing, as a day's
// workbook is. Its texts are the analysis's (translation context
// "Experiment"). See Experiment::toCsvTable and Experiment::toXlsx for what
// each writes.
class SegmentExport
{
    Q_DECLARE_TR_FUNCTIONS(Experiment)
public:
    explicit SegmentExport(const Experiment &analysis);

    QString toCsvTable(const QString &separator, const QString &lineEnd) const;
    void toXlsx(XlsxDocument *doc, KavrolinthCommon::ExportListNameFormat format) const;
    QString xlsxSheetName(KavrolinthCommon::ExportListNameFormat format) const;
    QString recordTimeText() const;
    QString recordBaseName() const;
    QString segmentMark() const;

    // The indicators, for the definitions that name them.
    const QList<CalcResult> &indicators() const { return calcResults; }

private:
    QString getPatientName() const { return patientName; }
    QString getPatientComment() const { return patientComment; }

    // Named as the analysis names them, which the export's code reads.
    QString m_recordPath;
    QString patientName;
    QString patientComment;
    QList<double> peaks;
    QList<int> rrMarked;
    QList<float> rhythmogram;
    QMap<int, int> histogram;
    QList<CalcResult> calcResults;
    QList<float> rrSpectrum;
    QList<float> rrSpectrumFrequencies;
    QList<Segment> segments;
    int currentSegment = 0;
    // The unit the rhythmogram and histogram are in.
    KavrolinthCommon::DimensionRR dimension = KavrolinthCommon::BPM;
};
