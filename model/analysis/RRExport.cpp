/*
 * Builds the parts of the export shared by its segments: band and indicator definitions as CSV
 * text or as a worksheet, rows of band limits, the segment order and the final text file.
 * Overloads taking an Experiment first reduce it to an optional list of indicators and pass that
 * on, so the building code reads nothing from the analysis itself. No state is kept here; results
 * go into the caller's string or document.
 */
#include "RRExport.h"

#include "CsvText.h"
#include "Experiment.h"
#include "XLSXHelper.h"
#include "XlsxDocument.h"

#include <QCoreApplication>

#include <utility>

namespace {

// No analysis and an analysis without indicators stay distinct: the CSV block looks the same for
// both, but the sheet is left out only for the first.
std::optional<QList<CalcResult>> indicatorsOf(const Experiment *openAnalysis)
{
    return openAnalysis ? std::optional(openAnalysis->calcResults) : std::nullopt;
}

} // namespace

void RRExport::appendDefinitionsCsv(QString &csv, const QList<SpectrumBand> &bands,
                                    const Experiment *openAnalysis)
{
    appendDefinitionsCsv(csv, bands, indicatorsOf(openAnalysis));
}

void RRExport::appendDefinitionsCsv(QString &csv, const QList<SpectrumBand> &bands,
                                    const std::optional<QList<CalcResult>> &indicators)
{
    const QString s = separator();
    const QString e = lineEnd();
    const QString hz = hertzText();
    // This gives a blank line only if csv already ends with a line end; otherwise it just ends the
    // last line.
    csv += e;
    for (const SpectrumBand &band : bands) {
        csv += CsvText::line({QLatin1Char('[') + band.name + QStringLiteral("min]"),
                              QString::number(band.range.x(), 'g', 6), hz,
                              QLatin1Char('[') + band.name + QStringLiteral("max]"),
                              QString::number(band.range.y(), 'g', 6), hz, bandDescription(band.name)},
                             s)
             + e;
    }
    csv += e + e;
    if (indicators) {
        for (const CalcResult &result : *indicators)
            csv += CsvText::line({result.name, result.description}, s) + e;
    }
    csv += e;
}

QString RRExport::bandDescription(const QString &bandName)
{
    // Band "LF" gives the key "HumanLFDescription". translate() returns the key itself when no
    // translation is loaded for it.
    const QByteArray key = QStringLiteral("Human%1Description").arg(bandName).toUtf8();
    return QCoreApplication::translate("Generic", key.constData());
}

QString RRExport::hertzText()
{
    return QCoreApplication::translate("Generic", "Hz");
}

bool RRExport::itemOrderLess(const Item &a, const Item &b)
{
    // Equal texts give false both ways, as a sort's strict ordering needs.
    return QString::compare(a.recordPath + QString::number(a.segment),
                            b.recordPath + QString::number(b.segment), Qt::CaseSensitive)
        < 0;
}

void RRExport::writeBandRangesXlsx(XlsxDocument *doc, const QList<SpectrumBand> &bands, int row,
                                   int column)
{
    if (!doc)
        return;
    const QString hz = hertzText();
    // With row 1, the first band takes rows 3 and 4, the second rows 5 and 6.
    row += 2;
    for (const SpectrumBand &band : bands) {
        doc->write(row, column, QLatin1Char('[') + band.name + QStringLiteral("min]"));
        doc->write(row, column + 1, band.range.x());
        doc->write(row, column + 2, hz);
        doc->write(row + 1, column, QLatin1Char('[') + band.name + QStringLiteral("max]"));
        doc->write(row + 1, column + 1, band.range.y());
        doc->write(row + 1, column + 2, hz);
        row += 2;
    }
}

void RRExport::addDefinitionsSheet(XlsxDocument *doc, const QString &sheetName,
                                   const QList<SpectrumBand> &bands, const Experiment *openAnalysis)
{
    addDefinitionsSheet(doc, sheetName, bands, indicatorsOf(openAnalysis));
}

void RRExport::addDefinitionsSheet(XlsxDocument *doc, const QString &sheetName,
                                   const QList<SpectrumBand> &bands,
                                   const std::optional<QList<CalcResult>> &indicators)
{
    // An empty indicator list passes, and the sheet then holds the bands alone.
    if (!doc || !indicators)
        return;
    QList<std::pair<QString, QString>> definitions;
    definitions.reserve(indicators->size() + bands.size());
    for (const CalcResult &result : *indicators)
        definitions.append({result.name, result.description});
    // One row covers both limits of a band, without their values; arg() fills both %1 places.
    for (const SpectrumBand &band : bands)
        definitions.append({QStringLiteral("[%1min], [%1max]").arg(band.name),
                            bandDescription(band.name)});
    XLSXHelper::fillSheet(doc, sheetName, definitions);
}

bool RRExport::writeCsvFile(const QString &path, const QString &text, QString *error)
{
    // The byte-order mark lets spreadsheet programs recognise the text as UTF-8.
    return XLSXHelper::writeTextWithBom(path, text, error);
}
