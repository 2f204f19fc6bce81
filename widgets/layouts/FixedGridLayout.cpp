/*
 * Computes one cell size for the whole grid, then derives each item's row and column from its
 * index alone.
 */
#include "FixedGridLayout.h"

#include <QRect>

FixedGridLayout::FixedGridLayout(Qt::Orientation orientation, int lineCount, QSize minItemSize, QWidget *parent)
    : EqualCellLayout(minItemSize, parent)
    , growth(orientation)
    , lines(qMax(1, lineCount))
{
}

void FixedGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int n = count();
    if (n == 0)
        return;
    // Rounds up so a partly filled last line counts: 7 items on 3 lines give 3.
    const int grown = (n + lines - 1) / lines;
    const bool vertical = growth == Qt::Vertical;
    const int columns = vertical ? lines : grown;
    const int rows = vertical ? grown : lines;
    const int s = cellPadding();
    const int cellWidth = qMax(area.width() / columns, itemMinimumSize().width() + 2 * s);
    const int cellHeight = qMax(area.height() / rows, itemMinimumSize().height() + 2 * s);
    for (int index = 0; index < n; ++index) {
        // With 3 lines, index 5 gives across 1 and along 2: column 2, row 1 when vertical, column
        // 1, row 2 when horizontal.
        const int across = index / lines;
        const int along = index % lines;
        const int column = vertical ? along : across;
        const int row = vertical ? across : along;
        // The inset on every side leaves twice the padding between neighbours.
        items.at(index)->setGeometry(QRect(area.left() + s + column * cellWidth, area.top() + s + row * cellHeight,
                                           cellWidth - 2 * s, cellHeight - 2 * s));
    }
}
