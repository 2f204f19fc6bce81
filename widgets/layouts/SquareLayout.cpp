/*
 * Finds one square side for the fixed grid, then places items by index. It hands the base an
 * invalid item size, so added widgets keep their own minimum sizes.
 */
#include "SquareLayout.h"

#include <QWidget>

SquareLayout::SquareLayout(int columns, int rows, QWidget *parent)
    : EqualCellLayout(QSize(), parent)
    , columns(columns)
    , rows(rows)
{
}

QSize SquareLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // Without items the base returns one pixel less than the margins: with 5 on each side 9 × 9,
    // raised here to 10 × 10.
    return EqualCellLayout::minimumSize().expandedTo(
        QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
}

Qt::Orientations SquareLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool SquareLayout::hasHeightForWidth() const
{
    return false;
}

void SquareLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Also keeps the divisions below from dividing by zero.
    if (columns < 1 || rows < 1)
        return;
    const QRect usable = rect.marginsRemoved(contentsMargins());
    // For 3 columns and 2 rows in 310 × 200 the side is min(103, 100) = 100. An area smaller than
    // its margins gives 0.
    const int side = qMax(0, qMin(usable.width() / columns, usable.height() / rows));
    // Centred in the given rectangle, wherever it lies in its parent (a
    // nested layout's rectangle does not start at the origin).
    const int left = rect.x() + (rect.width() - side * columns) / 2;
    const int top = rect.y() + (rect.height() - side * rows) / 2;
    const int placed = qMin(int(items.size()), columns * rows);
    for (int index = 0; index < placed; ++index) {
        const int row = index / columns;
        const int column = index % columns;
        items.at(index)->setGeometry(QRect(left + column * side, top + row * side, side, side));
    }
}
