#pragma once

#include <QString>

// A rectangle of worksheet cells, rows and columns counted from 1 ("A1" is
// row 1, column 1). A default-constructed range, or one parsed from a text
// that is not a cell reference, is invalid.
class XlsxCellRange
{
public:
    XlsxCellRange() = default;
    // The corners in any order; invalid when a number is below 1.
    XlsxCellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // "B2", "B2:B40" or "$H$3:$I$12" (the "$" marks are ignored).
    explicit XlsxCellRange(const QString &reference);

    bool isValid() const;
    int firstRow() const { return m_firstRow; }
    int firstColumn() const { return m_firstColumn; }
    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    // 0 for an invalid range.
    int rowCount() const;
    int columnCount() const;

    // "B2:B40", or "B2" for a single cell; empty for an invalid range.
    QString toString() const;

    // The column's letters: 1 gives "A", 27 gives "AA"; empty below 1.
    static QString columnName(int column);
    // The inverse of columnName, case-insensitive; 0 for anything else.
    static int columnNumber(const QString &letters);

    bool operator==(const XlsxCellRange &other) const = default;

private:
    int m_firstRow = 0;
    int m_firstColumn = 0;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};
