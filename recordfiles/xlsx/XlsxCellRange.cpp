/*
 * Holds a rectangle of cells and converts it to and from reference text such as "B2:B40". Both
 * constructors with arguments end in the same ordering and range check, so a range is either
 * ordered with numbers from 1 up, or invalid with all four numbers 0.
 */
#include "XlsxCellRange.h"

#include <QRegularExpression>

#include <algorithm>

XlsxCellRange::XlsxCellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // Returning before any member is set leaves all four at 0, so invalid ranges compare equal.
    if (firstRow < 1 || firstColumn < 1 || lastRow < 1 || lastColumn < 1)
        return;
    m_firstRow = std::min(firstRow, lastRow);
    m_lastRow = std::max(firstRow, lastRow);
    m_firstColumn = std::min(firstColumn, lastColumn);
    m_lastColumn = std::max(firstColumn, lastColumn);
}

XlsxCellRange::XlsxCellRange(const QString &reference)
{
    // At most seven digits keep toInt from overflowing. "A0" matches too, but row 0 makes the
    // range invalid in the other constructor.
    static const QRegularExpression pattern(
        QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d{1,7})(?::\\$?([A-Za-z]{1,3})\\$?(\\d{1,7}))?$"));
    const QRegularExpressionMatch match = pattern.match(reference.trimmed());
    if (!match.hasMatch())
        return;
    const int row1 = match.captured(2).toInt();
    const int column1 = columnNumber(match.captured(1));
    const bool single = match.captured(3).isEmpty();
    const int row2 = single ? row1 : match.captured(4).toInt();
    const int column2 = single ? column1 : columnNumber(match.captured(3));
    *this = XlsxCellRange(row1, column1, row2, column2);
}

bool XlsxCellRange::isValid() const
{
    return m_firstRow > 0 && m_firstColumn > 0;
}

int XlsxCellRange::rowCount() const
{
    return isValid() ? m_lastRow - m_firstRow + 1 : 0;
}

int XlsxCellRange::columnCount() const
{
    return isValid() ? m_lastColumn - m_firstColumn + 1 : 0;
}

QString XlsxCellRange::toString() const
{
    if (!isValid())
        return {};
    const QString first = columnName(m_firstColumn) + QString::number(m_firstRow);
    if (m_firstRow == m_lastRow && m_firstColumn == m_lastColumn)
        return first;
    return first + QLatin1Char(':') + columnName(m_lastColumn) + QString::number(m_lastRow);
}

QString XlsxCellRange::columnName(int column)
{
    QString letters;
    while (column > 0) {
        // Letters stand for 1 to 26 with no zero, hence the - 1 in both steps: 28 gives 27 % 26 =
        // 1, "B", then 27 / 26 = 1, "A", so "AB"; 26 gives "Z" and stops.
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

int XlsxCellRange::columnNumber(const QString &letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int column = 0;
    for (const QChar c : letters) {
        const char16_t upper = c.toUpper().unicode();
        if (upper < u'A' || upper > u'Z')
            return 0;
        // "AB" gives 1, then 1 * 26 + 2 = 28.
        column = column * 26 + (upper - u'A' + 1);
    }
    return column;
}
