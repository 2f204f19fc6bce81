/*
 * Keeps a sheet's cells in a map sorted by row, then column, and derives the used range and the
 * column widths from it. write() is the way in and refuses positions outside the sheet, so the
 * other methods can rely on valid keys. autosizeColumnWidth() measures the texts from
 * displayText(), the same function the file writer falls back on for cells it stores as text.
 */
#include "XlsxWorksheet.h"

#include "XlsxChart.h"

#include <QDateTime>
#include <QStringTokenizer>

#include <algorithm>

namespace {
// Beyond this a spreadsheet refuses to widen a column.
constexpr double MaxColumnWidth = 255.0;
// Room for the cell margins, in characters.
constexpr double ColumnPadding = 1.5;
} // namespace

XlsxWorksheet::XlsxWorksheet(const QString &name) : m_name(name)
{
}

// Defined here because destroying the unique_ptrs needs the complete XlsxChart, which the header
// only declares.
XlsxWorksheet::~XlsxWorksheet() = default;

bool XlsxWorksheet::write(int row, int column, const QVariant &value)
{
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        return false;
    // An empty string is still a valid QVariant, so it is stored as a cell and counts in
    // dimension().
    if (!value.isValid())
        m_cells.erase({row, column});
    else
        m_cells[{row, column}] = value;
    return true;
}

QVariant XlsxWorksheet::read(int row, int column) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? QVariant() : it->second;
}

bool XlsxWorksheet::hasCell(int row, int column) const
{
    return m_cells.count({row, column}) > 0;
}

XlsxCellRange XlsxWorksheet::dimension() const
{
    if (m_cells.empty())
        return {};
    // The sort order gives the rows from the first and last key; columns need a scan. Cells (2,5)
    // and (4,3) give rows 2 to 4 and columns 3 to 5.
    const int firstRow = m_cells.begin()->first.first;
    const int lastRow = m_cells.rbegin()->first.first;
    int firstColumn = MaxColumns;
    int lastColumn = 1;
    for (const auto &[position, value] : m_cells) {
        firstColumn = std::min(firstColumn, position.second);
        lastColumn = std::max(lastColumn, position.second);
    }
    return XlsxCellRange(firstRow, firstColumn, lastRow, lastColumn);
}

bool XlsxWorksheet::autosizeColumnWidth()
{
    QMap<int, qsizetype> longest;
    for (const auto &[position, value] : m_cells) {
        qsizetype length = 0;
        // A multi-line text is as wide as its longest line; no column is
        // wider than the widest, so a long text is looked at no further.
        const QString text = displayText(value);
        for (const QStringView line : QStringTokenizer(text, QLatin1Char('\n'))) {
            length = std::max(length, line.size());
            if (double(length) >= MaxColumnWidth)
                break;
        }
        // A new entry starts at 0, so a column holding only empty texts is still sized, to the
        // padding alone.
        qsizetype &column = longest[position.second];
        column = std::max(column, length);
    }
    // Replaces any earlier width: a longest line of 4 characters gives 5.5, one of 300 is held at
    // 255.
    for (auto it = longest.cbegin(); it != longest.cend(); ++it)
        m_columnWidths[it.key()] = std::min(MaxColumnWidth, double(it.value()) + ColumnPadding);
    return !longest.isEmpty();
}

double XlsxWorksheet::columnWidth(int column) const
{
    return m_columnWidths.value(column, DefaultColumnWidth);
}

XlsxChart *XlsxWorksheet::insertChart(int row, int column, const QSize &size)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns || size.isEmpty())
        return nullptr;
    // The vector holds pointers, so the returned chart stays where it is when more are added; it
    // lives as long as the sheet.
    m_charts.push_back(std::make_unique<XlsxChart>(this, row, column, size));
    return m_charts.back().get();
}

std::vector<const XlsxChart *> XlsxWorksheet::charts() const
{
    std::vector<const XlsxChart *> result;
    for (const auto &chart : m_charts)
        result.push_back(chart.get());
    return result;
}

QString XlsxWorksheet::displayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
    case QMetaType::Float:
        // General format shows about ten significant digits.
        return QString::number(value.toDouble(), 'g', 10);
    // An invalid date or time gives an empty text, and milliseconds are dropped.
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}
