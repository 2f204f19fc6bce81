#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class QTableWidget;
class QTableWidgetItem;
class XlsxDocument;

// Writes tables as spreadsheet workbooks and as CSV text: the contents of a
// QTableWidget, or plain tables of QVariant cells, one or several named
// sheets at a time, and turns a workbook back into CSV text. Worksheet rows
// and columns count from 1, table rows and columns from 0. GUI thread only
// (it reads widgets).
class XLSXHelper
{
public:
    using Rows = QList<QList<QVariant>>;
    using NamedSheet = std::pair<QString, Rows>;

    XLSXHelper() = delete;

    // The item's text as a double when it is a number once every "," is read
    // as "." (C locale, white space around allowed); else its text unchanged.
    // A null item gives an empty text.
    static QVariant convertItemToNumber(const QTableWidgetItem *item);

    // Adds a sheet to doc and fills it from the table: with an enabled
    // vertical header its row titles go to column 1, with an enabled
    // horizontal header its column titles to row 1, and the cells follow
    // right of and below them (converted by convertItemToNumber). rowsOut,
    // when given, receives the table's row count + 1. Returns doc; does
    // nothing for a null doc or table. The bool is unused.
    static XlsxDocument *tableToXLSX(XlsxDocument *doc, const QTableWidget *table,
                                     const QString &sheetName, bool = false,
                                     int *rowsOut = nullptr);
    // The same on a new document, which the caller owns.
    static XlsxDocument *tableToXLSX(const QTableWidget *table, const QString &sheetName,
                                     bool = false, int *rowsOut = nullptr);
    // tableToXLSX onto a document used only to be saved at path.
    static bool saveTableToXLSX(const QTableWidget *table, const QString &path,
                                const QString &sheetName, bool = false);
    // One line per table row, with a line of column titles first when the
    // horizontal header is visible and the row titles in front when both
    // headers are; cells joined by separator, every line ended by lineEnd.
    // A cell that holds the separator, a quote or a line end stands in
    // quotes (CsvText). Numbers use ".". The bool is unused.
    static QString tableToCSVString(const QTableWidget *table, bool, const QString &separator,
                                    const QString &lineEnd);

    // (title, tool tip) of every column whose header item has both.
    static QList<std::pair<QString, QString>> tableHeaderTooltips(const QTableWidget *table);
    static void tableHeaderTooltipsToXLSX(XlsxDocument *doc, const QString &sheetName,
                                          const QTableWidget *table);

    // A new sheet with pair k in row k: first text in column 1, second in 2.
    static void fillSheet(XlsxDocument *doc, const QString &sheetName,
                          const QList<std::pair<QString, QString>> &pairs);

    // One sheet per pair, cell (r, c) of a table to row r + 1, column c + 1;
    // saved to path with the first sheet current. False for no sheets or a
    // failed save.
    static bool dataToXLSX(const QList<NamedSheet> &sheets, const QString &path);
    static bool dataToXLSX(const Rows &rows, const QString &path, const QString &sheetName);

    // UTF-8 text with byte-order mark: per sheet its name and lineEnd, then
    // every row as its cells' texts each followed by separator, and lineEnd;
    // two more lineEnds after each sheet. Texts are quoted as CsvText quotes
    // them. False when the file does not open.
    static bool dataToCSV(const QList<NamedSheet> &sheets, const QString &path,
                          const QString &separator, const QString &lineEnd);
    static bool dataToCSV(const Rows &rows, const QString &path, const QString &sheetName,
                          const QString &separator, const QString &lineEnd);

    // Rows become columns; missing cells of short rows become empty texts.
    static Rows transpose(const Rows &rows);

    // The workbook as UTF-8 text with byte-order mark: per sheet its name and
    // two lineEnds, then rows 1 .. its last used row, each column up to the
    // last used one followed by separator (a decimal number with the system
    // decimal separator), each row ended by lineEnd, and two lineEnds after
    // the sheet; texts quoted as CsvText quotes them. False for a null doc or
    // a file that does not open.
    static bool saveXLSXtoCSV(const XlsxDocument *doc, const QString &path,
                              const QString &separator, const QString &lineEnd);

    // Replaces the file at path with text as UTF-8 after a byte-order mark,
    // which spreadsheet programs need to read it as UTF-8; the text is written
    // as given. An existing file is replaced only once the new one is
    // complete. False, with the reason in *error (when given), when it was
    // not written.
    static bool writeTextWithBom(const QString &path, const QString &text,
                                 QString *error = nullptr);
};
