#pragma once

#include "XlsxCellRange.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class XlsxChart;

// One worksheet of an XlsxDocument, held in memory: cells, column widths and
// charts. Rows and columns count from 1. The document owns its sheets and
// gives each its final, valid name.
class XlsxWorksheet
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    // The width of a column that was never sized, in characters.
    static constexpr double DefaultColumnWidth = 8.43;

    explicit XlsxWorksheet(const QString &name);
    ~XlsxWorksheet();
    XlsxWorksheet(const XlsxWorksheet &) = delete;
    XlsxWorksheet &operator=(const XlsxWorksheet &) = delete;

    QString name() const { return m_name; }

    // Stores the value as given; an invalid QVariant removes the cell. False
    // for a row or column outside 1 .. MaxRows / MaxColumns.
    bool write(int row, int column, const QVariant &value);
    // The stored value; an invalid QVariant where there is no cell.
    QVariant read(int row, int column) const;
    bool hasCell(int row, int column) const;
    // Every cell, ordered by row, then column.
    const std::map<std::pair<int, int>, QVariant> &cells() const { return m_cells; }
    // The smallest range holding every cell (from the first used row and
    // column); invalid for an empty sheet.
    XlsxCellRange dimension() const;

    // Sets every column that holds cells as wide as its longest text (numbers
    // and dates as a spreadsheet shows them); true when a column was sized.
    bool autosizeColumnWidth();
    // Width in characters; DefaultColumnWidth for a column never sized.
    double columnWidth(int column) const;
    QMap<int, double> columnWidths() const { return m_columnWidths; }

    // A new chart whose top-left corner is the cell at row, column counted
    // from 0 (row 0, column 13 is N1), size in pixels; null for a position
    // outside the sheet or an empty size.
    XlsxChart *insertChart(int row, int column, const QSize &size);
    std::vector<const XlsxChart *> charts() const;

    // The text a spreadsheet shows for the value in a cell of general format.
    static QString displayText(const QVariant &value);

private:
    QString m_name;
    std::map<std::pair<int, int>, QVariant> m_cells;
    QMap<int, double> m_columnWidths;
    std::vector<std::unique_ptr<XlsxChart>> m_charts;
};
