#pragma once

#include "XlsxCellRange.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class XlsxChart;
class XlsxWorksheet;

// A workbook held in memory: worksheets with cells, column widths and
// charts, answering reads of what was written, and written to an .xlsx file
// by saveAs. Rows and columns count from 1; chart anchors from 0.
//
// Sheet names are made acceptable to spreadsheet programs when they are
// added: the characters []:*?/\ and control characters become "_", leading
// and trailing apostrophes are dropped, an empty name becomes "Sheet", the
// name is cut to 31 characters, and a name already in use (ignoring case)
// gets " (2)", " (3)", ... so a new sheet never replaces another.
class XlsxDocument : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxSheetNameLength = 31;

    explicit XlsxDocument(QObject *parent = nullptr);
    ~XlsxDocument() override;

    // Adds a worksheet at the end and makes it the current one. Never fails:
    // the returned sheet carries the name it got (see above), which may
    // differ from the one asked for.
    XlsxWorksheet *addSheet(const QString &name = QString());
    // Makes a sheet current: a sheet just added under this name stays
    // current (so addSheet(x) then selectSheet(x) keeps the new sheet even
    // when x was taken), else the sheet of that name (exact, then ignoring
    // case), else the first sheet that was added under that name. False when
    // none matches.
    bool selectSheet(const QString &name);
    QStringList sheetNames() const;
    // Null when the document has no sheets.
    XlsxWorksheet *currentWorksheet() const;
    XlsxWorksheet *sheet(const QString &name) const;

    // On the current sheet. write adds a sheet "Sheet1" to an empty
    // document first; see XlsxWorksheet for the rest.
    bool write(int row, int column, const QVariant &value);
    QVariant read(int row, int column) const;
    XlsxCellRange dimension() const;
    bool autosizeColumnWidth();
    // A chart on the current sheet, top-left corner at the 0-based row and
    // column, size in pixels; null without a current sheet.
    XlsxChart *insertChart(int row, int column, const QSize &size);

    // Writes the workbook, opening on the current sheet (folder created when
    // missing); an existing file is replaced only once the new one is
    // complete. A workbook without sheets is saved with one empty sheet
    // "Sheet1". False, with errorString(), when the file could not be written.
    bool saveAs(const QString &path);
    QString errorString() const { return m_errorString; }

private:
    QString uniqueSheetName(const QString &asked) const;

    struct SheetEntry
    {
        std::unique_ptr<XlsxWorksheet> sheet;
        QString askedName;
    };
    std::vector<SheetEntry> m_sheets;
    int m_current = -1;
    // The current sheet was made by addSheet, not chosen by selectSheet.
    bool m_currentJustAdded = false;
    QString m_errorString;
};
