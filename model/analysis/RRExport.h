#pragma once

#include "CalcResult.h"
#include "SpectrumBand.h"

#include <QList>
#include <QString>

#include <optional>

class Experiment;
class XlsxDocument;

// The parts of the RR-interval export that do not belong to one segment.
class RRExport
{
public:
    // One exported segment: the record file and the segment's index in it.
    struct Item
    {
        QString recordPath;
        int segment = 0;
    };

    static QString separator() { return QStringLiteral(";"); }
    static QString lineEnd() { return QStringLiteral("\r\n"); }
    // The frequency unit written beside band limits.
    static QString hertzText();

    // The export's order: by the record path followed by the segment index
    // as text (case-sensitive), so index 10 of a record comes before index 2.
    static bool itemOrderLess(const Item &a, const Item &b);

    // Appends the definitions block to csv: a blank line, one line per band
    // (its limits in Hz and its description), two blank lines, one line per
    // indicator of openAnalysis (name and description; none without an open
    // analysis) and a blank line.
    static void appendDefinitionsCsv(QString &csv, const QList<SpectrumBand> &bands,
                                     const Experiment *openAnalysis);
    // The same with the open analysis's indicators copied (none: no open
    // analysis), for an export written on another thread.
    static void appendDefinitionsCsv(QString &csv, const QList<SpectrumBand> &bands,
                                     const std::optional<QList<CalcResult>> &indicators);
    // Writes the band limits into doc's current sheet from row + 2 on, two
    // rows per band: "[<name>min]", the lower limit and the unit in columns
    // column .. column + 2, below it "[<name>max]", the upper limit and the unit.
    static void writeBandRangesXlsx(XlsxDocument *doc, const QList<SpectrumBand> &bands,
                                    int row, int column);
    // With an open analysis, adds the sheet sheetName: from row 1, per
    // indicator of openAnalysis its name (column A) and description (B), then
    // per band "[<name>min], [<name>max]" and the band's description; the
    // columns are fitted. Without one (several segments exported) nothing.
    static void addDefinitionsSheet(XlsxDocument *doc, const QString &sheetName,
                                    const QList<SpectrumBand> &bands,
                                    const Experiment *openAnalysis);
    static void addDefinitionsSheet(XlsxDocument *doc, const QString &sheetName,
                                    const QList<SpectrumBand> &bands,
                                    const std::optional<QList<CalcResult>> &indicators);
    // Replaces the file at path with the text as UTF-8 after a byte-order
    // mark; an existing file is replaced only once the new one is complete.
    // False, with the reason in *error (when given), when it was not written.
    static bool writeCsvFile(const QString &path, const QString &text, QString *error = nullptr);

    // The band's description; the human ones serve rodent records as well.
    static QString bandDescription(const QString &bandName);
};
