/*
 * Keeps the item list and answers the QLayout queries from it, leaving setGeometry() to
 * subclasses, which read `items` in insertion order.
 */
#include "EqualCellLayout.h"

#include <QWidget>

EqualCellLayout::EqualCellLayout(QSize itemMinimumSize, QWidget *parent)
    : QLayout(parent)
    , minimumItemSize(itemMinimumSize)
{
}

EqualCellLayout::~EqualCellLayout()
{
    // QLayout does not delete the items of a custom layout. Deleting a widget's item leaves the
    // widget itself to its parent.
    qDeleteAll(items);
    items.clear();
}

void EqualCellLayout::addItem(QLayoutItem *item)
{
    if (!item)
        return;
    QWidget *widget = item->widget();
    if (widget && minimumItemSize.isValid())
        widget->setMinimumSize(minimumItemSize);
    items.append(item);
}

QLayoutItem *EqualCellLayout::itemAt(int index) const
{
    return index >= 0 && index < items.size() ? items.at(index) : nullptr;
}

QLayoutItem *EqualCellLayout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int EqualCellLayout::count() const
{
    return int(items.size());
}

QSize EqualCellLayout::minimumSize() const
{
    QSize size(-1, -1);
    // Width and height grow separately: items of 20 × 10 and 5 × 30 give 20 × 30.
    for (const QLayoutItem *item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize EqualCellLayout::sizeHint() const
{
    return minimumSize();
}

int EqualCellLayout::cellPadding() const
{
    // spacing() can be -1, which would make the items larger than their cells.
    return qMax(0, spacing());
}
