#pragma once

#include "EqualCellLayout.h"

// A grid of equal cells with a fixed number of lines: with Qt::Vertical the
// grid has lineCount columns and grows by rows (filled left to right), with
// Qt::Horizontal it has lineCount rows and grows by columns (filled top to
// bottom). The area is split evenly, but a cell is never smaller than
// minItemSize plus the spacing on both sides, so a crowded grid reaches past
// its area rather than squeezing the items.
class FixedGridLayout : public EqualCellLayout
{
    Q_OBJECT
public:
    // A line count below 1 counts as 1.
    FixedGridLayout(Qt::Orientation orientation, int lineCount, QSize minItemSize, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return growth; }
    int lineCount() const { return lines; }

    void setGeometry(const QRect &rect) override;

private:
    Qt::Orientation growth;
    int lines;
};
