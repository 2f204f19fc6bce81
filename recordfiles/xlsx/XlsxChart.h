#pragma once

#include "XlsxCellRange.h"

#include <QList>
#include <QSize>
#include <QString>

class XlsxWorksheet;

// A chart placed on a worksheet: vertical bars over cell ranges of a sheet.
// The worksheet owns it (XlsxWorksheet::insertChart); it is written to the
// file when the workbook is saved.
class XlsxChart
{
public:
    enum ChartType {
        ColumnChart, // vertical bars, one colour per series
    };

    // One data series: the values and optionally their category labels and
    // the cell that names the series.
    struct Series
    {
        const XlsxWorksheet *sheet = nullptr; // where the ranges are
        XlsxCellRange values;
        XlsxCellRange categories;             // invalid: categories 1, 2, ...
        XlsxCellRange name;                   // invalid: no name
    };

    // row and column of the top-left corner count from 0; size in pixels.
    XlsxChart(const XlsxWorksheet *sheet, int row, int column, const QSize &size);

    void setChartType(ChartType type) { m_type = type; }
    ChartType chartType() const { return m_type; }
    void setChartTitle(const QString &title) { m_title = title; }
    QString chartTitle() const { return m_title; }

    // Adds one series per column of the range, the values running down the
    // column. headerV: the range's first column holds the categories of every
    // series instead of values; headerH: its first row names the series.
    // swapHeaders is taken for callers that pass the full flag set and does
    // not change this layout. sheet: where the range is, null for the chart's
    // own sheet. False, adding nothing, for an invalid range or one that the
    // headers leave without values.
    bool addSeries(const XlsxCellRange &range, const XlsxWorksheet *sheet = nullptr,
                   bool headerH = false, bool headerV = false, bool swapHeaders = false);
    QList<Series> series() const { return m_series; }

    const XlsxWorksheet *worksheet() const { return m_sheet; }
    int anchorRow() const { return m_row; }
    int anchorColumn() const { return m_column; }
    QSize size() const { return m_size; }

private:
    const XlsxWorksheet *m_sheet;
    int m_row;
    int m_column;
    QSize m_size;
    ChartType m_type = ColumnChart;
    QString m_title;
    QList<Series> m_series;
};
