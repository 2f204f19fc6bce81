#pragma once

#include <QLayout>
#include <QList>
#include <QSize>

// Common ground of the layouts that place equal-sized items in a grid: the
// item list (owned and deleted with the layout), the lookups, and a size
// every added widget gets as its minimum. Subclasses only place the items.
class EqualCellLayout : public QLayout
{
    Q_OBJECT
public:
    ~EqualCellLayout() override;

    // A widget item's widget gets itemMinimumSize() as its minimum size, when
    // that is valid.
    void addItem(QLayoutItem *item) override;
    // Null outside the item range; takeAt removes the item and hands it over.
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    // One cell, not the whole grid: the largest minimum width and the largest
    // minimum height among the items, plus the contents margins. Without
    // items (-1, -1) plus the margins.
    QSize minimumSize() const override;
    QSize sizeHint() const override;

protected:
    EqualCellLayout(QSize itemMinimumSize, QWidget *parent);

    QSize itemMinimumSize() const { return minimumItemSize; }
    // The spacing kept on each side of an item inside its cell; an unset
    // spacing that the style does not resolve counts as 0.
    int cellPadding() const;

    QList<QLayoutItem *> items;

private:
    QSize minimumItemSize;
};
