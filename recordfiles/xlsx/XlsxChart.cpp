/*
 * Records where a chart stands and splits a cell range into one series per column, storing only
 * ranges and sheet pointers, not cell values, so the sheets must outlive the use of the series.
 */
#include "XlsxChart.h"

XlsxChart::XlsxChart(const XlsxWorksheet *sheet, int row, int column, const QSize &size)
    : m_sheet(sheet), m_row(row), m_column(column), m_size(size)
{
}

bool XlsxChart::addSeries(const XlsxCellRange &range, const XlsxWorksheet *sheet,
                          bool headerH, bool headerV, bool swapHeaders)
{
    Q_UNUSED(swapHeaders)
    if (!range.isValid())
        return false;
    // For B2:D10 with both headers the values start at C3: the series are C3:C10 and D3:D10, both
    // with categories B3:B10, named by C2 and D2.
    const int firstDataRow = range.firstRow() + (headerH ? 1 : 0);
    const int firstDataColumn = range.firstColumn() + (headerV ? 1 : 0);
    if (firstDataRow > range.lastRow() || firstDataColumn > range.lastColumn())
        return false;

    const XlsxWorksheet *source = sheet ? sheet : m_sheet;
    const XlsxCellRange categories = headerV
        ? XlsxCellRange(firstDataRow, range.firstColumn(), range.lastRow(), range.firstColumn())
        : XlsxCellRange();
    for (int column = firstDataColumn; column <= range.lastColumn(); ++column) {
        Series series;
        series.sheet = source;
        series.values = XlsxCellRange(firstDataRow, column, range.lastRow(), column);
        series.categories = categories;
        if (headerH)
            series.name = XlsxCellRange(range.firstRow(), column, range.firstRow(), column);
        m_series.append(series);
    }
    return true;
}
