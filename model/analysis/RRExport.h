#pragma once

#include "SpectrumBand.h"

#include <QList>
#include <QString>

class Experiment;

// The parts of the RR-interval export that do not belong to one segment.
class RRExport
{
public:
    static QString separator() { return QStringLiteral(";"); }
    static QString lineEnd() { return QStringLiteral("\r\n"); }

    // Appends the definitions block to csv: a blank line, one line per band
    // (its limits in Hz and its description), two blank lines, one line per
    // indicator of openAnalysis (name and description; none without an open
    // analysis) and a blank line.
    static void appendDefinitionsCsv(QString &csv, const QList<SpectrumBand> &bands,
                                     const Experiment *openAnalysis);
    // The band's description; the human ones serve rodent records as well.
    static QString bandDescription(const QString &bandName);
};
