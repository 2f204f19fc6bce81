/*
 * Tries every column count up to the number of items, takes the one with the largest cell and
 * fills the grid row by row from the area's top left corner. The column count is chosen with the
 * ratio kept in either mode; the mode only decides the final cell size.
 */
#include "UniformGridLayout.h"

#include <QRect>

UniformGridLayout::UniformGridLayout(QSize itemSize, Qt::AspectRatioMode aspectMode, QWidget *parent)
    : EqualCellLayout(itemSize, parent)
    , mode(aspectMode)
    , ratio(itemSize.isEmpty() ? 1.0 : double(itemSize.width()) / itemSize.height())
{
}

QSize UniformGridLayout::keptRatioCell(QSize area, int columns) const
{
    const int n = count();
    const int rows = qMax(1, (n + columns - 1) / columns);
    int w = area.width() / columns;
    int h = int(w / ratio);
    // The width is tried first; if the rows then overflow, the height sets the cell.
    if (h * rows > area.height()) {
        h = area.height() / rows;
        w = int(h * ratio);
    }
    return QSize(w, h);
}

// Three square items in 300 × 100 get cells of 33, 50 and 100 pixels for 1, 2 and 3 columns, so 3
// wins. A tie keeps fewer columns, and no items give 1, a usable divisor.
int UniformGridLayout::bestColumnCount(QSize area) const
{
    int best = 1;
    qint64 bestArea = -1;
    for (int columns = 1; columns <= count(); ++columns) {
        const QSize cell = keptRatioCell(area, columns);
        const qint64 cellArea = qint64(cell.width()) * cell.height();
        if (cellArea > bestArea) {
            bestArea = cellArea;
            best = columns;
        }
    }
    return best;
}

void UniformGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int n = count();
    const int columns = bestColumnCount(area.size());
    const int rows = qMax(1, (n + columns - 1) / columns);
    const QSize cell = mode == Qt::KeepAspectRatio ? keptRatioCell(area.size(), columns)
                                                   : QSize(area.width() / columns, area.height() / rows);
    const int s = cellPadding();
    for (int index = 0; index < n; ++index) {
        const int row = index / columns;
        const int column = index % columns;
        items.at(index)->setGeometry(QRect(area.left() + s + column * cell.width(), area.top() + s + row * cell.height(),
                                           cell.width() - 2 * s, cell.height() - 2 * s));
    }
}
