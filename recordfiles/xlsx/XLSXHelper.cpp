/*
 * Turns table widgets and QVariant tables into workbooks or CSV text, and workbooks into CSV text.
 * The workbook paths first add a sheet to an XlsxDocument, which makes it the current one, so the
 * writes and the width fitting that follow land on it. The CSV paths build the whole text in
 * memory and quote it through CsvText; those that save pass it on to writeTextWithBom. No state is
 * kept between calls: what one step needs from another travels in the document or the text.
 */
#include "XLSXHelper.h"

#include "CsvText.h"
#include "FileUtilities.h"
#include "TextHelper.h"
#include "XlsxDocument.h"
#include "XlsxWorksheet.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>

namespace {

QString headerText(const QTableWidgetItem *item)
{
    // A table widget has no item for a header section that was never given one; such a section
    // counts as an empty title.
    return item ? item->text() : QString();
}

} // namespace

QVariant XLSXHelper::convertItemToNumber(const QTableWidgetItem *item)
{
    if (!item)
        return QVariant(QString());
    const QString text = item->text();
    QString copy = text;
    // Works on a copy, so a text that turns out not to be a number comes back as it was typed.
    // "1,5" becomes 1.5 and "1,234" becomes 1.234; "1,234.5" turns into "1.234.5", which does not
    // parse, so the original text is returned.
    copy.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = copy.toDouble(&ok);
    return ok ? QVariant(number) : QVariant(text);
}

XlsxDocument *XLSXHelper::tableToXLSX(XlsxDocument *doc, const QTableWidget *table,
                                      const QString &sheetName, bool, int *rowsOut)
{
    if (!doc || !table)
        return doc;
    doc->addSheet(sheetName);
    const bool withRowTitles = table->verticalHeader()->isEnabled();
    const bool withColumnTitles = table->horizontalHeader()->isEnabled();
    // The offsets make room for the titles: with both headers, table cell (0, 0) goes to row 2,
    // column 2; with neither, to row 1, column 1.
    const int rowOffset = withColumnTitles ? 1 : 0;
    const int columnOffset = withRowTitles ? 1 : 0;

    if (withRowTitles) {
        for (int i = 0; i < table->rowCount(); ++i) {
            if (const QTableWidgetItem *item = table->verticalHeaderItem(i))
                doc->write(i + 1 + rowOffset, 1, item->text());
        }
    }
    if (withColumnTitles) {
        for (int j = 0; j < table->columnCount(); ++j) {
            if (const QTableWidgetItem *item = table->horizontalHeaderItem(j))
                doc->write(1, j + 1 + columnOffset, item->text());
        }
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        for (int j = 0; j < table->columnCount(); ++j) {
            // A cell without an item is skipped, so nothing is written at its place in the sheet.
            if (const QTableWidgetItem *item = table->item(i, j))
                doc->write(i + 1 + rowOffset, j + 1 + columnOffset, convertItemToNumber(item));
        }
    }
    if (rowsOut)
        *rowsOut = table->rowCount() + 1;
    // Comes after all the writes, so that titles and cells are both there when the widths are
    // fitted.
    doc->autosizeColumnWidth();
    return doc;
}

XlsxDocument *XLSXHelper::tableToXLSX(const QTableWidget *table, const QString &sheetName,
                                      bool flag, int *rowsOut)
{
    // The document has no parent, so nothing deletes it for the caller. A null table still gives a
    // new document, one without a sheet.
    return tableToXLSX(new XlsxDocument(), table, sheetName, flag, rowsOut);
}

bool XLSXHelper::saveTableToXLSX(const QTableWidget *table, const QString &path,
                                 const QString &sheetName, bool flag)
{
    XlsxDocument doc;
    // The result can be ignored, as it is the same document. A null table adds no sheet, and the
    // save goes ahead all the same.
    tableToXLSX(&doc, table, sheetName, flag);
    return doc.saveAs(path);
}

QString XLSXHelper::tableToCSVString(const QTableWidget *table, bool, const QString &separator,
                                     const QString &lineEnd)
{
    if (!table)
        return {};
    // Whether the header shows once the table does, not whether the table
    // is on screen right now.
    const bool withRowTitles = table->verticalHeader()->isVisibleTo(table);
    const bool withColumnTitles = table->horizontalHeader()->isVisibleTo(table);

    QList<QStringList> lines;
    if (withColumnTitles) {
        QStringList titles;
        // An empty corner cell above the row titles keeps each column title over its own column.
        if (withRowTitles)
            titles.append(QString());
        for (int j = 0; j < table->columnCount(); ++j)
            titles.append(headerText(table->horizontalHeaderItem(j)));
        lines.append(titles);
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        QStringList cells;
        if (withRowTitles && withColumnTitles)
            cells.append(headerText(table->verticalHeaderItem(i)));
        // Cells without an item give empty texts here, so each line has as many cells as the table
        // has columns. Numbers are normalised on the way: "1,50" comes out as "1.5".
        for (int j = 0; j < table->columnCount(); ++j)
            cells.append(convertItemToNumber(table->item(i, j)).toString());
        lines.append(cells);
    }

    QString text;
    for (const QStringList &line : lines)
        text += CsvText::line(line, separator) + lineEnd;
    return text;
}

QList<std::pair<QString, QString>> XLSXHelper::tableHeaderTooltips(const QTableWidget *table)
{
    QList<std::pair<QString, QString>> pairs;
    if (!table)
        return pairs;
    for (int j = 0; j < table->columnCount(); ++j) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(j);
        // A column that lacks either text is left out, so a pair's index need not be its column's
        // index.
        if (item && !item->text().isEmpty() && !item->toolTip().isEmpty())
            pairs.append({item->text(), item->toolTip()});
    }
    return pairs;
}

void XLSXHelper::tableHeaderTooltipsToXLSX(XlsxDocument *doc, const QString &sheetName,
                                           const QTableWidget *table)
{
    // A null table adds no sheet, while a table without tool tips still adds an empty one.
    if (doc && table)
        fillSheet(doc, sheetName, tableHeaderTooltips(table));
}

void XLSXHelper::fillSheet(XlsxDocument *doc, const QString &sheetName,
                           const QList<std::pair<QString, QString>> &pairs)
{
    if (!doc)
        return;
    doc->addSheet(sheetName);
    for (int k = 0; k < pairs.size(); ++k) {
        doc->write(k + 1, 1, pairs[k].first);
        doc->write(k + 1, 2, pairs[k].second);
    }
    doc->autosizeColumnWidth();
}

bool XLSXHelper::dataToXLSX(const QList<NamedSheet> &sheets, const QString &path)
{
    if (sheets.isEmpty())
        return false;
    XlsxDocument doc;
    for (const NamedSheet &sheet : sheets) {
        doc.addSheet(sheet.first);
        const Rows &rows = sheet.second;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                doc.write(r + 1, c + 1, rows[r][c]);
        }
        doc.autosizeColumnWidth();
    }
    // Each addSheet made its sheet the current one, and saveAs opens the workbook on the current
    // sheet, so the choice has to be made after the loop. The name is taken from the document
    // because addSheet may have changed the one asked for. The list is not empty here, as
    // constFirst requires.
    doc.selectSheet(doc.sheetNames().constFirst());
    return doc.saveAs(path);
}

bool XLSXHelper::dataToXLSX(const Rows &rows, const QString &path, const QString &sheetName)
{
    return dataToXLSX(QList<NamedSheet>{{sheetName, rows}}, path);
}

bool XLSXHelper::dataToCSV(const QList<NamedSheet> &sheets, const QString &path,
                           const QString &separator, const QString &lineEnd)
{
    QString text;
    for (const NamedSheet &sheet : sheets) {
        text += CsvText::field(sheet.first, separator) + lineEnd;
        for (const QList<QVariant> &row : sheet.second) {
            // The separator follows each cell, the last one too: with ";" a row of 1 and 2 gives
            // "1;2;". tableToCSVString puts it only between cells.
            for (const QVariant &cell : row)
                text += CsvText::field(cell.toString(), separator) + separator;
            text += lineEnd;
        }
        // The last row has already ended its line, so these two leave two blank lines before the
        // next sheet's name.
        text += lineEnd + lineEnd;
    }
    return writeTextWithBom(path, text);
}

bool XLSXHelper::dataToCSV(const Rows &rows, const QString &path, const QString &sheetName,
                           const QString &separator, const QString &lineEnd)
{
    return dataToCSV(QList<NamedSheet>{{sheetName, rows}}, path, separator, lineEnd);
}

XLSXHelper::Rows XLSXHelper::transpose(const Rows &rows)
{
    // The longest row sets the number of result rows; sizing by the first row would put the writes
    // below out of range when a later row is longer.
    qsizetype width = 0;
    for (const QList<QVariant> &row : rows)
        width = std::max(width, row.size());
    // Filling with empty texts first covers the gaps of short rows: {1, 2, 3} and {4} become {1,
    // 4}, {2, ""}, {3, ""}.
    Rows result(width, QList<QVariant>(rows.size(), QVariant(QString())));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype j = 0; j < rows[i].size(); ++j)
            result[j][i] = rows[i][j];
    }
    return result;
}

bool XLSXHelper::saveXLSXtoCSV(const XlsxDocument *doc, const QString &path,
                               const QString &separator, const QString &lineEnd)
{
    if (!doc)
        return false;
    const QString decimalSeparator = TextHelper::numDecimalSeparator();
    const bool localDecimal = decimalSeparator != QLatin1String(".");
    QString text;
    for (const QString &name : doc->sheetNames()) {
        if (const XlsxWorksheet *sheet = doc->sheet(name)) {
            text += CsvText::field(name, separator) + lineEnd + lineEnd;
            const XlsxCellRange used = sheet->dimension();
            // An empty sheet has an invalid range; 0 as the last row keeps the loop from running,
            // and only the name and the blank lines are written.
            const int lastRow = used.isValid() ? used.lastRow() : 0;
            const int lastColumn = used.isValid() ? used.lastColumn() : 0;
            for (int row = 1; row <= lastRow; ++row) {
                for (int column = 1; column <= lastColumn; ++column) {
                    const QVariant value = sheet->read(row, column);
                    // An unwritten cell adds no text but still gets its separator below, which
                    // keeps later cells in their columns.
                    if (value.isValid()) {
                        QString cell = value.toString();
                        const int type = value.typeId();
                        // QVariant writes a floating-point number with ".", so 2.5 becomes "2,5"
                        // where the system uses a comma. Only cells stored as numbers are changed,
                        // so a text such as "1.2.3" stays as it is. This must come before the
                        // quoting, because the new mark may itself be the separator.
                        if (localDecimal && (type == QMetaType::Double || type == QMetaType::Float))
                            cell.replace(QLatin1Char('.'), decimalSeparator);
                        text += CsvText::field(cell, separator);
                    }
                    text += separator;
                }
                text += lineEnd;
            }
        }
        text += lineEnd + lineEnd;
    }
    return writeTextWithBom(path, text);
}

bool XLSXHelper::writeTextWithBom(const QString &path, const QString &text, QString *error)
{
    return FileUtilities::replaceFile(path, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(),
                                      error);
}
